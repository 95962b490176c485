/*
 * Measures and paints the rows of a day's list, visit cards and free blocks, and supplies the
 * buttons for a visit's quick steps. Row heights and boxes come from shared constants and from
 * line heights measured once, so what is measured and what is painted agree. For a visit, the
 * wrapped meta items decide the line count that the row's height needs, and painting wraps them
 * again at the same content width. The painters work from values prepared beforehand and never
 * read the store, while the quick steps are real child widgets, reused from one booking to the
 * next.
 */
#include "screens/schedule/day_rows.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_marks.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/haptics.h"
#include "kit/layout/ds_compose.h"
#include "screens/schedule/schedule_texts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace schedule {

namespace {

namespace t = txt::schedule;

constexpr qreal cardRadius = DS::Radius::control;
// The icon size and gap serve both the wrapping in metaPlaces and the painting in paintBookingRow,
// so a change here moves both together.
constexpr int metaIcon = 13;
constexpr int metaIconGap = 3;
constexpr int metaGap = DS::Space::m;
constexpr int metaLineGap = DS::Space::xxs;
constexpr int freeBoxHeight = DS::Height::touch;
constexpr int freeIcon = 20;
constexpr int buttonIcon = 16;
constexpr int buttonSide = 14;

// Rounds up, so that a fractional font height never leaves a line short; a height of 15.2 takes 16
// pixels.
int lineHeight(const TextStyle& style) { return int(std::ceil(QFontMetricsF(style.font).height())); }

QFont buttonFont()
{
    // Both sizeHint and paintEvent take this font, which keeps the measured label as wide as the
    // painted one.
    QFont f = T::captionBold().font;
    f.setPixelSize(13);
    return f;
}

// The rows' heights are measured once: the fonts do not change while the program runs.
struct Lines {
    int name;
    int title;
    int meta;
    int time;
    int end;
};
const Lines& lines()
{
    // The name shares its line with the status badge and the meta text shares its line with an
    // icon, so each takes the taller of the two: a 12 pixel micro line still gets 13. The first
    // call does the measuring, so the application object and its fonts must be ready by then.
    static const Lines l{std::max(lineHeight(T::callout()), DSBadge::sizeFor(u"Ag"_s).height()),
                         lineHeight(T::caption()), std::max(lineHeight(T::micro()), metaIcon),
                         lineHeight(T::captionBold()), lineHeight(T::micro())};
    return l;
}

QColor colourOf(QuickAction::Colour c, bool dark)
{
    // Blue leaves the switch for the shared return, which also catches a value outside the listed
    // ones.
    switch (c) {
    case QuickAction::Colour::red: return DS::red(dark);
    case QuickAction::Colour::green: return DS::green(dark);
    case QuickAction::Colour::blue: break;
    }
    return DS::blue(dark);
}

QPainterPath rounded(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

// Draws one line centred in its height and cut with an ellipsis to the room. Returns the width of
// the text as drawn, after the cut, or 0 when there is no room. The painter keeps the font and pen
// set here.
qreal drawLine(QPainter& p, qreal x, qreal top, qreal room, qreal height, const QString& text, const TextStyle& style,
               Qt::Alignment align)
{
    // Callers subtract badges and gaps from the room without checking, so a narrow row can arrive
    // here with zero or less.
    if (room <= 0)
        return 0;
    p.setFont(style.font);
    p.setPen(style.color);
    const QString shown = QFontMetricsF(style.font).elidedText(text, Qt::ElideRight, room);
    p.drawText(QRectF(x, top, room, height), align | Qt::AlignVCenter, shown);
    return QFontMetricsF(style.font).horizontalAdvance(shown);
}

// ---- geometry ----

int RowGeometry::bookingHeight(bool withActions, int metaLines)
{
    // Must come before the local count below, which hides the function of the same name.
    const Lines& l = lines();
    // At least one meta line is reserved even for a count of 0. Two lines take twice the line
    // height plus one gap between them.
    const int lines = std::max(metaLines, 1);
    const int meta = lines * l.meta + (lines - 1) * metaLineGap;
    const int text = l.name + DS::Space::xs + l.title + DS::Space::s + meta;
    return padding + text + (withActions ? actionsGap + actionHeight : 0) + padding + below;
}

qreal RowGeometry::contentWidth(int rowWidth)
{
    // The card's edges sit half a pixel in, for its hairline.
    return rowWidth - timeColumn - cardGap - 1 - stripe - 2 * padding;
}

// The gap below the box belongs to the row, as it does for a visit, so rows can be stacked without
// extra spacing.
int RowGeometry::freeHeight() { return freeBoxHeight + below; }

QRect RowGeometry::bookingCard(const QRect& row)
{
    // Takes off the time column on the left and the gap below, which bookingHeight had added to
    // the row.
    return row.adjusted(timeColumn + cardGap, 0, 0, -below);
}

QRect RowGeometry::actionsRect(const QRect& row)
{
    // Measured up from the card's lower edge, so it holds only for a row whose height was asked
    // for with actions; otherwise it would lie over the text. QRect::bottom() is the last pixel
    // inside, hence the + 1: a card from 0 with height 100 has bottom() 99 and its edge at 100.
    const QRect card = bookingCard(row);
    return QRect(card.left() + stripe + padding, card.bottom() + 1 - padding - actionHeight,
                 card.width() - stripe - 2 * padding, actionHeight);
}

QRect RowGeometry::freeBox(const QRect& row)
{
    return QRect(row.left() + timeColumn + cardGap, row.top(), row.width() - timeColumn - cardGap, freeBoxHeight);
}

// ---- a visit's row ----

QList<MetaPlace> metaPlaces(const BookingRowText& text, qreal room)
{
    // The order here is the order on screen. The length is always present, while the master and
    // the price drop out when empty.
    QList<MetaPlace> places;
    if (!text.master.isEmpty())
        places.append({u"person_outlined"_s, text.master});
    places.append({u"schedule"_s, text.minutes});
    if (!text.money.isEmpty())
        places.append({u"payments_outlined"_s, text.money});
    // Has to be the font that paintBookingRow draws these items with, or the wrap would not fit
    // the text.
    const QFontMetricsF metrics(T::numeric(T::micro()).font);
    int line = 0;
    qreal x = 0;
    for (MetaPlace& m : places) {
        const qreal width = metaIcon + metaIconGap + metrics.horizontalAdvance(m.text);
        if (x > 0 && x + width > room) {
            ++line;
            x = 0;
        }
        m.line = line;
        m.x = x;
        x += width + metaGap;
    }
    return places;
}

int metaLineCount(const QList<MetaPlace>& places)
{
    // Line numbers never go down along the list, so the last item holds the highest: a last line
    // of 1 means two lines.
    return places.isEmpty() ? 1 : places.last().line + 1;
}

BookingRowLook bookingRowLook(const AppStore& store, const Booking& b, bool showMaster, bool russian)
{
    BookingRowLook look;
    look.text = bookingRowOf(store, b, showMaster, russian);
    look.statusColor = statusColor(b.status);
    // A booking whose id marks it as queued shows the cloud icon in place of its status icon; its
    // colour and text still follow the status.
    look.statusIcon = isQueuedBookingId(b.id) ? u"cloud_off"_s : statusIcon(b.status);
    look.dimmed = b.status == BookingStatus::completed || b.status == BookingStatus::noShow;
    look.running = b.status == BookingStatus::inProgress;
    return look;
}

void paintBookingRow(QPainter& p, const QRect& row, const BookingRowLook& look, const DSListRowState& state)
{
    const Palette& c = DS::palette();
    const Lines& l = lines();
    const BookingRowText& text = look.text;
    p.setRenderHint(QPainter::Antialiasing);

    // The times.
    const qreal timeTop = row.top() + RowGeometry::padding;
    drawLine(p, row.left(), timeTop, RowGeometry::timeColumn, l.time, text.start, T::numeric(T::captionBold()),
             Qt::AlignRight);
    drawLine(p, row.left(), timeTop + l.time, RowGeometry::timeColumn, l.end, text.end,
             T::numeric(T::micro()).withColor(c.inkTertiary), Qt::AlignRight);

    // The card: the surface (alternate when finished or missed), the status stripe, the border.
    const QRectF card = QRectF(RowGeometry::bookingCard(row)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = rounded(card, cardRadius);
    p.fillPath(shape, look.dimmed ? c.surfaceAlt : c.surface);
    p.save();
    // The clip makes the square stripe follow the card's rounded corners. It is dropped before the
    // border is stroked, as it would cut off the outer half of that line.
    p.setClipPath(shape);
    p.fillRect(QRectF(card.left(), card.top(), RowGeometry::stripe, card.height()), look.statusColor);
    p.restore();
    // Goes over the surface and the stripe but under the border and the text, which stay at full
    // strength.
    DSList::paintStateLayer(p, shape, state, true);
    p.strokePath(shape, QPen(look.running ? DS::blue() : c.hairline, look.running ? 1.5 : 0.6));

    // The content.
    const qreal left = card.left() + RowGeometry::stripe + RowGeometry::padding;
    const qreal right = card.right() - RowGeometry::padding;
    qreal y = card.top() + RowGeometry::padding;
    // The badge is sized first because the name gets only the room left of it.
    const QSize badge = DSBadge::sizeFor(text.status, look.statusIcon);
    const QRectF badgeBox(right - badge.width(), y + (l.name - badge.height()) / 2.0, badge.width(), badge.height());
    DSBadge::paint(p, badgeBox, text.status, look.statusColor, look.statusIcon);
    drawLine(p, left, y, badgeBox.left() - DS::Space::s - left, l.name, text.name, T::callout());
    y += l.name + DS::Space::xs;
    drawLine(p, left, y, right - left, l.title, text.title, T::caption());
    y += l.title + DS::Space::s;

    // The meta items: the master's first word, the length, the price, wrapped.
    const TextStyle micro = T::numeric(T::micro()).withColor(c.inkSecondary);
    // The room must equal the one used to count lines for the row's height; with another width the
    // items could wrap onto a line the row has no space for.
    for (const MetaPlace& m : metaPlaces(text, RowGeometry::contentWidth(row.width()))) {
        const qreal x = left + m.x;
        const qreal top = y + m.line * (l.meta + metaLineGap);
        DS::paintIcon(p, QRectF(x, top + (l.meta - metaIcon) / 2.0, metaIcon, metaIcon), m.icon, c.inkSecondary);
        const qreal textX = x + metaIcon + metaIconGap;
        drawLine(p, textX, top, right - textX, l.meta, m.text, micro);
    }
    // Painted last, so that nothing in the card covers the ring.
    if (state.focused)
        DS::paintFocusRing(p, card, cardRadius);
}

// ---- a free row ----

void paintFreeRow(QPainter& p, const QRect& row, const DayWindow& w, bool bookable, bool russian,
                  const DSListRowState& state)
{
    const Palette& c = DS::palette();
    const QColor green = DS::green();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(RowGeometry::freeBox(row)).adjusted(0.5, 0.5, -0.5, -0.5);
    // Given the box's full height, the start time is centred on the box rather than set at the
    // row's top as for a visit.
    drawLine(p, row.left(), box.top(), RowGeometry::timeColumn, box.height(), timeText(w.start),
             T::numeric(T::captionBold()).withColor(green), Qt::AlignRight);
    const QPainterPath shape = rounded(box, cardRadius);
    p.fillPath(shape, DS::alpha(green, 0.08));
    // A block that cannot be booked gets no state layer, so it does not respond to the pointer
    // visually.
    if (bookable)
        DSList::paintStateLayer(p, shape, state, true);
    p.strokePath(shape, QPen(DS::alpha(green, 0.5), 1));

    qreal x = box.left() + RowGeometry::padding;
    DS::paintIcon(p, QRectF(x, box.center().y() - freeIcon / 2.0, freeIcon, freeIcon), u"add_circle_outline"_s, green);
    x += freeIcon + DS::Space::s;
    const TextStyle action = T::captionBold().withColor(green);
    const QString book = t::book(russian);
    // The action label is measured first and keeps its full width at the right edge; the texts
    // between it and the icon are cut to what remains.
    const qreal bookWidth = QFontMetricsF(action.font).horizontalAdvance(book);
    const qreal right = box.right() - RowGeometry::padding;
    drawLine(p, right - bookWidth, box.top(), bookWidth, box.height(), book, action);
    const qreal room = right - bookWidth - DS::Space::s - x;
    const QString names = shortNames(w.names);
    const Lines& l = lines();
    const TextStyle until = T::numeric(T::captionBold()).withColor(c.ink);
    if (names.isEmpty()) {
        drawLine(p, x, box.top(), room, box.height(), t::freeUntil(russian, timeText(w.end)), until);
    } else {
        // Centres the two lines as a pair. With the box's centre at 24 and lines of 16 and 14, the
        // first starts at 9 and the second at 25.
        const qreal top = box.center().y() - (l.time + l.end) / 2.0;
        drawLine(p, x, top, room, l.time, t::freeUntil(russian, timeText(w.end)), until);
        drawLine(p, x, top + l.time, room, l.end, names, T::micro().withColor(c.inkSecondary));
    }
    if (state.focused)
        DS::paintFocusRing(p, box, cardRadius);
}

// ---- quick steps ----

QString quickLabel(const QuickAction& a, bool russian)
{
    switch (a.target) {
    case BookingStatus::noShow: return t::noShow(russian);
    case BookingStatus::inProgress: return t::arrived(russian);
    case BookingStatus::readyForPayment: return t::finish(russian);
    case BookingStatus::completed: return t::paid(russian);
    default: return {};
    }
}

QString quickIcon(const QuickAction& a)
{
    // A completed target takes the default icon, as does any target for which quickLabel gives an
    // empty label.
    switch (a.target) {
    case BookingStatus::noShow: return u"person_off"_s;
    case BookingStatus::inProgress: return u"directions_walk"_s;
    case BookingStatus::readyForPayment: return u"check"_s;
    default: return u"payments_outlined"_s;
    }
}

QuickButton::QuickButton(QWidget* parent) : DSPressable(parent)
{
    // The layout may neither stretch nor squeeze the button, so sizeHint alone decides its size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuickButton::setAction(const QuickAction& action, const QString& label, const QString& icon)
{
    m_action = action;
    m_label = label;
    m_icon = icon;
    setAccessibleName(label);
    // The width depends on the label, so the layout has to ask for the size hint again after a
    // rebind.
    updateGeometry();
    update();
}

QColor QuickButton::fillColor() const
{
    // A filled button uses the light variant of its colour in both themes; a tinted one follows
    // the theme, at 12 percent opacity.
    return m_action.filled ? colourOf(m_action.colour, false) : DS::alpha(colourOf(m_action.colour, isDark), 0.12);
}

QColor QuickButton::contentColor() const
{
    return m_action.filled ? DS::palette().onAccent : colourOf(m_action.colour, isDark);
}

QSize QuickButton::sizeHint() const
{
    const qreal text = QFontMetricsF(buttonFont()).horizontalAdvance(m_label);
    // Rounded up to whole pixels so the label is not clipped: sides of 14 and 14, an icon of 16
    // and a label of 40.2 make 84.2, which gives 85 before the gap is added.
    return {int(std::ceil(buttonSide + buttonIcon + DS::Space::xs + text + buttonSide)), RowGeometry::actionHeight};
}

void QuickButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives fully round ends.
    const QPainterPath shape = rounded(r, r.height() / 2);
    p.fillPath(shape, fillColor());
    paintInkLayer(p, shape, contentColor());
    const QColor content = contentColor();
    qreal x = r.left() + buttonSide;
    DS::paintIcon(p, QRectF(x, r.center().y() - buttonIcon / 2.0, buttonIcon, buttonIcon), m_icon, content);
    x += buttonIcon + DS::Space::xs;
    p.setFont(buttonFont());
    p.setPen(content);
    p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    if (showsFocusRing())
        DS::paintFocusRing(p, r, r.height() / 2);
}

VisitActions::VisitActions(OnStep onStep, QWidget* parent) : QWidget(parent), m_onStep(std::move(onStep))
{
    m_row = ui::row(this, DS::Space::s);
    // The stretch comes before any button, so the buttons added later gather at the right end.
    m_row->addStretch(1);
}

// Points the row at another booking. Buttons are created only when there are more actions than
// ever before and are then kept, owned by this widget through Qt's parent link.
void VisitActions::bind(const QString& bookingId, const QList<QuickAction>& actions, bool russian)
{
    m_bookingId = bookingId;
    setObjectName(u"visitActions_"_s + bookingId);
    while (m_buttons.size() < actions.size()) {
        auto* button = new QuickButton(this);
        // The handler captures the button's position, not its action, so a tap acts on whatever
        // was bound last and the handler need not be set again.
        const int index = int(m_buttons.size());
        button->setOnTap([this, index] {
            if (index >= m_buttons.size())
                return;
            Haptics::instance().mediumImpact();
            // Copies: the step may rebind this row at once.
            const QString id = m_bookingId;
            const BookingStatus target = m_buttons.at(index)->action().target;
            if (m_onStep)
                m_onStep(id, target);
        });
        m_row->addWidget(button);
        m_buttons.append(button);
    }
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        QuickButton* b = m_buttons.at(i);
        const bool used = i < actions.size();
        // Spare buttons are hidden, not deleted. After two actions and then one, the second button
        // waits for reuse, and a rebind from inside a tap cannot destroy the button being tapped.
        b->setVisible(used);
        if (used) {
            b->setAction(actions.at(i), quickLabel(actions.at(i), russian), quickIcon(actions.at(i)));
            b->setObjectName(u"quick_"_s + wireName(actions.at(i).target) + u'_' + bookingId);
        }
    }
}

QList<QuickButton*> VisitActions::buttons() const
{
    QList<QuickButton*> out;
    for (QuickButton* b : m_buttons) {
        // Asks for the button's own hidden flag, because isVisible() would also be false for a
        // bound button while its parent is not on screen.
        if (!b->isHidden())
            out.append(b);
    }
    return out;
}

} // namespace schedule
