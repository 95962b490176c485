#pragma once

// The Profile tab: who is signed in (the name opens the name sheet), the work card, the blocked
// list, the account screens, the work group's screens as the user's role and rights allow (or, in
// client mode, the client's own group), the language and theme, signing out and deleting the
// account.
//
//     auto* profile = new ProfileScreen(store);   // refresh() on the store's announcements

#include "kit/latest.h"
#include "screens/profile/profile_logic.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

enum class ThemeMode;
class AppStore;
class DSAvatar;
class DSBadge;
class DSButton;
class DSText;
class RowGroup;
class WorkSection;
template <typename V>
class DSPickerField;

class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfileScreen(AppStore& store, QWidget* parent = nullptr);

    // The keys of the rows shown, group after group (blocked, account, work, mine).
    QStringList rowKeys() const;
    WorkSection* workSection() const { return m_work; }
    bool isDeleting() const { return m_deleting.busy(); }

    // Opens what the row of that key opens.
    void openRow(const QString& key);

public Q_SLOTS:
    // Store → widgets; no I/O.
    void refresh();

private:
    QWidget* buildAccount();
    QWidget* buildSettings();
    QWidget* buildEnd();
    void renderAccount();
    void renderRows();
    void renderSettings();
    void openWork(profile::WorkTarget target);
    QCoro::Task<> editName();
    QCoro::Task<> deleteAccount();
    QCoro::Task<> confirmDeletion();

    AppStore& m_store;
    ui::Latest m_deleting;
    DSText* m_heading = nullptr;
    DSAvatar* m_avatar = nullptr;
    class NameButton* m_name = nullptr;
    DSText* m_phone = nullptr;
    DSBadge* m_modeBadge = nullptr;
    DSBadge* m_roleBadge = nullptr;
    WorkSection* m_work = nullptr;
    RowGroup* m_blocked = nullptr;
    RowGroup* m_account = nullptr;
    RowGroup* m_workRows = nullptr;
    RowGroup* m_mine = nullptr;
    DSText* m_appHeader = nullptr;
    DSPickerField<bool>* m_language = nullptr;
    DSPickerField<ThemeMode>* m_theme = nullptr;
    DSButton* m_signOut = nullptr;
    DSButton* m_delete = nullptr;
};
