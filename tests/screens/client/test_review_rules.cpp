/*
 * Checks what a client may still review after a visit, what is then sent, and how a finished
 * review is captioned. A booking goes through reviewOptionsFor(), which looks up its master and
 * the reviews already left; the options and the chosen subject then go into reviewDraftOf(). The
 * remaining tests cover error texts, first names, the caption line and who gets the tile menu. All
 * of them share one JSON state, loaded into a new store for every test row.
 */
#include "screens/client/review_rules.h"

#include "core/store_fixture.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// Booking ids name the case they stand for. A rating belongs to a visit through appointmentId, and
// counts as the master's review if it has a workerId and as the place's if not. A booking's worker
// may be a name or an id. One worker's id equals a later worker's name, which makes the order of
// the list matter.
const char* const reviewState = R"({
  "providers": [{"id": "p1", "name": "Клиника", "industry": "dental"},
                {"id": "p2", "name": "Салон"}],
  "workers": [{"id": "w1", "name": "Анна Ким", "providerId": "p1"},
              {"id": "w2", "name": "Олег", "providerId": "p2"},
              {"id": "Лейла", "name": "Айжан", "providerId": "p2"},
              {"id": "w5", "name": "Лейла", "providerId": "p2"}],
  "ratings": [{"id": "r1", "providerId": "p1", "appointmentId": "placeDone"},
              {"id": "r2", "providerId": "p1", "appointmentId": "bothDone"},
              {"id": "r3", "providerId": "p1", "appointmentId": "bothDone", "workerId": "w1"},
              {"id": "r4", "providerId": "p1", "appointmentId": "masterDone", "workerId": "w1"},
              {"id": "r5", "providerId": "p2", "appointmentId": "unknownMaster"}],
  "bookings": [
    {"id": "fresh", "providerId": "p1", "startAt": "2025-03-01T05:00:00Z", "status": "completed", "worker": "Анна Ким"},
    {"id": "placeDone", "providerId": "p1", "startAt": "2025-03-01T05:00:00Z", "status": "completed", "worker": "Анна Ким"},
    {"id": "bothDone", "providerId": "p1", "startAt": "2025-03-01T05:00:00Z", "status": "completed", "worker": "Анна Ким"},
    {"id": "masterDone", "providerId": "p1", "startAt": "2025-03-01T05:00:00Z", "status": "completed", "worker": "w1"},
    {"id": "noMaster", "providerId": "p2", "startAt": "2025-03-01T05:00:00Z", "status": "completed"},
    {"id": "unknownMaster", "providerId": "p2", "startAt": "2025-03-01T05:00:00Z", "status": "completed", "worker": "Никто"},
    {"id": "markedReviewable", "providerId": "p2", "startAt": "2025-03-01T05:00:00Z", "status": "canceled", "reviewable": true},
    {"id": "upcoming", "providerId": "p2", "startAt": "2025-03-09T05:00:00Z", "status": "booked", "worker": "Олег"},
    {"id": "idBeforeName", "providerId": "p2", "startAt": "2025-03-01T05:00:00Z", "status": "completed", "worker": "Лейла"}
  ]
})";

} // namespace

// Qt Test calls init() before and cleanup() after every test function and every data row, so a row
// that signs in or out cannot affect the next one.
class TestReviewRules : public QObject {
    Q_OBJECT

    StoreFixture* m_f = nullptr;
    // Usable only between init() and cleanup(), because the fixture pointer is null outside them.
    AppStore& store() { return *m_f->store; }

private Q_SLOTS:
    void init()
    {
        m_f = new StoreFixture;
        m_f->state = obj(reviewState);
        QVERIFY(m_f->load());
        m_f->sync();
        // Tests dereference bookingById() without checking it. Counting the bookings here stops
        // the run of a test with a clear failure if one was not loaded.
        QCOMPARE(store().bookings().size(), 9);
    }

    void cleanup()
    {
        delete m_f;
        m_f = nullptr;
    }

    // Three columns follow from two others: something is left if the place or the master can be
    // reviewed, there is a choice if both can, and the master comes first only if he alone can.
    // The master column is separate, since he is found whether or not he can still be reviewed.
    void whatAVisitOffers_data()
    {
        QTest::addColumn<QString>("booking");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("place");
        QTest::addColumn<bool>("ofMaster");
        QTest::addColumn<bool>("choice");
        QTest::addColumn<bool>("masterFirst");
        QTest::addColumn<QString>("master"); // "-" for none
        QTest::addRow("completed with a master, no reviews: both, the place chosen")
            << "fresh" << true << true << true << true << false << "w1";
        // Rating r1 has no workerId, so it uses up the place's review and leaves the master's
        // open.
        QTest::addRow("after the place review: the master alone")
            << "placeDone" << true << false << true << false << true << "w1";
        // Two ratings, r2 and r3, share this booking, one for each subject. The master is still
        // found.
        QTest::addRow("both reviewed") << "bothDone" << false << false << false << false << false << "w1";
        // Here the booking holds "w1" instead of a name, and r4 carries the same workerId.
        QTest::addRow("master named by id, his review left: the place alone")
            << "masterDone" << true << true << false << false << false << "w1";
        QTest::addRow("no master: the place") << "noMaster" << true << true << false << false << false << "-";
        // No worker matches the booking's name, so there is no master to review. With the place
        // already reviewed in r5, nothing is left.
        QTest::addRow("a master the store does not know, place reviewed")
            << "unknownMaster" << false << false << false << false << false << "-";
        // The visit was canceled, but its reviewable flag alone is enough to open the place's
        // review.
        QTest::addRow("marked reviewable whatever its status")
            << "markedReviewable" << true << true << false << false << false << "-";
        // The master is looked up regardless of status: w2 is found although nothing may be
        // reviewed yet.
        QTest::addRow("neither completed nor reviewable") << "upcoming" << false << false << false << false << false
                                                          << "w2";
        // The master is the first worker whose name or id is the booking's worker.
        QTest::addRow("an earlier worker's id beats a later worker's name")
            << "idBeforeName" << true << true << true << true << false << "Лейла";
    }

    void whatAVisitOffers()
    {
        QFETCH(QString, booking);
        QFETCH(bool, left);
        QFETCH(bool, place);
        QFETCH(bool, ofMaster);
        QFETCH(bool, choice);
        QFETCH(bool, masterFirst);
        QFETCH(QString, master);
        const Booking b = *store().bookingById(booking);
        // The short check and the full options are compared with the same row, so the two cannot
        // drift apart.
        QCOMPARE(hasReviewLeft(store(), b), left);
        const ReviewOptions o = reviewOptionsFor(store(), b);
        QCOMPARE(o.place, place);
        QCOMPARE(o.ofMaster, ofMaster);
        QCOMPARE(o.offersChoice(), choice);
        QCOMPARE(o.initialSubject() == ReviewSubject::master, masterFirst);
        QCOMPARE(o.master ? o.master->id : u"-"_s, master);
    }

    // The draft takes its worker from the options only when the master is the subject. The comment
    // is trimmed at both ends; photos, stars and the anonymous flag pass through unchanged.
    void whatTheSheetSends()
    {
        const ReviewOptions o = reviewOptionsFor(store(), *store().bookingById(u"fresh"_s));
        const QStringList photos{u"data:image/jpeg;base64,AAAA"_s};
        ReviewDraft d = reviewDraftOf(o, ReviewSubject::master, 5, u"  Отлично \n"_s, photos, true);
        QCOMPARE(d.worker ? d.worker->id : QString(), u"w1"_s);
        QCOMPARE(d.comment, u"Отлично"_s);
        QCOMPARE(d.photos, photos);
        QCOMPARE(d.stars, 5);
        QVERIFY(d.anonymous);
        // The same options still hold the master, so the absent worker comes from choosing the
        // place. A comment of blanks alone becomes empty.
        d = reviewDraftOf(o, ReviewSubject::place, 3, u"   "_s, {}, false);
        QVERIFY(!d.worker);
        QCOMPARE(d.comment, QString());
        QCOMPARE(d.stars, 3);
        QVERIFY(!d.anonymous);
    }

    // Two result codes have their own text. The others tried here, the empty one included, share
    // the connection message.
    void sendErrors_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("already reviewed") << "already_reviewed" << "Вы уже оставили этот отзыв."
                                          << "You already left this review.";
        QTest::addRow("needs a visit") << "review_needs_visit" << "Отзыв можно оставить только после визита."
                                       << "You can review only after the visit.";
        // addRow() takes a printf-style format, hence the "%s". The empty code is given a readable
        // row name.
        for (const char* other : {"offline", "error", "forbidden", ""})
            QTest::addRow("%s", *other ? other : "empty")
                << QString::fromUtf8(other) << "Нет связи. Попробуйте ещё раз." << "No connection. Try again.";
    }

    void sendErrors()
    {
        QFETCH(QString, result);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        QCOMPARE(reviewErrorText(result, true), ru);
        QCOMPARE(reviewErrorText(result, false), en);
    }

    void firstWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::addRow("two words") << "Анна Ким" << "Анна";
        QTest::addRow("blanks around") << "  Олег  " << "Олег";
        // The no-break space must count as a separator. Splitting on the plain space alone would
        // return the full name.
        QTest::addRow("a no-break space") << u"Айгерим\u00a0Бекова"_s << "Айгерим";
        QTest::addRow("blank") << "   " << "";
    }

    void firstWords()
    {
        QFETCH(QString, name);
        QFETCH(QString, word);
        QCOMPARE(firstWord(name), word);
    }

    // The caption is the date, then the word for the master and his name. The Russian word follows
    // the place's industry, врач for the dental clinic and мастер for beauty, while English says
    // specialist in both.
    void tileLine_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("worker"); // "-" for none
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("the place's own word") << "p1" << "w1" << "1 марта · врач Анна Ким"
                                              << "March 1 · specialist Анна Ким";
        QTest::addRow("beauty") << "p2" << "w2" << "1 марта · мастер Олег" << "March 1 · specialist Олег";
        // The worker is found by id on his own, so his name appears even when the place is
        // unknown.
        QTest::addRow("an unknown place takes the beauty word") << "gone" << "w1" << "1 марта · мастер Анна Ким"
                                                                << "March 1 · specialist Анна Ким";
        // Without a known name the word is dropped too, so the line never ends in a title with
        // nobody behind it.
        QTest::addRow("an unknown master: the date alone") << "p1" << "w404" << "1 марта" << "March 1";
        QTest::addRow("a review of the place") << "p1" << "-" << "1 марта" << "March 1";
    }

    void tileLine()
    {
        QFETCH(QString, provider);
        QFETCH(QString, worker);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        Review r;
        r.id = u"r"_s;
        r.providerId = provider;
        // For "-" the worker id stays unset, which is what marks a review of the place.
        if (worker != u"-")
            r.workerId = worker;
        // 16:00 in Bishkek.
        r.createdAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC).toLocalTime();
        QCOMPARE(reviewMetaLine(store(), r, true), ru);
        QCOMPARE(reviewMetaLine(store(), r, false), en);
    }

    // The menu is for a signed-in client. The test goes through four states in order: staff at the
    // start, client, signed out, then staff again.
    void tileMenu()
    {
        QVERIFY(!reviewTileShowsMenu(store()));
        // The staff profile is kept because the next line overwrites it and the last step needs it
        // back.
        const QJsonObject director = m_f->me;
        m_f->me = obj("{}");
        m_f->signIn(R"({"phone":"0700000001","name":"Клиент"})");
        QVERIFY(reviewTileShowsMenu(store()));
        m_f->store->signOut();
        QVERIFY(!reviewTileShowsMenu(store()));
        // Anyone with a role works in the workspace on the desktop.
        m_f->me = director;
        m_f->signIn();
        // Confirms that the sign-in led to work mode. Otherwise the hidden menu could just as well
        // mean that nobody was signed in.
        QVERIFY(store().workMode());
        QVERIFY(!reviewTileShowsMenu(store()));
    }
};

// Unlike a guiless test, this one starts a GUI application, so it needs a platform plugin that can
// run where the tests do.
QTEST_MAIN(TestReviewRules)
#include "test_review_rules.moc"
