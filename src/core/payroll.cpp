/*
 * Builds a Payroll from a JSON object held either as a QJsonObject or as a jv::Object. Both
 * fromJson overloads pass through one template, so a key or default changed there changes for
 * both. The payout is taken as given, not recomputed from the percent and the revenue.
 */
#include "core/payroll.h"

#include "core/json_read.h"
#include "core/values.h"

using namespace Qt::StringLiterals;

namespace {

// A field added here must be read through calls that accept both object types.
template <typename Json>
Payroll readPayroll(const Json& json, const ReadContext& ctx)
{
    Payroll p;
    p.id = jr::text(json, "id"_L1);
    p.providerId = jr::textOrNull(json, "providerId"_L1, ctx.texts);
    p.workerId = jr::textOrNull(json, "workerId"_L1, ctx.texts);
    p.period = jr::text(json, "period"_L1, ctx.texts);
    p.revenue = jr::whole(json, "revenue"_L1, 0);
    p.completedBookings = jr::whole32(json, "completedBookings"_L1, 0);
    p.percent = jr::whole32(json, "percent"_L1, 0);
    p.fixed = jr::whole(json, "fixed"_L1, 0);
    p.bonus = jr::whole(json, "bonus"_L1, 0);
    p.penalty = jr::whole(json, "penalty"_L1, 0);
    p.payout = jr::whole(json, "payout"_L1, 0);
    p.comment = jr::text(json, "comment"_L1);
    p.createdAt = ctx.dateOrNow(json.value("createdAt"_L1));
    return p;
}

} // namespace

Payroll Payroll::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    return readPayroll(json, ctx);
}

Payroll Payroll::fromJson(const jv::Object& json, const ReadContext& ctx)
{
    return readPayroll(json, ctx);
}
