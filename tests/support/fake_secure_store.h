#pragma once

#include "core/secure_store.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <chrono>
#include <deque>

// An in-memory key store whose jobs finish after a settable delay (on a QTimer, so jobs started
// with different delays really finish out of order), or at once for a delay of 0. A job takes its
// delay and outcome when it starts: from the planned steps if any are left, else from the defaults.
class FakeSecureStore final : public QObject, public SecureStore {
    Q_OBJECT
public:
    enum class Outcome { Ok, Fail, Throw }; // Fail: read gives nullopt, write and remove false

    using QObject::QObject;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // Defaults: the delay, and whether jobs of a kind fail (nothing changes) or all throw.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }
    void setFailRemoves(bool fail) { m_failRemoves = fail; }
    void setThrowing(bool throwing) { m_throwing = throwing; }
    // Plans the next job to start (calls add up, in start order); no outcome: the default one.
    void planNext(std::chrono::milliseconds delay, std::optional<Outcome> outcome = std::nullopt)
    {
        m_plans.push_back({delay, outcome});
    }

    void seed(const QString& key, const QString& value) { m_values.insert(key, value); }
    std::optional<QString> value(const QString& key) const;
    const QMap<QString, QString>& values() const { return m_values; }

    // Finished jobs in completion order: "read k", "write k=v", "remove k", with " failed" or
    // " threw" appended when they did not succeed.
    const QStringList& log() const { return m_log; }
    // Jobs started and not yet finished.
    int running() const { return m_running; }

private:
    struct Plan {
        std::chrono::milliseconds delay;
        std::optional<Outcome> outcome;
    };

    Plan begin(bool failing);
    QCoro::Task<bool> wait(std::chrono::milliseconds delay);
    void finish(const QString& entry, Outcome outcome);

    QMap<QString, QString> m_values;
    QStringList m_log;
    std::deque<Plan> m_plans;
    std::chrono::milliseconds m_delay{0};
    int m_running = 0;
    bool m_failReads = false;
    bool m_failWrites = false;
    bool m_failRemoves = false;
    bool m_throwing = false;
};
