/*
 * Shows a client from copies taken at opening: header blocks for the profile, the buttons and the
 * figures, then the bookings as a painted list whose delegate is the page itself. paintRow() draws
 * the card and its two lines, while the status is a real DSBadge laid over it through
 * createWidget(), bindWidget() and widgetRect(). Both halves must agree on the geometry, so they
 * share cardRect(), titleStyle() and badgeSize(). The client and the history never change after
 * construction; refresh() rewrites texts, renews the Book handler and reports the rows as changed.
 */
#include "screens/place/client_detail.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_marks.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/navigator.h"
#include "screens/bookings/bookings_openers.h"
#include "screens/client/client_openers.h"
#include "screens/client/place_logic.h"
#include "screens/place/place_texts.h"
#include "ui/platform/platform.h"
#include "ui/refresh_on.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int cardPadding = DS::Space::l;
constexpr int cardGap = DS::Space::m;
constexpr int lineGap = DS::Space::xs;

// Shared by the row height, the painting and the badge's place; a different style in one of them
// would shift the text against the badge.
const TextStyle titleStyle() { return T::callout().withWeight(600); }

int lineHeight(const TextStyle& style) { return QFontMetrics(style.font).height(); }

// A queued booking is told by its id and named as queued whatever its status says. The badge, its
// measuring and the accessible text all use this, so they cannot differ.
QString statusLabel(const Booking& b)
{
    return isQueuedBookingId(b.id) ? queuedBookingText(isRussian) : statusText(b.status, isRussian);
}

} // namespace

// Returns null when the context has no navigator; otherwise the page is subscribed to store
// changes before it is pushed, and the caller gets it back.
ClientDetail* pushClientDetail(QWidget* context, AppStore& store, const clients::SalonClient& client,
                               const QList<Booking>& history)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    auto* page = new ClientDetail(store, client, history);
    ui::refreshOn(context, store, page, Change::rights | Change::catalogue | Change::staff, &ClientDetail::refresh);
    nav->push(page);
    return page;
}

ClientDetail::ClientDetail(AppStore& store, clients::SalonClient client, QList<Booking> history, QWidget* parent)
    : QWidget(parent), m_store(store), m_client(std::move(client)), m_history(std::move(history))
{
    setObjectName(u"ClientDetail"_s);
    QVBoxLayout* col = ui::column(this);
    col->addWidget(new DSAppBar(this));
    auto* backdrop = new DSBackdrop(this);
    QVBoxLayout* inner = ui::column(backdrop);
    m_list = new DSList;
    m_list->setObjectName(u"clientHistory"_s);
    inner->addWidget(m_list);
    col->addWidget(backdrop, 1);

    m_list->addHeaderBlock(buildProfile());
    m_list->addHeaderBlock(buildActions());
    m_list->addHeaderBlock(buildFigures());
    m_historyTitle = new DSText(QString(), T::headline);
    m_historyTitle->setAccessibleRole(QAccessible::Heading);
    m_historyTitle->setVisible(!m_history.isEmpty());
    m_list->addHeaderBlock(m_historyTitle);
    // Set once the history is in place, and before refresh(), which tells the list about its rows.
    m_list->setDelegate(this);
    refresh();
}

// The list is a child widget, so it is deleted in QWidget's destructor, after the delegate part of
// this object is gone; without the detaching it would hold a dangling delegate.
ClientDetail::~ClientDetail()
{
    m_list->setDelegate(nullptr);
}

QWidget* ClientDetail::buildProfile()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::s);
    auto* avatar = new DSAvatar(m_client.name, avatarSize, w);
    avatar->setDecorative(true);
    col->addWidget(avatar, 0, Qt::AlignHCenter);
    m_name = ui::wrappedText(T::title, w, m_client.name);
    m_name->setObjectName(u"clientName"_s);
    m_name->setAlignment(Qt::AlignHCenter);
    m_name->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_name);
    m_phone = ui::secondaryText(T::callout, w, phoneText(m_client.phone));
    m_phone->setObjectName(u"clientPhone"_s);
    m_phone->setAlignment(Qt::AlignHCenter);
    m_phone->setVisible(!m_client.phone.trimmed().isEmpty());
    col->addWidget(m_phone);
    return w;
}

// Labels and the Book handler are left to refresh(), since the language and the own place may
// change; Call depends on the fixed phone alone and is settled here.
QWidget* ClientDetail::buildActions()
{
    auto* w = new QWidget;
    QHBoxLayout* row = ui::row(w, DS::Space::m);
    m_call = new DSButton(QString(), DS::st::secondary, {}, w);
    m_call->setObjectName(u"callClient"_s);
    m_call->setIcon(u"call"_s);
    // A phone without digits has no number to call.
    if (place::callLink(m_client.phone))
        m_call->setOnPressed([this] { call(); });
    row->addWidget(m_call, 1);
    m_book = new DSButton(QString(), DS::st::primary, {}, w);
    m_book->setObjectName(u"bookClient"_s);
    m_book->setIcon(u"calendar_month"_s);
    row->addWidget(m_book, 1);
    return w;
}

QWidget* ClientDetail::buildFigures()
{
    auto* w = new QWidget;
    QHBoxLayout* row = ui::row(w, DS::Space::s);
    m_visits = new StatTile(QString(), QString(), u"verified_outlined"_s, w);
    m_spent = new StatTile(QString(), QString(), u"payments_outlined"_s, w);
    m_noShows = new StatTile(QString(), QString(), u"person_off"_s, w);
    for (StatTile* tile : {m_visits, m_spent, m_noShows})
        row->addWidget(tile, 1);
    return w;
}

void ClientDetail::refresh()
{
    m_call->setLabel(txt::clients::call());
    m_book->setLabel(txt::clients::book());
    if (m_store.ownSalon())
        m_book->setOnPressed([this] { book(); });
    else
        m_book->setOnPressed({});
    m_visits->setValue(QString::number(m_client.visits));
    m_visits->setLabel(txt::clients::visits(m_client.visits));
    m_spent->setValue(money(m_client.spent));
    m_spent->setLabel(txt::clients::spent());
    m_noShows->setValue(QString::number(m_client.noShows));
    m_noShows->setLabel(txt::clients::noShows(m_client.noShows));
    m_historyTitle->setPlain(txt::clients::history());
    m_list->setAccessibleName(m_client.name);
    // Titles and status words follow the catalogue and the language.
    if (!m_history.isEmpty())
        m_list->rowsChanged(0, int(m_history.size()) - 1);
}

void ClientDetail::call()
{
    const std::optional<QUrl> link = place::callLink(m_client.phone);
    if (UrlLauncher* launcher = Platform::urlLauncher(); link && launcher)
        launcher->open(*link);
}

void ClientDetail::book()
{
    // Read again at the press, as the place may have gone since the last refresh().
    const std::optional<Salon> own = m_store.ownSalon();
    if (!own)
        return;
    BookingArgs args;
    args.bySalon = true;
    args.clientName = m_client.name;
    args.clientPhone = m_client.phone;
    openBooking(this, m_store, *own, args);
}

// ---- the history ----

int ClientDetail::count() const { return int(m_history.size()); }

// The same for each row at any width, because both texts take a single line. The gap between cards
// is part of the row's height, and cardRect() takes it off the bottom again.
int ClientDetail::rowHeight(int, int) const
{
    return 2 * cardPadding + lineHeight(titleStyle()) + lineGap + lineHeight(T::caption()) + cardGap;
}

QRect ClientDetail::cardRect(const QRect& rowRect) const { return rowRect.adjusted(0, 0, 0, -cardGap); }

QString ClientDetail::whenLine(const Booking& b) const
{
    QString line = dateText(b.startAt, isRussian) + u", "_s + timeText(b.startAt);
    if (b.worker && !b.worker->isEmpty())
        line += u" · "_s + *b.worker;
    return line;
}

void ClientDetail::paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState& state) const
{
    const Booking& b = m_history.at(row);
    const QRect card = cardRect(rect);
    p.setRenderHint(QPainter::Antialiasing);
    DSCard::paintFrame(p, QRectF(card), DS::Radius::card, DS::palette().hairline, 0.6,
                       state.pressed ? 0.08 : state.hovered ? 0.04 : 0, state.focused);
    const QRect body = card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    // The title gives up the badge's width and a gap; the second text lies below the title's line
    // and runs the full width.
    const int badgeRoom = badgeSize(row).width() + DS::Space::s;
    const TextStyle title = titleStyle();
    const int titleHeight = lineHeight(title);
    paintTextLine(p, QRectF(body.left(), body.top(), body.width() - badgeRoom, titleHeight),
                  m_store.titleOf(b), title.font, title.color);
    paintTextLine(p, QRectF(body.left(), body.top() + titleHeight + lineGap, body.width(), lineHeight(T::caption())),
                  whenLine(b), T::caption().font, DS::palette().inkSecondary);
}

QString ClientDetail::accessibleText(int row) const
{
    const Booking& b = m_history.at(row);
    return m_store.titleOf(b) + u", "_s + whenLine(b) + u", "_s + statusLabel(b);
}

DSListFrame ClientDetail::frame(int) const { return DSListFrame::plain; }

// The list need not draw a ring: paintRow() hands the focused state to the card's frame.
bool ClientDetail::paintsFocusRing(int) const { return true; }

bool ClientDetail::isActivatable(int) const { return true; }

void ClientDetail::activate(int row)
{
    if (row < 0 || row >= m_history.size())
        return;
    openBookingDetail(this, m_store, m_history.at(row));
}

QString ClientDetail::rowId(int row) const { return m_history.at(row).id; }

// One kind for all rows, which is what lets bindWidget() cast to DSBadge unchecked.
int ClientDetail::widgetKind(int) const { return 0; }

QWidget* ClientDetail::createWidget(int, QWidget* parent)
{
    auto* badge = new DSBadge(QString(), QColor(), parent);
    // Lets a click on the badge through to the list, so it opens the booking like the rest of the
    // card.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    return badge;
}

void ClientDetail::bindWidget(int row, QWidget* widget)
{
    const Booking& b = m_history.at(row);
    auto* badge = static_cast<DSBadge*>(widget);
    badge->setText(statusLabel(b));
    badge->setColor(statusColor(b.status));
    badge->setIcon(statusIcon(b.status));
}

// Measures with a hidden badge made on first use and kept, hence mutable in a const method. It
// must get the same text and icon as bindWidget() sets, or the room reserved would not fit the
// badge shown.
QSize ClientDetail::badgeSize(int row) const
{
    const Booking& b = m_history.at(row);
    if (!m_measure)
        m_measure = std::make_unique<DSBadge>(QString(), QColor());
    m_measure->setText(statusLabel(b));
    m_measure->setIcon(statusIcon(b.status));
    return m_measure->sizeHint();
}

QRect ClientDetail::widgetRect(int row, const QRect& rowRect) const
{
    const QRect body = cardRect(rowRect).adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    const QSize size = badgeSize(row);
    const int titleHeight = lineHeight(titleStyle());
    // QRect::right() is left + width - 1, so 1 is added to reach the edge: a body from 0, 100
    // wide, has right 99, and a badge 30 wide starts at 70. A badge taller than the title gets a
    // negative offset: 20 against 24 puts it 2 above.
    return QRect(QPoint(body.right() + 1 - size.width(), body.top() + (titleHeight - size.height()) / 2), size);
}
