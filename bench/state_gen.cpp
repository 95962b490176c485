/*
 * Builds a synthetic state reply as compact JSON from nothing but the list sizes. Each list comes
 * from a loop whose index drives ids, names and optional fields, and records refer to one another
 * by ids computed modulo the sizes of the other lists, so no lookup is needed. Places, services
 * and staff are therefore divisors and must not be 0 while a list that refers to them has entries.
 * A seeded generator supplies the bookings' start times; the rest is fixed or follows from the
 * index, so equal sizes give equal bytes.
 */
#include "state_gen.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The calls to pick pass the length 8 by hand for this list and the next, so a change in length
// means changing those calls too.
const char16_t* const firstNames[] = {u"Айгуль", u"Бермет", u"Нурлан", u"Азамат", u"Жылдыз", u"Элина", u"Мария", u"Тимур"};
const char16_t* const serviceNames[] = {u"Стрижка женская", u"Окрашивание", u"Маникюр с покрытием", u"Педикюр",
                                        u"Укладка", u"Чистка лица", u"Лечение кариеса", u"Массаж спины"};
// Bookings index this with i % 7, and the fields of a finished visit rely on "completed" staying
// at index 1.
const char* const statuses[] = {"booked", "completed", "canceled", "pendingApproval", "moved", "inProgress", "noShow"};

QString pick(const char16_t* const* names, int count, int i)
{
    // Wraps round the list, so index 9 of 8 names gives the second one; i must not be negative.
    return QString::fromUtf16(names[i % count]);
}

QString iso(qint64 base, int minutes)
{
    // The widening to qint64 comes before the multiplication, so a large minute count does not
    // overflow int. UTC keeps the text independent of the machine's time zone.
    return QDateTime::fromSecsSinceEpoch(base + qint64(minutes) * 60, QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

} // namespace

StateSizes StateSizes::scaledBy(double scale) const
{
    // Rounding alone could turn a small list into none: 20 places at 0.01 give 0.2, which rounds
    // to 0 and is raised to 1. This keeps the divisors in makeState usable at small scales.
    const auto by = [scale](int n) { return n == 0 ? 0 : std::max(1, int(std::lround(n * scale))); };
    return StateSizes{by(places), by(services), by(staff), by(bookings), by(messages), by(reviews), by(payrolls)};
}

QByteArray makeState(const StateSizes& n)
{
    // The fixed seed matters beyond repeatable runs: sync_pass builds the state once in its server
    // process and again in its own for the bare parse, and both must be the same bytes.
    QRandomGenerator rng(42);
    const qint64 base = QDateTime(QDate(2025, 3, 1), QTime(6, 0), QTimeZone::utc()).toSecsSinceEpoch();

    QJsonArray services;
    for (int i = 0; i < n.services; ++i) {
        QJsonObject s{{u"id"_s, QStringLiteral("svc-%1").arg(i)},
                      {u"title"_s, pick(serviceNames, 8, i) + QStringLiteral(" %1").arg(i)},
                      {u"duration"_s, 30 + 15 * (i % 6)},
                      {u"price"_s, 500 + 100 * (i % 40)},
                      {u"industry"_s, i % 10 == 0 ? u"dental"_s : u"beauty"_s}};
        // Services 0, 25, 50 and so on carry the extra hourly fields; in the others the keys are
        // absent, not null or false.
        if (i % 25 == 0) {
            s.insert(u"hourly"_s, true);
            s.insert(u"minMinutes"_s, 60);
            s.insert(u"stepMinutes"_s, 30);
            s.insert(u"maxMinutes"_s, 240);
        }
        services.append(s);
    }

    QJsonArray providers;
    const QJsonObject day{{u"open"_s, u"10:00"_s}, {u"close"_s, u"20:00"_s},
                          {u"breakStart"_s, u"14:00"_s}, {u"breakEnd"_s, u"15:00"_s}};
    for (int i = 0; i < n.places; ++i) {
        QJsonArray ids;
        QJsonObject overrides;
        for (int k = 0; k < 20; ++k) {
            // Each place takes 20 consecutive services starting at ten times its index, so
            // neighbours share ten. The modulo wraps the tail: with 200 services, place 19 gets
            // 190 to 199 and then 0 to 9.
            const int svc = (i * 10 + k) % n.services;
            ids.append(QStringLiteral("svc-%1").arg(svc));
            // Hits k = 0, 7 and 14, which gives the overriding prices 900, 907 and 914.
            if (k % 7 == 0)
                overrides.insert(QStringLiteral("svc-%1").arg(svc), 900 + k);
        }
        // Sunday's schedule, and networkId outside every fifth place, are explicit JSON nulls, so
        // a reader meets null where other records hold a value. Place 10 gets net-2, places 11 to
        // 14 get null.
        providers.append(QJsonObject{
            {u"id"_s, QStringLiteral("p-%1").arg(i)},
            {u"name"_s, QStringLiteral(u"Салон «Ulvo» №%1").arg(i)},
            {u"category"_s, u"Красота"_s},
            {u"city"_s, u"Бишкек"_s},
            {u"district"_s, u"Октябрьский"_s},
            {u"address"_s, QStringLiteral(u"ул. Киевская, %1").arg(i)},
            {u"description"_s, QString(120, u'о')},
            {u"phone"_s, u"+996 555 123 456"_s},
            {u"rating"_s, 4.5},
            {u"latitude"_s, 42.87 + i * 1e-4},
            {u"longitude"_s, 74.59 + i * 1e-4},
            {u"schedule"_s, QJsonObject{{u"mon"_s, day}, {u"tue"_s, day}, {u"wed"_s, day}, {u"thu"_s, day},
                                         {u"fri"_s, day}, {u"sat"_s, day}, {u"sun"_s, QJsonValue()}}},
            {u"socials"_s, QJsonObject{{u"instagram"_s, u"ulvo.salon"_s}, {u"telegram"_s, u""_s}}},
            {u"serviceIds"_s, ids},
            {u"priceOverrides"_s, overrides},
            {u"photos"_s, QJsonArray{u"/uploads/a.jpg"_s, u"/uploads/b.jpg"_s}},
            {u"logo"_s, u"/uploads/logo.jpg"_s},
            {u"networkId"_s, i % 5 == 0 ? QJsonValue(QStringLiteral("net-%1").arg(i / 5)) : QJsonValue()},
            {u"industry"_s, u"beauty"_s},
        });
    }

    QJsonArray workers;
    for (int i = 0; i < n.staff; ++i) {
        workers.append(QJsonObject{
            {u"id"_s, QStringLiteral("w-%1").arg(i)},
            {u"name"_s, pick(firstNames, 8, i) + QStringLiteral(" %1").arg(i)},
            {u"phone"_s, QStringLiteral("0555%1").arg(100000 + i)},
            {u"services"_s, QJsonArray{pick(serviceNames, 8, i), pick(serviceNames, 8, i + 1)}},
            {u"providerId"_s, QStringLiteral("p-%1").arg(i % n.places)},
            {u"salonRole"_s, i % 10 == 0 ? u"admin"_s : u"master"_s},
            {u"experience"_s, i % 12},
            {u"payPercent"_s, 40},
            {u"payFixed"_s, 0},
            {u"photos"_s, QJsonArray{}},
        });
    }

    QJsonArray bookings;
    for (int i = 0; i < n.bookings; ++i) {
        // The worker's name equals that of worker i % n.staff only while n.staff is a multiple of
        // the eight first names, as 1000 and 40 are: booking 1001 and worker 1 both use name 1
        // with the suffix 1. The start falls within 60 days of the base, and each booking draws
        // exactly one random number.
        QJsonObject b{{u"id"_s, QStringLiteral("b-%1").arg(i)},
                      {u"providerId"_s, QStringLiteral("p-%1").arg(i % n.places)},
                      {u"clientName"_s, pick(firstNames, 8, i + 3)},
                      {u"clientPhone"_s, QStringLiteral("+996 700 %1").arg(100000 + i % 5000)},
                      {u"serviceIds"_s, QJsonArray{QStringLiteral("svc-%1").arg(i % n.services)}},
                      {u"startAt"_s, iso(base, int(rng.bounded(60 * 24 * 60)))},
                      {u"status"_s, QString::fromLatin1(statuses[i % 7])},
                      {u"worker"_s, pick(firstNames, 8, i) + QStringLiteral(" %1").arg(i % n.staff)},
                      {u"reviewable"_s, i % 3 == 0},
                      {u"bookedByPlace"_s, i % 4 == 0}};
        // Remainder 1 is the index of "completed", so just the completed bookings get actual times
        // and a payment. These times count from the base and are not derived from startAt.
        if (i % 7 == 1) {
            b.insert(u"actualStartAt"_s, iso(base, i));
            b.insert(u"actualEndAt"_s, iso(base, i + 60));
            b.insert(u"paidAmount"_s, 1500);
        }
        if (i % 50 == 0)
            b.insert(u"promo"_s, QJsonObject{{u"code"_s, u"SPRING"_s}, {u"status"_s, u"pending"_s},
                                             {u"discount"_s, 150.0}, {u"finalPrice"_s, 1350.0}});
        if (i % 9 == 0)
            b.insert(u"groupId"_s, QStringLiteral("g-%1").arg(i / 9));
        bookings.append(b);
    }

    QJsonObject chats;
    const int perChat = 20;
    // The last chat takes what is left: 50 messages make chats of 20, 20 and 10, and 0 messages
    // make none.
    for (int c = 0; c * perChat < n.messages; ++c) {
        QJsonArray list;
        for (int k = 0; k < perChat && c * perChat + k < n.messages; ++k) {
            // Message ids run on across chats, so the third message of chat 2 is m-42.
            const int i = c * perChat + k;
            QJsonObject m{{u"id"_s, QStringLiteral("m-%1").arg(i)},
                          {u"senderRole"_s, k % 2 ? u"client"_s : u"provider"_s},
                          {u"clientPhone"_s, QStringLiteral("+996 700 %1").arg(100000 + c)},
                          {u"clientName"_s, pick(firstNames, 8, c)},
                          {u"text"_s, QStringLiteral(u"Здравствуйте! Можно записаться на завтра в %1:00?").arg(10 + k % 8)},
                          {u"time"_s, iso(base, i)}};
            if (i % 40 == 0)
                m.insert(u"receipt"_s, QJsonObject{{u"amount"_s, 1500}, {u"status"_s, u"pending"_s}});
            list.append(m);
        }
        // Inserting an existing key would replace the earlier chat, so once the places run out the
        // chat number is appended: with 500 places, chat 499 is p-499 and chat 500 is p-0-500.
        chats.insert(QStringLiteral("p-%1").arg(c % n.places) + (c >= n.places ? QStringLiteral("-%1").arg(c) : QString()),
                     list);
    }

    QJsonArray ratings;
    for (int i = 0; i < n.reviews; ++i) {
        // Review i uses the same place formula as booking i, so the two agree; the booking exists
        // only while there are no more reviews than bookings.
        ratings.append(QJsonObject{{u"id"_s, QStringLiteral("r-%1").arg(i)},
                                   {u"providerId"_s, QStringLiteral("p-%1").arg(i % n.places)},
                                   {u"appointmentId"_s, QStringLiteral("b-%1").arg(i)},
                                   {u"workerId"_s, QStringLiteral("w-%1").arg(i % n.staff)},
                                   {u"clientName"_s, pick(firstNames, 8, i)},
                                   {u"stars"_s, 1 + i % 5},
                                   {u"comment"_s, u"Всё понравилось, спасибо мастеру!"_s},
                                   {u"createdAt"_s, iso(base, i)}});
    }

    QJsonArray payrolls;
    for (int i = 0; i < n.payrolls; ++i) {
        // The payout is written out, not computed: 40 percent of 120000 is 48000, plus the bonus
        // of 1000 makes 49000. Change one figure and the others need adjusting by hand.
        payrolls.append(QJsonObject{{u"id"_s, QStringLiteral("pr-%1").arg(i)},
                                    {u"providerId"_s, QStringLiteral("p-%1").arg(i % n.places)},
                                    {u"workerId"_s, QStringLiteral("w-%1").arg(i % n.staff)},
                                    {u"period"_s, u"2025-02"_s},
                                    {u"revenue"_s, 120000},
                                    {u"completedBookings"_s, 40},
                                    {u"percent"_s, 40},
                                    {u"fixed"_s, 0},
                                    {u"bonus"_s, 1000},
                                    {u"penalty"_s, 0},
                                    {u"payout"_s, 49000},
                                    {u"comment"_s, u""_s},
                                    {u"createdAt"_s, iso(base, i)}});
    }

    const QJsonObject state{{u"providers"_s, providers}, {u"services"_s, services}, {u"workers"_s, workers},
                            {u"bookings"_s, bookings},   {u"chats"_s, chats},       {u"ratings"_s, ratings},
                            {u"payrolls"_s, payrolls}};
    // Compact form is relied on by sync_pass, which changes every id by replacing the text "id":"
    // and would find no match if a space followed the colon.
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

