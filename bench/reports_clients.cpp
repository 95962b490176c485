// The reports and the client base on a large business: 20,000 bookings over 90 days in 10
// branches, 5,000 clients at the branch in use. What the reports' figures cost for one period and
// scope (and the whole page's refresh), what grouping the client base and one search keystroke
// cost (and the same through the screen, painted), and how many widgets the client list makes.
//   reports_clients            the large business, best of several rounds
//   reports_clients --quick    a small one, one round (a smoke run)

#include "goal_line.h"
#include "thread_time.h"

#include "core/app_store.h"
#include "core/prefs.h"
#include "core/values.h"
#include "kit/controls/ds_picker.h"
#include "kit/ds.h"
#include "kit/list/ds_list.h"
#include "screens/place/clients_screen.h"
#include "screens/place/reports_logic.h"
#include "screens/place/reports_screen.h"
#include "screens/place/salon_clients.h"
#include "support/fake_secure_store.h"
#include "support/fake_server.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Generates a business as JSON, serves it from an in-process fake server to a real AppStore, and
// times the report and client code over what the store loaded. Each figure is taken twice over:
// first by calling the logic functions directly, then through a shown screen. Within a group of
// cases the best round of each case counts, and the slowest case is the result. The client steps
// feed one another, since the grouped list is sorted and both are then searched, so their order
// matters. Results go to stdout at the end, most of them against a share of one 60 Hz frame.
constexpr double frameMs = 1000.0 / 60.0;
// Fixed, so that the generated dates and the report periods counted back from the clock match on
// every run.
const QDateTime benchNow(QDate(2025, 3, 5), QTime(10, 0));

// Needs at least two branches, because the bookings away from home are spread modulo branches - 1.
// Two visits for each home client hold only while bookings is four times homeClients: 20000 / 2 /
// 5000 = 2, and 600 / 2 / 150 = 2 for the quick run. The quick sizes are given by position, so the
// order of the fields matters.
struct Sizes {
    int branches = 10;
    int bookings = 20000;
    int days = 90;
    // Clients of the branch in use; it holds half the bookings.
    int homeClients = 5000;
};

// A network of branches, 20 services each, five masters each, and the bookings: half at the
// branch in use, every client of it twice; most completed, some booked ahead, a few no-shows.
QByteArray makeState(const Sizes& z)
{
    QJsonArray services;
    QJsonArray serviceIds;
    for (int s = 0; s < 20; ++s) {
        // Durations cycle through 30 to 105 minutes in steps of 15; prices climb from 500 to 2400.
        services.append(QJsonObject{{u"id"_s, u"s%1"_s.arg(s)}, {u"title"_s, u"Услуга %1"_s.arg(s)},
                                    {u"duration"_s, 30 + 15 * (s % 6)}, {u"price"_s, 500 + 100 * s}});
        serviceIds.append(u"s%1"_s.arg(s));
    }
    QJsonArray places;
    QJsonArray workers;
    for (int p = 0; p < z.branches; ++p) {
        places.append(QJsonObject{{u"id"_s, u"p%1"_s.arg(p)}, {u"name"_s, u"Филиал %1"_s.arg(p)},
                                  {u"networkId"_s, u"n1"_s}, {u"serviceIds"_s, serviceIds}});
        for (int w = 0; w < 5; ++w)
            workers.append(QJsonObject{{u"id"_s, u"w%1-%2"_s.arg(p).arg(w)}, {u"name"_s, u"Мастер %1-%2"_s.arg(p).arg(w)},
                                       {u"providerId"_s, u"p%1"_s.arg(p)}});
    }
    static const char* const statuses[] = {"completed", "completed", "completed", "completed", "completed",
                                           "completed", "completed", "noShow", "canceled", "booked"};
    QJsonArray bookings;
    for (int i = 0; i < z.bookings; ++i) {
        const bool home = i < z.bookings / 2;
        // With the default sizes, booking 10003 goes to branch 1 + 10003 % 9 = 5 and to client
        // 5000 + 3 = 5003. Client numbers away from home start after the home ones, so the two
        // groups share no name or phone.
        const int place = home ? 0 : 1 + i % (z.branches - 1);
        const int client = home ? i % z.homeClients : z.homeClients + i % (z.homeClients * 2);
        // 7919 has no common factor with 90, so any 90 bookings in a row fall on 90 different
        // days. Booking 0 lands 89 days back, booking 1 on the day of benchNow (7919 % 90 = 89),
        // booking 2 one day back.
        const int day = z.days - 1 - (i * 7919) % z.days;
        const QDateTime start(benchNow.date().addDays(-day), QTime(9 + (i * 31) % 10, (i % 2) * 30));
        QJsonArray ids{u"s%1"_s.arg(i % 20)};
        // Every ninth booking has two services; the offset of 7 keeps the second different from
        // the first.
        if (i % 9 == 0)
            ids.append(u"s%1"_s.arg((i + 7) % 20));
        // 13 and 10 share no factor, so each ten bookings in a row take every entry of the table
        // once: seven completed and one each of the others. Booking 3 gives 39 % 10 = 9, booked.
        const char* status = statuses[(i * 13) % 10];
        bookings.append(QJsonObject{{u"id"_s, u"b%1"_s.arg(i)},
                                    {u"providerId"_s, u"p%1"_s.arg(place)},
                                    {u"clientName"_s, u"Клиент %1"_s.arg(client)},
                                    {u"clientPhone"_s, u"+996 7%1"_s.arg(client, 8, 10, QLatin1Char('0'))},
                                    {u"serviceIds"_s, ids},
                                    {u"startAt"_s, toUtcIso(start)},
                                    {u"worker"_s, u"Мастер %1-%2"_s.arg(place).arg(i % 5)},
                                    {u"status"_s, QString::fromLatin1(status)}});
    }
    const QJsonObject state{{u"services"_s, services}, {u"providers"_s, places}, {u"workers"_s, workers},
                            {u"bookings"_s, bookings}};
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DS::loadFonts();
    // Comes before makeState, which builds its start times in local time and writes them in UTC.
    pinLocalTimeZone();
    isRussian = true;
    DS::applyTheme(false);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const int rounds = quick ? 1 : 15;
    const Sizes sizes = quick ? Sizes{3, 600, 90, 150} : Sizes{};

    FakeServer server;
    if (!server.start())
        return 1;
    // The reply is built once, here, so generating it is in none of the timings.
    server.on("GET", "/state").always(FakeReply::raw(200, makeState(sizes), "application/json"));
    server.on("GET", "/me").always(FakeReply::json(testutil::obj(R"({"salonRole":"director","providerId":"p0"})")));
    server.setFallback(FakeReply::json(QJsonObject()));
    // Declared before the store, as the server is, so both outlive it; the store is given only a
    // pointer to the clock.
    ManualClock clock(benchNow);
    AppStoreDeps deps;
    deps.prefs = std::make_unique<MemoryPrefs>();
    deps.secure = std::make_unique<FakeSecureStore>();
    deps.clock = &clock;
    deps.apiBase = server.baseUrl();
    std::unique_ptr<AppStore> store = testutil::await(AppStore::load(std::move(deps)));
    store->applySession(
        QJsonObject{{u"token"_s, u"t"_s},
                    {u"user"_s, testutil::obj(R"({"phone":"0555000000","name":"А","salonRole":"director","providerId":"p0"})")}},
        QString());
    testutil::await(store->sync());
    // Without this check, an empty or partly loaded store would give very short times that look
    // like good results.
    if (store->bookings().size() != sizes.bookings || store->branches().size() != sizes.branches) {
        std::fprintf(stderr, "the state did not load\n");
        return 1;
    }

    // ---- reports ----
    const auto price = [&store](const Booking& b) { return store->priceOf(b); };
    const auto title = [&store](const Booking& b) { return store->titleOf(b); };
    QStringList ids;
    for (const Salon& s : store->branches())
        ids.append(s.id);
    reports::Facts facts;
    // The facts cover the bookings of all branches and are worked out once; every aggregate below
    // reuses them, choosing its own scope and period.
    const double factsMs = bestThreadMs(rounds, [&] { facts = reports::factsOf(store->bookings(), price, title); });
    double worstAggregate = 0;
    for (const bool all : {false, true}) {
        for (const int period : reports::periods) {
            const double ms = bestThreadMs(rounds, [&] {
                (void)reports::aggregate(facts, reports::scopeOf(u"p0"_s, ids, all, false, std::nullopt), period, clock.now());
            });
            std::printf("  reports, %s, %d days: %.3f ms\n", all ? "all branches" : "one branch", period, ms);
            worstAggregate = std::max(worstAggregate, ms);
        }
    }
    double reportsRender = 0;
    double reportsRefresh = 0;
    {
        // The block destroys this screen before the client measurements begin, so it takes no part
        // in them.
        ReportsScreen screen(*store);
        screen.resize(1280, 820);
        screen.show();
        QCoreApplication::processEvents();
        // A switch of the period or the branches, the worst way round, with what it leaves to the
        // next turn of the event loop: the layout and the widgets it let go (the paint is the
        // page's, switch or not). A round starts from an idle loop.
        const auto turn = [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // Main never enters exec(), and processEvents() alone does not carry out deleteLater()
            // from this level. Without this call the discarded widgets would pile up and their
            // destruction would go untimed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        for (const bool all : {false, true}) {
            for (const int period : reports::periods) {
                double best = 1e300;
                for (int r = 0; r < rounds; ++r) {
                    QCoreApplication::processEvents();
                    // Each round makes two full switches, away and back, hence the division by 2.
                    // For one branch and 7 days it goes to all branches and 90 days, then returns;
                    // a round of 12 ms counts as 6 ms per switch. Going away first ensures that
                    // the return really changes both settings.
                    best = std::min(best, threadMs([&] {
                        screen.setAllBranches(!all);
                        screen.setPeriodDays(period == 7 ? 90 : 7);
                        turn();
                        screen.setAllBranches(all);
                        screen.setPeriodDays(period);
                        turn();
                    }) / 2);
                }
                reportsRender = std::max(reportsRender, best);
            }
        }
        reportsRefresh = bestThreadMs(rounds, [&] { screen.refresh(); });
    }

    // ---- the client base ----
    QList<clients::SalonClient> grouped;
    // The last round's result stays in grouped, which the sorting and the searches below work on.
    const double grouping = bestThreadMs(rounds, [&] {
        grouped = clients::groupClients(store->salonBookings(), clock.now(), price);
    });
    QList<qsizetype> sorted;
    const double sorting = bestThreadMs(rounds, [&] { sorted = clients::sortedClients(grouped, clients::ClientOrder::recent); });
    QStringList steps;
    for (const QString& text : {u"клиент 12"_s, u"7000 01"_s}) {
        // Types each text a character at a time, then deletes it down to the empty query, which is
        // measured too. "клиент 12" has 9 characters and gives 9 + 9 = 18 steps; "7000 01" gives
        // 14.
        for (qsizetype n = 1; n <= text.size(); ++n)
            steps.append(text.left(n));
        for (qsizetype n = text.size() - 1; n >= 0; --n)
            steps.append(text.left(n));
    }
    double keystroke = 0;
    for (const QString& query : steps)
        keystroke = std::max(keystroke, bestThreadMs(rounds, [&] { (void)clients::searchClients(grouped, sorted, query); }));

    double screenKeystroke = 0;
    double screenRefresh = 0;
    int widgets = 0;
    int rowsInView = 0;
    {
        SalonClientsScreen screen(*store);
        screen.resize(420, 820);
        screen.show();
        QCoreApplication::processEvents();
        QLineEdit* edit = screen.findChild<DSSearchField*>()->lineEdit();
        DSList* list = screen.list();
        for (const QString& query : steps) {
            screenKeystroke = std::max(screenKeystroke, bestThreadMs(rounds, [&] {
                edit->setText(query);
                list->viewport()->repaint();
            }));
        }
        // Brings back the whole list, so that the refresh and the row count below are taken
        // without a filter.
        edit->clear();
        QCoreApplication::processEvents();
        screenRefresh = bestThreadMs(rounds, [&] {
            screen.refresh();
            // repaint() paints before it returns; update() would leave the painting to a later
            // turn of the event loop, outside the timing.
            list->viewport()->repaint();
        });
        const auto [first, last] = list->visibleRows();
        rowsInView = last - first;
        // Read while the screen still exists, and after the searches and refreshes have run.
        widgets = list->pooledWidgetCount();
    }
    // Runs the event loop in slices of up to 10 ms until the store reports itself idle, while the
    // server and clock it uses are still alive.
    while (!store->isIdle())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::printf("business: %d bookings over %d days in %d branches; the branch in use holds %lld bookings of "
                "%lld clients\n",
                sizes.bookings, sizes.days, sizes.branches, static_cast<long long>(store->salonBookings().size()),
                static_cast<long long>(grouped.size()));
    // Half a frame is about 8.3 ms; the client figures below get a quarter, about 4.2 ms.
    goal("reports figures for one period and scope, worst", worstAggregate, "ms", frameMs / 2, 3);
    goal("reports page on a switch of the period or the branches (or the clock), worst", reportsRender, "ms",
         frameMs / 2, 3);
    std::printf("  reports' facts worked out once for a state of the bookings: %.3f ms; the page's refresh for a "
                "new state: %.3f ms\n",
                factsMs, reportsRefresh);
    goal("client base grouped from the branch's bookings", grouping, "ms", frameMs / 4, 3);
    std::printf("  client base sorted for an order: %.3f ms\n", sorting);
    goal("client search keystroke, worst", keystroke, "ms", frameMs / 4, 3);
    goal("client search keystroke on the screen (list refreshed and painted), worst", screenKeystroke, "ms",
         frameMs / 4, 3);
    std::printf("  client screen refresh for a new state (regrouped and painted): %.3f ms\n", screenRefresh);
    // The limit is the number of rows in view, not the number of clients: a list that made a
    // widget per client would reach thousands here.
    goal("client list widgets made", widgets, "widgets", rowsInView, 3);
    return 0;
}
