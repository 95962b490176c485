/*
 * Fills and paints the schedule's strip of days, its week board and its card of staff states. The
 * widgets get their structure once in their constructors, with empty texts; each render() call
 * then writes the data in and rebuilds chips or staff rows when the dates, language or staff ids
 * behind them changed. Day cards of the week board are not widgets: weekOf() makes plain WeekDay
 * values, weekDayHeight() measures one and paintWeekDay() draws it. Those last two share the same
 * paddings and line heights, so a change to one has to be made in the other. Picking a day or
 * moving by a week only calls the function given to the constructor.
 */
#include "screens/schedule/week_views.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "screens/schedule/schedule_texts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace schedule {

namespace {

namespace t = txt::schedule;

constexpr int cardPadding = DS::Space::l;
constexpr int lineGap = DS::Space::xxs;
constexpr int staffAvatar = 40;
constexpr int staffDot = 12;
constexpr int staffRing = 2;
constexpr int staffRowPad = 10;
constexpr int staffDividerIndent = 52;

QFont lineFont()
{
    QFont f = T::caption().font;
    f.setPixelSize(13);
    return f;
}

// Rounded up to whole pixels, so a font height of 15.2 counts as 16. Measuring and painting both
// call this, which keeps the card's height equal to the lines drawn in it.
qreal lineHeight() { return std::ceil(QFontMetricsF(lineFont()).height()); }
qreal titleHeight() { return std::ceil(QFontMetricsF(T::captionBold().font).height()); }

// Waiting leaves the switch and gets the red at the end. There is no default label, so a compiler
// that checks enum switches can point here when a new kind is added.
QColor stateColour(StaffNow::Kind kind)
{
    switch (kind) {
    case StaffNow::Kind::toPay: return DS::orange();
    case StaffNow::Kind::working: return DS::blue();
    case StaffNow::Kind::free: return DS::green();
    case StaffNow::Kind::waiting: break;
    }
    return DS::red();
}

} // namespace

// ---- the strip ----

WeekStrip::WeekStrip(std::function<void(const QDate&)> onPick, QWidget* parent)
    : QWidget(parent), m_onPick(std::move(onPick))
{
    setObjectName(u"weekStrip"_s);
    QVBoxLayout* col = ui::column(this);
    m_row = new DSChipRow;
    m_row->setFixedHeight(stripHeight);
    col->addWidget(m_row);
}

// The dates depend on `today` alone, and the update loop at the end indexes m_chips by date
// position. That holds as long as the same `today` gives the same list, since the chips are kept
// between calls.
bool WeekStrip::render(const QDate& today, const QDate& shown, const std::function<int(const QDate&)>& countOf,
                       bool russian)
{
    const QList<QDate> dates = stripDates(today);
    // A chip holds its date and its weekday words, so a new day or language needs new chips. A
    // change of the shown day or of the counts doesn't: those are written to the existing chips
    // below. The first call builds because m_chips is still empty.
    const bool anew = today != m_today || russian != m_russian || m_chips.isEmpty();
    if (anew) {
        m_today = today;
        m_russian = russian;
        QList<QWidget*> views;
        m_chips.clear();
        for (qsizetype i = 0; i < dates.size(); ++i) {
            const QDate date = dates.at(i);
            const QDateTime at = date.startOfDay();
            // A spacer goes before every chip but the first. Spacers join `views` but not m_chips,
            // so chip i still belongs to date i.
            if (i > 0) {
                auto* gap = new QWidget;
                gap->setFixedWidth(chipGap);
                views.append(gap);
            }
            // Read as its weekday and date, then how many visits it holds.
            auto* chip = new DSDayChip(at, weekdayText(at, russian),
                                       weekdayText(at, russian) + u", "_s + dateText(at, russian), false,
                                       [this, date] { m_onPick(date); });
            chip->setObjectName(u"day_"_s + dateKey(date));
            chip->setFixedHeight(stripHeight);
            views.append(chip);
            m_chips.append(chip);
        }
        m_row->setChildren(views);
        // A new strip opens with today in view.
        QScrollBar* bar = m_row->horizontalScrollBar();
        // The slot has to disconnect itself, but its handle exists only once connect() has
        // returned. The shared pointer lets the slot read the handle that is stored afterwards.
        auto opening = std::make_shared<QMetaObject::Connection>();
        *opening = connect(bar, &QScrollBar::rangeChanged, this, [bar, opening](int, int max) {
            // Until the row is laid out wider than its viewport there is nothing to scroll, and
            // setting a value would be clamped to 0. The slot stays connected and waits for a real
            // range.
            if (max <= 0)
                return;
            // The scroll bar clamps this to its range: with a maximum of 200 the strip opens at
            // 200. Disconnecting afterwards keeps a later resize from undoing the user's own
            // scrolling.
            bar->setValue(openingScroll);
            disconnect(*opening);
        });
    }
    for (qsizetype i = 0; i < dates.size(); ++i) {
        DSDayChip* chip = m_chips.at(i);
        const int n = countOf(dates.at(i));
        // If the shown day lies outside the strip, no chip is selected.
        chip->setSelected(dates.at(i) == shown);
        // A day with 3 visits shows "3" in the accent colour; a day with none shows no number, but
        // its spoken value still says so.
        chip->setSubLabel(n >= 1 ? QString::number(n) : QString());
        chip->setSubColor(n >= 1 ? std::optional<QColor>(DS::palette().accent) : std::nullopt);
        chip->setSemanticValue(n == 0 ? t::noBookingsValue(russian) : t::bookingsValue(russian, n));
    }
    return anew;
}

// ---- the week board ----

WeekHeader::WeekHeader(std::function<void(int)> onShift, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"weekHeader"_s);
    QHBoxLayout* row = ui::row(this, DS::Space::m);
    // The shift is in days, not weeks: -7 here and 7 for the next week. Each button keeps its own
    // copy of the function.
    m_previous = new DSIconButton(u"chevron_left"_s, [onShift] { onShift(-7); });
    m_previous->setObjectName(u"previousWeek"_s);
    m_previous->setCircleSize(44);
    m_range = new DSText(QString(), T::callout);
    m_range->setAlignment(Qt::AlignCenter);
    m_range->setObjectName(u"weekRange"_s);
    m_next = new DSIconButton(u"chevron_right"_s, [onShift] { onShift(7); });
    m_next->setObjectName(u"nextWeek"_s);
    m_next->setCircleSize(44);
    row->addWidget(m_previous);
    row->addWidget(m_range, 1);
    row->addWidget(m_next);
}

void WeekHeader::render(const QDate& day, bool russian)
{
    // Whichever day of the week is shown, the range is the same: for Wednesday the 15th it runs
    // from Monday the 13th to Sunday the 19th, six days later.
    const QDate monday = mondayOf(day);
    m_range->setPlain(dateText(monday.startOfDay(), russian) + u" – "_s +
                      dateText(monday.addDays(6).startOfDay(), russian));
    m_previous->setTooltip(t::previousWeek(russian));
    m_next->setTooltip(t::nextWeek(russian));
}

QList<WeekDay> weekOf(const BookingDays& days, const QDate& day, const std::optional<QString>& master,
                      const QDate& today, bool russian)
{
    QList<WeekDay> out;
    const QDate monday = mondayOf(day);
    // A day without visits is added too, so the result has seven entries and entry k is Monday
    // plus k days.
    for (int k = 0; k < 7; ++k) {
        WeekDay d;
        d.date = monday.addDays(k);
        d.today = d.date == today;
        d.title = relativeDay(d.date.startOfDay(), russian, today.startOfDay());
        d.visits = days.on(d.date, master);
        out.append(d);
    }
    return out;
}

// An empty day counts as one line, for the text that says so. With 3 visits the body is three
// lines and two gaps. The last DS::Space::s is the space below the card, which paintWeekDay()
// takes off the row again.
int weekDayHeight(const WeekDay& day)
{
    const qsizetype lines = std::max<qsizetype>(1, day.visits.size());
    const qreal body = lines * lineHeight() + (lines - 1) * lineGap;
    return int(std::ceil(2 * cardPadding + titleHeight() + DS::Space::xs + body)) + DS::Space::s;
}

QString weekLine(const AppStore& store, const Booking& visit)
{
    return timeText(visit.startAt) + u"  "_s + visit.clientName + u" · "_s + store.titleOf(visit);
}

void paintWeekDay(QPainter& p, const QRect& row, const WeekDay& day, const AppStore& store, bool russian,
                  const DSListRowState& state)
{
    const Palette& c = DS::palette();
    p.setRenderHint(QPainter::Antialiasing);
    // Removes the space between cards, then insets by half a pixel so the thin outline runs along
    // pixel centres instead of straddling two pixels.
    const QRectF card = QRectF(row.adjusted(0, 0, 0, -DS::Space::s)).adjusted(0.5, 0.5, -0.5, -0.5);
    DSCard::paintFrame(p, card, DS::Radius::card, c.hairline, 0.6, 0, false);
    QPainterPath shape;
    shape.addRoundedRect(card, DS::Radius::card, DS::Radius::card);
    // Painted before the texts, so the hover or press tint lies under them.
    DSList::paintStateLayer(p, shape, state, true);

    const qreal left = card.left() + cardPadding;
    const qreal width = card.width() - 2 * cardPadding;
    qreal y = card.top() + cardPadding;
    const TextStyle title = T::captionBold();
    paintTextLine(p, QRectF(left, y, width, titleHeight()), day.title, title.font, day.today ? c.accent : title.color);
    y += titleHeight() + DS::Space::xs;
    const qreal line = lineHeight();
    if (day.visits.isEmpty()) {
        paintTextLine(p, QRectF(left, y, width, line), t::weekDayEmpty(russian), T::caption().font, T::caption().color);
    } else {
        // Only the lines inside the clip: a busy day holds hundreds.
        const QRectF clip = p.clipBoundingRect().isEmpty() ? QRectF(row) : p.clipBoundingRect();
        // An empty clip rectangle means no usable limit, so the whole row is taken instead.
        const qreal step = line + lineGap;
        const qsizetype first = std::max<qsizetype>(0, qsizetype((clip.top() - y) / step));
        // `last` is exclusive; the extra 1 takes in a line cut by the clip's lower edge.
        const qsizetype last = std::min<qsizetype>(day.visits.size(), qsizetype((clip.bottom() - y) / step) + 1);
        for (qsizetype i = first; i < last; ++i) {
            paintTextLine(p, QRectF(left, y + i * step, width, line), weekLine(store, day.visits.at(i)), lineFont(),
                          c.inkSecondary);
        }
    }
    if (state.focused)
        DS::paintFocusRing(p, card, DS::Radius::card);
}

QString weekDaySpoken(const WeekDay& day, bool russian)
{
    const qsizetype n = day.visits.size();
    return day.title + u", "_s + (n == 0 ? t::noBookingsValue(russian) : t::bookingsValue(russian, int(n)));
}

// ---- staff now ----

// One member: the avatar with the state's dot, the name and the detail, the state's badge; read as one.
class StaffNowRow final : public QWidget, public AccessibleInfo {
public:
    explicit StaffNowRow(QWidget* parent = nullptr) : QWidget(parent)
    {
        installKitAccessibility();
        setFixedHeight(staffAvatar + 2 * staffRowPad);
    }

    // Copies all that paintEvent() needs, so the row keeps no reference to the list it came from.
    // The height is fixed, so a repaint is enough and no new layout is asked for.
    void set(const StaffNow& s, bool first)
    {
        m_name = s.worker.name;
        m_detail = s.detail;
        m_word = s.word;
        m_kind = s.kind;
        m_first = first;
        update();
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    // The state is read before the detail, although on screen the detail stands under the name and
    // the state at the right.
    QString accessibleText() const override { return m_name + u", "_s + m_word + u", "_s + m_detail; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette& c = DS::palette();
        // Each row draws the divider above itself, so the first has none, and a row needn't know
        // whether it is the last.
        if (!m_first) {
            p.setPen(QPen(c.hairline, 0.6));
            p.drawLine(QPointF(staffDividerIndent, 0.5), QPointF(width(), 0.5));
        }
        const QColor colour = stateColour(m_kind);
        const QRectF avatar(0, staffRowPad, staffAvatar, staffAvatar);
        DSAvatar::paint(p, avatar, m_name, QPixmap());
        // The avatar spans 0 to 40 across and 10 to 50 down, so the dot sits at 28 to 40 and 38 to
        // 50, in its lower right corner. The ring in the surface colour sets it apart from the
        // avatar.
        const QRectF dot(avatar.right() - staffDot, avatar.bottom() - staffDot, staffDot, staffDot);
        p.setPen(QPen(c.surface, staffRing));
        p.setBrush(colour);
        p.drawEllipse(dot);
        const QSize badge = DSBadge::sizeFor(m_word);
        const QRectF badgeBox(width() - badge.width(), height() / 2.0 - badge.height() / 2.0, badge.width(),
                              badge.height());
        DSBadge::paint(p, badgeBox, m_word, colour);
        const qreal x = staffAvatar + DS::Space::m;
        // The badge takes its width first, from the right edge; name and detail share what is
        // left, so a longer state word narrows them.
        const qreal room = badgeBox.left() - DS::Space::s - x;
        const TextStyle name = T::callout();
        const TextStyle detail = T::caption();
        const qreal nameH = QFontMetricsF(name.font).height();
        const qreal detailH = QFontMetricsF(detail.font).height();
        // Centres name and detail as one block: in a row 60 high, heights of 20 and 16 start at 30
        // - 18 = 12.
        const qreal top = height() / 2.0 - (nameH + detailH) / 2.0;
        paintTextLine(p, QRectF(x, top, room, nameH), m_name, name.font, name.color);
        paintTextLine(p, QRectF(x, top + nameH, room, detailH), m_detail, detail.font, detail.color);
    }

private:
    QString m_name;
    QString m_detail;
    QString m_word;
    StaffNow::Kind m_kind = StaffNow::Kind::free;
    bool m_first = true;
};

StaffNowCard::StaffNowCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"staffNow"_s);
    QVBoxLayout* col = ui::column(this, 10);
    auto* head = new QWidget;
    QHBoxLayout* row = ui::row(head, DS::Space::s);
    m_title = new DSText(QString(), T::headline);
    m_title->setAccessibleRole(QAccessible::Heading);
    m_count = new DSText(QString(), T::caption);
    m_count->setObjectName(u"staffNowCount"_s);
    row->addWidget(m_title, 1);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    col->addWidget(head);
    auto* body = new QWidget;
    m_list = ui::column(body);
    auto* card = new DSCard(body);
    // No vertical padding, since each row brings its own above and below the avatar.
    card->setPadding(QMargins(DS::Space::m, 0, DS::Space::m, 0));
    col->addWidget(card);
}

void StaffNowCard::render(const QList<StaffNow>& staff, const QString& inPlaceWord, bool russian)
{
    m_title->setPlain(t::rightNow(russian, inPlaceWord));
    m_count->setPlain(t::busyOf(russian, busyCount(staff), int(staff.size())));
    QStringList ids;
    for (const StaffNow& s : staff)
        ids.append(s.worker.id);
    // Rows are rebuilt when someone joins, leaves or changes place in the order. A mere change of
    // state keeps the widgets and only refills them below.
    if (ids != m_ids) {
        m_ids = ids;
        for (StaffNowRow* r : std::as_const(m_rows))
            ui::retire(r);
        m_rows.clear();
        for (qsizetype i = 0; i < staff.size(); ++i) {
            auto* r = new StaffNowRow;
            r->setObjectName(u"staffNow_"_s + staff.at(i).worker.id);
            m_list->addWidget(r);
            m_rows.append(r);
        }
    }
    // Equal ids mean equal length, so m_rows has a row for each index here.
    for (qsizetype i = 0; i < staff.size(); ++i)
        m_rows.at(i)->set(staff.at(i), i == 0);
}

} // namespace schedule
