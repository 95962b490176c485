#pragma once

// Warns a client on the way to a visit in time: every 300 s, and each time the user enters the
// client side signed in, it estimates the drive to the earliest visit of the next three hours and
// posts the late-arrival warning when the drive misses its start. Outside work mode only; in work
// mode the periodic checks do nothing.

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class AppStore;
class ClockTimer;
class UlvoApp;

class LateWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds interval{300000};
    static constexpr qint64 horizonSeconds = 3 * 3600;

    // Listens to the frame's refreshes (the store's one listener); without a frame, to the store.
    LateWatcher(AppStore& store, UlvoApp* frame = nullptr, QObject* parent = nullptr);
    ~LateWatcher() override;

    // The tab shell's companion (ShellScreens::shellCompanion): a started watcher on the frame's
    // store, owned by `owner`.
    static QObject* startInShell(UlvoApp& app, QObject* owner);

    void start();
    void stop();
    bool isRunning() const;
    // One check (runs on its own; overlapping checks are allowed).
    QCoro::Task<> check();
    // How many checks ran outside work mode.
    int checksRun() const { return m_checks; }

public Q_SLOTS:
    void storeChanged();

private:
    bool activeNow() const;

    AppStore& m_store;
    UlvoApp* m_frame;
    std::unique_ptr<ClockTimer> m_timer;
    QMetaObject::Connection m_listener;
    bool m_active = false;
    int m_checks = 0;
};
