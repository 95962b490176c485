#include "screens/profile/favorites_screen.h"

#include "core/app_store.h"
#include "kit/ds.h"
#include "kit/layout/ds_compose.h"
#include "kit/overlays/navigator.h"
#include "screens/client/place_logic.h"
#include "screens/client/salon_cards.h"
#include "screens/profile/account_page.h"
#include "screens/profile/profile_rows.h"
#include "screens/profile/profile_texts.h"

#include <QtWidgets/QBoxLayout>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

namespace {

// The space under each card.
constexpr int cardGap = DS::Space::l;

} // namespace

FavoritesScreen::FavoritesScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"FavoritesScreen"_s);
    m_list = listWithBar(this, &m_bar);
    m_list->setObjectName(u"favoritesList"_s);
    m_empty = new EmptyState(u"favorite_border"_s);
    m_list->addHeaderBlock(m_empty);
    m_list->setDelegate(this);
    refresh();
}

FavoritesScreen::~FavoritesScreen()
{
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
    m_entries = std::move(entries);
    if (!sameRows)
        m_list->reset();
    else if (!m_entries.isEmpty())
        m_list->rowsChanged(0, int(m_entries.size()) - 1);
}

int FavoritesScreen::count() const { return int(m_entries.size()); }

int FavoritesScreen::rowHeight(int, int) const { return SalonCard::cardHeight() + cardGap; }

std::optional<int> FavoritesScreen::uniformRowHeight(int) const { return SalonCard::cardHeight() + cardGap; }

void FavoritesScreen::paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const
{
    SalonCard* card = nullptr;
    if (const auto it = m_cards.find(m_list->widgetForRow(row)); it != m_cards.end()) {
        card = it->second.get();
    } else {
        if (!m_spare)
            m_spare = std::make_unique<SalonCard>(m_list->viewport());
        const Entry& e = m_entries.at(row);
        m_spare->bind(e.salon, e.rating, e.reviews);
        card = m_spare.get();
    }
    card->paint(painter, rect.adjusted(0, 0, 0, -cardGap), state);
}

QString FavoritesScreen::accessibleText(int row) const
{
    const Entry& e = m_entries.at(row);
    return SalonCard::accessibleText(place::salonCardOf(e.salon, e.rating, e.reviews, isRussian));
}

DSListFrame FavoritesScreen::frame(int) const { return DSListFrame::plain; }

bool FavoritesScreen::isActivatable(int) const { return true; }

bool FavoritesScreen::paintsFocusRing(int) const { return true; }

void FavoritesScreen::activate(int row)
{
    if (row >= 0 && row < m_entries.size())
        openSalon(m_store, this, Salon(m_entries.at(row).salon));
}

QString FavoritesScreen::rowId(int row) const { return m_entries.at(row).salon.id; }

int FavoritesScreen::widgetKind(int) const { return 0; }

QWidget* FavoritesScreen::createWidget(int, QWidget* parent)
{
    auto* favorite = new FavoriteButton(m_store, QString(), parent);
    m_cards[favorite] = std::make_unique<SalonCard>(parent);
    return favorite;
}

void FavoritesScreen::bindWidget(int row, QWidget* widget)
{
    const Entry& e = m_entries.at(row);
    auto* favorite = static_cast<FavoriteButton*>(widget);
    favorite->setSalonId(e.salon.id);
    favorite->setObjectName(u"favorite_"_s + e.salon.id);
    m_cards.at(widget)->bind(e.salon, e.rating, e.reviews);
}

QRect FavoritesScreen::widgetRect(int, const QRect& rowRect) const
{
    return SalonCard::favoriteRect(rowRect.adjusted(0, 0, 0, -cardGap));
}
