// The booking detail and my bookings on large states: opening a booking's detail at a place of
// 20,000 bookings, a client's 2,000 visits in the bookings tab, and what a synchronisation that
// changed nothing renders on both.
//   my_bookings           best of rounds
//   my_bookings --quick   one round (a smoke run)

#include "goal_line.h"
#include "core/store_fixture.h"
#include "core/values.h"
#include "kit/ds.h"
#include "kit/overlays/navigator.h"
#include "screens/bookings/booking_detail_screen.h"
#include "screens/bookings/my_bookings_screen.h"
#include "ui/refresh_on.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A quarter of a 60 Hz frame.
constexpr double budgetMs = 1000.0 / 60.0 / 4.0;
constexpr int placeBookings = 20000;
constexpr int clientBookings = 2000;
constexpr int places = 50;
// Widgets a tab may make for the rows of one window (the review buttons in view and a screen ahead).
constexpr int widgetBudget = 30;

// Picked by i % 6 in bookingJson, so the modulus must follow the length of this list. "completed"
// stands twice, which makes a third of the bookings completed visits.
const char* const statuses[] = {"booked", "completed", "completed", "canceled", "noShow", "pendingApproval"};

// The ids s0 to s19 are the ones placesJson and bookingJson refer to, so the three must change
// together. Durations cycle through 30, 45, 60 and 75 minutes.
QJsonArray servicesJson()
{
    QJsonArray out;
    for (int i = 0; i < 20; ++i)
        out.append(QJsonObject{{u"id"_s, u"s%1"_s.arg(i)}, {u"title"_s, u"Услуга %1"_s.arg(i)},
                               {u"duration"_s, 30 + i % 4 * 15}, {u"price"_s, 500 + 100 * i}});
    return out;
}

// Each place offers all twenty services, so a booking can name any of them at any place.
QJsonArray placesJson()
{
    QJsonArray ids;
    for (int i = 0; i < 20; ++i)
        ids.append(u"s%1"_s.arg(i));
    QJsonArray out;
    for (int p = 0; p < places; ++p)
        out.append(QJsonObject{{u"id"_s, u"p%1"_s.arg(p)}, {u"name"_s, u"Салон %1"_s.arg(p)},
                               {u"address"_s, u"ул. Киевская, %1"_s.arg(p)}, {u"phone"_s, u"+996 555 000 %1"_s.arg(100 + p)},
                               {u"serviceIds"_s, ids}});
    return out;
}

// Everything but the place, phone and start follows from i, so runs build the same bookings. The
// two services always differ: i = 15 gives s15 and s2.
QJsonObject bookingJson(int i, const QString& place, const QString& phone, const QDateTime& start)
{
    return QJsonObject{{u"id"_s, u"b%1"_s.arg(i)},
                       {u"providerId"_s, place},
                       {u"clientName"_s, u"Клиент %1"_s.arg(i % 2000)},
                       {u"clientPhone"_s, phone},
                       {u"serviceIds"_s, QJsonArray{u"s%1"_s.arg(i % 20), u"s%1"_s.arg((i + 7) % 20)}},
                       {u"startAt"_s, toUtcIso(start)},
                       {u"worker"_s, u"Мастер %1"_s.arg(i % 12)},
                       {u"status"_s, QString::fromLatin1(statuses[i % 6])},
                       {u"reviewable"_s, true}};
}

// Wall time of one call in milliseconds. Callers keep the smallest of several, which leaves out
// rounds slowed by other work on the machine.
double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The state has to be in the fixture before load(), and the sign-in comes last. False means that
// either step failed, and main then stops instead of timing a store without its data.
bool loadState(StoreFixture& f, const QJsonObject& state, const char* user)
{
    f.state = state;
    if (!f.load())
        return false;
    f.signIn(user);
    return f.store->signedIn();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DS::setReduceMotion(true);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const int rounds = quick ? 1 : 20;

    // ---- a place of 20,000 bookings: the detail of one ----
    {
        StoreFixture f;
        // Starts are counted from the fixture's clock, not the machine's, so the split into past
        // and coming bookings is the same in each run.
        const QDateTime now = f.clock.now();
        QJsonArray bookings;
        // One booking every half hour with now in the middle: b0 starts about 208 days ago and
        // b10000 right now. Phones repeat every 2000 bookings, as the client names do, so each
        // client has ten.
        for (int i = 0; i < placeBookings; ++i)
            bookings.append(bookingJson(i, u"p0"_s, u"0700%1"_s.arg(100000 + i % 2000), now.addSecs(qint64(i - placeBookings / 2) * 1800)));
        const QJsonObject state{{u"services"_s, servicesJson()}, {u"providers"_s, placesJson()}, {u"bookings"_s, bookings}};
        f.me = testutil::obj(R"({"salonRole":"director","providerId":"p0"})");
        if (!loadState(f, state, R"({"phone":"0555123456","name":"Алия","salonRole":"director","providerId":"p0"})")) {
            std::fprintf(stderr, "the place's store did not load\n");
            return 1;
        }
        Navigator nav;
        nav.resize(1280, 900);
        nav.setHome(new QWidget);
        nav.show();
        // Larger than any real time, so the first timed round replaces it.
        double open = 1e300;
        // The first page also loads the fonts and icons it draws with: untimed.
        for (int r = -1; r < std::max(rounds, 3); ++r) {
            // Each round opens another booking: the untimed one b9903, then b10000, b10097 and so
            // on, up to b11843 in a full run, well inside the 20,000.
            const QString id = u"b%1"_s.arg(placeBookings / 2 + 97 * r);
            BookingDetailScreen* page = nullptr;
            const double ms = timed([&] {
                page = new BookingDetailScreen(*f.store, id, &nav);
                page->resize(1280, 900);
                page->show();
                // Layout requests are posted, not run at once. Delivering them here counts the
                // page's first layout in its opening time.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            });
            if (r >= 0)
                open = std::min(open, ms);
            delete page;
        }
        double history = 1e300;
        for (int r = 0; r < std::max(rounds, 3); ++r) {
            // Looked up outside the timing, so only the history query is measured. The ids run
            // from b10000 to b10019 at most, all in the state built above.
            const std::optional<Booking> b = f.store->bookingById(u"b%1"_s.arg(placeBookings / 2 + r));
            history = std::min(history, timed([&] { (void)f.store->clientHistory(b->clientPhone, b->providerId); }));
        }
        auto* page = new BookingDetailScreen(*f.store, u"b%1"_s.arg(placeBookings / 2), &nav);
        page->resize(1280, 900);
        page->show();
        int full = 0;
        // Subscribed only after the page is open, so opening it adds nothing to the count. The
        // callback holds full and page by reference, so both must outlive any change the store
        // reports.
        ui::refreshOn(*f.store, page, anyStateChange, std::function<void()>([&] {
                          ++full;
                          page->refresh();
                      }));
        ui::refreshOn(*f.store, page, Change::timePassed, &BookingDetailScreen::renderClock);
        const double clock = timed([&] { page->renderClock(); });
        // The pass that changes nothing: any full render it causes raises the count, whose goal is
        // zero.
        f.sync();
        std::printf("place: %d bookings, %d clients\n", placeBookings, 2000);
        std::printf("  of which the client's history at the place %.3f ms\n", history);
        goal("opening one booking's detail", open, "ms", budgetMs);
        goal("the detail's clock render after an unchanged pass", clock, "ms", budgetMs);
        goal("full renders of the detail after an unchanged pass", full, "renders", 0);
        delete page;
    }

    // ---- a client of 2,000 bookings: the bookings tab ----
    {
        StoreFixture f;
        const QDateTime now = f.clock.now();
        QJsonArray bookings;
        // Three visits a day, eight hours apart: b0 lies about 653 days back, b1960 starts now and
        // the last 39 are still to come, up to 13 days ahead. Each of the 50 places gets 40 of
        // them.
        for (int i = 0; i < clientBookings; ++i)
            bookings.append(bookingJson(i, u"p%1"_s.arg(i % places), u"0700111222"_s,
                                        now.addSecs(qint64(i - clientBookings + 40) * 86400 / 3)));
        const QJsonObject state{{u"services"_s, servicesJson()}, {u"providers"_s, placesJson()}, {u"bookings"_s, bookings}};
        f.me = QJsonObject();
        // The phone is the one on every booking above, which makes all 2,000 this client's own.
        if (!loadState(f, state, R"({"phone":"0700111222","name":"Жылдыз"})")) {
            std::fprintf(stderr, "the client's store did not load\n");
            return 1;
        }
        double open = 1e300;
        MyBookingsScreen* screen = nullptr;
        // Five rounds in a full run; a quick run's 1 / 4 gives 0, raised to one so that a screen
        // exists for the steps below.
        for (int r = 0; r < std::max(rounds / 4, 1); ++r) {
            // The previous round's screen goes before the clock starts. The last one is kept for
            // the measurements that follow.
            delete screen;
            open = std::min(open, timed([&] {
                screen = new MyBookingsScreen(*f.store);
                screen->resize(420, 820);
                screen->show();
                screen->showPast(true);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }));
        }
        int full = 0;
        ui::refreshOn(*f.store, screen, anyStateChange, std::function<void()>([&] {
                          ++full;
                          screen->refresh();
                      }));
        ui::refreshOn(*f.store, screen, Change::timePassed, &MyBookingsScreen::renderClock);
        double clock = 1e300;
        for (int r = 0; r < std::max(rounds, 3); ++r)
            clock = std::min(clock, timed([&] { screen->renderClock(); }));
        double refresh = 1e300;
        // Calls the screen directly, not through the subscription, so these renders stay out of
        // the full count.
        for (int r = 0; r < std::max(rounds / 4, 1); ++r)
            refresh = std::min(refresh, timed([&] { screen->refresh(); }));
        f.sync();
        std::printf("client: %d bookings at %d places, %d past rows listed\n", clientBookings, places,
                    screen->list()->count());
        std::printf("  opening the tab on the past visits %.3f ms; a render after a change %.3f ms\n", open, refresh);
        // Compares the widgets made with a fixed budget, not with the number of rows: a list that
        // made widgets for every past visit would far exceed it.
        goal("widgets made for the rows of my bookings", screen->list()->pooledWidgetCount(), "widgets", widgetBudget);
        goal("my bookings' clock render after an unchanged pass", clock, "ms", budgetMs);
        goal("full renders of my bookings after an unchanged pass", full, "renders", 0);
        // The screen has no parent to delete it, and it must go before the store it refers to,
        // which ends with this block.
        delete screen;
    }
    return 0;
}
