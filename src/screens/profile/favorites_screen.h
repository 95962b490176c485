#pragma once

// "Favorites": the favourite places the store lists, as cards on a virtualised list (a heart only
// on the cards in view), or the empty state. It follows the store: a place taken out of the
// favourites on its page is gone when the user comes back.

#include "core/salon.h"

#include <QtWidgets/QWidget>

#include <memory>

class AppStore;
class DSAppBar;
class DSList;
class EmptyState;
class PlaceCardRows;

class FavoritesScreen : public QWidget {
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

    AppStore& m_store;
    QList<Entry> m_entries;
    DSAppBar* m_bar;
    DSList* m_list;
    EmptyState* m_empty;
    std::unique_ptr<PlaceCardRows> m_rows;
};
