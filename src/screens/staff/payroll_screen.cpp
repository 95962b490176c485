/*
 * Shows one month of payroll as a virtualised list whose rows this widget measures, paints and
 * describes itself as the list's delegate. refresh() is the one path from the store to the screen:
 * it reads the month's lines, updates the header widgets and totals, and then tells the list how
 * much has changed. The month buttons only move m_month and call refresh(). Painting works from
 * the m_lines, m_russian and m_placeName kept by the last refresh, so the row methods don't query
 * the store. The row after the last worker is the caption, which is why row checks compare against
 * m_lines.size().
 */
#include "screens/staff/payroll_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/navigator.h"
#include "kit/pictures/data_image.h"
#include "screens/staff/payroll_worker_screen.h"
#include "screens/staff/staff_pages.h"
#include "screens/staff/staff_texts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int pad = DS::Space::l;
constexpr int avatarSize = 48;
constexpr int cardGap = DS::Space::m;

// The styles are functions rather than constants so that each call reads the palette in force at
// that moment.
TextStyle nameStyle() { return T::headline(); }
TextStyle visitsStyle() { return T::numeric(T::caption()).withColor(DS::palette().inkSecondary); }
TextStyle termsStyle() { return T::micro().withWeight(QFont::DemiBold).withColor(DS::palette().inkSecondary); }
TextStyle amountStyle() { return T::numeric(T::headline()); }

// Must add up the same text lines and gaps as paintRow(), or the text would no longer fit the
// card. With text 60 high the content is 60; with text 40 high the avatar's 48 decides.
int cardHeight()
{
    const int middle = lineHeight(nameStyle()) + DS::Space::xxs + lineHeight(visitsStyle()) + DS::Space::xxs +
                       lineHeight(termsStyle());
    return 2 * pad + std::max(avatarSize, middle);
}

} // namespace

// Starts on the current month by the store's clock. The header blocks and the delegate are in
// place before refresh(), which writes to those widgets and makes the list call back into this
// object.
PayrollScreen::PayrollScreen(AppStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_month(payroll::monthOf(store.clock().now().date()))
{
    setObjectName(u"PayrollScreen"_s);
    const ListPage page = listPageWithBar(this, u"payrollList"_s);
    m_bar = page.bar;
    m_list = page.list;
    m_list->setOnRefresh([this] { return m_store.sync(); });
    m_list->addHeaderBlock(buildMonthRow());
    m_list->addHeaderBlock(buildTiles());
    m_empty = new QWidget;
    m_empty->setObjectName(u"noPayrollStaff"_s);
    ui::column(m_empty);
    m_list->addHeaderBlock(m_empty);
    m_list->setDelegate(this);
    refresh();
}

PayrollScreen::~PayrollScreen()
{
    // Child widgets are deleted by the QWidget destructor, after this class's own members are
    // gone. Detaching first keeps the list from calling a delegate whose lines and avatars no
    // longer exist.
    m_list->setDelegate(nullptr);
}

QWidget* PayrollScreen::buildMonthRow()
{
    auto* w = new QWidget;
    auto* row = ui::row(w, DS::Space::s);
    m_previous = new DSIconButton(u"chevron_left"_s, [this] { previousMonth(); }, w);
    m_previous->setObjectName(u"previousMonth"_s);
    row->addWidget(m_previous);
    m_monthTitle = new DSText(QString(), T::title, w);
    m_monthTitle->setObjectName(u"monthTitle"_s);
    m_monthTitle->setAlignment(Qt::AlignCenter);
    m_monthTitle->setAccessibleRole(QAccessible::Heading);
    row->addWidget(m_monthTitle, 1);
    // Made without a tap handler, because refresh() sets or clears it depending on the month
    // shown.
    m_next = new DSIconButton(u"chevron_right"_s, {}, w);
    m_next->setObjectName(u"nextMonth"_s);
    row->addWidget(m_next);
    return w;
}

QWidget* PayrollScreen::buildTiles()
{
    auto* w = new QWidget;
    auto* row = ui::row(w, DS::Space::m);
    // The order is revenue, pay, left, and must match the values and labels arrays in refresh().
    const char* icons[3] = {"bar_chart", "payments", "schedule"};
    for (int i = 0; i < 3; ++i) {
        m_tiles[i] = new StatTile(QString(), QString(), QString::fromLatin1(icons[i]), w);
        m_tiles[i]->setObjectName(u"payrollTile"_s + QString::number(i));
        row->addWidget(m_tiles[i], 1);
    }
    return w;
}

bool PayrollScreen::ownOnly() const
{
    // Either condition is enough: a user with the payroll right who is limited to their own
    // bookings still gets the own-pay wording. Here the result changes only titles and labels; the
    // lines come from the store as they are.
    return m_store.limitedToOwnBookings() || !m_store.can(u"payroll"_s);
}

bool PayrollScreen::hasNextMonth() const
{
    return payroll::hasNextMonth(m_month, m_store.clock().now().date());
}

void PayrollScreen::previousMonth()
{
    m_month = payroll::previousMonth(m_month);
    refresh();
}

void PayrollScreen::nextMonth()
{
    // Checked here as well as in refresh(), since this method is public and can be called without
    // the button. With today 10 March, 1 February may advance but 1 March may not.
    if (!hasNextMonth())
        return;
    m_month = payroll::nextMonth(m_month);
    refresh();
}

void PayrollScreen::refresh()
{
    const bool ru = isRussian;
    const bool own = ownOnly();
    QList<PayrollLine> lines = m_store.payrollLines(m_month);
    m_totals = payroll::totalsOf(lines);
    const std::optional<Salon> place = m_store.ownSalon();
    m_placeName = place ? place->name : QString();
    m_bar->setTitle(txt::payroll::title(ru, own));
    m_list->setAccessibleName(txt::payroll::title(ru, own));
    m_previous->setTooltip(txt::payroll::previousMonth(ru));
    m_next->setTooltip(txt::payroll::nextMonth(ru));
    // Set again on every refresh, so the button loses its handler on reaching the current month
    // and regains it on stepping back.
    m_next->setOnTap(hasNextMonth() ? std::function<void()>([this] { nextMonth(); }) : std::function<void()>());
    m_monthTitle->setPlain(monthYearText(QDateTime(m_month, QTime(0, 0)), ru));
    const qint64 values[3] = {m_totals.revenue, m_totals.pay, m_totals.left};
    const QString labels[3] = {txt::payroll::revenueTile(ru, own), txt::payroll::payTile(ru, own),
                               txt::payroll::leftTile(ru)};
    for (int i = 0; i < 3; ++i) {
        m_tiles[i]->setValue(shortMoney(values[i]));
        m_tiles[i]->setLabel(labels[i]);
    }
    m_empty->setVisible(lines.isEmpty());
    // The memo is consulted only when there are no lines, so the empty state is built on first
    // need and rebuilt only when its title changes, as with a new language.
    if (lines.isEmpty() && m_emptyMemo.changed(txt::payroll::noStaff(ru))) {
        ui::clearLayout(m_empty->layout());
        auto* empty = new DSEmpty(u"groups_outlined"_s, txt::payroll::noStaff(ru), txt::payroll::noStaffText(ru));
        m_empty->layout()->addWidget(empty);
        // Makes the new widget visible at once even if its parent is already on screen.
        empty->show();
    }
    // Rows count as the same when the same workers stand in the same order and the language has
    // not changed; the figures may still differ.
    bool sameRows = lines.size() == m_lines.size() && ru == m_russian;
    for (qsizetype i = 0; sameRows && i < lines.size(); ++i)
        sameRows = lines.at(i).worker.id == m_lines.at(i).worker.id;
    // Must be compared before the move below, which replaces the old lines.
    const bool same = sameRows && lines == m_lines;
    m_lines = std::move(lines);
    m_russian = ru;
    // The least work that suffices: a repaint when nothing differs, an update of all rows when
    // only figures do, and a reset when workers or language change. The members are assigned first
    // because count() and the row methods read them. With three workers the range is 0 to 3, the
    // last being the caption.
    if (same)
        m_list->viewport()->update();
    else if (sameRows)
        m_list->rowsChanged(0, count() - 1);
    else
        m_list->reset();
}

void PayrollScreen::openLine(int index)
{
    // An index equal to the size is the caption row, which opens nothing.
    if (index < 0 || index >= m_lines.size())
        return;
    // Passes the worker's id rather than the line, as the next refresh() replaces m_lines.
    pushPayrollWorkerScreen(this, m_store, m_lines.at(index).worker.id, m_month);
}

QPixmap PayrollScreen::avatarOf(const Worker& worker, int size) const
{
    if (!worker.avatar || worker.avatar->isEmpty())
        return {};
    // Links are made on first paint and kept for the life of the page, so repainting does not
    // create them again. Workers with the same picture text share one link, and the box keeps the
    // size given when the link was made.
    auto it = m_avatars.find(*worker.avatar);
    if (it == m_avatars.end()) {
        auto link = std::make_unique<PictureLink>(m_list->viewport());
        link->setText(*worker.avatar);
        link->setBox(QSizeF(size, size));
        it = m_avatars.emplace(*worker.avatar, std::move(link)).first;
    }
    return it->second->pixmap();
}

// ---- the cards ----

int PayrollScreen::count() const { return int(m_lines.size()) + 1; }

// A card's height includes the gap below it, which paintRow() takes off again. The caption's
// height depends on the width because its text wraps, and its top inset must equal the one used in
// painting.
int PayrollScreen::rowHeight(int row, int width) const
{
    if (row < m_lines.size())
        return cardHeight() + cardGap;
    return DS::Space::s + wrappedHeight(txt::payroll::caption(m_russian, m_placeName), T::caption(), width);
}

void PayrollScreen::paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState& state) const
{
    const Palette& c = DS::palette();
    const bool ru = m_russian;
    if (row >= m_lines.size()) {
        p.setFont(T::caption().font);
        p.setPen(c.inkSecondary);
        p.drawText(QRectF(rect.adjusted(0, DS::Space::s, 0, 0)), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   txt::payroll::caption(ru, m_placeName));
        return;
    }
    const PayrollLine& line = m_lines.at(row);
    // Without the gap the rectangle is the card alone, so the centring below is relative to the
    // visible frame.
    const QRectF card = QRectF(rect.adjusted(0, 0, 0, -cardGap));
    const qreal ink = state.pressed ? 0.10 : state.hovered ? 0.05 : 0;
    DSCard::paintFrame(p, card, DS::Radius::card, c.hairline, 0.6, ink, state.focused);

    const QRectF circle(card.left() + pad, card.center().y() - avatarSize / 2.0, avatarSize, avatarSize);
    DSAvatar::paint(p, circle, line.worker.name, avatarOf(line.worker, avatarSize));

    // The right column: the amount and the badge under it.
    const bool paid = line.payroll.has_value();
    // The same choice as in payroll::totalsOf(), so the cards agree with the pay tile.
    const QString amount = money(paid ? line.payroll->payout : line.due);
    const TextStyle amountText = amountStyle();
    const qreal amountWidth = QFontMetricsF(amountText.font).horizontalAdvance(amount);
    const QString badge = paid ? txt::payroll::paid(ru) : txt::payroll::toPay(ru);
    const QString badgeIcon = paid ? u"check_circle"_s : u"schedule"_s;
    const QSizeF badgeSize = DSBadge::sizeFor(badge, badgeIcon);
    // The wider of amount and badge sets the column: amount 90 and badge 70 reserve 90, with both
    // aligned to the right edge. The middle texts get what is left.
    const qreal rightWidth = std::max(amountWidth, badgeSize.width());
    const qreal right = card.right() - pad;
    const qreal amountH = lineHeight(amountText);
    const qreal top = card.center().y() - (amountH + DS::Space::xs + badgeSize.height()) / 2;
    p.setFont(amountText.font);
    p.setPen(c.ink);
    p.drawText(QRectF(right - rightWidth, top, rightWidth, amountH), Qt::AlignRight | Qt::AlignVCenter, amount);
    DSBadge::paint(p, QRectF(right - badgeSize.width(), top + amountH + DS::Space::xs, badgeSize.width(), badgeSize.height()),
                   badge, paid ? DS::green() : DS::orange(), badgeIcon);

    // The middle: name, visits and revenue, terms.
    const qreal x = circle.right() + DS::Space::m;
    // A long amount on a narrow card could make this negative, so it stops at 0.
    const qreal w = std::max<qreal>(0, right - rightWidth - DS::Space::m - x);
    const TextStyle name = nameStyle();
    const TextStyle visits = visitsStyle();
    const TextStyle terms = termsStyle();
    const qreal middle = lineHeight(name) + DS::Space::xxs + lineHeight(visits) + DS::Space::xxs + lineHeight(terms);
    qreal y = card.center().y() - middle / 2;
    paintTextLine(p, QRectF(x, y, w, lineHeight(name)), line.worker.name, name.font, c.ink);
    y += lineHeight(name) + DS::Space::xxs;
    const QString visitsText = QString::number(line.bookings.size()) + u" "_s +
                               txt::payroll::visits(ru, line.bookings.size()) + u" · "_s +
                               money(line.revenue);
    paintTextLine(p, QRectF(x, y, w, lineHeight(visits)), visitsText, visits.font, visits.color);
    y += lineHeight(visits) + DS::Space::xxs;
    paintTextLine(p, QRectF(x, y, w, lineHeight(terms)), payroll::termsText(line.worker, ru), terms.font, terms.color);
}

// Speaks what paintRow() draws, in words; a change to the card's content belongs in both.
QString PayrollScreen::accessibleText(int row) const
{
    const bool ru = m_russian;
    if (row >= m_lines.size())
        return txt::payroll::caption(ru, m_placeName);
    const PayrollLine& line = m_lines.at(row);
    const bool paid = line.payroll.has_value();
    return QStringList{line.worker.name,
                       QString::number(line.bookings.size()) + u" "_s +
                           txt::payroll::visits(ru, line.bookings.size()) + u" · "_s +
                           money(line.revenue),
                       payroll::termsText(line.worker, ru), money(paid ? line.payroll->payout : line.due),
                       paid ? txt::payroll::paid(ru) : txt::payroll::toPay(ru)}
        .join(u", "_s);
}

// Plain because paintRow() draws the card frame itself.
DSListFrame PayrollScreen::frame(int) const { return DSListFrame::plain; }

// Cards draw their own focus state, passed to DSCard::paintFrame() in paintRow(); the caption has
// none.
bool PayrollScreen::paintsFocusRing(int row) const { return row < m_lines.size(); }

bool PayrollScreen::isFocusable(int row) const { return row < m_lines.size(); }

bool PayrollScreen::isActivatable(int row) const { return row < m_lines.size(); }

void PayrollScreen::activate(int row)
{
    openLine(row);
}

// Worker ids identify cards independently of their position; the caption has a fixed id of its
// own.
QString PayrollScreen::rowId(int row) const
{
    return row < m_lines.size() ? m_lines.at(row).worker.id : u"caption"_s;
}
