// The demo server's calls for team, organisation, services, hours and payroll: the demo salon's
// organisation with a member of every role, invitations waiting for an answer, a month of finished
// visits and one recorded payout.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

#include <QtCore/QSet>

using namespace demo;

namespace {

// Roles an invitation or a role change may hand out. "owner" is missing on purpose of the checks
// that use this list: both answer it with invalid_role, and ownership moves through
// transferOwnership instead.
const QStringList memberRoles{u"manager"_s, u"branch_admin"_s, u"staff"_s};
// The keys changeMembership accepts in an access change. They match the keys rightsOf writes, so a
// new right has to be added in both places.
const QStringList accessKeys{u"bookings"_s, u"clients"_s, u"services"_s, u"reports"_s,
                             u"payroll"_s,  u"page"_s,    u"team"_s};

// Lifetime of an invitation in days, counted from its creation by addInvitation. seedStaff uses it
// too, to date its invitations as if they had been made two days ago.
constexpr int invitationDays = 7;

// Seven positional flags, so the order at the call matters. The result holds the seven keys even
// when the flags are all false, which makes it a non-empty object that seedStaff still stores as
// access.
QJsonObject rightsOf(bool bookings, bool clients, bool services, bool reports, bool payroll, bool page, bool team)
{
    return QJsonObject{{u"bookings"_s, bookings}, {u"clients"_s, clients}, {u"services"_s, services},
                       {u"reports"_s, reports},   {u"payroll"_s, payroll}, {u"page"_s, page},
                       {u"team"_s, team}};
}

// Roles that may manage other people. A caller without a membership has an empty role and gets
// false here, so the handlers need no separate test for non-members.
bool runsPeople(const QString& role)
{
    return role == u"owner" || role == u"manager" || role == u"branch_admin";
}

} // namespace

// Empty for an account without a membership, and so also for one whose membership was terminated.
QString DemoServer::organizationOf(const Account& account) const
{
    return membershipOf(account) ? m_organizationId : QString();
}

// Links an account to a member by the digits of the phone, as members hold no account id.
// Terminated entries are passed over, so a person who left and joined again is found by the newer
// entry; a suspended one still counts. The pointer leads into m_members: don't keep it across an
// append.
const QJsonObject* DemoServer::membershipOf(const Account& account) const
{
    for (const QJsonObject& m : m_members) {
        if (digitsOf(m.value("phone"_L1).toString()) == account.digits && m.value("status"_L1) != u"terminated"_s)
            return &m;
    }
    return nullptr;
}

// Answers the requests it knows and returns nullopt for the rest, which means "not mine" and not
// an error. Calls outside v2 or without a signed-in account are left alone before a path is looked
// at.
std::optional<FakeReply> DemoServer::staffRoute(const Call& call)
{
    if (!call.v2 || !call.me)
        return std::nullopt;
    const Account& me = *call.me;
    const QStringList& p = call.path;
    const QJsonObject* mine = membershipOf(me);
    const QString myRole = mine ? mine->value("role"_L1).toString() : QString();
    // True when the path names the demo organisation. The size is tested first because this runs
    // for short paths too, where at(1) would be out of range.
    const bool ours = p.size() >= 2 && p.at(0) == u"organizations" && p.at(1) == m_organizationId;

    if (call.is("GET", {"organizations", "*"})) {
        // Two different refusals: an organisation id other than the demo's is not_found, while the
        // right id asked for by a non-member is forbidden.
        if (!ours)
            return fail(404, "not_found");
        if (!mine)
            return fail(403, "forbidden");
        // The organisation as its members see it, with its business verification (the profile's part).
        QJsonObject o = m_organization;
        // Set after copying m_organization, so these three win over keys of the same name stored
        // there. myRole depends on the caller, which is why it goes into the copy and not into the
        // shared object.
        o.insert(u"id"_s, m_organizationId);
        o.insert(u"name"_s, m_organizationName);
        o.insert(u"myRole"_s, myRole);
        return ok(o);
    }
    if (call.is("GET", {"organizations", "*", "members"})) {
        if (!ours || !runsPeople(myRole))
            return fail(403, "forbidden");
        // Both lists go out unfiltered: terminated members and invitations already answered or
        // revoked are included, and the status field tells them apart.
        QJsonArray members, invitations;
        for (const QJsonObject& m : std::as_const(m_members))
            members.append(m);
        for (const QJsonObject& i : std::as_const(m_invitations))
            invitations.append(i);
        return ok(QJsonObject{{u"members"_s, members}, {u"invitations"_s, invitations}});
    }
    // The handler makes the permission checks itself, because they depend on the target member's
    // role as well as on the caller's.
    if (call.is("PATCH", {"memberships", "*"}))
        return changeMembership(me, p.at(1), call.body);
    if (call.is("POST", {"memberships", "*", "terminate"}))
        return terminateMembership(me, p.at(1));
    if (call.is("POST", {"organizations", "*", "invitations"}))
        return ours ? invite(me, call.body) : fail(403, "forbidden");
    if (call.is("POST", {"organizations", "*", "transfer"}))
        return ours ? transferOwnership(me, call.body) : fail(403, "forbidden");
    if (call.is("DELETE", {"invitations", "*"})) {
        if (!runsPeople(myRole))
            return fail(403, "forbidden");
        const int i = indexOf(m_invitations, p.at(1));
        // An invitation that was accepted, declined or already revoked is treated like an unknown
        // id, so a second DELETE gets 404.
        if (i < 0 || m_invitations.at(i).value("status"_L1) != u"pending"_s)
            return fail(404, "not_found");
        // The entry stays in the list with a new status. It no longer blocks a fresh invitation to
        // the same phone, as invite looks at pending ones.
        m_invitations[i].insert(u"status"_s, u"revoked"_s);
        return FakeReply::empty(204);
    }
    return std::nullopt;
}

// Applies a partial change: fields absent from the body keep their value. The checks run from the
// target's existence to the caller's rights and then field by field.
FakeReply DemoServer::changeMembership(const Account& me, const QString& id, const QJsonObject& body)
{
    const QJsonObject* mine = membershipOf(me);
    const QString myRole = mine ? mine->value("role"_L1).toString() : QString();
    const int i = indexOf(m_members, id);
    if (i < 0 || m_members.at(i).value("status"_L1) == u"terminated"_s)
        return fail(404, "not_found");
    // A working copy. A refusal in one of the later fields returns before the copy is stored, so a
    // body with a good role and a bad branch changes nothing.
    QJsonObject m = m_members.at(i);
    const QString role = m.value("role"_L1).toString();
    // Nobody changes the owner or themselves; a branch admin only branch admins and masters.
    if (!runsPeople(myRole) || role == u"owner" || (mine && mine->value("id"_L1) == m.value("id"_L1)) ||
        (myRole == u"branch_admin" && role == u"manager"))
        return fail(403, "forbidden");
    // The permission test above looked at the role the member has now; this one looks at the role
    // asked for. Together they stop a branch admin both from editing a manager and from making
    // one.
    if (body.contains("role"_L1)) {
        const QString next = textOf(body, "role"_L1, "invalid_role");
        if (!memberRoles.contains(next) || (myRole == u"branch_admin" && next == u"manager"))
            return fail(400, "invalid_role");
        m.insert(u"role"_s, next);
        // A manager is not tied to branches, so the old list is dropped. The branchIds block runs
        // after this one, and a list sent in the same body replaces the empty one.
        if (next == u"manager")
            m.insert(u"branchIds"_s, QJsonArray{});
    }
    // The new list replaces the old one as a whole. One id that place() doesn't find refuses the
    // entire request.
    if (body.contains("branchIds"_L1)) {
        const QStringList branches = textsOf(body, "branchIds"_L1, "invalid_branch");
        for (const QString& b : branches) {
            if (!place(b))
                return fail(400, "invalid_branch");
        }
        m.insert(u"branchIds"_s, QJsonArray::fromStringList(branches));
    }
    if (body.contains("access"_L1)) {
        // A branch admin may change role, branches and status within the limits above, but not
        // rights. A value that isn't an object gets the same 403.
        if (myRole == u"branch_admin" || !body.value("access"_L1).isObject())
            return fail(403, "forbidden");
        // Rights are merged key by key. With {"clients": true, "payroll": false} stored, a change
        // of {"payroll": true} leaves clients as it was. If nothing is stored, the merge starts
        // from an empty object and the result holds just the keys sent.
        QJsonObject current = m.value("access"_L1).toObject();
        const QJsonObject change = body.value("access"_L1).toObject();
        for (auto it = change.begin(); it != change.end(); ++it) {
            // Unknown keys and values that aren't booleans are refused, so text such as "true"
            // doesn't get into the stored rights.
            if (!accessKeys.contains(it.key()) || !it.value().isBool())
                return fail(400, "invalid_access");
            current.insert(it.key(), it.value());
        }
        m.insert(u"access"_s, current);
    }
    // Suspending and resuming go through here; ending a membership is left to terminateMembership.
    // A terminated member can't be revived this way, since the lookup at the top already answered
    // 404.
    if (body.contains("status"_L1)) {
        const QString status = textOf(body, "status"_L1, "invalid_status");
        if (status != u"active" && status != u"suspended")
            return fail(400, "invalid_status");
        m.insert(u"status"_s, status);
    }
    // The single write of this method, reached after the last check has passed.
    m_members[i] = m;
    return ok(m);
}

// Checks the caller, the phone, the role, the branches and then duplicates, in that order, so a
// malformed request gets its 400 before a 409 is considered. Nothing is stored until addInvitation
// at the end.
FakeReply DemoServer::invite(const Account& me, const QJsonObject& body)
{
    const QJsonObject* mine = membershipOf(me);
    const QString myRole = mine ? mine->value("role"_L1).toString() : QString();
    if (!runsPeople(myRole))
        return fail(403, "forbidden");
    const QString phone = textOf(body, "phone"_L1, "invalid_phone").trimmed();
    const QString digits = digitsOf(phone);
    // Counted on the digits alone, so spaces and the plus sign don't matter: "+996 555 000 015"
    // has 12 digits and passes, while a local number of 9 or 10 digits is refused.
    if (digits.size() < 11 || digits.size() > 15)
        return fail(400, "invalid_phone");
    const QString role = textOf(body, "role"_L1, "invalid_role");
    // The same limit as for a role change: a branch admin can't bring in a manager.
    if (!memberRoles.contains(role) || (myRole == u"branch_admin" && role == u"manager"))
        return fail(400, "invalid_role");
    const QStringList branches = textsOf(body, "branchIds"_L1, "invalid_branch");
    for (const QString& b : branches) {
        if (!place(b))
            return fail(400, "invalid_branch");
    }
    // Compares digits, so the same number written with other spacing is still a duplicate. A
    // terminated member doesn't count and may be invited back.
    for (const QJsonObject& m : std::as_const(m_members)) {
        if (digitsOf(m.value("phone"_L1).toString()) == digits && m.value("status"_L1) != u"terminated"_s)
            return fail(409, "already_member");
    }
    // Blocks a second open invitation to one phone. Declined, revoked and accepted ones don't
    // stand in the way.
    for (const QJsonObject& i : std::as_const(m_invitations)) {
        if (digitsOf(i.value("phone"_L1).toString()) == digits && i.value("status"_L1) == u"pending"_s)
            return fail(409, "already_invited");
    }
    // The name is cut to 100 characters. The empty last argument means no worker card exists for
    // this person yet; answerInvitation then finds or makes one.
    return ok(addInvitation(digits, textOf(body, "name"_L1).trimmed().left(100), role, branches, QString()));
}

// Stores a pending invitation and returns the same object. It validates nothing itself, so digits,
// role and branches must have been checked by the caller.
QJsonObject DemoServer::addInvitation(const QString& digits, const QString& name, const QString& role,
                                      const QStringList& branchIds, const QString& workerId)
{
    QJsonObject invitation{{u"id"_s, newId("inv")},
                           {u"phone"_s, u"+"_s + digits},
                           {u"name"_s, name},
                           {u"role"_s, role},
                           {u"branchIds"_s, QJsonArray::fromStringList(branchIds)},
                           {u"status"_s, u"pending"_s},
                           {u"createdAt"_s, iso(m_now())},
                           {u"expiresAt"_s, iso(m_now().addDays(invitationDays))}};
    // The key is left out when there is no card. With an id here, answerInvitation takes that card
    // before it searches by phone.
    if (!workerId.isEmpty())
        invitation.insert(u"workerId"_s, workerId);
    m_invitations.append(invitation);
    return invitation;
}

// The invitations an account can still answer, matched by phone digits. It gives place names
// instead of ids, since the invited person isn't a member yet and can't be expected to know the
// ids.
QJsonArray DemoServer::invitationsFor(const Account& account) const
{
    QJsonArray out;
    for (const QJsonObject& i : m_invitations) {
        if (i.value("status"_L1) != u"pending"_s || digitsOf(i.value("phone"_L1).toString()) != account.digits)
            continue;
        QJsonArray branchNames;
        // A branch id that place() doesn't find is skipped, so branchNames can be shorter than the
        // stored branchIds.
        for (const QJsonValue& b : i.value("branchIds"_L1).toArray()) {
            if (const QJsonObject* p = place(b.toString()))
                branchNames.append(p->value("name"_L1));
        }
        out.append(QJsonObject{{u"id"_s, i.value("id"_L1)},
                               {u"organizationId"_s, m_organizationId},
                               {u"organizationName"_s, m_organizationName},
                               {u"role"_s, i.value("role"_L1)},
                               {u"branchNames"_s, branchNames},
                               {u"expiresAt"_s, i.value("expiresAt"_L1)}});
    }
    return out;
}

// Accepting turns an invitation into a worker card, a membership and, where needed, a workplace
// for the account. The account is taken by non-const reference for that last step.
std::optional<FakeReply> DemoServer::answerInvitation(Account& me, const QString& id, bool accept)
{
    const int i = indexOf(m_invitations, id);
    // nullopt says that the id belongs to no organisation invitation, which leaves the caller free
    // to look elsewhere. The 404 below is for an id that exists but is already answered or was
    // sent to another phone.
    if (i < 0)
        return std::nullopt;
    QJsonObject invitation = m_invitations.at(i);
    if (invitation.value("status"_L1) != u"pending"_s || digitsOf(invitation.value("phone"_L1).toString()) != me.digits)
        return fail(404, "not_found");
    // Tested before the answer is read, so a late decline gets 409 as well. The stored status
    // stays pending.
    if (timeOf(invitation, "expiresAt"_L1).value_or(m_now()) < m_now())
        return fail(409, "invitation_expired");
    // Recorded for both answers. From here on a repeated answer fails the pending test above, so
    // accepting twice can't create two memberships.
    invitation.insert(u"status"_s, accept ? u"accepted"_s : u"declined"_s);
    m_invitations[i] = invitation;
    if (!accept)
        return FakeReply::empty(204);

    const QString role = invitation.value("role"_L1).toString();
    // Workers and accounts know two roles where memberships know more: staff becomes master, while
    // manager and branch_admin both become admin.
    const QString salonRole = role == u"staff" ? u"master"_s : u"admin"_s;
    const QJsonArray branches = invitation.value("branchIds"_L1).toArray();
    // Where a new card is placed: the first branch of the invitation, or the main salon when it
    // names none, as it can for a manager.
    const QString home = branches.isEmpty() ? QString::fromLatin1(salonId) : branches.first().toString();
    // The card made with the invitation, else one at the organisation's places with this phone, else a new one.
    const QJsonObject* main = place(QString::fromLatin1(salonId));
    // Stays empty when the main salon is not found or has no networkId. The test in ours depends
    // on that: without it, two places lacking a networkId would compare equal and count as one
    // organisation.
    const QString network = main ? main->value("networkId"_L1).toString() : QString();
    const auto ours = [&](const QString& placeId) {
        const QJsonObject* p = place(placeId);
        return placeId == QString::fromLatin1(salonId) ||
               (p && !network.isEmpty() && p->value("networkId"_L1).toString() == network);
    };
    // The loop runs while w is negative, so a card named by the invitation skips the search, and
    // otherwise the first card that matches by phone and place is taken.
    int w = indexOf(m_workers, invitation.value("workerId"_L1).toString());
    for (qsizetype k = 0; w < 0 && k < m_workers.size(); ++k) {
        const QJsonObject& card = m_workers.at(k);
        if (digitsOf(card.value("phone"_L1).toString()) == me.digits && ours(card.value("providerId"_L1).toString()))
            w = int(k);
    }
    // No card fits, so a plain one is made from the account, with no services, 40 percent of
    // revenue and no fixed pay.
    if (w < 0) {
        m_workers.append(QJsonObject{{u"id"_s, newId("w")},
                                     {u"name"_s, me.name},
                                     {u"phone"_s, me.phone},
                                     {u"services"_s, QJsonArray{}},
                                     {u"providerId"_s, home},
                                     {u"salonRole"_s, salonRole},
                                     {u"experience"_s, 0},
                                     {u"payPercent"_s, 40},
                                     {u"payFixed"_s, 0},
                                     {u"photos"_s, QJsonArray{}}});
        w = int(m_workers.size()) - 1;
    }
    // Needed for a card that already existed, whose role may differ from the one just accepted. A
    // new card has this value already.
    m_workers[w].insert(u"salonRole"_s, salonRole);
    QJsonObject member{{u"id"_s, newId("mem")},
                       {u"workerId"_s, m_workers.at(w).value("id"_L1)},
                       {u"name"_s, me.name},
                       {u"phone"_s, u"+"_s + me.digits},
                       {u"role"_s, role},
                       {u"status"_s, u"active"_s},
                       {u"branchIds"_s, branches}};
    // Starting rights by role. Staff get clients and reports; a branch admin gets everything but
    // payroll. A manager gets no access object, so permissionsOf reports no restrictions for one
    // who joins this way.
    if (role == u"staff")
        member.insert(u"access"_s, rightsOf(false, true, false, true, false, false, false));
    else if (role == u"branch_admin")
        member.insert(u"access"_s, rightsOf(true, true, true, true, false, true, true));
    m_members.append(member);
    // An account of its own business keeps it; any other works at the card's place from now on.
    if (me.role.isEmpty()) {
        me.role = salonRole;
        // Taken from the card and not from home, because a card that was found may sit at another
        // place of the same network.
        me.providerId = m_workers.at(w).value("providerId"_L1).toString();
    }
    return FakeReply::empty(204);
}

// The explicit rights of a member. nullopt means that no list applies, which differs from a list
// with every right off. The owner is tested by role because transferOwnership leaves the new
// owner's earlier access object in place, and it must not limit them.
std::optional<QJsonObject> DemoServer::permissionsOf(const Account& account) const
{
    const QJsonObject* m = membershipOf(account);
    if (!m || m->value("role"_L1) == u"owner"_s || !m->value("access"_L1).isObject())
        return std::nullopt;
    return m->value("access"_L1).toObject();
}

// Hands the organisation to an active member named by phone. Two roles change together, the old
// owner becoming a manager, so the organisation keeps one owner.
FakeReply DemoServer::transferOwnership(const Account& me, const QJsonObject& body)
{
    const QJsonObject* mine = membershipOf(me);
    if (!mine || mine->value("role"_L1) != u"owner"_s)
        return fail(403, "forbidden");
    const QString digits = digitsOf(textOf(body, "phone"_L1, "invalid_phone"));
    int target = -1;
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        const QJsonObject& m = m_members.at(i);
        // The digits must not be empty, or an empty phone in the request could match a member
        // stored without one. Suspended and terminated members don't qualify.
        if (!digits.isEmpty() && digitsOf(m.value("phone"_L1).toString()) == digits && m.value("status"_L1) == u"active"_s)
            target = int(i);
    }
    // Naming oneself is refused too: otherwise the two role changes below would hit the same
    // entry.
    if (target < 0 || digits == me.digits)
        return fail(400, "invalid_member");
    // The position is looked up before the first write, and mine isn't used after it, as it points
    // into the list being changed.
    const int own = indexOf(m_members, mine->value("id"_L1).toString());
    m_members[own].insert(u"role"_s, u"manager"_s);
    m_members[target].insert(u"role"_s, u"owner"_s);
    // The owner stands above the branches, so the list is emptied, just as it is for the seeded
    // owner.
    m_members[target].insert(u"branchIds"_s, QJsonArray{});
    return FakeReply::empty(204);
}

// Ends a membership by marking it. The entry stays for the members list, and membershipOf stops
// finding it, which takes away the person's access to the organisation. The worker card is left as
// it is.
FakeReply DemoServer::terminateMembership(const Account& me, const QString& id)
{
    const QJsonObject* mine = membershipOf(me);
    const QString myRole = mine ? mine->value("role"_L1).toString() : QString();
    const int i = indexOf(m_members, id);
    if (i < 0 || m_members.at(i).value("status"_L1) == u"terminated"_s)
        return fail(404, "not_found");
    const QString role = m_members.at(i).value("role"_L1).toString();
    // Comes before the permission check, so a request against the owner gets last_owner whoever
    // sends it. Ownership has to be transferred first.
    if (role == u"owner")
        return fail(409, "last_owner");
    // The same limits as in changeMembership: no ending one's own membership, and no branch admin
    // acting on a manager.
    if (!runsPeople(myRole) || (mine && mine->value("id"_L1) == m_members.at(i).value("id"_L1)) ||
        (myRole == u"branch_admin" && role == u"manager"))
        return fail(403, "forbidden");
    m_members[i].insert(u"status"_s, u"terminated"_s);
    return FakeReply::empty(204);
}

// Fills the organisation in dependent steps. m_services must already hold the services named
// below, because prices are read from it, and the payroll comes last, because it adds up the
// bookings made just before. The worker cards other than the administrator's aren't created here,
// though members refer to them by id.
void DemoServer::seedStaff()
{
    // Read once, so that the dates in the seed are measured from the same moment.
    const QDateTime now = m_now();
    const QString salon = QString::fromLatin1(salonId);
    m_organizationId = u"org-"_s + QString::fromLatin1(salonId);
    m_organizationName = u"Айсулуу"_s;

    // An administrator who takes no clients.
    auto staff = [&](const char* id, const QString& name, const char* phone, const char* role,
                     const QStringList& services, int percent, int fixed) {
        m_workers.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                     {u"name"_s, name},
                                     {u"phone"_s, QString::fromLatin1(phone)},
                                     {u"services"_s, QJsonArray::fromStringList(services)},
                                     {u"providerId"_s, salon},
                                     {u"salonRole"_s, QString::fromLatin1(role)},
                                     {u"experience"_s, 2},
                                     {u"payPercent"_s, percent},
                                     {u"payFixed"_s, fixed},
                                     {u"photos"_s, QJsonArray{}}});
    };
    staff("w-zhyldyz", u"Жылдыз Мамбетова"_s, adminPhone, "admin", {}, 0, 35000);
    // The master and the administrator sign in with their own addresses.
    m_accounts.append(Account{digitsOf(QString::fromLatin1(masterPhone)), u"+"_s + digitsOf(QString::fromLatin1(masterPhone)),
                              u"Айгерим Токтогулова"_s, QString::fromLatin1(masterEmail), u"master"_s, salon});
    m_accounts.append(Account{digitsOf(QString::fromLatin1(adminPhone)), u"+"_s + digitsOf(QString::fromLatin1(adminPhone)),
                              u"Жылдыз Мамбетова"_s, QString::fromLatin1(adminEmail), u"admin"_s, salon});

    auto member = [&](const char* id, const char* workerId, const QString& name, const char* phone, const char* role,
                      const char* status, const QStringList& branches, const QJsonObject& rights) {
        // A null workerId becomes a JSON null, for people without a card. Empty rights leave the
        // access key out, while a rightsOf result with seven false values is kept.
        QJsonObject m{{u"id"_s, QString::fromLatin1(id)},
                      {u"workerId"_s, workerId ? QJsonValue(QString::fromLatin1(workerId)) : QJsonValue()},
                      {u"name"_s, name},
                      {u"phone"_s, u"+"_s + digitsOf(QString::fromLatin1(phone))},
                      {u"role"_s, QString::fromLatin1(role)},
                      {u"status"_s, QString::fromLatin1(status)},
                      {u"branchIds"_s, QJsonArray::fromStringList(branches)}};
        if (!rights.isEmpty())
            m.insert(u"access"_s, rights);
        m_members.append(m);
    };
    // The seed covers the four roles and the statuses active, suspended and terminated, so lists
    // and refusals can be tried without preparing data first.
    member("mem-owner", "w-owner", u"Алия Касымова"_s, ownerPhone, "owner", "active", {}, {});
    member("mem-manager", nullptr, u"Тимур Садыров"_s, "+996 700 000 020", "manager", "active", {}, {});
    member("mem-zhyldyz", "w-zhyldyz", u"Жылдыз Мамбетова"_s, adminPhone, "branch_admin", "active", {salon},
           rightsOf(true, true, true, true, false, true, true));
    member("mem-aigerim", "w-aigerim", u"Айгерим Токтогулова"_s, masterPhone, "staff", "active", {salon},
           rightsOf(false, true, false, true, false, false, false));
    member("mem-bermet", "w-bermet", u"Бермет Асанова"_s, "+996 555 000 012", "staff", "active", {salon},
           rightsOf(false, true, false, true, false, false, false));
    member("mem-nuriza", "w-nuriza", QString(), "+996 555 000 013", "staff", "suspended", {salon},
           rightsOf(false, false, false, false, false, false, false));
    member("mem-left", nullptr, u"Азамат Бекович"_s, "+996 700 000 021", "staff", "terminated", {salon}, {});

    // Dated two days back, which leaves 7 - 2 = 5 days before expiry, so the pending ones can
    // still be answered.
    auto invitation = [&](const char* id, const char* phone, const char* role, const char* status) {
        m_invitations.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                         {u"phone"_s, u"+"_s + digitsOf(QString::fromLatin1(phone))},
                                         {u"role"_s, QString::fromLatin1(role)},
                                         {u"branchIds"_s, QJsonArray{salon}},
                                         {u"status"_s, QString::fromLatin1(status)},
                                         {u"createdAt"_s, iso(now.addDays(-2))},
                                         {u"expiresAt"_s, iso(now.addDays(invitationDays - 2))}});
    };
    invitation("inv-kanykei", "+996 555 000 015", "staff", "pending");
    invitation("inv-dinara", "+996 770 000 555", "branch_admin", "pending");
    invitation("inv-old", "+996 700 000 030", "staff", "declined");

    // A month of finished, paid visits before today, so that the payroll and the reports have
    // something to count.
    struct Visit {
        const char* service;
        const char* master;
    };
    // Pairs a service with the master who does it. Six pairs against five clients means a pairing
    // of visit and client repeats after 30 visits.
    const Visit visits[] = {{"s-haircut", "Айгерим Токтогулова"}, {"s-color", "Айгерим Токтогулова"},
                            {"s-manicure", "Бермет Асанова"},     {"s-pedicure", "Бермет Асанова"},
                            {"s-brows", "Нуриза Сыдыкова"},       {"s-mens", "Айгерим Токтогулова"}};
    const QStringList clients{u"Жылдыз Абдыкадырова"_s, u"Мээрим Турсунова"_s, u"Элина Осмонова"_s,
                              u"Тимур Бекмуратов"_s, u"Айдай Омурова"_s};
    int n = 0;
    // From 28 to 2 days ago is 27 days with two slots, so up to 54 visits. n runs on across the
    // days and drives the rotation of services, clients and hours.
    for (int daysAgo = 28; daysAgo >= 2; --daysAgo) {
        const QDate day = now.date().addDays(-daysAgo);
        for (int slot = 0; slot < 2; ++slot, ++n) {
            const Visit& v = visits[n % 6];
            const QString serviceId = QString::fromLatin1(v.service);
            // The slot gives 10:00 or 13:00 and n % 3 adds up to two hours: n = 0 starts at 10:00,
            // n = 1 at 14:00, n = 2 at 12:00 and n = 3 at 13:00. The day's two starts thus fall in
            // separate ranges, 10 to 12 and 13 to 15.
            const QDateTime start(day, QTime(10 + 3 * slot + n % 3, 0));
            // The phone's last part is the client's index padded to five digits after a 2, so n =
            // 8 gives client 3 and "+996 700 200003". Name and phone use the same index and stay
            // together.
            QJsonObject b{{u"id"_s, u"b-done-"_s + QString::number(n)},
                          {u"providerId"_s, salon},
                          {u"clientName"_s, clients.at(n % clients.size())},
                          {u"clientPhone"_s, u"+996 700 2%1"_s.arg(n % clients.size(), 5, 10, QLatin1Char('0'))},
                          {u"serviceIds"_s, QJsonArray{serviceId}},
                          {u"serviceId"_s, serviceId},
                          {u"startAt"_s, iso(start)},
                          {u"worker"_s, QString::fromUtf8(v.master)},
                          {u"reviewable"_s, false},
                          {u"bookedByPlace"_s, true},
                          {u"status"_s, u"completed"_s}};
            // Worked out after the object is built, because minutesOf reads the booking itself.
            // The result is in minutes and addSecs wants seconds.
            const QDateTime end = start.addSecs(qint64(minutesOf(b)) * 60);
            b.insert(u"actualStartAt"_s, iso(start));
            b.insert(u"actualEndAt"_s, iso(end));
            // The service id must exist in m_services: at() has no answer for a missing index.
            b.insert(u"paidAmount"_s, m_services.at(indexOf(m_services, serviceId)).value("price"_L1).toInt());
            // A visit that placeSeeded turns down is left out, yet n still advances, so the b-done
            // numbers may have gaps.
            if (placeSeeded(b, day.startOfDay(), day.endOfDay()))
                m_bookings.append(b);
        }
    }

    // This month's pay of Бермет is recorded already.
    const QString period = QStringLiteral("%1-%2").arg(now.date().year()).arg(now.date().month(), 2, 10, QLatin1Char('0'));
    // Summed from the stored bookings instead of written as constants, so the recorded payout
    // agrees with the visits whatever day the server starts.
    qint64 revenue = 0;
    int count = 0;
    // Months are compared in local time, as the visits were placed on local dates. On the first
    // two days of a month the visits seeded above all lie in the previous month and add nothing
    // here.
    for (const QJsonObject& b : std::as_const(m_bookings)) {
        const auto start = parseIso(b.value("startAt"_L1).toString());
        if (b.value("worker"_L1) == u"Бермет Асанова"_s && b.value("status"_L1) == u"completed"_s && start &&
            start->toLocalTime().date().month() == now.date().month() &&
            start->toLocalTime().date().year() == now.date().year()) {
            revenue += b.value("paidAmount"_L1).toInteger();
            ++count;
        }
    }
    const qint64 bonus = 1000;
    // Multiplying before dividing keeps the percentage exact until the end, where whole units are
    // cut off: a revenue of 2345 gives 938, and with the bonus 1938. The 40 in the formula has to
    // match the percent field.
    m_payrolls.append(QJsonObject{{u"id"_s, u"pr-bermet"_s},
                                  {u"providerId"_s, salon},
                                  {u"workerId"_s, u"w-bermet"_s},
                                  {u"workerName"_s, u"Бермет Асанова"_s},
                                  {u"period"_s, period},
                                  {u"revenue"_s, revenue},
                                  {u"completedBookings"_s, count},
                                  {u"percent"_s, 40},
                                  {u"fixed"_s, 0},
                                  {u"bonus"_s, bonus},
                                  {u"penalty"_s, 0},
                                  {u"payout"_s, revenue * 40 / 100 + bonus},
                                  {u"comment"_s, u"Премия за праздники"_s},
                                  {u"createdAt"_s, iso(now.addSecs(-3600))}});
}
