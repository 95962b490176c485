#pragma once

// "Favorites": the favourite places the store lists, as cards on a virtualised list (a heart only
// on the cards in view), or the empty state. It follows the store: a place taken out of the
// favourites on its page is gone when the user comes back.

#include "core/salon.h"
#include "kit/list/ds_list.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <unordered_map>

class AppStore;
class DSAppBar;
class EmptyState;
class SalonCard;

class FavoritesScreen : public QWidget, private DSListDelegate {
    Q_OBJECT
public:
    explicit FavoritesScreen(AppStore& store, QWidget* parent = nullptr);
    ~FavoritesScreen() override;
    static void push(QWidget* context, AppStore& store);

    QStringList shownIds() const;
    DSList* list() const { return m_list; }

public Q_SLOTS:
    // Store → widgets; no I/O.
    void refresh();

private:
    struct Entry {
        Salon salon;
        double rating = 0;
        int reviews = 0;
    };

    // DSListDelegate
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

    AppStore& m_store;
    QList<Entry> m_entries;
    DSAppBar* m_bar;
    DSList* m_list;
    EmptyState* m_empty;
    std::unordered_map<const QWidget*, std::unique_ptr<SalonCard>> m_cards;
    mutable std::unique_ptr<SalonCard> m_spare;
};
