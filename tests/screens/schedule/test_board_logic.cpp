// The masters board and the free windows without widgets: the span, the columns (the trailing one
// of visits without a known master), lanes and block sizes, where a drop lands, who is free when,
// the time a free block picks, and the warnings and texts of a move.

#include "screens/schedule/board_logic.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace schedule;

namespace {

// Fixed, so the expected times don't depend on the day the tests run.
const QDate day(2025, 3, 5);
// Local time on the test day. QTime has no 24:00, so the end of the day is written at(0, 0, 1),
// midnight of the next date.
QDateTime at(int h, int m, int days = 0) { return QDateTime(day.addDays(days), QTime(h, m)); }
// The zero point for minute counts: 540 is 09:00, 1440 is the next midnight.
QDateTime midnight() { return day.startOfDay(); }

// Text that is not a JSON object gives an empty object and no error. Tests that fetch a column
// called hours hide this function behind the local variable and have to call it as ::hours.
QJsonObject hours(const char* json) { return QJsonDocument::fromJson(json).object(); }

// The length travels beside the booking and not inside it, so no service list is needed to lay a
// visit out. Without a master the booking's worker stays unset, which is not the same as an empty
// name.
BoardVisit visit(const QString& id, const QDateTime& start, int minutes, std::optional<QString> master = {},
                 BookingStatus status = BookingStatus::booked)
{
    Booking b;
    b.id = id;
    b.clientName = u"Client "_s + id;
    b.startAt = start;
    b.worker = std::move(master);
    b.status = status;
    return BoardVisit{b, minutes};
}

// Without a name the window belongs to the place and not to a particular master.
FreeWindow window(const QDateTime& from, const QDateTime& to, std::optional<QString> name = {})
{
    return FreeWindow{from, to, std::move(name)};
}

// Only what the board logic is tested on is filled in: the id and name that visits are matched by,
// and the service titles that a move is checked against.
Worker member(const char* id, const QString& name, QStringList services = {})
{
    Worker w;
    w.id = QString::fromLatin1(id);
    w.name = name;
    w.services = std::move(services);
    return w;
}

// Turns the parts into one line such as "10:00-11:00[Ann|Bob]", so a failed comparison shows the
// whole result. The bar keeps two names apart from a single joined one. Dates are dropped, so rows
// have to stay within one day.
QString partsText(const QList<FreePart>& parts)
{
    QStringList out;
    for (const FreePart& p : parts)
        out << p.start.toString(u"HH:mm"_s) + u'-' + p.end.toString(u"HH:mm"_s) + u'[' + p.names.join(u'|') + u']';
    return out.join(u' ');
}

} // namespace

// QTest keeps table cells as metatypes, and these two lists are column types in the tables for the
// span, the lanes and who is free.
Q_DECLARE_METATYPE(QList<BoardVisit>)
Q_DECLARE_METATYPE(QList<FreeWindow>)

class TestBoardLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Start and end are minutes from midnight. Hours, visits and windows are united, then widened
    // to whole hours. With none of them, the span falls back to 540 to 1200, that is 09:00 to
    // 20:00.
    void span_data()
    {
        QTest::addColumn<QList<BoardVisit>>("visits");
        QTest::addColumn<QList<FreeWindow>>("windows");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addRow("empty day") << QList<BoardVisit>{} << QList<FreeWindow>{} << "" << 540 << 1200;
        QTest::addRow("hours only") << QList<BoardVisit>{} << QList<FreeWindow>{} << R"({"open":"10:00","close":"19:00"})"
                                    << 600 << 1140;
        // 08:40 is earlier than the opening and rounds down to 08:00, which is 480. The end stays
        // at the closing hour, 1140.
        QTest::addRow("visit at 08:40") << QList<BoardVisit>{visit(u"a"_s, at(8, 40), 60)} << QList<FreeWindow>{}
                                        << R"({"open":"10:00","close":"19:00"})" << 480 << 1140;
        // Ends at 19:10, past closing, so the end rounds up to 20:00 and nothing is cut off at the
        // bottom.
        QTest::addRow("visit ending 19:10") << QList<BoardVisit>{visit(u"a"_s, at(18, 10), 60)} << QList<FreeWindow>{}
                                            << R"({"open":"10:00","close":"19:00"})" << 600 << 1200;
        // 11:30 to 12:15 becomes 11:00 to 13:00. The 09:00 to 20:00 fallback is for a day with
        // nothing on it and doesn't widen a day that has visits.
        QTest::addRow("no hours: the visits") << QList<BoardVisit>{visit(u"a"_s, at(11, 30), 45)} << QList<FreeWindow>{}
                                              << "" << 660 << 780;
        QTest::addRow("a window counts") << QList<BoardVisit>{} << QList<FreeWindow>{window(at(7, 15), at(8, 0))}
                                         << R"({"open":"10:00","close":"19:00"})" << 420 << 1140;
        // Past midnight the visit keeps its length and the span reaches into the next day.
        QTest::addRow("across midnight") << QList<BoardVisit>{visit(u"a"_s, at(23, 30), 60)} << QList<FreeWindow>{}
                                         << R"({"open":"10:00","close":"19:00"})" << 600 << 1500;
        // The end has to count as 1440. Read as a clock time it would be 0, before its own start.
        QTest::addRow("window to 00:00") << QList<BoardVisit>{} << QList<FreeWindow>{window(at(22, 0), at(0, 0, 1))}
                                         << R"({"open":"10:00","close":"19:00"})" << 600 << 1440;
        // Hours that are present but unusable act as if they were absent: the same 540 to 1200 as
        // the empty day.
        QTest::addRow("unreadable hours") << QList<BoardVisit>{} << QList<FreeWindow>{} << R"({"open":"xx","close":null})"
                                          << 540 << 1200;
    }
    void span()
    {
        QFETCH(QList<BoardVisit>, visits);
        QFETCH(QList<FreeWindow>, windows);
        QFETCH(QString, hours);
        BoardInput in;
        in.day = midnight();
        in.visits = visits;
        in.windows = windows;
        // An empty cell leaves in.hours unset, so the rows without hours test their absence and
        // not an empty object.
        if (!hours.isEmpty())
            in.hours = ::hours(hours.toUtf8().constData());
        const BoardSpan s = boardSpan(in);
        QFETCH(int, start);
        QFETCH(int, end);
        QCOMPARE(s.start, start);
        QCOMPARE(s.end, end);
    }

    // A lane is a side-by-side slot inside one column. The count is the number of lanes the column
    // needs at its busiest, and it sets the width of the blocks in it.
    void lanes_data()
    {
        QTest::addColumn<QList<BoardVisit>>("visits");
        QTest::addColumn<QList<int>>("lanes");
        QTest::addColumn<int>("count");
        // The end of a visit is not part of it: one that ends at 11:00 leaves the lane free for
        // one starting at 11:00.
        QTest::addRow("touching share") << QList<BoardVisit>{visit(u"a"_s, at(10, 0), 60), visit(u"b"_s, at(11, 0), 60)}
                                        << QList<int>{0, 0} << 1;
        QTest::addRow("overlapping") << QList<BoardVisit>{visit(u"a"_s, at(10, 0), 60), visit(u"b"_s, at(10, 30), 60)}
                                     << QList<int>{0, 1} << 2;
        // At 11:30 both lanes are free, as a ended at 11:00 and b ends right then. The third visit
        // takes the lower one, so the column stays at two lanes.
        QTest::addRow("back to lane 0")
            << QList<BoardVisit>{visit(u"a"_s, at(10, 0), 60), visit(u"b"_s, at(10, 30), 60), visit(u"c"_s, at(11, 30), 30)}
            << QList<int>{0, 1, 0} << 2;
        QTest::addRow("three at once")
            << QList<BoardVisit>{visit(u"a"_s, at(10, 0), 90), visit(u"b"_s, at(10, 0), 30), visit(u"c"_s, at(10, 15), 30)}
            << QList<int>{0, 1, 2} << 3;
    }
    void lanes()
    {
        QFETCH(QList<BoardVisit>, visits);
        QFETCH(QList<int>, lanes);
        QFETCH(int, count);
        BoardInput in;
        in.day = midnight();
        in.visits = visits;
        // With no staff there is a single column, so its lanes are those of the whole board. It is
        // 400 - 58 = 342 px wide.
        const BoardLayout l = layoutBoard(in, 400, false);
        QCOMPARE(l.columns.size(), 1);
        QCOMPARE(l.columns.first().lanes, count);
        // Read in the order of the blocks, which has to follow the order of the visits for the
        // lists to match. There are no windows here, so each block is a visit.
        QList<int> got;
        for (const BoardBlock& b : l.blocks)
            got << b.lane;
        QCOMPARE(got, lanes);
        // Every visit of a column shares the lane width, also one that overlaps nothing.
        const double laneWidth = (l.columnWidth - 4) / count;
        for (const BoardBlock& b : l.blocks) {
            // With two lanes in 342 px a lane is (342 - 4) / 2 = 169 px. The blocks then start at
            // 2 and 171 and are 167 px wide, which leaves a 2 px gap between neighbours.
            QCOMPARE(b.rect.left(), b.lane * laneWidth + 2);
            QCOMPARE(b.rect.width(), laneWidth - 2);
        }
    }

    // Lanes alone, as (start, end) minutes in start order.
    void packedLanes_data()
    {
        using Spans = QList<std::pair<int, int>>;
        QTest::addColumn<Spans>("visits");
        QTest::addColumn<QList<int>>("lanes");
        QTest::addRow("none") << Spans{} << QList<int>{};
        QTest::addRow("one") << Spans{{600, 660}} << QList<int>{0};
        QTest::addRow("touching share") << Spans{{600, 660}, {660, 720}} << QList<int>{0, 0};
        QTest::addRow("overlapping") << Spans{{600, 660}, {630, 690}} << QList<int>{0, 1};
        QTest::addRow("same start") << Spans{{600, 630}, {600, 630}, {600, 630}} << QList<int>{0, 1, 2};
        // The first lane that is free, not the one freed last.
        QTest::addRow("lowest free lane") << Spans{{600, 660}, {600, 720}, {600, 780}, {720, 750}}
                                          << QList<int>{0, 1, 2, 0};
        // Lane 0 is busy until 720, so the short visits follow one another in lane 1: it frees at
        // 660, then at 690.
        QTest::addRow("a later lane frees first") << Spans{{600, 720}, {600, 660}, {660, 690}, {690, 700}}
                                                  << QList<int>{0, 1, 1, 1};
        // A span that ends where it starts takes up no time, so the next one at 600 may use the
        // same lane.
        QTest::addRow("zero length") << Spans{{600, 600}, {600, 660}} << QList<int>{0, 0};
        // The long visit holds lane 0 until 780. The last one starts at 700, while it still runs,
        // and goes to lane 1, which frees at that very minute.
        QTest::addRow("nested") << Spans{{600, 780}, {620, 640}, {650, 700}, {700, 800}} << QList<int>{0, 1, 1, 1};
    }
    void packedLanes()
    {
        using Spans = QList<std::pair<int, int>>;
        // The alias is needed: QFETCH is a macro, and the comma inside std::pair<int, int> would
        // split its argument in two.
        QFETCH(Spans, visits);
        QFETCH(QList<int>, lanes);
        QCOMPARE(packLanes(visits), lanes);
    }

    // A minute is 1.3 px and a block is drawn 2 px shorter than its time, so 30 minutes give 39 -
    // 2 = 37 and 60 give 78 - 2 = 76. Below 24 px the minimum height takes over.
    void blockSizes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("height");
        // The store counts at least 15 minutes: 17.5 px, raised to 24.
        QTest::addRow("15 minutes") << 15 << 24.0;
        QTest::addRow("30 minutes") << 30 << 37.0;
        QTest::addRow("60 minutes") << 60 << 76.0;
    }
    void blockSizes()
    {
        QFETCH(int, minutes);
        QFETCH(double, height);
        BoardInput in;
        in.day = midnight();
        // Fixes the top of the board at 09:00, so the offsets below are counted from there and not
        // from the visit.
        in.hours = hours(R"({"open":"09:00","close":"20:00"})");
        in.visits = {visit(u"a"_s, at(10, 30), minutes)};
        // The window is as long as the visit, which lets one expected height check both kinds of
        // block.
        in.windows = {window(at(12, 0), at(12, 0).addSecs(qint64(minutes) * 60))};
        const BoardLayout l = layoutBoard(in, 400, true);
        // The visit's block comes first and the window's second; the checks below rely on that
        // order.
        QCOMPARE(l.blocks.size(), 2);
        // 10:30 is 90 minutes below the 09:00 top, so 117 px.
        QCOMPARE(l.blocks.at(0).rect.top(), 90 * 1.3);
        QCOMPARE(l.blocks.at(0).rect.height(), height);
        QCOMPARE(l.blocks.at(1).kind, BoardBlock::Kind::free);
        // The window starts 180 minutes down, at 234 px. A free block takes the full column less 4
        // px and has no part in the lanes.
        QCOMPARE(l.blocks.at(1).rect, QRectF(2, 180 * 1.3, l.columnWidth - 4, height));
    }

    // With a master chosen, only that column and the trailing one remain. The other master's
    // visits are not dropped but move to the trailing column: its count grows from 2 to 4.
    void columns_data()
    {
        QTest::addColumn<std::optional<QString>>("master");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("free");
        QTest::addRow("the staff") << std::optional<QString>() << QStringList{u"Ann Lee"_s, u"Bob Ray"_s, u"No master"_s}
                                   << QList<int>{2, 1, 2} << QList<int>{60, 0, 0};
        QTest::addRow("one master") << std::optional<QString>(u"Bob Ray"_s) << QStringList{u"Bob Ray"_s, u"No master"_s}
                                    << QList<int>{1, 4} << QList<int>{0, 0};
    }
    void columns()
    {
        QFETCH(std::optional<QString>, master);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, free);
        BoardInput in;
        in.day = midnight();
        in.master = master;
        in.staff = {member("w-ann", u"Ann Lee"_s), member("w-bob", u"Bob Ray"_s)};
        // By name and by id, a and b both go to Ann Lee. The visit with no master and the one
        // whose master is not on the staff go to the trailing column.
        in.visits = {visit(u"a"_s, at(10, 0), 60, u"Ann Lee"_s),
                     // Matched by the master's id, as the store's workerOf does.
                     visit(u"b"_s, at(11, 0), 60, u"w-ann"_s), visit(u"c"_s, at(11, 0), 60, u"Bob Ray"_s),
                     visit(u"d"_s, at(12, 0), 60), visit(u"e"_s, at(13, 0), 60, u"Gone Away"_s)};
        // Only the first window is tied to somebody on the staff, which gives the 60 free minutes
        // in the first row. The other two reach no column, not even the trailing one, whose free
        // time stays 0.
        in.windows = {window(at(14, 0), at(15, 0), u"Ann Lee"_s), window(at(15, 0), at(16, 0)),
                      window(at(16, 0), at(17, 0), u"Gone Away"_s)};
        const BoardLayout l = layoutBoard(in, 1200, false);
        QStringList gotTitles;
        QList<int> gotCounts;
        QList<int> gotFree;
        for (const BoardColumn& c : l.columns) {
            gotTitles << c.title;
            gotCounts << c.bookings;
            gotFree << c.freeMinutes;
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotCounts, counts);
        QCOMPARE(gotFree, free);
        // The trailing column is marked as such and has no key, so code that takes a column's key
        // as the master gets none from it.
        QVERIFY(l.columns.last().orphans);
        QVERIFY(!l.columns.last().key);
        // The windows of nobody on the staff are in no column, yet the span takes them in.
        QCOMPARE(l.span.end, 17 * 60);
    }

    // With no staff to split by, the place itself is the one column: titled with its name, holding
    // visits with and without a master, and not counted as the trailing column of strays.
    void columnsWithoutStaff()
    {
        BoardInput in;
        in.day = midnight();
        in.placeName = u"Салон"_s;
        in.visits = {visit(u"a"_s, at(10, 0), 60, u"Ann"_s), visit(u"b"_s, at(11, 0), 60)};
        in.windows = {window(at(14, 0), at(15, 0)), window(at(15, 0), at(16, 0), u"Ann"_s)};
        const BoardLayout l = layoutBoard(in, 1000, true);
        QCOMPARE(l.columns.size(), 1);
        QCOMPARE(l.columns.first().title, u"Салон"_s);
        QVERIFY(!l.columns.first().orphans);
        QCOMPARE(l.columns.first().bookings, 2);
        // One hour and not two: the window without a name counts, the one that carries a name
        // doesn't.
        QCOMPARE(l.columns.first().freeMinutes, 60);
        // One column: as wide as the board allows.
        QCOMPARE(l.columnWidth, 1000.0 - 58);
    }

    // The width less 58 px is shared equally, but a column is never narrower than 170. Two in 1000
    // get 942 / 2 = 471. Ten would get 94.2 and four in 700 would get 160.5, so both are raised to
    // 170.
    void columnWidths_data()
    {
        QTest::addColumn<int>("staff");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("column");
        QTest::addRow("ten in 1000") << 10 << 1000.0 << 170.0;
        QTest::addRow("two in 1000") << 2 << 1000.0 << 471.0;
        QTest::addRow("four in 700") << 4 << 700.0 << 170.0;
    }
    void columnWidths()
    {
        QFETCH(int, staff);
        QFETCH(double, width);
        QFETCH(double, column);
        BoardInput in;
        in.day = midnight();
        // The names differ but the id is the same for the whole staff, so the columns have to be
        // made per member and not per id. With no visits there is no trailing column to add to the
        // width.
        for (int i = 0; i < staff; ++i)
            in.staff.append(member("w", u"M%1"_s.arg(i)));
        const BoardLayout l = layoutBoard(in, width, true);
        QCOMPARE(l.columnWidth, column);
        // Wider than the board once the minimum applies: ten columns need 56 + 1700 = 1756 px in a
        // board of 1000. Two fit, with 56 + 942 = 998.
        QCOMPARE(l.contentWidth(), 56 + staff * column);
    }

    // Zero bookings are put into words, while zero free minutes leave their half out together with
    // the dot. The hour and minute parts are dropped in the same way when they are zero. English
    // has a singular form, and the Russian word order avoids the need for one.
    void columnLines_data()
    {
        QTest::addColumn<int>("bookings");
        QTest::addColumn<int>("free");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("busy and free") << 3 << 150 << "записей 3 · свободно 2 ч 30 мин" << "3 bookings · free 2h 30m";
        QTest::addRow("nothing") << 0 << 0 << "записей нет" << "no bookings";
        QTest::addRow("free only") << 0 << 45 << "записей нет · свободно 45 мин" << "no bookings · free 45 min";
        QTest::addRow("one") << 1 << 60 << "записей 1 · свободно 1 ч" << "1 booking · free 1h";
    }
    void columnLines()
    {
        QFETCH(int, bookings);
        QFETCH(int, free);
        BoardColumn c;
        c.bookings = bookings;
        c.freeMinutes = free;
        // QTEST compares with the named column, so one row checks both languages.
        QTEST(columnLine(c, true), "ru");
        QTEST(columnLine(c, false), "en");
    }

    // The offset is divided by 1.3 px per minute and rounded to the nearest quarter hour: 13 px
    // are 10 minutes, which gives 09:15. The turning point is 7.5 minutes or 9.75 px, between the
    // 9.7 and 10 px rows.
    void drops_data()
    {
        QTest::addColumn<int>("spanStart");
        QTest::addColumn<double>("y");
        QTest::addColumn<QDateTime>("start");
        QTest::addRow("13 px below the top") << 540 << 13.0 << at(9, 15);
        QTest::addRow("on the top") << 540 << 0.0 << at(9, 0);
        QTest::addRow("just over half") << 540 << 10.0 << at(9, 15);
        QTest::addRow("just under half") << 540 << 9.7 << at(9, 0);
        // -40 px are about -31 minutes, rounded to -30. The span is no limit: a drop above or
        // below it still gives a time, as long as that falls on the shown day.
        QTest::addRow("above the span") << 540 << -40.0 << at(8, 30);
        QTest::addRow("below the span") << 540 << 11.5 * 78 << at(20, 30);
        // Outside the shown day: ignored.
        QTest::addRow("before midnight") << 0 << -13.0 << QDateTime();
        QTest::addRow("after midnight") << 1380 << 78.0 << QDateTime();
    }
    void drops()
    {
        QFETCH(int, spanStart);
        QFETCH(double, y);
        QFETCH(QDateTime, start);
        const auto got = dropTime(midnight(), BoardSpan{spanStart, spanStart + 600}, y);
        // A refused drop gives no value and is compared as an invalid QDateTime, which equals the
        // one in the table.
        QCOMPARE(got.value_or(QDateTime()), start);
    }

    // A visit may be dragged while it is still ahead and nothing about it is pending with the
    // client. A request awaiting approval counts as movable, a proposed move does not.
    void dragging_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<BookingStatus>("status");
        QTest::addColumn<bool>("draggable");
        QTest::addRow("waiting") << "b1" << BookingStatus::pendingApproval << true;
        QTest::addRow("booked") << "b1" << BookingStatus::booked << true;
        QTest::addRow("moved") << "b1" << BookingStatus::moved << true;
        QTest::addRow("in progress") << "b1" << BookingStatus::inProgress << false;
        QTest::addRow("completed") << "b1" << BookingStatus::completed << false;
        QTest::addRow("move proposed") << "b1" << BookingStatus::pendingMove << false;
        // The status alone would allow it. The "offline-" prefix of the id is what holds it back.
        QTest::addRow("not yet sent") << "offline-17" << BookingStatus::booked << false;
    }
    void dragging()
    {
        QFETCH(QString, id);
        QFETCH(BookingStatus, status);
        Booking b;
        b.id = id;
        b.status = status;
        QTEST(canDrag(b), "draggable");
    }

    // Late means more than 10 minutes past the start, so exactly 600 seconds is not late yet. A
    // visit that has begun isn't late, however long ago it was due.
    void lateness_data()
    {
        QTest::addColumn<BookingStatus>("status");
        QTest::addColumn<int>("secondsAfter");
        QTest::addColumn<bool>("late");
        QTest::addRow("booked, 11 min") << BookingStatus::booked << 660 << true;
        QTest::addRow("booked, 10 min") << BookingStatus::booked << 600 << false;
        QTest::addRow("moved, 11 min") << BookingStatus::moved << 660 << true;
        QTest::addRow("in progress") << BookingStatus::inProgress << 3600 << false;
    }
    void lateness()
    {
        QFETCH(BookingStatus, status);
        QFETCH(int, secondsAfter);
        Booking b;
        b.status = status;
        b.startAt = at(10, 0);
        QTEST(isLate(b, b.startAt.addSecs(secondsAfter)), "late");
    }

    // The windows are cut at their starts and ends, the names free in each piece are gathered, and
    // neighbouring pieces with equal names are joined again.
    void whoIsFreeParts_data()
    {
        QTest::addColumn<QList<FreeWindow>>("windows");
        QTest::addColumn<QString>("parts");
        QTest::addRow("overlap") << QList<FreeWindow>{window(at(10, 0), at(12, 0), u"Ann"_s),
                                                     window(at(11, 0), at(13, 0), u"Bob"_s)}
                                 << "10:00-11:00[Ann] 11:00-12:00[Ann|Bob] 12:00-13:00[Bob]";
        QTest::addRow("touching, same master")
            << QList<FreeWindow>{window(at(10, 0), at(11, 0), u"Ann"_s), window(at(11, 0), at(12, 0), u"Ann"_s)}
            << "10:00-12:00[Ann]";
        // The hour between the two windows has nobody free and gives no part at all.
        QTest::addRow("gap") << QList<FreeWindow>{window(at(10, 0), at(11, 0), u"Ann"_s),
                                                 window(at(12, 0), at(13, 0), u"Bob"_s)}
                             << "10:00-11:00[Ann] 12:00-13:00[Bob]";
        QTest::addRow("nothing") << QList<FreeWindow>{} << "";
        // The empty window cuts 10:00 to 12:00 at 11:00, yet its owner is free in neither half.
        // Both halves hold the same name and become one part again.
        QTest::addRow("zero length splits, then merges")
            << QList<FreeWindow>{window(at(10, 0), at(12, 0), u"Ann"_s), window(at(11, 0), at(11, 0), u"Bob"_s)}
            << "10:00-12:00[Ann]";
        // A part with no names is still free time and is kept, unlike the gap above. Dropping
        // parts by their empty name list would lose it.
        QTest::addRow("unnamed") << QList<FreeWindow>{window(at(10, 0), at(11, 0))} << "10:00-11:00[]";
        // Lists compared name by name: these two never join.
        QTest::addRow("names not glued")
            << QList<FreeWindow>{window(at(10, 0), at(11, 0), u"Ann"_s), window(at(10, 0), at(11, 0), u"Bob"_s),
                                 window(at(11, 0), at(12, 0), u"AnnBob"_s)}
            << "10:00-11:00[Ann|Bob] 11:00-12:00[AnnBob]";
    }
    void whoIsFreeParts()
    {
        QFETCH(QList<FreeWindow>, windows);
        QTEST(partsText(whoIsFree(windows)), "parts");
    }

    // 10:00 to 13:00 is 180 minutes and 15:00 to 15:45 is 45. The hour shared by two masters
    // counts once; adding up the windows instead would give 285.
    void freeTotal()
    {
        const QList<FreePart> parts = whoIsFree({window(at(10, 0), at(12, 0), u"Ann"_s),
                                                 window(at(11, 0), at(13, 0), u"Bob"_s),
                                                 window(at(15, 0), at(15, 45), u"Ann"_s)});
        QCOMPARE(freeMinutes(parts), 225);
    }

    // One part's names as a label: up to two are listed by their first word, from three on only
    // the number is given. Russian needs different word forms for 3 and 5, hence both rows. Nobody
    // gives an empty text.
    void whoNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("two") << QStringList{u"Anna Petrova"_s, u"Bob"_s} << "Anna, Bob" << "Anna, Bob";
        QTest::addRow("three") << QStringList{u"A"_s, u"B"_s, u"C"_s} << "3 мастера" << "3 masters";
        QTest::addRow("five") << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s} << "5 мастеров" << "5 masters";
        QTest::addRow("none") << QStringList{} << "" << "";
    }
    void whoNames()
    {
        QFETCH(QStringList, names);
        QTEST(who(names, true), "ru");
        QTEST(who(names, false), "en");
    }

    // The y is measured from the top of the free block. The time snaps to quarters of the clock
    // and not of the window, then is kept between the window's start and 15 minutes before its
    // end.
    void pickedTime_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<double>("y");
        QTest::addColumn<QDateTime>("picked");
        // The quarter at the top would be 10:00, before the window opens, so the start itself is
        // picked even though it is off the grid.
        QTest::addRow("top of 10:05") << at(10, 5) << at(12, 0) << 0.0 << at(10, 5);
        // 20 px are about 15 minutes, so 10:20, which snaps to 10:15.
        QTest::addRow("20 px into 10:05") << at(10, 5) << at(12, 0) << 20.0 << at(10, 15);
        QTest::addRow("far below") << at(10, 5) << at(12, 0) << 900.0 << at(11, 45);
        // Here 15 minutes before the end is 09:55, earlier than the start. The start has to win,
        // so the lower limit is applied last.
        QTest::addRow("short window, top") << at(10, 0) << at(10, 10) << 0.0 << at(10, 0);
        QTest::addRow("short window, below") << at(10, 0) << at(10, 10) << 30.0 << at(10, 0);
        // 11:10 less 15 minutes is 10:55. The upper limit is not snapped again.
        QTest::addRow("end off the grid") << at(10, 0) << at(11, 10) << 500.0 << at(10, 55);
    }
    void pickedTime()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(double, y);
        QTEST(timeAt(window(from, to), y), "picked");
    }

    // The visit is 60 minutes long in these rows. Touching an edge is fine: 18:00 ends at the
    // 19:00 closing and 12:00 ends as the break begins. Fifteen minutes later either one earns a
    // warning.
    void warnings_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        const QString plain = uR"({"open":"10:00","close":"19:00"})"_s;
        const QString lunch = uR"({"open":"10:00","close":"19:00","breakStart":"13:00","breakEnd":"14:00"})"_s;
        QTest::addRow("18:00 fits") << plain << at(18, 0) << "" << "" << "";
        QTest::addRow("18:15 ends late") << plain << at(18, 15) << "" << "это вне рабочих часов"
                                         << "this is outside working hours";
        QTest::addRow("09:45 starts early") << plain << at(9, 45) << "" << "это вне рабочих часов"
                                            << "this is outside working hours";
        QTest::addRow("12:00 ends at the break") << lunch << at(12, 0) << "" << "" << "";
        QTest::addRow("12:15 on the break") << lunch << at(12, 15) << "" << "это попадает на перерыв"
                                            << "this falls on the break";
        QTest::addRow("outside, not also the break") << lunch << at(18, 30) << "" << "это вне рабочих часов"
                                                     << "this is outside working hours";
        // The start is three days on. Only the time of day is compared with the hours, so the
        // caller has to pass the hours of the right day.
        QTest::addRow("only the date differs") << plain << at(18, 0, 3) << "" << "" << "";
        QTest::addRow("no hours") << "" << at(6, 0) << "" << "" << "";
        QTest::addRow("master lacks a service") << plain << at(11, 0) << "Bob Ray" << "Bob Ray не делает эту услугу"
                                                << "Bob Ray doesn't do this service";
        // Both notes are joined by a comma, which makes them one phrase for moveQuestion to put
        // after its note label.
        QTest::addRow("both, hours first")
            << plain << at(18, 30) << "Bob Ray" << "это вне рабочих часов, Bob Ray не делает эту услугу"
            << "this is outside working hours, Bob Ray doesn't do this service";
        QTest::addRow("master does both") << plain << at(11, 0) << "Ann Lee" << "" << "";
        // Nothing is known about the services of somebody not on the staff, so there is no warning
        // instead of a false one.
        QTest::addRow("master not on the staff") << plain << at(11, 0) << "Gone Away" << "" << "";
    }
    void warnings()
    {
        QFETCH(QString, hours);
        QFETCH(QDateTime, start);
        QFETCH(QString, master);
        const std::optional<QJsonObject> h =
            hours.isEmpty() ? std::nullopt : std::optional(::hours(hours.toUtf8().constData()));
        // Bob Ray does one of the two services asked for below. A single missing service is enough
        // for the warning.
        const QList<Worker> staff{member("w-ann", u"Ann Lee"_s, {u"Cut"_s, u"Colour"_s}),
                                  member("w-bob", u"Bob Ray"_s, {u"Cut"_s})};
        const std::optional<QString> m = master.isEmpty() ? std::nullopt : std::optional(master);
        const QStringList services{u"Cut"_s, u"Colour"_s};
        QTEST(moveWarning(h, start, 60, m, staff, services, true), "ru");
        QTEST(moveWarning(h, start, 60, m, staff, services, false), "en");
    }

    // The master is named only when one is passed, and the note is added only when the warning
    // isn't empty. The client's name goes in as it is, without Russian case endings.
    void questions_data()
    {
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("time only") << "" << "" << "Перенести Айпери на 11:15?" << "Move Айпери to 11:15?";
        QTest::addRow("new master") << "Bob Ray" << "" << "Перенести Айпери на 11:15, мастер Bob Ray?"
                                    << "Move Айпери to 11:15, master Bob Ray?";
        QTest::addRow("with a note") << "Bob Ray" << "x, y" << "Перенести Айпери на 11:15, мастер Bob Ray? Внимание: x, y."
                                     << "Move Айпери to 11:15, master Bob Ray? Note: x, y.";
    }
    void questions()
    {
        QFETCH(QString, master);
        QFETCH(QString, warning);
        // An empty cell stands for no master given, the form that leaves the master out of the
        // question.
        const std::optional<QString> m = master.isEmpty() ? std::nullopt : std::optional(master);
        QTEST(moveQuestion(u"Айпери"_s, at(11, 15), m, warning, true), "ru");
        QTEST(moveQuestion(u"Айпери"_s, at(11, 15), m, warning, false), "en");
    }

    // Only slot_busy and past_time have texts of their own. Another code, or none, gives the
    // general failure text, so a new code still tells the user something.
    void outcomes_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("moved") << true << "" << "Перенесено: Айпери, 11:15" << "Moved: Айпери, 11:15";
        QTest::addRow("slot_busy") << false << "slot_busy" << "Это время уже занято" << "This time is taken";
        QTest::addRow("past_time") << false << "past_time" << "Это время уже прошло" << "This time has passed";
        QTest::addRow("offline") << false << "offline" << "Не удалось перенести. Попробуйте ещё раз."
                                 << "Couldn't move it. Try again.";
        QTest::addRow("no code") << false << "" << "Не удалось перенести. Попробуйте ещё раз."
                                 << "Couldn't move it. Try again.";
    }
    void outcomes()
    {
        QFETCH(bool, ok);
        QFETCH(QString, code);
        // A failure without a code is passed as no value and not as an empty code.
        const std::optional<QString> c = code.isEmpty() ? std::nullopt : std::optional(code);
        QTEST(moveOutcome(ok, c, u"Айпери"_s, at(11, 15), true), "ru");
        QTEST(moveOutcome(ok, c, u"Айпери"_s, at(11, 15), false), "en");
    }

    // The booking's worker as a name or as an id, against the column's master name.
    void sameMoves_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("master");
        QTest::addColumn<bool>("same");
        QTest::addRow("nothing changed") << "Ann" << at(10, 0) << "Ann" << true;
        QTest::addRow("other time") << "Ann" << at(10, 15) << "Ann" << false;
        QTest::addRow("other master") << "Ann" << at(10, 0) << "Bob" << false;
        QTest::addRow("worker by id, its own name") << "w-ann" << at(10, 0) << "Ann" << true;
        QTest::addRow("worker by id, another name") << "w-ann" << at(10, 0) << "Bob" << false;
        QTest::addRow("worker by id, other time") << "w-ann" << at(10, 15) << "Ann" << false;
        // Both sides are looked up among the staff, so the id may stand on either side.
        QTest::addRow("name against the id") << "Ann" << at(10, 0) << "w-ann" << true;
        QTest::addRow("unknown id") << "w-gone" << at(10, 0) << "Ann" << false;
        // Two names that are not on the staff must not count as the same master just because
        // neither is found.
        QTest::addRow("unknown names") << "Zed" << at(10, 0) << "Yan" << false;
        // A namesake's visits sit in the first column of the name, as the store finds it.
        QTest::addRow("the namesake's id") << "w-ann2" << at(10, 0) << "Ann" << false;
    }
    void sameMoves()
    {
        QFETCH(QString, worker);
        QFETCH(QDateTime, start);
        QFETCH(QString, master);
        QFETCH(bool, same);
        // The order matters: w-ann has to come before its namesake w-ann2, as a name resolves to
        // the first match.
        const QList<Worker> staff{member("w-ann", u"Ann"_s), member("w-bob", u"Bob"_s), member("w-ann2", u"Ann"_s)};
        Booking b;
        b.startAt = at(10, 0);
        b.worker = worker;
        QCOMPARE(sameMove(b, start, master, staff), same);
        // sameMaster has no column of its own. A row at 10:00 expects the same answer from both
        // functions, and a row at another time expects the master to be the same. A new row that
        // changes both time and master would break this line.
        QCOMPARE(sameMaster(worker, master, staff), same || start != at(10, 0));
        Booking none;
        none.startAt = at(10, 0);
        // No master here means that the visit has none, not that the master is left as it was: it
        // equals a booking without a worker and differs from one that has a worker.
        QVERIFY(sameMove(none, at(10, 0), std::nullopt, staff));
        QVERIFY(!sameMove(none, at(10, 0), master, staff));
        QVERIFY(!sameMove(b, at(10, 0), std::nullopt, staff));
    }
};

// Runs with a QCoreApplication, so no display is needed and nothing tested here may use widgets.
// The moc output is included below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestBoardLogic)
#include "test_board_logic.moc"
