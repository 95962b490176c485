/*
 * Measures, paints and sizes the bubbles of a chat, with real widgets just for the photo and the
 * decision buttons. The text is measured first, at bubbleContentWidth; its size goes into
 * bubbleGeometry, and the rectangles from there serve both paintBubble and BubbleControls::bind,
 * so the drawing and the widgets line up. estimatedBubbleRow adds up the same parts and gaps
 * without placing them, so a change of spacing must be made in both. RowSizes keeps row heights
 * got from a function it is given, rough ones first, and refine later replaces those of the
 * prepared rows by exact ones.
 */
#include "screens/chats/chat_bubbles.h"

#include "core/format.h"
#include "kit/controls/ds_button.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/list/ds_list.h"
#include "screens/chats/chat_logic.h"
#include "screens/chats/chats_texts.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace chats {

namespace {

// Measuring and painting read the same constants, so a new value moves the rectangles and what is
// drawn in them together.
constexpr qreal padH = DS::Space::m;
constexpr qreal padV = DS::Space::s;
constexpr qreal photoRadius = DS::Radius::control;
constexpr qreal headIcon = 16;
constexpr qreal pillPadH = DS::Space::s;
constexpr qreal pillPadV = 3;
constexpr qreal metaPin = 10;
constexpr int dayLabelPad = DS::Space::s;

QFont bubbleFont() { return T::body().font; }
TextStyle metaStyle() { return T::micro().withSize(10).withWeight(400); }
TextStyle pillStyle() { return T::micro(); }
QFont headFont() { return T::captionBold().font; }

int decideHeight() { return DS::Height::compact; }
// Computed from the label's font and padding without asking a button, so it has to be kept in step
// with how DSButton draws its label.
qreal buttonWidth(const QString& label)
{
    return std::ceil(QFontMetricsF(T::headline().font).horizontalAdvance(label)) + 2 * DS::Space::l;
}

// A status other than the two named, an unknown one included, falls through to orange.
QColor statusColorOf(const QString& status)
{
    if (status == u"accepted"_s)
        return DS::green();
    if (status == u"rejected"_s)
        return DS::red();
    return DS::orange();
}

// The bubble's outline: corners of 18, the lower one on the sender's side 4.
QPainterPath bubbleShape(const QRectF& r, bool mine)
{
    // Half the shorter side caps the radius, so that two corners never overlap: a bubble 30 high
    // gets 15 instead of 18.
    const qreal big = std::min<qreal>(bubbleRadius, std::min(r.width(), r.height()) / 2);
    const qreal small = std::min<qreal>(bubbleTailRadius, big);
    const qreal tl = big, tr = big, br = mine ? small : big, bl = mine ? big : small;
    QPainterPath p;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    // Qt counts angles counter-clockwise from three o'clock, so a sweep of -90 turns clockwise,
    // the way the outline runs. Each arc begins where the line before it ended.
    p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

// Measuring, painting and the accessible text take the string from here, so the width reserved for
// it fits what is drawn.
QString metaTimeText(const ChatMessage& m, bool russian)
{
    return (m.editedAt ? txt::chats::edited(russian) : QString()) + timeText(m.time);
}

} // namespace

// Gives the size of the wrapped text, rounded up to whole pixels. The width must be above zero,
// since the estimate divides by it. The exact way lays the text out; the estimate just counts
// characters, which is cheaper but can miss by a line or more.
QSizeF bubbleTextSize(const QString& text, qreal width, bool exact, const QFont& font)
{
    if (text.isEmpty())
        return {};
    const QFontMetricsF fm(font);
    if (exact) {
        const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
        // A single word too long to break can come out wider than asked, so the width is capped.
        return {std::ceil(std::min(r.width(), width)), std::ceil(r.height())};
    }
    // An estimate: the text's length at the average width, broken into lines of the width.
    qreal lines = 0;
    qreal widest = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // At an average of 7 per character and a width of 200, a line of 60 characters is 420
        // long: it counts as 3 lines and 200 wide.
        const qreal w = line.size() * fm.averageCharWidth();
        widest = std::max(widest, std::min(w, width));
        // An empty line has no length but still takes up one line of height.
        lines += std::max<qreal>(1, std::ceil(w / width));
    }
    return {std::ceil(widest), std::ceil(lines * fm.lineSpacing())};
}

// The width at which the text has to be measured before bubbleGeometry is called. In a very narrow
// column it can drop to zero or below, which is why the callers here raise it to at least 1.
qreal bubbleContentWidth(int columnWidth) { return std::min(bubbleMaxWidth, columnWidth) - 2 * padH; }

// Works in two passes: it lists the parts with their sizes, then finds the widest and places them
// downwards from the row's top. The rectangles are in column coordinates with the row's top at 0.
// The text size is taken as given, so it must come from the same width and font as the drawing.
BubbleGeometry bubbleGeometry(const BubbleInput& in, int columnWidth, const QSizeF& textSize)
{
    const ChatMessage& m = in.message;
    BubbleGeometry g;
    const qreal cw = std::max<qreal>(1, bubbleContentWidth(columnWidth));
    // The parts top to bottom, each with its size; placed at the column's end afterwards.
    struct Part {
        // Points into the result, so the placing loop fills the right field without knowing which
        // part it holds.
        QRectF* rect;
        QSizeF size;
        qreal above;
    };
    QList<Part> parts;
    // The gap under a receipt's pill, used by whichever comes next, photo or text. Without a
    // receipt it stays 0, as the padding already separates the first part from the edge.
    qreal pillGap = 0;
    if (m.receipt) {
        const QFontMetricsF head(headFont());
        parts.append({&g.head,
                      {headIcon + DS::Space::xs + std::ceil(head.horizontalAdvance(receiptHeadText(m, in.russian))) + 1,
                       std::max(headIcon, head.height())},
                      0});
        if (in.visitAt) {
            const QFontMetricsF micro(T::micro().font);
            const QString visit = txt::chats::visitPrefix(in.russian) + dateTimeText(*in.visitAt, in.russian);
            parts.append({&g.visit, {std::ceil(micro.horizontalAdvance(visit)) + 1, micro.height()}, 0});
        }
        const QFontMetricsF pill(pillStyle().font);
        const QString pillText = receiptPillText(receiptStatus(*m.receipt), in.russian);
        parts.append({&g.pill, {std::ceil(pill.horizontalAdvance(pillText)) + 1 + 2 * pillPadH, pill.height() + 2 * pillPadV},
                      DS::Space::xs});
        pillGap = bubbleGap;
    }
    if (m.photo)
        parts.append({&g.photo, QSizeF(in.photoBroken ? brokenPhotoSize : photoSize), pillGap});
    // Under a photo the text keeps the small gap, even when a receipt stands above both.
    const qreal textAbove = m.photo ? DS::Space::xs : pillGap;
    if (!m.text.isEmpty())
        parts.append({&g.text, textSize, textAbove});
    if (in.canDecide) {
        const qreal a = buttonWidth(txt::chats::acceptPrepayment(in.russian));
        const qreal r = buttonWidth(txt::chats::notReceived(in.russian));
        // Side by side if both buttons and the space between them fit the content width, else one
        // above the other. Until the end of the method g.accept stands for the area of the two
        // together.
        const bool oneLine = a + DS::Space::s + r <= cw;
        const qreal h = decideHeight();
        parts.append({&g.accept, {oneLine ? a + DS::Space::s + r : std::max(a, r), oneLine ? h : 2 * h + bubbleGap},
                      qreal(bubbleGap)});
    }
    const QFontMetricsF meta(metaStyle().font);
    parts.append({&g.meta,
                  {(m.pinnedAt ? metaPin + DS::Space::xxs : 0) + std::ceil(meta.horizontalAdvance(metaTimeText(m, in.russian))) + 1,
                   meta.height()},
                  qreal(DS::Space::xxs)});

    qreal inner = 0;
    qreal height = padV;
    // The widest part sets the bubble's width, but no part may push it past the content width.
    for (const Part& p : parts)
        inner = std::max(inner, std::min(cw, p.size.width()));
    for (const Part& p : parts)
        height += p.above + p.size.height();
    height += padV;
    const qreal width = inner + 2 * padH;
    // With padH at 12, a text 120 wide, a time 40 wide and a column of 360, the sender's own
    // bubble is 144 wide and starts at 216. The content ends at 348, so the time runs from 308 to
    // 348.
    const qreal left = in.mine ? columnWidth - width : 0;
    g.bubble = QRectF(left, 0, width, std::ceil(height));
    qreal y = padV;
    const qreal end = left + padH + inner;
    for (const Part& p : parts) {
        y += p.above;
        // Parts narrower than the bubble sit at its right end, on both sides of the chat. A part
        // that is too wide loses width but keeps its height.
        const qreal w = std::min(inner, p.size.width());
        *p.rect = QRectF(end - w, y, w, p.size.height());
        y += p.size.height();
    }
    if (in.canDecide) {
        // The accept area holds both buttons: side by side at the end, or one above the other.
        const QRectF area = g.accept;
        const qreal a = buttonWidth(txt::chats::acceptPrepayment(in.russian));
        const qreal h = decideHeight();
        // The height tells which way was chosen above: one button high or two. The half pixel
        // absorbs rounding in the sums.
        if (area.height() <= h + 0.5) {
            g.accept = QRectF(area.left(), area.top(), a, h);
            g.reject = QRectF(area.left() + a + DS::Space::s, area.top(), area.right() - area.left() - a - DS::Space::s, h);
        } else {
            // Stacked buttons both take the full inner width, whatever their labels need.
            g.accept = QRectF(end - inner, area.top(), inner, h);
            g.reject = QRectF(end - inner, area.top() + h + bubbleGap, inner, h);
        }
    }
    // The gap to the next bubble belongs to the row and lies below the bubble.
    g.rowHeight = int(std::ceil(height)) + bubbleGap;
    return g;
}

namespace {

// The heights the estimate adds up, measured once (the fonts do not change while the app runs).
struct Heights {
    qreal line;
    qreal averageChar;
    qreal head;
    qreal micro;
    qreal pill;
    qreal meta;
    // The width the decision buttons take side by side, in Russian and English.
    qreal bothButtons[2];
};

// Filled on the first call and not at start-up, because font metrics need the application object
// to exist.
const Heights& heights()
{
    static const Heights h = [] {
        const QFontMetricsF body(bubbleFont());
        Heights out{};
        out.line = body.lineSpacing();
        out.averageChar = body.averageCharWidth();
        out.head = std::max(headIcon, QFontMetricsF(headFont()).height());
        out.micro = QFontMetricsF(T::micro().font).height();
        out.pill = QFontMetricsF(pillStyle().font).height() + 2 * pillPadV;
        out.meta = QFontMetricsF(metaStyle().font).height();
        // Both languages are measured, as the values outlive a switch of language.
        for (const bool ru : {true, false}) {
            const qreal a = buttonWidth(txt::chats::acceptPrepayment(ru));
            const qreal r = buttonWidth(txt::chats::notReceived(ru));
            out.bothButtons[ru ? 0 : 1] = a + DS::Space::s + r;
        }
        return out;
    }();
    return h;
}

} // namespace

// Must add the same parts and gaps as bubbleGeometry. It differs in the text, which is counted by
// average width, and in taking the heights from the cache, so no font is measured after the first
// call.
int estimatedBubbleRow(const ChatMessage& m, bool canDecide, bool hasVisit, bool photoBroken, int columnWidth)
{
    const Heights& h = heights();
    const qreal cw = std::max<qreal>(1, bubbleContentWidth(columnWidth));
    qreal height = 2 * padV;
    qreal gap = 0;
    if (m.receipt) {
        height += h.head + (hasVisit ? h.micro : 0) + DS::Space::xs + h.pill;
        gap = bubbleGap;
    }
    if (m.photo) {
        // The photo's height does not depend on the column, just as in bubbleGeometry.
        height += gap + (photoBroken ? brokenPhotoSize : photoSize).height();
        gap = DS::Space::xs;
    }
    if (!m.text.isEmpty()) {
        qreal lines = 0;
        for (QStringView line : QStringView(m.text).split(u'\n'))
            lines += std::max<qreal>(1, std::ceil(line.size() * h.averageChar / cw));
        height += gap + std::ceil(lines * h.line);
    }
    if (canDecide) {
        // The index follows the order in heights(): 0 is Russian, 1 English.
        const bool oneLine = h.bothButtons[isRussian ? 0 : 1] <= cw;
        height += bubbleGap + (oneLine ? decideHeight() : 2 * decideHeight() + bubbleGap);
    }
    height += DS::Space::xxs + h.meta;
    return int(std::ceil(height)) + bubbleGap;
}

// Carries the pin as a character, for use as plain text; paintBubble draws an icon in its place.
QString bubbleMetaText(const ChatMessage& m, bool russian)
{
    return (m.pinnedAt ? u"📌 "_s : QString()) + metaTimeText(m, russian);
}

// Joins the parts in the order they are seen, so a screen reader hears what paintBubble draws and
// what the photo stands for. The pin, which is just an icon on screen, becomes a word.
QString bubbleAccessibleText(const BubbleInput& in)
{
    const ChatMessage& m = in.message;
    QStringList parts;
    if (in.mine)
        parts << txt::chats::you(in.russian).trimmed();
    if (m.receipt) {
        parts << receiptHeadText(m, in.russian);
        if (in.visitAt)
            parts << txt::chats::visitPrefix(in.russian) + dateTimeText(*in.visitAt, in.russian);
        parts << receiptPillText(receiptStatus(*m.receipt), in.russian);
    }
    if (m.photo)
        parts << txt::chats::photo(in.russian);
    // A receipt whose text is merely the standard receipt caption is not read out, since the
    // receipt's heading has been added already.
    if (!m.text.isEmpty() && !(m.receipt && m.text == txt::chats::receipt(in.russian)))
        parts << m.text;
    if (m.pinnedAt)
        parts << txt::chats::pinned(in.russian);
    parts << metaTimeText(m, in.russian);
    return parts.join(u", "_s);
}

// The geometry must come from the same input, since the rectangles of absent parts are empty.
// `origin` is where the column's left edge and the row's top lie in the painter. The photo and the
// buttons are not drawn here: BubbleControls places widgets over their rectangles.
void paintBubble(QPainter& p, const BubbleInput& in, const BubbleGeometry& g, const QPointF& origin)
{
    const ChatMessage& m = in.message;
    const Palette& c = DS::palette();
    const QRectF bubble = g.bubble.translated(origin);
    const QPainterPath shape = bubbleShape(bubble, in.mine);
    if (in.mine)
        p.fillPath(shape, DS::brandGradient().over(bubble));
    else
        p.fillPath(shape, c.surface);
    // Own bubbles lie on the brand gradient, so their text takes the accent's contrast colours
    // instead of the usual inks.
    const QColor ink = in.mine ? c.onAccent : c.ink;
    const QColor soft = in.mine ? DS::alpha(c.onAccent, 0.7) : c.inkSecondary;

    if (m.receipt) {
        const QRectF head = g.head.translated(origin);
        DS::paintIcon(p, QRectF(head.left(), head.center().y() - headIcon / 2, headIcon, headIcon), u"receipt_long"_s,
                      ink);
        paintTextLine(p, head.adjusted(headIcon + DS::Space::xs, 0, 0, 0), receiptHeadText(m, in.russian), headFont(),
                      ink);
        if (in.visitAt) {
            paintTextLine(p, g.visit.translated(origin),
                          txt::chats::visitPrefix(in.russian) + dateTimeText(*in.visitAt, in.russian),
                          T::micro().font, in.mine ? soft : T::micro().color);
        }
        const QString status = receiptStatus(*m.receipt);
        const QColor tone = statusColorOf(status);
        const QRectF pill = g.pill.translated(origin);
        QPainterPath pillShape;
        pillShape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        // On an own bubble the pill is the same for every status, so there the words alone tell
        // them apart.
        p.fillPath(pillShape, in.mine ? DS::alpha(c.onAccent, 0.24) : DS::alpha(tone, 0.15));
        paintTextLine(p, pill.adjusted(pillPadH, 0, -pillPadH + 1, 0), receiptPillText(status, in.russian),
                      pillStyle().font, in.mine ? c.onAccent : tone);
    }
    if (!m.text.isEmpty()) {
        p.setFont(bubbleFont());
        p.setPen(ink);
        // One pixel more than measured, so that rounding cannot push the last word onto a line the
        // height has no room for.
        p.drawText(g.text.translated(origin).adjusted(0, 0, 1, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   m.text);
    }
    const QRectF meta = g.meta.translated(origin);
    qreal x = meta.left();
    if (m.pinnedAt) {
        DS::paintIcon(p, QRectF(x, meta.center().y() - metaPin / 2, metaPin, metaPin), u"push_pin"_s,
                      in.mine ? soft : c.inkTertiary);
        // The same step that bubbleGeometry reserved for the pin, so the time still ends at the
        // bubble's content edge.
        x += metaPin + DS::Space::xxs;
    }
    paintTextLine(p, QRectF(x, meta.top(), meta.right() - x + 1, meta.height()), metaTimeText(m, in.russian),
                  metaStyle().font, in.mine ? soft : c.inkTertiary);
}

// Puts the content into a bar of full width and keeps it centred, no wider than the column. The
// bar takes the content over as its child and changes its maximum width.
QWidget* columnBar(QWidget* content, int above, int below, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(DS::Space::pageSide, above, DS::Space::pageSide, below);
    row->setSpacing(0);
    content->setMaximumWidth(DS::Width::column);
    // With a factor of 0 the ends get nothing until the content reaches its maximum width; the
    // room left over is then shared between them.
    row->addStretch(0);
    row->addWidget(content, 1);
    row->addStretch(0);
    return bar;
}

// Can be called on each render: it does work just the first time and after a switch of language.
// The texts are handed over when the widget is built, so a new language means a new widget.
void EmptyState::render(QBoxLayout* layout, int index)
{
    if (m_language == isRussian && m_shown)
        return;
    m_language = isRussian;
    if (m_shown)
        ui::retire(m_shown);
    auto* empty = new DSEmpty(m_icon, m_title(isRussian), m_text(isRussian));
    empty->setObjectName(m_name);
    layout->insertWidget(index, empty);
    m_shown = empty;
}

// The font's height is rounded up before the padding is added on both sides, so the centred label
// is not cut.
int dayLabelHeight() { return int(std::ceil(QFontMetricsF(T::micro().font).height())) + 2 * dayLabelPad; }

void paintDayLabel(QPainter& p, const QRect& row, const QString& text)
{
    p.setFont(T::micro().font);
    p.setPen(T::micro().color);
    p.drawText(QRectF(row), Qt::AlignCenter, text);
}

// ---- the bubble's widgets ----

BubblePhoto::BubblePhoto(QWidget* parent) : QWidget(parent), m_picture(this)
{
    setCursor(Qt::PointingHandCursor);
}

// One widget serves many messages in turn, so this must drop what belonged to the photo before.
void BubblePhoto::setPhoto(const QString& text, bool mine)
{
    m_mine = mine;
    // Comes before the new text is set, or the end of the former photo's loading would be taken
    // for this one's.
    QObject::disconnect(m_watch);
    m_picture.setText(text);
    // Without a source there is no signal to wait for, and isBroken already answers true.
    if (ImageSource* source = m_picture.source())
        m_watch = connect(source, &ImageSource::finished, this, [this] { sourceFinished(); });
    update();
}

// A photo still loading is not broken; a missing source is.
bool BubblePhoto::isBroken() const
{
    const ImageSource* source = m_picture.source();
    return !source || source->state() == ImageSource::State::failed;
}

void BubblePhoto::sourceFinished()
{
    // Reports from the event loop and not inside the source's signal, so the handler is free to
    // bind this widget again or change the layout. As the timer's context is this widget, the call
    // is dropped if the widget goes first.
    if (isBroken() && onBroken)
        QTimer::singleShot(0, this, [this] {
            // Checked again, because another photo may have been set while the timer was waiting.
            if (isBroken() && onBroken)
                onBroken();
        });
}

void BubblePhoto::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_picture.setBox(size());
}

void BubblePhoto::mouseReleaseEvent(QMouseEvent* e)
{
    // A release outside the photo cancels the tap, and a broken photo does not answer to one.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && !isBroken() && onTap) {
        e->accept();
        // Called through a copy, since the handler may replace onTap or lead to this widget's end
        // while it runs. Nothing of the widget is touched afterwards.
        const auto tap = onTap;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void BubblePhoto::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, photoRadius, photoRadius);
    const Palette& c = DS::palette();
    const QPixmap picture = m_picture.pixmap();
    // A picture at hand is drawn whatever the source's state; the plain fill below stands for both
    // loading and broken, and the icon tells them apart.
    if (!picture.isNull()) {
        p.save();
        p.setClipPath(shape);
        paintCover(p, box, picture);
        p.restore();
        return;
    }
    p.fillPath(shape, m_mine ? DS::alpha(c.onAccent, 0.16) : c.surfaceAlt);
    if (isBroken()) {
        const qreal icon = 32;
        DS::paintIcon(p, QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
                      u"broken_image_outlined"_s, m_mine ? DS::alpha(c.onAccent, 0.7) : c.inkTertiary);
    }
}

BubbleControls::BubbleControls(QWidget* parent)
    : QWidget(parent), m_photo(new BubblePhoto(this)),
      m_accept(new DSButton(QString(), DSButtonStyle{false, false, DS::Height::compact}, {}, this)),
      m_reject(new DSButton(QString(), DS::st::compact, {}, this))
{
    // The handlers read the message id and the outer callbacks at the moment of the press. Binding
    // to another message therefore needs no new connections, and the callbacks may be set after
    // construction.
    m_photo->onTap = [this] {
        if (onPhoto)
            onPhoto(m_messageId);
    };
    m_photo->onBroken = [this] {
        if (onBroken)
            onBroken(m_messageId);
    };
    m_accept->setObjectName(u"acceptReceipt"_s);
    m_reject->setObjectName(u"rejectReceipt"_s);
    m_accept->setOnPressed([this] {
        if (onDecide)
            onDecide(m_messageId, true);
    });
    m_reject->setOnPressed([this] {
        if (onDecide)
            onDecide(m_messageId, false);
    });
}

// Points the same widgets at another message. It sets visibility both ways, so nothing of the
// former message's controls stays on show.
void BubbleControls::bind(const QString& messageId, const std::optional<QString>& photo, bool mine,
                          const BubbleGeometry& g, bool russian)
{
    m_messageId = messageId;
    // Positions are relative to the bubble's corner, so this widget has to be placed at that
    // corner itself. A photo at 228 in a bubble starting at 216 gets x = 12.
    const QPointF origin = -g.bubble.topLeft();
    m_photo->setVisible(bool(photo));
    if (photo) {
        m_photo->setGeometry(g.photo.translated(origin).toAlignedRect());
        m_photo->setPhoto(*photo, mine);
        m_photo->setAccessibleName(txt::chats::photo(russian));
    }
    // bubbleGeometry fills this rectangle just when the receipt can be decided, so an empty one
    // means no buttons.
    const bool decide = !g.accept.isEmpty();
    m_accept->setVisible(decide);
    m_reject->setVisible(decide);
    if (decide) {
        m_accept->setLabel(txt::chats::acceptPrepayment(russian));
        m_reject->setLabel(txt::chats::notReceived(russian));
        m_accept->setGeometry(g.accept.translated(origin).toAlignedRect());
        m_reject->setGeometry(g.reject.translated(origin).toAlignedRect());
    }
}

// ---- row sizes ----

RowSizes::RowSizes(DSList* list, Height height) : m_list(list), m_height(std::move(height)) {}

// Answers from the cache and measures a row when first asked. A state of 0 means not measured, 1
// estimated and 2 exact.
int RowSizes::rowHeight(int row, int width)
{
    // Another width wraps the texts differently, so no stored height holds any longer.
    if (width != m_width) {
        m_width = width;
        std::fill(m_state.begin(), m_state.end(), 0);
    }
    // A row beyond the known count has no place in the cache: it is measured exactly and not kept.
    if (row < 0 || row >= int(m_state.size()))
        return m_height(row, width, true);
    signed char& state = m_state[size_t(row)];
    if (state == 0) {
        // The rows at the end are exact from the start. With a tail of 20 and 100 rows, rows 80 to
        // 99 are measured and the others estimated.
        const bool exact = row >= int(m_state.size()) - exactTail;
        m_heights[size_t(row)] = m_height(row, width, exact);
        state = exact ? 2 : 1;
    }
    return m_heights[size_t(row)];
}

// Forgets the heights but keeps the width, so refine can still work with the last one asked for. A
// negative count gives an empty cache.
void RowSizes::reset(int count)
{
    m_state.assign(size_t(std::max(0, count)), 0);
    m_heights.assign(size_t(std::max(0, count)), 0);
}

// Both arrays must grow at the same place by the same number, or the heights would slip to other
// rows.
void RowSizes::inserted(int first, int n)
{
    first = std::clamp(first, 0, int(m_state.size()));
    // New rows are measured when first asked; the rows now further from the end keep theirs.
    m_state.insert(m_state.begin() + first, size_t(std::max(0, n)), 0);
    m_heights.insert(m_heights.begin() + first, size_t(std::max(0, n)), 0);
}

// `last` is included. Just the state is cleared; the old height stays but is not read until the
// row is measured anew.
void RowSizes::changed(int first, int last)
{
    for (int r = std::max(0, first); r <= last && r < int(m_state.size()); ++r)
        m_state[size_t(r)] = 0;
}

// Replaces the estimates among the rows the list has prepared and tells the list which heights
// really changed.
void RowSizes::refine()
{
    // The flag stops a second run if the list's answer to rowsChanged leads back here. A negative
    // width leaves nothing to measure against.
    if (m_refining || m_width < 0)
        return;
    m_refining = true;
    const auto [first, last] = m_list->preparedRows();
    int runStart = -1;
    // Reports neighbouring rows in one call: if rows 5 and 6 turn out different and 7 does not,
    // the list hears of 5 to 6 once. `end` is the row after the run.
    auto flush = [&](int end) {
        if (runStart >= 0)
            m_list->rowsChanged(runStart, end - 1);
        runStart = -1;
    };
    for (int r = first; r < last && r < int(m_state.size()); ++r) {
        // Exact rows need no work, and rows not yet asked for have no height that could be wrong.
        if (m_state[size_t(r)] != 1) {
            flush(r);
            continue;
        }
        const int exact = m_height(r, m_width, true);
        m_state[size_t(r)] = 2;
        if (exact == m_heights[size_t(r)]) {
            flush(r);
            continue;
        }
        // Stored before the run is reported, so a rowHeight call made from within rowsChanged
        // already gets the new value.
        m_heights[size_t(r)] = exact;
        if (runStart < 0)
            runStart = r;
    }
    // A run that reaches the last prepared row has no later row to close it.
    flush(last);
    m_refining = false;
}

} // namespace chats
