#pragma once

// "Profiles and work": the invitations to join a team (accept, decline), the account's profiles
// with their review state (delete a master or business profile after a preview and the e-mailed
// code, restore a deleted one), creating a master profile, and the workplaces (switch the current
// one; the business verification under it for an owner or manager). It shows the store's platform
// profile and refreshes the access after every change.

#include "core/call_error.h"
#include "kit/latest.h"
#include "kit/memo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppStore;
class DSAppBar;
class DSInlineError;
class DSText;
class QVBoxLayout;

class WorkAccountScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkAccountScreen(AppStore& store, QWidget* parent = nullptr);
    static void push(QWidget* context, AppStore& store);

    bool isBusy() const { return m_running.busy(); }
    // From the first step of a profile deletion until its flow ends.
    bool isDeleting() const { return m_deleting; }
    QString errorText() const { return m_error; }

    QCoro::Task<> deleteProfile(QJsonObject profile);
    QCoro::Task<> restoreProfile(QJsonObject profile);

public Q_SLOTS:
    // Store → widgets; no I/O.
    void refresh();

private:
    using Action = std::function<QCoro::Task<std::optional<CallError>>()>;
    // Runs one change with the busy flag, then refreshes the access; true when it was accepted.
    QCoro::Task<bool> run(Action action);
    void rebuild();
    void buildInvitations(QVBoxLayout* into);
    void buildProfiles(QVBoxLayout* into);
    void buildWorkplaces(QVBoxLayout* into);
    // Registers a control that sends a request: enabled only while nothing runs.
    void whileIdle(std::function<void(bool idle)> setIdle);
    void renderIdle();

    AppStore& m_store;
    ui::Latest m_running;
    bool m_deleting = false;
    QString m_error;
    DSAppBar* m_bar;
    DSInlineError* m_errorLine;
    QWidget* m_skeletons;
    QVBoxLayout* m_body;
    DSText* m_note;
    // What the body was made from: the platform profile's lists and the language.
    ui::Memo<QJsonObject> m_shown;
    QList<std::function<void(bool)>> m_idleControls;
};
