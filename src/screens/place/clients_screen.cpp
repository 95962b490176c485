/*
 * Turns the salon's bookings into a searchable, sortable list of clients. The data passes through
 * four stages held in members: m_source has the bookings, m_clients the groups, m_sorted their
 * order and m_shown the result of the search, as indexes into m_clients. refresh() starts from the
 * bookings, setOrder() from the sorting and typing from the search, and each goes on to
 * renderRows(), which resets the painted list. A row therefore leads to its client by way of
 * m_shown, and pressing it opens the client's page with their part of m_source.
 */
#include "screens/place/clients_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_picker.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "screens/client/client_openers.h"
#include "screens/place/client_detail.h"
#include "screens/place/place_texts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using clients::ClientOrder;
using clients::SalonClient;

namespace {

constexpr int rowPadding = DS::Space::m;
constexpr int sidePadding = DS::Space::l;
// The visit count's column at the right of a row.
constexpr int countWidth = 72;

// The chips in m_orders follow this order, and setOrder() and refresh() pair the two by index.
constexpr ClientOrder orders[] = {ClientOrder::recent, ClientOrder::frequent, ClientOrder::topSpend};

QString orderLabel(ClientOrder order)
{
    switch (order) {
    case ClientOrder::recent:
        return txt::clients::recent();
    case ClientOrder::frequent:
        return txt::clients::frequent();
    case ClientOrder::topSpend:
        return txt::clients::topSpend();
    }
    return {};
}

int lineHeight(const TextStyle& style) { return QFontMetrics(style.font).height(); }

} // namespace

SalonClientsScreen::SalonClientsScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"SalonClientsScreen"_s);
    QVBoxLayout* col = ui::column(this);
    auto* backdrop = new DSBackdrop;
    QVBoxLayout* inner = ui::column(backdrop);
    m_list = new DSList;
    m_list->setObjectName(u"clientsList"_s);
    m_list->setOnRefresh([this] { return m_store.sync(); });
    inner->addWidget(m_list);
    col->addWidget(backdrop);

    m_list->addHeaderBlock(buildHeader());
    // Typing leaves the order alone, so the rows are filtered without sorting again.
    m_searchField = new DSSearchField(txt::clients::searchHint(), [this](const QString& text) {
        m_search = text;
        renderRows(false);
    });
    m_searchField->setObjectName(u"clientSearch"_s);
    m_list->addHeaderBlock(m_searchField);
    m_list->addHeaderBlock(buildOrders());
    m_empty = new QWidget;
    m_empty->setObjectName(u"clientsEmpty"_s);
    m_emptyLayout = ui::column(m_empty);
    m_list->addHeaderBlock(m_empty);
    m_list->setDelegate(this);
    refresh();
}

SalonClientsScreen::~SalonClientsScreen()
{
    // The list is a child and outlives this destructor's body, so it must let go of its delegate
    // first.
    m_list->setDelegate(nullptr);
}

QWidget* SalonClientsScreen::buildHeader()
{
    auto* w = new QWidget;
    QHBoxLayout* row = ui::row(w, DS::Space::m);
    QVBoxLayout* left = ui::column(DS::Space::xxs);
    m_title = new DSText(QString(), T::largeTitle, w);
    m_title->setObjectName(u"clientsTitle"_s);
    m_title->setAccessibleRole(QAccessible::Heading);
    left->addWidget(m_title);
    m_count = ui::secondaryText(T::callout, w);
    m_count->setObjectName(u"clientsCount"_s);
    left->addWidget(m_count);
    row->addLayout(left, 1);
    m_add = new DSIconButton(u"person_add"_s, [this] { bookNew(); }, w);
    m_add->setObjectName(u"addClient"_s);
    m_add->setFilled(true);
    m_add->setCircleSize(DS::Height::compact);
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    return w;
}

QWidget* SalonClientsScreen::buildOrders()
{
    auto* w = new QWidget;
    w->setObjectName(u"clientOrders"_s);
    QHBoxLayout* row = ui::row(w, DS::Space::s);
    for (const ClientOrder order : orders) {
        auto* chip = new DSChip(QString(), order == m_order, [this, order] { setOrder(order); }, w);
        chip->setObjectName(u"order_"_s + QString::number(int(order)));
        row->addWidget(chip);
        m_orders.append(chip);
    }
    row->addStretch(1);
    return w;
}

void SalonClientsScreen::setOrder(ClientOrder order)
{
    // Pressing the chosen chip changes nothing, so an order cannot be switched off, only replaced
    // by another.
    if (order == m_order)
        return;
    m_order = order;
    for (qsizetype i = 0; i < m_orders.size(); ++i)
        m_orders.at(i)->setSelected(orders[i] == order);
    renderRows(true);
}

void SalonClientsScreen::refresh()
{
    // Kept beside the groups, because activate() takes a client's history from the same bookings
    // the groups were made of.
    m_source = m_store.salonBookings();
    // The grouping depends on the present moment and on the store's prices, so a result can go
    // stale as time passes; clockMoved() watches for that.
    m_clients = clients::groupClients(m_source, m_store.clock().now(),
                                      [this](const Booking& b) { return m_store.priceOf(b); });
    m_nextChange = clients::earliestNextVisit(m_clients);
    m_title->setPlain(txt::clients::title(m_store.workIndustry().clients));
    m_list->setAccessibleName(m_title->plain());
    m_count->setPlain(txt::clients::inBase(m_clients.size()));
    m_add->setTooltip(txt::clients::bookNew());
    m_searchField->setHint(txt::clients::searchHint());
    for (qsizetype i = 0; i < m_orders.size(); ++i)
        m_orders.at(i)->setLabel(orderLabel(orders[i]));
    renderRows(true);
}

// Regroups only once the earliest coming visit is due: with that visit at 15:00, a call at 14:59
// does nothing and one at 15:00 refreshes, which also works out the next such moment. With no
// visit ahead, time alone changes nothing.
void SalonClientsScreen::clockMoved()
{
    if (m_nextChange && m_store.clock().now() >= *m_nextChange)
        refresh();
}

// Passing false reuses m_sorted, which is right only while m_clients and m_order are unchanged
// since the last sort; after either changes, pass true.
void SalonClientsScreen::renderRows(bool sort)
{
    if (sort)
        m_sorted = clients::sortedClients(m_clients, m_order);
    m_shown = clients::searchClients(m_clients, m_sorted, m_search);
    // A new grouping may keep the same clients in the same order: the rows keep their place.
    m_list->reset();
    renderEmpty();
}

void SalonClientsScreen::renderEmpty()
{
    const bool empty = m_shown.isEmpty();
    m_empty->setVisible(empty);
    if (!empty)
        return;
    // Spaces alone do not count as a search, so an empty base is then still called empty.
    const bool searching = !m_search.trimmed().isEmpty();
    const QString title = searching ? txt::clients::nobodyFound() : txt::clients::noClients();
    // Skips the rebuild while the texts are the same, as when further letters still find nobody.
    if (!m_emptyShown.changed({title, txt::clients::emptyText()}))
        return;
    ui::clearLayout(m_emptyLayout);
    auto* state = new DSEmpty(u"people_outlined"_s, title, txt::clients::emptyText());
    m_emptyLayout->addWidget(state);
    state->show();
}

void SalonClientsScreen::bookNew()
{
    const std::optional<Salon> own = m_store.ownSalon();
    if (!own)
        return;
    BookingArgs args;
    args.bySalon = true;
    openBooking(this, m_store, *own, args);
}

// ---- the rows ----

int SalonClientsScreen::count() const { return int(m_shown.size()); }

// The same sum as uniformRowHeight() below; the two must change together.
int SalonClientsScreen::rowHeight(int, int) const { return avatarSize + 2 * rowPadding; }

std::optional<int> SalonClientsScreen::uniformRowHeight(int) const { return avatarSize + 2 * rowPadding; }

QString SalonClientsScreen::secondLine(const SalonClient& client) const
{
    return client.nextVisit ? txt::clients::next(*client.nextVisit) : phoneText(client.phone);
}

void SalonClientsScreen::paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState&) const
{
    // Two steps: the row picks an index in m_shown, and that picks the client. With m_shown {4,
    // 1}, row 0 shows m_clients[4].
    const SalonClient& c = m_clients.at(m_shown.at(row));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF avatar(rect.left() + sidePadding, rect.top() + rowPadding, avatarSize, avatarSize);
    DSAvatar::paint(p, avatar, c.name, QPixmap());

    const Palette& palette = DS::palette();
    const TextStyle figure = T::numeric(T::headline());
    const TextStyle word = T::micro();
    const QRectF counts(rect.right() - sidePadding - countWidth, rect.top() + rowPadding, countWidth, avatarSize);
    const int figureHeight = lineHeight(figure);
    const int wordHeight = lineHeight(word);
    const qreal countsTop = counts.top() + (counts.height() - figureHeight - wordHeight) / 2;
    p.setFont(figure.font);
    p.setPen(figure.color);
    p.drawText(QRectF(counts.left(), countsTop, counts.width(), figureHeight), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(c.visits));
    p.setFont(word.font);
    p.setPen(palette.inkSecondary);
    p.drawText(QRectF(counts.left(), countsTop + figureHeight, counts.width(), wordHeight),
               Qt::AlignRight | Qt::AlignVCenter, txt::clients::visits(c.visits));

    // The name's column is what is left between the avatar and the visit count, less a gap on each
    // side.
    const qreal left = avatar.right() + DS::Space::m;
    const qreal room = counts.left() - DS::Space::s - left;
    const TextStyle name = T::callout().withWeight(600);
    const TextStyle line = T::caption();
    const int nameHeight = lineHeight(name);
    const int lineHeightPx = lineHeight(line);
    const qreal top = rect.top() + (rect.height() - nameHeight - DS::Space::xxs - lineHeightPx) / 2.0;
    const bool award = clients::isRegular(c);
    // A regular client's name gives up room for the mark before it is shortened, so even a long
    // name leaves the mark clear of the count.
    const qreal nameRoom = award ? room - awardSize - DS::Space::xs : room;
    const QString shownName = QFontMetrics(name.font).elidedText(c.name, Qt::ElideRight, int(nameRoom));
    paintTextLine(p, QRectF(left, top, nameRoom, nameHeight), shownName, name.font, name.color);
    if (award) {
        // Measured on the shortened name, so the mark follows the last letter shown instead of
        // standing at the column's edge.
        const qreal x = left + QFontMetrics(name.font).horizontalAdvance(shownName) + DS::Space::xs;
        DS::paintIcon(p, QRectF(x, top + (nameHeight - awardSize) / 2.0, awardSize, awardSize),
                      u"workspace_premium"_s, DS::star());
    }
    paintTextLine(p, QRectF(left, top + nameHeight + DS::Space::xxs, room, lineHeightPx), secondLine(c), line.font,
                  palette.inkSecondary);
}

QString SalonClientsScreen::accessibleText(int row) const
{
    const SalonClient& c = m_clients.at(m_shown.at(row));
    return c.name + u", "_s + secondLine(c) + u", "_s + QString::number(c.visits) + u' ' + txt::clients::visits(c.visits);
}

bool SalonClientsScreen::isActivatable(int) const { return true; }

void SalonClientsScreen::activate(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    // The page takes its own copy of the client, so a later refresh() that replaces m_clients does
    // not reach it.
    const clients::SalonClient& client = m_clients.at(m_shown.at(row));
    pushClientDetail(this, m_store, client, clients::historyOf(client, m_source));
}

QString SalonClientsScreen::rowId(int row) const
{
    const SalonClient& c = m_clients.at(m_shown.at(row));
    // A client without digits gets a prefixed id, so its key cannot be taken for a number: "anna"
    // becomes "name:anna".
    return c.digits.isEmpty() ? u"name:"_s + c.key : c.key;
}
