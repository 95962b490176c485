/*
 * Turns the account platform's JSON replies into plain records, and the user's drafts and edits
 * into JSON request bodies. The fromJson functions read key by key through the jr helpers, pass
 * lists of objects to objectsOf and return the record by value, so calls share no state. The
 * toJson functions settle the last details before sending, such as leaving out an unset flag or
 * trimming a comment. The reader of OrganizationVerification is defined here too and uses the same
 * list helper.
 */
#include "core/platform_records.h"

#include "core/json_read.h"
#include "core/ops_verification.h"
#include "core/values.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Reads the elements in order, one entry of the result for each. An element that makes asObject or
// read throw ends the whole read: a bad entry is not skipped, and those gathered before it are
// lost.
template <typename T, typename Read>
QList<T> objectsOf(const QJsonArray& list, QLatin1StringView what, Read read)
{
    QList<T> out;
    out.reserve(list.size());
    for (const QJsonValue& v : list)
        out.append(read(jr::asObject(v, what)));
    return out;
}

} // namespace

ProfileRef ProfileRef::of(const QJsonObject& profile)
{
    return {jr::idText(profile, "type"_L1), jr::idText(profile, "id"_L1)};
}

DeletionPreview DeletionPreview::fromJson(const QJsonObject& json)
{
    DeletionPreview p;
    p.futureBookings = jr::whole32(json, "futureBookings"_L1, 0);
    p.blockers = jr::texts(json, "blockers"_L1);
    p.restoreDays = jr::whole32(json, "restoreDays"_L1, 30);
    p.members = jr::whole32(json, "members"_L1, 0);
    return p;
}

ProfessionalProfile ProfessionalProfile::fromJson(const QJsonObject& json)
{
    ProfessionalProfile p;
    p.displayName = jr::textOrNull(json, "displayName"_L1);
    p.bio = jr::textOrNull(json, "bio"_L1);
    p.city = jr::textOrNull(json, "city"_L1);
    p.categories = jr::texts(json, "categories"_L1);
    // A deletion time outranks the status: a reply with both deletedAt and a status of "approved"
    // reads as "deleted", and its status is not looked at. With neither key the result is "draft".
    if (!jr::isNone(json.value("deletedAt"_L1)))
        p.status = u"deleted"_s;
    else
        p.status = jr::textOrNull(json, "status"_L1).value_or(u"draft"_s);
    p.reason = jr::textOrNull(json, "reason"_L1);
    p.published = jr::truth(json, "published"_L1);
    p.portfolio = objectsOf<PortfolioWork>(jr::list(json, "portfolio"_L1), "portfolio"_L1, [](const QJsonObject& o) {
        return PortfolioWork{jr::idText(o, "id"_L1), jr::text(o, "url"_L1), jr::truth(o, "hidden"_L1)};
    });
    return p;
}

QJsonObject ProfessionalDraft::toJson() const
{
    QJsonObject body{{u"displayName"_s, displayName},
                     {u"bio"_s, bio},
                     {u"categories"_s, QJsonArray::fromStringList(categories)},
                     {u"city"_s, city}};
    // Tests whether the flag is set, not its value: false is sent as false, and only an unset flag
    // leaves the key out.
    if (published)
        body.insert(u"published"_s, *published);
    return body;
}

QJsonObject PortfolioDraft::toJson() const
{
    // The consent key is in the body either way: showsClient false with clientConsent true sends
    // false, both true sends true.
    return QJsonObject{{u"photo"_s, photo},
                       {u"caption"_s, caption},
                       {u"showsClient"_s, showsClient},
                       {u"clientConsent"_s, showsClient && clientConsent}};
}

OwnReview OwnReview::fromJson(const QJsonObject& json)
{
    OwnReview r;
    r.id = jr::idText(json, "id"_L1);
    r.providerId = jr::idText(json, "providerId"_L1);
    r.stars = jr::whole32(json, "stars"_L1, 0);
    r.targetType = jr::text(json, "targetType"_L1);
    r.anonymous = jr::truth(json, "anonymous"_L1);
    r.status = jr::text(json, "status"_L1);
    r.comment = jr::text(json, "comment"_L1);
    return r;
}

QJsonObject RatingEdit::toJson() const
{
    return QJsonObject{{u"stars"_s, stars}, {u"comment"_s, comment.trimmed()}, {u"anonymous"_s, anonymous}};
}

WorkReviews WorkReviews::fromJson(const QJsonObject& json)
{
    WorkReviews w;
    // The figures are taken from the summary, not worked out from the reviews read below, so count
    // need not equal reviews.size().
    const QJsonObject summary = jr::object(json, "summary"_L1);
    w.count = jr::whole32(summary, "count"_L1, 0);
    w.mineCount = jr::whole32(summary, "mineCount"_L1, 0);
    w.average = jr::real(summary, "average"_L1, 0);
    w.mineAverage = jr::real(summary, "mineAverage"_L1, 0);
    w.reviews = objectsOf<WorkReview>(jr::list(json, "reviews"_L1), "reviews"_L1, [](const QJsonObject& o) {
        WorkReview r;
        r.clientName = jr::text(o, "clientName"_L1);
        r.stars = jr::whole32(o, "stars"_L1, 0);
        // A time that is not text is one that does not parse: the card goes without its date.
        const QJsonValue created = o.value("createdAt"_L1);
        r.createdAt = created.isString() ? parseIso(created.toString()) : std::nullopt;
        r.workerName = jr::textOrNull(o, "workerName"_L1);
        r.branchName = jr::textOrNull(o, "branchName"_L1);
        r.comment = jr::textOrNull(o, "comment"_L1);
        const QJsonValue reply = o.value("reply"_L1);
        // A reply that is not an object, such as null or a bare string, leaves r.reply unset
        // instead of failing the read.
        if (reply.isObject())
            r.reply = jr::text(reply.toObject(), "text"_L1);
        r.mine = jr::truth(o, "mine"_L1);
        return r;
    });
    return w;
}

BlockEntry BlockEntry::fromJson(const QJsonObject& json)
{
    return {jr::idText(json, "id"_L1), jr::text(json, "title"_L1)};
}

OrganizationVerification OrganizationVerification::fromJson(const QJsonObject& json)
{
    OrganizationVerification o;
    o.name = jr::text(json, "name"_L1);
    o.verificationStatus = jr::textOrNull(json, "verificationStatus"_L1);
    // Without an application the result still carries the name and the organisation's own status,
    // which is separate from the application's status read below.
    const std::optional<QJsonObject> v = jr::objectOrNull(json, "verification"_L1);
    if (!v)
        return o;
    VerificationApplication a;
    a.status = jr::textOrNull(*v, "status"_L1);
    a.profileType = jr::textOrNull(*v, "profileType"_L1);
    const QJsonObject fields = jr::object(*v, "fields"_L1);
    a.legalName = jr::text(fields, "legalName"_L1);
    a.taxId = jr::text(fields, "taxId"_L1);
    a.requirements = objectsOf<VerificationRequirement>(
        jr::list(*v, "requirements"_L1), "requirements"_L1, [](const QJsonObject& r) {
            return VerificationRequirement{jr::idText(r, "id"_L1), jr::text(r, "title"_L1), jr::truth(r, "required"_L1)};
        });
    a.documents = objectsOf<VerificationDocument>(
        jr::list(*v, "documents"_L1), "documents"_L1, [](const QJsonObject& d) {
            // The requirement goes through idText like the id of the requirement above, so the two
            // can be compared as texts.
            return VerificationDocument{jr::idText(d, "id"_L1), jr::idText(d, "requirement"_L1), jr::text(d, "name"_L1)};
        });
    a.reason = jr::textOrNull(*v, "reason"_L1);
    o.application = std::move(a);
    return o;
}
