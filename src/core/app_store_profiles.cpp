// The platform profile's own calls: invitations, the current workplace, deleting and restoring a
// profile, the master's profile and portfolio, and the block list.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/v2_call.h"

using namespace Qt::StringLiterals;

namespace {

// "/me/profiles/<type>/<id>": the type and the id each one segment.
ApiPath profilePath(const ProfileRef& profile)
{
    ApiPath path(u"/me/profiles"_s);
    path.id(profile.type).id(profile.id);
    return path;
}

} // namespace

// Both answers share one path shape and differ in the last segment: for "i1", accept gives
// /invitations/i1/accept and otherwise /invitations/i1/decline. The body is an empty object either
// way.
QCoro::Task<std::optional<CallError>> StoreOps::answerInvitation(AppStore& store, QString invitationId, bool accept)
{
    ApiPath path(u"/invitations"_s);
    path.id(invitationId).lit(accept ? u"accept" : u"decline");
    co_return co_await ops::v2Send(store, QByteArrayLiteral("POST"), std::move(path), QJsonObject());
}

QCoro::Task<std::optional<CallError>> StoreOps::switchWorkplace(AppStore& store, QString organizationId)
{
    // The workplace is chosen by the body alone, as the path is the same for every organisation.
    const QJsonObject body{{u"organizationId"_s, organizationId}};
    co_return co_await ops::v2Send(store, QByteArrayLiteral("POST"), ApiPath(u"/me/workplace"_s), body);
}

QCoro::Task<CallResult<DeletionPreview>> StoreOps::profileDeletionPreview(AppStore& store, ProfileRef profile)
{
    ApiPath path = profilePath(profile);
    // This "deletion" path is read with GET for the preview, while deleteProfile posts to
    // "delete". The two segments are easy to mix up.
    path.lit(u"deletion");
    const CallResult<QJsonValue> reply = co_await ops::v2Call(store, QByteArrayLiteral("GET"), std::move(path));
    // readObject gets the whole call result, not just its value, so this method has no branch of
    // its own for a failed call.
    co_return ops::readObject(reply, &DeletionPreview::fromJson);
}

// The code travels in the body, while the path holds only the profile's type and id. Calling
// profileDeletionPreview first is not enforced here.
QCoro::Task<std::optional<CallError>> StoreOps::deleteProfile(AppStore& store, ProfileRef profile, QString code)
{
    ApiPath path = profilePath(profile);
    path.lit(u"delete");
    const QJsonObject body{{u"code"_s, code}};
    co_return co_await ops::v2Send(store, QByteArrayLiteral("POST"), std::move(path), body);
}

QCoro::Task<std::optional<CallError>> StoreOps::restoreProfile(AppStore& store, ProfileRef profile)
{
    // Built from the same type and id as for deletion, so a caller must still hold the ProfileRef
    // of the deleted profile.
    ApiPath path = profilePath(profile);
    path.lit(u"restore");
    co_return co_await ops::v2Send(store, QByteArrayLiteral("POST"), std::move(path), QJsonObject());
}

QCoro::Task<CallResult<ProfessionalProfile>> StoreOps::professionalProfile(AppStore& store)
{
    const CallResult<QJsonValue> reply = co_await ops::v2Call(store, QByteArrayLiteral("GET"), ApiPath(u"/me/professional"_s));
    co_return ops::readObject(reply, &ProfessionalProfile::fromJson, true);
}

// One call makes one request, and the whole draft goes in both cases. Submitting therefore needs
// no save before it: submit posts the draft to /me/professional/submit, and otherwise it is put to
// /me/professional.
QCoro::Task<std::optional<CallError>> StoreOps::saveProfessionalProfile(AppStore& store, ProfessionalDraft draft,
                                                                        bool submit)
{
    if (submit)
        co_return co_await ops::v2Send(store, QByteArrayLiteral("POST"), ApiPath(u"/me/professional/submit"_s), draft.toJson());
    co_return co_await ops::v2Send(store, QByteArrayLiteral("PUT"), ApiPath(u"/me/professional"_s), draft.toJson());
}

QCoro::Task<std::optional<CallError>> StoreOps::addPortfolioWork(AppStore& store, PortfolioDraft work)
{
    co_return co_await ops::v2Send(store, QByteArrayLiteral("POST"), ApiPath(u"/me/portfolio"_s), work.toJson());
}

QCoro::Task<std::optional<CallError>> StoreOps::deletePortfolioWork(AppStore& store, QString workId)
{
    ApiPath path(u"/me/portfolio"_s);
    // The id is added as a segment of its own, so "w5" gives /me/portfolio/w5. The path without it
    // is the one addPortfolioWork posts to.
    path.id(workId);
    co_return co_await ops::v2Send(store, QByteArrayLiteral("DELETE"), std::move(path), QJsonObject());
}

QCoro::Task<CallResult<QList<BlockEntry>>> StoreOps::blocks(AppStore& store)
{
    const CallResult<QJsonValue> reply = co_await ops::v2Call(store, QByteArrayLiteral("GET"), ApiPath(u"/blocks"_s));
    // The reply is read as a list, with BlockEntry::fromJson as the reader for its entries.
    co_return ops::readList(reply, &BlockEntry::fromJson);
}

QCoro::Task<std::optional<CallError>> StoreOps::unblock(AppStore& store, QString blockId)
{
    ApiPath path(u"/blocks"_s);
    path.id(blockId);
    // No body is passed here, unlike deletePortfolioWork, which passes an empty object with its
    // DELETE.
    co_return co_await ops::v2Send(store, QByteArrayLiteral("DELETE"), std::move(path));
}

// ---- the account facade: the platform profile ----

QCoro::Task<std::optional<CallError>> AccountOps::acceptInvitation(QString invitationId) const
{
    // Like the rest of this facade, a plain function that hands back the StoreOps task. The id is
    // moved into a by-value parameter of that coroutine, so it outlasts this call. A reference
    // parameter there would dangle after the first wait.
    return StoreOps::answerInvitation(m_store, std::move(invitationId), true);
}

QCoro::Task<std::optional<CallError>> AccountOps::declineInvitation(QString invitationId) const
{
    // Differs from acceptInvitation only in the flag, which picks the last path segment.
    return StoreOps::answerInvitation(m_store, std::move(invitationId), false);
}

QCoro::Task<std::optional<CallError>> AccountOps::switchWorkplace(QString organizationId) const
{
    return StoreOps::switchWorkplace(m_store, std::move(organizationId));
}

QCoro::Task<CallResult<DeletionPreview>> AccountOps::profileDeletionPreview(ProfileRef profile) const
{
    // The ProfileRef is moved into the coroutine, which can then build its path from its own copy.
    return StoreOps::profileDeletionPreview(m_store, std::move(profile));
}

QCoro::Task<std::optional<CallError>> AccountOps::deleteProfile(ProfileRef profile, QString code) const
{
    return StoreOps::deleteProfile(m_store, std::move(profile), std::move(code));
}

QCoro::Task<std::optional<CallError>> AccountOps::restoreProfile(ProfileRef profile) const
{
    return StoreOps::restoreProfile(m_store, std::move(profile));
}

QCoro::Task<CallResult<ProfessionalProfile>> AccountOps::professionalProfile() const
{
    return StoreOps::professionalProfile(m_store);
}

QCoro::Task<std::optional<CallError>> AccountOps::saveProfessionalProfile(ProfessionalDraft draft, bool submit) const
{
    // The submit flag passes through unchanged, and StoreOps picks the method and path from it.
    return StoreOps::saveProfessionalProfile(m_store, std::move(draft), submit);
}

QCoro::Task<std::optional<CallError>> AccountOps::addPortfolioWork(PortfolioDraft work) const
{
    return StoreOps::addPortfolioWork(m_store, std::move(work));
}

QCoro::Task<std::optional<CallError>> AccountOps::deletePortfolioWork(QString workId) const
{
    return StoreOps::deletePortfolioWork(m_store, std::move(workId));
}

QCoro::Task<CallResult<QList<BlockEntry>>> AccountOps::blocks() const
{
    return StoreOps::blocks(m_store);
}

QCoro::Task<std::optional<CallError>> AccountOps::unblock(QString blockId) const
{
    // Expects the id that stands in the /blocks path, which goes on as given with no check here.
    return StoreOps::unblock(m_store, std::move(blockId));
}
