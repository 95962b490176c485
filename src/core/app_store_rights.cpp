// Rights, the staff member who is the user, the workplaces of the platform profile, and the
// branch and work-mode operations.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/json_read.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// A missing profile, a missing key and a value that is no array all give an empty list. Items that
// are not objects are skipped, so [{"id": 1}, 5, null] yields one object.
QList<QJsonObject> objectsUnder(const std::optional<QJsonObject>& profile, QLatin1StringView key)
{
    QList<QJsonObject> out;
    if (!profile)
        return out;
    const QJsonValue list = profile->value(key);
    if (!list.isArray())
        return out;
    for (const QJsonValue& v : list.toArray()) {
        if (v.isObject())
            out.append(v.toObject());
    }
    return out;
}

} // namespace

// Decides in three steps: outside work mode nothing is allowed, then the server's own entry for
// the permission counts, and only without one does the role decide. The role is read without a
// check, so workMode() must imply an account.
bool AppStore::can(const QString& permission) const
{
    if (!workMode())
        return false;
    if (m_permissions) {
        const auto it = m_permissions->constFind(permission);
        // An entry wins over the role in both directions: a director with "reports" set to false
        // is refused here and never reaches the role defaults.
        if (it != m_permissions->constEnd())
            return *it;
    }
    const auto role = m_account->role;
    if (role == SalonRole::director || role == SalonRole::admin)
        return true;
    // A master gets these two by default. "bookings" is not among them, so a master without an
    // entry for it is limited to his own bookings.
    if (permission == u"clients" || permission == u"reports")
        return role == SalonRole::master;
    return false;
}

std::optional<Worker> AppStore::myWorker() const
{
    const QString mine = digitsOf(m_account ? m_account->phone : QString());
    // Without this check, a user without a number would match the first worker who has none
    // either.
    if (mine.isEmpty())
        return std::nullopt;
    for (const Worker& w : std::as_const(m_workers)) {
        if (digitsOf(w.phone) == mine)
            return w;
    }
    return std::nullopt;
}

// Also false outside work mode, although can() answers no there too.
bool AppStore::limitedToOwnBookings() const
{
    // Without the bookings right a user sees the visits made with him, and none when he is no
    // staff member: the place's bookings are never open to a user the right leaves out.
    return workMode() && !can(u"bookings"_s);
}

QList<Worker> AppStore::salonStaff() const
{
    const auto own = ownSalon();
    return own ? staffOf(*own) : QList<Worker>();
}

// Lists are joined branch by branch, and a worker returned for two branches appears twice.
QList<Worker> AppStore::networkStaff() const
{
    QList<Worker> out;
    for (const Salon& s : branches())
        out.append(staffOf(s));
    return out;
}

bool AppStore::isSoloWorkspace() const
{
    const auto own = ownSalon();
    return own && own->isSolo();
}

Industry AppStore::workIndustry() const
{
    const auto own = ownSalon();
    return own ? *own->industry : Industry::beauty();
}

QList<QJsonObject> AppStore::workplaces() const
{
    return objectsUnder(m_platformMe, "workplaces"_L1);
}

QList<QJsonObject> AppStore::profiles() const
{
    return objectsUnder(m_platformMe, "profiles"_L1);
}

QList<QJsonObject> AppStore::invitations() const
{
    return objectsUnder(m_platformMe, "invitations"_L1);
}

// Takes the first workplace marked current. When none is marked, the first in the list stands in,
// so the result is empty only when there are no workplaces.
std::optional<QJsonObject> AppStore::currentWorkplace() const
{
    const QList<QJsonObject> all = workplaces();
    for (const QJsonObject& w : all) {
        if (jr::truth(w, "current"_L1))
            return w;
    }
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

QString AppStore::currentOrganizationId() const
{
    const auto current = currentWorkplace();
    return current ? jr::idText(*current, "organizationId"_L1) : QString();
}

// Once a workplace exists, its role alone decides: a director whose workplace role is "manager" is
// not the owner. The salon role counts only without workplaces.
bool AppStore::isOwner() const
{
    if (const auto current = currentWorkplace())
        return current->value("role"_L1) == u"owner"_s;
    return m_account && m_account->role == SalonRole::director;
}

bool AppStore::runsBusiness() const
{
    if (const auto current = currentWorkplace()) {
        const QJsonValue role = current->value("role"_L1);
        return role == u"owner"_s || role == u"manager"_s;
    }
    return m_account && m_account->role == SalonRole::director;
}

// Wider than runsBusiness() alone: a director passes even if the current workplace names some
// lesser role.
bool AppStore::mayManageBranches() const
{
    return m_account && (m_account->role == SalonRole::director || runsBusiness());
}

void AppStore::switchBranch(const Salon& salon)
{
    setChosenBranch(salon.id);
    notify(Change::rights);
}

QCoro::Task<std::optional<QString>> StoreOps::openBranch(AppStore& store, QString name)
{
    if (!store.mayManageBranches())
        co_return ops::forbidden();
    // Taken before the first suspension. A different value after an await means the session has
    // changed, and the result must not touch the new one.
    const quint64 epoch = store.m_epoch;
    const QJsonObject body{{u"name"_s, name}};
    ops::Outcome o;
    try {
        // Any accepted reply counts: the branch exists even when the reply names no id.
        const QJsonValue reply = co_await store.m_api->send("POST", ApiPath(u"/me/branches"), body);
        o = ops::Outcome::accept(reply);
    } catch (const ApiError& e) {
        o = ops::Outcome::refuse(e);
    } catch (...) {
    }
    if (!o.accepted() || epoch != store.m_epoch)
        co_return o.result(u"error"_s);
    // The new branch has to be in the store before salonById() can find it, so the pass is awaited
    // first.
    co_await store.sync();
    // The session may also have ended during the pass. The branch was opened all the same, so no
    // error is reported.
    if (epoch != store.m_epoch)
        co_return std::nullopt;
    if (const auto created = store.salonById(jr::idText(o.reply.toObject(), "id"_L1)))
        store.switchBranch(*created);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> StoreOps::closeBranch(AppStore& store, Salon salon, Salon moveStaffTo)
{
    if (!store.mayManageBranches())
        co_return ops::forbidden();
    const quint64 epoch = store.m_epoch;
    ops::Outcome o = co_await ops::attempt(store.m_api->closeBranch(salon.id, moveStaffTo.id));
    if (!o.accepted() || epoch != store.m_epoch)
        co_return o.result(u"error"_s);
    // Only a user looking at the closed branch is moved, to the branch that takes its staff. This
    // happens before the pass, so that it doesn't start with the closed branch chosen.
    if (store.m_branch == salon.id)
        store.setChosenBranch(moveStaffTo.id);
    co_await store.sync();
    co_return std::nullopt;
}

QCoro::Task<std::optional<CallError>> StoreOps::changeBranch(AppStore& store, QString branchId, BranchChange change)
{
    if (!store.mayManageBranches())
        co_return CallError::refusal(ops::forbidden());
    const quint64 epoch = store.m_epoch;
    ApiPath path = ApiPath(u"/branches").id(branchId);
    QJsonObject body;
    QByteArray method = "POST";
    // Hide, publish and restore are a POST with the action's word after the branch id. Remove adds
    // no word: it is a DELETE on the branch itself, with confirm set to true in the body.
    switch (change) {
    case BranchChange::hide: path.lit(u"hide"); break;
    case BranchChange::publish: path.lit(u"publish"); break;
    case BranchChange::restore: path.lit(u"restore"); break;
    case BranchChange::remove:
        method = "DELETE";
        body.insert(u"confirm"_s, true);
        break;
    }
    // The exception is kept for later because co_await is not allowed inside a catch block, and
    // the pass below must run after a failure too.
    std::exception_ptr failure;
    try {
        co_await store.m_api->v2(method, std::move(path), std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    // Refused or not, the state that follows is the server's.
    if (epoch == store.m_epoch)
        co_await store.sync();
    if (failure)
        co_return CallError::of(failure);
    co_return std::nullopt;
}

void AppStore::setWorkMode(bool on)
{
    // Switching on needs a role, while switching off needs only an account.
    if (!m_account || (on && !m_account->role))
        return;
    m_account->workMode = on;
    saveAccount();
    notify(Change::session);
    // Started but not awaited, so the caller returns before the pass is done.
    sync();
}

QCoro::Task<bool> StoreOps::openBusiness(AppStore& store, QJsonObject application)
{
    if (!store.signedIn())
        co_return false;
    const quint64 epoch = store.m_epoch;
    QJsonObject reply;
    try {
        reply = co_await store.m_api->openBusiness(application);
    } catch (...) {
        co_return false;
    }
    if (epoch != store.m_epoch || !store.m_account)
        co_return false;
    // Must come before setWorkMode(true), which does nothing while the account has no role. The
    // reply is what brings that role.
    if (const Changes access = store.applyAccess(reply))
        store.notify(access);
    store.setWorkMode(true);
    co_await store.sync();
    // Checked again after the pass, which may have ended the session or taken the role away.
    // Success means the same session still holds a role.
    co_return epoch == store.m_epoch && store.m_account && store.m_account->role.has_value();
}
