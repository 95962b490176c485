#pragma once

// The reports tab: revenue with its change and daily chart, visits, average check, clients and
// no-shows, the masters' ranking and the top services over the last week, month or quarter, for
// the current branch or all of them. Everything is worked out from the store's bookings; pulling
// down synchronises.

#include "kit/memo.h"
#include "screens/place/reports_logic.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <tuple>
#include <utility>

class AppStore;
class DSCard;
class DSIconView;
class DSPage;
class DSSectionHeader;
class DSSegmented;
class DSText;
class QuietBox;
class RevenueChart;
class StatTile;
class QVBoxLayout;

class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportsScreen(AppStore& store, QWidget* parent = nullptr);

    int periodDays() const { return m_periodDays; }
    bool allBranches() const { return m_allBranches; }
    const reports::Figures& figures() const { return m_figures; }
    // The number of master and service rows shown.
    int masterRows() const { return m_masterRows; }
    int serviceRows() const { return m_serviceRows; }

    // What the switches do.
    void setPeriodDays(int days);
    void setAllBranches(bool all);

    static constexpr int topServices = 5;

public Q_SLOTS:
    // What the figures are counted from (the bookings with their prices and titles), then the figures;
    // for a change of the bookings or the catalogue. No I/O.
    void refresh();
    // The figures of the period and scope chosen, with one reading of the clock: for a change of
    // the branch, the rights or the time.
    void render();

private:
    QWidget* buildSwitches();
    QWidget* buildRevenue();
    QWidget* buildTiles();
    QWidget* buildMasters();
    QWidget* buildServices();
    void renderRevenue();
    void renderMasters(bool shown);
    void renderServices();

    AppStore& m_store;
    int m_periodDays = reports::defaultPeriod;
    bool m_allBranches = false;
    reports::Facts m_facts;
    reports::Figures m_figures;
    int m_masterRows = 0;
    int m_serviceRows = 0;
    // The heading, and each master's name, revenue and visits.
    ui::Memo<std::pair<QString, QList<std::tuple<QString, qint64, qint64>>>> m_mastersShown;
    // The heading, and each service's title and count.
    ui::Memo<std::pair<QString, QList<std::pair<QString, qint64>>>> m_servicesShown;

    DSPage* m_page = nullptr;
    DSText* m_title = nullptr;
    DSSegmented* m_branches = nullptr;
    DSSegmented* m_periods = nullptr;
    DSText* m_revenueLabel = nullptr;
    DSText* m_revenue = nullptr;
    DSIconView* m_trendIcon = nullptr;
    DSText* m_trend = nullptr;
    RevenueChart* m_chart = nullptr;
    QuietBox* m_quiet = nullptr;
    StatTile* m_visits = nullptr;
    StatTile* m_average = nullptr;
    StatTile* m_clients = nullptr;
    StatTile* m_noShows = nullptr;
    QWidget* m_masters = nullptr;
    DSSectionHeader* m_mastersHeader = nullptr;
    QVBoxLayout* m_masterLayout = nullptr;
    QWidget* m_services = nullptr;
    QVBoxLayout* m_serviceLayout = nullptr;
};
