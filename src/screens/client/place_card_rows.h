#pragma once

// The rows of a list of place cards (Explore's results, the favourites): each row a card painted
// by the list, with a real favourite button only on the cards in view. The rows read the places
// from their page through `cardAt`; a tap opens the place for the client.
//
//     m_rows = std::make_unique<PlaceCardRows>(store, m_list, this, [this] { return count; },
//                                              [this](int row) { return PlaceCardRows::Card{...}; });
//     m_list->setDelegate(m_rows.get());

#include "core/salon.h"
#include "kit/list/ds_list.h"

#include <functional>
#include <memory>
#include <unordered_map>

class AppStore;
class SalonCard;

class PlaceCardRows final : public DSListDelegate {
public:
    // What one card shows; the place lives in the page's view.
    struct Card {
        const Salon& salon;
        double rating = 0;
        int reviews = 0;
    };
    using Count = std::function<int()>;
    using CardAt = std::function<Card(int row)>;

    // `context` is the page the place opens from.
    PlaceCardRows(AppStore& store, DSList* list, QWidget* context, Count count, CardAt cardAt);
    ~PlaceCardRows() override;

    int count() const override;
    int rowHeight(int row, int width) const override;
    std::optional<int> uniformRowHeight(int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    DSListFrame frame(int row) const override;
    bool isActivatable(int row) const override;
    bool paintsFocusRing(int row) const override;
    void activate(int row) override;
    QString rowId(int row) const override;
    int widgetKind(int row) const override;
    QWidget* createWidget(int kind, QWidget* parent) override;
    void bindWidget(int row, QWidget* widget) override;
    QRect widgetRect(int row, const QRect& rowRect) const override;

private:
    AppStore& m_store;
    DSList* m_list;
    QWidget* m_context;
    Count m_count;
    CardAt m_cardAt;
    // The cards of the rows that hold a favourite button, by the button.
    std::unordered_map<const QWidget*, std::unique_ptr<SalonCard>> m_cards;
    // A card for a row painted without one.
    mutable std::unique_ptr<SalonCard> m_spare;
};
