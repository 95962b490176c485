/*
 * Builds the kit's cards, rows, groups, headers and message states out of smaller widgets, and
 * paints those that need a look of their own. Containers arrange child widgets in box layouts,
 * while the paint methods read the palette at each paint and keep no colours. A group is a card
 * whose child is a column of rows with dividers added between them. Optional pieces are either
 * hidden, such as a subtitle or chevron, or not created at all, such as an action without a label.
 * The error line also tells assistive technology about its text when it is shown or changed.
 */
#include "kit/layout/ds_layout.h"

#include "kit/controls/ds_button.h"
#include "kit/ds.h"
#include "kit/ds_text.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

#include <QtWidgets/QLabel>

DSCard::DSCard(QWidget* child, QWidget* parent) : DSPressable(parent), m_layout(new QVBoxLayout(this))
{
    // One extra pixel below for the shadow.
    m_layout->setContentsMargins(DS::Space::l, DS::Space::l, DS::Space::l, DS::Space::l + 1);
    m_layout->setSpacing(0);
    setChild(child);
}

void DSCard::setChild(QWidget* child)
{
    // Without this check, setting the current child again would schedule it for deletion and then
    // keep using it.
    if (m_child == child)
        return;
    // The card owns its child. Deferred deletion allows a child to be replaced from within its own
    // event handler.
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        m_layout->addWidget(child);
}

// The padding is that of the visible card; the extra pixel at the bottom is the strip paintFrame
// leaves for the shadow. Zero padding therefore still gives a bottom margin of 1.
void DSCard::setPadding(const QMargins& padding)
{
    m_layout->setContentsMargins(padding.left(), padding.top(), padding.right(), padding.bottom() + 1);
}

void DSCard::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

// No colour brings back the hairline. The border width changes with it, from 0.6 to 1.5, but the
// border is drawn inside the card, so a repaint is enough and the layout stays as it is.
void DSCard::setBorderColor(std::optional<QColor> color)
{
    m_border = std::move(color);
    update();
}

QColor DSCard::borderColor() const { return m_border ? *m_border : DS::palette().hairline; }

void DSCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed wins over hovered, and a card that is not interactive gets no ink in either state.
    const qreal ink = !isInteractive() ? 0.0 : isPressedDown() ? 0.12 : isHovered() ? 0.06 : 0.0;
    paintFrame(p, QRectF(rect()), m_radius, borderColor(), borderWidth(), ink, showsFocusRing());
}

void DSCard::paintFrame(QPainter& p, const QRectF& rect, qreal radius, const QColor& border, qreal bw, qreal ink,
                        bool focusRing)
{
    // The last pixel row is kept for the shadow: a rect 50 high gives a card 49 high, and the
    // shadow, shifted down by 0.8, still ends inside the rect.
    const QRectF card = rect.adjusted(0, 0, 0, -1);
    // Elevation 0.5: a soft black shadow just below the card.
    QPainterPath shadow;
    shadow.addRoundedRect(card.translated(0, 0.8), radius, radius);
    p.fillPath(shadow, DS::alpha(DS::palette().shadow, 0.12));
    // A pen is centred on its path, so the path is moved in by half the width to put the border's
    // outer edge on the card's edge. With a 1.5 border the inset is 0.75, and the radius shrinks
    // by the same amount to keep the corners concentric.
    const QRectF inner = card.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QPainterPath shape;
    shape.addRoundedRect(inner, radius - bw / 2, radius - bw / 2);
    p.fillPath(shape, DS::palette().surface);
    // The ink goes over the surface but under the border, so hovering and pressing leave the
    // border colour alone.
    if (ink > 0)
        p.fillPath(shape, DS::alpha(DS::palette().ink, ink));
    p.strokePath(shape, QPen(border, bw));
    if (focusRing)
        DS::paintFocusRing(p, card, radius);
}

DSDivider::DSDivider(int indent, QWidget* parent) : QWidget(parent), m_indent(indent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events over the line go to the widget beneath it, so the divider makes no dead strip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DSDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(DS::palette().hairline, 0.6));
    // Centred in the one-pixel height, the 0.6 line covers 0.2 to 0.8 and is not clipped.
    p.drawLine(QPointF(m_indent, 0.5), QPointF(width(), 0.5));
}

DSIconTile::DSIconTile(const QString& icon, int size, QWidget* parent) : QWidget(parent), m_icon(icon), m_size(size)
{
    setFixedSize(size, size);
}

void DSIconTile::setIcon(const QString& icon)
{
    m_icon = icon;
    update();
}

void DSIconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().accentSoft);
    // Corner and icon scale with the tile: at size 32 the radius is 8.96 and the icon is 16 wide,
    // 8 from each edge.
    const qreal r = 0.28 * m_size;
    p.drawRoundedRect(QRectF(rect()), r, r);
    const qreal icon = 0.5 * m_size;
    DS::paintIcon(p, QRectF((m_size - icon) / 2, (m_size - icon) / 2, icon, icon), m_icon, DS::palette().accent);
}

DSRow::DSRow(const QString& icon, const QString& title, const QString& subtitle, QWidget* trailing,
             std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(DS::Space::l, DS::Space::m, DS::Space::l, DS::Space::m);
    m_row->setSpacing(0);
    m_tile = new DSIconTile(icon, 32, this);
    m_row->addWidget(m_tile, 0, Qt::AlignVCenter);
    m_row->addSpacing(DS::Space::m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(DS::Space::xxs);
    texts->setContentsMargins(0, 0, 0, 0);
    m_title = new DSText(title, T::callout, this);
    m_title->setWordWrap(true);
    m_subtitle = new DSText(subtitle, T::caption, this);
    m_subtitle->setWordWrap(true);
    // A hidden label takes no room in the layout, so a row without a subtitle has its title
    // centred alone.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The texts take all the spare width, which pushes the trailing view and chevron to the right
    // edge and gives the labels room to wrap.
    m_row->addLayout(texts, 1);
    m_chevron = new DSIconView(QStringLiteral("chevron_right"), 20, [] { return DS::palette().inkTertiary; }, this);
    m_row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // The chevron must already be in the row here: setTrailing finds its place by the chevron's
    // index, and setRowOnTap sets its visibility.
    setTrailing(trailing);
    setRowOnTap(std::move(onTap));
}

void DSRow::setTitle(const QString& title) { m_title->setPlain(title); }

void DSRow::setSubtitle(const QString& subtitle)
{
    m_subtitle->setPlain(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void DSRow::setIcon(const QString& icon) { m_tile->setIcon(icon); }

// The row owns its trailing view and deletes the former one when another, or null, is set. Setting
// the same one again changes nothing.
void DSRow::setTrailing(QWidget* trailing)
{
    if (m_trailing == trailing)
        return;
    if (m_trailing)
        m_trailing->deleteLater();
    m_trailing = trailing;
    if (trailing) {
        // The view goes just before the chevron. In a new row the chevron is at 3, so the spacing
        // lands at 3, the view at 4 and the chevron moves to 5.
        const int at = m_row->indexOf(m_chevron);
        m_row->insertSpacing(at, DS::Space::s);
        m_row->insertWidget(at + 1, trailing, 0, Qt::AlignVCenter);
    }
}

void DSRow::setRowOnTap(std::function<void()> onTap)
{
    setOnTap(std::move(onTap));
    m_chevron->setVisible(hasOnTap());
}

// Asks for the chevron's own hidden flag, not isVisible(), which would be false until the whole
// window is on screen.
bool DSRow::chevronShown() const { return !m_chevron->isHidden(); }

// Joins both texts for screen readers, as in "Title, Subtitle"; an empty subtitle leaves no
// trailing comma.
QString DSRow::accessibleText() const
{
    const QString sub = m_subtitle->plain();
    return sub.isEmpty() ? m_title->plain() : m_title->plain() + QStringLiteral(", ") + sub;
}

// Only the row's face is painted here; the tile, texts and chevron are child widgets that paint
// themselves on top.
void DSRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintRowFace(p);
}

namespace {

class GroupHeader : public DSText {
public:
    GroupHeader(const QString& text, QWidget* parent)
        : DSText(text, [] { return T::micro().withSize(12); }, parent)
    {
        setUpperCase(true);
        setAccessibleRole(QAccessible::Heading);
    }
};

} // namespace

DSGroup::DSGroup(const QString& header, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new GroupHeader(header, this);
    m_header->setContentsMargins(DS::Space::xs, 0, 0, DS::Space::s);
    m_header->setVisible(!header.isEmpty());
    column->addWidget(m_header);
    // Created without a parent: the card adopts it when its constructor adds it to the layout.
    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_card = new DSCard(body, this);
    // Replaces the card's default padding so that rows and dividers reach its edges; each row
    // brings its own margins.
    m_card->setPadding(QMargins(0, 0, 0, 0));
    m_card->setRadius(DS::Radius::card);
    column->addWidget(m_card);
}

// The divider goes before each row but the first, so three rows have two dividers and none follows
// the last.
void DSGroup::addRow(QWidget* row)
{
    if (!m_rows.isEmpty())
        m_column->addWidget(new DSDivider(60));
    m_column->addWidget(row);
    m_rows << row;
}

// The search goes through all descendants, so a divider placed inside a row counts too.
int DSGroup::dividerCount() const { return int(m_card->findChildren<DSDivider*>().size()); }

namespace {

class ActionLabel : public DSPressable {
public:
    ActionLabel(const QString& text, std::function<void()> onTap, QWidget* parent) : DSPressable(parent), m_text(text)
    {
        setOnTap(std::move(onTap));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString accessibleText() const override { return m_text; }
    QSize sizeHint() const override
    {
        // Must be the font paintEvent uses, or the measured width would not fit the drawn text.
        // Text 50 wide and 16 high gives a hint of 54 by 24.
        const QFontMetrics fm(T::captionBold().font);
        return {fm.horizontalAdvance(m_text) + 4, qMax(fm.height(), 24)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(T::captionBold().font);
        p.setPen(DS::palette().accent);
        p.drawText(rect(), Qt::AlignCenter, m_text);
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()), 6);
    }

private:
    QString m_text;
};

class EmptyCircle : public QWidget {
public:
    EmptyCircle(const QString& icon, QWidget* parent) : QWidget(parent), m_icon(icon) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::palette().accentSoft);
        p.drawEllipse(QRectF(rect()));
        // The 30 px icon is centred in the 72 px circle: (72 - 30) / 2 = 21.
        DS::paintIcon(p, QRectF(21, 21, 30, 30), m_icon, DS::palette().accent);
    }

private:
    QString m_icon;
};

} // namespace

DSSectionHeader::DSSectionHeader(const QString& title, const QString& actionLabel, std::function<void()> onAction,
                                 QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_title = new DSText(title, T::title, this);
    m_title->setWordWrap(true);
    m_title->setAccessibleRole(QAccessible::Heading);
    row->addWidget(m_title, 1);
    // Without a label no action widget is made and onAction is never called.
    if (!actionLabel.isEmpty())
        row->addWidget(new ActionLabel(actionLabel, std::move(onAction), this), 0, Qt::AlignVCenter);
}

void DSSectionHeader::setTitle(const QString& title)
{
    m_title->setPlain(title);
}

QString DSSectionHeader::title() const
{
    return m_title->plain();
}

DSEmpty::DSEmpty(const QString& icon, const QString& title, const QString& text, const QString& actionLabel,
                 std::function<void()> onAction, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 28, 0, 28);
    column->setSpacing(0);
    column->addWidget(new EmptyCircle(icon, this), 0, Qt::AlignHCenter);
    column->addSpacing(DS::Space::m);
    auto* heading = new DSText(title, T::headline, this);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addSpacing(6);
    auto* body = new DSText(text, T::caption, this);
    body->setAlignment(Qt::AlignHCenter);
    body->setWordWrap(true);
    body->setMaximumWidth(280);
    // The body's large stretch lets it take nearly all the width until it reaches its maximum of
    // 280; the equal stretches then share the rest and keep it centred. At a width of 480 that
    // leaves about 100 on each side.
    auto* bodyRow = new QHBoxLayout;
    bodyRow->addStretch(1);
    bodyRow->addWidget(body, 100);
    bodyRow->addStretch(1);
    column->addLayout(bodyRow);
    if (!actionLabel.isEmpty()) {
        column->addSpacing(14);
        m_button = new DSButton(actionLabel, DS::st::compact, std::move(onAction), this);
        column->addWidget(m_button);
    }
}

DSInlineError::DSInlineError(const QString& text, QWidget* parent) : QWidget(parent)
{
    installKitAccessibility();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Aligned to the top, the icon stays beside the first line when the text wraps.
    row->addWidget(new DSIconView(QStringLiteral("error_outline"), 16, [] { return DS::red(); }, this), 0,
                   Qt::AlignTop);
    m_text = new DSText(text, T::caption, this);
    m_text->setColorFn([] { return DS::red(); });
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
}

// An unchanged text is not announced again. A text changed while hidden is stored silently, and
// showEvent announces it later.
void DSInlineError::setText(const QString& text)
{
    if (m_text->plain() == text)
        return;
    m_text->setPlain(text);
    if (isVisible())
        announce();
}

QString DSInlineError::text() const { return m_text->plain(); }

void DSInlineError::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    announce();
}

// Sent after the label holds the new text, because accessibleText() reads it from there when a
// screen reader asks.
void DSInlineError::announce()
{
    QAccessibleEvent alert(this, QAccessible::Alert);
    notifyAccessibility(alert);
    QAccessibleEvent name(this, QAccessible::NameChanged);
    notifyAccessibility(name);
}
