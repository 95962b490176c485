/*
 * Moves a booking to another time: it loads the free slots, offers them by day and, in work mode,
 * by master, and sends the chosen one. The choices live in m_day, m_worker and m_time; each
 * handler changes them and calls render(), which brings the widgets in line with that state.
 * load() and runMove() are coroutines, and the sheet can be closed or a newer run begun while they
 * wait, so each checks a weak pointer and a ticket before touching members. The first load follows
 * the first show, and a refused move starts another.
 */
#include "screens/bookings/reschedule_sheet.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_bookings.h"
#include "core/values.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/ds_focus.h"
#include "kit/controls/ds_skeleton.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/controls/ds_chip_grid.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/bookings/booking_rules.h"
#include "screens/bookings/bookings_texts.h"
#include "screens/client/booking_logic.h"
#include "ui/launch.h"
#include "ui/refresh_on.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A vertical scroller as tall as its content, up to a cap.
class CappedScroll final : public QScrollArea {
public:
    CappedScroll(int cap, QWidget* parent = nullptr) : QScrollArea(parent), m_cap(cap)
    {
        setFrameShape(QFrame::NoFrame);
        // The content takes the viewport's width, so its chips wrap to the visible width and the
        // height asked for below is the real one.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        viewport()->setAutoFillBackground(false);
        DS::styleScrollBars(this);
        // No stop of its own: the times inside are, and a focused one is scrolled into view.
        setFocusPolicy(Qt::NoFocus);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // With a cap of 200, content 120 high gets 120 and content 500 high gets 200 and scrolls.
        // Without content the height is 0.
        return widget() ? std::min(m_cap, widget()->heightForWidth(width)) : 0;
    }
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), heightForWidth(width())}; }
    // Lets the layout squeeze the scroller when the window is low, instead of pushing the button
    // below it out.
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    int m_cap;
};

// Chips for a chip row, 8 apart.
void addSpaced(QList<QWidget*>& views, QWidget* chip)
{
    // The gap goes before every chip but the first, so three chips give five widgets. Code that
    // walks the row's children has to skip the gaps.
    if (!views.isEmpty()) {
        auto* gap = new QWidget;
        gap->setFixedWidth(DS::Space::s);
        views.append(gap);
    }
    views.append(chip);
}

} // namespace

RescheduleSheet::RescheduleSheet(AppStore& store, Salon salon, Booking booking, BottomSheet* sheet)
    : m_store(store), m_salon(std::move(salon)), m_booking(std::move(booking)), m_sheet(sheet)
{
    setObjectName(u"rescheduleSheet"_s);
    const QDateTime now = m_store.clock().now();
    // The choice starts from the booking's own master, so the first free counts are for that
    // master.
    m_worker = m_booking.worker;
    m_day = bookings::openingDay(m_booking.startAt, now);
    m_stripDays = bookings::stripDays(now.date());

    QVBoxLayout* col = ui::column(this, DS::Space::m);
    m_title = ui::wrappedText(T::title);
    m_title->setObjectName(u"rescheduleTitle"_s);
    m_title->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_title);
    m_now = ui::secondaryText(T::caption);
    m_now->setObjectName(u"rescheduleNow"_s);
    col->addWidget(m_now);
    col->addWidget(buildMasters());
    col->addWidget(buildStrip());
    col->addWidget(buildTimes());
    m_errorLine = new DSInlineError(QString());
    m_errorLine->setObjectName(u"rescheduleError"_s);
    col->addWidget(m_errorLine);
    m_move = new DSButton(QString(), DS::st::primary);
    m_move->setObjectName(u"rescheduleMove"_s);
    col->addWidget(m_move);
    // The title follows the mode, the chips the staff, the free times the clock.
    ui::refreshOn(sheet, m_store, this, Change::session | Change::staff | Change::catalogue | Change::timePassed,
                  &RescheduleSheet::render);
    // Comes last, as it fills widgets made by all the steps above.
    render();
}

QWidget* RescheduleSheet::buildMasters()
{
    m_masters = new QWidget;
    m_masters->setObjectName(u"rescheduleMasters"_s);
    QVBoxLayout* col = ui::column(m_masters, DS::Space::s);
    m_mastersTitle = new DSText(QString(), T::captionBold);
    m_mastersTitle->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_mastersTitle);
    m_masterChips = new DSChipRow;
    col->addWidget(m_masterChips);
    return m_masters;
}

QWidget* RescheduleSheet::buildStrip()
{
    QList<QWidget*> views;
    for (const QDate& day : std::as_const(m_stripDays)) {
        // Made without texts; renderStrip() sets them on each render.
        auto* chip = new DSDayChip(day.startOfDay(), QString(), QString(), false, {});
        chip->setChipOnTap([this, day] { chooseDay(day); });
        chip->setFixedHeight(stripHeight);
        chip->setObjectName(u"day:"_s + dateKey(day));
        // Kept in the order of m_stripDays, because renderStrip() and focusDay() match chips to
        // days by index.
        m_dayChips.append(chip);
        addSpaced(views, chip);
    }
    auto* strip = new DSChipRow(views);
    strip->setObjectName(u"rescheduleDays"_s);
    strip->setFixedHeight(stripHeight);
    return strip;
}

QWidget* RescheduleSheet::buildTimes()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w);
    m_skeleton = new DSTimeGridSkeleton;
    m_skeleton->setObjectName(u"rescheduleSkeleton"_s);
    col->addWidget(m_skeleton, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new CappedScroll(timesMaxHeight);
    m_timesScroll = scroll;
    m_times = new DSChipGrid(DS::Space::s);
    m_times->setObjectName(u"rescheduleTimes"_s);
    scroll->setWidget(m_times);
    col->addWidget(scroll);
    m_noTimes = new DSText(QString(), T::callout);
    m_noTimes->setObjectName(u"rescheduleNoTimes"_s);
    m_noTimes->setColorFn([] { return DS::palette().inkSecondary; });
    m_noTimes->setWordWrap(true);
    m_noTimes->setAlignment(Qt::AlignCenter);
    m_noTimes->setContentsMargins(0, DS::Space::l, 0, DS::Space::l);
    col->addWidget(m_noTimes);
    return w;
}

QStringList RescheduleSheet::masterChips() const
{
    // isHidden() tells whether the block itself was hidden. isVisible() would also be false while
    // the sheet around it isn't on screen yet.
    return m_masters->isHidden() ? QStringList() : m_masterNames;
}

void RescheduleSheet::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A widget can be shown more than once, but only the first show starts a load.
    if (m_started)
        return;
    m_started = true;
    // Puts the load off until control is back in the event loop. With this object as the timer's
    // context, the call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
}

void RescheduleSheet::render()
{
    namespace t = txt::bookings;
    const bool ru = isRussian;
    const QDateTime now = m_store.clock().now();
    // Takes over changes made to the booking meanwhile; if the store no longer has it, the last
    // known one stays.
    if (const std::optional<Booking> current = m_store.bookingById(m_booking.id))
        m_booking = *current;
    m_title->setPlain(m_store.workMode() ? t::moveBooking() : t::rescheduleVisit());
    QString line = t::now() + u": "_s + dateTimeText(m_booking.startAt, ru);
    if (m_booking.worker)
        line += u" · "_s + *m_booking.worker;
    m_now->setPlain(line);
    renderMasters();
    renderStrip(now);
    renderTimes(now);
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    m_move->setLabel(t::move());
    m_move->setLoading(m_saving.busy());
    // Without a chosen time the button gets an empty function, so there is nothing for it to run.
    m_move->setOnPressed(m_time ? std::function<void()>([this] { submit(); }) : std::function<void()>());
}

void RescheduleSheet::renderMasters()
{
    // Stays empty outside work mode, which hides the whole block.
    QList<Worker> eligible;
    if (m_store.workMode())
        eligible = bookings::eligibleMasters(m_store, m_store.salonById(m_salon.id).value_or(m_salon), m_booking);
    // A single master leaves nothing to choose.
    const bool shown = eligible.size() >= 2;
    m_masters->setVisible(shown);
    m_mastersTitle->setPlain(txt::bookings::master());
    QStringList names;
    if (shown) {
        for (const Worker& w : std::as_const(eligible))
            names.append(w.name);
    }
    // Rebuilt only when the names differ, so an ordinary render keeps the chips and the focus on
    // them.
    if (names != m_masterNames) {
        m_masterNames = names;
        QList<QWidget*> chips;
        for (const QString& name : std::as_const(names)) {
            // Shows the first word only, "First" of "First Last", and skips leading spaces. The
            // full name stays in the object name and for screen readers.
            auto* chip = new DSChip(name.section(u' ', 0, 0, QString::SectionSkipEmpty), false,
                                    [this, name] { chooseWorker(name); });
            chip->setObjectName(u"master:"_s + name);
            chip->setAccessibleName(name);
            addSpaced(chips, chip);
        }
        m_masterChips->setChildren(chips);
    }
    for (QWidget* v : m_masterChips->childViews()) {
        // The cast passes over the gaps. The full name in the object name is compared, since two
        // masters may share the word shown on their chips.
        if (auto* chip = qobject_cast<DSChip*>(v))
            chip->setSelected(m_worker && chip->objectName() == u"master:"_s + *m_worker);
    }
}

void RescheduleSheet::renderStrip(const QDateTime& now)
{
    namespace t = txt::bookings;
    const bool ru = isRussian;
    for (qsizetype i = 0; i < m_dayChips.size(); ++i) {
        DSDayChip* chip = m_dayChips.at(i);
        const QDate day = m_stripDays.at(i);
        const QDateTime start = day.startOfDay();
        chip->setWeekdayLabel(weekdayText(start, ru));
        chip->setSelected(day == m_day);
        // Before the slots arrive a count would read as fully booked, so the chip shows just the
        // weekday and date and isn't muted.
        if (m_loading) {
            chip->setSemanticLabel(booking::dayChipName(start, QString(), ru));
            chip->setSubLabel(QString());
            chip->setSubColor(std::nullopt);
            chip->setSemanticValue(QString());
            chip->setMuted(false);
            continue;
        }
        // Counted for the chosen master, so the numbers along the strip change with the master.
        // Three free slots show a green "3"; none shows a dash on a muted chip.
        const int free = int(bookings::freeSlots(m_days, day, m_worker, now).size());
        const QString value = free > 0 ? t::freeCount(free) : t::fullyBooked();
        // Read as the wizard's chips are: the weekday, the date and the free count.
        chip->setSemanticLabel(booking::dayChipName(start, value, ru));
        chip->setSubLabel(free > 0 ? QString::number(free) : u"—"_s);
        chip->setSubColor(free > 0 ? std::optional<QColor>(DS::green()) : std::nullopt);
        chip->setSemanticValue(value);
        chip->setMuted(free == 0);
    }
}

void RescheduleSheet::renderTimes(const QDateTime& now)
{
    m_skeleton->setVisible(m_loading);
    const QList<Slot> slots = m_loading ? QList<Slot>() : bookings::freeSlots(m_days, m_day, m_worker, now);
    QList<QDateTime> times;
    for (const Slot& s : slots)
        times.append(s.startAt);
    // Renders also come from the clock and from choices. While the times are the same the chips
    // stay, and with them the focus and the scroll position.
    if (times != m_shownTimes) {
        m_shownTimes = times;
        for (DSTimeChip* chip : std::as_const(m_timeChips))
            ui::retire(chip);
        m_timeChips.clear();
        QList<QWidget*> views;
        for (const QDateTime& start : std::as_const(times)) {
            auto* chip = new DSTimeChip(timeText(start), false, {}, m_times);
            chip->setChipOnTap([this, start] { chooseTime(start); });
            chip->setObjectName(u"time:"_s + timeText(start));
            // A child added to a parent that is already visible stays hidden until it is shown.
            chip->show();
            m_timeChips.append(chip);
            views.append(chip);
        }
        m_times->setWidgets(views);
        // The scroller's height comes from its content, so the layout has to ask for it again.
        m_timesScroll->updateGeometry();
        // Chips made after the sheet stand at the end of the focus chain: they go after the days.
        QWidget* before = m_dayChips.isEmpty() ? nullptr : m_dayChips.last();
        // Each chip is linked after the one before it: with D the last day and times A and B, the
        // links are D to A, then A to B.
        for (QWidget* chip : std::as_const(views)) {
            if (before)
                QWidget::setTabOrder(before, chip);
            before = chip;
        }
    }
    // m_timeChips and m_shownTimes run in parallel. A chosen time that is no longer listed selects
    // no chip.
    for (qsizetype i = 0; i < m_timeChips.size(); ++i)
        m_timeChips.at(i)->setSelected(m_time && *m_time == m_shownTimes.at(i));
    // The skeleton, the times and the message exclude one another: loading shows the first, and
    // after that an empty list decides between the other two.
    m_timesScroll->setVisible(!m_loading && !times.isEmpty());
    m_noTimes->setPlain(txt::bookings::noFreeTime());
    m_noTimes->setVisible(!m_loading && times.isEmpty());
}

void RescheduleSheet::focusDay()
{
    const qsizetype i = m_stripDays.indexOf(m_day);
    // A day outside the strip has index -1, and the focus then stays where it is.
    if (i >= 0 && i < m_dayChips.size())
        DS::giveFocus(m_dayChips.at(i));
}

void RescheduleSheet::chooseDay(const QDate& day)
{
    m_day = day;
    // A time belongs to the day and master it was offered for, so a change of either drops it and
    // leaves the button without an action.
    m_time.reset();
    render();
}

void RescheduleSheet::chooseTime(const QDateTime& time)
{
    m_time = time;
    render();
}

void RescheduleSheet::chooseWorker(const QString& name)
{
    m_worker = name;
    m_time.reset();
    render();
}

void RescheduleSheet::submit()
{
    // A second press while a move is being saved is ignored, and runMove() can count on m_time
    // being set.
    if (m_time && !m_saving.busy())
        runMove();
}

QCoro::Task<> RescheduleSheet::load()
{
    const QPointer<RescheduleSheet> self(this);
    // The ticket marks this run. After the wait the weak pointer is tested before the ticket,
    // because m_loads is itself a member of an object that may be gone.
    const quint64 ticket = m_loads.begin();
    ++m_loadsStarted;
    const Salon salon = m_store.salonById(m_salon.id).value_or(m_salon);
    // Stays empty if the call throws. The day map is then cleared all the same, and the sheet
    // shows no free times.
    std::optional<QList<SlotsDay>> days;
    try {
        days = co_await m_store.bookingOps().loadSlots(salon, m_store.servicesOf(m_booking), m_booking.rentalMinutes);
    } catch (...) {
        ui::reportCaught("RescheduleSheet::load");
    }
    // Only the newest load is applied.
    if (!self || !m_loads.end(ticket))
        co_return;
    // Cleared here and not set again when a load begins, so the skeleton doesn't come back over
    // times already on screen.
    m_loading = false;
    m_days.clear();
    if (days) {
        for (const SlotsDay& d : *days)
            m_days.insert(d.date, d);
    }
    render();
}

QCoro::Task<> RescheduleSheet::runMove()
{
    const QPointer<RescheduleSheet> self(this);
    // Taken before the wait, while the sheet still exists; the message is shown on this window and
    // so can outlast the sheet.
    const QPointer<QWidget> window = m_sheet ? m_sheet->parentWidget() : nullptr;
    // Copies of the choice: the user can pick another time during the wait, and the message has to
    // name the one that was sent.
    const QDateTime time = *m_time;
    const std::optional<QString> worker = m_worker;
    const quint64 ticket = m_saving.begin();
    m_error.clear();
    // Comes after begin(), so the button already shows its loading state.
    render();
    RescheduleResult r;
    try {
        r = co_await m_store.bookingOps().reschedule(m_booking.id, time, worker);
    } catch (...) {
        // An exception is turned into an ordinary refusal, so it takes the same path as an error
        // code from the call.
        r = RescheduleResult{false, u"offline"_s};
    }
    // Ending the ticket also ends the busy state, so the render() after a refusal gives the button
    // back.
    if (!self || !m_saving.end(ticket))
        co_return;
    if (r.ok) {
        if (window)
            showToast(window, txt::bookings::moved() + u": "_s + dateTimeText(time, isRussian), ToastKind::success);
        // Closing comes last, and nothing of this object is touched after it.
        if (m_sheet)
            m_sheet->done(0);
        co_return;
    }
    m_error = bookings::moveErrorText(r.code);
    render();
    // The times again, in place: the old ones and the choice stay while they load.
    load();
}

RescheduleSheet* showRescheduleSheet(QWidget* context, AppStore& store, Salon salon, Booking booking)
{
    QWidget* window = context ? context->window() : nullptr;
    // Without a window there is nothing to put the sheet on, so callers have to expect null.
    if (!window)
        return nullptr;
    auto* sheet = new BottomSheet(window);
    auto* content = new RescheduleSheet(store, std::move(salon), std::move(booking), sheet);
    // The sheet's layout becomes the owner's route to the content, so the pointer returned is good
    // only as long as the sheet lives.
    sheet->content()->addWidget(content);
    sheet->open();
    // The focus starts at the booking's day, where the choice starts.
    content->focusDay();
    return content;
}
