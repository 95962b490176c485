/*
 * Builds a list of favourite places from the store and feeds it to a virtualised list. refresh()
 * makes the entries, and PlaceCardRows reads them back through callbacks when the list needs a
 * card.
 */
#include "screens/profile/favorites_screen.h"

#include "core/app_store.h"
#include "kit/ds.h"
#include "kit/layout/ds_compose.h"
#include "kit/list/ds_list.h"
#include "kit/overlays/navigator.h"
#include "screens/client/place_card_rows.h"
#include "screens/profile/account_page.h"
#include "screens/profile/profile_rows.h"
#include "screens/profile/profile_texts.h"

#include <QtWidgets/QBoxLayout>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

FavoritesScreen::FavoritesScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"FavoritesScreen"_s);
    m_list = listWithBar(this, &m_bar);
    m_list->setObjectName(u"favoritesList"_s);
    m_empty = new EmptyState(u"favorite_border"_s);
    m_list->addHeaderBlock(m_empty);
    // The callbacks read m_entries when called, so a row index is valid only against the current
    // entries.
    m_rows = std::make_unique<PlaceCardRows>(
        m_store, m_list, this, [this] { return int(m_entries.size()); },
        [this](int row) {
            const Entry& e = m_entries.at(row);
            return PlaceCardRows::Card{e.salon, e.rating, e.reviews};
        });
    m_list->setDelegate(m_rows.get());
    refresh();
}

FavoritesScreen::~FavoritesScreen()
{
    // m_rows is destroyed before the child widgets, which QWidget deletes later, so the list must
    // let go of its delegate first.
    m_list->setDelegate(nullptr);
}

void FavoritesScreen::push(QWidget* context, AppStore& store)
{
    pushAccountPage<FavoritesScreen>(context, store, Change::catalogue);
}

QStringList FavoritesScreen::shownIds() const
{
    QStringList ids;
    for (const Entry& e : m_entries)
        ids << e.salon.id;
    return ids;
}

void FavoritesScreen::refresh()
{
    m_bar->setTitle(t::favorites());
    const QSet<QString>& favorites = m_store.favorites();
    QList<Entry> entries;
    // Walking the salons keeps the store's order and skips favourite ids that it does not list.
    for (const Salon& s : m_store.salons()) {
        if (favorites.contains(s.id))
            entries.append({s, m_store.ratingOf(s), int(m_store.reviewsOf(s).size())});
    }
    m_empty->setVisible(entries.isEmpty());
    if (entries.isEmpty())
        m_empty->setTexts(t::nothingYet(), t::favoritesHint());
    const bool sameRows = shownIds() == [&] {
        QStringList ids;
        for (const Entry& e : entries)
            ids << e.salon.id;
        return ids;
    }();
    // The entries are replaced before the list is told, because its delegate reads them. Going
    // from a, b to b resets the list; a new rating with the same ids only updates rows 0 to 1.
    m_entries = std::move(entries);
    if (!sameRows)
        m_list->reset();
    else if (!m_entries.isEmpty())
        m_list->rowsChanged(0, int(m_entries.size()) - 1);
}
