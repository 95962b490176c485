// The demo server's calls for booking detail, the promo decision, my bookings.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

// Settles a booking's promo code once. The checks run in a fixed order: sign-in (401), the booking
// (404), rights over its place (403), a promo to decide (409), a valid action (400), not yet
// decided (409). Nothing is stored until all of them pass.
std::optional<FakeReply> DemoServer::bookingsRoute(const Call& call)
{
    // Comes before the sign-in check, so a call that belongs elsewhere gets no reply here instead
    // of a 401.
    if (!call.v2 || !call.is("POST", {"bookings", "*", "promo"}))
        return std::nullopt;
    if (!call.me)
        return fail(401, "unauthorized");
    const int i = indexOf(m_bookings, call.path.at(1));
    if (i < 0)
        return fail(404, "not_found");
    // A copy: changes to it reach the list only through the write-back by index at the end.
    QJsonObject b = m_bookings.at(i);
    // The place decides, not the client.
    if (!manages(*call.me, b.value("providerId"_L1).toString()))
        return fail(403, "forbidden");
    const QJsonValue promoValue = b.value("promo"_L1);
    if (!promoValue.isObject())
        return fail(409, "no_promo");
    // A missing action reads as empty and fails the next check; one that is not a text throws with
    // the same code.
    const QString action = textOf(call.body, "action"_L1, "invalid_action");
    if (action != u"confirm" && action != u"decline")
        return fail(400, "invalid_action");
    QJsonObject promo = promoValue.toObject();
    // A decision is final: confirming after a decline, or repeating the same answer, gets 409 and
    // the first one stands.
    const QString status = promo.value("status"_L1).toString();
    if (status == u"confirmed" || status == u"declined")
        return fail(409, "promo_decided");
    promo.insert(u"status"_s, action == u"confirm" ? u"confirmed"_s : u"declined"_s);
    b.insert(u"promo"_s, promo);
    m_bookings[i] = b;
    return ok(QJsonObject{{u"promo"_s, promo}});
}

// Dates count from the day m_now gives, so upcoming visits lie ahead and past ones behind whenever
// the server starts.
void DemoServer::seedBookings()
{
    const QDateTime now = m_now();
    const QDate today = now.date();
    const QString client = QString::fromLatin1(clientPhone);
    const QString name = u"Айпери Садыкова"_s;
    // Gives the new booking's index, not a reference, because a later append may move the list's
    // elements.
    auto visit = [&](const char* id, const char* place, const char* serviceId, const QString& master,
                     const QDateTime& start, const char* status) {
        QJsonObject b = visitJson({id, place, serviceId, master, name, client, start, status, false});
        m_bookings.append(b);
        return int(m_bookings.size()) - 1;
    };
    // A client's request with a promo code, waiting for the salon's decision.
    const int promo = visit("b-promo", salonId, "s-color", u"Айгерим Токтогулова"_s,
                            QDateTime(today.addDays(3), QTime(15, 0)), "pendingApproval");
    // 350 off and 3150 to pay make a full price of 3500. The status is undecided, so bookingsRoute
    // accepts a decision on it.
    m_bookings[promo].insert(u"promo"_s, QJsonObject{{u"code"_s, u"DEMO10"_s},
                                                     {u"discount"_s, 350},
                                                     {u"finalPrice"_s, 3150},
                                                     {u"status"_s, u"pending"_s}});
    // An upcoming visit at another place, and the past ones: canceled, and one still to review.
    visit("b-barber-next", "demo-barber", "s-beard", u"Эрлан Жумабеков"_s, QDateTime(today.addDays(6), QTime(18, 30)),
          "booked");
    visit("b-canceled", salonId, "s-manicure", u"Бермет Асанова"_s, QDateTime(today.addDays(-14), QTime(11, 0)),
          "canceled");
    const int barber = visit("b-barber-past", "demo-barber", "s-mens", u"Эрлан Жумабеков"_s,
                             QDateTime(today.addDays(-21), QTime(19, 0)), "completed");
    // Replaces the false that visitJson puts there.
    m_bookings[barber].insert(u"reviewable"_s, true);
    m_bookings[barber].insert(u"paidAmount"_s, 800);
    m_bookings[barber].insert(u"actualStartAt"_s, iso(QDateTime(today.addDays(-21), QTime(19, 0))));
    m_bookings[barber].insert(u"actualEndAt"_s, iso(QDateTime(today.addDays(-21), QTime(19, 45))));
}
