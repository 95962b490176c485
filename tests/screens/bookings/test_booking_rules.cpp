/*
 * Checks the booking rules as plain functions: which actions a visit offers, which status an
 * action sets, who may act, how a list splits into next, upcoming and past, and what the
 * reschedule sheet shows. The table-driven tests get their rows from a companion slot with the
 * _data suffix, and the other tests build their input inline. A fixed moment stands in for the
 * clock and is handed to the time-dependent rules, so expected results can be worked out by hand.
 * The tests on rights and eligible masters first load a store from fixture JSON and sign a user
 * in.
 */
#include "screens/bookings/booking_rules.h"

#include "core/app_store.h"
#include "core/store_fixture.h"
#include "core/values.h"
#include "screens/bookings/booking_fixture.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using bookings::Action;

// The expected column of actions_data holds this list type, and QTest can carry a column only if
// the meta-type system knows its type. The macro specialises a Qt template, so it has to stay
// outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Action>)

namespace {

// Wednesday 10:00 is the reference for the offsets in the tables below. Moving it changes which of
// the fixture's slots have already passed, so the expected times in freeSlots_data depend on it.
const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));

// Sets just the id, start and status. There is no end here because splitBookings takes the ends as
// a separate list.
Booking at(const QString& id, const QDateTime& start, BookingStatus status = BookingStatus::booked)
{
    Booking b;
    b.id = id;
    b.startAt = start;
    b.status = status;
    return b;
}

// splitBookings answers with indices into its input, and turning them into ids makes a failed
// comparison readable. The order of the indices is kept, so the sorting is tested as well. The
// parameter hides the helper function of the same name inside this body.
QStringList idsOf(const QList<Booking>& list, const QList<qsizetype>& at)
{
    QStringList out;
    for (qsizetype i : at)
        out << list.at(i).id;
    return out;
}

} // namespace

class TestBookingRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The action list by mode, status, right and queue; a finished visit offers nothing.
    void actions_data()
    {
        // Statuses travel through the table as int and are cast back to BookingStatus in
        // actions().
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("work");
        QTest::addColumn<bool>("mayAct");
        QTest::addColumn<bool>("queued");
        // Positive values put the start in the past: 540 means a start at 09:51, and 0 means a
        // visit starting right now.
        QTest::addColumn<int>("startedSecsAgo");
        QTest::addColumn<QList<Action>>("expected");
        using S = BookingStatus;
        const QList<Action> none;
        const QList<Action> booked{Action::arrived, Action::moveOrChange, Action::cancel};
        // Differs from the list above by noShow in second place. Lists are compared element by
        // element, so the order of the actions is part of the rule.
        const QList<Action> late{Action::arrived, Action::noShow, Action::moveOrChange, Action::cancel};
        QTest::addRow("request") << int(S::pendingApproval) << true << true << false << 0
                                 << QList<Action>{Action::confirm, Action::moveOrChange, Action::cancel};
        // These three statuses share one expectation, so the lateness limit is tried on each of
        // them.
        for (S s : {S::booked, S::moved, S::pendingMove}) {
            const QByteArray name = wireName(s).toUtf8();
            QTest::addRow("%s, started 9 min ago", name.constData()) << int(s) << true << true << false << 540 << booked;
            QTest::addRow("%s, exactly 10 min", name.constData()) << int(s) << true << true << false << 600 << booked;
            // The limit is strict: 600 seconds after the start still gives the ordinary list, and
            // 601 is the first value that adds noShow.
            QTest::addRow("%s, 10 min 1 s", name.constData()) << int(s) << true << true << false << 601 << late;
        }
        QTest::addRow("in progress") << int(S::inProgress) << true << true << false << 0
                                     << QList<Action>{Action::finish, Action::cancel};
        QTest::addRow("ready for payment") << int(S::readyForPayment) << true << true << false << 0
                                           << QList<Action>{Action::paid, Action::cancel};
        for (S s : {S::completed, S::canceled, S::noShow}) {
            QTest::addRow("%s, work", wireName(s).toUtf8().constData()) << int(s) << true << true << false << 0 << none;
            QTest::addRow("%s, client", wireName(s).toUtf8().constData()) << int(s) << false << false << false << 0 << none;
        }
        // A start 900 seconds ago is past the ten-minute limit, so noShow would be offered if the
        // right were there. The empty list shows that the missing right outweighs lateness.
        QTest::addRow("work, no right: read-only") << int(S::booked) << true << false << false << 900 << none;
        // Same lateness, now with the right, yet being queued cuts the list down to cancel.
        QTest::addRow("work, queued: cancel only") << int(S::booked) << true << true << true << 900
                                                   << QList<Action>{Action::cancel};
        // With both conditions present the missing right wins over the queue, so not even cancel
        // remains.
        QTest::addRow("work, queued without the right") << int(S::booked) << true << false << true << 0 << none;
        // A client gets no noShow however late the visit is, and sees reschedule where the place
        // sees moveOrChange. mayAct is false in the client rows, yet actions are still offered, so
        // that flag matters only in work mode.
        QTest::addRow("client, booked") << int(S::booked) << false << false << false << 900
                                        << QList<Action>{Action::reschedule, Action::cancel};
        QTest::addRow("client, request") << int(S::pendingApproval) << false << false << false << 0
                                         << QList<Action>{Action::reschedule, Action::cancel};
        QTest::addRow("client, in progress") << int(S::inProgress) << false << false << false << 0
                                             << QList<Action>{Action::cancel};
        QTest::addRow("client, ready for payment") << int(S::readyForPayment) << false << false << false << 0
                                                   << QList<Action>{Action::cancel};
        QTest::addRow("client, queued") << int(S::booked) << false << false << true << 0 << QList<Action>{Action::cancel};
    }

    void actions()
    {
        QFETCH(int, status);
        QFETCH(bool, work);
        QFETCH(bool, mayAct);
        QFETCH(bool, queued);
        QFETCH(int, startedSecsAgo);
        QFETCH(QList<Action>, expected);
        // The fields are filled by position, and three bools stand side by side. Swapping two of
        // them would still compile and quietly test something else.
        const bookings::ActionInput in{BookingStatus(status), work, mayAct, queued, now.addSecs(-startedSecsAgo), now};
        QCOMPARE(bookings::actionsFor(in), expected);
    }

    void statusesSent()
    {
        using S = BookingStatus;
        // An empty optional means the action sets no status by itself, as with moveOrChange and
        // reschedule.
        const QList<std::pair<Action, std::optional<S>>> table{
            {Action::confirm, S::booked},        {Action::arrived, S::inProgress}, {Action::noShow, S::noShow},
            {Action::finish, S::readyForPayment}, {Action::paid, S::completed},    {Action::cancel, S::canceled},
            {Action::moveOrChange, std::nullopt}, {Action::reschedule, std::nullopt}};
        for (const auto& [action, status] : table)
            QCOMPARE(bookings::statusSetBy(action), status);
    }

    // Who may act on b1 (p1, Айгерим Токтогулова) and req (p1, Бермет Асанова) as the place.
    void mayAct_data()
    {
        // user is the account that signs in, while me is the JSON given to the fixture for the
        // same person. Role and provider are repeated in both and should agree within a row.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<bool>("onOwnVisit");
        QTest::addColumn<bool>("onOthers");
        QTest::addRow("owner") << QByteArray(bookingfix::director)
                               << QByteArray(R"({"salonRole":"director","providerId":"p1"})") << true << true;
        QTest::addRow("administrator") << QByteArray(R"({"phone":"0555999000","salonRole":"admin","providerId":"p1"})")
                                       << QByteArray(R"({"salonRole":"admin","providerId":"p1"})") << true << true;
        QTest::addRow("master, own visits only")
            << QByteArray(R"({"phone":"0555000011","salonRole":"master","providerId":"p1"})")
            << QByteArray(R"({"salonRole":"master","providerId":"p1"})") << true << false;
        // Same master as in the row above; the bookings permission alone turns the second answer
        // to true.
        QTest::addRow("master with the bookings right")
            << QByteArray(R"({"phone":"0555000011","salonRole":"master","providerId":"p1"})")
            << QByteArray(R"({"salonRole":"master","providerId":"p1","permissions":{"bookings":true}})") << true << true;
        // An explicit false takes away what the role would grant, for both visits.
        QTest::addRow("administrator without the right")
            << QByteArray(R"({"phone":"0555999000","salonRole":"admin","providerId":"p1"})")
            << QByteArray(R"({"salonRole":"admin","providerId":"p1","permissions":{"bookings":false}})") << false << false;
        // Even a director is refused here, because both bookings belong to p1 and this user to p2.
        QTest::addRow("a user of another place")
            << QByteArray(R"({"phone":"0555999000","salonRole":"director","providerId":"p2"})")
            << QByteArray(R"({"salonRole":"director","providerId":"p2"})") << false << false;
        QTest::addRow("a client") << QByteArray(bookingfix::client) << QByteArray("{}") << false << false;
    }

    void mayAct()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, me);
        QFETCH(bool, onOwnVisit);
        QFETCH(bool, onOthers);
        StoreFixture f;
        // The row's state and me are put in place before load(), and the sign-in comes after it.
        f.state = testutil::obj(bookingfix::state);
        f.me = testutil::obj(me);
        QVERIFY(f.load());
        f.signIn(user.constData());
        QCOMPARE(bookings::mayActOn(*f.store, *f.store->bookingById(u"b1"_s)), onOwnVisit);
        QCOMPARE(bookings::mayActOn(*f.store, *f.store->bookingById(u"req"_s)), onOthers);
    }

    // Upcoming ends strictly after now and is not over; the next visit comes out of it.
    void split_data()
    {
        QTest::addColumn<QList<Booking>>("list");
        // Runs parallel to list, so the entry at an index is the end of the booking at that index,
        // and both must have the same length.
        QTest::addColumn<QList<int>>("endMinutes"); // each booking's end, minutes from now
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("upcoming");
        QTest::addColumn<QStringList>("past");
        using S = BookingStatus;
        // a ends at 10:00 sharp and goes to past. b ends at 10:01, becomes next and is therefore
        // missing from upcoming, which stays empty.
        QTest::addRow("ends now is past, a minute later upcoming")
            << QList<Booking>{at(u"a"_s, now.addSecs(-3600)), at(u"b"_s, now.addSecs(-3540))} << QList<int>{0, 1} << "b"
            << QStringList{} << QStringList{u"a"_s};
        QTest::addRow("a booked visit that ended stays booked, listed past")
            << QList<Booking>{at(u"ended"_s, now.addSecs(-3660))} << QList<int>{-1} << "" << QStringList{}
            << QStringList{u"ended"_s};
        // The running visit began at 09:50 and ends at 10:30, so it comes before the one starting
        // at 12:00 although it stands second in the input.
        QTest::addRow("in progress with its end ahead is the next visit")
            << QList<Booking>{at(u"later"_s, now.addSecs(7200)), at(u"running"_s, now.addSecs(-600), S::inProgress)}
            << QList<int>{180, 30} << "running" << QStringList{u"later"_s} << QStringList{};
        // c ends 25 hours ahead, but its canceled status sends it to past regardless of time.
        QTest::addRow("future but canceled is past")
            << QList<Booking>{at(u"c"_s, now.addSecs(86400), S::canceled), at(u"d"_s, now.addSecs(3600))}
            << QList<int>{1500, 120} << "d" << QStringList{} << QStringList{u"c"_s};
        // The input is deliberately shuffled. u1 starts first and becomes next, leaving u2 and u3;
        // p1 began one day ago and p2 two days ago, so p1 leads the past list.
        QTest::addRow("orders: upcoming earliest first, past latest first")
            << QList<Booking>{at(u"u3"_s, now.addSecs(3 * 86400)), at(u"p1"_s, now.addSecs(-86400), S::completed),
                              at(u"u1"_s, now.addSecs(3600)), at(u"p2"_s, now.addSecs(-2 * 86400), S::noShow),
                              at(u"u2"_s, now.addSecs(86400))}
            << QList<int>{4400, -1400, 120, -2800, 1500} << "u1" << QStringList{u"u2"_s, u"u3"_s}
            << QStringList{u"p1"_s, u"p2"_s};
        QTest::addRow("nothing") << QList<Booking>{} << QList<int>{} << "" << QStringList{} << QStringList{};
    }

    void split()
    {
        QFETCH(QList<Booking>, list);
        QFETCH(QList<int>, endMinutes);
        QFETCH(QString, next);
        QFETCH(QStringList, upcoming);
        QFETCH(QStringList, past);
        QList<QDateTime> ends;
        for (int m : endMinutes)
            ends << now.addSecs(qint64(m) * 60);
        const bookings::Split s = bookings::splitBookings(list, ends, now);
        // next is an optional index, and its absence is compared as an empty string, which is what
        // rows without a next visit expect.
        QCOMPARE(s.next ? list.at(*s.next).id : QString(), next);
        QCOMPARE(idsOf(list, s.upcoming), upcoming);
        QCOMPARE(idsOf(list, s.past), past);
    }

    // ---- the reschedule sheet ----

    void openingDayAndStrip()
    {
        QCOMPARE(bookings::openingDay(now.addDays(3), now), now.date().addDays(3));
        QCOMPARE(bookings::openingDay(now.addSecs(-60), now), now.date());
        // 30 calendar days in a row, across the month's end.
        const QList<QDate> days = bookings::stripDays(QDate(2025, 3, 20));
        // The first day counts: 20 to 31 March gives 12 days and 1 to 18 April gives 18, together
        // 30.
        QCOMPARE(days.size(), 30);
        QCOMPARE(days.first(), QDate(2025, 3, 20));
        QCOMPARE(days.last(), QDate(2025, 4, 18));
        // Size and both ends could still match with one day doubled and another skipped, so the
        // step between neighbours is checked too.
        for (qsizetype i = 1; i < days.size(); ++i)
            QCOMPARE(days.at(i - 1).daysTo(days.at(i)), 1);
    }

    void freeSlots_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QStringList>("times");
        // Today: 09:00 has passed, 14:00 both, 15:30 Нуриза, 16:00 not available.
        QTest::addRow("any master") << "" << QStringList{u"14:00"_s, u"15:30"_s};
        QTest::addRow("Айгерим") << "Айгерим Токтогулова" << QStringList{u"14:00"_s};
        QTest::addRow("Нуриза") << "Нуриза Сыдыкова" << QStringList{u"14:00"_s, u"15:30"_s};
    }

    void freeSlots()
    {
        QFETCH(QString, worker);
        QFETCH(QStringList, times);
        QHash<QString, SlotsDay> days;
        const ReadContext ctx{Industries(), now};
        for (const QJsonValue& v : bookingfix::slots()) {
            const SlotsDay d = SlotsDay::fromJson(v.toObject(), ctx);
            days.insert(d.date, d);
        }
        // An empty worker in the table stands for any master, which freeSlots expects as an empty
        // optional and not as an empty name.
        const std::optional<QString> w = worker.isEmpty() ? std::nullopt : std::optional<QString>(worker);
        QStringList shown;
        for (const Slot& s : bookings::freeSlots(days, now.date(), w, now))
            shown << s.startAt.toString(u"HH:mm"_s);
        QCOMPARE(shown, times);
        // A slot naming nobody suits whoever is chosen; a day not answered has none.
        QCOMPARE(bookings::freeSlots(days, now.date().addDays(1), u"Айгерим Токтогулова"_s, now).size(), 4);
        QVERIFY(bookings::freeSlots(days, now.date().addDays(5), w, now).isEmpty());
    }

    void eligibleMastersDoEveryService()
    {
        StoreFixture f;
        f.state = testutil::obj(bookingfix::state);
        QVERIFY(f.load());
        f.signIn();
        const Salon p1 = *f.store->salonById(u"p1"_s);
        QStringList names;
        for (const Worker& w : bookings::eligibleMasters(*f.store, p1, *f.store->bookingById(u"b1"_s)))
            names << w.name;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(names, (QStringList{u"Айгерим Токтогулова"_s, u"Нуриза Сыдыкова"_s}));
        QCOMPARE(bookings::eligibleMasters(*f.store, p1, *f.store->bookingById(u"req"_s)).size(), 2);
    }

    void moveErrors()
    {
        // The language flag lives outside this test, so it is switched to English for the expected
        // texts and set back to Russian at the end.
        isRussian = false;
        QCOMPARE(bookings::moveErrorText(u"offline"_s), u"No connection"_s);
        // A busy slot and a missing code share one text.
        for (const std::optional<QString>& code : {std::optional<QString>(u"slot_busy"_s), std::optional<QString>()})
            QCOMPARE(bookings::moveErrorText(code), u"This time is taken, pick another"_s);
        isRussian = true;
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included here, after
// the class. It supplies the meta-object through which QTest finds the slots.
QTEST_MAIN(TestBookingRules)
#include "test_booking_rules.moc"
