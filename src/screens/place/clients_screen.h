#pragma once

// The clients tab: everyone who booked at the place, grouped from the store's bookings, with the
// count in the base, a search by name or phone, three orders, one painted row per client (widgets
// only for what is in view) and the button that books a new client. A row opens the client's
// page; pulling down synchronises.

#include "kit/list/ds_list.h"
#include "kit/memo.h"
#include "screens/place/salon_clients.h"

#include <QtWidgets/QWidget>

#include <utility>

class AppStore;
class DSChip;
class DSIconButton;
class DSSearchField;
class DSText;
class QVBoxLayout;

class SalonClientsScreen : public QWidget, private DSListDelegate {
    Q_OBJECT
public:
    explicit SalonClientsScreen(AppStore& store, QWidget* parent = nullptr);
    ~SalonClientsScreen() override;

    // What the last render grouped, and the rows shown (indexes into it, in order).
    const QList<clients::SalonClient>& clients() const { return m_clients; }
    const QList<Booking>& grouped() const { return m_source; }
    const QList<qsizetype>& shown() const { return m_shown; }
    clients::ClientOrder order() const { return m_order; }
    DSList* list() const { return m_list; }

    static constexpr int avatarSize = 44;
    static constexpr int awardSize = 14;

public Q_SLOTS:
    // Groups the store's bookings again; the search, the order and the scroll stay.
    void refresh();
    // The clock moved: groups again once a next visit has begun.
    void clockMoved();

private:
    QWidget* buildHeader();
    QWidget* buildOrders();
    void setOrder(clients::ClientOrder order);
    // Sorts and filters what is grouped, then the rows and the empty state follow.
    void renderRows(bool sort);
    void renderEmpty();
    void bookNew();

    // DSListDelegate
    int count() const override;
    int rowHeight(int row, int width) const override;
    std::optional<int> uniformRowHeight(int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    bool isActivatable(int row) const override;
    void activate(int row) override;
    QString rowId(int row) const override;

    QString secondLine(const clients::SalonClient& client) const;

    AppStore& m_store;
    // The bookings grouped (the clients hold indexes into them).
    QList<Booking> m_source;
    QList<clients::SalonClient> m_clients;
    // The grouping's next visits hold until then.
    std::optional<QDateTime> m_nextChange;
    QList<qsizetype> m_sorted;
    QList<qsizetype> m_shown;
    QString m_search;
    clients::ClientOrder m_order = clients::ClientOrder::recent;
    // The empty state's title and text.
    ui::Memo<std::pair<QString, QString>> m_emptyShown;

    DSList* m_list;
    DSText* m_title = nullptr;
    DSText* m_count = nullptr;
    DSIconButton* m_add = nullptr;
    DSSearchField* m_searchField = nullptr;
    QList<DSChip*> m_orders;
    QWidget* m_empty = nullptr;
    QVBoxLayout* m_emptyLayout = nullptr;
};
