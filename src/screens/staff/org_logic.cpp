/*
 * Filters the members reply and works out, from role and status texts, what a member's card may
 * offer. Results depend on the arguments alone, so nothing is remembered between calls.
 * controlsFor settles the owner's card first, then the read-only viewer, and then the finer flags.
 */
#include "screens/staff/org_logic.h"

#include "core/format.h"
#include "core/json_read.h"
#include "core/values.h"

#include <QtCore/QJsonArray>

#include <functional>

using namespace Qt::StringLiterals;

namespace org {

namespace {

QList<QJsonObject> objectsWhere(const QJsonObject& reply, QLatin1StringView key,
                                const std::function<bool(const QJsonObject&)>& keep)
{
    QList<QJsonObject> out;
    // A missing key, or one that is not an array, gives an empty list. Entries that are not
    // objects are dropped before `keep` sees them.
    for (const QJsonValue& v : reply.value(key).toArray()) {
        if (v.isObject() && keep(v.toObject()))
            out.append(v.toObject());
    }
    return out;
}


} // namespace

QList<QJsonObject> shownMembers(const QJsonObject& membersReply)
{
    // A member without a status still shows, while an invitation must be exactly "pending" to
    // show.
    return objectsWhere(membersReply, "members"_L1,
                        [](const QJsonObject& m) { return m.value("status"_L1) != u"terminated"_s; });
}

QList<QJsonObject> pendingInvitations(const QJsonObject& membersReply)
{
    return objectsWhere(membersReply, "invitations"_L1,
                        [](const QJsonObject& i) { return i.value("status"_L1) == u"pending"_s; });
}

QString myRoleOf(const QJsonObject& organization)
{
    return jr::textForm(organization.value("myRole"_L1));
}

bool runsPeople(const QString& myRole)
{
    return myRole == u"owner" || myRole == u"manager" || myRole == u"branch_admin";
}

QStringList handableRoles(const QString& myRole)
{
    if (myRole == u"branch_admin")
        return {u"branch_admin"_s, u"staff"_s};
    return {u"manager"_s, u"branch_admin"_s, u"staff"_s};
}

QString memberTitle(const QJsonObject& member)
{
    const QString name = jr::idText(member, "name"_L1);
    return name.isEmpty() ? phoneText(jr::idText(member, "phone"_L1)) : name;
}

bool isOwn(const QJsonObject& member, const QString& accountPhoneDigits)
{
    // The account's digits are tested for emptiness first, or a member without a phone would match
    // an account without one.
    return !accountPhoneDigits.isEmpty() && digitsOf(jr::idText(member, "phone"_L1)) == accountPhoneDigits;
}

Controls controlsFor(const QString& myRole, const QJsonObject& member, bool own)
{
    Controls c;
    const QString role = jr::idText(member, "role"_L1);
    if (role == u"owner") {
        c.ownerCard = true;
        return c;
    }
    if (!runsPeople(myRole)) {
        c.roleLine = true;
        return c;
    }
    const bool lower = role == u"branch_admin" || role == u"staff";
    // A branch admin acts on branch admins and masters only.
    const bool mayAct = myRole != u"branch_admin" || lower;
    const bool active = member.value("status"_L1) == u"active"_s;
    c.roles = handableRoles(myRole);
    // The drop-down has to hold the member's present role. A branch admin looking at a manager
    // gets "branch_admin", "staff", "manager", with the drop-down disabled because mayAct is
    // false.
    if (!c.roles.contains(role))
        c.roles.append(role);
    // Nobody changes their own role, blocks or dismisses themselves.
    c.roleLine = own;
    c.roleShown = !own;
    c.roleEnabled = !own && mayAct;
    c.branchShown = lower;
    // A branch admin does not get the access switches, even for staff, and a member whose reply
    // has no access object shows none.
    c.accessShown = (myRole == u"owner" || myRole == u"manager") && lower && member.value("access"_L1).isObject();
    c.blockShown = mayAct && !own;
    c.makeOwnerShown = myRole == u"owner" && active && !own;
    c.dismissShown = mayAct && !own;
    return c;
}

bool inviteEnabled(const QString& phone, bool busy)
{
    return !busy && digitsOf(phone).size() >= 9;
}

QStringList inviteBranchIds(const QString& role, const QString& branchId)
{
    if (role == u"manager" || branchId.isEmpty())
        return {};
    return {branchId};
}

} // namespace org
