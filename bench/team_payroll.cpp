// The team and the payroll of a network: 10 branches, 300 staff, 20,000 finished visits in the
// month. What the payroll month screen costs to compute its lines and totals after a
// synchronisation that changed the bookings, what the team list's refresh costs after a
// synchronisation that changed nothing (and that it makes no widget again), and how many row
// widgets the team list holds (only the rows in view).
//   team_payroll           the network above; median of rounds
//   team_payroll --quick   a small network, one round (a smoke run)

#include "goal_line.h"
#include "core/store_fixture.h"
#include "kit/ds.h"
#include "kit/list/ds_list.h"
#include "screens/staff/payroll_screen.h"
#include "screens/staff/team_screen.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One frame at 60 Hz, about 16.67 ms; main derives the time limits from it, half a frame for the
// payroll month and a quarter for the team list.
constexpr double frameMs = 1000.0 / 60.0;

// main fills this by position for a quick run, so the order of the fields matters: Sizes{2, 20,
// 500, 50} is 2 branches, 20 staff, 500 bookings and 50 reviews.
struct Sizes {
    int branches = 10;
    int staff = 300;
    int bookings = 20000;
    int reviews = 3000;
};

// Builds the whole state from loop counters, without randomness, so runs of the same size work on
// the same data. Records refer to each other through ids made from the same indices (s, p, w), so
// a changed prefix or modulus has to be changed wherever that id is built.
QJsonObject networkState(const Sizes& n)
{
    QJsonArray services, ids;
    for (int i = 0; i < 40; ++i) {
        const QString id = u"s%1"_s.arg(i);
        services.append(QJsonObject{{u"id"_s, id}, {u"title"_s, u"Услуга %1"_s.arg(i)}, {u"duration"_s, 60},
                                    {u"price"_s, 500 + 50 * i}});
        ids.append(id);
    }
    QJsonArray providers;
    for (int b = 0; b < n.branches; ++b)
        providers.append(QJsonObject{{u"id"_s, u"p%1"_s.arg(b)}, {u"name"_s, u"Филиал %1"_s.arg(b)},
                                     {u"networkId"_s, u"n1"_s}, {u"serviceIds"_s, ids}});
    static const char* const roles[] = {"master", "master", "master", "admin", "master"};
    QJsonArray workers;
    for (int w = 0; w < n.staff; ++w) {
        QJsonArray does;
        // Starts at 0 to 4 and steps by 7, which gives each worker six of the 40 services: worker
        // 1 gets 1, 8, 15, 22, 29 and 36. They are listed by title here, while branches and
        // bookings list service ids.
        for (int i = w % 5; i < 40; i += 7)
            does.append(u"Услуга %1"_s.arg(i));
        workers.append(QJsonObject{{u"id"_s, u"w%1"_s.arg(w)},
                                   {u"name"_s, u"Мастер %1 Фамилия"_s.arg(w)},
                                   {u"phone"_s, u"+996 700 %1"_s.arg(w, 6, 10, QLatin1Char('0'))},
                                   {u"providerId"_s, u"p%1"_s.arg(w % n.branches)},
                                   {u"salonRole"_s, QString::fromLatin1(roles[w % 5])},
                                   {u"services"_s, does},
                                   {u"payPercent"_s, 30 + w % 4 * 10},
                                   {u"payFixed"_s, w % 3 == 0 ? 10000 : 0}});
    }
    QJsonArray bookings;
    for (int k = 0; k < n.bookings; ++k) {
        // The branch is taken from the worker and not from k, so a visit lies in its worker's own
        // branch: with the full sizes booking 301 goes to worker 1 in p1.
        const int w = k % n.staff;
        // Days 1 to 28 and starting hours 9 to 18 in local time keep each visit inside March 2025;
        // the text stored below is the same moment in UTC.
        const QDateTime start(QDate(2025, 3, 1 + k % 28), QTime(9 + k % 10, 0));
        // Every ninth booking is canceled, beginning with booking 0. The worker is given by id
        // when k is a multiple of 5 and by full name otherwise; as both staff sizes are multiples
        // of 5, one worker's bookings all use the same form.
        bookings.append(QJsonObject{{u"id"_s, u"b%1"_s.arg(k)},
                                    {u"providerId"_s, u"p%1"_s.arg(w % n.branches)},
                                    {u"serviceIds"_s, QJsonArray{u"s%1"_s.arg(k % 40)}},
                                    {u"startAt"_s, start.toUTC().toString(Qt::ISODateWithMs)},
                                    {u"status"_s, k % 9 == 0 ? u"canceled"_s : u"completed"_s},
                                    {u"worker"_s, k % 5 == 0 ? u"w%1"_s.arg(w) : u"Мастер %1 Фамилия"_s.arg(w)},
                                    {u"clientName"_s, u"Клиент %1"_s.arg(k % 997)},
                                    {u"paidAmount"_s, 800 + k % 30 * 50}});
    }
    QJsonArray reviews;
    for (int r = 0; r < n.reviews; ++r)
        reviews.append(QJsonObject{{u"id"_s, u"r%1"_s.arg(r)}, {u"providerId"_s, u"p0"_s},
                                   {u"workerId"_s, u"w%1"_s.arg(r % n.staff)}, {u"stars"_s, 3 + r % 3},
                                   {u"createdAt"_s, u"2025-02-01T05:00:00Z"_s}});
    QJsonArray payrolls;
    // Every fourth worker has a stored payroll, 75 of 300, for February, the month before the
    // bookings.
    for (int w = 0; w < n.staff; w += 4)
        payrolls.append(QJsonObject{{u"id"_s, u"pay%1"_s.arg(w)}, {u"providerId"_s, u"p%1"_s.arg(w % n.branches)},
                                    {u"workerId"_s, u"w%1"_s.arg(w)}, {u"period"_s, u"2025-02"_s},
                                    {u"payout"_s, 20000}});
    return QJsonObject{{u"services"_s, services}, {u"providers"_s, providers}, {u"workers"_s, workers},
                       {u"bookings"_s, bookings}, {u"ratings"_s, reviews}, {u"payrolls"_s, payrolls}};
}

// Wall-clock milliseconds, so whatever else the machine does during f counts too.
double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Takes a copy, so sorting leaves the caller's order alone. Of 15 rounds it returns the eighth
// smallest; an even count gives the upper of the two middle values, and an empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DS::setReduceMotion(true);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const Sizes sizes = quick ? Sizes{2, 20, 500, 50} : Sizes{};
    const int rounds = quick ? 1 : 15;

    StoreFixture f;
    // The state and the account have to be in place before load(); the sign-in below repeats the
    // same role and branch.
    f.state = networkState(sizes);
    f.me = testutil::obj(R"({"salonRole":"director","providerId":"p0"})");
    if (!f.load()) {
        std::fprintf(stderr, "the store did not load\n");
        return 1;
    }
    f.signIn(R"({"phone":"0555123456","name":"Алия","salonRole":"director","providerId":"p0"})");

    // The payroll month, refreshed after each synchronisation that brought a changed visit.
    auto* payroll = new PayrollScreen(*f.store);
    payroll->resize(1280, 820);
    payroll->show();
    QList<double> payrollMs;
    for (int r = 0; r < rounds; ++r) {
        QJsonArray bookings = f.state.value("bookings"_L1).toArray();
        QJsonObject first = bookings.at(0).toObject();
        // Differs from the 800 booking 0 starts with and from the other rounds, so no sync finds
        // the same bookings as the one before.
        first.insert(u"paidAmount"_s, 900 + r);
        bookings[0] = first;
        // Qt's JSON values are copies: the edited visit goes back into the array above and the
        // array into the state here, or the sync would see no change.
        f.state.insert(u"bookings"_s, bookings);
        // Kept outside the timing, which covers the refresh alone.
        f.sync();
        payrollMs.append(timed([&] { payroll->refresh(); }));
    }
    // Read while the screen still exists; the printed summary needs it after the delete.
    const qsizetype lines = payroll->lines().size();
    delete payroll;

    // The team of every branch, section by section, refreshed after a synchronisation that changed
    // nothing.
    auto* team = new TeamScreen(*f.store);
    team->resize(1280, 820);
    team->show();
    // Lets the shown window handle its pending events first, so the two counts below are a
    // baseline taken after the initial build.
    QApplication::processEvents();
    const int made = team->list()->pooledWidgetCount();
    const int resets = team->resets();
    QList<double> teamMs;
    for (int r = 0; r < rounds; ++r) {
        f.sync();
        teamMs.append(timed([&] { team->refresh(); }));
        // Runs work the refresh left to the event loop, so that widgets or layouts it makes are
        // counted below, though their time is not in teamMs.
        QApplication::processEvents();
    }
    const int madeAgain = team->list()->pooledWidgetCount() - made;
    const int layouts = team->resets() - resets;
    // The rows in view and one view's height on either side, at the smallest row there is.
    const int smallest = 44;
    // Integer division gives 820 / 44 = 18, so the limit is 3 * 18 + 2 = 56 widgets. The 820 is
    // the height given to resize() above, and the two have to change together.
    const int inView = 3 * (820 / smallest) + 2;
    const qsizetype rows = team->view().items.size();
    delete team;

    std::printf("network: %d branches, %d staff, %d visits in the month; %lld pay lines in the branch, %lld team rows\n",
                sizes.branches, sizes.staff, sizes.bookings, static_cast<long long>(lines),
                static_cast<long long>(rows));
    goal("payroll month lines and totals after a sync, median", median(payrollMs), "ms", frameMs / 2);
    goal("team list refresh after an unchanged sync, median", median(teamMs), "ms", frameMs / 4);
    goal("team row widgets made again by those refreshes", madeAgain, "widgets", 0);
    goal("team list layouts made again by those refreshes", layouts, "layouts", 0);
    // Uses the count taken before the refresh rounds; widgets added later show up in the "made
    // again" line instead.
    goal("team row widgets held", made, "widgets", inView);
    return 0;
}
