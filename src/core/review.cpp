/*
 * Builds a Review from either of two JSON representations through one template, so both overloads
 * apply the same fallbacks; texts likely to repeat between reviews go through the context's pool.
 */
#include "core/review.h"

#include "core/json_read.h"
#include "core/values.h"

using namespace Qt::StringLiterals;

namespace {

template <typename Json>
Review readReview(const Json& json, const ReadContext& ctx)
{
    Review r;
    r.id = jr::requiredText(json, "id"_L1);
    r.providerId = jr::text(json, "providerId"_L1, ctx.texts);
    r.appointmentId = jr::textOrNull(json, "appointmentId"_L1);
    r.workerId = jr::textOrNull(json, "workerId"_L1, ctx.texts);
    r.photos = jr::textElements(json, "photos"_L1);
    r.clientName = jr::text(json, "clientName"_L1, ctx.texts);
    r.stars = jr::whole32(json, "stars"_L1, 5);
    r.comment = jr::text(json, "comment"_L1);
    // A missing or bad time becomes ctx.now and sets ctx.usedNow, marking the result as dependent
    // on the moment of reading.
    r.createdAt = ctx.dateOrNow(json.value("createdAt"_L1));
    return r;
}

} // namespace

Review Review::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    return readReview(json, ctx);
}

Review Review::fromJson(const jv::Object& json, const ReadContext& ctx)
{
    return readReview(json, ctx);
}
