// What the schedule works out: the day's visits and rows, requests, merged windows, the figures'
// visits, the body, the calendar key, the record line of a request, quick steps, the spoken rows,
// staff now, the week and the branches' menus.

#include "core/store_fixture.h"
#include "screens/schedule/day_rows.h"
#include "screens/schedule/schedule_fixture.h"
#include "screens/schedule/schedule_logic.h"
#include "screens/schedule/schedule_texts.h"

#include "core/values.h"

#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace schedule;

namespace {

// Checks the schedule's rules as plain functions: values go in, and lists, texts or kinds are
// compared. Simple rules get bookings, windows and salons built by the helpers here, while those
// that need names, prices or staff get a loaded store through Place. Both kinds of data are used
// with the same fixed day, and most tables give offsets from it or times on it. Where a slot has
// the same name as the function it tests, the call spells out the namespace, because the slot
// would hide the function.
const QDate day(2025, 3, 5);

// Fills only the fields these tests need; the rest of the booking keeps its defaults. The offset
// in days moves the visit away from the fixed day.
Booking visit(const QString& id, const QTime& start, BookingStatus status, const std::optional<QString>& worker,
              int days = 0, const QString& place = u"p1"_s)
{
    Booking b;
    b.id = id;
    b.providerId = place;
    b.startAt = QDateTime(day.addDays(days), start);
    b.status = status;
    b.worker = worker;
    return b;
}

FreeWindow window(int from, int to, const std::optional<QString>& name)
{
    return FreeWindow{QDateTime(day, QTime(from, 0)), QDateTime(day, QTime(to, 0)), name};
}

QStringList idsOf(const QList<Booking>& list)
{
    QStringList out;
    for (const Booking& b : list)
        out << b.id;
    return out;
}

// Serves two purposes: as a booking's worker it means no master is set, as a filter it means every
// master.
const std::optional<QString> nobody;
const std::optional<QString> ann = u"Ann Lee"_s;
const std::optional<QString> bob = u"Bob Kim"_s;

// The place's visits over three days, in store order.
QList<Booking> visits()
{
    // The 15:00 visit comes before the 09:00 one, so a missing sort would show, and two visits
    // share 12:00 to show what happens to equal starts.
    return {visit(u"late"_s, QTime(15, 0), BookingStatus::booked, ann),
            visit(u"early"_s, QTime(9, 0), BookingStatus::booked, bob),
            visit(u"gone"_s, QTime(10, 0), BookingStatus::canceled, ann),
            visit(u"missed"_s, QTime(11, 0), BookingStatus::noShow, ann),
            visit(u"same-a"_s, QTime(12, 0), BookingStatus::booked, bob),
            visit(u"same-b"_s, QTime(12, 0), BookingStatus::inProgress, ann),
            visit(u"nobody"_s, QTime(13, 0), BookingStatus::booked, nobody),
            visit(u"tomorrow"_s, QTime(9, 0), BookingStatus::booked, ann, 1),
            visit(u"tomorrow-gone"_s, QTime(9, 0), BookingStatus::canceled, ann, 1)};
}

// A store on the fixture's salon, signed in as its director.
struct Place {
    StoreFixture f;
    Place()
    {
        // The state is built from the fixture's own clock, and both it and the reply about the
        // signed-in person are in place before load. Signing in comes last, on a store that has
        // loaded.
        f.state = schedule_fixture::state(f.clock.now());
        f.me = testutil::obj(schedule_fixture::directorMe);
        QVERIFY(f.load());
        f.signIn(schedule_fixture::director);
    }
    AppStore& store() { return *f.store; }
    // The id must exist in the fixture, since the lookup is dereferenced unchecked. The result is
    // a copy, so a test can change it and leave the store as it was.
    Booking booking(const QString& id) { return *store().bookingById(id); }
};

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestScheduleLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- the day ----

    void dayBookings_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<std::optional<QString>>("master");
        QTest::addColumn<QStringList>("ids");
        // The missed 11:00 visit stays in the list while the canceled 10:00 one goes, so the two
        // statuses are treated differently here.
        QTest::addRow("by start, canceled left out, equal starts in store order")
            << 0 << nobody << QStringList{u"early"_s, u"missed"_s, u"same-a"_s, u"same-b"_s, u"nobody"_s, u"late"_s};
        // A filter also drops the visit that has no master.
        QTest::addRow("one master") << 0 << ann << QStringList{u"missed"_s, u"same-b"_s, u"late"_s};
        QTest::addRow("another day") << 1 << nobody << QStringList{u"tomorrow"_s};
        QTest::addRow("a day without visits") << 2 << nobody << QStringList{};
    }
    void dayBookings()
    {
        QFETCH(int, days);
        QFETCH(std::optional<QString>, master);
        QFETCH(QStringList, ids);
        // The index takes the visits of all days at once and is then asked for one day.
        const BookingDays index(visits());
        QCOMPARE(idsOf(index.on(day.addDays(days), master)), ids);
        // The count must match the list's length under every filter in the table; otherwise a
        // day's number would disagree with the rows below it.
        QCOMPARE(index.countOn(day.addDays(days), master), ids.size());
    }

    // The strip's counts: a day of canceled visits counts none; a missed one counts.
    void stripCounts()
    {
        const BookingDays index({visit(u"a"_s, QTime(9, 0), BookingStatus::canceled, ann),
                                 visit(u"b"_s, QTime(9, 0), BookingStatus::noShow, ann, 1)});
        QCOMPARE(index.countOn(day, nobody), 0);
        QCOMPARE(index.countOn(day.addDays(1), nobody), 1);
        // The count obeys the filter too: the missed visit is Ann's, so Bob has none.
        QCOMPARE(index.countOn(day.addDays(1), bob), 0);
    }

    void countedBookingsLeaveOutMissedAndCanceled()
    {
        // Here the missed visit drops out as well, unlike in the day list. The input order stays,
        // with late before early, and tomorrow's visit is included, so this neither sorts nor
        // picks a day.
        QCOMPARE(idsOf(countedBookings(visits())),
                 (QStringList{u"late"_s, u"early"_s, u"same-a"_s, u"same-b"_s, u"nobody"_s, u"tomorrow"_s}));
    }

    void requests()
    {
        // The offline- prefix of the id marks a visit still in the queue. This one matches the
        // place and the status, so only its id can keep it out of the requests below.
        Booking queued = visit(u"offline-1"_s, QTime(16, 0), BookingStatus::pendingApproval, ann);
        const QList<Booking> pending{visit(u"r1"_s, QTime(11, 0), BookingStatus::pendingApproval, ann),
                                     visit(u"r2"_s, QTime(12, 0), BookingStatus::pendingApproval, bob),
                                     visit(u"r3"_s, QTime(13, 0), BookingStatus::pendingApproval, ann, 0, u"p2"_s),
                                     queued};
        // r3 belongs to p2 and the queued one isn't sent yet, which leaves two of the four.
        QCOMPARE(idsOf(requestsOf(pending, u"p1"_s, nobody)), (QStringList{u"r1"_s, u"r2"_s}));
        QCOMPARE(idsOf(requestsOf(pending, u"p1"_s, bob)), QStringList{u"r2"_s});
        Salon east;
        east.id = u"p2"_s;
        Salon own;
        own.id = u"p1"_s;
        const auto others = otherBranchRequests(pending, {own, east}, u"p1"_s);
        // The own place is passed in the list and has requests, yet gets no entry. Each entry
        // pairs a branch with its number of requests, here one for p2.
        QCOMPARE(others.size(), 1);
        QCOMPARE(others.first().first.id, u"p2"_s);
        QCOMPARE(others.first().second, 1);
    }

    void mergedWindows_data()
    {
        QTest::addColumn<QList<FreeWindow>>("windows");
        QTest::addColumn<std::optional<QString>>("master");
        QTest::addColumn<QList<DayWindow>>("merged");
        const auto at = [](int h) { return QDateTime(day, QTime(h, 0)); };
        const QList<FreeWindow> two{window(14, 15, ann), window(10, 11, bob), window(14, 15, bob)};
        // Ann's and Bob's 14:00 windows become one with both names. The result follows first
        // appearance, not time, so 14:00 stays ahead of 10:00.
        QTest::addRow("equal windows merge, first place kept")
            << two << nobody
            << QList<DayWindow>{{at(14), at(15), {*ann, *bob}}, {at(10), at(11), {*bob}}};
        // The filter works before merging, so the 14:00 window names Bob alone. The 10:00 window
        // now leads because it is the first of his in the input.
        QTest::addRow("the filtered master alone") << two << bob
                                                   << QList<DayWindow>{{at(10), at(11), {*bob}}, {at(14), at(15), {*bob}}};
        // The names form a list rather than a joined text, so "Lee, Ann" can't be mistaken for two
        // masters.
        QTest::addRow("a name with a comma stays whole")
            << QList<FreeWindow>{window(9, 10, u"Lee, Ann"_s), window(9, 10, bob)} << nobody
            << QList<DayWindow>{{at(9), at(10), {u"Lee, Ann"_s, *bob}}};
        // A missing name and an empty one are treated alike: both windows merge into one, and no
        // blank entry gets into the names.
        QTest::addRow("the place's own windows have no names")
            << QList<FreeWindow>{window(9, 10, nobody), window(9, 10, u""_s)} << nobody
            << QList<DayWindow>{{at(9), at(10), {}}};
        QTest::addRow("none") << QList<FreeWindow>{} << ann << QList<DayWindow>{};
    }
    void mergedWindows()
    {
        QFETCH(QList<FreeWindow>, windows);
        QFETCH(std::optional<QString>, master);
        QFETCH(QList<DayWindow>, merged);
        QCOMPARE(schedule::mergedWindows(windows, master), merged);
    }

    void rowsVisitsBeforeWindowsAtEqualStarts()
    {
        const QList<Booking> bookings{visit(u"a"_s, QTime(9, 0), BookingStatus::booked, ann),
                                      visit(u"b"_s, QTime(12, 0), BookingStatus::booked, ann)};
        // The 12:00 window is given first and merging doesn't sort, so it has index 0 and the
        // 10:00 window has index 1.
        const QList<DayWindow> windows = schedule::mergedWindows({window(12, 13, bob), window(10, 11, bob)}, nobody);
        using K = DayRow::Kind;
        // A row holds a kind and an index into the bookings or the windows, so it is valid only
        // with the lists it was made from. By time the rows are 09:00 booking 0, 10:00 window 1,
        // then at 12:00 booking 1 ahead of window 0.
        QCOMPARE(dayRows(bookings, windows),
                 (QList<DayRow>{{K::booking, 0}, {K::window, 1}, {K::booking, 1}, {K::window, 0}}));
    }

    void body_data()
    {
        QTest::addColumn<BodyFacts>("facts");
        // Tells whether there is a board to show, separately from the mode being chosen in the
        // facts.
        QTest::addColumn<bool>("board");
        QTest::addColumn<Body>("body");
        // week, masters mode, closed, loading, day bookings, rows
        QTest::addRow("week first") << BodyFacts{true, true, true, true, true, true} << true << Body::week;
        // The board doesn't need visits or rows; with a master filterless day of no visits it
        // still wins over the empty state.
        QTest::addRow("masters board") << BodyFacts{false, true, false, false, false, false} << true << Body::board;
        // Visits on a closed day must stay reachable, so closing hides them neither on the board
        // nor, further down, in the rows.
        QTest::addRow("closed day with visits: the board")
            << BodyFacts{false, true, true, false, true, true} << true << Body::board;
        QTest::addRow("closed day without visits: day off, not the board")
            << BodyFacts{false, true, true, false, false, false} << true << Body::dayOff;
        // Choosing the masters mode isn't enough by itself: until a board exists the ordinary rows
        // stand in for it.
        QTest::addRow("no board yet: the masters mode shows rows")
            << BodyFacts{false, true, false, false, true, true} << false << Body::rows;
        QTest::addRow("closed with visits: rows") << BodyFacts{false, false, true, false, true, true} << false
                                                  << Body::rows;
        QTest::addRow("nothing: empty") << BodyFacts{false, false, false, false, false, false} << false << Body::empty;
        // Rows already there stay during a reload; the skeleton is only for a load that has
        // nothing to show.
        QTest::addRow("loading with rows: rows") << BodyFacts{false, false, false, true, true, true} << false
                                                 << Body::rows;
        // This day is closed as well, so loading is decided before the day off.
        QTest::addRow("loading without rows: skeleton")
            << BodyFacts{false, false, true, true, false, false} << false << Body::skeleton;
    }
    void body()
    {
        QFETCH(BodyFacts, facts);
        QFETCH(bool, board);
        QFETCH(Body, body);
        QCOMPARE(bodyOf(facts, board), body);
    }

    void minutesCountFromTheShownDay()
    {
        const QDateTime shown = day.startOfDay();
        QCOMPARE(minutesFrom(shown, QDateTime(day, QTime(10, 30))), 630);
        // Minutes run on past the day instead of wrapping: 1440 for the full day plus 30. The row
        // below goes below zero in the same way, so visits crossing midnight keep their true
        // distance.
        QCOMPARE(minutesFrom(shown, QDateTime(day.addDays(1), QTime(0, 30))), 1470);
        QCOMPARE(minutesFrom(shown, QDateTime(day.addDays(-1), QTime(23, 30))), -30);
    }

    void calendarKey_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("days");
        QTest::addColumn<qint64>("sync");
        QTest::addColumn<bool>("outdated");
        // Only the synchronisation time differs from the shown key, 2000 against 1000, and that
        // alone doesn't make the windows outdated.
        QTest::addRow("a new synchronisation keeps the windows") << "p1" << 0 << qint64(2000) << false;
        QTest::addRow("another day clears them") << "p1" << 1 << qint64(1000) << true;
        QTest::addRow("another place clears them") << "p2" << 0 << qint64(1000) << true;
    }
    void calendarKey()
    {
        QFETCH(QString, place);
        QFETCH(int, days);
        QFETCH(qint64, sync);
        QFETCH(bool, outdated);
        const CalendarKey shown = schedule::calendarKey(u"p1"_s, day, QDateTime::fromMSecsSinceEpoch(1000));
        const CalendarKey next = schedule::calendarKey(place, day.addDays(days), QDateTime::fromMSecsSinceEpoch(sync));
        QCOMPARE(calendarOutdated(shown, next), outdated);
        // With nothing shown yet, any key counts as outdated.
        QCOMPARE(calendarOutdated(std::nullopt, next), true);
        // The text takes in the synchronisation time too, so it changes in all three rows, even in
        // the one where the windows may stay.
        QVERIFY(shown.text() != next.text());
        // A store never synchronised puts a dash in the middle, so the text keeps its three parts.
        QCOMPARE(schedule::calendarKey(u"p1"_s, day, std::nullopt).text(), u"2025-03-05|-|p1"_s);
    }

    // ---- requests and questions ----

    void historyLine_data()
    {
        QTest::addColumn<ClientHistory>("history");
        QTest::addColumn<QString>("text");
        QTest::addColumn<HistoryLine::Tone>("tone");
        QTest::addRow("no phone") << ClientHistory{} << "Новый клиент" << HistoryLine::Tone::accent;
        // The first figure includes the request being looked at, so 1 still means a new client.
        QTest::addRow("only this request") << ClientHistory{1, 0, 0, 0, {}} << "Новый клиент"
                                           << HistoryLine::Tone::accent;
        QTest::addRow("came before") << ClientHistory{4, 3, 0, 0, {}} << "Записей 4 · пришёл 3 · неявок 0"
                                     << HistoryLine::Tone::green;
        // One no-show or more decides the tone, however many visits the client came to; here 2
        // outweigh 9.
        QTest::addRow("no-shows win over many visits") << ClientHistory{12, 9, 2, 0, {}}
                                                       << "Записей 12 · пришёл 9 · неявок 2" << HistoryLine::Tone::red;
        // Text and tone are worked out separately: a single booking gives the words for a new
        // client, while the no-show still turns them red.
        QTest::addRow("a no-show with this request alone") << ClientHistory{1, 0, 1, 0, {}} << "Новый клиент"
                                                           << HistoryLine::Tone::red;
    }
    void historyLine()
    {
        QFETCH(ClientHistory, history);
        QFETCH(QString, text);
        QFETCH(HistoryLine::Tone, tone);
        const HistoryLine line = schedule::historyLine(history, true);
        QCOMPARE(line.text, text);
        QCOMPARE(line.tone, tone);
        // The last argument picks the language, true for Russian and false for English.
        QCOMPARE(schedule::historyLine(ClientHistory{3, 2, 1, 0, {}}, false).text, u"Bookings 3 · came 2 · no-shows 1"_s);
    }

    void questions()
    {
        Place s;
        // The candidates of any master; Бермет's finished visit and Нуриза's late client are due.
        const QDateTime now = s.f.clock.now();
        // The horizon lies a day ahead, so this one list covers every hour tried in the loop
        // below. Candidates are gathered once, and questionsOf then picks those due at a given
        // time.
        const QList<QuestionCandidate> candidates =
            questionCandidates(s.store(), BookingDays(s.store().salonBookings()), now.addDays(1));
        QList<Question> due = questionsOf(candidates, now);
        QCOMPARE(due.size(), 2);
        QCOMPARE(due.at(0).booking.id, u"b-running"_s);
        // False is the question whether the visit has finished, true the one whether the client
        // has arrived.
        QCOMPARE(due.at(0).arrival, false);
        QCOMPARE(due.at(1).booking.id, u"b-waiting"_s);
        QCOMPARE(due.at(1).arrival, true);
        // The store's own questions, hour by hour through the day.
        for (int h = -2; h < 12; ++h) {
            const QDateTime at = now.addSecs(h * 3600);
            // The store reads the time from its clock, so the clock has to move before it is
            // asked. questionsOf gets the same time as an argument.
            s.f.clock.set(at);
            QStringList store;
            for (const QuestionCandidate& c : candidates) {
                if (s.store().asksArrival(c.booking) || s.store().asksFinish(c.booking))
                    store << c.booking.id;
            }
            QStringList ours;
            for (const Question& q : questionsOf(candidates, at))
                ours << q.booking.id;
            // Compares the order as well as the ids, since both lists follow the candidates.
            QCOMPARE(ours, store);
        }
        // Asked again later, and never about a visit still in the offline queue.
        Booking later = s.booking(u"b-waiting"_s);
        // Ten minutes ahead of the moment checked below, so the question is still put off.
        later.askAgainAt = now.addSecs(600);
        Booking queued = s.booking(u"b-waiting"_s);
        queued.id = u"offline-7"_s;
        // Both are copies of a visit that is due right now, so only the delay and the queued id
        // can keep them out.
        QVERIFY(questionsOf(questionCandidates(s.store(), BookingDays({later, queued}), now.addDays(1)), now).isEmpty());
        // Beyond the horizon nothing is taken.
        QVERIFY(questionCandidates(s.store(), BookingDays(s.store().salonBookings()), now.addDays(-1)).isEmpty());
    }

    // ---- the day list ----

    void quickActions_data()
    {
        QTest::addColumn<BookingStatus>("status");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("days");
        QTest::addColumn<QList<BookingStatus>>("targets");
        using S = BookingStatus;
        // The visit starts at 15:00, so this is 61 minutes ahead and offers nothing; the next row,
        // at exactly 60, offers the start.
        QTest::addRow("an hour and a minute before") << S::booked << QTime(13, 59) << 0 << QList<S>{};
        QTest::addRow("an hour before") << S::booked << QTime(14, 0) << 0 << QList<S>{S::inProgress};
        // Exactly ten minutes late is still within the wait, and the next row at eleven adds the
        // no-show in front. A moved visit follows the same rule as a booked one.
        QTest::addRow("ten minutes after: no no-show yet") << S::moved << QTime(15, 10) << 0 << QList<S>{S::inProgress};
        QTest::addRow("later: no-show first") << S::booked << QTime(15, 11) << 0 << QList<S>{S::noShow, S::inProgress};
        QTest::addRow("in progress") << S::inProgress << QTime(15, 30) << 0 << QList<S>{S::readyForPayment};
        QTest::addRow("to pay") << S::readyForPayment << QTime(16, 0) << 0 << QList<S>{S::completed};
        // The offset moves "now", not the visit: it is 09:00 on the day after, 18 hours past the
        // start, and no step is offered any more.
        QTest::addRow("yesterday's visit") << S::booked << QTime(9, 0) << 1 << QList<S>{};
        // At 15:30 a booked visit would offer both steps, so these get none because of their
        // status. The name goes in through "%s" because addRow reads its first argument as a
        // format.
        for (S other : {S::pendingApproval, S::pendingMove, S::completed, S::canceled, S::noShow})
            QTest::addRow("%s", qPrintable(wireName(other))) << other << QTime(15, 30) << 0 << QList<S>{};
    }
    void quickActions()
    {
        QFETCH(BookingStatus, status);
        QFETCH(QTime, now);
        QFETCH(int, days);
        QFETCH(QList<BookingStatus>, targets);
        const Booking b = visit(u"v"_s, QTime(15, 0), status, ann);
        QList<BookingStatus> got;
        for (const QuickAction& a : quickActionsOf(b, QDateTime(day.addDays(days), now)))
            got << a.target;
        QCOMPARE(got, targets);
        Booking queued = b;
        // The same visit under a queued id offers no steps, whatever its status or time.
        queued.id = u"offline-1"_s;
        QVERIFY(quickActionsOf(queued, QDateTime(day.addDays(days), now)).isEmpty());
    }

    void spoken_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("showMaster");
        QTest::addColumn<QString>("spoken");
        QTest::addRow("every part") << "b-next" << true
                                    << "10:30–12:00, Динара Ким, Маникюр с покрытием, мастер Бермет Ким, 1 500 сом, "
                                       "Подтверждена";
        QTest::addRow("filtered: no master") << "b-next" << false
                                             << "10:30–12:00, Динара Ким, Маникюр с покрытием, 1 500 сом, Подтверждена";
        QTest::addRow("a place unknown: no amount") << "elsewhere" << true
                                                    << "10:30–12:00, Динара Ким, Маникюр с покрытием, мастер Бермет "
                                                       "Ким, Подтверждена";
        // A price of zero is left out altogether and isn't read as "0".
        QTest::addRow("free: no amount") << "free" << true
                                         << "10:30–12:00, Динара Ким, Маникюр с покрытием, мастер Бермет Ким, "
                                            "Подтверждена";
        // For a visit in the offline queue, the words about sending take the place of the status.
        QTest::addRow("waiting to be sent") << "offline-3" << true
                                            << "10:30–12:00, Динара Ким, Маникюр с покрытием, мастер Бермет Ким, "
                                               "1 500 сом, Ожидает отправки";
    }
    void spoken()
    {
        QFETCH(QString, id);
        QFETCH(bool, showMaster);
        QFETCH(QString, spoken);
        Place s;
        // Every row starts from a copy of the same visit, and the id column says what to change in
        // it. For b-next the last branch sets the id it already has.
        Booking b = s.booking(u"b-next"_s);
        if (id == u"elsewhere")
            b.providerId = u"nowhere"_s;
        else if (id == u"free")
            b.paidAmount = 0;
        else
            b.id = id;
        const BookingRowText row = bookingRowOf(s.store(), b, showMaster, true);
        QCOMPARE(row.spoken, spoken);
        // The separate parts must be empty in the same cases in which the spoken text leaves them
        // out, so that what is read aloud matches the row.
        QCOMPARE(row.master.isEmpty(), !showMaster);
        QCOMPARE(row.money.isEmpty(), id == u"elsewhere" || id == u"free");
    }

    // The meta items of a visit's row wrap to further lines where one line lacks the room; none is
    // left out, and the row grows by the lines it takes.
    void metaItemsWrap_data()
    {
        QTest::addColumn<int>("room"); // in item widths: 3 fits all, 2 the first two, 1 one a line
        QTest::addColumn<QList<int>>("lines");
        QTest::addRow("one line") << 3 << QList<int>{0, 0, 0};
        QTest::addRow("the price wraps") << 2 << QList<int>{0, 0, 1};
        QTest::addRow("one a line") << 1 << QList<int>{0, 1, 2};
        // An item wider than the row still gets a line of its own; it is neither dropped nor
        // pushed on forever.
        QTest::addRow("narrower than an item") << 0 << QList<int>{0, 1, 2};
    }
    void metaItemsWrap()
    {
        QFETCH(int, room);
        QFETCH(QList<int>, lines);
        BookingRowText text;
        text.master = u"Бермет"_s;
        text.minutes = u"90 мин"_s;
        text.money = u"1 500 сом"_s;
        // Every item as wide as the widest of them, 12 apart.
        const QFontMetricsF fm(T::numeric(T::micro()).font);
        const qreal item = 13 + 3 + std::max({fm.horizontalAdvance(text.master), fm.horizontalAdvance(text.minutes),
                                              fm.horizontalAdvance(text.money)});
        // Room for 2 is two items and one gap of 12: the second item just fits and the third
        // wraps. Room 0 becomes half an item.
        const qreal width = room == 0 ? item / 2 : room * item + (room - 1) * 12;
        const QList<MetaPlace> places = metaPlaces(text, width);
        QCOMPARE(places.size(), 3);
        QList<int> shown;
        for (const MetaPlace& m : places)
            shown << m.line;
        // Each number is the line of one item, counted from 0, so {0, 0, 1} puts the first two
        // side by side and the price below.
        QCOMPARE(shown, lines);
        QCOMPARE(places.last().text, u"1 500 сом"_s);
        QCOMPARE(places.first().x, 0.0);
        const int count = metaLineCount(places);
        // Lines count from 0, so the number of lines is the last item's line plus one.
        QCOMPARE(count, lines.last() + 1);
        // The height has to grow with further lines. With a single line both heights are equal,
        // which the second half lets through.
        QVERIFY(RowGeometry::bookingHeight(false, count) > RowGeometry::bookingHeight(false, 1) || count == 1);
        // Without a master or a price only the length is left.
        QCOMPARE(metaPlaces(BookingRowText{}, width).size(), 1);
    }

    // The words after the day's counts agree with them.
    void countWords_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        // Russian has three forms, shown by 1, 3 and 5; English changes only between one and more.
        QTest::addRow("1") << 1 << "запись · окно" << "booking · free slot · 1 booking";
        QTest::addRow("3") << 3 << "записи · окна" << "bookings · free slots · 3 bookings";
        QTest::addRow("5") << 5 << "записей · окон" << "bookings · free slots · 5 bookings";
        // In Russian 21 goes with 1 and takes the singular, while English keeps the plural.
        QTest::addRow("21") << 21 << "запись · окно" << "bookings · free slots · 21 bookings";
    }
    void countWords()
    {
        QFETCH(int, n);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        namespace t = txt::schedule;
        // The figures return the word without its number; bookingsValue, at the end of the English
        // text, includes it.
        QCOMPARE(t::bookingsFigure(true, n) + u" · "_s + t::freeSlotsFigure(true, n), ru);
        QCOMPARE(t::bookingsFigure(false, n) + u" · "_s + t::freeSlotsFigure(false, n) + u" · "_s +
                     t::bookingsValue(false, n),
                 en);
        // The Russian value keeps its "записей: n" form.
        QCOMPARE(t::bookingsValue(true, n), u"записей: "_s + QString::number(n));
    }

    // ---- staff now ----

    void staffNow_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("member");
        QTest::addColumn<StaffNow::Kind>("kind");
        QTest::addColumn<QString>("detail");
        using K = StaffNow::Kind;
        QTest::addRow("working") << QTime(10, 0) << "w-bermet" << K::working
                                 << "Жылдыз Абдыкадырова · Женская стрижка · 60 из 60 мин";
        // At 10:00 the full 30 minutes are used up. The next row shows 29 at 09:29, which puts the
        // start at 09:00.
        QTest::addRow("to pay, elapsed from the planned start") << QTime(10, 0) << "w-aida" << K::toPay
                                                                << "Мээрим Турсунова · Оформление бровей · 30 из 30 мин";
        QTest::addRow("to pay, just inside its length") << QTime(9, 29) << "w-aida" << K::toPay
                                                        << "Мээрим Турсунова · Оформление бровей · 29 из 30 мин";
        QTest::addRow("no more today") << QTime(10, 0) << "w-director" << K::free << "Записей на сегодня больше нет";
        QTest::addRow("next later") << QTime(10, 0) << "w-nuriza" << K::free << "Следующий: Асель Жумабекова в 14:00";
        // Ten minutes after the missed 09:30 start the master is waiting. By 10:00, in the row
        // above, the late visit no longer holds her and the 14:00 one comes next.
        QTest::addRow("waiting for a late client") << QTime(9, 40) << "w-nuriza" << K::waiting
                                                   << "Айпери Садыкова опаздывает с 09:30";
        // Nearly fourteen hours after the 10:00 row the text is the same: elapsed time stops at
        // the visit's length, and the visit still counts as running.
        QTest::addRow("elapsed late in the day") << QTime(23, 59) << "w-bermet" << K::working
                                             << "Жылдыз Абдыкадырова · Женская стрижка · 60 из 60 мин";
        // Before the start the elapsed time stops at 0 and doesn't go negative, and the kind stays
        // working.
        QTest::addRow("not started yet: 0") << QTime(8, 0) << "w-bermet" << K::working
                                            << "Жылдыз Абдыкадырова · Женская стрижка · 0 из 60 мин";
    }
    void staffNow()
    {
        QFETCH(QTime, now);
        QFETCH(QString, member);
        QFETCH(StaffNow::Kind, kind);
        QFETCH(QString, detail);
        Place s;
        const QDateTime at(day, now);
        const BookingDays days(s.store().salonBookings());
        // Gets the day's visits of all masters and sorts out itself which belong to whom.
        const QList<StaffNow> staff = staffNowOf(s.store(), s.store().salonStaff(), days.on(day, nobody), at, true);
        QCOMPARE(staff.size(), 4);
        // Looks the member up by id, so the table doesn't depend on the order of the staff.
        const auto it = std::find_if(staff.begin(), staff.end(), [&](const StaffNow& m) { return m.worker.id == member; });
        QVERIFY(it != staff.end());
        QCOMPARE(it->kind, kind);
        QCOMPARE(it->detail, detail);
    }

    void staffNowCountsTheBusy()
    {
        Place s;
        const BookingDays days(s.store().salonBookings());
        const QDateTime now(day, QTime(10, 0));
        const QList<StaffNow> staff = staffNowOf(s.store(), s.store().salonStaff(), days.on(day, nobody), now, true);
        // In the table above, two of the four are busy at 10:00: one working and one with a client
        // about to pay. The two free ones don't count.
        QCOMPARE(busyCount(staff), 2);
        // A visit started long ago shows its length, never more.
        Booking old = s.booking(u"b-running"_s);
        // Twenty hours before now, against a visit of 60 minutes. The list passed below holds one
        // member, who must be this visit's master for the detail to name it.
        old.actualStartAt = now.addSecs(-1200 * 60);
        QCOMPARE(staffNowOf(s.store(), {s.store().salonStaff().at(1)}, {old}, now, false).first().detail,
                 u"Жылдыз Абдыкадырова · Женская стрижка · 60 of 60 min"_s);
    }

    // ---- the week ----

    void week()
    {
        // Sunday closes the week that began on the 3rd; it doesn't open the next one.
        QCOMPARE(mondayOf(QDate(2025, 3, 9)), QDate(2025, 3, 3));   // a Sunday
        QCOMPARE(mondayOf(QDate(2025, 3, 3)), QDate(2025, 3, 3));   // a Monday
        QCOMPARE(mondayOf(QDate(2025, 3, 1)), QDate(2025, 2, 24)); // across a month
        const QList<QDate> strip = stripDates(day);
        // 7 days before, the day itself and 21 after make 29.
        QCOMPARE(strip.size(), 29);
        QCOMPARE(strip.first(), day.addDays(-7));
        QCOMPARE(strip.last(), day.addDays(21));
    }

    // ---- branches ----

    void branchMenu_data()
    {
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QList<BranchAction>>("entries");
        using A = BranchAction;
        // The home place can be hidden or published but not closed or removed, whichever state it
        // is in.
        QTest::addRow("home place") << true << false << QList<A>{A::hide};
        QTest::addRow("hidden home place") << true << true << QList<A>{A::publish};
        QTest::addRow("another branch") << false << false << QList<A>{A::hide, A::close, A::remove};
        QTest::addRow("another hidden branch") << false << true << QList<A>{A::publish, A::close, A::remove};
    }
    void branchMenu()
    {
        QFETCH(bool, home);
        QFETCH(bool, hidden);
        QFETCH(QList<BranchAction>, entries);
        Salon main;
        main.id = u"p1"_s;
        Salon branch;
        // Sharing the main salon's id is what makes a branch the home place here.
        branch.id = home ? u"p1"_s : u"p2"_s;
        branch.hidden = hidden;
        QCOMPARE(schedule::branchMenu(branch, main), entries);
    }

    void closeTargetsAndArchive()
    {
        Place s;
        const QList<Salon> branches = s.store().branches();
        QCOMPARE(branches.size(), 2);
        // The home place first, the closing branch never.
        const QList<Salon> targets = closeTargets({branches.at(1), branches.at(0)}, branches.at(1), s.store().homeSalon());
        QCOMPARE(targets.size(), 1);
        QCOMPARE(targets.first().id, u"p1"_s);
        // When the home place is the one closing and stands alone, it isn't offered as its own
        // target.
        QVERIFY(closeTargets({branches.at(0)}, branches.at(0), s.store().homeSalon()).isEmpty());
        // Searches all the store's salons rather than the branches used above.
        const QList<Salon> archived = archiveOf(s.store().salons(), s.store().account(), s.store().homeSalon());
        QCOMPARE(archived.size(), 1);
        QCOMPARE(archived.first().id, u"p3"_s);
        // Not a director: no archive.
        Account admin = *s.store().account();
        admin.role = SalonRole::admin;
        QVERIFY(archiveOf(s.store().salons(), admin, s.store().homeSalon()).isEmpty());
    }
};

// Unlike a guiless main, this one creates an application with fonts, which the text measuring in
// metaItemsWrap needs.
QTEST_MAIN(TestScheduleLogic)
#include "test_schedule_logic.moc"
