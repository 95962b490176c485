/*
 * Builds two JSON documents from small record helpers: state() holds the services, branches,
 * workers and visits, and calendar() holds one day's hours and free windows. Records refer to each
 * other by plain strings, so a visit names its branch and service by id and its master by name,
 * while a worker lists services by title. Local times go through toUtcIso on the way in, so
 * callers think in salon hours. calendar() does not read the visits of state(): its windows are
 * written by hand and have to be changed together with the visits they fit around.
 */
#pragma once

// A salon's day for the schedule's tests, gallery and benchmark: a network of two open branches
// and an archived one, a director (the signed-in account, phone 0555 123 456) and three masters,
// visits of the day in every state, requests at both branches, a client with a record, and the
// day calendar with the masters' free windows.

#include "core/values.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace schedule_fixture {

using namespace Qt::StringLiterals;

// The phone, name and branch repeat those of the w-director record in state(). Change them in both
// places, or the account and the worker record drift apart.
inline const char* director = R"({"phone":"0555123456","name":"Айгуль Асанова","salonRole":"director","providerId":"p1"})";
// Has no permissions object, unlike masterMe, which spells out a denied right.
inline const char* directorMe = R"({"salonRole":"director","providerId":"p1"})";
// Бермет, the master, signed in without the bookings right.
inline const char* master = R"({"phone":"0700000002","name":"Бермет Ким","salonRole":"master","providerId":"p1"})";
// The bookings right is an explicit false here, which is a different input from a missing key.
inline const char* masterMe = R"({"salonRole":"master","providerId":"p1","permissions":{"bookings":false}})";

// Duration is in minutes. A visit carries no length of its own, so this number is what tells how
// long it takes.
inline QJsonObject service(const char* id, const QString& title, int minutes, int price)
{
    return QJsonObject{{u"id"_s, QString::fromLatin1(id)}, {u"title"_s, title}, {u"duration"_s, minutes},
                       {u"price"_s, price}};
}

// Times are "HH:mm" text. A null break pointer becomes a JSON null under a key that is still
// present, so a day without a break keeps the same four keys.
inline QJsonObject hours(const char* open, const char* close, const char* breakStart, const char* breakEnd)
{
    return QJsonObject{{u"open"_s, QString::fromLatin1(open)},
                       {u"close"_s, QString::fromLatin1(close)},
                       {u"breakStart"_s, breakStart ? QJsonValue(QString::fromLatin1(breakStart)) : QJsonValue()},
                       {u"breakEnd"_s, breakEnd ? QJsonValue(QString::fromLatin1(breakEnd)) : QJsonValue()}};
}

// A null closedAt leaves the key out altogether instead of writing a null, so only an archived
// branch has it.
inline QJsonObject place(const char* id, const QString& name, const QString& address, bool hidden = false,
                         const char* closedAt = nullptr)
{
    // The week has no "sun" key: Sunday is expressed by absence, not by an object with empty
    // hours.
    QJsonObject week;
    for (const char* day : {"mon", "tue", "wed", "thu", "fri", "sat"})
        week.insert(QString::fromLatin1(day), hours("09:00", "20:00", "13:00", "14:00"));
    QJsonObject p{{u"id"_s, QString::fromLatin1(id)},
                  {u"name"_s, name},
                  {u"city"_s, u"Бишкек"_s},
                  {u"address"_s, address},
                  {u"networkId"_s, u"n1"_s},
                  {u"serviceIds"_s, QJsonArray{u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s}},
                  {u"schedule"_s, week},
                  {u"visibility"_s, hidden ? u"hidden"_s : u"public"_s}};
    if (closedAt)
        p.insert(u"closedAt"_s, QString::fromLatin1(closedAt));
    return p;
}

// The services are titles such as those given to service() in state(), not ids like s1. Renaming a
// service means renaming it here too, or the master no longer lists it.
inline QJsonObject worker(const char* id, const QString& name, const char* phone, const char* place,
                          const char* role, const QStringList& services)
{
    return QJsonObject{{u"id"_s, QString::fromLatin1(id)},         {u"name"_s, name},
                       {u"phone"_s, QString::fromLatin1(phone)},   {u"providerId"_s, QString::fromLatin1(place)},
                       {u"salonRole"_s, QString::fromLatin1(role)}, {u"services"_s, QJsonArray::fromStringList(services)}};
}

// One visit: at `start` (local), with `master`, in `status`.
inline QJsonObject visit(const QString& id, const char* place, const QString& client, const QString& phone,
                         const char* serviceId, const QDateTime& start, const QString& master, const char* status)
{
    return QJsonObject{{u"id"_s, id},
                       {u"providerId"_s, QString::fromLatin1(place)},
                       {u"clientName"_s, client},
                       {u"clientPhone"_s, phone},
                       {u"serviceIds"_s, QJsonArray{QString::fromLatin1(serviceId)}},
                       {u"startAt"_s, toUtcIso(start)},
                       {u"worker"_s, master.isEmpty() ? QJsonValue() : QJsonValue(master)},
                       {u"status"_s, QString::fromLatin1(status)}};
}

// Shared by the visits, the worker records and the calendar, which are joined by these exact
// names. One spelling in one place keeps a master's visits and windows together.
inline const QString bermet = u"Бермет Ким"_s;
inline const QString nuriza = u"Нуриза Сыдыкова"_s;
inline const QString aida = u"Аида Токтогулова"_s;

// The state around `now` (a morning): the visits of now's day and of the next.
inline QJsonObject state(const QDateTime& now)
{
    // Only the date of now is used. A different time of day gives the same visits, though it
    // changes which of them are past or late for a test.
    const QDate day = now.date();
    // The third argument shifts by whole days: at(11, 0, -7) is 11:00 a week earlier, at(11, 0, 1)
    // is 11:00 tomorrow.
    const auto at = [&](int h, int m, int days = 0) { return QDateTime(day.addDays(days), QTime(h, m)); };
    // The array is not sorted by time: the canceled 15:00 visit follows the 16:00 one, and the
    // 12:00 request comes last for the day. The first two visits start before the 09:00 opening.
    // The two earlier visits of one client write the same phone number in different forms,
    // international with spaces and local without.
    QJsonArray bookings{
        // The day of p1.
        visit(u"b-done"_s, "p1", u"Элина Осмонова"_s, u"0555777888"_s, "s1", at(8, 0), nuriza, "completed"),
        visit(u"b-missed"_s, "p1", u"Тимур Бекмуратов"_s, u"0702555666"_s, "s4", at(8, 30), aida, "noShow"),
        visit(u"b-running"_s, "p1", u"Жылдыз Абдыкадырова"_s, u"0700111222"_s, "s1", at(9, 0), bermet, "inProgress"),
        visit(u"b-ready"_s, "p1", u"Мээрим Турсунова"_s, u"0700333444"_s, "s4", at(9, 0), aida, "readyForPayment"),
        visit(u"b-waiting"_s, "p1", u"Айпери Садыкова"_s, u"0555000002"_s, "s4", at(9, 30), nuriza, "booked"),
        visit(u"b-next"_s, "p1", u"Динара Ким"_s, u"0770000301"_s, "s3", at(10, 30), bermet, "booked"),
        visit(u"b-moved"_s, "p1", u"Асель Жумабекова"_s, u"0555100200"_s, "s3", at(14, 0), nuriza, "moved"),
        visit(u"b-proposed"_s, "p1", u"Айжан Бакирова"_s, u"0555100300"_s, "s1", at(16, 0), aida, "pendingMove"),
        visit(u"b-canceled"_s, "p1", u"Гульнара Исаева"_s, u"0555100400"_s, "s1", at(15, 0), bermet, "canceled"),
        visit(u"b-request"_s, "p1", u"Айпери Садыкова"_s, u"0555000002"_s, "s2", at(12, 0), bermet,
              "pendingApproval"),
        // Her record: earlier visits, one missed.
        visit(u"b-past-1"_s, "p1", u"Айпери Садыкова"_s, u"+996 555 000 002"_s, "s1", at(11, 0, -14), bermet,
              "completed"),
        visit(u"b-past-2"_s, "p1", u"Айпери Садыкова"_s, u"0555000002"_s, "s3", at(11, 0, -7), nuriza, "noShow"),
        // Tomorrow and the other branch.
        visit(u"b-tomorrow"_s, "p1", u"Элина Осмонова"_s, u"0555777888"_s, "s2", at(11, 0, 1), bermet, "booked"),
        visit(u"b-request-2"_s, "p1", u"Камила Орозова"_s, u"0555100500"_s, "s3", at(15, 30, 1), nuriza,
              "pendingApproval"),
        visit(u"b-east"_s, "p2", u"Нурлан Абдиев"_s, u"0555100600"_s, "s1", at(12, 0, 1), u"Эрлан Жумабеков"_s,
              "pendingApproval"),
    };
    // The director has an empty list of services, and the last worker belongs to p2, so neither is
    // a bookable master of p1's day.
    return QJsonObject{
        {u"services"_s, QJsonArray{service("s1", u"Женская стрижка"_s, 60, 1200), service("s2", u"Окрашивание"_s, 120, 3500),
                                   service("s3", u"Маникюр с покрытием"_s, 90, 1500),
                                   service("s4", u"Оформление бровей"_s, 30, 600)}},
        {u"providers"_s, QJsonArray{place("p1", u"Салон «Айгуль»"_s, u"ул. Киевская, 95"_s),
                                    place("p2", u"Айгуль Восток"_s, u"пр. Чуй, 120"_s, true),
                                    place("p3", u"Айгуль Юг"_s, u"ул. Ахунбаева, 7"_s, false, "2025-01-10T00:00:00Z")}},
        {u"workers"_s,
         QJsonArray{worker("w-director", u"Айгуль Асанова"_s, "0555123456", "p1", "director", {}),
                    worker("w-bermet", bermet, "0700000002", "p1", "master",
                           {u"Женская стрижка"_s, u"Окрашивание"_s, u"Маникюр с покрытием"_s}),
                    worker("w-nuriza", nuriza, "0700000003", "p1", "master",
                           {u"Маникюр с покрытием"_s, u"Оформление бровей"_s, u"Женская стрижка"_s}),
                    worker("w-aida", aida, "0700000004", "p1", "master", {u"Оформление бровей"_s}),
                    worker("w-erlan", u"Эрлан Жумабеков"_s, "0700000005", "p2", "master", {u"Женская стрижка"_s})}},
        {u"bookings"_s, bookings},
    };
}

inline QJsonObject window(const QDateTime& from, const QDateTime& to)
{
    return QJsonObject{{u"startAt"_s, toUtcIso(from)}, {u"endAt"_s, toUtcIso(to)}};
}

// The day calendar of p1 on `day`: the hours with a break, each master's free windows.
inline QJsonObject calendar(const QDate& day)
{
    // The windows start where visits end: the 10:30 visit of 90 minutes gives 12:00, and the moved
    // 14:00 visit of 90 minutes gives 15:30. The 12:00 request leaves its master's 12:00 window in
    // place. The hours repeat those set in place().
    const auto at = [&](int h, int m) { return QDateTime(day, QTime(h, m)); };
    return QJsonObject{
        {u"closed"_s, false},
        {u"workingHours"_s, hours("09:00", "20:00", "13:00", "14:00")},
        {u"workers"_s,
         QJsonArray{QJsonObject{{u"name"_s, bermet},
                                {u"freeWindows"_s, QJsonArray{window(at(12, 0), at(13, 0)), window(at(17, 0), at(20, 0))}}},
                    QJsonObject{{u"name"_s, nuriza},
                                {u"freeWindows"_s, QJsonArray{window(at(12, 0), at(13, 0)), window(at(15, 30), at(20, 0))}}},
                    QJsonObject{{u"name"_s, aida}, {u"freeWindows"_s, QJsonArray{window(at(10, 0), at(13, 0))}}}}},
    };
}

} // namespace schedule_fixture
