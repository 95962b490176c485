// The business verification of an organisation: the application, its documents and the review.

#include "core/app_store.h"
#include "core/app_store_ops.h"
#include "core/ops_organization.h"
#include "core/v2_call.h"

using namespace Qt::StringLiterals;

namespace {

// "/organizations/<id>/verification" and what lies below it.
ApiPath verificationPath(const QString& organizationId)
{
    // Callers extend the returned path with lit() and id(), which change it in place, so each call
    // starts from a fresh one.
    ApiPath path(u"/organizations"_s);
    path.id(organizationId).lit(u"verification");
    return path;
}

} // namespace

// Reads the organisation's own path, /organizations/<id>, not the /verification path below it that
// the four writing calls use.
QCoro::Task<CallResult<OrganizationVerification>> StoreOps::organization(AppStore& store, QString organizationId)
{
    ApiPath path(u"/organizations"_s);
    path.id(organizationId);
    const CallResult<QJsonValue> reply = co_await ops::v2Call(store, QByteArrayLiteral("GET"), std::move(path));
    co_return ops::readObject(reply, &OrganizationVerification::fromJson);
}

// Sends the form with PUT. An empty result means the call went through, as with the other calls
// here that return an optional error.
QCoro::Task<std::optional<CallError>> StoreOps::saveApplication(AppStore& store, QString organizationId,
                                                                VerificationForm form)
{
    // Both fields are sent even when empty, while profileType is left out when empty. A form with
    // only a tax id still carries "legalName": "".
    QJsonObject body{{u"fields"_s, QJsonObject{{u"legalName"_s, form.legalName}, {u"taxId"_s, form.taxId}}}};
    if (!form.profileType.isEmpty())
        body.insert(u"profileType"_s, form.profileType);
    co_return co_await ops::v2Send(store, QByteArrayLiteral("PUT"), verificationPath(organizationId), std::move(body));
}

// The file name is made from the requirement, so "passport" is sent as "passport.jpg" whatever the
// photo holds. The photo goes into the JSON body as the text it was given, with no encoding here.
QCoro::Task<std::optional<CallError>> StoreOps::uploadDocument(AppStore& store, QString organizationId,
                                                               QString requirementId, QString photo)
{
    ApiPath path = verificationPath(organizationId);
    path.lit(u"documents");
    const QJsonObject body{{u"requirement"_s, requirementId},
                           {u"name"_s, requirementId + u".jpg"_s},
                           {u"data"_s, photo}};
    co_return co_await ops::v2Send(store, QByteArrayLiteral("POST"), std::move(path), body);
}

// For organisation 7 and document 42 the path is /organizations/7/verification/documents/42. The
// body is an empty object, since the path alone names the document.
QCoro::Task<std::optional<CallError>> StoreOps::deleteDocument(AppStore& store, QString organizationId,
                                                               QString documentId)
{
    ApiPath path = verificationPath(organizationId);
    path.lit(u"documents").id(documentId);
    co_return co_await ops::v2Send(store, QByteArrayLiteral("DELETE"), std::move(path), QJsonObject());
}

// Carries none of the form: the body is an empty object. The fields reach the server through
// saveApplication and the documents through uploadDocument, so both have to be sent separately.
QCoro::Task<std::optional<CallError>> StoreOps::submitApplication(AppStore& store, QString organizationId)
{
    ApiPath path = verificationPath(organizationId);
    path.lit(u"submit");
    co_return co_await ops::v2Send(store, QByteArrayLiteral("POST"), std::move(path), QJsonObject());
}

// ---- the verification facade ----


QCoro::Task<CallResult<OrganizationVerification>> OrganizationOps::verification(QString organizationId) const
{
    // The facade methods are not coroutines: they hand back the StoreOps task itself. That task
    // owns its text arguments by value but holds the store by reference, so the store must outlive
    // it.
    return StoreOps::organization(m_store, std::move(organizationId));
}

QCoro::Task<std::optional<CallError>> OrganizationOps::saveApplication(QString organizationId,
                                                                       VerificationForm form) const
{
    return StoreOps::saveApplication(m_store, std::move(organizationId), std::move(form));
}

QCoro::Task<std::optional<CallError>> OrganizationOps::uploadDocument(QString organizationId, QString requirementId,
                                                                      QString photo) const
{
    return StoreOps::uploadDocument(m_store, std::move(organizationId), std::move(requirementId), std::move(photo));
}

QCoro::Task<std::optional<CallError>> OrganizationOps::deleteDocument(QString organizationId,
                                                                      QString documentId) const
{
    return StoreOps::deleteDocument(m_store, std::move(organizationId), std::move(documentId));
}

QCoro::Task<std::optional<CallError>> OrganizationOps::submitApplication(QString organizationId) const
{
    return StoreOps::submitApplication(m_store, std::move(organizationId));
}
