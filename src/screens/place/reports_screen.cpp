/*
 * Builds the page's widgets once and afterwards only refills them. Data passes through two stages:
 * refresh() reduces the store's bookings to m_facts, and render() counts m_figures from those
 * facts for the chosen period, scope and moment, so using a switch doesn't read the bookings
 * again. The render helpers and the trend's colour callbacks read m_figures, which is why render()
 * assigns it before calling them. The constructor has to build every block before its first
 * refresh(), because render() uses the widget pointers without checking them.
 */
#include "screens/place/reports_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_segmented.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "screens/place/place_texts.h"
#include "screens/place/reports_widgets.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int masterAvatar = 36;
constexpr int trendIcon = 20;

// Two figure tiles side by side, of equal width.
QWidget* tilePair(StatTile* a, StatTile* b)
{
    auto* w = new QWidget;
    QHBoxLayout* row = ui::row(w, DS::Space::m);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return w;
}

// A section title over a card of rows divided by hairlines.
DSCard* sectionCard(QVBoxLayout* holder, const QString& title, const QList<QWidget*>& rows)
{
    holder->addWidget(new DSSectionHeader(title));
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body);
    // The divider goes before a row and not after it, so n rows get n − 1 hairlines and the card
    // neither starts nor ends with one.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            col->addWidget(new DSDivider(0));
        col->addWidget(rows.at(i));
    }
    auto* card = new DSCard(body);
    holder->addWidget(card);
    return card;
}

// The bar compares a master with the best one and not with the total: at a top revenue of 40000, a
// master with 10000 gets a share of 0.25 and the best master a full bar.
QWidget* masterRow(const reports::MasterRow& m, qint64 topRevenue)
{
    const QString name = m.name.value_or(txt::reports::noMaster());
    auto* w = new QWidget;
    w->setObjectName(u"masterRow"_s);
    QHBoxLayout* row = ui::row(w, DS::Space::m);
    row->setContentsMargins(0, DS::Space::s, 0, DS::Space::s);
    auto* avatar = new DSAvatar(name, masterAvatar, w);
    avatar->setDecorative(true);
    row->addWidget(avatar, 0, Qt::AlignTop);
    QVBoxLayout* col = ui::column(DS::Space::xs);
    QHBoxLayout* top = ui::row(DS::Space::s);
    auto* who = new DSText(name, T::callout, w);
    who->setMaxLines(1);
    top->addWidget(who, 1);
    top->addWidget(new DSText(money(m.revenue), [] { return T::numeric(T::callout().withWeight(600)); }, w));
    col->addLayout(top);
    // When all the completed visits were free, topRevenue is 0; the floor of 1 turns 0 / 0 into 0
    // / 1, which is an empty bar.
    col->addWidget(new ShareBar(double(m.revenue) / double(std::max<qint64>(1, topRevenue)), w));
    col->addWidget(ui::secondaryText(T::caption, w, QString::number(m.visits) + u' ' + txt::reports::visits(m.visits)));
    row->addLayout(col, 1);
    return w;
}

// `place` counts from 1, so the caller adds one to the list index.
QWidget* serviceRow(int place, const reports::ServiceRow& s)
{
    auto* w = new QWidget;
    w->setObjectName(u"serviceRow"_s);
    QHBoxLayout* row = ui::row(w, DS::Space::m);
    row->setContentsMargins(0, DS::Space::s, 0, DS::Space::s);
    row->addWidget(new RankMark(place, w), 0, Qt::AlignVCenter);
    auto* title = ui::wrappedText(T::callout, w, s.title.isEmpty() ? txt::reports::untitled() : s.title);
    row->addWidget(title, 1);
    row->addWidget(new DSText(QString::number(s.count) + u'×', [] { return T::numeric(T::callout().withWeight(600)); }, w),
                   0, Qt::AlignVCenter);
    return w;
}

} // namespace

ReportsScreen::ReportsScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"ReportsScreen"_s);
    m_page = ui::fullPage(this);
    m_page->setObjectName(u"reportsPage"_s);
    m_page->setBottomPadding(DS::Space::xxl);
    // Only hands the sync to the page. The figures on screen change when the refresh() slot is
    // called next, not through this callback.
    m_page->setOnRefresh([this] { return m_store.sync(); });
    // Texts stay empty while the page is built. render() sets them on each pass, so a change of
    // wording needs no rebuilding of the widgets.
    m_title = new DSText(QString(), T::largeTitle);
    m_title->setAccessibleRole(QAccessible::Heading);
    m_page->addBlock(m_title);
    m_page->addBlock(buildSwitches());
    m_page->addBlock(buildRevenue());
    m_page->addBlock(buildTiles());
    m_page->addBlock(buildMasters());
    m_page->addBlock(buildServices());
    refresh();
}

QWidget* ReportsScreen::buildSwitches()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    // Segment 0 is the branch in use and segment 1 all branches; render() relies on the same order
    // when it sets the labels and the selection.
    m_branches = new DSSegmented(2, [this](int index) { setAllBranches(index == 1); }, w);
    m_branches->setObjectName(u"branchSwitch"_s);
    col->addWidget(m_branches);
    // The segments follow the order of reports::periods, so the index picks the days directly.
    // render() does the reverse lookup.
    m_periods = new DSSegmented(int(std::size(reports::periods)), [this](int index) {
        setPeriodDays(reports::periods[index]);
    }, w);
    m_periods->setObjectName(u"periodSwitch"_s);
    col->addWidget(m_periods);
    return w;
}

QWidget* ReportsScreen::buildRevenue()
{
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body, DS::Space::s);
    m_revenueLabel = ui::secondaryText(T::callout, body);
    col->addWidget(m_revenueLabel);
    QHBoxLayout* figure = ui::row(DS::Space::xs);
    m_revenue = new DSText(QString(), [] { return T::numeric(T::largeTitle()); }, body);
    m_revenue->setObjectName(u"revenue"_s);
    figure->addWidget(m_revenue);
    figure->addSpacing(DS::Space::s);
    // The colour is worked out from m_figures when it is asked for, not fixed here. A change of
    // exactly 0 counts as a rise and is green; with no change at all the value is not
    // dereferenced.
    m_trendIcon = new DSIconView(QString(), trendIcon, [this] {
        return m_figures.change && *m_figures.change < 0 ? DS::red() : DS::green();
    }, body);
    figure->addWidget(m_trendIcon, 0, Qt::AlignVCenter);
    m_trend = new DSText(QString(), [this] {
        return T::numeric(T::callout().withWeight(600))
            .withColor(m_figures.change && *m_figures.change < 0 ? DS::red() : DS::green());
    }, body);
    m_trend->setObjectName(u"revenueChange"_s);
    figure->addWidget(m_trend, 0, Qt::AlignVCenter);
    figure->addStretch(1);
    col->addLayout(figure);
    col->addSpacing(DS::Space::s);
    m_chart = new RevenueChart(body);
    m_chart->setObjectName(u"revenueChart"_s);
    col->addWidget(m_chart);
    // Shares the column with the chart. renderRevenue() shows one of the two and hides the other.
    m_quiet = new QuietBox(body);
    m_quiet->setObjectName(u"noRevenue"_s);
    col->addWidget(m_quiet);
    auto* card = new DSCard(body);
    card->setObjectName(u"revenueCard"_s);
    return card;
}

QWidget* ReportsScreen::buildTiles()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_visits = new StatTile(QString(), QString(), u"verified_outlined"_s);
    m_visits->setObjectName(u"visitsTile"_s);
    m_average = new StatTile(QString(), QString(), u"payments_outlined"_s);
    m_average->setObjectName(u"averageTile"_s);
    m_clients = new StatTile(QString(), QString(), u"people_outlined"_s);
    m_clients->setObjectName(u"clientsTile"_s);
    m_noShows = new StatTile(QString(), QString(), u"person_off"_s);
    m_noShows->setObjectName(u"noShowsTile"_s);
    col->addWidget(tilePair(m_visits, m_average));
    col->addWidget(tilePair(m_clients, m_noShows));
    return w;
}

// Only the empty container is made here. renderMasters() fills its layout and may later clear and
// refill it, while the container keeps its place on the page.
QWidget* ReportsScreen::buildMasters()
{
    m_masters = new QWidget;
    m_masters->setObjectName(u"masters"_s);
    m_masterLayout = ui::column(m_masters, DS::Space::m);
    return m_masters;
}

QWidget* ReportsScreen::buildServices()
{
    m_services = new QWidget;
    m_services->setObjectName(u"topServices"_s);
    m_serviceLayout = ui::column(m_services, DS::Space::m);
    return m_services;
}

// `days` should be one of reports::periods, since render() looks for its segment there. Choosing
// the current period again does no work.
void ReportsScreen::setPeriodDays(int days)
{
    if (days == m_periodDays)
        return;
    m_periodDays = days;
    render();
}

// The flag is kept even when fewer than two branches are left: the switch is then hidden and the
// scope falls back to the branch in use.
void ReportsScreen::setAllBranches(bool all)
{
    if (all == m_allBranches)
        return;
    m_allBranches = all;
    render();
}

// Prices and titles are fixed in m_facts at this point. A change in the catalogue therefore needs
// refresh(); render() alone would go on counting with the old ones.
void ReportsScreen::refresh()
{
    m_facts = reports::factsOf(m_store.bookings(), [this](const Booking& b) { return m_store.priceOf(b); },
                               [this](const Booking& b) { return m_store.titleOf(b); });
    render();
}

void ReportsScreen::render()
{
    const QList<Salon> branches = m_store.branches();
    QStringList ids;
    for (const Salon& s : branches)
        ids.append(s.id);
    const std::optional<Salon> own = m_store.ownSalon();
    const bool limited = m_store.limitedToOwnBookings();
    // `limited` is passed apart from the staff record, so that a limited user without a record
    // gets no bookings. An empty record alone could not be told from a user who may see
    // everything.
    const reports::Scope scope = reports::scopeOf(own ? own->id : QString(), ids, m_allBranches, limited,
                                                  limited ? m_store.myWorker() : std::nullopt);
    m_figures = reports::aggregate(m_facts, scope, m_periodDays, m_store.clock().now());

    m_title->setPlain(txt::reports::title());
    m_branches->setVisible(branches.size() >= 2);
    m_branches->setLabels({own ? own->name : QString(), txt::reports::allBranches()});
    m_branches->setSelected(m_allBranches ? 1 : 0);
    QStringList periods;
    for (const int days : reports::periods)
        periods.append(txt::reports::period(days));
    m_periods->setLabels(periods);
    // The distance from the start of the array is the segment's index: for 30 in {7, 30, 90} it is
    // 1.
    m_periods->setSelected(int(std::find(std::begin(reports::periods), std::end(reports::periods), m_periodDays)
                               - std::begin(reports::periods)));

    renderRevenue();
    m_visits->setValue(QString::number(m_figures.visits));
    m_visits->setLabel(txt::reports::visits(m_figures.visits));
    m_average->setValue(money(m_figures.averageCheck));
    m_average->setLabel(txt::reports::averageCheck());
    m_clients->setValue(QString::number(m_figures.clients));
    m_clients->setLabel(txt::reports::clients(m_figures.clients));
    m_noShows->setValue(QString::number(m_figures.noShowPercent) + u'%');
    m_noShows->setLabel(txt::reports::noShows());
    // The ranking needs at least one master row, a user who is not limited to own bookings and a
    // workspace that is not solo. The check for emptiness also protects the call of first() in
    // renderMasters().
    renderMasters(!m_figures.masters.isEmpty() && !limited && !m_store.isSoloWorkspace());
    renderServices();
}

void ReportsScreen::renderRevenue()
{
    m_revenueLabel->setPlain(txt::reports::revenue());
    m_revenue->setPlain(money(m_figures.revenue));
    // Without earnings in the period before there is no percentage to give, so the icon and the
    // text are hidden together.
    const bool change = m_figures.change.has_value();
    m_trendIcon->setVisible(change);
    m_trend->setVisible(change);
    if (change) {
        const qint64 c = *m_figures.change;
        m_trendIcon->setIcon(c < 0 ? u"trending_down"_s : u"trending_up"_s);
        // The visible text leaves out the sign because the icon and the colour carry it: −12 is
        // drawn as "12%" in red beside the falling icon.
        m_trend->setPlain(u' ' + QString::number(c < 0 ? -c : c) + u'%');
        // Read with its direction: "+25%", "−1%".
        m_trend->setAccessibleName((c < 0 ? u"−"_s : u"+"_s) + QString::number(c < 0 ? -c : c) + u'%');
        // Going from +12 to −12 leaves the visible text the same while the colour has to change,
        // so both widgets are told to restyle or repaint explicitly.
        m_trend->restyle();
        m_trendIcon->update();
    }
    // Depends on the revenue and not on the daily amounts: a booking can count in the revenue but
    // in no day, and the chart is then shown even if all its amounts are zero.
    const bool earned = m_figures.revenue != 0;
    m_chart->setVisible(earned);
    m_quiet->setVisible(!earned);
    m_chart->setAmounts(m_figures.daily);
    m_chart->setAccessibleTexts(txt::reports::chart(), txt::reports::bestDay(m_figures.bestDay()));
    m_quiet->caption()->setPlain(txt::reports::noCompleted());
}

// A hidden section returns before the memo is asked, so its old rows stay in place and can be
// shown again without rebuilding if the figures are still the same. The row count is set before
// either return, which keeps masterRows() right on every path.
void ReportsScreen::renderMasters(bool shown)
{
    m_masters->setVisible(shown);
    m_masterRows = shown ? int(m_figures.masters.size()) : 0;
    if (!shown)
        return;
    // The key has to hold everything a row displays. A new figure added to masterRow() but not
    // here would stay stale on screen whenever the other values are unchanged. The bar's share
    // follows from the revenues and needs no entry.
    QList<std::tuple<QString, qint64, qint64>> figures;
    for (const reports::MasterRow& m : m_figures.masters)
        figures.append({m.name.value_or(txt::reports::noMaster()), qint64(m.revenue), qint64(m.visits)});
    if (!m_mastersShown.changed({txt::reports::masters(), std::move(figures)}))
        return;
    ui::clearLayout(m_masterLayout);
    QList<QWidget*> rows;
    // The masters come sorted by revenue, highest first, so the first one holds the maximum that
    // all the bars are measured against.
    const qint64 top = m_figures.masters.first().revenue;
    for (const reports::MasterRow& m : m_figures.masters)
        rows.append(masterRow(m, top));
    sectionCard(m_masterLayout, txt::reports::masters(), rows)->setObjectName(u"mastersCard"_s);
}

void ReportsScreen::renderServices()
{
    // The services are already sorted by count, so cutting off the head is enough: of 8
    // combinations the first 5 are shown, of 3 all three.
    const qsizetype n = std::min<qsizetype>(topServices, m_figures.services.size());
    m_services->setVisible(n > 0);
    m_serviceRows = int(n);
    if (n == 0)
        return;
    // The place number is not part of the key because the order of the list expresses it: two
    // services changing places already makes a different list.
    QList<std::pair<QString, qint64>> shown;
    for (qsizetype i = 0; i < n; ++i)
        shown.append({m_figures.services.at(i).title, qint64(m_figures.services.at(i).count)});
    if (!m_servicesShown.changed({txt::reports::topServices(), std::move(shown)}))
        return;
    // The old card has to go first, or the new one would be added below it.
    ui::clearLayout(m_serviceLayout);
    QList<QWidget*> rows;
    for (qsizetype i = 0; i < n; ++i)
        rows.append(serviceRow(int(i) + 1, m_figures.services.at(i)));
    sectionCard(m_serviceLayout, txt::reports::topServices(), rows)->setObjectName(u"servicesCard"_s);
}
