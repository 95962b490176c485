/*
 * Lays out and paints the building blocks of the booking wizard: numbered headings, selectable
 * rows, tiles and cards, the plan marks and the bottom bar. Each piece holds only what it shows;
 * texts and selection come in through constructors and setters, and taps go out through the
 * callbacks it was given. Nothing here selects itself on a tap, so the owner must call setOn or
 * setSelected afterwards. Those setters return early on an unchanged value, which keeps repeated
 * refreshes cheap. Colours are read from the palette while painting or through colour functions,
 * not stored.
 */
#include "screens/client/booking_widgets.h"

#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace booking_ui {

namespace {

constexpr int badgeSize = 24;
constexpr int markSize = 22;
// Diameter of the master's photo. With the selection ring on both sides the circle takes 54 + 2 *
// 3 = 60 pixels.
constexpr int circle = 54;
// Width of the selection ring. Its room is kept around the photo even when the tile is not
// selected, so selecting moves nothing.
constexpr int ring = 3;
// Room above the selection ring for the focus ring around it.
constexpr int focusPad = 3;
constexpr int modeIcon = 22;
constexpr int lateIcon = 16;
constexpr QSize planBarSize(90, 8);
constexpr QSize planBadgeSize(30, 16);

// The bottom bar's summary: the services, their minutes and the price.
TextStyle summaryPriceStyle() { return T::numeric(T::headline()); }
constexpr int successMarkSize = 72;

// Makes a muted text owned by the parent. The colour is given as a function, so it is asked for
// again instead of being fixed at creation. Passing 0 for lines leaves the text's own line limit
// untouched.
DSText* secondaryLine(DSText::StyleFn style, QWidget* parent, int lines = 1)
{
    auto* t = new DSText(QString(), std::move(style), parent);
    t->setColorFn([] { return DS::palette().inkSecondary; });
    if (lines > 0)
        t->setMaxLines(lines);
    return t;
}

} // namespace

// ---- step title ----

class StepTitle::Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setFixedSize(badgeSize, badgeSize); }
    void setNumber(int n)
    {
        m_n = n;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::palette().accentStrong);
        p.drawEllipse(rect());
        // Only the font of the style is used; the colour is set separately, because the digits
        // stand on the accent disc.
        const TextStyle style = T::captionBold();
        p.setFont(style.font);
        p.setPen(DS::palette().onAccent);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_n));
    }

private:
    int m_n = 0;
};

StepTitle::StepTitle(QWidget* parent) : QWidget(parent)
{
    QHBoxLayout* row = ui::row(this, DS::Space::s);
    m_badge = new Badge(this);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_title = new DSText(QString(), T::headline, this);
    m_title->setMaxLines(1);
    // The title takes all the spare width, which pushes the trailing text to the right edge.
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    m_trailing = secondaryLine(T::captionBold, this);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
}

void StepTitle::set(int number, const QString& title, const QString& trailing)
{
    m_number = number;
    m_badge->setNumber(number);
    m_title->setPlain(title);
    m_trailing->setPlain(trailing);
    // A hidden widget takes no room in the layout, so the title gets the full width when there is
    // no trailing text.
    m_trailing->setVisible(!trailing.isEmpty());
}

QString StepTitle::title() const
{
    return m_title->plain();
}

// Number 3 with title "Master" and trailing "Any" reads "3. Master, Any". The trailing part is
// judged by its text and not by its visibility, so the result is right even while the whole step
// is hidden.
QString StepTitle::accessibleText() const
{
    QString out = QString::number(m_number) + u". "_s + m_title->plain();
    if (!m_trailing->plain().isEmpty())
        out += u", "_s + m_trailing->plain();
    return out;
}

// ---- service and branch rows ----

MarkRow::Look MarkRow::service()
{
    return {u"check_circle"_s, T::callout};
}

MarkRow::Look MarkRow::branch()
{
    // The radio mark only looks like a single choice. The row knows nothing of its neighbours, so
    // the owner has to turn the others off.
    return {u"radio_button_checked"_s, T::callout};
}

// The content lives in m_body, which has the layout, while the row itself answers the size
// questions. That lets heightForWidth() remember heights instead of measuring the texts on every
// call.
MarkRow::MarkRow(const Look& look, const QString& title, const QString& line, const QString& trailing,
                 std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_onIcon(look.onIcon), m_body(new QWidget(this)), m_trailing(trailing)
{
    // A width of -1 marks an empty slot; no real width matches it.
    m_heights.fill({-1, 0});
    setOnTap(std::move(onTap));
    m_body->installEventFilter(this);
    QHBoxLayout* row = ui::row(m_body, DS::Space::m);
    row->setContentsMargins(0, DS::Space::m, 0, DS::Space::m);
    // The colour function reads m_on at paint time, so a change of m_on needs a repaint of the
    // mark.
    m_mark = new DSIconView(u"radio_button_unchecked"_s, markSize, [this] {
        return m_on ? DS::palette().accent : DS::palette().inkTertiary;
    }, this);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    QVBoxLayout* texts = ui::column(DS::Space::xxs);
    m_title = ui::wrappedText(look.titleStyle, this, title);
    texts->addWidget(m_title);
    m_line = secondaryLine(T::caption, this);
    m_line->setPlain(line);
    m_line->setVisible(!line.isEmpty());
    texts->addWidget(m_line);
    // The column belongs to no widget until this call, which moves its texts from the row into
    // m_body.
    row->addLayout(texts, 1);
    // No pointer to this text is kept, only the string for accessibility, so a row with another
    // trailing text has to be made anew.
    if (!trailing.isEmpty())
        row->addWidget(new DSText(trailing, T::captionBold, this), 0, Qt::AlignVCenter);
}

QSize MarkRow::sizeHint() const
{
    return m_body->sizeHint();
}

QSize MarkRow::minimumSizeHint() const
{
    return m_body->minimumSizeHint();
}

// Tries the cheap answers first: the known one-line range, then the remembered widths, then a real
// measurement. Wrapped text does not get taller as it gets wider, so once a width gives the
// unwrapped height, every larger width does too. If 300 gave the unwrapped 48, then 360 is
// answered with 48 at once, while 200 is still measured.
int MarkRow::heightForWidth(int width) const
{
    if (m_unwrappedFrom >= 0 && width >= m_unwrappedFrom)
        return m_unwrapped;
    for (const auto& [w, h] : m_heights) {
        if (w == width)
            return h;
    }
    QLayout* layout = m_body->layout();
    const int h = layout->totalHeightForWidth(width);
    // The slots are used in a circle, so a new width overwrites the oldest one.
    m_heights[m_nextHeight] = {width, h};
    m_nextHeight = (m_nextHeight + 1) % m_heights.size();
    // Measured once after each reset, at 16777215 / 256 = 65535 pixels, a width at which ordinary
    // texts no longer wrap.
    if (m_unwrapped < 0)
        m_unwrapped = layout->totalHeightForWidth(QWIDGETSIZE_MAX / 256);
    // Keeps the smallest width seen with the unwrapped height: after 400 and then 320 the range
    // starts at 320.
    if (h == m_unwrapped && (m_unwrappedFrom < 0 || width < m_unwrappedFrom))
        m_unwrappedFrom = width;
    return h;
}

// Hover and press, and the focus ring when the keyboard reached the row.
void MarkRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the background is painted here; the mark and the texts are child widgets and draw on
    // top of it.
    paintRowFace(p);
}

void MarkRow::resizeEvent(QResizeEvent* e)
{
    DSPressable::resizeEvent(e);
    // m_body is in no layout of the row, so its geometry has to be set by hand or the content
    // would keep its old size.
    m_body->setGeometry(rect());
}

bool MarkRow::eventFilter(QObject* watched, QEvent* e)
{
    // A text or a style changed: the heights are measured again.
    if (watched == m_body && e->type() == QEvent::LayoutRequest) {
        // All three memories go together. A leftover one-line range would be worst, as
        // heightForWidth() asks it first and would return the old height.
        m_heights.fill({-1, 0});
        m_unwrapped = -1;
        m_unwrappedFrom = -1;
        // With m_body outside any layout, its change does not reach the row's parent by itself;
        // this makes the parent's layout ask for the size again.
        updateGeometry();
    }
    // The event is passed on, because m_body's own layout still needs it to arrange the changed
    // content.
    return DSPressable::eventFilter(watched, e);
}

void MarkRow::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    m_mark->setIcon(on ? m_onIcon : u"radio_button_unchecked"_s);
    // The colour depends on m_on as well as the icon, so the mark is repainted after both have
    // changed.
    m_mark->update();
}

// Joins title, line and trailing text and skips empty parts, so no stray commas are read out:
// "Haircut, 45 min, 800" or just "Haircut".
QString MarkRow::accessibleText() const
{
    QStringList parts{m_title->plain()};
    for (const QString& part : {m_line->plain(), m_trailing}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u", "_s);
}

void MarkRow::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    // Set for unselected rows too, so that a screen reader can tell "not checked" from a row that
    // cannot be checked.
    state.checkable = true;
    state.checked = m_on;
}

// ---- master tile ----

MasterTileView::MasterTileView(const std::optional<QString>& name, const QString& label, const QString& subtitle,
                               const QString& avatar, const QString& linkLabel, std::function<void()> onTap,
                               std::function<void()> onLink, QWidget* parent)
    : DSPressable(parent), m_any(!name), m_label(label), m_subtitle(subtitle)
{
    setOnTap(std::move(onTap));
    setFixedWidth(width);
    QVBoxLayout* col = ui::column(this, DS::Space::xs);
    // The circle is no layout item: the photo is moved by hand and the rest is painted. This space
    // keeps the label below it, 3 + 54 + 2 * 3 = 63 pixels plus the small gap.
    col->addSpacing(focusPad + circle + 2 * ring + DS::Space::xs);
    // A tile without a name stands for any master. It gets no photo and no link, and paintEvent()
    // draws a disc with an icon instead.
    if (name) {
        m_avatar = new DSAvatar(*name, circle, avatar, this);
        // Lets a tap on the photo reach the tile under it.
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_labelText = new DSText(label, T::captionBold, this);
    m_labelText->setMaxLines(1);
    m_labelText->setAlignment(Qt::AlignHCenter);
    m_labelText->setColorFn([this] { return m_selected ? DS::palette().accent : DS::palette().ink; });
    col->addWidget(m_labelText);
    m_subtitleText = new DSText(subtitle, T::micro, this);
    m_subtitleText->setMaxLines(1);
    m_subtitleText->setAlignment(Qt::AlignHCenter);
    m_subtitleText->setColorFn([] { return DS::palette().inkTertiary; });
    col->addWidget(m_subtitleText);
    if (name) {
        m_link = new TextAction(linkLabel, std::move(onLink), this);
        m_link->setStyle(T::micro);
        col->addWidget(m_link, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    if (m_avatar) {
        // Placed once, which is enough because the tile's width is fixed. The ring's centre is at
        // 3 + 60 / 2 = 33 from the top, so the photo starts at 33 - 27 = 6.
        const QRectF r = ringRect();
        m_avatar->move(int(r.center().x() - circle / 2.0), int(r.center().y() - circle / 2.0));
    }
}

// Reuses the tile for another master. Both callbacks are replaced along with the texts, or a tap
// would still act for the previous one. The selection is left as it was, so the owner must set it
// too. A tile made without a name stays so: name, photo and link arguments have no effect on it.
void MasterTileView::bind(const QString& name, const QString& label, const QString& subtitle, const QString& avatar,
                          const QString& linkLabel, std::function<void()> onTap, std::function<void()> onLink)
{
    m_label = label;
    m_subtitle = subtitle;
    m_labelText->setPlain(label);
    m_subtitleText->setPlain(subtitle);
    if (m_avatar) {
        m_avatar->setName(name);
        m_avatar->setPhotoUrl(avatar);
    }
    if (m_link) {
        m_link->setLabel(linkLabel);
        m_link->setOnTap(std::move(onLink));
    }
    setOnTap(std::move(onTap));
}

// A square of 60, centred across the tile and 3 below its top. The photo's position and the
// painting both use it, which keeps them aligned.
QRectF MasterTileView::ringRect() const
{
    const qreal size = circle + 2 * ring;
    return {(width - size) / 2.0, qreal(focusPad), size, size};
}

void MasterTileView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The label's colour depends on the selection and is applied by restyling; the ring is painted
    // by the tile itself and needs only the update below.
    m_labelText->restyle();
    update();
}

QString MasterTileView::accessibleText() const
{
    return m_label + u", "_s + m_subtitle;
}

void MasterTileView::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.checkable = true;
    state.checked = m_selected;
}

void MasterTileView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = ringRect();
    if (m_selected) {
        p.setPen(QPen(DS::palette().accent, ring));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its line, so the ellipse is drawn 1.5 inside the square. The 3-pixel
        // ring then fills exactly the gap up to the photo.
        p.drawEllipse(r.adjusted(ring / 2.0, ring / 2.0, -ring / 2.0, -ring / 2.0));
    }
    if (m_any) {
        // Taking the ring off each side leaves 54, the same size as a photo in the other tiles.
        const QRectF disc = r.adjusted(ring, ring, -ring, -ring);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::palette().accentSoft);
        p.drawEllipse(disc);
        const qreal icon = 26;
        DS::paintIcon(p, QRectF(disc.center().x() - icon / 2, disc.center().y() - icon / 2, icon, icon),
                      u"auto_awesome"_s, DS::palette().accent);
    }
    if (showsFocusRing())
        DS::paintFocusRing(p, r.adjusted(-focusPad, -focusPad, focusPad, focusPad), r.width() / 2 + focusPad);
}

// ---- visit mode ----

ModeOption::ModeOption(const QString& icon, std::function<void()> onTap, QWidget* parent) : DSPressable(parent)
{
    setOnTap(std::move(onTap));
    QVBoxLayout* col = ui::column(this, DS::Space::xs);
    col->setContentsMargins(DS::Space::m, DS::Space::m, DS::Space::m, DS::Space::m);
    col->addWidget(new DSIconView(icon, modeIcon, [] { return DS::palette().accent; }, this));
    m_title = ui::wrappedText(T::captionBold, this);
    col->addWidget(m_title);
    m_line = ui::wrappedText(T::micro, this);
    m_line->setColorFn([] { return DS::palette().inkSecondary; });
    col->addWidget(m_line);
}

// The constructor leaves both texts empty, so this must be called before the option shows
// anything, and again when the language changes.
void ModeOption::setTexts(const QString& title, const QString& line)
{
    m_title->setPlain(title);
    m_line->setPlain(line);
}

void ModeOption::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The fill and the border are all that depends on the selection here, so a repaint is enough
    // and no text needs restyling.
    update();
}

QString ModeOption::accessibleText() const
{
    return m_title->plain() + u", "_s + m_line->plain();
}

void ModeOption::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.checkable = true;
    state.checked = m_selected;
}

void ModeOption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal border = m_selected ? 1.5 : 1.0;
    // Half the border's width is taken off each side, 0.75 when selected, so the outline stays
    // inside the widget instead of being cut at its edge.
    const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(r, DS::Radius::control, DS::Radius::control);
    p.fillPath(shape, m_selected ? DS::palette().accentSoft : DS::palette().surface);
    p.setPen(QPen(m_selected ? DS::palette().accent : DS::palette().hairline, border));
    p.drawPath(shape);
    // Painted after the fill and the border so that hover and press show over them, and within the
    // rounded shape so the corners stay clear.
    paintInkLayer(p, shape, DS::palette().ink);
    if (showsFocusRing())
        DS::paintFocusRing(p, r, DS::Radius::control);
}

// ---- plan bar ----

PlanBar::PlanBar(qreal x, qreal width, QWidget* parent) : QWidget(parent), m_x(x), m_width(width)
{
    // The x and width given are pixels on this bar of 90, not minutes or shares, so the caller
    // scales them first. They are not clamped; what reaches past the edge is cut off by the
    // widget.
    setFixedSize(planBarSize);
}

void PlanBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().hairline);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    p.setBrush(DS::palette().accent);
    // Drawn over the full track: x 30 and width 45 fill the part from 30 to 75. The radius of 4 is
    // half the bar's height, which rounds the ends fully.
    p.drawRoundedRect(QRectF(m_x, 0, m_width, height()), 4, 4);
}

// ---- plan badge ----

PlanBadge::PlanBadge(QWidget* parent) : QWidget(parent)
{
    // The badge takes no clicks, so they go to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(planBadgeSize);
}

void PlanBadge::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void PlanBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().accent);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const TextStyle count = T::badge();
    // The icon takes 4 to 14 across and the number starts at 15, which leaves 30 - 18 = 12 pixels
    // for the digits and 3 at the right. Both use the colour of the badge style so that they
    // match.
    DS::paintIcon(p, QRectF(4, 3, 10, 10), u"groups_outlined"_s, count.color);
    p.setFont(count.font);
    p.setPen(count.color);
    p.drawText(QRectF(15, 0, width() - 18, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::number(m_count));
}

// ---- success mark ----

SuccessMark::SuccessMark(QWidget* parent) : QWidget(parent)
{
    setFixedSize(successMarkSize, successMarkSize);
}

void SuccessMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::green());
    p.drawEllipse(rect());
    // Centred by hand: (72 - 36) / 2 = 18. A change of successMarkSize needs new numbers here.
    DS::paintIcon(p, QRectF(18, 18, 36, 36), u"check"_s, DS::palette().onAccent);
}

// ---- bottom bar ----

BottomBarView::BottomBarView(std::function<void()> onPress, QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* col = ui::column(this, DS::Space::s);
    col->setContentsMargins(DS::Space::l, DS::Space::m, DS::Space::l, DS::Space::m);

    m_summaryRow = new QWidget(this);
    QHBoxLayout* row = ui::row(m_summaryRow, DS::Space::m);
    QVBoxLayout* texts = ui::column(DS::Space::xxs);
    m_summary = new DSText(QString(), T::captionBold, m_summaryRow);
    m_summary->setMaxLines(1);
    // The layout ignores this text's own width, so a long list of services cannot widen the bar or
    // push the price out; it gets whatever room is left.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_summary);
    m_duration = new DSText(QString(), T::caption, m_summaryRow);
    texts->addWidget(m_duration);
    row->addLayout(texts, 1);
    m_price = new DSText(QString(), summaryPriceStyle, m_summaryRow);
    row->addWidget(m_price, 0, Qt::AlignVCenter);
    col->addWidget(m_summaryRow);

    m_lateRow = new QWidget(this);
    QHBoxLayout* late = ui::row(m_lateRow, DS::Space::s);
    // Aligned to the top, so the icon stays beside the first line when the warning wraps.
    late->addWidget(new DSIconView(u"directions_car_outlined"_s, lateIcon, [] { return DS::orange(); }, m_lateRow),
                    0, Qt::AlignTop);
    m_late = ui::wrappedText(T::caption, m_lateRow);
    m_late->setColorFn([] { return DS::orange(); });
    late->addWidget(m_late, 1);
    col->addWidget(m_lateRow);

    // The button starts without a label; it has to be given one before the bar is shown.
    m_button = new DSButton(QString(), DS::st::primary, std::move(onPress), this);
    m_button->setObjectName(u"book"_s);
    col->addWidget(m_button);
}

void BottomBarView::setSummary(bool shown, const QString& summary, const QString& duration, const QString& price)
{
    m_summaryRow->setVisible(shown);
    m_summary->setPlain(summary);
    m_duration->setPlain(duration);
    m_price->setPlain(price);
    // The price is hidden on its own when empty, while the services and minutes stay.
    m_price->setVisible(!price.isEmpty());
}

void BottomBarView::prepareFonts()
{
    // The same three styles the constructor gives to the summary, the minutes and the price. A
    // style changed there has to be changed here too, or the list no longer covers the row.
    DS::prepareFonts({T::captionBold().font, T::caption().font, summaryPriceStyle().font});
}

// No value hides the whole row. An empty string is still a value and would show the car icon with
// no text beside it.
void BottomBarView::setLate(const std::optional<QString>& late)
{
    m_lateRow->setVisible(late.has_value());
    m_late->setPlain(late.value_or(QString()));
}

void BottomBarView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Keeps the content at most maxWidth wide and centred: a bar 200 wider than that gets 100 on
    // each side. On a narrow bar the second term is small or negative, and the normal side space
    // applies.
    const int side = std::max(int(DS::Space::l), (width() - maxWidth) / 2);
    const QMargins m = layout()->contentsMargins();
    // Setting margins makes the layout run again, so it is done only when the side really changes.
    // Top and bottom are passed back as they were.
    if (m.left() != side)
        layout()->setContentsMargins(side, m.top(), side, m.bottom());
}

void BottomBarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::palette().surface);
    p.fillRect(QRectF(0, 0, width(), 0.6), DS::palette().hairline);
}

} // namespace booking_ui
