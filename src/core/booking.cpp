/*
 * Reads visits, planned parts, slots and days from JSON, and maps each visit state to its wire
 * name and its wording on screen. Both Booking::fromJson overloads share one template, which picks
 * the status lookup by the kind of JSON value. A day reads its slots and a slot its plan parts,
 * passing the same ReadContext down so that dates are read alike at each level. One table of names
 * serves both writing and reading a state, so the two directions stay in step.
 */
#include "core/booking.h"

#include "core/json_read.h"
#include "core/values.h"

using namespace Qt::StringLiterals;

namespace {

// The position is the link: wireName indexes this table by the enum's numeric value, and the
// lookups return the entry of allBookingStatuses at the same index. "moved" is at index 3, so
// BookingStatus::moved must be 3 and allBookingStatuses[3] must be moved. A new state needs the
// same place in all three.
constexpr std::array<QLatin1StringView, 9> statusNames = {
    "pendingApproval"_L1, "booked"_L1,          "pendingMove"_L1, "moved"_L1,  "inProgress"_L1,
    "readyForPayment"_L1, "completed"_L1,       "canceled"_L1,    "noShow"_L1,
};

} // namespace

QString wireName(BookingStatus status)
{
    return QString(statusNames[static_cast<size_t>(status)]);
}

QString statusText(BookingStatus status, bool russian)
{
    // There is no default case, so a compiler can warn when a new state has no wording. The empty
    // text below is reached only by a value outside the listed states.
    switch (status) {
    case BookingStatus::pendingApproval:
        return russian ? u"Ожидает подтверждения"_s : u"Pending approval"_s;
    case BookingStatus::booked:
        return russian ? u"Подтверждена"_s : u"Booked"_s;
    case BookingStatus::pendingMove:
        return russian ? u"Перенос предложен"_s : u"Move proposed"_s;
    case BookingStatus::moved:
        return russian ? u"Перенесена"_s : u"Rescheduled"_s;
    case BookingStatus::inProgress:
        return russian ? u"В работе"_s : u"In progress"_s;
    case BookingStatus::readyForPayment:
        return russian ? u"К оплате"_s : u"Ready for payment"_s;
    case BookingStatus::completed:
        return russian ? u"Завершена"_s : u"Completed"_s;
    case BookingStatus::canceled:
        return russian ? u"Отменена"_s : u"Canceled"_s;
    case BookingStatus::noShow:
        return russian ? u"Не пришёл"_s : u"No-show"_s;
    }
    return {};
}

bool isQueuedBookingId(const QString& bookingId)
{
    // The dash is part of the prefix and case counts: "offline-12" is queued, "offline12" is not.
    return bookingId.startsWith(u"offline-");
}

QString queuedBookingText(bool russian)
{
    return russian ? u"Ожидает отправки"_s : u"Waiting to be sent"_s;
}

BookingStatus statusFrom(const QJsonValue& name)
{
    if (name.isString()) {
        const QString text = name.toString();
        // The match is exact, so "noshow" is not noShow and ends up as booked.
        for (size_t i = 0; i < statusNames.size(); ++i) {
            if (text == statusNames[i])
                return allBookingStatuses[i];
        }
    }
    return BookingStatus::booked;
}

namespace {

BookingStatus statusOf(const QJsonValue& name)
{
    return statusFrom(name);
}

// Repeats the lookup of statusFrom for the other JSON kind; the fallback must stay the same in
// both, or one visit would read differently by source.
BookingStatus statusOf(const jv::Value& name)
{
    for (size_t i = 0; i < statusNames.size(); ++i) {
        if (name.textIs(statusNames[i]))
            return allBookingStatuses[i];
    }
    return BookingStatus::booked;
}

// One reader for QJsonObject and jv::Object.
template <typename Json>
Booking readBooking(const Json& json, const ReadContext& ctx)
{
    Booking b;
    b.id = jr::requiredText(json, "id"_L1);
    b.providerId = jr::text(json, "providerId"_L1, ctx.texts);
    b.clientName = jr::text(json, "clientName"_L1, ctx.texts);
    b.clientPhone = jr::text(json, "clientPhone"_L1, ctx.texts);
    b.serviceIds = jr::texts(json, "serviceIds"_L1, ctx.texts);
    // Checked even when the list wins, so that a wrong kind fails either way.
    QString single = jr::text(json, "serviceId"_L1);
    // The list therefore ends up with at least one entry: an empty list with serviceId "s1" gives
    // ["s1"], and with neither given it holds one empty text. Its size alone does not show that a
    // service was named.
    if (b.serviceIds.isEmpty())
        b.serviceIds.append(std::move(single));
    b.startAt = ctx.dateOrNow(json.value("startAt"_L1));
    b.status = statusOf(json.value("status"_L1));
    b.worker = jr::textOrNull(json, "worker"_L1, ctx.texts);
    b.rentalMinutes = jr::whole32OrNull(json, "rentalMinutes"_L1);
    b.actualStartAt = ctx.dateOrNull(json.value("actualStartAt"_L1));
    b.actualEndAt = ctx.dateOrNull(json.value("actualEndAt"_L1));
    b.paidAmount = jr::wholeOrNull(json, "paidAmount"_L1);
    b.promo = jr::objectCopy(json.value("promo"_L1));
    // Only the amount is kept, unlike promo, which is stored as a whole object. Without a
    // prepayment object the amount stays nullopt, which is distinct from 0.
    if (const auto prepayment = jr::objectCopy(json.value("prepayment"_L1)))
        b.prepaymentAmount = jr::wholeOrNull(*prepayment, "amount"_L1);
    b.reviewable = jr::truth(json, "reviewable"_L1);
    b.clientLate = jr::truth(json, "clientLate"_L1);
    b.askAgainAt = ctx.dateOrNull(json.value("askAgainAt"_L1));
    b.bookedByPlace = jr::truth(json, "bookedByPlace"_L1);
    b.groupId = jr::textOrNull(json, "groupId"_L1);
    return b;
}

} // namespace

Booking Booking::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    return readBooking(json, ctx);
}

Booking Booking::fromJson(const jv::Object& json, const ReadContext& ctx)
{
    return readBooking(json, ctx);
}

PlanPart PlanPart::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    PlanPart p;
    p.serviceIds = jr::texts(json, "serviceIds"_L1);
    const QJsonValue worker = json.value("worker"_L1);
    // A part without a master keeps an empty text, where Booking::worker would be nullopt.
    if (!jr::isNone(worker))
        p.worker = jr::textForm(worker);
    p.startAt = ctx.dateOrNow(json.value("startAt"_L1));
    p.endAt = ctx.dateOrNow(json.value("endAt"_L1));
    return p;
}

Slot Slot::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    Slot s;
    s.startAt = ctx.dateOrNow(json.value("startAt"_L1));
    s.available = jr::truth(json, "available"_L1);
    s.workers = jr::texts(json, "workers"_L1);
    if (const auto plan = jr::listOrNull(json, "plan"_L1)) {
        QList<PlanPart> parts;
        parts.reserve(plan->size());
        for (const QJsonValue& v : *plan)
            parts.append(PlanPart::fromJson(jr::asObject(v, "plan"_L1), ctx));
        s.plan = std::move(parts);
    }
    return s;
}

SlotsDay SlotsDay::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    SlotsDay d;
    // The day stays a text key and is not parsed into a date here.
    d.date = jr::requiredText(json, "date"_L1);
    d.closed = jr::truth(json, "closed"_L1);
    const QJsonArray slots = jr::list(json, "slots"_L1);
    d.slots.reserve(slots.size());
    for (const QJsonValue& v : slots)
        d.slots.append(Slot::fromJson(jr::asObject(v, "slots"_L1), ctx));
    return d;
}
