/*
 * Turns a booking into display text and draws it in two forms: a row painted straight into a list,
 * and a card assembled from child widgets. Both begin with a static of(), which resolves the
 * booking against the store into a plain struct of strings, so that drawing needs no store. The
 * row's height(), paint() and reviewRect() share the same constants and font measures and have to
 * be changed together. For the card, setContent() fills the labels and the pill, while
 * paintEvent() draws only the background beneath them.
 */
#include "screens/bookings/my_bookings_parts.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_marks.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/list/ds_list.h"
#include "screens/bookings/bookings_texts.h"
#include "screens/client/review_rules.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowPadding = DS::Space::l;
constexpr int reviewWidth = 72;
constexpr int chevronSize = 20;

// Rounds up, so a font 16.2 high gets a 17 high line. height() and paint() both add up these whole
// numbers, which keeps the measured row and the drawn one in step.
int lineHeight(const TextStyle& style)
{
    return int(std::ceil(QFontMetricsF(style.font).height()));
}

// The month of shortDateText: "мар" of "5 мар", "Mar" of "Mar 5".
QString monthOf(const QDateTime& t, bool ru)
{
    const QString s = shortDateText(t, ru);
    // Relies on the word order of shortDateText. Without a space in that text the Russian branch
    // gives an empty string and the other branch the whole text.
    return (ru ? s.section(u' ', 1, 1) : s.section(u' ', 0, 0)).toUpper();
}

} // namespace

MyBookingRow MyBookingRow::of(const AppStore& store, const Booking& b, bool pastSegment)
{
    namespace t = txt::bookings;
    const bool ru = isRussian;
    // A place the store doesn't find leaves the name empty here and also rules out the review
    // button below.
    const std::optional<Salon> place = store.salonById(b.providerId);
    MyBookingRow r;
    r.day = QString::number(b.startAt.date().day());
    r.month = monthOf(b.startAt, ru);
    r.title = store.visitTitleOf(b);
    const QString placeName = place ? place->name : QString();
    r.placeLine = placeName + u" · "_s + timeText(b.startAt);
    r.bookedByPlace = b.bookedByPlace;
    // The id is tested before the status: a queued booking shows the queue's text and icon
    // whatever its status field holds.
    if (isQueuedBookingId(b.id)) {
        r.status = queuedBookingText(ru);
        r.statusColor = DS::orange();
        r.statusIcon = u"cloud_off"_s;
    } else {
        r.status = statusText(b.status, ru);
        // The leading :: is needed, because inside this function the plain names would find the
        // struct's own members instead of the free functions.
        r.statusColor = ::statusColor(b.status);
        r.statusIcon = ::statusIcon(b.status);
    }
    // The segment is tested first, so upcoming rows never ask the store about reviews.
    r.review = pastSegment && place && hasReviewLeft(store, b);
    r.accessible = dateTimeText(b.startAt, ru) + u", "_s + r.title + u", "_s + placeName + u", "_s + r.status;
    return r;
}

// The taller of the date block and the text column decides. Text 50 high gives way to the 58 of
// the date block, while text 70 high wins, and the row is then 70 plus two paddings plus the 12
// below.
int MyBookingRow::height(bool bookedByPlace)
{
    const int caption = lineHeight(T::caption());
    // The badge is measured with sample text, as no status is known here. This counts on the
    // badge's height being the same for whatever text and icon paint() passes.
    int text = lineHeight(T::callout()) + caption + DS::Space::xs + DSBadge::sizeFor(u"Ag"_s, u"x"_s).height();
    if (bookedByPlace)
        text += caption;
    return 2 * rowPadding + std::max(dateHeight, text) + spaceBelow;
}

QRect MyBookingRow::reviewRect(const QRect& rowRect)
{
    // The gap below belongs to the row but not to the card, so it is taken off before centring: in
    // a row 112 high the card is 100, and the button is centred near 50, not 56.
    const QRect card = rowRect.adjusted(0, 0, 0, -spaceBelow);
    const int h = DS::Height::touch;
    return QRect(card.right() - rowPadding / 2 - reviewWidth, card.center().y() - h / 2, reviewWidth, h);
}

void MyBookingRow::paint(QPainter& p, const QRect& rect, const DSListRowState& state) const
{
    const Palette& c = DS::palette();
    const QRectF card = QRectF(rect.adjusted(0, 0, 0, -spaceBelow));
    DSCard::paintFrame(p, card, DS::Radius::card, c.hairline, 0.6, 0, state.focused);
    QPainterPath shape;
    // The same rounded outline as the frame goes to the state layer, and it leaves out the gap
    // under the card.
    shape.addRoundedRect(card, DS::Radius::card, DS::Radius::card);
    DSList::paintStateLayer(p, shape, state, true);

    // The painter belongs to the caller, so the hint, fonts and pens set from here on are undone
    // by the restore() at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The date block.
    const QRectF date(card.left() + rowPadding, card.center().y() - dateHeight / 2.0, dateWidth, dateHeight);
    QPainterPath dateShape;
    dateShape.addRoundedRect(date, DS::Radius::control, DS::Radius::control);
    p.fillPath(dateShape, c.surfaceAlt);
    const TextStyle dayStyle = T::numeric(T::title());
    const TextStyle monthStyle = T::micro();
    const qreal dayH = lineHeight(dayStyle);
    const qreal monthH = lineHeight(monthStyle);
    // Day and month are centred as one block: lines of 28 and 13 make 41, which leaves 8.5 above
    // and below within the 58.
    const qreal top = date.center().y() - (dayH + monthH) / 2;
    p.setFont(dayStyle.font);
    p.setPen(dayStyle.color);
    p.drawText(QRectF(date.left(), top, date.width(), dayH), Qt::AlignCenter, day);
    p.setFont(monthStyle.font);
    p.setPen(monthStyle.color);
    p.drawText(QRectF(date.left(), top + dayH, date.width(), monthH), Qt::AlignCenter, month);

    // The texts, cut where the room ends.
    const qreal x = date.right() + DS::Space::m;
    // The texts stop before whichever stands at the right, the review button or the chevron, so
    // neither is painted over.
    const qreal right = review ? reviewRect(rect).left() - DS::Space::xs : card.right() - rowPadding - chevronSize - DS::Space::s;
    // In a very narrow row the right limit can fall left of the texts; the width then becomes 0
    // instead of negative.
    const qreal w = std::max<qreal>(0, right - x);
    const TextStyle titleStyle = T::callout();
    const TextStyle caption = T::caption();
    // The same sum as in height(), without the paddings. A line added to one has to be added to
    // the other, or the texts leave the middle of the card.
    qreal textH = lineHeight(titleStyle) + lineHeight(caption) + DS::Space::xs + DSBadge::sizeFor(status, statusIcon).height();
    if (bookedByPlace)
        textH += lineHeight(caption);
    qreal y = card.center().y() - textH / 2;
    paintTextLine(p, QRectF(x, y, w, lineHeight(titleStyle)), title, titleStyle.font, titleStyle.color);
    y += lineHeight(titleStyle);
    paintTextLine(p, QRectF(x, y, w, lineHeight(caption)), placeLine, T::numeric(caption).font, caption.color);
    y += lineHeight(caption);
    if (bookedByPlace) {
        paintTextLine(p, QRectF(x, y, w, lineHeight(caption)), txt::bookings::bookedByPlace(), caption.font, caption.color);
        y += lineHeight(caption);
    }
    y += DS::Space::xs;
    const QSize badge = DSBadge::sizeFor(status, statusIcon);
    // Capped at the text width, so a long status can't reach under the button or the chevron.
    DSBadge::paint(p, QRectF(x, y, std::min<qreal>(badge.width(), w), badge.height()), status, statusColor, statusIcon);

    if (!review) {
        const QRectF chevron(card.right() - rowPadding - chevronSize, card.center().y() - chevronSize / 2.0, chevronSize,
                             chevronSize);
        DS::paintIcon(p, chevron, u"chevron_right"_s, c.inkTertiary);
    }
    p.restore();
}

// ---- the next visit ----

// The status on the card: its icon and word on a white veil, fully rounded.
class StatusPill final : public QWidget {
public:
    using QWidget::QWidget;

    void set(const QString& text, const QString& icon)
    {
        m_text = text;
        m_icon = icon;
        // The size hint depends on the text, so the layout has to be told as well as the widget
        // repainted.
        updateGeometry();
        update();
    }
    // Used both for measuring and for painting, so the pill's width fits the word drawn in it.
    static QFont font() { return T::micro().withWeight(QFont::Bold).font; }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        // Side paddings, a 12 wide icon, a gap and the text: with s at 8, a word 40 wide needs 68
        // plus xs. paintEvent() repeats the 12 and the offsets, so they change together.
        return {int(std::ceil(DS::Space::s * 2 + 12 + DS::Space::xs + fm.horizontalAdvance(m_text))),
                int(std::ceil(fm.height() + DS::Space::xs * 2))};
    }
    // The minimum equals the hint, so in a tight card the heading gives way and the status stays
    // whole.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor white = DS::palette().onAccent;
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(DS::alpha(white, 0.24));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        DS::paintIcon(p, QRectF(DS::Space::s, r.center().y() - 6, 12, 12), m_icon, white);
        const qreal x = DS::Space::s + 12 + DS::Space::xs;
        paintTextLine(p, QRectF(x, 0, r.width() - x, r.height()), m_text, font(), white);
    }

private:
    QString m_text;
    QString m_icon;
};

namespace {

DSText* whiteText(DSText::StyleFn style)
{
    auto* t = new DSText(QString(), std::move(style));
    // A function instead of a colour, so the palette is read when the text asks for it and not
    // once at construction.
    t->setColorFn([] { return DS::palette().onAccent; });
    return t;
}

} // namespace

NextVisitCard::NextVisitCard(QWidget* parent) : DSPressable(parent)
{
    setObjectName(u"nextVisit"_s);
    QVBoxLayout* col = ui::column(this, DS::Space::s);
    col->setContentsMargins(DS::Space::l + DS::Space::xxs, DS::Space::l + DS::Space::xxs, DS::Space::l + DS::Space::xxs,
                            DS::Space::l + DS::Space::xxs);
    QHBoxLayout* head = ui::row(DS::Space::s);
    m_heading = whiteText([] { return T::callout().withWeight(QFont::DemiBold); });
    head->addWidget(m_heading, 1);
    m_pill = new StatusPill;
    head->addWidget(m_pill, 0, Qt::AlignVCenter);
    // The heading and the pill were made without a parent; adding their row to the card's layout
    // makes the card their owner.
    col->addLayout(head);
    m_when = whiteText([] { return T::numeric(T::largeTitle().withSize(26)); });
    m_when->setObjectName(u"nextWhen"_s);
    col->addWidget(m_when);
    m_title = whiteText(T::headline);
    m_title->setWordWrap(true);
    col->addWidget(m_title);
    QHBoxLayout* placeRow = ui::row(DS::Space::m);
    m_avatar = new DSAvatar(QString(), 36);
    m_avatar->setDecorative(true);
    placeRow->addWidget(m_avatar, 0, Qt::AlignVCenter);
    QVBoxLayout* lines = ui::column(DS::Space::xxs);
    m_place = whiteText(T::captionBold);
    m_place->setMaxLines(1);
    m_second = whiteText(T::caption);
    m_second->setMaxLines(1);
    m_booked = whiteText(T::caption);
    m_booked->setMaxLines(1);
    lines->addWidget(m_place);
    lines->addWidget(m_second);
    lines->addWidget(m_booked);
    placeRow->addLayout(lines, 1);
    placeRow->addWidget(new DSIconView(u"chevron_right"_s, 24, [] { return DS::palette().onAccent; }), 0,
                        Qt::AlignVCenter);
    col->addLayout(placeRow);
}

NextVisitCard::Content NextVisitCard::of(const AppStore& store, const Booking& b, const QDateTime& now)
{
    namespace t = txt::bookings;
    const bool ru = isRussian;
    const std::optional<Salon> place = store.salonById(b.providerId);
    const std::optional<QString> masters = store.visitMastersOf(b);
    Content c;
    c.when = relativeDay(b.startAt, ru, now) + u", "_s + timeText(b.startAt);
    c.title = store.visitTitleOf(b);
    c.placeName = place ? place->name : QString();
    // The masters come first, the address stands in when there are none, and with neither masters
    // nor a known place the line is empty and setContent() hides it.
    c.secondLine = masters ? t::master() + u": "_s + *masters : place ? place->addressLine() : QString();
    c.bookedByPlace = b.bookedByPlace;
    c.status = isQueuedBookingId(b.id) ? queuedBookingText(ru) : statusText(b.status, ru);
    c.statusIcon = isQueuedBookingId(b.id) ? u"cloud_off"_s : statusIcon(b.status);
    QStringList parts{t::nextVisit(), c.when, c.title, c.placeName};
    if (masters)
        parts << t::masterWord() + u' ' + *masters;
    parts << c.status;
    // Drops the empty parts before joining; an unknown place would otherwise leave two commas in a
    // row in the spoken text.
    parts.removeAll(QString());
    c.accessible = parts.join(u", "_s);
    return c;
}

void NextVisitCard::setContent(const Content& content)
{
    m_content = content;
    m_heading->setPlain(txt::bookings::nextVisit());
    m_pill->set(content.status, content.statusIcon);
    m_when->setPlain(content.when);
    m_title->setPlain(content.title);
    m_avatar->setName(content.placeName);
    m_place->setPlain(content.placeName);
    m_second->setPlain(content.secondLine);
    // A hidden label takes no room in the layout, so the remaining lines close up.
    m_second->setVisible(!content.secondLine.isEmpty());
    m_booked->setPlain(txt::bookings::bookedByPlace());
    m_booked->setVisible(content.bookedByPlace);
}

void NextVisitCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF r(rect());
    shape.addRoundedRect(r, DS::Radius::large, DS::Radius::large);
    // The brand colour in both themes.
    p.fillPath(shape, Palette::light().accent);
    paintInkLayer(p, shape, DS::palette().onAccent);
    // The ring is drawn one pixel inside the edge, since painting outside the widget is clipped.
    if (showsFocusRing())
        DS::paintFocusRing(p, r.adjusted(1, 1, -1, -1), DS::Radius::large);
}
