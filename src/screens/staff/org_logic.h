#pragma once

// The rules of the organisation's roles-and-access page, as pure functions over the server's
// replies: which members and invitations show, which roles the user may hand out, and which
// controls each member's card offers to the user's own role.

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace org {

// The members that show (every one not terminated) and the invitations that wait for an answer,
// in the server's order.
QList<QJsonObject> shownMembers(const QJsonObject& membersReply);
QList<QJsonObject> pendingInvitations(const QJsonObject& membersReply);

// The organisation's "myRole" as text ("null" when missing).
QString myRoleOf(const QJsonObject& organization);
// Whether the user's role lets them run the people at all: owner, manager or branch admin. Any
// other role sees the page read-only (no invite form, no controls).
bool runsPeople(const QString& myRole);
// The roles the user may hand out: "branch_admin", "staff" for a branch admin, else "manager",
// "branch_admin", "staff". Never the owner: ownership moves only by a hand-over.
QStringList handableRoles(const QString& myRole);

// A member's title: the name when it is a text that is not empty, else the formatted phone.
QString memberTitle(const QJsonObject& member);
// Whether the membership is the user's own (matched by the phone's digits).
bool isOwn(const QJsonObject& member, const QString& accountPhoneDigits);

struct Controls {
    // The owner's card: only the role line, no control whatever the user's role.
    bool ownerCard = false;
    // The role shown as a line instead of a drop-down (a read-only page, the user's own card).
    bool roleLine = false;
    bool roleShown = false;
    bool roleEnabled = false;
    // The drop-down's entries: the roles the user may hand out, then the member's own.
    QStringList roles;
    bool branchShown = false;
    bool accessShown = false;
    bool blockShown = false;
    bool makeOwnerShown = false;
    bool dismissShown = false;

    bool operator==(const Controls&) const = default;
};
// What the card of `member` offers to a user of `myRole`; `own` for the user's own membership.
Controls controlsFor(const QString& myRole, const QJsonObject& member, bool own);

// The invite button: enabled when nothing runs and the phone has at least nine digits.
bool inviteEnabled(const QString& phone, bool busy);
// The branches an invitation names: none for a manager, else the chosen one when there is one.
QStringList inviteBranchIds(const QString& role, const QString& branchId);

} // namespace org
