/*
 * Feeds a list with place cards that are painted rather than built as widgets, apart from the
 * favourite button. The list creates a button through createWidget and ties it to a row through
 * bindWidget, which also fills the SalonCard kept for that button; paintRow then draws that card.
 * Place data is fetched through the page's callbacks when needed, so no copy of the places is held
 * here.
 */
#include "screens/client/place_card_rows.h"

#include "kit/ds.h"
#include "screens/client/place_logic.h"
#include "screens/client/salon_cards.h"

using namespace Qt::StringLiterals;

namespace {

// The space under each card.
constexpr int cardGap = DS::Space::l;

} // namespace

PlaceCardRows::PlaceCardRows(AppStore& store, DSList* list, QWidget* context, Count count, CardAt cardAt)
    : m_store(store), m_list(list), m_context(context), m_count(std::move(count)), m_cardAt(std::move(cardAt))
{
}

PlaceCardRows::~PlaceCardRows() = default;

int PlaceCardRows::count() const { return m_count(); }

int PlaceCardRows::rowHeight(int, int) const { return SalonCard::cardHeight() + cardGap; }

// Must equal rowHeight, gap included, since both describe the same rows.
std::optional<int> PlaceCardRows::uniformRowHeight(int) const { return SalonCard::cardHeight() + cardGap; }

void PlaceCardRows::paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const
{
    SalonCard* card = nullptr;
    if (const auto it = m_cards.find(m_list->widgetForRow(row)); it != m_cards.end()) {
        card = it->second.get();
    } else {
        // A row without a bound button shares one spare card, made on first need. It is bound
        // again at each paint because the previous row may have been another place.
        if (!m_spare)
            m_spare = std::make_unique<SalonCard>(m_list->viewport());
        const Card c = m_cardAt(row);
        m_spare->bind(c.salon, c.rating, c.reviews);
        card = m_spare.get();
    }
    // The gap is cut off the bottom here and in widgetRect alike, which keeps the button aligned
    // with the painted card.
    card->paint(painter, rect.adjusted(0, 0, 0, -cardGap), state);
}

QString PlaceCardRows::accessibleText(int row) const
{
    const Card c = m_cardAt(row);
    return SalonCard::accessibleText(place::salonCardOf(c.salon, c.rating, c.reviews, isRussian));
}

DSListFrame PlaceCardRows::frame(int) const { return DSListFrame::plain; }

bool PlaceCardRows::isActivatable(int) const { return true; }

bool PlaceCardRows::paintsFocusRing(int) const { return true; }

void PlaceCardRows::activate(int row)
{
    if (row < 0 || row >= count())
        return;
    // A copy: opening may change the page's view.
    const Salon salon = m_cardAt(row).salon;
    openSalon(m_store, m_context, salon);
}

QString PlaceCardRows::rowId(int row) const { return m_cardAt(row).salon.id; }

int PlaceCardRows::widgetKind(int) const { return 0; }

QWidget* PlaceCardRows::createWidget(int, QWidget* parent)
{
    // The button starts with no place; bindWidget gives it one.
    auto* favorite = new FavoriteButton(m_store, QString(), parent);
    m_cards[favorite] = std::make_unique<SalonCard>(parent);
    return favorite;
}

void PlaceCardRows::bindWidget(int row, QWidget* widget)
{
    const Card c = m_cardAt(row);
    auto* favorite = static_cast<FavoriteButton*>(widget);
    favorite->setSalonId(c.salon.id);
    favorite->setObjectName(u"favorite_"_s + c.salon.id);
    // at() throws for a widget that createWidget did not make.
    m_cards.at(widget)->bind(c.salon, c.rating, c.reviews);
}

QRect PlaceCardRows::widgetRect(int, const QRect& rowRect) const
{
    return SalonCard::favoriteRect(rowRect.adjusted(0, 0, 0, -cardGap));
}
