#pragma once

// The organisation's roles and access, on the server's membership model: a card per member (role,
// branch, the seven work-access switches, block or restore, make owner, dismiss), the invitations
// that wait for an answer with their revoke, and the invite form. Every control follows the
// user's own role in the organisation; the user's own membership offers no role, block or dismiss
// control. The page loads after its first frame, holds what it loaded, and loads again after each
// change (with the store's access refreshed first); one action runs at a time.
//
//     auto* page = new OrganizationTeamScreen(store, organizationId);

#include "core/call_error.h"
#include "kit/layout/ds_layout.h"
#include "kit/memo.h"
#include "screens/staff/org_logic.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>
#include <tuple>

class AppStore;
class DSAppBar;
class DSButton;
class DSField;
class DSText;
class DSToggleRow;
class QVBoxLayout;
class TextAction;
template <typename V>
class DSPickerField;

// One member's card.
class MemberCard : public DSCard {
    Q_OBJECT
public:
    // What the card's controls ask for, by the membership's id.
    struct Actions {
        std::function<void(QString id, QString role)> role;
        std::function<void(QString id, QString branchId)> branch;
        std::function<void(QString id, QString key, bool on)> access;
        std::function<void(QString id)> toggleStatus;
        std::function<void(QString id)> makeOwner;
        std::function<void(QString id)> dismiss;
        std::function<void(QString id)> expand;
    };
    struct Data {
        QJsonObject member;
        org::Controls controls;
        bool busy = false;
        bool expanded = false;
        // The branches offered: id and name.
        QList<std::pair<QString, QString>> branches;
    };

    explicit MemberCard(Actions actions, QWidget* parent = nullptr);
    void bind(const Data& data);
    QString memberId() const;

    DSPickerField<QString>* rolePicker() const { return m_role; }
    DSPickerField<QString>* branchPicker() const { return m_branch; }
    QList<DSToggleRow*> accessRows() const { return m_accessRows; }
    DSRow* accessHeader() const { return m_accessHeader; }
    TextAction* statusButton() const { return m_status; }
    TextAction* makeOwnerButton() const { return m_makeOwner; }
    TextAction* dismissButton() const { return m_dismiss; }

private:
    Actions m_actions;
    Data m_data;
    DSText* m_title;
    class DSBadge* m_blocked;
    DSText* m_roleLine;
    DSPickerField<QString>* m_role;
    DSPickerField<QString>* m_branch;
    DSRow* m_accessHeader;
    QWidget* m_accessBox;
    QList<DSToggleRow*> m_accessRows;
    QWidget* m_buttons;
    TextAction* m_status;
    TextAction* m_makeOwner;
    TextAction* m_dismiss;
};

class OrganizationTeamScreen : public QWidget {
    Q_OBJECT
public:
    OrganizationTeamScreen(AppStore& store, QString organizationId, QWidget* parent = nullptr);

    // Loads the members and the user's role (the page does so after its first frame).
    void load();
    bool isBusy() const { return m_busy; }
    QString error() const { return m_error.value_or(QString()); }
    QString myRole() const { return m_myRole; }
    std::optional<QJsonObject> members() const { return m_members; }
    MemberCard* cardOf(const QString& memberId) const { return m_cards.value(memberId); }
    DSAppBar* appBar() const { return m_bar; }

    // What the controls do.
    void changeRole(const QString& memberId, const QString& role);
    void changeBranch(const QString& memberId, const QString& branchId);
    void changeAccess(const QString& memberId, const QString& key, bool on);
    void toggleStatus(const QString& memberId);
    void makeOwner(const QString& memberId);
    void dismiss(const QString& memberId);
    void revoke(const QString& invitationId);
    void invite();

public Q_SLOTS:
    // State → widgets; no I/O. The invite form keeps what is typed.
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;

private:
    using Action = std::function<QCoro::Task<std::optional<CallError>>()>;
    QWidget* buildInviteForm();
    void renderMembers();
    void renderInvitations();
    void renderInviteForm();
    std::optional<QJsonObject> memberById(const QString& id) const;
    QList<std::pair<QString, QString>> branchChoices() const;
    void run(Action action, std::function<void()> onDone = {});
    QCoro::Task<> runAction(Action action, std::function<void()> onDone);
    QCoro::Task<> runLoad();
    // Loads and keeps what came; the first failure, if any.
    QCoro::Task<std::optional<CallError>> loadNow();
    QCoro::Task<> confirmThen(QString title, QString message, Action action);

    AppStore& m_store;
    QString m_organizationId;
    std::optional<QJsonObject> m_members;
    QString m_myRole;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_loadStarted = false;
    QString m_inviteRole = QStringLiteral("staff");
    std::optional<QString> m_inviteBranch;
    QSet<QString> m_expanded;

    DSAppBar* m_bar = nullptr;
    DSText* m_errorLine = nullptr;
    QWidget* m_membersBox = nullptr;
    QVBoxLayout* m_membersLayout = nullptr;
    QHash<QString, MemberCard*> m_cards;
    QWidget* m_invitationsBox = nullptr;
    QVBoxLayout* m_invitationsLayout = nullptr;
    // The language, whether invitations may be revoked now, and each one's id, phone and role.
    ui::Memo<std::tuple<bool, bool, QList<std::array<QString, 3>>>> m_invitationsShown;
    QWidget* m_inviteForm = nullptr;
    DSText* m_inviteHeader = nullptr;
    DSField* m_invitePhone = nullptr;
    DSField* m_inviteName = nullptr;
    DSPickerField<QString>* m_inviteRolePicker = nullptr;
    DSPickerField<QString>* m_inviteBranchPicker = nullptr;
    DSButton* m_inviteButton = nullptr;
    DSText* m_inviteNote = nullptr;
};
