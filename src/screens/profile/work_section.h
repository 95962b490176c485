#pragma once

// The card about the user's work, under the "Work" heading: without a business role an
// invitation to open a workspace through the business application; with one the workplace, the
// user's role and its access state. Builds without the desktop flag also get the client/work
// switch. The profile tab and the desktop's business-only gate show it.
//
//     auto* work = new WorkSection(store, this);   // refresh() on session and rights changes

#include "kit/latest.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

class AppStore;
class DSButton;
class DSIconTile;
class DSSegmented;
class DSText;

class WorkSection : public QWidget {
    Q_OBJECT
public:
    explicit WorkSection(AppStore& store, QWidget* parent = nullptr);

    // While the business application is open.
    bool isBusy() const { return m_applying.busy(); }
    // The role form is shown (else the invitation).
    bool showsRole() const;
    QString titleText() const;
    QString subtitleText() const;
    bool showsHourglass() const { return m_hourglass; }

public Q_SLOTS:
    // Store → widgets; no I/O.
    void refresh();

private:
    QWidget* buildInvitation();
    QWidget* buildRole();
    QCoro::Task<> openApplication();

    AppStore& m_store;
    ui::Latest m_applying;
    bool m_hourglass = false;
    DSText* m_heading = nullptr;
    QWidget* m_invitation = nullptr;
    DSText* m_inviteTitle = nullptr;
    DSText* m_inviteText = nullptr;
    DSButton* m_open = nullptr;
    QWidget* m_role = nullptr;
    class WorkSummary* m_summary = nullptr;
    DSIconTile* m_tile = nullptr;
    DSText* m_title = nullptr;
    DSText* m_subtitle = nullptr;
    DSSegmented* m_mode = nullptr;
};
