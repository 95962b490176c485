/*
 * Checks the rules of the booking wizard without its page: WizardLogic is called directly, and its
 * state, texts and returned effects are compared. init gives each test a fresh store loaded with
 * wizardState and signed in as the director of p1. Many tests then build a wizard at the fixed
 * moment now0, put free times into its state, directly or through beginLoad and applyLoad, and
 * pick a time. A change of services, visit mode or rental length drops the picked time, so it is
 * picked after them. Later tests feed scripted server answers back into the wizard, and the last
 * ones check the master page.
 */
#include "screens/client/booking_logic.h"
#include "screens/client/master_logic.h"

#include "core/format.h"
#include "core/store_fixture.h"
#include "screens/common/platform_errors.h"
#include "support/local_zone.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace booking;
using testutil::obj;

namespace {

// A network of two open branches (and a closed one), a solo master, a place of one service and
// a lone branch of another network.
const char* const wizardState = R"({
  "services": [
    {"id": "cut", "title": "Стрижка", "duration": 60, "price": 1000},
    {"id": "color", "title": "Окрашивание", "duration": 90, "price": 2500},
    {"id": "nails", "title": "Маникюр", "duration": 45, "price": 800},
    {"id": "room", "title": "Кабинет", "price": 600, "hourly": true, "minMinutes": 60, "stepMinutes": 30, "maxMinutes": 120},
    {"id": "hall", "title": "Зал", "price": 1200, "hourly": true, "minMinutes": 60, "stepMinutes": 60},
    {"id": "talk", "title": "Консультация", "duration": 15, "price": 0}
  ],
  "providers": [
    {"id": "p1", "name": "Салон", "city": "Бишкек", "address": "Киевская, 1", "networkId": "n1",
     "serviceIds": ["cut", "color", "nails", "room", "hall", "talk"], "togetherServices": ["cut", "nails", "color"]},
    {"id": "p2", "name": "Филиал", "networkId": "n1", "serviceIds": ["nails", "cut"]},
    {"id": "p3", "name": "Закрыт", "networkId": "n1", "serviceIds": ["cut"], "closedAt": "2025-01-01T00:00:00Z"},
    {"id": "solo", "name": "Мастер", "serviceIds": ["cut"], "solo": true},
    {"id": "one", "name": "Одна", "serviceIds": ["nails"]},
    {"id": "lone", "name": "Один филиал", "networkId": "n2", "serviceIds": ["cut"]},
    {"id": "clinic", "name": "Клиника", "industry": "dental", "serviceIds": ["cut"]}
  ],
  "workers": [
    {"id": "w1", "name": "Анна Ким", "providerId": "p1", "services": ["Стрижка", "Окрашивание"], "experience": 4,
     "photos": ["/uploads/w1.jpg"]},
    {"id": "w2", "name": "Бермет", "providerId": "p1", "services": ["Маникюр", "Стрижка"]},
    {"id": "w3", "name": "Чолпон", "providerId": "p1", "services": []},
    {"id": "w4", "name": "Анна Ким", "providerId": "p2", "services": ["Стрижка"]},
    {"id": "w5", "name": "Соло", "providerId": "solo", "services": ["Стрижка"]},
    {"id": "w6", "name": "Асель", "providerId": "clinic", "services": ["Стрижка"]}
  ],
  "ratings": [
    {"id": "r1", "providerId": "p1", "workerId": "w1", "stars": 5, "createdAt": "2025-03-01T05:00:00Z", "photos": ["r1.jpg"]},
    {"id": "r2", "providerId": "p1", "workerId": "w1", "stars": 4, "createdAt": "2025-03-03T05:00:00Z", "photos": ["r2.jpg"]}
  ],
  "bookings": [
    {"id": "b1", "providerId": "p1", "clientName": "Анна Смирнова", "clientPhone": "+996 555 111 111", "startAt": "2025-03-01T05:00:00Z"},
    {"id": "b2", "providerId": "p1", "clientName": "Анна С.", "clientPhone": "0555111111", "startAt": "2025-03-04T05:00:00Z"},
    {"id": "b3", "providerId": "p1", "clientName": "Жанна", "clientPhone": "0555222222", "startAt": "2025-03-03T05:00:00Z"},
    {"id": "b4", "providerId": "p1", "clientName": "Иван", "clientPhone": "0555333333", "startAt": "2025-03-02T05:00:00Z"},
    {"id": "b5", "providerId": "p2", "clientName": "Анастасия", "clientPhone": "0555444444", "startAt": "2025-03-04T06:00:00Z"},
    {"id": "k1", "providerId": "p1", "clientName": "Клиент 1", "clientPhone": "0555000001", "startAt": "2025-02-01T05:00:00Z"},
    {"id": "k2", "providerId": "p1", "clientName": "Клиент 2", "clientPhone": "0555000002", "startAt": "2025-02-02T05:00:00Z"},
    {"id": "k3", "providerId": "p1", "clientName": "Клиент 3", "clientPhone": "0555000003", "startAt": "2025-02-03T05:00:00Z"},
    {"id": "k4", "providerId": "p1", "clientName": "Клиент 4", "clientPhone": "0555000004", "startAt": "2025-02-04T05:00:00Z"},
    {"id": "k5", "providerId": "p1", "clientName": "Клиент 5", "clientPhone": "0555000005", "startAt": "2025-02-05T05:00:00Z"}
  ]
})";

// The two accounts decide the mode. The director belongs to p1, which puts the store in work mode
// with p1 as its own place; the client has no place, so bookings go out in the client's own name.
const char* const director = R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})";
const char* const client = R"({"phone":"0700777888","name":"Клиентка"})";

// 2025-03-05, a Wednesday, 10:00 local.
const QDateTime now0(QDate(2025, 3, 5), QTime(10, 0));

// Local time in 2025. The month comes last so that March can be left out: at(6, 11) is March 6,
// 11:00, while at(3, 0, 0, 4) is midnight on April 3.
QDateTime at(int day, int h, int m = 0, int month = 3)
{
    return QDateTime(QDate(2025, month, day), QTime(h, m));
}

// Two defaults carry meaning in the wizard. An empty workers list means the time is not tied to
// named masters, so it counts as free for anyone. A plan that is nullopt means no plan; an empty
// plan is still a plan and makes the slot unavailable to a single chosen master.
Slot slot(const QDateTime& start, QStringList workers = {}, bool available = true,
          std::optional<QList<PlanPart>> plan = std::nullopt)
{
    Slot s;
    s.startAt = start;
    s.available = available;
    s.workers = std::move(workers);
    s.plan = std::move(plan);
    return s;
}

PlanPart part(const QString& service, const QString& worker, const QDateTime& from, const QDateTime& to)
{
    return PlanPart{{service}, worker, from, to};
}

SlotsDay day(const QDate& date, QList<Slot> slots, bool closed = false)
{
    return SlotsDay{dateKey(date), closed, std::move(slots)};
}

// Keys the days by their own date text, such as "2025-03-09", the form in which the wizard keeps
// its loaded slots. The result can therefore be put straight into state().slots without a load.
SlotsMap mapOf(const QList<SlotsDay>& days)
{
    SlotsMap m;
    for (const SlotsDay& d : days)
        m.insert(d.date, d);
    return m;
}

// The enum value is used as an index into names, so the list must follow the order of Step. A step
// added or moved there has to be added or moved here, or the tests would compare wrong names or
// read past the list.
QString stepNames(const QList<Step>& steps)
{
    static const QStringList names{u"client"_s, u"branch"_s, u"services"_s, u"master"_s, u"day"_s, u"time"_s};
    QStringList out;
    for (Step s : steps)
        out.append(names.at(int(s)));
    return out.join(u',');
}

// Same indexing as stepNames, for the blocks of the page. It lists more than the steps do, since
// rental, visit mode, plan and promo are blocks without being numbered steps.
QString blockNames(const QList<Block>& blocks)
{
    static const QStringList names{u"header"_s, u"client"_s, u"branch"_s,  u"services"_s, u"rental"_s, u"master"_s,
                                   u"visitMode"_s, u"day"_s, u"time"_s, u"plan"_s, u"promo"_s};
    QStringList out;
    for (Block b : blocks)
        out.append(names.at(int(b)));
    return out.join(u',');
}

// Keeps the order of the list, so a comparison checks the order of the services as well as which
// ones are there.
QString idsOf(const QList<Service>& services)
{
    QStringList out;
    for (const Service& s : services)
        out.append(s.id);
    return out.join(u',');
}

// Lets a text column say "no value" with "-". An empty string stays a real, empty value, which is
// why the tables cannot use it for none.
std::optional<QString> text(const QString& s)
{
    return s == u"-" ? std::nullopt : std::optional<QString>(s);
}

} // namespace

class TestBookingLogic : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> m_f;
    // Valid only between init and cleanup, since every test gets its own fixture.
    AppStore& store() { return *m_f->store; }

    // Returns a copy, so a test may change the place it gets without touching the store. The id
    // has to exist in wizardState, as the lookup is dereferenced without a check.
    Salon place(const QString& id) { return *store().salonById(id); }
    Service service(const QString& salonId, const QString& id)
    {
        // The loop binds to a member of the temporary place, and C++ keeps that temporary alive
        // until the loop ends. A call put between them, returning a reference, would lose that.
        for (const Service& s : place(salonId).services) {
            if (s.id == id)
                return s;
        }
        // A wrong id is a mistake in the test itself, so the run is aborted. qFatal does not
        // return, which is why no value follows it.
        qFatal("no service %s", qPrintable(id));
    }
    // The wizard for a place with the services chosen in order (comma-separated ids).
    WizardLogic wizard(const QString& salonId, const QString& chosen = {}, bool bySalon = false,
                       std::optional<QString> worker = std::nullopt)
    {
        Opening o;
        o.salon = place(salonId);
        o.bySalon = bySalon;
        o.worker = worker;
        // Services are chosen by tapping and not by writing to the state, so the rules of a tap
        // apply here as well: an hourly service replaces regular ones and a repeated id removes
        // itself. The effects are dropped, so no load has begun when the wizard is returned.
        WizardLogic w(o, now0);
        for (const QString& id : chosen.split(u',', Qt::SkipEmptyParts))
            w.tapService(service(salonId, id), store());
        return w;
    }
    // Signs the fixture in again as another account.
    void signInAs(const char* user, const char* access)
    {
        // The old session ends first, then the access answer is changed, then the new account
        // signs in with a token of its own. Changing the answer after signIn would let the new
        // account start with the old access.
        m_f->store->signOut();
        m_f->me = obj(access);
        m_f->signIn(user, u"tok2"_s);
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<StoreFixture>();
        // The state is put on the fixture before load(), so the store starts with it. The two
        // checks at the end pin the starting point the other tests count on: work mode, with p1 as
        // the own place.
        m_f->state = obj(wizardState);
        QVERIFY(m_f->load());
        m_f->signIn(director);
        QVERIFY(store().workMode());
        QCOMPARE(store().ownSalon()->id, u"p1"_s);
    }
    void cleanup() { m_f.reset(); }

    // ---- the opening ----

    void bookingByThePlace_data()
    {
        QTest::addColumn<bool>("work");
        QTest::addColumn<QString>("own");      // "-" none
        QTest::addColumn<QString>("branches"); // comma-separated ids
        QTest::addColumn<QString>("salon");
        QTest::addColumn<bool>("honoured");
        QTest::addRow("own place in work mode") << true << "p1" << "p1,p2" << "p1" << true;
        QTest::addRow("a branch of the user") << true << "p1" << "p1,p2" << "p2" << true;
        // A place outside the user's branches is refused even in work mode. The next two rows take
        // away the mode and the place itself in turn, so each condition is shown to be needed.
        QTest::addRow("another business's place") << true << "p1" << "p1,p2" << "one" << false;
        QTest::addRow("not in work mode") << false << "p1" << "p1" << "p1" << false;
        QTest::addRow("no place at all") << true << "-" << "" << "p1" << false;
    }
    void bookingByThePlace()
    {
        QFETCH(bool, work);
        QFETCH(QString, own);
        QFETCH(QString, branches);
        QFETCH(QString, salon);
        QFETCH(bool, honoured);
        QList<Salon> list;
        // SkipEmptyParts matters for the row without branches: splitting an empty text would
        // otherwise give one empty id, and place() would look up a salon that does not exist.
        for (const QString& id : branches.split(u',', Qt::SkipEmptyParts))
            list.append(place(id));
        const std::optional<Salon> ownPlace = own == u"-" ? std::nullopt : std::optional<Salon>(place(own));
        QCOMPARE(placeMayBook(work, list, ownPlace, salon), honoured);
    }

    // checkedOpening keeps bySalon only where the user may book as the place. For the others it
    // also drops the client's name and phone, because the booking then goes out in the user's own
    // name.
    void openingFallsBackToAClientBooking()
    {
        Opening o;
        o.bySalon = true;
        o.clientName = u"Жанна"_s;
        o.clientPhone = u"0555222222"_s;
        o.salon = place(u"p1"_s);
        QVERIFY(checkedOpening(store(), o).bySalon);
        o.salon = place(u"one"_s);
        const Opening other = checkedOpening(store(), o);
        QVERIFY(!other.bySalon);
        QVERIFY(!other.clientName && !other.clientPhone);
        // A client account never books as the place.
        signInAs(client, "{}");
        QVERIFY(!store().workMode());
        o.salon = place(u"p1"_s);
        QVERIFY(!checkedOpening(store(), o).bySalon);
        // The texts follow the checked opening: a user who may not book as the place sees the
        // ordinary client title and button.
        const WizardLogic w(checkedOpening(store(), o), now0);
        QCOMPARE(w.appBarTitle(true), u"Запись"_s);
        QCOMPARE(w.bottomBar(now0, false).button, u"Book"_s);
    }

    void startValues()
    {
        Opening o;
        o.salon = place(u"p1"_s);
        o.preselected = service(u"p1"_s, u"nails"_s);
        o.start = at(6, 15, 30);
        o.worker = u"Анна Ким"_s;
        o.bySalon = true;
        o.clientName = u"Жанна"_s;
        const WizardLogic w(o, now0);
        const WizardState& s = w.state();
        QCOMPARE(idsOf(s.chosen), u"nails"_s);
        QCOMPARE(s.worker, std::optional<QString>(u"Анна Ким"_s));
        // The start is split in two: the day is kept as midnight of March 6 and the time as the
        // full 15:30 of that day. Day chips compare by midnight, so a day with hours in it would
        // match none of them.
        QCOMPARE(s.day, at(6, 0));
        QCOMPARE(s.time, std::optional<QDateTime>(at(6, 15, 30)));
        QCOMPARE(s.name, u"Жанна"_s);
        QCOMPARE(s.phone, QString());
        QCOMPARE(s.branchId, u"p1"_s);
        QVERIFY(s.together && !s.loading && !s.submitting);
        QCOMPARE(w.appBarTitle(true), u"Новая запись"_s);
        QCOMPARE(w.appBarTitle(false), u"New booking"_s);
        // Without a start the wizard opens on today, again at midnight, although now0 is 10:00.
        Opening plain;
        plain.salon = place(u"p1"_s);
        QCOMPARE(WizardLogic(plain, now0).state().day, at(5, 0));
    }

    // ---- steps and page order ----

    void stepsShown_data()
    {
        QTest::addColumn<QString>("salon");
        QTest::addColumn<bool>("bySalon");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("dayNumber");
        QTest::addRow("client booking at a network") << "p1" << false << "" << "branch,services,master,day,time" << 4;
        QTest::addRow("booking by the place") << "p1" << true << "" << "client,services,master,day,time" << 4;
        QTest::addRow("from the other branch") << "p2" << false << "" << "branch,services,master,day,time" << 4;
        // The branch step needs a choice between open places. "lone" is in a network but is the
        // only place there, so the step is left out and the day moves up to number 2.
        QTest::addRow("a network of one open place") << "lone" << false << "" << "services,day,time" << 2;
        QTest::addRow("solo workspace") << "solo" << false << "" << "services,day,time" << 2;
        QTest::addRow("no staff") << "one" << false << "" << "services,day,time" << 2;
        // Анна Ким lists both services, so a master can still be chosen for the visit. The next
        // row adds the manicure: she does not do it, and Бермет does not do colouring, so nobody
        // does all three and the master step goes away.
        QTest::addRow("one master does both") << "p1" << false << "cut,color" << "branch,services,master,day,time" << 4;
        QTest::addRow("nobody does all three") << "p1" << true << "cut,color,nails" << "client,services,day,time" << 3;
    }
    void stepsShown()
    {
        QFETCH(QString, salon);
        QFETCH(bool, bySalon);
        QFETCH(QString, chosen);
        QFETCH(QString, steps);
        QFETCH(int, dayNumber);
        const WizardLogic w = wizard(salon, chosen, bySalon);
        QCOMPARE(stepNames(w.steps(store())), steps);
        // Numbers start at 1 and count only the steps shown. For "client,services,day,time" the
        // day is 3 and the time 4; the page's numbering shifts when a step disappears.
        QCOMPARE(w.numberOf(Step::day, store()), dayNumber);
        QCOMPARE(w.numberOf(Step::time, store()), dayNumber + 1);
    }

    void pageOrder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("bySalon");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("blocks");
        // The day and time blocks wait for a service, although steps() already lists both steps
        // and numbers them. Compare the first row of stepsShown_data, which also has nothing
        // chosen.
        QTest::addRow("nothing chosen") << "" << false << false << "header,branch,services,master";
        // An hourly service swaps the master block for the rental one, which holds the length
        // stepper.
        QTest::addRow("hourly service") << "room" << false << false << "header,branch,services,rental,day,time";
        QTest::addRow("two together services") << "cut,nails" << false << false
                                                << "header,branch,services,master,visitMode,day,time";
        // The plan block needs a picked time whose slot has a plan, so it comes only with timed
        // set. The promo block appears with it for a client booking, and the next row shows that a
        // booking by the place has none.
        QTest::addRow("a time with a plan, signed in") << "cut,nails" << false << true
                                                       << "header,branch,services,master,visitMode,day,time,plan,promo";
        QTest::addRow("by the place: no promo") << "cut,nails" << true << true
                                                << "header,client,services,master,visitMode,day,time,plan";
    }
    void pageOrder()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, bySalon);
        QFETCH(bool, timed);
        QFETCH(QString, blocks);
        WizardLogic w = wizard(u"p1"_s, chosen, bySalon);
        const int dayNumber = w.numberOf(Step::day, store());
        const QDateTime start = at(6, 11);
        // The free times are written straight into the state, which spares the test a load. The
        // slot names no masters but carries a plan with two parts: 60 minutes for the haircut and
        // 45 for the manicure, both from 11:00.
        w.state().slots = mapOf({day(start.date(), {slot(start, {}, true,
                                                         QList<PlanPart>{part(u"cut"_s, u"Бермет"_s, start, start.addSecs(3600)),
                                                                         part(u"nails"_s, u"Анна Ким"_s, start, start.addSecs(2700))})})});
        if (timed)
            w.pickTime(start);
        QCOMPARE(blockNames(w.blocks(store(), now0)), blocks);
        // The visit-mode step carries no number.
        QCOMPARE(w.numberOf(Step::day, store()), dayNumber);
    }

    // ---- totals, rental and services ----

    void totals_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("rentalMinutes"); // 0 none
        QTest::addColumn<int>("duration");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QString>("priceText");
        // Durations and prices simply add up: 60 + 90 = 150 minutes and 1000 + 2500 = 3500, shown
        // with a space between the thousands.
        QTest::addRow("two services") << "cut,color" << 0 << 150 << qint64(3500) << "3 500 сом";
        // No length is set in this row, so the service's minimum of 60 minutes counts. The next
        // row sets 90 minutes, and 600 an hour becomes 600 × 90 / 60 = 900.
        QTest::addRow("hourly at its minimum") << "room" << 0 << 60 << qint64(600) << "600 сом";
        QTest::addRow("hourly for 90 minutes") << "room" << 90 << 90 << qint64(900) << "900 сом";
        QTest::addRow("free service: no price") << "talk" << 0 << 15 << qint64(0) << "";
        QTest::addRow("nothing chosen") << "" << 0 << 0 << qint64(0) << "";
    }
    void totals()
    {
        QFETCH(QString, chosen);
        QFETCH(int, rentalMinutes);
        QFETCH(int, duration);
        QFETCH(qint64, price);
        QFETCH(QString, priceText);
        WizardLogic w = wizard(u"p1"_s, chosen);
        // Zero means the row leaves the length unset, which is a different case from setting a
        // number: the wizard then falls back to the minimum by itself.
        if (rentalMinutes)
            w.state().rentalMinutes = rentalMinutes;
        QCOMPARE(w.totalDuration(), duration);
        QCOMPARE(w.totalPrice(), price);
        const BottomBar bar = w.bottomBar(now0, true);
        QCOMPARE(bar.price, priceText);
        QCOMPARE(bar.duration, QString::number(duration) + u" мин"_s);
        // The summary row depends on a service being chosen, not on there being a price. The free
        // consultation has the row while its price text is empty.
        QCOMPARE(bar.summaryRow, !chosen.isEmpty());
        QCOMPARE(w.bottomBar(now0, false).duration, QString::number(duration) + u" min"_s);
    }

    // The room goes from 60 minutes in steps of 30 up to 120, so the test walks 60, 90, 120 and
    // then presses once more. Each step that changes the length asks for a reload; presses at
    // either end return an empty Effect and change nothing.
    void rentalStepper()
    {
        WizardLogic w = wizard(u"p1"_s, u"room"_s);
        w.pickTime(at(6, 11));
        Stepper s = *w.stepper(true);
        QCOMPARE(s.minutes, 60);
        QVERIFY(!s.canDecrease);
        QVERIFY(s.canIncrease);
        QCOMPARE(s.label, u"Сколько времени · 600 сом"_s);
        QCOMPARE(s.value, u"1 ч"_s);
        QCOMPARE(s.increasedValue, u"1 ч 30 мин"_s);
        // At the minimum the decreased value is the current one, so the label never names a length
        // that cannot be booked.
        QCOMPARE(s.decreasedValue, u"1 ч"_s);
        QCOMPARE(w.stepRental(false), Effect{});
        QCOMPARE(w.stepRental(true), (Effect{true, std::nullopt}));
        // The picked time goes with the old length: a start that is free for one hour need not be
        // free for an hour and a half.
        QVERIFY(!w.state().time);
        QCOMPARE(w.stepRental(true), (Effect{true, std::nullopt}));
        s = *w.stepper(false);
        QCOMPARE(s.minutes, 120);
        QVERIFY(s.canDecrease);
        QVERIFY(!s.canIncrease);
        QCOMPARE(s.label, u"How long · 1 200 сом"_s);
        QCOMPARE(s.value, u"2h"_s);
        QCOMPARE(s.decreasedValue, u"1h 30m"_s);
        // A press past the maximum changes nothing.
        QCOMPARE(w.stepRental(true), Effect{});
        QCOMPARE(w.state().rentalMinutes, std::optional<int>(120));

        // Without a maximum, increase is never disabled.
        WizardLogic hall = wizard(u"p1"_s, u"hall"_s);
        for (int i = 0; i < 30; ++i)
            QCOMPARE(hall.stepRental(true), (Effect{true, std::nullopt}));
        QVERIFY(hall.stepper(true)->canIncrease);
        // The hall starts at its minimum of 60 minutes and takes 30 steps of 60 more, which makes
        // 1860 minutes. No ceiling of the wizard's own is applied when the service names none.
        QCOMPARE(hall.totalDuration(), 60 + 30 * 60);
        QVERIFY(!wizard(u"p1"_s, u"cut"_s).stepper(true));
    }

    void serviceTaps_data()
    {
        QTest::addColumn<QString>("taps");
        QTest::addColumn<QString>("worker"); // "-" none
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("workerAfter");
        // Hourly and regular services never stand together: the tapped one wins and the other kind
        // is removed, in both directions.
        QTest::addRow("hourly replaces two regular ones") << "cut,color,room" << "-" << "room" << "-";
        QTest::addRow("regular replaces the hourly one") << "room,cut" << "-" << "cut" << "-";
        QTest::addRow("a second tap removes") << "cut,color,cut" << "-" << "color" << "-";
        QTest::addRow("the master does both: kept") << "cut,nails" << "Бермет" << "cut,nails" << "Бермет";
        // The manicure alone keeps Бермет, who does it. Adding colouring leaves no master for
        // both, so the chosen one is cleared and the visit goes to whoever is free.
        QTest::addRow("nobody does both: master cleared") << "nails,color" << "Бермет" << "nails,color" << "-";
    }
    void serviceTaps()
    {
        QFETCH(QString, taps);
        QFETCH(QString, worker);
        QFETCH(QString, chosen);
        QFETCH(QString, workerAfter);
        WizardLogic w = wizard(u"p1"_s);
        w.state().worker = text(worker);
        w.state().rentalMinutes = 90;
        for (const QString& id : taps.split(u',')) {
            // The time is picked again before each tap, so every tap in the row is shown to clear
            // it, including the one that removes a service.
            w.pickTime(at(6, 11));
            QVERIFY(w.tapService(service(u"p1"_s, id), store()).reload);
            QVERIFY(!w.state().time);
            QVERIFY(!w.state().rentalMinutes);
        }
        QCOMPARE(idsOf(w.state().chosen), chosen);
        QCOMPARE(w.state().worker, text(workerAfter));
    }

    void serviceTapReveals()
    {
        // The first regular service reveals the master step, or the day without one.
        WizardLogic w = wizard(u"p1"_s);
        QCOMPARE(w.tapService(service(u"p1"_s, u"cut"_s), store()).reveal, std::optional<Step>(Step::master));
        QCOMPARE(w.tapService(service(u"p1"_s, u"color"_s), store()).reveal, std::nullopt);
        WizardLogic lone = wizard(u"one"_s);
        // This place has no staff, so there is no master step to go to and the first service leads
        // straight to the day.
        QCOMPARE(lone.tapService(service(u"one"_s, u"nails"_s), store()).reveal, std::optional<Step>(Step::day));
        WizardLogic hourly = wizard(u"p1"_s);
        QCOMPARE(hourly.tapService(service(u"p1"_s, u"room"_s), store()).reveal, std::nullopt);
        // An hourly service shows its least length, 60 minutes as "от 1 ч", because its real
        // length is set later on the stepper. A regular service shows its fixed duration.
        QCOMPARE(WizardLogic::serviceLine(service(u"p1"_s, u"room"_s), true), u"от 1 ч"_s);
        QCOMPARE(WizardLogic::serviceLine(service(u"p1"_s, u"color"_s), false), u"90 min"_s);
        QCOMPARE(servicePriceText(service(u"p1"_s, u"room"_s), false), u"600 сом / hour"_s);
        QCOMPARE(servicePriceText(service(u"p1"_s, u"talk"_s), true), QString());
    }

    void togetherOrOneByOne_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("mode"); // the state's together
        QTest::addColumn<bool>("togetherChosen");
        QTest::addColumn<bool>("sent");
        // The flag goes out only when two things hold: every chosen service is in the place's
        // togetherServices, and the mode is on. The second row switches the mode off while
        // togetherChosen stays true, so the choice itself is still offered.
        QTest::addRow("two from the list, at once") << "cut,nails" << true << true << true;
        QTest::addRow("two from the list, one by one") << "cut,nails" << false << true << false;
        // The consultation is not in the list of p1, so one listed service is left and there is
        // nothing to do at the same time, although the mode is on.
        QTest::addRow("one from the list") << "cut,talk" << true << false << false;
        QTest::addRow("a single service") << "color" << true << false << false;
        QTest::addRow("hourly") << "room" << true << false << false;
    }
    void togetherOrOneByOne()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, mode);
        QFETCH(bool, togetherChosen);
        QFETCH(bool, sent);
        WizardLogic w = wizard(u"p1"_s, chosen);
        w.pickTime(at(6, 11));
        QCOMPARE(w.setTogether(mode), (Effect{true, std::nullopt}));
        QVERIFY(!w.state().time);
        QCOMPARE(w.togetherChosen(store()), togetherChosen);
        // The load and the order have to carry the same flag. Times found for services done at
        // once would not fit a visit booked one after another, and the other way round.
        const auto load = w.beginLoad(store());
        QVERIFY(load);
        QCOMPARE(load->together, sent);
        w.pickTime(at(6, 11));
        QCOMPARE(w.order(store(), now0).together, sent);
    }

    void visibleServices_data()
    {
        QTest::addColumn<QString>("opened");  // the master the wizard was opened with
        QTest::addColumn<bool>("bySalon");
        QTest::addColumn<QString>("tile");    // "" no tap, "-" Any, else a name
        QTest::addColumn<QString>("visible");
        // Opened from a master's page, the wizard shows only what that master does. The rows below
        // show that a tap on Any or on another master lifts the limit.
        QTest::addRow("from the master page") << "Анна Ким" << false << "" << "cut,color";
        QTest::addRow("then Any") << "Анна Ким" << false << "-" << "cut,color,nails,room,hall,talk";
        QTest::addRow("then another master") << "Анна Ким" << false << "Бермет" << "cut,color,nails,room,hall,talk";
        QTest::addRow("by the place: all") << "Анна Ким" << true << "" << "cut,color,nails,room,hall,talk";
        // A master who lists no services would leave the page empty, so the filter is not applied.
        // An unknown name is treated the same way.
        QTest::addRow("a master who lists none") << "Чолпон" << false << "" << "cut,color,nails,room,hall,talk";
        QTest::addRow("a master unknown here") << "Никто" << false << "" << "cut,color,nails,room,hall,talk";
    }
    void visibleServices()
    {
        QFETCH(QString, opened);
        QFETCH(bool, bySalon);
        QFETCH(QString, tile);
        QFETCH(QString, visible);
        WizardLogic w = wizard(u"p1"_s, {}, bySalon, opened);
        // An empty tile means no tap at all, while "-" is a tap on Any, which text() turns into
        // nullopt.
        if (!tile.isEmpty())
            w.tapMaster(text(tile), store(), now0);
        QCOMPARE(idsOf(w.visibleServices(store())), visible);
    }

    void masterTapKeepsOrDropsServices()
    {
        // Opened from a master's page with a preselected service he does not list: still chosen.
        Opening o;
        o.salon = place(u"p1"_s);
        o.worker = u"Анна Ким"_s;
        o.preselected = service(u"p1"_s, u"nails"_s);
        WizardLogic w(o, now0);
        QCOMPARE(idsOf(w.state().chosen), u"nails"_s);
        // Another master brings all services back and removes none.
        Effect e = w.tapMaster(u"Бермет"_s, store(), now0);
        QCOMPARE(idsOf(w.state().chosen), u"nails"_s);
        // No reload is asked, since the chosen services did not change and the loaded times still
        // hold for them. Only the day step is revealed.
        QCOMPARE(e, (Effect{false, Step::day}));
        // Back to the opening master: what he does not list goes, the time with it.
        w.pickTime(at(6, 11));
        // The slot is free for anyone, so the master alone would not cost the time. It goes
        // because the manicure is removed with the tap, and that changes the set of services.
        w.state().slots = mapOf({day(QDate(2025, 3, 6), {slot(at(6, 11))})});
        e = w.tapMaster(u"Анна Ким"_s, store(), now0);
        QCOMPARE(idsOf(w.state().chosen), QString());
        QVERIFY(!w.state().time);
        // The removal left nothing chosen. The effect still asks for a reload, which is what
        // empties the times, and reveals no step since there is no day to choose yet.
        QCOMPARE(e, (Effect{true, std::nullopt}));

        // Only choice: a place of one service chooses it after the first frame.
        WizardLogic one = wizard(u"one"_s);
        // This place offers the manicure alone, so firstFrame chooses it for the user and asks for
        // its times. With several services onlyChoice gives nothing and the user decides.
        QCOMPARE(one.firstFrame(store()), (Effect{true, std::nullopt}));
        QCOMPARE(idsOf(one.state().chosen), u"nails"_s);
        WizardLogic many = wizard(u"p1"_s);
        QVERIFY(!many.onlyChoice(store()));
    }

    void masterTapAndTheChosenTime_data()
    {
        QTest::addColumn<QString>("workers"); // the slot's free masters
        QTest::addColumn<bool>("planned");
        QTest::addColumn<QString>("tile");    // "-" Any
        QTest::addColumn<bool>("kept");
        // Any fits every slot on offer. A chosen master keeps the time only if the slot names him
        // or names nobody, and a slot with a plan never fits one master, because the plan has
        // already assigned its own.
        QTest::addRow("Any keeps a free time") << "Бермет" << false << "-" << true;
        QTest::addRow("Any keeps a planned time") << "" << true << "-" << true;
        QTest::addRow("the master is free") << "Анна Ким,Бермет" << false << "Анна Ким" << true;
        QTest::addRow("anyone is free") << "" << false << "Анна Ким" << true;
        QTest::addRow("only others are free") << "Бермет" << false << "Анна Ким" << false;
        QTest::addRow("a planned time") << "" << true << "Анна Ким" << false;
    }
    void masterTapAndTheChosenTime()
    {
        QFETCH(QString, workers);
        QFETCH(bool, planned);
        QFETCH(QString, tile);
        QFETCH(bool, kept);
        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        const QDateTime t = at(6, 11);
        std::optional<QList<PlanPart>> plan;
        if (planned)
            plan = QList<PlanPart>{part(u"cut"_s, u"Бермет"_s, t, t.addSecs(3600))};
        w.state().slots = mapOf({day(t.date(), {slot(t, workers.split(u',', Qt::SkipEmptyParts), true, plan)})});
        w.pickTime(t);
        const Effect e = w.tapMaster(text(tile), store(), now0);
        QCOMPARE(w.state().time.has_value(), kept);
        // A tap on a master does not load again: the slots already name who is free, so the wizard
        // filters what it has. The time step is kept or cleared on that basis alone.
        QVERIFY(!e.reload);
        QCOMPARE(e.reveal, std::optional<Step>(Step::day));
        // The master page's choose action sets the worker and nothing else.
        w.pickTime(t);
        w.chooseMaster(u"Бермет"_s);
        QCOMPARE(w.state().worker, std::optional<QString>(u"Бермет"_s));
        QCOMPARE(w.state().time, std::optional<QDateTime>(t));
        QCOMPARE(idsOf(w.state().chosen), u"cut"_s);
    }

    void branchSwitch_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QString>("workerAfter");
        // Masters are matched by name across branches. The Анна Ким of p2 is a different record,
        // w4 and not w1, yet the choice is kept.
        QTest::addRow("the branch has a master of that name") << "Анна Ким" << "Анна Ким";
        QTest::addRow("it has not") << "Бермет" << "-";
        QTest::addRow("any master") << "-" << "-";
    }
    void branchSwitch()
    {
        QFETCH(QString, worker);
        QFETCH(QString, workerAfter);
        // Chosen in an order unlike the branch's own. p2 offers the manicure and then the haircut
        // and no colouring, so "color,nails,cut" becomes "nails,cut" after the switch.
        WizardLogic w = wizard(u"p1"_s, u"color,nails,cut"_s);
        w.state().worker = text(worker);
        w.state().slots = mapOf({day(QDate(2025, 3, 6), {slot(at(6, 11))})});
        w.pickTime(at(6, 11));
        // The network n1 has three places, but p3 is closed and is not offered.
        QCOMPARE(w.branchList(store()).size(), 2);
        QCOMPARE(w.pickBranch(place(u"p2"_s), store()), (Effect{true, std::nullopt}));
        // The branch's services with the old ids, in the branch's order.
        QCOMPARE(idsOf(w.state().chosen), u"nails,cut"_s);
        QCOMPARE(w.salon(store()).id, u"p2"_s);
        QCOMPARE(w.state().worker, text(workerAfter));
        QVERIFY(!w.state().time);
        QVERIFY(w.state().slots.isEmpty());
        // The emptied slots show the placeholder while the branch loads.
        const auto load = w.beginLoad(store());
        QCOMPARE(load->salon.id, u"p2"_s);
        QCOMPARE(w.timeContent(now0), TimeContent::placeholder);
    }

    void clientStep()
    {
        WizardLogic w = wizard(u"p1"_s, u"cut"_s, true);
        // Reads the suggestions afresh on each call, so the same lambda shows the effect of each
        // change to the typed name.
        auto names = [&] {
            QStringList out;
            for (const Suggestion& s : w.suggestions(store()))
                out.append(s.name);
            return out.join(u'|');
        };
        // Newest first, one per phone (by digits), at most 6, only the own place's clients.
        QCOMPARE(names(), u"Анна С.|Жанна|Иван|Клиент 5|Клиент 4|Клиент 3"_s);
        // The typed text is trimmed and compared without case, anywhere in the name: " АН " finds
        // Анна С., Жанна and Иван. The clients named "Клиент" have no such letters in a row and
        // drop out.
        w.state().name = u" АН "_s;
        QCOMPARE(names(), u"Анна С.|Жанна|Иван"_s);
        // A name typed exactly as stored needs no suggestion. That comparison minds the case, so
        // "жанна" still offers the stored spelling, and picking it puts the proper name and the
        // phone into the state.
        w.state().name = u"Жанна"_s;
        QCOMPARE(names(), QString());
        w.state().name = u"жанна"_s;
        QCOMPARE(names(), u"Жанна"_s);
        w.pickSuggestion(w.suggestions(store()).first());
        QCOMPARE(w.state().name, u"Жанна"_s);
        QCOMPARE(w.state().phone, u"0555222222"_s);
        QCOMPARE(w.stepTitle(Step::client, store(), false), u"Client"_s);
        QCOMPARE(w.stepTitle(Step::branch, store(), true), u"Филиал"_s);
    }

    void masterStep()
    {
        WizardLogic w = wizard(u"p1"_s);
        QList<MasterTile> tiles = w.masterTiles(store(), true);
        // Everyone who does one of the place's services.
        QCOMPARE(tiles.size(), 3);
        // The Any tile comes first and has no name, which is what a tap passes on as no master.
        // Чолпон lists no services and so gets no tile; Анна Ким and Бермет make up the three.
        QCOMPARE(tiles.at(0).label, u"Любой"_s);
        QCOMPARE(tiles.at(0).subtitle, u"кто свободен"_s);
        QVERIFY(tiles.at(0).selected);
        QVERIFY(!tiles.at(0).name);
        QCOMPARE(tiles.at(1).name, std::optional<QString>(u"Анна Ким"_s));
        // The label is the first name only, while name keeps the full one. The full name is what
        // the wizard stores and sends, so the two must not be swapped.
        QCOMPARE(tiles.at(1).label, u"Анна"_s);
        // Two reviews of 5 and 4 stars give 4.5. Бермет has no reviews, so her tile lists her
        // services instead.
        QCOMPARE(tiles.at(1).subtitle, u"★ 4.5 · 2"_s);
        QCOMPARE(tiles.at(1).accessibleLabel, u"Анна, ★ 4.5 · 2"_s);
        QCOMPARE(tiles.at(2).subtitle, u"Маникюр, Стрижка"_s);
        QCOMPARE(w.mastersCaption(true), QString());

        w.tapService(service(u"p1"_s, u"cut"_s), store());
        w.tapService(service(u"p1"_s, u"color"_s), store());
        w.tapMaster(u"Анна Ким"_s, store(), now0);
        tiles = w.masterTiles(store(), false);
        // With both services chosen only Анна Ким does them all, so Any and her tile are left.
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles.at(0).subtitle, u"first free"_s);
        QVERIFY(!tiles.at(0).selected && tiles.at(1).selected);
        QCOMPARE(w.mastersCaption(true), u"Мастера, которые делают: Стрижка, Окрашивание"_s);
        // The titles of services come from the data and stay as they are in English; only the
        // words around them change.
        QCOMPARE(w.mastersCaption(false), u"Masters who do: Стрижка, Окрашивание"_s);
        QCOMPARE(w.stepTitle(Step::master, store(), true), Industry::beauty().specialist);
        QCOMPARE(w.stepTitle(Step::master, store(), false), u"Specialist"_s);
        QCOMPARE(wizard(u"clinic"_s).stepTitle(Step::master, store(), true), Industry::dental().specialist);
    }

    // ---- free times ----

    void freeTest_data()
    {
        QTest::addColumn<QString>("workers");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("planned");
        QTest::addColumn<int>("startHour");
        QTest::addColumn<QString>("master"); // "-" Any
        QTest::addColumn<bool>("free");
        QTest::addRow("lists the master") << "Анна Ким,Бермет" << true << false << 12 << "Анна Ким" << true;
        // A slot that names nobody is open to every master. One that names some is open only to
        // those, as the rows around this one show.
        QTest::addRow("lists nobody") << "" << true << false << 12 << "Анна Ким" << true;
        QTest::addRow("names only others") << "Бермет" << true << false << 12 << "Анна Ким" << false;
        QTest::addRow("lists the master last of several")
            << "Бермет,Айгерим,Жанна,Анна Ким" << true << false << 12 << "Анна Ким" << true;
        // The whole name has to match, letter case included. A longer name, the first name alone
        // and the same name in small letters all fail.
        QTest::addRow("names only ones alike") << "Анна Кимова,Анна,анна ким" << true << false << 12 << "Анна Ким"
                                               << false;
        QTest::addRow("has a plan") << "" << true << true << 12 << "Анна Ким" << false;
        QTest::addRow("others, Any") << "Бермет" << true << false << 12 << "-" << true;
        QTest::addRow("a plan, Any") << "" << true << true << 12 << "-" << true;
        QTest::addRow("not available") << "" << false << false << 12 << "-" << false;
        // now0 is 10:00 and the slot starts at 10:00, so a start equal to now is already too late.
        // Only later starts are free.
        QTest::addRow("already started") << "" << true << false << 10 << "-" << false;
        QTest::addRow("earlier today") << "" << true << false << 9 << "-" << false;
    }
    void freeTest()
    {
        QFETCH(QString, workers);
        QFETCH(bool, available);
        QFETCH(bool, planned);
        QFETCH(int, startHour);
        QFETCH(QString, master);
        QFETCH(bool, free);
        const QDateTime t = at(5, startHour);
        std::optional<QList<PlanPart>> plan;
        // An empty plan is enough here: what counts is that the slot has one, not what is in it.
        if (planned)
            plan = QList<PlanPart>{};
        const SlotsMap m = mapOf({day(t.date(), {slot(t, workers.split(u',', Qt::SkipEmptyParts), available, plan)})});
        QCOMPARE(freeSlots(m, t, text(master), now0).size(), free ? 1 : 0);
        // A day not loaded has nothing free.
        QVERIFY(freeSlots(m, t.addDays(1), text(master), now0).isEmpty());

        // The wizard's own reading, kept per master, gives the same and follows a new load.
        WizardLogic w = wizard(u"p1"_s);
        w.state().worker = text(master);
        w.state().slots = m;
        // Asked twice on purpose. The second answer may come from the reading the wizard keeps,
        // and it must equal the first.
        QCOMPARE(w.free(t, now0).size(), free ? 1 : 0);
        QCOMPARE(w.free(t, now0).size(), free ? 1 : 0);
        QVERIFY(w.free(t.addDays(1), now0).isEmpty());
        // The slots are replaced behind the wizard's back, so its kept reading has to notice. The
        // new slot is open to anyone, so the result now depends on the hour alone: 12:00 is free,
        // while 10:00 and 9:00 are not.
        w.state().slots = mapOf({day(t.date(), {slot(t, {}, true, std::nullopt)})});
        QCOMPARE(w.free(t, now0).size(), startHour > 10 ? 1 : 0);
    }

    void dayChips()
    {
        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        // Four kinds of day in one map: today with three slots, the 6th with one that is taken,
        // the 8th closed, and the 7th left out. A closed or full day counts 0, but the missing one
        // has no count at all and must not look fully booked.
        w.state().slots = mapOf({day(QDate(2025, 3, 5), {slot(at(5, 9)), slot(at(5, 12)), slot(at(5, 13), {u"Бермет"_s})}),
                                 day(QDate(2025, 3, 6), {slot(at(6, 12), {}, false)}),
                                 day(QDate(2025, 3, 8), {}, true)});
        // The tapped value has hours in it, yet the chip of the 6th is the selected one, so the
        // day is taken from the date.
        w.tapDay(at(6, 15));
        QList<DayChip> chips = w.dayChips(now0, true);
        QCOMPARE(chips.size(), 30);
        QCOMPARE(chips.first().day, at(5, 0));
        // Thirty chips count today in: March 5 plus 29 days is April 3.
        QCOMPARE(chips.last().day, at(3, 0, 0, 4));
        // Today: two free (the one at 09:00 has passed).
        QCOMPARE(chips.at(0).free, std::optional<int>(2));
        QCOMPARE(chips.at(0).sub, u"2"_s);
        QVERIFY(!chips.at(0).muted);
        QCOMPARE(chips.at(0).accessibleValue, u"свободных окон: 2"_s);
        QVERIFY(!chips.at(0).selected && chips.at(1).selected);
        QCOMPARE(chips.at(1).free, std::optional<int>(0));
        QCOMPARE(chips.at(1).sub, u"—"_s);
        QVERIFY(chips.at(1).muted);
        QCOMPARE(chips.at(1).accessibleValue, u"всё занято"_s);
        // Not sent: no count.
        QVERIFY(!chips.at(2).free);
        QCOMPARE(chips.at(2).sub, QString());
        QVERIFY(!chips.at(2).muted);
        QCOMPARE(chips.at(2).accessibleValue, QString());
        QCOMPARE(chips.at(3).free, std::optional<int>(0));
        // With a master chosen the count follows him.
        w.state().worker = u"Анна Ким"_s;
        chips = w.dayChips(now0, false);
        // For Анна Ким the 12:00 slot counts, as it names nobody, and the 13:00 one does not, as
        // it names only Бермет. The 09:00 slot is past, which leaves 1.
        QCOMPARE(chips.at(0).free, std::optional<int>(1));
        QCOMPARE(chips.at(0).accessibleValue, u"1 free"_s);
        QCOMPARE(chips.at(1).accessibleValue, u"fully booked"_s);
    }

    void nextFreeDay_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QList<QDate>>("freeDays");
        QTest::addColumn<QDate>("expected"); // null: none
        QTest::addRow("across a month end") << QByteArray("Asia/Bishkek") << QDate(2025, 3, 30) << QDate(2025, 3, 31)
                                            << QList<QDate>{QDate(2025, 3, 31), QDate(2025, 4, 1)} << QDate(2025, 4, 1);
        // The shown day is skipped even when it has free times, since the button leads to another
        // day. With nothing else free there is no answer.
        QTest::addRow("never the shown day") << QByteArray("Asia/Bishkek") << QDate(2025, 3, 5) << QDate(2025, 3, 5)
                                             << QList<QDate>{QDate(2025, 3, 5)} << QDate();
        // The search covers the same 30 days as the chips: from March 5 the last is April 3. A
        // free time on April 4, in the next row, is not found, because no chip could show it.
        QTest::addRow("the last of the 30 days") << QByteArray("Asia/Bishkek") << QDate(2025, 3, 5) << QDate(2025, 3, 5)
                                                 << QList<QDate>{QDate(2025, 4, 3)} << QDate(2025, 4, 3);
        QTest::addRow("beyond the 30 days") << QByteArray("Asia/Bishkek") << QDate(2025, 3, 5) << QDate(2025, 3, 5)
                                            << QList<QDate>{QDate(2025, 4, 4)} << QDate();
        // The 26th has 25 hours: 24-hour steps would look at the 26th twice and land on the shown 27th.
        QTest::addRow("clocks go back") << QByteArray("Europe/Berlin") << QDate(2025, 10, 25) << QDate(2025, 10, 27)
                                        << QList<QDate>{QDate(2025, 10, 27), QDate(2025, 10, 28)} << QDate(2025, 10, 28);
        // March 30 has 23 hours in Berlin. Adding 48 hours to midnight on the 29th gives 01:00 on
        // the 31st, which is no longer the start of a day, so days have to be added by the
        // calendar.
        QTest::addRow("clocks go forward") << QByteArray("Europe/Berlin") << QDate(2025, 3, 29) << QDate(2025, 3, 30)
                                           << QList<QDate>{QDate(2025, 3, 30), QDate(2025, 3, 31)} << QDate(2025, 3, 31);
    }
    void nextFreeDay()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        QFETCH(QDate, shown);
        QFETCH(QList<QDate>, freeDays);
        QFETCH(QDate, expected);
        // Created before the other values, because the QDateTime objects below are local times and
        // have to be read in the zone of the row.
        const LocalZone local(zone.constData());
        const QDateTime now(today, QTime(8, 0));
        QList<SlotsDay> days;
        // Every free time is at 18:00 while now is 08:00, so a slot of today is still ahead and
        // the row tests the choice of the day alone.
        for (const QDate& d : freeDays)
            days.append(day(d, {slot(QDateTime(d, QTime(18, 0)))}));
        const SlotsMap m = mapOf(days);
        const auto found = nextFree(m, shown.startOfDay(), std::nullopt, now);
        QCOMPARE(found.has_value(), expected.isValid());
        if (found)
            QCOMPARE(*found, QDateTime(expected, QTime(18, 0)));
        // The 30 chips are 30 consecutive calendar days, each at its midnight.
        const QList<QDateTime> chips = chipDays(now);
        QCOMPARE(chips.size(), 30);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(chips.at(i).date(), today.addDays(i));
            QCOMPARE(chips.at(i).time(), QTime(0, 0));
        }
    }

    void timeGroups_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("group");
        QTest::addRow("11:45") << QTime(11, 45) << int(TimeGroup::morning);
        // The bounds belong to the later group: 12:00 is already afternoon and 17:00 already
        // evening, while 16:59 is not. Midnight counts as morning.
        QTest::addRow("12:00") << QTime(12, 0) << int(TimeGroup::afternoon);
        QTest::addRow("16:59") << QTime(16, 59) << int(TimeGroup::afternoon);
        QTest::addRow("17:00") << QTime(17, 0) << int(TimeGroup::evening);
        QTest::addRow("00:00") << QTime(0, 0) << int(TimeGroup::morning);
    }
    void timeGroups()
    {
        QFETCH(QTime, start);
        QFETCH(int, group);
        QCOMPARE(int(groupOf(QDateTime(QDate(2025, 3, 6), start))), group);
    }

    void timeStep()
    {
        const QList<Slot> free{slot(at(6, 9)), slot(at(6, 18)), slot(at(6, 19))};
        const QList<SlotGroup> groups = groupedSlots(free);
        // Three starts make two groups: 9:00 in the morning, 18:00 and 19:00 in the evening.
        // groupedSlots leaves out the empty afternoon, unlike timeGrid, which keeps all three
        // groups.
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).group, TimeGroup::morning);
        QCOMPARE(groups.at(1).slots.size(), 2);
        QCOMPARE(groupName(TimeGroup::afternoon, true), u"День"_s);
        QCOMPARE(groupName(TimeGroup::evening, false), u"Evening"_s);

        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        const auto first = w.beginLoad(store());
        QVERIFY(first);
        QCOMPARE(w.timeContent(now0), TimeContent::placeholder);
        // nullopt stands for a failed load. applyLoad still returns true, because its answer tells
        // whether the load was the newest one, not whether it went well.
        QVERIFY(w.applyLoad(first->number, std::nullopt, now0));
        QCOMPARE(w.timeContent(now0), TimeContent::failed);
        // Retry shows the placeholder again.
        const auto retry = w.beginLoad(store());
        QCOMPARE(w.timeContent(now0), TimeContent::placeholder);
        w.applyLoad(retry->number, QList<SlotsDay>{day(QDate(2025, 3, 5), {}, true), day(QDate(2025, 3, 7), {slot(at(7, 12))})},
                    now0);
        QCOMPARE(w.timeContent(now0), TimeContent::times);
        // The wizard stood on today, which is closed, so the load moved it to the 7th, the first
        // day with a free time.
        QCOMPARE(w.state().day, at(7, 0));
        w.tapDay(at(5, 0));
        // A closed day and a full one look different to the user, though neither has a free time.
        // The 6th, which the server did not send, is shown as fully booked below.
        QCOMPARE(w.timeContent(now0), TimeContent::closed);
        QCOMPARE(w.nearest(now0), std::optional<QDateTime>(at(7, 12)));
        QCOMPARE(w.nearestLabel(now0, true), u"Ближайшее: 7 марта, 12:00"_s);
        w.tapDay(at(6, 0));
        QCOMPARE(w.timeContent(now0), TimeContent::fullyBooked);
        // Picking the nearest time also moves the shown day to the 7th. There is no other free
        // day, so the label is then empty.
        w.pickTime(*w.nearest(now0));
        QCOMPARE(w.state().day, at(7, 0));
        QCOMPARE(w.nearestLabel(now0, false), QString());
        // A day chip clears a time on another day and reveals the time step.
        QCOMPARE(w.tapDay(at(6, 0)), (Effect{false, Step::time}));
        QVERIFY(!w.state().time);
        w.pickTime(at(7, 12));
        w.tapDay(at(7, 0));
        QVERIFY(w.state().time);

        // Mixed days and the chip badge.
        const QList<PlanPart> plan{part(u"cut"_s, u"Анна Ким"_s, at(6, 12), at(6, 13)),
                                   part(u"nails"_s, u"Бермет"_s, at(6, 12), at(6, 13)),
                                   part(u"color"_s, u"Анна Ким"_s, at(6, 13), at(6, 14))};
        // A day is mixed when some of its free slots have a plan and some have none. With plans
        // alone there is nothing to tell apart, so it is not.
        QVERIFY(isMixedDay({slot(at(6, 9)), slot(at(6, 12), {}, true, plan)}));
        QVERIFY(!isMixedDay({slot(at(6, 12), {}, true, plan)}));
        // Masters are counted by name and not by part: three parts, two of them with Анна Ким,
        // make 2. A part without a name adds nobody.
        QCOMPARE(planMasters(plan), 2);
        QCOMPARE(planMasters({part(u"cut"_s, QString(), at(6, 12), at(6, 13))}), 0);
    }

    // The time grid as the page shows it: the groups in order with their names, each chip its clock
    // time, the start it picks, what it reads and the masters' badge (only on a day of mixed slots).
    void timeGrid_data()
    {
        const QList<PlanPart> plan{part(u"cut"_s, u"Анна Ким"_s, at(6, 12), at(6, 13)),
                                   part(u"nails"_s, u"Бермет"_s, at(6, 12), at(6, 13))};
        QTest::addColumn<QList<Slot>>("free");
        QTest::addColumn<bool>("ru");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QList<int>>("badges");
        QTest::addRow("morning and evening, ru")
            << QList<Slot>{slot(at(6, 9)), slot(at(6, 9, 30)), slot(at(6, 18))} << true
            << QStringList{u"Утро"_s, u"День"_s, u"Вечер"_s}
            << QStringList{u"Утро, 09:00"_s, u"Утро, 09:30"_s, u"Вечер, 18:00"_s} << QList<int>{0, 0, 0};
        QTest::addRow("afternoon, en") << QList<Slot>{slot(at(6, 12))} << false
                                       << QStringList{u"Morning"_s, u"Afternoon"_s, u"Evening"_s}
                                       << QStringList{u"Afternoon, 12:00"_s} << QList<int>{0};
        // The slot at 9:00 has no plan and the one at 12:00 has two masters, so the day is mixed
        // and the second chip gets the badge 2. In the next row the same plan stands alone and the
        // badge is 0.
        QTest::addRow("mixed day: the plan's chip carries its masters")
            << QList<Slot>{slot(at(6, 9)), slot(at(6, 12), {}, true, plan)} << true
            << QStringList{u"Утро"_s, u"День"_s, u"Вечер"_s}
            << QStringList{u"Утро, 09:00"_s, u"День, 12:00"_s} << QList<int>{0, 2};
        QTest::addRow("plans only: no badge") << QList<Slot>{slot(at(6, 12), {}, true, plan)} << true
                                              << QStringList{u"Утро"_s, u"День"_s, u"Вечер"_s}
                                              << QStringList{u"День, 12:00"_s} << QList<int>{0};
        QTest::addRow("none") << QList<Slot>{} << true << QStringList{u"Утро"_s, u"День"_s, u"Вечер"_s}
                              << QStringList{} << QList<int>{};
    }
    void timeGrid()
    {
        QFETCH(QList<Slot>, free);
        QFETCH(bool, ru);
        QFETCH(QStringList, names);
        QFETCH(QStringList, read);
        QFETCH(QList<int>, badges);
        // The qualifier is needed: inside the class the plain name finds this test method and
        // hides the function under test.
        const TimeGrid grid = booking::timeGrid(free, ru);
        QStringList gotNames;
        QStringList gotRead;
        QList<int> gotBadges;
        QList<QDateTime> starts;
        for (const TimeGrid::Group& g : grid.groups) {
            gotNames << g.name;
            for (const TimeGrid::Chip& c : g.chips) {
                QCOMPARE(c.label, timeText(c.start));
                gotRead << c.accessibleName;
                gotBadges << c.masters;
                starts << c.start;
            }
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotRead, read);
        QCOMPARE(gotBadges, badges);
        QList<QDateTime> expected;
        for (const Slot& s : free)
            expected << s.startAt;
        // Regrouping must not lose, double or reorder a start: read group by group, the chips give
        // back the input list.
        QCOMPARE(starts, expected);
        // The empty groups are there, with no chips.
        for (const TimeGrid::Group& g : grid.groups)
            QCOMPARE(g.shown, !g.chips.isEmpty());
        QVERIFY(booking::timeGrid(free, ru) == grid);
    }

    void loading()
    {
        // An opening start the server does not list is cleared; the day stays while it has free times.
        Opening o;
        o.salon = place(u"p1"_s);
        o.preselected = service(u"p1"_s, u"cut"_s);
        o.start = at(6, 11);
        WizardLogic w(o, now0);
        // Each beginLoad gives the load a number, and applyLoad takes the answer only under the
        // newest one. The number has to travel with the request, as here.
        auto load = w.beginLoad(store());
        QVERIFY(w.state().loading);
        // The server lists 12:00 and not the 11:00 the wizard was opened with, so the time is
        // cleared. The day still has a free time and is not moved.
        QVERIFY(w.applyLoad(load->number, QList<SlotsDay>{day(QDate(2025, 3, 6), {slot(at(6, 12))})}, now0));
        QVERIFY(!w.state().loading && !w.state().loadFailed);
        QVERIFY(!w.state().time);
        QCOMPARE(w.state().day, at(6, 0));

        // Without a free time that day, the next day with one is shown.
        load = w.beginLoad(store());
        // The 9th comes twice in one answer, and the 6th comes without times. The wizard leaves
        // the empty day and lands on the 9th.
        QVERIFY(w.applyLoad(load->number, QList<SlotsDay>{day(QDate(2025, 3, 6), {}), day(QDate(2025, 3, 9), {slot(at(9, 12))}),
                                                          day(QDate(2025, 3, 9), {slot(at(9, 15))})},
                            now0));
        QCOMPARE(w.state().day, at(9, 0));
        // A later day of the same date replaces the earlier one.
        QCOMPARE(w.state().slots.value(u"2025-03-09"_s).slots.first().startAt, at(9, 15));

        // A free start stays chosen.
        w.pickTime(at(9, 15));
        load = w.beginLoad(store());
        QVERIFY(w.applyLoad(load->number, QList<SlotsDay>{day(QDate(2025, 3, 9), {slot(at(9, 15))})}, now0));
        QCOMPARE(w.state().time, std::optional<QDateTime>(at(9, 15)));

        // Only the newest load applies.
        const auto older = w.beginLoad(store());
        // Two loads are under way and the second is answered first. The failure of the first then
        // arrives late and is turned away, so it can neither mark the page as failed nor empty the
        // times.
        const auto newer = w.beginLoad(store());
        QVERIFY(w.applyLoad(newer->number, QList<SlotsDay>{day(QDate(2025, 3, 9), {slot(at(9, 15))})}, now0));
        QVERIFY(!w.applyLoad(older->number, std::nullopt, now0));
        QVERIFY(!w.state().loadFailed);
        QCOMPARE(w.state().slots.size(), 1);

        // Nothing chosen: nothing asked, the times are emptied, and a load in flight is outdated.
        const auto inFlight = w.beginLoad(store());
        // A second tap on the only service removes it. With nothing chosen beginLoad returns no
        // request, but it still empties the times and makes the load in flight outdated, so its
        // answer cannot bring times back for a service no longer chosen.
        w.tapService(service(u"p1"_s, u"cut"_s), store());
        QVERIFY(!w.beginLoad(store()));
        QVERIFY(w.state().slots.isEmpty());
        QVERIFY(!w.state().loading);
        QVERIFY(!w.applyLoad(inFlight->number, QList<SlotsDay>{day(QDate(2025, 3, 9), {slot(at(9, 15))})}, now0));

        // A rental is asked for its minimum until the stepper moves.
        WizardLogic r = wizard(u"p1"_s, u"room"_s);
        load = r.beginLoad(store());
        QCOMPARE(load->minutes, std::optional<int>(60));
        // beginLoad writes the minimum into the state as well as into the request, so the length
        // asked about and the length booked later are the same.
        QCOMPARE(r.state().rentalMinutes, std::optional<int>(60));
        QCOMPARE(idsOf(load->services), u"room"_s);
        QVERIFY(!wizard(u"p1"_s, u"cut"_s).beginLoad(store())->minutes);
    }

    void planBar_data()
    {
        QTest::addColumn<QList<int>>("parts"); // start and end minutes after 12:00, pairs
        QTest::addColumn<QList<qreal>>("xs");
        QTest::addColumn<QList<qreal>>("widths");
        QTest::addColumn<bool>("atOnce");
        // The track is 90 px wide and the whole visit lasts 60 minutes, so a minute is 1.5 px: 60
        // minutes fill 90 px and 30 minutes take 45. Both parts start at 0 because they begin
        // together.
        QTest::addRow("together") << QList<int>{0, 60, 0, 30} << QList<qreal>{0, 0} << QList<qreal>{90, 45} << true;
        QTest::addRow("one after another") << QList<int>{0, 60, 60, 90} << QList<qreal>{0, 60} << QList<qreal>{60, 30}
                                           << false;
        // A 2-minute part gets 6 px; its start is clamped so it ends at the track's end.
        QTest::addRow("a very short last part") << QList<int>{0, 178, 178, 180} << QList<qreal>{0, 84}
                                                << QList<qreal>{89, 6} << false;
        // At half a pixel a minute the first part would be 0.5 px wide and is raised to 6. The
        // next one keeps its true start at 0.5 and its width of 179 × 0.5 = 89.5, so the bar still
        // ends at 90 and the two overlap a little.
        QTest::addRow("a very short first part") << QList<int>{0, 1, 1, 180} << QList<qreal>{0, 0.5}
                                                 << QList<qreal>{6, 89.5} << false;
    }
    void planBar()
    {
        QFETCH(QList<int>, parts);
        QFETCH(QList<qreal>, xs);
        QFETCH(QList<qreal>, widths);
        QFETCH(bool, atOnce);
        const QDateTime noon = at(6, 12);
        QList<PlanPart> plan;
        for (qsizetype i = 0; i < parts.size(); i += 2) {
            // Only the first part uses an id from the catalogue. The others use "gone", which no
            // service has, so their row keeps its place and its segment but shows no title.
            plan.append(part(i == 0 ? u"cut"_s : u"gone"_s, i == 0 ? u"Анна Ким"_s : u"Бермет"_s,
                             noon.addSecs(parts.at(i) * 60), noon.addSecs(parts.at(i + 1) * 60)));
        }
        const PlanCard card = planCard(plan, store().services(), true);
        QCOMPARE(card.start, noon);
        for (qsizetype i = 0; i < card.rows.size(); ++i) {
            QCOMPARE(card.rows.at(i).segment.x, xs.at(i));
            QCOMPARE(card.rows.at(i).segment.width, widths.at(i));
            QVERIFY(card.rows.at(i).segment.x + card.rows.at(i).segment.width <= planTrack);
        }
        // The caption is chosen by whether parts overlap in time. Parts that only touch, one
        // ending at 60 and the next starting there, count as one after another.
        QCOMPARE(card.caption, atOnce ? u"Мастера работают одновременно. Каждый делает только свои услуги."_s
                                      : u"Одна услуга за другой у свободных мастеров."_s);
        // Titles come from the catalogue; unknown ids are dropped.
        QCOMPARE(card.rows.at(0).titles, u"Стрижка"_s);
        QCOMPARE(card.rows.at(1).titles, QString());
        QCOMPARE(card.rows.at(0).line, u"Анна · 12:00–"_s + timeText(plan.at(0).endAt));
        QCOMPARE(card.times, u"12:00–"_s + timeText(card.end));
        QCOMPARE(planCard(plan, {}, false).caption,
                 atOnce ? u"Masters work at once, each on their own services."_s
                        : u"One service after another with free masters."_s);
    }

    // ---- the bar and submission ----

    void canSubmit_data()
    {
        QTest::addColumn<bool>("bySalon");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("minutesAhead"); // 0 no time
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("submitting");
        QTest::addColumn<bool>("can");
        // A client booking needs no typed name or phone, as these come from the account. Only a
        // booking by the place checks the two fields.
        QTest::addRow("client, all set") << false << "cut" << 60 << "" << "" << false << true;
        QTest::addRow("no service") << false << "" << 60 << "" << "" << false << false;
        QTest::addRow("no time") << false << "cut" << 0 << "" << "" << false << false;
        QTest::addRow("a time that has passed") << false << "cut" << -1 << "" << "" << false << false;
        QTest::addRow("submitting") << false << "cut" << 60 << "" << "" << true << false;
        // Phones are judged by their digits: "55 12 34" has six and passes, while "+1-23-45" in
        // the last row has five and fails, however many signs surround them.
        QTest::addRow("by the place, all set") << true << "cut" << 60 << "Жанна" << "55 12 34" << false << true;
        QTest::addRow("by the place, blank name") << true << "cut" << 60 << "  " << "0555222222" << false << false;
        QTest::addRow("by the place, 5 digits") << true << "cut" << 60 << "Жанна" << "+1-23-45" << false << false;
    }
    void canSubmit()
    {
        QFETCH(bool, bySalon);
        QFETCH(QString, chosen);
        QFETCH(int, minutesAhead);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(bool, submitting);
        QFETCH(bool, can);
        WizardLogic w = wizard(u"p1"_s, chosen, bySalon);
        // Zero means no time is picked. The value -1 picks one a minute ago, which the wizard
        // accepts as a choice but will not submit.
        if (minutesAhead)
            w.pickTime(now0.addSecs(minutesAhead * 60));
        w.state().name = name;
        w.state().phone = phone;
        w.state().submitting = submitting;
        QCOMPARE(w.canSubmit(now0), can);
        QCOMPARE(w.bottomBar(now0, true).enabled, can);
        QCOMPARE(w.bottomBar(now0, true).busy, submitting);
        // The time passes while the page is open.
        QVERIFY(!w.canSubmit(now0.addSecs(3 * 3600)));
    }

    void submission_data()
    {
        QTest::addColumn<bool>("bySalon");
        QTest::addColumn<QString>("worker"); // the chosen master, "-" Any
        QTest::addColumn<bool>("planned");
        QTest::addColumn<QString>("sentWorker");
        // With Any chosen the order names the first master of the slot's list, so that list's
        // order decides who gets the booking. A slot with a plan sends no master, since its parts
        // already name them.
        QTest::addRow("Any: the slot's first master") << false << "-" << false << "Бермет";
        QTest::addRow("a chosen master") << false << "Анна Ким" << false << "Анна Ким";
        QTest::addRow("a plan: none") << false << "-" << true << "-";
        QTest::addRow("by the place") << true << "-" << false << "Бермет";
    }
    void submission()
    {
        QFETCH(bool, bySalon);
        QFETCH(QString, worker);
        QFETCH(bool, planned);
        QFETCH(QString, sentWorker);
        WizardLogic w = wizard(u"p1"_s, u"cut"_s, bySalon);
        const QDateTime t = at(6, 11);
        std::optional<QList<PlanPart>> plan;
        if (planned)
            plan = QList<PlanPart>{part(u"cut"_s, u"Анна Ким"_s, t, t.addSecs(3600))};
        // Бермет stands first and Анна Ким second, so the Any rows and the row with a chosen
        // master give different names and cannot pass by chance.
        w.state().slots = mapOf({day(t.date(), {slot(t, {u"Бермет"_s, u"Анна Ким"_s}, true, plan)})});
        w.state().worker = text(worker);
        w.pickTime(t);
        w.state().name = u"  Жанна "_s;
        w.state().phone = u" 0555 222 222 "_s;
        w.editPromo(u" ab1 "_s);
        const BookingOrder o = w.order(store(), now0);
        QCOMPARE(o.bySalon, bySalon);
        QCOMPARE(o.worker, text(sentWorker));
        // Name and phone come from the signed-in account for a client booking, here the director's
        // own, even though the fields were filled in. A booking by the place takes the typed ones,
        // trimmed.
        QCOMPARE(o.clientName, bySalon ? u"Жанна"_s : u"Айгуль"_s);
        QCOMPARE(o.clientPhone, bySalon ? u"0555 222 222"_s : store().account()->phone);
        // The order sends the code trimmed and in capitals, " ab1 " as "AB1". The place sends
        // none, though the state holds one.
        QCOMPARE(o.promoCode, bySalon ? std::nullopt : std::optional<QString>(u"AB1"_s));
        QCOMPARE(o.salonId, u"p1"_s);
        QCOMPARE(o.salonName, u"Салон"_s);
        QCOMPARE(o.start, t);
        QCOMPARE(idsOf(o.services), u"cut"_s);
        QVERIFY(!o.rentalMinutes);
        QVERIFY(!o.together);
        // The quote goes as typed, trimmed.
        QCOMPARE(w.promoAsk(store()).code, u"ab1"_s);
        // The amount of the quote is the total of the chosen services, here one haircut at 1000.
        QCOMPARE(w.promoAsk(store()).amount, qint64(1000));
        // Blanks are no promo code.
        w.editPromo(u"   "_s);
        QVERIFY(!w.order(store(), now0).promoCode);

        // A rental sends its minutes.
        WizardLogic r = wizard(u"p1"_s, u"room"_s);
        r.beginLoad(store());
        // The load set the length to 60 and one step makes it 90. The time is picked after the
        // step, because a step would clear it.
        r.stepRental(true);
        r.pickTime(t);
        QCOMPARE(r.order(store(), now0).rentalMinutes, std::optional<int>(90));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("code"); // "-" no code
        QTest::addColumn<bool>("ru");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("offered");
        QTest::addRow("outside hours") << "outside_working_hours" << true << "Время недоступно"
                                       << "Это время вне графика салона." << true;
        QTest::addRow("outside hours, en") << "outside_working_hours" << false << "Time unavailable"
                                           << "Outside the salon hours." << true;
        QTest::addRow("past time") << "past_time" << true << "Время недоступно" << "Это время уже прошло." << true;
        QTest::addRow("past time, en") << "past_time" << false << "Time unavailable" << "This time has passed." << true;
        // This refusal is about the client's number and not about the time, so no other time is
        // offered and the pick label stays empty.
        QTest::addRow("own place") << "own_place" << true << "Это ваш номер"
                                   << "Нельзя записать себя к себе. Укажите номер клиента." << false;
        QTest::addRow("own place, en") << "own_place" << false << "This is your number"
                                       << "You cannot book yourself at your own place. Enter the client's number." << false;
        QTest::addRow("not verified") << "business_not_verified" << true << "Время недоступно"
                                      << "Салон ещё не прошёл проверку и пока не принимает онлайн-записи." << true;
        QTest::addRow("not verified, en") << "business_not_verified" << false << "Time unavailable"
                                          << "This salon is not verified yet." << true;
        // Promo refusals take their reason from the shared error texts, so the test compares with
        // that function instead of a copy of the words.
        QTest::addRow("promo") << "promo_expired" << true << "Время недоступно"
                               << platformErrorText(CallError::refusal(u"promo_expired"_s), true) << true;
        QTest::addRow("promo, en") << "promo_limit_reached" << false << "Time unavailable"
                                   << platformErrorText(CallError::refusal(u"promo_limit_reached"_s), false) << true;
        // A busy slot and an answer without a code read the same: the time was just taken.
        QTest::addRow("taken") << "slot_busy" << true << "Время недоступно" << "Это время только что заняли." << true;
        QTest::addRow("no code") << "-" << false << "Time unavailable" << "This time was just taken." << true;
    }
    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(bool, ru);
        QFETCH(QString, title);
        QFETCH(QString, reason);
        QFETCH(bool, offered);
        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        // The refused time is gone after the reload; a later one of the shown day is offered.
        w.state().slots = mapOf({day(QDate(2025, 3, 6), {slot(at(6, 11), {}, false), slot(at(6, 16))}),
                                 day(QDate(2025, 3, 7), {slot(at(7, 10))})});
        w.pickTime(at(6, 11));
        const Refusal r = w.refusal(text(code), now0, ru);
        QCOMPARE(r.title, title);
        QCOMPARE(r.reason, reason);
        // The offer is 16:00 on the day shown, ahead of the 7th. The 11:00 slot is no longer
        // available and so is passed over.
        QCOMPARE(r.offered, offered ? std::optional<QDateTime>(at(6, 16)) : std::nullopt);
        QCOMPARE(r.pickLabel, offered ? (ru ? u"Выбрать 6 марта, 16:00"_s : u"Pick March 6, 16:00"_s) : QString());
        if (r.offered) {
            // Taking the offer sets the time and keeps the day in step with it.
            w.pickOffered(*r.offered);
            QCOMPARE(w.state().time, r.offered);
            QCOMPARE(w.state().day, at(6, 0));
        }
    }

    void successTexts_data()
    {
        QTest::addColumn<bool>("bySalon");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("ru");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lead"); // the text before the summary
        // A client sends a request that the salon has to confirm, so the text says so. A booking
        // by the place is final and has only the summary.
        QTest::addRow("sent") << false << int(SubmitResult::confirmed) << true << "Заявка отправлена"
                              << "Салон подтвердит запись. ";
        QTest::addRow("sent, en") << false << int(SubmitResult::confirmed) << false << "Request sent"
                                  << "The salon will confirm. ";
        QTest::addRow("client booked") << true << int(SubmitResult::confirmed) << true << "Клиент записан" << "";
        QTest::addRow("client booked, en") << true << int(SubmitResult::confirmed) << false << "Client booked" << "";
        // When the booking is saved offline the title and lead tell about that and no longer
        // depend on who books.
        QTest::addRow("offline") << true << int(SubmitResult::offline) << true << "Сохранено без интернета"
                                 << "Отправим запись сами, как только появится интернет. Если время за это время займут, "
                                    "предложим выбрать другое. ";
        QTest::addRow("offline, en") << false << int(SubmitResult::offline) << false << "Saved offline"
                                     << "We will send it as soon as the internet is back. If the time gets taken "
                                        "meanwhile, we will ask you to pick another. ";
    }
    void successTexts()
    {
        QFETCH(bool, bySalon);
        QFETCH(int, result);
        QFETCH(bool, ru);
        QFETCH(QString, title);
        QFETCH(QString, lead);
        WizardLogic w = wizard(u"p1"_s, u"cut,color"_s, bySalon);
        w.pickTime(at(6, 11));
        w.state().worker = u"Анна Ким"_s;
        // beginSubmit blocks a second submission until endSubmit, which clears the flag and
        // records the result the success text is chosen from.
        w.beginSubmit();
        QVERIFY(!w.canSubmit(now0));
        w.endSubmit({SubmitResult(result), std::nullopt});
        QVERIFY(!w.state().submitting);
        const Success s = w.success(ru);
        QCOMPARE(s.title, title);
        // The summary joins the titles with a plus and adds the time and the master, in that
        // order. It closes the success text after the lead.
        const QString summary = ru ? u"Стрижка + Окрашивание · 6 марта, 11:00 · Анна Ким"_s
                                   : u"Стрижка + Окрашивание · March 6, 11:00 · Анна Ким"_s;
        QCOMPARE(w.summary(ru), summary);
        QCOMPARE(s.text, lead + summary);
        QCOMPARE(s.done, ru ? u"Готово"_s : u"Done"_s);
    }

    // ---- late arrival ----

    void lateText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("tooFar");
        QTest::addColumn<bool>("bySalon");
        QTest::addColumn<QString>("ru"); // "-" none
        QTest::addColumn<QString>("en");
        // The time is 10:30, now 10:00.
        QTest::addRow("arrives a second early") << 1799.4 << false << false << "-" << "-";
        // The limit is the start itself: 30 minutes away is 1800 seconds, and arriving exactly
        // then is not late.
        QTest::addRow("arrives on the minute") << 1800.0 << false << false << "-" << "-";
        // The minutes are rounded up: 1800.6 seconds is just over 30 minutes and reads as ~31.
        // Rounding down would say the drive takes 30 minutes and still warn, which would look
        // wrong.
        QTest::addRow("a second late") << 1800.6 << false << false
                                       << "Сейчас 10:00, дорога на машине ~31 мин — к 10:30 вы можете не успеть."
                                       << "It is 10:00; the drive takes ~31 min — you may not make it by 10:30.";
        QTest::addRow("45 minutes") << 2700.0 << false << false
                                    << "Сейчас 10:00, дорога на машине ~45 мин — к 10:30 вы можете не успеть."
                                    << "It is 10:00; the drive takes ~45 min — you may not make it by 10:30.";
        // tooFar silences the warning whatever the seconds say.
        QTest::addRow("too far") << 99999.0 << true << false << "-" << "-";
        QTest::addRow("by the place") << 2700.0 << false << true << "-" << "-";
    }
    void lateText()
    {
        QFETCH(double, seconds);
        QFETCH(bool, tooFar);
        QFETCH(bool, bySalon);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        WizardLogic w = wizard(u"p1"_s, u"cut"_s, bySalon);
        w.pickTime(at(5, 10, 30));
        // watchTravel tells whether an estimate has to be asked for. When the place books there is
        // no traveller to warn, so it never asks, and an answer that comes anyway is refused
        // below.
        QCOMPARE(w.watchTravel(now0), !bySalon);
        // An estimate belongs to the start it was asked for. This one is for 11:00 while 10:30 is
        // picked, so it is turned away.
        QVERIFY(!w.applyTravel(at(5, 11), {seconds, tooFar}));
        QCOMPARE(w.applyTravel(at(5, 10, 30), {seconds, tooFar}), !bySalon);
        QCOMPARE(w.lateText(now0, true), text(ru));
        QCOMPARE(w.lateText(now0, false), text(en));
        QCOMPARE(w.bottomBar(now0, true).late, text(ru));
    }

    void lateQuestion()
    {
        // 30 minutes ahead, a 45-minute drive: the first free start after 10:50.
        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        w.state().slots = mapOf({day(QDate(2025, 3, 5), {slot(at(5, 10, 30)), slot(at(5, 10, 50)), slot(at(5, 11)),
                                                         slot(at(5, 12))}),
                                 day(QDate(2025, 3, 6), {slot(at(6, 9))})});
        w.pickTime(at(5, 10, 30));
        w.watchTravel(now0);
        w.applyTravel(at(5, 10, 30), {2700, false});
        LateQuestion q = w.lateQuestion(now0, true);
        QCOMPARE(q.title, u"Вы можете опоздать"_s);
        QCOMPARE(q.message, *w.lateText(now0, true));
        // The drive of 2700 seconds from 10:00 ends at 10:45. The start at 10:50 is still passed
        // over as too close, and 11:00 is the first one taken.
        QCOMPARE(q.alternative, std::optional<QDateTime>(at(5, 11)));
        QCOMPARE(q.alternativeLabel, u"Выбрать 11:00"_s);
        QCOMPARE(q.bookAnyway, u"Всё равно записаться"_s);
        // "Book anyway" is drawn as the risky choice only while there is a better one beside it.
        // With no alternative, in the second half, it is plain.
        QVERIFY(q.bookAnywayDestructive);
        QCOMPARE(w.lateQuestion(now0, false).alternativeLabel, u"Pick 11:00"_s);
        w.pickLateAlternative(*q.alternative);
        QCOMPARE(w.state().time, std::optional<QDateTime>(at(5, 11)));
        // The new time starts a new estimate; the old one is gone.
        QVERIFY(w.watchTravel(now0));
        QVERIFY(!w.state().travel);
        // The second call with the same time asks nothing, so a page may call this on every
        // rebuild.
        QVERIFY(!w.watchTravel(now0));

        // Nothing late enough that day: only "Book anyway", drawn plainly. Later days are not searched.
        w.state().slots = mapOf({day(QDate(2025, 3, 5), {slot(at(5, 10, 30)), slot(at(5, 10, 50))}),
                                 day(QDate(2025, 3, 6), {slot(at(6, 9))})});
        // Used here to set the late time again. The estimate is then asked for and applied anew,
        // as the one for 10:30 was dropped when the time changed.
        w.pickLateAlternative(at(5, 10, 30));
        w.watchTravel(now0);
        w.applyTravel(at(5, 10, 30), {2700, false});
        q = w.lateQuestion(now0, false);
        QVERIFY(!q.alternative);
        QCOMPARE(q.alternativeLabel, QString());
        QCOMPARE(q.bookAnyway, u"Book anyway"_s);
        QVERIFY(!q.bookAnywayDestructive);
    }

    void travelWatch_data()
    {
        QTest::addColumn<int>("secondsAhead");
        QTest::addColumn<bool>("asks");
        // 43200 seconds is exactly 12 hours and still asks; one second more does not.
        QTest::addRow("within 12 hours") << 43200 << true;
        QTest::addRow("beyond 12 hours") << 43201 << false;
    }
    void travelWatch()
    {
        QFETCH(int, secondsAhead);
        QFETCH(bool, asks);
        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        QVERIFY(!w.watchTravel(now0));
        w.pickTime(now0.addSecs(secondsAhead));
        QCOMPARE(w.watchTravel(now0), asks);
        // The time is noted as seen even when no estimate is asked for, which is what keeps the
        // next call quiet.
        QCOMPARE(w.state().travelTime, w.state().time);
        // Each rebuild with the same time asks nothing more.
        QVERIFY(!w.watchTravel(now0));
    }

    // ---- the store's operations ----

    void slotsLoadAndTheStaleAnswer()
    {
        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        const char* first = R"([{"date":"2025-03-06","slots":[{"startAt":"2025-03-06T05:00:00Z","available":true}]}])";
        const char* second = R"([{"date":"2025-03-07","slots":[{"startAt":"2025-03-07T05:00:00Z","available":true}]}])";
        auto& route = m_f->server.on("GET", "/salons/p1/slots");
        // Replies are used in the order they are queued: the first request gets the held one and
        // waits, the second is answered at once. That makes the older load finish last.
        route.reply(FakeReply::json(testutil::json(first)).held());
        route.reply(FakeReply::json(testutil::json(second)));
        const auto a = *w.beginLoad(store());
        // A QCoro task starts running when it is called, so the request goes out here, before
        // anything awaits it. The wait for heldCount makes sure it reached the server before the
        // second load begins.
        QCoro::Task<std::optional<QList<SlotsDay>>> slow = store().bookingOps().loadSlots(a.salon, a.services, a.minutes, a.together);
        QTRY_COMPARE(m_f->server.heldCount(), 1);
        w.tapService(service(u"p1"_s, u"nails"_s), store());
        const auto b = *w.beginLoad(store());
        const auto fast = testutil::await(store().bookingOps().loadSlots(b.salon, b.services, b.minutes, b.together));
        QVERIFY(w.applyLoad(b.number, fast, now0));
        m_f->server.releaseHeld();
        // A task can only be moved, so it is handed over here. The late answer is a good one,
        // which shows that applyLoad refuses it for its number and not for its content.
        const auto late = testutil::await(std::move(slow));
        QVERIFY(late);
        QVERIFY(!w.applyLoad(a.number, late, now0));
        QCOMPARE(w.state().slots.keys(), QStringList{u"2025-03-07"_s});
        QCOMPARE(w.state().day, at(7, 0));

        const QList<RecordedRequest> sent = m_f->sent("GET", "/salons/p1/slots");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).queryValue(u"serviceIds"_s), u"cut"_s);
        // The second load carries both services in the order chosen. Both are in the together
        // list, so together=1 goes with them, and no minutes are sent because neither is hourly.
        QCOMPARE(sent.at(1).queryValue(u"serviceIds"_s), u"cut,nails"_s);
        QCOMPARE(sent.at(1).queryValue(u"together"_s), u"1"_s);
        QCOMPARE(sent.at(1).queryValue(u"date"_s), u"2025-03-05"_s);
        QCOMPARE(sent.at(1).queryValue(u"plan"_s), u"1"_s);
        QCOMPARE(sent.at(1).queryValue(u"days"_s), u"30"_s);
        QVERIFY(!sent.at(1).hasQueryItem(u"minutes"_s));
    }

    void slotsLoadFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addRow("refused") << QByteArray(R"(409 {"error":"closed"})");
        QTest::addRow("offline") << QByteArray("drop");
        // An answer with status 200 that is not a list of days counts as a failure too, so numbers
        // in place of days are not read as an empty calendar.
        QTest::addRow("not days") << QByteArray("200 [1, 2]");
    }
    void slotsLoadFailures()
    {
        QFETCH(QByteArray, reply);
        m_f->answer("GET", "/salons/p1/slots", reply);
        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        const auto load = *w.beginLoad(store());
        const auto answer = testutil::await(store().bookingOps().loadSlots(load.salon, load.services, load.minutes, load.together));
        QVERIFY(w.applyLoad(load.number, answer, now0));
        QVERIFY(w.state().loadFailed);
        QVERIFY(w.state().slots.isEmpty());
        QCOMPARE(w.timeContent(now0), TimeContent::failed);
        // After a failed load the chips have no count, since nothing is known. A count of 0 would
        // tell the user that every day is full.
        for (const DayChip& chip : w.dayChips(now0, true))
            QVERIFY(!chip.free);
    }

    void idsInPathsAreOneSegment()
    {
        Salon odd = place(u"p1"_s);
        // These characters would split the path or start a query or a fragment. Each must arrive
        // escaped, so that the server sees one segment.
        odd.id = u"a/b?c#d"_s;
        m_f->answer("GET", "/salons/a%2Fb%3Fc%23d/slots", "200 []");
        const auto days = testutil::await(store().bookingOps().loadSlots(odd, odd.services.mid(0, 1), std::nullopt, false));
        QVERIFY(days && days->isEmpty());
        QCOMPARE(m_f->server.last().rawPath, QByteArray("/salons/a%2Fb%3Fc%23d/slots"));
        // Escaping does not help with "..", as dots are left as they are and the segment would
        // climb up the path. The call gives nothing and sends no request: the last path the server
        // saw is still the earlier one.
        odd.id = u".."_s;
        QVERIFY(!testutil::await(store().bookingOps().loadSlots(odd, odd.services.mid(0, 1), std::nullopt, false)));
        QCOMPARE(m_f->server.last().rawPath, QByteArray("/salons/a%2Fb%3Fc%23d/slots"));
    }

    void promoQuote_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        // A discount of 150.5 is shown rounded to 151, in whole units.
        QTest::addRow("a discount") << QByteArray(R"(200 {"title":"Весна","discount":150.5,"finalPrice":849.5})") << true
                                    << "Весна: скидка 151 сом. Салон применит её при оплате визита."
                                    << "Весна: 151 off, applied by the salon at the visit.";
        QTest::addRow("refused with a code") << QByteArray(R"(409 {"error":"promo_expired"})") << false
                                             << platformErrorText(CallError::refusal(u"promo_expired"_s), true)
                                             << platformErrorText(CallError::refusal(u"promo_expired"_s), false);
        QTest::addRow("offline") << QByteArray("drop") << false << platformErrorText(CallError::noConnection(), true)
                                 << platformErrorText(CallError::noConnection(), false);
        // An answer of the wrong shape reads as a connection problem, because there is no refusal
        // code to explain. A discount sent as text instead of a number is treated the same way.
        QTest::addRow("not an object") << QByteArray("200 [1]") << false
                                       << platformErrorText(CallError::noConnection(), true)
                                       << platformErrorText(CallError::noConnection(), false);
        QTest::addRow("discount not a number") << QByteArray(R"(200 {"title":"X","discount":"10"})") << false
                                               << platformErrorText(CallError::noConnection(), true)
                                               << platformErrorText(CallError::noConnection(), false);
    }
    void promoQuote()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        m_f->answer("POST", "/v2/promo/quote", reply);
        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        w.editPromo(u" spring "_s);
        w.beginPromoCheck();
        QVERIFY(w.state().checkingPromo);
        const PromoAsk ask = w.promoAsk(store());
        const PromoQuote quote = testutil::await(store().bookingOps().quotePromo(ask.code, ask.providerId, ask.amount));
        const QJsonObject body = m_f->server.last().json.toObject();
        // The code goes trimmed but in the letters typed, and the amount is the price of the
        // haircut. The order is the place where it is turned into capitals.
        QCOMPARE(body, obj(R"({"kind":"booking","code":"spring","providerId":"p1","amount":1000})"));
        // Copied before the quote is applied, so one answer can be turned into a note in each
        // language from the same state.
        WizardLogic en0 = w;
        w.applyPromoQuote(quote, true);
        w.endPromoCheck();
        en0.applyPromoQuote(quote, false);
        QVERIFY(!w.state().checkingPromo);
        QCOMPARE(w.state().promoOk, ok);
        QCOMPARE(w.state().promoNote, std::optional<QString>(ru));
        QCOMPARE(en0.state().promoNote, std::optional<QString>(en));
        // The note stays through other changes; an edit of the code clears it.
        w.tapService(service(u"p1"_s, u"color"_s), store());
        w.pickBranch(place(u"p2"_s), store());
        QCOMPARE(w.state().promoNote, std::optional<QString>(ru));
        w.editPromo(u"spring2"_s);
        QVERIFY(!w.state().promoNote);
        QVERIFY(!w.state().promoOk);
    }

    void acceptedBookingIsASuccessWhateverTheSync_data()
    {
        QTest::addColumn<QByteArray>("booking");
        QTest::addColumn<bool>("syncFails");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("queued");
        QTest::addColumn<QString>("title");
        QTest::addRow("accepted") << QByteArray(R"(200 {"id":"b9"})") << false << int(SubmitResult::confirmed) << 0
                                  << "Request sent";
        // The booking was accepted and only the state load after it breaks. Reporting that as a
        // failure, or queueing it, would lead to a second booking, so the result stays confirmed
        // and nothing is queued.
        QTest::addRow("accepted, the sync fails") << QByteArray(R"(200 {"id":"b9"})") << true
                                                  << int(SubmitResult::confirmed) << 0 << "Request sent";
        // Only a booking that got no answer is queued, and the wizard then says it is saved
        // offline. A refusal in the next row is final: nothing is queued, and its empty title
        // skips the success check.
        QTest::addRow("no connection") << QByteArray("drop") << false << int(SubmitResult::offline) << 1
                                       << "Saved offline";
        QTest::addRow("refused") << QByteArray(R"(409 {"error":"slot_busy"})") << false << int(SubmitResult::rejected)
                                 << 0 << "";
    }
    void acceptedBookingIsASuccessWhateverTheSync()
    {
        QFETCH(QByteArray, booking);
        QFETCH(bool, syncFails);
        QFETCH(int, result);
        QFETCH(int, queued);
        QFETCH(QString, title);
        signInAs(client, "{}");
        m_f->answer("POST", "/bookings", booking);
        if (syncFails)
            m_f->server.on("GET", "/state").always(FakeReply::dropConnection());
        WizardLogic w = wizard(u"p1"_s, u"cut"_s);
        // The master has to be named in the slot: the wizard has Any chosen, and the name sent to
        // the server is taken from here.
        w.state().slots = mapOf({day(QDate(2025, 3, 6), {slot(at(6, 11), {u"Бермет"_s})})});
        w.pickTime(at(6, 11));
        w.beginSubmit();
        const BookResult r = testutil::await(store().bookingOps().book(w.order(store(), now0)));
        w.endSubmit(r);
        QCOMPARE(int(r.result), result);
        QCOMPARE(store().pendingBookings().size(), queued);
        QCOMPARE(w.state().savedOffline, r.result == SubmitResult::offline);
        if (!title.isEmpty())
            QCOMPARE(w.success(false).title, title);
        const QJsonObject sent = m_f->sent("POST", "/bookings").first().json.toObject();
        QCOMPARE(sent.value("worker"_L1), QJsonValue(u"Бермет"_s));
        QCOMPARE(sent.value("clientName"_L1), QJsonValue(u"Клиентка"_s));
        QCOMPARE(sent.value("status"_L1), QJsonValue(u"pendingApproval"_s));
        // Times go out in UTC with milliseconds: 11:00 local on March 6 is 05:00, so the tests run
        // in a zone six hours ahead.
        QCOMPARE(sent.value("startAt"_L1), QJsonValue(u"2025-03-06T05:00:00.000Z"_s));
    }

    // ---- the master page ----

    void masterPage()
    {
        Worker given = store().workers().first();
        // The page is opened with an outdated record. It looks the specialist up by id and shows
        // the store's present name, while the second half shows that an id the store does not know
        // keeps the record as given.
        given.name = u"Старое имя"_s;
        const MasterPage page = booking::masterPage(store(), given, place(u"p1"_s));
        QCOMPARE(page.specialist.name, u"Анна Ким"_s);
        QCOMPARE(page.reviews.size(), 2);
        // Reviews come newest first: r2 is from March 3 and r1 from March 1. The works follow the
        // same order after the specialist's own photos.
        QCOMPARE(page.reviews.first().id, u"r2"_s);
        QCOMPARE(page.rating, 4.5);
        QCOMPARE(idsOf(page.services), u"cut,color"_s);
        QCOMPARE(page.works, (QStringList{u"/uploads/w1.jpg"_s, u"r2.jpg"_s, u"r1.jpg"_s}));
        // In work mode no menu; a client signed in gets it.
        QVERIFY(!page.showsMenu);
        // A specialist who left the store keeps the record the page was opened with.
        Worker gone = given;
        gone.id = u"w-gone"_s;
        // A service title the place does not have is dropped from the page, so this specialist
        // ends up with no services.
        gone.services = {u"Нет такой"_s};
        gone.photos.clear();
        const MasterPage left = booking::masterPage(store(), gone, place(u"p1"_s));
        QCOMPARE(left.specialist.name, u"Старое имя"_s);
        QVERIFY(left.services.isEmpty());
        QVERIFY(left.reviews.isEmpty());
        QVERIFY(left.works.isEmpty());
        // The menu is for a signed-in client. The director in work mode did not get it above, and
        // after signOut nobody does.
        signInAs(client, "{}");
        QVERIFY(booking::masterPage(store(), given, place(u"p1"_s)).showsMenu);
        store().signOut();
        QVERIFY(!booking::masterPage(store(), given, place(u"p1"_s)).showsMenu);
    }

    void masterPageTexts()
    {
        const Salon p1 = place(u"p1"_s);
        // The word agrees with the number.
        QCOMPARE(experienceText(4, true), u"Опыт 4 года"_s);
        QCOMPARE(experienceText(1, true), u"Опыт 1 год"_s);
        // Russian takes the form for many after 11, although the number ends in 1. Zero years give
        // no text, so the page has no line to show.
        QCOMPARE(experienceText(11, true), u"Опыт 11 лет"_s);
        QCOMPARE(experienceText(1, false), u"1 year of experience"_s);
        QCOMPARE(experienceText(7, false), u"7 years of experience"_s);
        QCOMPARE(experienceText(0, true), QString());
        // An hourly service has no duration of its own, so a word stands in its place, and the
        // price below is given per hour.
        QCOMPARE(masterServiceDuration(service(u"p1"_s, u"hall"_s), true), u"почасовая"_s);
        QCOMPARE(masterServiceDuration(service(u"p1"_s, u"hall"_s), false), u"hourly"_s);
        QCOMPARE(masterServiceDuration(service(u"p1"_s, u"color"_s), true), u"90 мин"_s);
        QCOMPARE(servicePriceText(service(u"p1"_s, u"hall"_s), true), u"1 200 сом / час"_s);
        QCOMPARE(masterButton(false, p1, true), u"Записаться "_s + Industry::beauty().toSpecialist);
        QCOMPARE(masterButton(false, p1, false), u"Book with this specialist"_s);
        // The first argument tells whether the page was opened to choose a master for a booking
        // under way. The button then only chooses, and the specialist's title is not needed.
        QCOMPARE(masterButton(true, p1, true), u"Выбрать"_s);
        QCOMPARE(masterButton(true, p1, false), u"Choose"_s);
    }
};

// Supplies main() for this test program. The generated file is included after it because the
// Q_OBJECT class is declared in a source file, so its meta-object code has to be compiled here.
QTEST_MAIN(TestBookingLogic)
#include "test_booking_logic.moc"
