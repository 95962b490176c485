/*
 * Checks the rules behind the chat list and a conversation as plain functions, with no screen or
 * store. The helpers build salons, bookings and messages around one fixed `now`, and work() and
 * client() give the two kinds of ThreadSource that the list is built from. Most tests are tables:
 * a _data function lists the cases and the function of the same name runs once per row. The longer
 * tests follow one set of data through several calls, and threadDetails() also reuses a single
 * ThreadBuilder, where the order of builds matters.
 */
#include "screens/chats/chat_logic.h"

#include <QtTest/QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace chats;

namespace {

// The fixed moment that the tests count from and pass to the functions that need the time. It is
// 10:00 in the middle of a day, so steps of minutes stay on the same date.
const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));

Salon salon(const QString& id, const QString& name)
{
    Salon s;
    s.id = id;
    s.name = name;
    return s;
}

// startHours counts from `now`, and a negative value is a visit in the past: -24 is yesterday at
// 10:00.
Booking booking(const QString& id, const QString& place, const QString& phone, const QString& name, qint64 startHours,
                BookingStatus status = BookingStatus::booked)
{
    Booking b;
    b.id = id;
    b.providerId = place;
    b.clientPhone = phone;
    b.clientName = name;
    b.startAt = now.addSecs(startHours * 3600);
    b.status = status;
    return b;
}

// minutesAgo grows with age, so the message with the smallest value is the newest. A missing phone
// stands for a guest's message and differs from an empty text.
ChatMessage message(const QString& id, bool fromClient, std::optional<QString> phone, qint64 minutesAgo,
                    std::optional<QString> name = std::nullopt)
{
    ChatMessage m;
    m.id = id;
    m.fromClient = fromClient;
    m.clientPhone = std::move(phone);
    m.clientName = std::move(name);
    m.text = u"text "_s + id;
    m.time = now.addSecs(-minutesAgo * 60);
    return m;
}

// The director of p1 (with a branch p2); messages of p1 by client.
ThreadSource work()
{
    // p2 is a known salon but not the own one, which lets a test tell "known" from "own".
    ThreadSource s;
    s.workMode = true;
    s.salons = {salon(u"p1"_s, u"Салон Айгуль"_s), salon(u"p2"_s, u"Филиал"_s)};
    s.ownSalonId = u"p1"_s;
    return s;
}

ThreadSource client()
{
    // workMode and ownSalonId keep their defaults, and the thread keys of this side are bare place
    // ids.
    ThreadSource s;
    s.salons = {salon(u"p1"_s, u"Салон Айгуль"_s), salon(u"p2"_s, u"Барбершоп"_s)};
    return s;
}

} // namespace

// Lets a ThreadSource be a column of the test table. The macro has to stand outside any namespace
// and before the type is used with QTest.
Q_DECLARE_METATYPE(chats::ThreadSource)

class TestChatLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildThreads_data()
    {
        QTest::addColumn<ThreadSource>("source");
        QTest::addColumn<QString>("query");
        // The keys are listed in the expected order, so a row checks the sorting together with the
        // choice of threads.
        QTest::addColumn<QStringList>("keys");

        ThreadSource order = work();
        // b and c tie at 10 minutes and are ordered by key, 996700000002 before 996700000003; a,
        // at 30 minutes, comes last. The three phones are spelled differently, yet the keys hold
        // plain digits starting with 996.
        order.chats[u"p1"_s] = {message(u"a"_s, true, u"0700 000 001"_s, 30), message(u"b"_s, true, u"0700000002"_s, 10),
                                message(u"c"_s, true, u"+996 700 000 003"_s, 10)};
        QTest::addRow("newest first, equal times by key")
            << order << QString() << QStringList{u"p1|996700000002"_s, u"p1|996700000003"_s, u"p1|996700000001"_s};

        ThreadSource ahead = work();
        // Each client but the first misses one condition. The client ending in 3 has a booked
        // visit at 24 h and a canceled one at 48 h and still gets no thread, so the later booking
        // decides. p9 is not among the salons of the source.
        ahead.bookings = {booking(u"next"_s, u"p1"_s, u"0700000001"_s, u"Нурлан"_s, 24 * 7),
                          booking(u"past"_s, u"p1"_s, u"0700000002"_s, u"Айпери"_s, -24),
                          booking(u"early"_s, u"p1"_s, u"0700000003"_s, u"Бек"_s, 24),
                          booking(u"lastCanceled"_s, u"p1"_s, u"0700000003"_s, u"Бек"_s, 48, BookingStatus::canceled),
                          booking(u"done"_s, u"p1"_s, u"0700000004"_s, u"Ая"_s, 24, BookingStatus::completed),
                          booking(u"noShow"_s, u"p1"_s, u"0700000005"_s, u"Ая"_s, 24, BookingStatus::noShow),
                          booking(u"elsewhere"_s, u"p9"_s, u"0700000006"_s, u"Ая"_s, 24)};
        QTest::addRow("bookings without messages: only those ahead and not over, of a known place")
            << ahead << QString() << QStringList{u"p1|996700000001"_s};

        ThreadSource branches = work();
        branches.chats[u"p1"_s] = {message(u"mine"_s, true, u"0700000001"_s, 5)};
        // The branch's message is the newer of the two, 1 minute against 5, so it would lead the
        // list if it were counted.
        branches.chats[u"p2"_s] = {message(u"branch"_s, true, u"0700000002"_s, 1)};
        // A guest's booking without a phone, and clients who wrote without a booking.
        ThreadSource guests = work();
        // This guest's booking is past and has no phone, so it must not produce the key "p1|" by
        // itself.
        guests.bookings = {booking(u"guest"_s, u"p1"_s, QString(), u"Гость"_s, -24)};
        // The message b was sent by the place, and it still gives that client a thread.
        guests.chats[u"p1"_s] = {message(u"a"_s, true, u"0700000001"_s, 50), message(u"b"_s, false, u"0700000002"_s, 40),
                                 message(u"c"_s, true, u"0700000003"_s, 30)};
        QTest::addRow("work mode: every client who wrote has a thread; one without a phone has none of theirs")
            << guests << QString() << QStringList{u"p1|996700000003"_s, u"p1|996700000002"_s, u"p1|996700000001"_s};
        ThreadSource guestWrote = guests;
        // At 60 minutes this is the oldest message, so its thread comes last. The key ends at the
        // bar because there are no digits to follow it.
        guestWrote.chats[u"p1"_s].append(message(u"g"_s, true, std::nullopt, 60));
        QTest::addRow("work mode: the thread without a phone holds its own messages")
            << guestWrote << QString()
            << QStringList{u"p1|996700000003"_s, u"p1|996700000002"_s, u"p1|996700000001"_s, u"p1|"_s};

        QTest::addRow("work mode: another branch's messages stay out")
            << branches << QString() << QStringList{u"p1|996700000001"_s};

        ThreadSource places = client();
        // Two bookings at p1 fold into one thread. It stands before p2 because a booking without
        // messages counts by its start, which lies ahead, while p2's message is an hour old.
        places.bookings = {booking(u"b1"_s, u"p1"_s, u"0700000001"_s, u"Нурлан"_s, 24),
                           booking(u"b2"_s, u"p1"_s, u"0700000001"_s, u"Нурлан"_s, 48)};
        places.chats[u"p2"_s] = {message(u"m"_s, false, u"0700000001"_s, 60)};
        QTest::addRow("client mode: one thread per place") << places << QString() << QStringList{u"p1"_s, u"p2"_s};

        ThreadSource hidden = work();
        hidden.chats[u"p1"_s] = {message(u"old"_s, true, u"0700000001"_s, 60), message(u"new"_s, true, u"0700000002"_s, 5)};
        hidden.bookings = {booking(u"b"_s, u"p1"_s, u"0700000003"_s, u"Бек"_s, 24)};
        // The three threads were hidden 30 minutes ago. The message from 60 minutes ago is older
        // than that and stays hidden, the one from 5 minutes ago brings its thread back, and a
        // booking has no message to do so.
        hidden.hidden = {{u"p1|996700000001"_s, now.addSecs(-30 * 60)},
                         {u"p1|996700000002"_s, now.addSecs(-30 * 60)},
                         {u"p1|996700000003"_s, now.addSecs(-30 * 60)}};
        QTest::addRow("hidden: back with a newer message; a booking alone stays hidden")
            << hidden << QString() << QStringList{u"p1|996700000002"_s};

        ThreadSource search = work();
        search.chats[u"p1"_s] = {message(u"a"_s, true, u"+996 700 000 001"_s, 3, u"Нурлан Беков"_s),
                                 message(u"b"_s, true, u"0700000002"_s, 2, u"Айпери"_s)};
        // The query is trimmed and compared without regard to case.
        QTest::addRow("search by name") << search << u"  БЕКОВ "_s << QStringList{u"p1|996700000001"_s};
        // The second client is stored as 0700000002, so the international prefix does not find
        // that thread, although its key starts with 996.
        QTest::addRow("search by the phone as stored") << search << u"+996 700"_s << QStringList{u"p1|996700000001"_s};
        // The stored phone has spaces and a plus, and the search compares text, not digits, so the
        // same number without spaces finds nothing.
        QTest::addRow("search by digits of another form") << search << u"996700000001"_s << QStringList{};
        QTest::addRow("search by the place's name keeps all")
            << search << u"айгуль"_s << QStringList{u"p1|996700000002"_s, u"p1|996700000001"_s};
    }
    void buildThreads()
    {
        QFETCH(ThreadSource, source);
        QFETCH(QString, query);
        QFETCH(QStringList, keys);
        // The free function is used here, so no grouping is carried over from one row to the next.
        const ThreadList list = chats::buildThreads(source, now, query);
        QStringList got;
        for (const Thread& t : list.threads)
            got << t.key;
        QCOMPARE(got, keys);
    }

    // The drop rules one thread at a time: a message keeps it; without one only a booking ahead
    // and not over does; a hidden thread comes back only with a newer message.
    void threadKept_data()
    {
        QTest::addColumn<bool>("workMode");
        QTest::addColumn<bool>("hasMessage");
        QTest::addColumn<qint64>("startHours");
        // The status travels as an int, so the enum needs no metatype of its own; the test casts
        // it back.
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("hiddenMinutesAgo");
        QTest::addColumn<bool>("kept");
        const int booked = int(BookingStatus::booked);
        const int canceled = int(BookingStatus::canceled);
        const int completed = int(BookingStatus::completed);
        // Markers for "not hidden" and "no booking". A negative startHours is a real value, a past
        // visit, so the missing booking needs a marker outside the usable range.
        constexpr qint64 none = -1;
        constexpr qint64 noBooking = std::numeric_limits<qint64>::min();
        // The message is 10 minutes old.
        QTest::addRow("a message") << true << true << noBooking << booked << none << true;
        QTest::addRow("neither message nor booking") << true << false << noBooking << booked << none << false;
        QTest::addRow("a booking ahead") << true << false << qint64(2) << booked << none << true;
        // A past visit alone gives no thread, while "a past booking with a message" below is kept
        // even though that booking is also canceled.
        QTest::addRow("a booking past") << true << false << qint64(-2) << booked << none << false;
        QTest::addRow("a booking ahead but canceled") << true << false << qint64(2) << canceled << none << false;
        QTest::addRow("a booking ahead but completed") << true << false << qint64(2) << completed << none << false;
        QTest::addRow("a past booking with a message") << true << true << qint64(-2) << canceled << none << true;
        // The thread was hidden 5 minutes ago, after the 10-minute-old message, so it stays away.
        // In the next row the hiding is 30 minutes old and the message is newer, so it is back.
        QTest::addRow("hidden after the message") << true << true << noBooking << booked << qint64(5) << false;
        QTest::addRow("hidden before the message") << true << true << noBooking << booked << qint64(30) << true;
        // The booking would keep the thread if it were not hidden, as in "a booking ahead", but it
        // cannot undo the hiding.
        QTest::addRow("hidden, a booking ahead alone") << true << false << qint64(2) << booked << qint64(30) << false;
        QTest::addRow("client mode: hidden by the place's chat key")
            << false << true << noBooking << booked << qint64(5) << false;
        QTest::addRow("client mode: back with a newer message")
            << false << true << noBooking << booked << qint64(30) << true;
    }
    void threadKept()
    {
        QFETCH(bool, workMode);
        QFETCH(bool, hasMessage);
        QFETCH(qint64, startHours);
        QFETCH(int, status);
        QFETCH(qint64, hiddenMinutesAgo);
        QFETCH(bool, kept);
        Thread t;
        t.key = workMode ? u"p1|996700000001"_s : u"p1"_s;
        t.placeId = u"p1"_s;
        const ChatMessage m = message(u"m"_s, true, u"0700000001"_s, 10);
        std::optional<Booking> b;
        if (startHours != std::numeric_limits<qint64>::min())
            b = booking(u"b"_s, u"p1"_s, u"0700000001"_s, u"Нурлан"_s, startHours, BookingStatus(status));
        QHash<QString, QDateTime> hidden;
        // In work mode the hidden map uses the thread's own key. On the client's side the thread
        // key is "p1" but the map's key is "p1|", so the bar is added here.
        if (hiddenMinutesAgo >= 0)
            hidden.insert(workMode ? t.key : t.key + u'|', now.addSecs(-hiddenMinutesAgo * 60));
        // Another chat's hiding changes nothing.
        hidden.insert(u"p2|"_s, now);
        // A missing message or booking is passed as a null pointer. The pointers refer to locals
        // that outlive the call.
        QCOMPARE(chats::threadKept(t, hasMessage ? &m : nullptr, b ? &*b : nullptr, now.toMSecsSinceEpoch(), hidden,
                                   workMode),
                 kept);
    }

    // The search: the place's name, the client's name or the phone as stored, in any case.
    void threadMatches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::addRow("the place") << u"айгуль"_s << true;
        QTest::addRow("the client's name") << u"беков"_s << true;
        QTest::addRow("the phone as stored") << u"+996 700"_s << true;
        // The stored phone contains "996 700" with a space, so the run "996700" is not part of it.
        QTest::addRow("digits of another form") << u"996700"_s << false;
        // The match crosses from the end of "Салон Айгуль" into "Нурлан Беков", which works
        // because the place's name stands first and a space separates the two.
        QTest::addRow("across the place and the name") << u"айгуль нурлан"_s << true;
        QTest::addRow("nothing of it") << u"барбершоп"_s << false;
    }
    void threadMatches()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        Thread t;
        t.clientName = u"Нурлан Беков"_s;
        t.clientPhone = u"+996 700 000 001"_s;
        QCOMPARE(chats::threadMatches(t, u"Салон Айгуль"_s, query), matches);
        // A thread with neither name nor phone can still be found by its place.
        Thread nameless;
        QCOMPARE(chats::threadMatches(nameless, u"Салон Айгуль"_s, u"айгуль"_s), true);
    }

    // A thread's details: its last message, client, mark and time.
    void threadDetails()
    {
        ThreadSource s = work();
        // The booking spells the phone with spaces and the messages do not; both have to land in
        // the thread p1|996700000001.
        s.bookings = {booking(u"b"_s, u"p1"_s, u"0700 000 001"_s, u"Из записи"_s, 24)};
        // The ages fall from 50 to 20 minutes, so the list runs from oldest to newest. m2 has no
        // phone and must stay apart from the client whose messages surround it.
        s.chats[u"p1"_s] = {message(u"m1"_s, true, u"0700000001"_s, 50, u"Нурлан"_s),
                            message(u"m2"_s, true, std::nullopt, 40, u"Гость"_s),
                            message(u"m3"_s, false, u"0700000001"_s, 30),
                            message(u"m4"_s, true, u"0700000002"_s, 20, u"Айпери"_s)};
        // The mark is set for the place as a whole; whether a thread shows it then depends on who
        // wrote last in that thread.
        s.unread = {u"p1"_s};
        // One builder serves three builds below, which is what lets the reuse of its grouping be
        // checked.
        ThreadBuilder builder;
        const ThreadList list = builder.build(s, now, QString());
        // Returns a reference into `list`, so the list has to stay alive while the threads are
        // used. qFatal ends the program, so no value is needed after it.
        auto find = [&](const QString& key) -> const Thread& {
            for (const Thread& t : list.threads)
                if (t.key == key)
                    return t;
            qFatal("no thread");
        };
        const Thread& nurlan = find(u"p1|996700000001"_s);
        QCOMPARE(nurlan.clientPhone, std::optional<QString>(u"0700 000 001"_s)); // the booking's, as stored
        QCOMPARE(nurlan.clientName, std::optional<QString>(u"Нурлан"_s));        // the latest that names the client
        // m3 is 30 minutes old and m1 is 50, so m3 is the last one although it carries no name.
        QCOMPARE(list.lastOf(nurlan)->id, u"m3"_s);
        QVERIFY(!nurlan.unread); // the place wrote last
        QCOMPARE(list.bookingOf(nurlan)->id, u"b"_s);
        // Without a phone: the messages without one, not the other clients'.
        const Thread& guest = find(u"p1|"_s);
        QCOMPARE(list.lastOf(guest)->id, u"m2"_s);
        // The guest wrote last, so the place's mark shows here.
        QVERIFY(guest.unread);
        QVERIFY(canHideThread(list, guest));
        QVERIFY(canHideThread(list, nurlan));
        QCOMPARE(list.lastOf(find(u"p1|996700000002"_s))->id, u"m4"_s);
        QCOMPARE(threadTitle(list, guest, true), u"Гость"_s);
        // The last message is 30 minutes before 10:00, hence 09:30. Seen from the next day the
        // same message is given by its date.
        QCOMPARE(threadTime(list, nurlan, now, true), u"09:30"_s);
        QCOMPARE(threadTime(list, nurlan, now.addDays(1), true), u"5 мар"_s);

        // The grouping is reused while the chats are the same lists; a new list is grouped again.
        const ThreadList again = builder.build(s, now, u"айпери"_s);
        QCOMPARE(again.threads.size(), 1);
        // Appending detaches the list from the copy that the builder saw, so the old grouping no
        // longer fits and m5 has to be found.
        s.chats[u"p1"_s].append(message(u"m5"_s, true, u"0700000009"_s, 1));
        const ThreadList grown = builder.build(s, now, QString());
        // Two clients and the guest were there before, and the new phone makes the fourth thread.
        // By age the last messages are m5 at 1 minute, m4 at 20, m3 at 30 and m2 at 40.
        QCOMPARE(grown.threads.size(), 4);
        QCOMPARE(grown.threads.at(0).key, u"p1|996700000009"_s);
        QCOMPARE(grown.lastOf(grown.threads.at(3))->id, u"m2"_s); // the thread without a phone is not moved by it

        // Outside work mode no thread may be deleted without its messages, nor can a booking alone.
        ThreadSource c = client();
        c.bookings = {booking(u"b"_s, u"p1"_s, u"0700000001"_s, u"Нурлан"_s, 24)};
        const ThreadList mine = chats::buildThreads(c, now, QString());
        QCOMPARE(mine.threads.size(), 1);
        QVERIFY(!canHideThread(mine, mine.threads.first()));
        // With no message to date it by, the thread takes the start of its booking, 24 hours
        // ahead.
        QCOMPARE(mine.threads.first().activity, now.addSecs(24 * 3600));
    }

    void clientTitle_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("title");
        // Spaces around a name are cut off before it is used.
        QTest::addRow("a name") << std::optional<QString>(u"  Айгуль "_s) << u"0700000001"_s << true << u"Айгуль"_s;
        // A name made of phone characters is not shown as typed: the client's phone is shown
        // instead, and 0700000001 becomes +996 700 000 001.
        QTest::addRow("a phone for a name") << std::optional<QString>(u"+996 (700) 00-00-01"_s) << u"0700000001"_s << true
                                             << u"+996 700 000 001"_s;
        // The name looks like a phone and there is no real phone to put in its place, so the
        // general word for a client is used.
        QTest::addRow("a phone for a name, no phone") << std::optional<QString>(u"0700 123"_s) << QString() << true
                                                      << u"Клиент"_s;
        // Digits alone do not make a phone: five characters are too short to count as one.
        QTest::addRow("five characters are a name") << std::optional<QString>(u"12345"_s) << u"0700000001"_s << true
                                                    << u"12345"_s;
        QTest::addRow("a letter makes a name") << std::optional<QString>(u"Ая 0700 000"_s) << QString() << true
                                               << u"Ая 0700 000"_s;
        QTest::addRow("no name, a phone") << std::optional<QString>() << u"0700000001"_s << false << u"+996 700 000 001"_s;
        // A name of nothing but spaces counts as no name.
        QTest::addRow("nothing") << std::optional<QString>(u"   "_s) << QString() << false << u"Client"_s;
    }
    void clientTitle()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, phone);
        QFETCH(bool, russian);
        QFETCH(QString, title);
        QCOMPARE(chats::clientTitle(name, phone, russian), title);
    }

    void canChange_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("fromClient");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("can");
        QTest::addRow("299 s") << qint64(299000) << false << false << u"m1"_s << true;
        // The limit is compared in milliseconds and is exclusive: 299900 passes and 300000 does
        // not, so an age rounded to whole seconds would blur the edge.
        QTest::addRow("299.9 s") << qint64(299900) << false << false << u"m1"_s << true;
        QTest::addRow("300 s") << qint64(300000) << false << false << u"m1"_s << false;
        // The remaining rows are 10 seconds old, well inside the limit, so the other conditions
        // alone refuse them.
        QTest::addRow("the other side's") << qint64(10000) << true << false << u"m1"_s << false;
        QTest::addRow("a receipt") << qint64(10000) << false << true << u"m1"_s << false;
        QTest::addRow("local") << qint64(10000) << false << false << u"local-1"_s << false;
    }
    void canChange()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, fromClient);
        QFETCH(bool, receipt);
        QFETCH(QString, id);
        QFETCH(bool, can);
        ChatMessage m;
        m.id = id;
        m.fromClient = fromClient;
        m.time = now.addMSecs(-ageMs);
        // Having a receipt is enough to refuse the change, while the other fields still allow it.
        if (receipt)
            m.receipt = QJsonObject{{u"status"_s, u"pending"_s}};
        // The place's own in work mode.
        QCOMPARE(chats::canChange(m, true, now), can);
    }

    void offeredVisits_data()
    {
        QTest::addColumn<Booking>("visit");
        QTest::addColumn<bool>("offered");
        const QString phone = u"+996 700 000 001"_s;
        // Makes a booking and then overwrites its start, because booking() counts in whole hours
        // and these rows are given in seconds.
        auto at = [&](qint64 secs, BookingStatus s = BookingStatus::booked, const QString& place = u"p1"_s,
                      const QString& p = u"0700000001"_s) {
            Booking b = booking(u"b"_s, place, p, u"Нурлан"_s, 0, s);
            b.startAt = now.addSecs(secs);
            return b;
        };
        QTest::addRow("started an hour ago") << at(-3600) << true;
        // The edge is excluded: a visit that began exactly 7200 seconds ago is no longer offered,
        // while one from 3600 seconds ago is.
        QTest::addRow("started two hours ago") << at(-7200) << false;
        QTest::addRow("started three hours ago") << at(-3 * 3600) << false;
        QTest::addRow("tomorrow") << at(86400) << true;
        QTest::addRow("completed") << at(3600, BookingStatus::completed) << false;
        QTest::addRow("canceled") << at(3600, BookingStatus::canceled) << false;
        QTest::addRow("no-show") << at(3600, BookingStatus::noShow) << false;
        // Waiting for approval counts as still to come, unlike the three statuses above it.
        QTest::addRow("waiting for approval") << at(3600, BookingStatus::pendingApproval) << true;
        QTest::addRow("another place") << at(3600, BookingStatus::booked, u"p2"_s) << false;
        QTest::addRow("another phone") << at(3600, BookingStatus::booked, u"p1"_s, u"0700000002"_s) << false;
    }
    void offeredVisits()
    {
        QFETCH(Booking, visit);
        QFETCH(bool, offered);
        // The phone is asked for in the spaced form while the visits hold 0700000001, so the rows
        // that expect 1 also need the two spellings to match.
        QCOMPARE(chats::offeredVisits({visit}, u"p1"_s, u"+996 700 000 001"_s, now).size(), offered ? 1 : 0);
    }

    void offeredVisitsInOrder()
    {
        // The later visit is put first on purpose: the result has to be sorted by start and not
        // left in the given order.
        const QList<Booking> visits{booking(u"late"_s, u"p1"_s, u"0700000001"_s, QString(), 48),
                                    booking(u"soon"_s, u"p1"_s, u"0700000001"_s, QString(), 2)};
        const QList<Booking> offered = chats::offeredVisits(visits, u"p1"_s, u"0700000001"_s, now);
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered.first().id, u"soon"_s);
    }

    void parseReceiptAmount_data()
    {
        QTest::addColumn<QString>("text");
        // "amount" is what the text reads as and "accepted" is what may be confirmed. They differ
        // in the row "zero".
        QTest::addColumn<std::optional<qint64>>("amount");
        QTest::addColumn<std::optional<qint64>>("accepted");
        using A = std::optional<qint64>;
        QTest::addRow("empty") << QString() << A() << A();
        QTest::addRow("no digit") << u"сом"_s << A() << A();
        QTest::addRow("digits with spaces") << u"1 500 сом"_s << A(1500) << A(1500);
        // Zero is a readable amount but not one that can be accepted.
        QTest::addRow("zero") << u"0"_s << A(0) << A();
        QTest::addRow("the largest") << u"9223372036854775807"_s << A(std::numeric_limits<qint64>::max())
                                     << A(std::numeric_limits<qint64>::max());
        // One more than the largest qint64. The result is empty instead of a wrapped or clipped
        // number, and the spaces do not hide the overflow.
        QTest::addRow("2^63") << u"9 223 372 036 854 775 808"_s << A() << A();
        // Characters that are not digits are dropped, the minus and the point included, so -12.5
        // reads as 125.
        QTest::addRow("a sign and a fraction") << u"-12.5"_s << A(125) << A(125);
    }
    void parseReceiptAmount()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, amount);
        QFETCH(std::optional<qint64>, accepted);
        QCOMPARE(chats::parseReceiptAmount(text), amount);
        QCOMPARE(chats::acceptAmount(text), accepted);
    }

    void canDecide_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<bool>("workMode");
        QTest::addColumn<bool>("fromClient");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("can");
        const QJsonValue pending(u"pending"_s);
        QTest::addRow("a client's pending receipt") << pending << true << true << u"m1"_s << true;
        QTest::addRow("outside work mode") << pending << false << true << u"m1"_s << false;
        QTest::addRow("accepted") << QJsonValue(u"accepted"_s) << true << true << u"m1"_s << false;
        // Undefined means that the receipt has no "status" key at all. Such a receipt cannot be
        // decided, although receiptWords() shows that its pill still reads as waiting.
        QTest::addRow("no status") << QJsonValue(QJsonValue::Undefined) << true << true << u"m1"_s << false;
        QTest::addRow("a status that is not a text") << QJsonValue(1) << true << true << u"m1"_s << false;
        // A message whose id starts with "local-" is refused even with a pending receipt from the
        // client.
        QTest::addRow("local") << pending << true << true << u"local-9"_s << false;
        QTest::addRow("sent by the place") << pending << true << false << u"m1"_s << false;
    }
    void canDecide()
    {
        QFETCH(QJsonValue, status);
        QFETCH(bool, workMode);
        QFETCH(bool, fromClient);
        QFETCH(QString, id);
        QFETCH(bool, can);
        ChatMessage m;
        m.id = id;
        m.fromClient = fromClient;
        QJsonObject receipt{{u"amount"_s, 100}};
        // The key is left out for Undefined, so that row tests a receipt without a status and not
        // one with a null in it.
        if (!status.isUndefined())
            receipt.insert(u"status"_s, status);
        m.receipt = receipt;
        QCOMPARE(chats::canDecide(m, workMode), can);
    }

    // The head and the pill as the bubble words them; the accept dialog's first amount.
    void receiptWords()
    {
        ChatMessage m;
        m.receipt = QJsonObject{{u"amount"_s, 1500.7}, {u"bookingId"_s, u"gone"_s}};
        // The fraction is cut off, not rounded: 1500.7 gives 1500 here and in the prefilled
        // amount.
        QCOMPARE(receiptHeadText(m, true), u"Чек об оплате · 1500 сом"_s);
        QCOMPARE(acceptPrefill(m), u"1500"_s);
        // This receipt carries no status, and the missing value is worded as still waiting.
        QCOMPARE(receiptPillText(receiptStatus(*m.receipt), false), u"Waiting for the place"_s);
        QCOMPARE(receiptPillText(u"rejected"_s, true), u"Оплата не принята"_s);
        // A booking id that is not in the list gives no time.
        QVERIFY(!receiptVisitAt(*m.receipt, {booking(u"b1"_s, u"p1"_s, QString(), QString(), 1)}));
        QCOMPARE(receiptVisitAt(QJsonObject{{u"bookingId"_s, u"b1"_s}}, {booking(u"b1"_s, u"p1"_s, QString(), QString(), 1)}),
                 std::optional<QDateTime>(now.addSecs(3600)));
        // An empty object is still a receipt, so the head keeps its general wording without an
        // amount and the dialog starts with an empty field.
        m.receipt = QJsonObject{};
        QCOMPARE(receiptHeadText(m, false), u"Payment receipt"_s);
        QCOMPARE(acceptPrefill(m), QString());
    }

    // A day label before the first message and before each on another day, minutes apart or not.
    void dayLabels()
    {
        ChatMessage a = message(u"a"_s, true, std::nullopt, 0);
        // 23:58 and 00:01 are three minutes apart but on different dates, so a rule based on the
        // gap between messages would miss the label.
        a.time = QDateTime(QDate(2025, 3, 4), QTime(23, 58));
        ChatMessage b = a;
        b.id = u"b"_s;
        b.time = QDateTime(QDate(2025, 3, 5), QTime(0, 1));
        ChatMessage c = b;
        c.id = u"c"_s;
        const QList<ConversationItem> items = conversationItems({a, b, c});
        QList<int> days;
        for (const ConversationItem& i : items)
            days << (i.kind == ConversationItem::Kind::day ? i.message : -1);
        // Reads as label, a, label, b, c: the second label points to message 1, and c shares b's
        // day and gets none.
        QCOMPARE(days, (QList<int>{0, -1, 1, -1, -1}));
    }

    // The peer of a conversation and what is read from its messages.
    void conversationPeer()
    {
        Booking b = booking(u"b"_s, u"p1"_s, u"0700000001"_s, u"Из записи"_s, 1);
        // The phone given by the caller wins, the booking's phone fills in for a missing one, and
        // an empty text without a booking counts as no phone.
        QCOMPARE(peerPhone(std::nullopt, b), std::optional<QString>(u"0700000001"_s));
        QCOMPARE(peerPhone(u"0555"_s, b), std::optional<QString>(u"0555"_s));
        QCOMPARE(peerPhone(QString(), std::nullopt), std::optional<QString>());
        // The key has the same form as the thread keys of work mode: the place, a bar and the
        // phone's digits, or nothing after the bar.
        QCOMPARE(draftKey(u"p1"_s, u"0700 000 001"_s), u"p1|996700000001"_s);
        QCOMPARE(draftKey(u"p1"_s, std::nullopt), u"p1|"_s);
        const QList<ChatMessage> messages{message(u"a"_s, true, u"0700000001"_s, 9, u"Нурлан"_s),
                                          message(u"b"_s, false, u"0700000001"_s, 5)};
        // The sources are tried in order: the messages, then the given name, then the booking.
        // Without a phone, in the next check, the name in the messages is not taken, as it may be
        // another person's.
        QCOMPARE(peerName(messages, u"0700000001"_s, u"Дано"_s, b), std::optional<QString>(u"Нурлан"_s));
        QCOMPARE(peerName(messages, std::nullopt, u"Дано"_s, b), std::optional<QString>(u"Дано"_s));
        QCOMPARE(peerName({}, u"0700000001"_s, std::nullopt, b), std::optional<QString>(u"Из записи"_s));
        // The result is an index into the list: message 1 is the place's own, so 0 is the last
        // from the client.
        QCOMPARE(lastFromClient(messages), 0);

        QList<ChatMessage> pinned = messages;
        QCOMPARE(pinnedIndex(pinned), -1);
        pinned[0].pinnedAt = now;
        pinned[1].pinnedAt = now.addSecs(-60);
        QCOMPARE(pinnedIndex(pinned), 1); // the later message, whenever it was pinned
        QCOMPARE(threadMessages(messages, true, u"+996700000002"_s).size(), 0);
        QCOMPARE(threadMessages(messages, true, u"0700 000 001"_s).size(), 2);
        // On the client's side the phone is not used to filter, so a phone that fits neither
        // message still keeps both.
        QCOMPARE(threadMessages(messages, false, u"0700000002"_s).size(), 2);
        // In work mode a conversation without a phone holds the messages without one, never
        // another client's; the client's side keeps the place's whole list.
        const QList<ChatMessage> mixed{message(u"a"_s, true, u"0700000001"_s, 9), message(u"g"_s, true, std::nullopt, 8),
                                       message(u"n"_s, true, u"n/a"_s, 7), message(u"c"_s, false, u"0700000002"_s, 6)};
        const auto ids = [](const QList<ChatMessage>& list) {
            QStringList out;
            for (const ChatMessage& m : list)
                out << m.id;
            return out;
        };
        QCOMPARE(ids(threadMessages(mixed, true, std::nullopt)), (QStringList{u"g"_s, u"n"_s}));
        // An empty phone has to act the same as a missing one.
        QCOMPARE(ids(threadMessages(mixed, true, u""_s)), (QStringList{u"g"_s, u"n"_s}));
        QCOMPARE(ids(threadMessages(mixed, false, std::nullopt)).size(), 4);
    }
};

// Starts a core application without a window system, which is enough because no widget is created
// here.
QTEST_GUILESS_MAIN(TestChatLogic)
#include "test_chat_logic.moc"
