// A read that takes over the records of the previous read gives exactly what a fresh read gives,
// and shares what did not change.

#include "core/state_reader.h"
#include "state_compare.h"
#include "state_gen.h"
#include "support/local_zone.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The moments handed to the first and the second read, 20 seconds apart. A record that took its
// time from the moment of reading and was then wrongly carried over would show 10:00:00 where a
// fresh read has 10:00:20.
const QDateTime firstTime(QDate(2025, 3, 5), QTime(10, 0));
const QDateTime laterTime(QDate(2025, 3, 5), QTime(10, 0, 20));

// QCOMPARE returns only from the function it stands in, so after a mismatch here the caller runs
// on. A test that must stop has to ask QTest::currentTestFailed() itself.
template <typename T>
void compareMemo(const ReadMemo<T>& a, const ReadMemo<T>& b)
{
    QCOMPARE(a.records, b.records);
    QCOMPARE(a.prints, b.prints);
}

// Compares what a later read would take over, list by list. bytesPrint is not among the fields
// compared here; aStoppedReadGivesNothing checks it separately.
void compareMemos(const StateMemo& a, const StateMemo& b)
{
    QCOMPARE(a.industriesPrint, b.industriesPrint);
    QCOMPARE(a.cataloguePrint, b.cataloguePrint);
    compareMemo(a.services, b.services);
    QCOMPARE(a.catalogue, b.catalogue);
    compareMemo(a.salons, b.salons);
    compareMemo(a.workers, b.workers);
    compareMemo(a.bookings, b.bookings);
    compareMemo(a.reviews, b.reviews);
    compareMemo(a.payrolls, b.payrolls);
    // The sizes come first because the loop runs to a's size and indexes b with it; the return
    // inside QCOMPARE keeps a shorter b from being read past its end. Chats are matched by
    // position, so their order counts too.
    QCOMPARE(a.chats.size(), b.chats.size());
    for (qsizetype i = 0; i < a.chats.size(); ++i) {
        QCOMPARE(a.chats[i].first, b.chats[i].first);
        compareMemo(a.chats[i].second, b.chats[i].second);
    }
}

// The same text with one piece replaced (exactly once).
QByteArray replaced(const QByteArray& text, const QByteArray& from, const QByteArray& to)
{
    // The second search starts one byte after the first hit, so overlapping hits count as well:
    // "aa" in "aaa" is found at 0 and at 1. A piece that is absent or ambiguous ends the whole
    // run, because a row that changed nothing, or the wrong record, would pass without testing its
    // case.
    const qsizetype at = text.indexOf(from);
    if (at < 0 || text.indexOf(from, at + 1) >= 0)
        qFatal("the piece to replace is not there once");
    QByteArray out = text;
    return out.replace(at, from.size(), to);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The industries member stays as constructed for all tests; a test that needs other
// industries changes a copy of it.
class TestStateCarry : public QObject {
    Q_OBJECT

    Industries industries;

private Q_SLOTS:
    // Each row is a pair of texts: the first read sees "before", the second sees "after" with the
    // first one's memo. The test body then goes back to "before", so a row covers the change in
    // both directions.
    void likeAFreshRead_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // Two bookings for p and one for q. Only b1 has a status and only b3 names q, which keeps
        // the pieces that the rows below replace unique in the text.
        const QByteArray bookings = R"({"bookings":[{"id":"b1","providerId":"p","startAt":"2025-03-05T06:00:00Z","status":"booked"},{"id":"b2","providerId":"p","startAt":"2025-03-05T07:00:00Z"},{"id":"b3","providerId":"q","startAt":"2025-03-06T07:00:00Z"}]})";
        QTest::newRow("unchanged") << bookings << bookings;
        QTest::newRow("from nothing") << QByteArray("{}") << bookings;
        QTest::newRow("a booking changes") << bookings << replaced(bookings, R"("status":"booked")", R"("status":"canceled")");
        // The three records are the same, but each has a new index: b3 moves from 2 to 0 and the
        // others move down by one. The result must follow the order of the new text, not that of
        // the memo.
        QTest::newRow("in another order") << bookings
                                          << QByteArray(R"({"bookings":[{"id":"b3","providerId":"q","startAt":"2025-03-06T07:00:00Z"},{"id":"b1","providerId":"p","startAt":"2025-03-05T06:00:00Z","status":"booked"},{"id":"b2","providerId":"p","startAt":"2025-03-05T07:00:00Z"}]})");
        // The new b0 shifts each known record by one place. It has no startAt, so it also takes
        // the moment of reading.
        QTest::newRow("one more in front") << bookings << replaced(bookings, R"({"bookings":[)", R"({"bookings":[{"id":"b0"},)");
        // The comma before b2 is removed along with it, so the rest is still valid JSON and the
        // row tests a missing record, not a broken text.
        QTest::newRow("one less") << bookings << replaced(bookings, R"(,{"id":"b2","providerId":"p","startAt":"2025-03-05T07:00:00Z"})", "");
        // The list becomes b1, b2, b3, b3. One record of the memo answers to two records of the
        // text, and both must appear in the result.
        QTest::newRow("the same booking twice") << bookings << replaced(bookings, R"(]})", R"(,{"id":"b3","providerId":"q","startAt":"2025-03-06T07:00:00Z"}]})");
        // The bytes of b2 differ while its values do not, so the result has to be equal whether
        // the record is taken over or read again.
        QTest::newRow("keys in another order") << bookings << replaced(bookings, R"({"id":"b2","providerId":"p")", R"({"providerId":"p","id":"b2")");
        QTest::newRow("the same text spelled with an escape") << bookings << replaced(bookings, R"("providerId":"q")", R"("providerId":"\u0071")");
        // The moment of reading stands in for a missing or bad time: such records are read again.
        const QByteArray timeless = R"({"bookings":[{"id":"b1"}],"ratings":[{"id":"r1","createdAt":"soon"}],"payrolls":[{"id":"y1"}],"chats":{"p":[{"id":"m1","text":"a","editedAt":"?"}]}})";
        // Both texts are identical, so equal bytes alone must not be enough to carry these records
        // over. Each list with times is covered: a time is absent in the booking, the payroll and
        // the message, and unreadable in the rating's createdAt and the message's editedAt.
        QTest::newRow("a time missing") << timeless << timeless;

        // Services and places read against industries and services that changed are read again.
        const QByteArray trade = R"({"industries":[{"id":"cars","title":"Авто"}],"services":[{"id":"s","title":"Мойка","price":100,"industry":"cars"}],"providers":[{"id":"p","name":"A","industry":"cars","serviceIds":["s"]}]})";
        // Only the industry's title changes. The service and the place have the same bytes as
        // before but name cars, so comparing a record's own text would miss the change.
        QTest::newRow("an industry changes") << trade << replaced(trade, R"("title":"Авто")", R"("title":"Автосервис")");
        // The place's bytes stay the same, yet it holds the service it lists in serviceIds, and
        // that one now costs 200.
        QTest::newRow("a service changes") << trade << replaced(trade, R"("price":100)", R"("price":200)");
        // The reply now has an empty list of industries, while the service and the place still
        // name cars.
        QTest::newRow("industries go back to the built-in ones") << trade << replaced(trade, R"([{"id":"cars","title":"Авто"}])", "[]");

        // The closing }]}} stands only at the very end, since p1's list is followed by a comma.
        // Replacing it therefore adds m4 to p2's chat and leaves p1's alone.
        const QByteArray chats = R"({"chats":{"p1":[{"id":"m1","text":"a","time":"2025-03-05T06:00:00Z"},{"id":"m2","text":"b","time":"2025-03-05T06:01:00Z"}],"p2":[{"id":"m3","text":"c","time":"2025-03-05T06:02:00Z"}]}})";
        QTest::newRow("a message more") << chats << replaced(chats, R"(}]}})", R"(},{"id":"m4","text":"d","time":"2025-03-05T06:03:00Z"}]}})");
        // The message m3 keeps its bytes but now belongs to p0. Nothing may be left under p2.
        QTest::newRow("a place's chat goes, another comes") << chats << replaced(chats, R"("p2")", R"("p0")");
        // The two chats swap owners and the messages keep their texts. A message list taken over
        // by its position or by its content alone must still end up under the right place.
        QTest::newRow("messages move to another place") << chats << QByteArray(R"({"chats":{"p2":[{"id":"m1","text":"a","time":"2025-03-05T06:00:00Z"},{"id":"m2","text":"b","time":"2025-03-05T06:01:00Z"}],"p1":[{"id":"m3","text":"c","time":"2025-03-05T06:02:00Z"}]}})");

        // A failed read takes over nothing it did not read.
        QTest::newRow("bookings fail part-way") << bookings << replaced(bookings, R"({"id":"b2")", R"({"id":2)");
        // Here the text itself breaks off, while the next row is valid JSON with an object where a
        // list belongs. Both must fail the same way with a memo as without one.
        QTest::newRow("not json") << bookings << QByteArray(R"({"bookings":[)");
        QTest::newRow("a list of another kind") << bookings << QByteArray(R"({"bookings":{}})");
        const QByteArray both = R"({"services":[{"id":"s","price":100}],"bookings":[{"id":"b1","startAt":"2025-03-05T06:00:00Z"}]})";
        // The inner call changes the price and the outer one breaks the booking. The services are
        // thus read anew before the read fails, and the memo left behind mixes a new list with an
        // old one.
        QTest::newRow("services change, then bookings fail") << both << replaced(replaced(both, "100", "200"), R"({"id":"b1")", R"({"id":1)");
    }

    // Reads "before", then "after" twice: once with the memo and once without. Both reads of
    // "after" get the same moment, so a difference can come only from what was carried over.
    void likeAFreshRead()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const StateRead first = readStateBytes(before, industries, firstTime);
        const StateRead carried = readStateBytes(after, industries, laterTime, first.memo);
        const StateRead fresh = readStateBytes(after, industries, laterTime);
        compareStates(carried, fresh);
        // A mismatch inside compareStates returned only from that helper. Stopping here keeps one
        // failure from being followed by others that merely result from it.
        if (QTest::currentTestFailed())
            return;
        // After a failed read the memos may rightly differ: the carried one keeps the last memo of
        // a list that failed, and the fresh read had none to keep.
        if (!fresh.failed) {
            compareMemos(carried.memo, fresh.memo);
            if (QTest::currentTestFailed())
                return;
        }
        // And once more from what the carried read left, back to the first text.
        const StateRead back = readStateBytes(before, industries, firstTime, carried.memo);
        // This runs for the failing rows too, so a memo left by a failed read has to serve the
        // next read correctly. Both reads use firstTime again.
        compareStates(back, readStateBytes(before, industries, firstTime));
    }

    // What did not change is shared with the last read, not built again.
    void sharesWhatDidNotChange()
    {
        // A generated state is used so that the sharing is checked over lists with many records
        // and chats.
        const QByteArray bytes = makeState(StateSizes::quick());
        const StateRead first = readStateBytes(bytes, industries, firstTime);
        QVERIFY(!first.failed);

        const StateRead same = readStateBytes(bytes, industries, laterTime, first.memo);
        QVERIFY(!same.failed);
        // Equal addresses show that the list's storage itself was taken over. Comparing the values
        // would also pass for a list built again.
        QCOMPARE(same.bookings->constData(), first.bookings->constData());
        QCOMPARE(same.salons->constData(), first.salons->constData());
        QCOMPARE(same.services->constData(), first.services->constData());
        QVERIFY(same.catalogue.isSharedWith(first.catalogue));
        // Without this check the loop below would pass on a state without chats and prove nothing.
        QVERIFY(!same.chats->isEmpty());
        for (qsizetype i = 0; i < same.chats->size(); ++i)
            QCOMPARE(same.chats->at(i).second.constData(), first.chats->at(i).second.constData());

        // One booking changes: the list is new, the other bookings' texts are the old ones.
        const QByteArray firstId = "\"id\":\"" + first.bookings->first().id.toUtf8() + '"';
        // The piece includes the quote before id, so keys such as providerId do not match. It must
        // occur once in the whole generated text, or replaced() ends the run.
        const StateRead changed = readStateBytes(replaced(bytes, firstId, R"("id":"b-new")"), industries, laterTime, first.memo);
        QVERIFY(!changed.failed);
        QCOMPARE(changed.bookings->first().id, u"b-new"_s);
        QVERIFY(changed.bookings->constData() != first.bookings->constData());
        for (qsizetype i = 1; i < changed.bookings->size(); ++i) {
            // The value is compared first and the address of the id's text after it. The list is
            // new, but each unchanged record still points at the characters of the first read. The
            // loop starts at 1 because record 0 is the one changed.
            QCOMPARE(changed.bookings->at(i), first.bookings->at(i));
            QCOMPARE(changed.bookings->at(i).id.constData(), first.bookings->at(i).id.constData());
        }
        // A change in the bookings must not cause another list to be rebuilt.
        QCOMPARE(changed.salons->constData(), first.salons->constData());
    }

    // A text that records of one read repeat is kept once; a record edited afterwards gets its own
    // copy and leaves the others and the memo as they were.
    void repeatedTextsAreShared()
    {
        // The texts repeat on purpose, within lists and across them: p is an id and also a
        // providerId, Айгуль is a worker's name and also a booking's worker, and b1 and b3 have
        // the same phone. b1 and b2 differ only in the phone's last digit.
        const QByteArray bytes = R"({"services":[{"id":"s1"},{"id":"s2"}],"providers":[{"id":"p","city":"Ош","serviceIds":["s1"]},{"id":"p2","city":"Ош"}],"workers":[{"id":"w1","name":"Айгуль","providerId":"p","services":["Стрижка","Укладка"]},{"id":"w2","name":"Бермет","services":["Стрижка","Укладка"]}],"bookings":[{"id":"b1","providerId":"p","clientName":"Мария","clientPhone":"+996 700 100001","serviceIds":["s1"],"worker":"Айгуль","startAt":"2025-03-05T06:00:00Z"},{"id":"b2","providerId":"p","clientName":"Мария","clientPhone":"+996 700 100002","serviceIds":["s2","s1"],"startAt":"2025-03-05T07:00:00Z"},{"id":"b3","providerId":"p2","clientName":"","clientPhone":"+996 700 100001","serviceIds":["s1"],"startAt":"2025-03-05T08:00:00Z"}],"ratings":[{"id":"r1","providerId":"p","workerId":"w1","createdAt":"2025-03-01T06:00:00Z"}]})";
        StateRead read = readStateBytes(bytes, industries, firstTime);
        QVERIFY(!read.failed);
        // The tree reader works from a parsed QJsonObject and serves as the reference: sharing
        // texts must not change any value.
        compareStates(read, readState(QJsonDocument::fromJson(bytes).object(), industries, firstTime));
        // Looked at through a const view: a non-const QStringList index detaches.
        const QList<Booking>& bookings = *read.bookings;
        const Salon& place = read.salons->at(0);
        // Compares the addresses of the characters. Two equal strings with storages of their own
        // give false.
        const auto shared = [](const QString& a, const QString& b) { return a.constData() == b.constData(); };
        QVERIFY(shared(bookings[0].providerId, place.id));
        QVERIFY(shared(bookings[1].providerId, place.id));
        QVERIFY(shared(read.reviews->at(0).providerId, place.id));
        QVERIFY(shared(*read.workers->at(0).providerId, place.id));
        QVERIFY(shared(read.salons->at(1).city, place.city));
        QVERIFY(shared(bookings[0].clientName, bookings[1].clientName));
        QVERIFY(shared(*bookings[0].worker, read.workers->at(0).name));
        // The same phone is shared although b1 and b3 belong to different places. The next line
        // has ...001 against ...002, which must not be taken for one text.
        QVERIFY(shared(bookings[0].clientPhone, bookings[2].clientPhone));
        QVERIFY(!shared(bookings[0].clientPhone, bookings[1].clientPhone));
        // Here the whole list ["s1"] is shared, not just the text inside it.
        QCOMPARE(bookings[2].serviceIds.constData(), bookings[0].serviceIds.constData());
        QCOMPARE(read.workers->at(1).services.constData(), read.workers->at(0).services.constData());
        QVERIFY(shared(*read.reviews->at(0).workerId, read.workers->at(0).id));
        // Texts that only begin alike stay apart.
        QCOMPARE(bookings[2].providerId, u"p2"_s);
        // The client's name is "" in the reply. Qt compares an empty and a null QString as equal,
        // so this holds for either.
        QCOMPARE(bookings[2].clientName, QString());

        // A second name for the same list. The first non-const index may move the records to a new
        // storage, but bookings refers to the QList object and not to its storage, so it sees the
        // edits made here.
        QList<Booking>& edited = *read.bookings;
        // Each edit below goes to a text or list that was shown to be shared above. Writing
        // through a non-const access makes Qt detach first, so only the edited record changes: М
        // becomes Н in b1 and stays in b2.
        edited[0].clientName[0] = u'Н';
        edited[1].providerId.append(u'!');
        (*read.workers)[1].services.append(u"Маникюр"_s);
        edited[2].serviceIds.append(u"s2"_s);
        QCOMPARE(bookings[0].clientName, u"Нария"_s);
        QCOMPARE(bookings[1].clientName, u"Мария"_s);
        QCOMPARE(bookings[1].providerId, u"p!"_s);
        QCOMPARE(bookings[0].providerId, u"p"_s);
        QCOMPARE(read.workers->at(0).services, (QStringList{u"Стрижка"_s, u"Укладка"_s}));
        QCOMPARE(read.workers->at(1).services.size(), 3);
        QCOMPARE(bookings[0].serviceIds, QStringList{u"s1"_s});
        QCOMPARE(bookings[2].serviceIds, (QStringList{u"s1"_s, u"s2"_s}));
        // The text appended to in b2's providerId was shared with the place's id, which must still
        // be p.
        QCOMPARE(place.id, u"p"_s);
        // Later reads take their records from the memo. An edit that leaked into it would come
        // back as if the reply had contained it.
        QCOMPARE(read.memo.bookings.records[0].clientName, u"Мария"_s);
        QCOMPARE(read.memo.bookings.records[1].providerId, u"p"_s);
    }

    // Places whose hours or links are spelled alike share one copy; others keep their own, and
    // every place reads as the tree reader reads it.
    void repeatedHoursAreShared()
    {
        // p1, p2 and p7 are spelled alike. p3 has one more space in its schedule and another link,
        // p4 closes an hour later and has no socials, and p5 and p6 have empty objects.
        const QByteArray bytes = R"({"providers":[
            {"id":"p1","schedule":{"mon":{"open":"10:00","close":"20:00"},"sun":null},"socials":{"instagram":"a"}},
            {"id":"p2","schedule":{"mon":{"open":"10:00","close":"20:00"},"sun":null},"socials":{"instagram":"a"}},
            {"id":"p3","schedule":{"mon":{"open":"10:00","close":"20:00"}, "sun":null},"socials":{"instagram":"b"}},
            {"id":"p4","schedule":{"mon":{"open":"10:00","close":"21:00"},"sun":null}},
            {"id":"p5","schedule":{},"socials":{}},
            {"id":"p6","schedule":{},"socials":{}},
            {"id":"p7","schedule":{"mon":{"open":"10:00","close":"20:00"},"sun":null},"socials":{"instagram":"a"}}]})";
        const StateRead read = readStateBytes(bytes, industries, firstTime);
        QVERIFY(!read.failed);
        compareStates(read, readState(QJsonDocument::fromJson(bytes).object(), industries, firstTime));
        const QList<Salon>& p = *read.salons;
        QVERIFY(p[0].schedule.isSharedWith(p[1].schedule));
        // Between p1 and p7 come places with other schedules, so remembering just the place before
        // would not be enough to share this one.
        QVERIFY(p[0].schedule.isSharedWith(p[6].schedule));
        QVERIFY(p[0].socials.isSharedWith(p[6].socials));
        // Spaced otherwise: equal, not shared.
        QCOMPARE(p[2].schedule, p[0].schedule);
        QVERIFY(!p[2].schedule.isSharedWith(p[0].schedule));
        QVERIFY(!p[3].schedule.isSharedWith(p[0].schedule));
        // p4 differs from p1 in a single digit, 21:00 against 20:00, and must keep its own hours.
        QCOMPARE(p[3].schedule.value(u"mon"_s)->close, std::optional(u"21:00"_s));
        QCOMPARE(p[2].socials.value(u"instagram"_s), u"b"_s);
        // An empty object reads as no hours; on the next line the key is absent altogether, which
        // reads as no links.
        QVERIFY(p[4].schedule.isEmpty());
        QVERIFY(p[3].socials.isEmpty());

        // A copy edited through one place leaves the others as read.
        QList<Salon> edited = p;
        // Both levels detach here: the list on the non-const index, then the schedule on the
        // insert.
        edited[0].schedule.insert(u"tue"_s, std::nullopt);
        // The two entries are mon and sun. A day given as null is kept as an entry, so it counts.
        QCOMPARE(p[1].schedule.size(), 2);
        QCOMPARE(edited[1].schedule.size(), 2);
    }

    // Times read from a reply are the local ones, next to a change of offset too, and a day on
    // from them is local as well.
    void timesAreLocalAcrossAChangeOfOffset()
    {
        // Stays in scope for the whole test, since the expected values below are worked out with
        // toLocalTime() and with Berlin's clock.
        const LocalZone berlin("Europe/Berlin");
        // Berlin's clock goes forward at 01:00 UTC on 30 March and back at 01:00 UTC on 26
        // October. b1 starts half an hour before the first change and really starts half an hour
        // after it. b4 lies one minute before the second change, and the message exactly on it.
        const QByteArray bytes = R"({"bookings":[
            {"id":"b1","startAt":"2025-03-30T00:30:00Z","actualStartAt":"2025-03-30T03:30:00+02:00"},
            {"id":"b2","startAt":"2025-03-29T23:59:59.500Z","askAgainAt":"2025-07-01T10:00:00Z"},
            {"id":"b3","startAt":"2025-05-12T08:00:00+02:00"},
            {"id":"b4","startAt":"2025-10-26T00:59:00Z"}],
            "chats":{"p":[{"id":"m1","text":"a","time":"2025-10-26T01:00:00Z","pinnedAt":"2025-06-01T00:00:00Z"}]}})";
        const StateRead read = readStateBytes(bytes, industries, firstTime);
        QVERIFY(!read.failed);
        compareStates(read, readState(QJsonDocument::fromJson(bytes).object(), industries, firstTime));
        // Checks that a time is the right instant, shows the local clock, and also follows the
        // zone's rules later on.
        const auto isLocal = [](const QDateTime& got, const char* utc) {
            const QDateTime t = QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODateWithMs);
            const QDateTime expected = t.toLocalTime();
            if (got.toMSecsSinceEpoch() != expected.toMSecsSinceEpoch() || got.date() != expected.date()
                || got.time() != expected.time())
                return false;
            // A time with a fixed offset would pass the checks above and fail here. b1's start is
            // 01:30 on 30 March; 86400 seconds later Berlin shows 02:30, while a fixed +01:00
            // would show 01:30.
            const QDateTime later = got.addSecs(86400), expectedLater = expected.addSecs(86400);
            return later.date() == expectedLater.date() && later.time() == expectedLater.time();
        };
        const QList<Booking>& b = *read.bookings;
        QCOMPARE(b.size(), 4);
        QVERIFY(isLocal(b[0].startAt, "2025-03-30T00:30:00Z"));
        QCOMPARE(b[0].startAt.time(), QTime(1, 30));
        // 03:30 at +02:00 is 01:30 UTC, so the offset in the text is taken into account and not
        // dropped.
        QVERIFY(isLocal(*b[0].actualStartAt, "2025-03-30T01:30:00Z"));
        QCOMPARE(b[0].actualStartAt->time(), QTime(3, 30));
        QVERIFY(isLocal(b[1].startAt, "2025-03-29T23:59:59.500Z"));
        QVERIFY(isLocal(*b[1].askAgainAt, "2025-07-01T10:00:00Z"));
        QCOMPARE(b[1].askAgainAt->time(), QTime(12, 0));
        QVERIFY(isLocal(b[2].startAt, "2025-05-12T06:00:00Z"));
        QVERIFY(isLocal(b[3].startAt, "2025-10-26T00:59:00Z"));
        // One minute before the change the offset is still +02:00, which gives 02:59. The message
        // a minute later is at 02:00 with +01:00.
        QCOMPARE(b[3].startAt.time(), QTime(2, 59));
        const ChatMessage& m = read.chats->at(0).second.at(0);
        QVERIFY(isLocal(m.time, "2025-10-26T01:00:00Z"));
        QCOMPARE(m.time.time(), QTime(2, 0));
        QVERIFY(isLocal(*m.pinnedAt, "2025-06-01T00:00:00Z"));
    }

    // The same bytes read against other industries are read again.
    void theSameBytesAgainstOtherIndustries()
    {
        const QByteArray bytes = R"({"services":[{"id":"s","title":"Мойка","industry":"cars"}],"providers":[{"id":"p","industry":"cars","serviceIds":["s"]}]})";
        // This reply has nothing but industries; it serves to get a parsed set that can be put
        // into the copy below.
        const StateRead withCars = readStateBytes(R"({"industries":[{"id":"cars","title":"Авто"}]})", industries, firstTime);
        QVERIFY(withCars.industries);
        Industries known = industries;
        known.replace(*withCars.industries);

        const StateRead first = readStateBytes(bytes, industries, firstTime);
        // The bytes equal those of the first read and only the industries argument differs, so a
        // match of the bytes alone must not carry the records over. The moment is the same
        // throughout and cannot explain a difference.
        const StateRead again = readStateBytes(bytes, known, firstTime, first.memo);
        compareStates(again, readStateBytes(bytes, known, firstTime));
        // The other way round: a memo made against the cars industry must not bring it into a read
        // that does not know it.
        const StateRead back = readStateBytes(bytes, industries, firstTime, again.memo);
        compareStates(back, first);
    }

    // The records of one industry share one copy of it, unknown ids the constant fallback; a read
    // against changed industries gives them the new words.
    void industriesAreShared()
    {
        // Two services and both places are in cars, one service is in pets, s4 names an id that
        // the reply does not define, and s5 names none.
        const QByteArray bytes = R"({"industries":[{"id":"cars","title":"Авто"},{"id":"pets"}],"services":[{"id":"s1","industry":"cars"},{"id":"s2","industry":"cars"},{"id":"s3","industry":"pets"},{"id":"s4","industry":"boats"},{"id":"s5"}],"providers":[{"id":"p","industry":"cars","serviceIds":["s1"]},{"id":"q","industry":"cars"}]})";
        // Gives the address of the industry that a record points to, so comparing two results asks
        // whether it is the same object, not an equal one.
        const auto industryOf = [](const auto& record) { return &*record.industry; };
        const StateRead first = readStateBytes(bytes, industries, firstTime);
        QVERIFY(!first.failed && first.industries);
        const QList<Service>& services = *first.services;
        QCOMPARE(services.size(), 5);
        QCOMPARE(services[0].industry->title, u"Авто"_s);
        QCOMPARE(industryOf(services[1]), industryOf(services[0]));
        QVERIFY(industryOf(services[2]) != industryOf(services[0]));
        QCOMPARE(industryOf(services[3]), &Industry::beauty());
        QCOMPARE(industryOf(services[4]), &Industry::beauty());
        QCOMPARE(industryOf(first.salons->at(0)), industryOf(services[0]));
        QCOMPARE(industryOf(first.salons->at(1)), industryOf(services[0]));
        // The services held inside a place point to the same industry as the list of services
        // does.
        QCOMPARE(industryOf(first.salons->at(0).services.at(0)), industryOf(services[0]));

        // As the store does: the industries read are the ones the next read is made against.
        Industries known = industries;
        known.replace(*first.industries);
        const StateRead same = readStateBytes(bytes, known, laterTime, first.memo);
        // Sharing must also hold within a read that took over records, so the addresses are
        // compared inside this read and not with those of the first.
        QCOMPARE(industryOf(same.services->at(1)), industryOf(same.services->at(0)));
        QCOMPARE(industryOf(same.salons->at(1)), industryOf(same.services->at(0)));

        // The argument still holds the old title while the reply brings the new one. The reply's
        // own industries must win, though no service or place changed its text.
        const StateRead renamed = readStateBytes(replaced(bytes, R"("title":"Авто")", R"("title":"Автосервис")"), known,
                                                 laterTime, same.memo);
        const QList<Service>& now = *renamed.services;
        QCOMPARE(now[0].industry->title, u"Автосервис"_s);
        QCOMPARE(industryOf(now[1]), industryOf(now[0]));
        QCOMPARE(industryOf(renamed.salons->at(0)), industryOf(now[0]));
        QCOMPARE(renamed.salons->at(1).industry->title, u"Автосервис"_s);
        QCOMPARE(renamed.salons->at(0).services.at(0).industry->title, u"Автосервис"_s);
        QCOMPARE(renamed.catalogue.value(u"s2"_s).industry->title, u"Автосервис"_s);
        // The first read still shows the old title: the new words go into a new industry and are
        // not written into the shared one.
        QCOMPARE(services[0].industry->title, u"Авто"_s);
    }

    // The read's storages are kept from one read to the next, but not those grown for a much
    // larger reply. The elements' storage holds one element at a time, however long the lists.
    void nodeStorageFollowsTheReply()
    {
        // A reply large enough that storages kept for it are worth giving up after a small one.
        const QByteArray large = makeState(StateSizes::quick().scaledBy(40));
        StateNodes nodes;
        // The empty memo makes this read, and the next one of the same bytes, go through all
        // records, so the storages are really used both times.
        const StateRead first = readStateBytes(large, industries, firstTime, {}, &nodes);
        QVERIFY(!first.failed);
        QVERIFY(first.bookings->size() >= 20000);
        const std::size_t elements = nodes.elements.capacity(), services = nodes.services.capacity(),
                          places = nodes.places.capacity();
        // There are at least 20000 bookings, so a capacity below 4096 cannot be holding them all
        // at once.
        QVERIFY(elements > 0 && elements < 4096);
        QVERIFY(services > 65536 && places > 0);
        QVERIFY(!readStateBytes(large, industries, laterTime, {}, &nodes).failed);
        // A reply of the same size finds the storages fitting, and none of them grows or is
        // replaced.
        QCOMPARE(nodes.elements.capacity(), elements);
        QCOMPARE(nodes.services.capacity(), services);
        QCOMPARE(nodes.places.capacity(), places);
        QVERIFY(!readStateBytes(R"({"services":[{"id":"s"}],"bookings":[{"id":"b1"}]})", industries, laterTime, {},
                                &nodes)
                     .failed);
        // One service after thousands: the large storage is released, while the elements' storage
        // was small anyway and stays.
        QCOMPARE(nodes.services.capacity(), std::size_t(0));
        QCOMPARE(nodes.elements.capacity(), elements);
    }

    // A spare booking storage of about the list's size is filled in place of a fresh one; one that
    // something else holds, or of quite another size, is let go unwritten.
    void aSpareBookingStorageIsFilled_data()
    {
        QTest::addColumn<double>("size"); // of the spare, against the list
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("filled");
        // A spare of the list's size or half as large again is used. Half the size is too little,
        // and four times the size would tie up too much.
        QTest::newRow("about the list's size") << 1.0 << false << true;
        QTest::newRow("larger") << 1.5 << false << true;
        QTest::newRow("held elsewhere") << 1.0 << true << false;
        QTest::newRow("too small") << 0.5 << false << false;
        QTest::newRow("far larger") << 4.0 << false << false;
    }

    void aSpareBookingStorageIsFilled()
    {
        QFETCH(double, size);
        QFETCH(bool, held);
        QFETCH(bool, filled);
        const QByteArray bytes = makeState(StateSizes::quick().scaledBy(4));
        // Each id gets an x in front, so no booking equals one in the memo. Otherwise the old list
        // could be taken over whole and no storage would be filled.
        const QByteArray other = QByteArray(bytes).replace("\"id\":\"", "\"id\":\"x");
        const StateRead first = readStateBytes(bytes, industries, firstTime);
        const qsizetype count = first.bookings->size();
        QVERIFY(count >= 2000);

        StateNodes nodes;
        nodes.bookings.reserve(qsizetype(double(count) * size));
        // The copy shares the reserved storage, which makes it held in two places. In the other
        // rows the holder is an empty list of its own.
        const QList<Booking> holder = held ? nodes.bookings : QList<Booking>();
        const Booking* storage = nodes.bookings.constData();
        // Noted because reserve() may give more than was asked for; the check for a spare let go
        // compares against the real capacity.
        const qsizetype spare = nodes.bookings.capacity();
        const StateRead read = readStateBytes(other, industries, laterTime, first.memo, &nodes);
        compareStates(read, readStateBytes(other, industries, laterTime));
        // While the holder keeps the storage alive, its address cannot be handed out again, so a
        // different address is proof for the held row as well.
        if (filled || held) {
            QCOMPARE(read.bookings->constData() == storage, filled);
        } else {
            // A spare let go may be handed out again for the read's own list, at the same address:
            // the list then has a capacity of its own.
            QVERIFY(read.bookings->capacity() != spare);
        }
        // Used or let go, the spare is no longer with the nodes after the read.
        QCOMPARE(nodes.bookings.capacity(), qsizetype(0));
        if (held) {
            // The holder still has the same storage and no records, so the read did not write into
            // it.
            QCOMPARE(holder.constData(), storage);
            QVERIFY(holder.isEmpty());
        }
    }

    // A read whose stop is set ends at its next record: it fails with no list read and the last
    // memo, and the read after it is as if it had not been.
    void aStoppedReadGivesNothing()
    {
        const QByteArray bytes = makeState(StateSizes::quick());
        const QByteArray other = QByteArray(bytes).replace("\"id\":\"", "\"id\":\"x");
        const StateRead first = readStateBytes(bytes, industries, firstTime);
        const StateRead fresh = readStateBytes(other, industries, laterTime);

        // A stop that is passed but not set must change nothing, which this read shows before the
        // stop is tried.
        const std::atomic<bool> go{false};
        compareStates(readStateBytes(other, industries, laterTime, first.memo, nullptr, &go), fresh);
        const std::atomic<bool> stop{true};
        // The same nodes serve the stopped read and the one after it, so anything the stopped read
        // left in them would show in the last comparison.
        StateNodes nodes;
        const StateRead stopped = readStateBytes(other, industries, laterTime, first.memo, &nodes, &stop);
        QVERIFY(stopped.failed);
        // Not even a list that comes early in the reply may be given out.
        QVERIFY(!stopped.industries && !stopped.services && !stopped.salons && !stopped.workers &&
                !stopped.bookings && !stopped.reviews && !stopped.payrolls && !stopped.chats);
        compareMemos(stopped.memo, first.memo);
        // If the print of the other bytes were kept here, the next read could take them for bytes
        // already read.
        QCOMPARE(stopped.memo.bytesPrint, first.memo.bytesPrint);
        const StateRead after = readStateBytes(other, industries, laterTime, stopped.memo, &nodes);
        compareStates(after, fresh);
        compareMemos(after.memo, fresh.memo);
    }

    // A list that failed keeps the last memo of it, so a later read still takes it over.
    void aFailedListKeepsItsMemo()
    {
        const QByteArray good = R"({"services":[{"id":"s"}],"bookings":[{"id":"b1","startAt":"2025-03-05T06:00:00Z"}],"ratings":[{"id":"r1","createdAt":"2025-03-01T06:00:00Z"}]})";
        const StateRead first = readStateBytes(good, industries, firstTime);
        const StateRead failed = readStateBytes(replaced(good, R"([{"id":"b1")", R"([{"id":1)"), industries, laterTime, first.memo);
        QVERIFY(failed.failed);
        // The lists are read in turn: the services were done before the bookings failed, and the
        // reviews after them were not reached.
        QVERIFY(failed.services && !failed.bookings && !failed.reviews);
        const StateRead again = readStateBytes(good, industries, laterTime, failed.memo);
        compareStates(again, readStateBytes(good, industries, laterTime));
        // The storage is still that of the first read, although a failed read lies between. Equal
        // values alone would not show that the memo survived.
        QCOMPARE(again.bookings->constData(), first.bookings->constData());
        QCOMPARE(again.reviews->constData(), first.reviews->constData());
    }
};

// The test needs no windows, so it runs without a GUI application. The class with Q_OBJECT is
// declared in this .cpp, which is why its moc output is included after it.
QTEST_GUILESS_MAIN(TestStateCarry)
#include "test_state_carry.moc"
