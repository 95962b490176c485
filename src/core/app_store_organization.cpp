// The organisation's members, invitations and ownership.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/ops_organization.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Each call here builds a path under an organisation, membership or invitation and passes it to
// loadOrganization for reading or changeOrganization for writing. Both go through sendToPlatform,
// which refuses the call when signed out and discards an answer that arrives after the session
// changed. The OrganizationOps methods are plain functions that return the inner task, so the task
// depends on the store and not on the facade object.
ApiPath organizationPath(const QString& organizationId)
{
    ApiPath path(u"/organizations");
    path.id(organizationId);
    return path;
}

ApiPath membershipPath(const QString& membershipId)
{
    ApiPath path(u"/memberships");
    path.id(membershipId);
    return path;
}

ApiPath invitationPath(const QString& invitationId)
{
    ApiPath path(u"/invitations");
    path.id(invitationId);
    return path;
}

} // namespace

// The store is held by reference across the wait and must outlive the task. The other parameters
// are taken by value, so they live in the coroutine's frame until the answer comes.
QCoro::Task<StoreOps::Sent> StoreOps::sendToPlatform(AppStore& store, QByteArray method, ApiPath path,
                                                     std::optional<QJsonObject> body)
{
    // Signed out, the call ends here with the forbidden refusal and no request is made.
    if (!store.signedIn())
        co_return Sent{{}, CallError::refusal(ops::forbidden())};
    // Read before the wait, since m_epoch may change while the request is under way.
    const quint64 epoch = store.m_epoch;
    Sent sent;
    std::exception_ptr error;
    try {
        sent.reply = co_await store.m_api->v2(std::move(method), std::move(path), std::move(body));
    } catch (...) {
        // Kept rather than turned into a result at once, so that the session check below covers a
        // failure as well as a reply.
        error = std::current_exception();
    }
    // An answer for another session is nobody's.
    if (epoch != store.m_epoch)
        co_return Sent{{}, CallError::noConnection()};
    // On failure the reply keeps its default value, so callers look at the error first.
    if (error)
        sent.error = CallError::of(error);
    co_return sent;
}

// An error is passed on unchanged. A reply that is an array, a string or null becomes
// noConnection, the same error an ended session gives, so a caller cannot tell these apart.
QCoro::Task<OrganizationReply> StoreOps::loadOrganization(AppStore& store, ApiPath path)
{
    const Sent sent = co_await sendToPlatform(store, "GET", std::move(path), std::nullopt);
    if (sent.error)
        co_return OrganizationReply{{}, sent.error};
    // Only an object is an answer.
    if (!sent.reply.isObject())
        co_return OrganizationReply{{}, CallError::noConnection()};
    co_return OrganizationReply{sent.reply.toObject(), std::nullopt};
}

// An empty result means success. The reply itself is dropped and nothing is updated from it here,
// so a caller that needs the new state has to load it.
QCoro::Task<std::optional<CallError>> StoreOps::changeOrganization(AppStore& store, QByteArray method, ApiPath path,
                                                                   QJsonObject body)
{
    const Sent sent = co_await sendToPlatform(store, std::move(method), std::move(path), std::move(body));
    co_return sent.error;
}

// ---- the organisation facade ----

OrganizationOps AppStore::organizationOps()
{
    return OrganizationOps(*this);
}

QCoro::Task<OrganizationReply> OrganizationOps::organization(QString organizationId) const
{
    return StoreOps::loadOrganization(m_store, organizationPath(organizationId));
}

QCoro::Task<OrganizationReply> OrganizationOps::members(QString organizationId) const
{
    return StoreOps::loadOrganization(m_store, organizationPath(organizationId).lit(u"members"));
}

QCoro::Task<std::optional<CallError>> OrganizationOps::setMemberRole(QString membershipId, QString role) const
{
    return StoreOps::changeOrganization(m_store, "PATCH", membershipPath(membershipId),
                                        QJsonObject{{u"role"_s, role}});
}

QCoro::Task<std::optional<CallError>> OrganizationOps::setMemberBranch(QString membershipId, QString branchId) const
{
    // The one branch goes as a list of one: "b1" is sent as ["b1"]. An empty id would give [""],
    // not an empty list.
    return StoreOps::changeOrganization(m_store, "PATCH", membershipPath(membershipId),
                                        QJsonObject{{u"branchIds"_s, QJsonArray{branchId}}});
}

QCoro::Task<std::optional<CallError>> OrganizationOps::setMemberAccess(QString membershipId, QString key,
                                                                       bool value) const
{
    // The body names only the key being changed: "reports" and true give {"access": {"reports":
    // true}}.
    return StoreOps::changeOrganization(m_store, "PATCH", membershipPath(membershipId),
                                        QJsonObject{{u"access"_s, QJsonObject{{key, value}}}});
}

QCoro::Task<std::optional<CallError>> OrganizationOps::setMemberStatus(QString membershipId, QString status) const
{
    return StoreOps::changeOrganization(m_store, "PATCH", membershipPath(membershipId),
                                        QJsonObject{{u"status"_s, status}});
}

QCoro::Task<std::optional<CallError>> OrganizationOps::invite(QString organizationId, OrganizationInvite invite) const
{
    const QJsonObject body{{u"phone"_s, invite.phone},
                           {u"name"_s, invite.name},
                           {u"role"_s, invite.role},
                           {u"branchIds"_s, QJsonArray::fromStringList(invite.branchIds)}};
    return StoreOps::changeOrganization(m_store, "POST", organizationPath(organizationId).lit(u"invitations"), body);
}

QCoro::Task<std::optional<CallError>> OrganizationOps::revokeInvitation(QString invitationId) const
{
    // changeOrganization takes a body that is not optional, so even this DELETE passes an empty
    // object.
    return StoreOps::changeOrganization(m_store, "DELETE", invitationPath(invitationId),
                                        QJsonObject{});
}

QCoro::Task<std::optional<CallError>> OrganizationOps::transferOwnership(QString organizationId, QString phone) const
{
    // The organisation is in the path, and the phone alone says who takes over.
    return StoreOps::changeOrganization(m_store, "POST", organizationPath(organizationId).lit(u"transfer"),
                                        QJsonObject{{u"phone"_s, phone}});
}

QCoro::Task<std::optional<CallError>> OrganizationOps::terminate(QString membershipId, QString reason) const
{
    return StoreOps::changeOrganization(m_store, "POST", membershipPath(membershipId).lit(u"terminate"),
                                        QJsonObject{{u"reason"_s, reason}});
}
