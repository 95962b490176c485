/*
 * Runs the schedule page: one list whose header blocks carry the cards, chips, figures and board,
 * and whose rows show either a day's visits and windows or a week's days. Controls, the minute
 * tick and resizing change m_state or the width and end in refresh(), which reads the store again
 * and calls the render methods in turn. Most of them remember what they last showed and leave
 * their widgets alone when it is the same. Free windows come separately: refresh() queues a
 * calendar load, and its reply updates m_state and refreshes once more.
 */
#include "screens/schedule/schedule_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_bookings.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_skeleton.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/haptics.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/bookings/bookings_openers.h"
#include "screens/client/client_openers.h"
#include "screens/schedule/board_area.h"
#include "screens/schedule/board_logic.h"
#include "screens/schedule/day_board.h"
#include "screens/schedule/free_windows_panel.h"
#include "screens/schedule/schedule_blocks.h"
#include "screens/schedule/schedule_texts.h"
#include "ui/launch.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;
using namespace schedule;

namespace {

namespace t = txt::schedule;

// Keeps what depends on the clock current while the store stays unchanged: visit questions, the
// today marks and what the staff are doing now.
constexpr std::chrono::seconds tickInterval{60};
// A calendar reply with more windows than this is read off the event loop.
constexpr qsizetype offLoopWindows = 400;
constexpr int chipGap = DS::Space::s;

// A fixed gap between chips of a row.
QWidget* gap()
{
    auto* w = new QWidget;
    w->setFixedWidth(chipGap);
    return w;
}

} // namespace

// Header blocks show in the order they are added here, and orderTabs() follows the same order.
// They start out empty and are filled by the refresh() at the end, so whatever a render method
// touches must exist before that call.
ScheduleScreen::ScheduleScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"ScheduleScreen"_s);
    // The day is held as the start of a date throughout; the time of day carries no meaning in it.
    m_state.day = startOfDay(m_store.clock().now());

    QVBoxLayout* col = ui::column(this);
    auto* backdrop = new DSBackdrop;
    QVBoxLayout* inner = ui::column(backdrop);
    m_list = new DSList;
    m_list->setObjectName(u"scheduleList"_s);
    m_list->setAccessibleName(t::heading(isRussian));
    m_list->setOnRefresh([this] { return m_store.sync(); });
    inner->addWidget(m_list);
    col->addWidget(backdrop);

    m_header = new ScheduleHeader(
        m_store, [this] { showDay(m_store.clock().now().date()); },
        [this] {
            // The first free window in the calendar's order, not the earliest.
            const QList<DayWindow> windows = mergedWindows(m_state.windows, m_state.master);
            // With no free window the booking opens without a time but keeps the chosen master.
            book(windows.isEmpty() ? std::nullopt : std::optional(windows.first().start), m_state.master);
        });
    m_list->addHeaderBlock(m_header);
    m_list->addHeaderBlock(buildQuestions());
    m_list->addHeaderBlock(buildRequests());
    m_branchCards = new KeyedColumn(DS::Space::s);
    m_branchCards->setObjectName(u"branchRequests"_s);
    m_list->addHeaderBlock(m_branchCards);
    m_list->addHeaderBlock(buildModes());
    m_strip = new WeekStrip([this](const QDate& d) { showDay(d); });
    m_list->addHeaderBlock(m_strip);
    m_masters = new DSChipRow;
    m_masters->setObjectName(u"masterChips"_s);
    m_list->addHeaderBlock(m_masters);
    m_list->addHeaderBlock(buildFigures());
    m_staffNow = new StaffNowCard;
    m_list->addHeaderBlock(m_staffNow);
    // Where the narrow window's free-windows card goes.
    m_freeSlot = new QWidget;
    m_freeSlot->setObjectName(u"freeWindowsSlot"_s);
    ui::column(m_freeSlot);
    m_freeSlot->hide();
    m_list->addHeaderBlock(m_freeSlot);
    m_heading = new DSText(QString(), T::headline);
    m_heading->setAccessibleRole(QAccessible::Heading);
    m_list->addHeaderBlock(m_heading);
    // The week header gives an offset in days, counted from the shown day and not from today.
    m_weekHeader = new WeekHeader([this](int days) { showDay(m_state.day.date().addDays(days)); });
    m_list->addHeaderBlock(m_weekHeader);
    m_list->addHeaderBlock(buildBody());
    m_board = new DayBoard(m_store);
    m_board->setOnOpen([this](const QString& id) { openDetail(id); });
    m_board->setOnBook([this](const QDateTime& start, const std::optional<QString>& master) { book(start, master); });
    m_board->setOnMove([this](const Booking& b, const QDateTime& start, const std::optional<QString>& master) {
        move(b, start, master);
    });
    m_panel = new FreeWindowsPanel([this](const QDateTime& start, const std::optional<QString>& master) {
        book(start, master);
    });
    m_boardArea = new BoardArea(m_board, m_panel);
    m_boardArea->hide();
    m_list->addHeaderBlock(m_boardArea);
    // Both delegates keep references to m_day and m_week, so those members are refilled in place
    // and have to outlive the delegates' use by the list.
    m_dayRows = std::make_unique<DayRowsDelegate>(
        m_store, m_day,
        DayRowsDelegate::Actions{
            [this](const QDateTime& start, const std::optional<QString>& master) { book(start, master); },
            [this](const QString& id) { openDetail(id); },
            [this](const QString& id, BookingStatus target) { setStatus(id, target); }});
    m_weekRows = std::make_unique<WeekRowsDelegate>(m_store, m_week, [this](const QDate& day) {
        // The date may refer into m_week, which refresh() empties, so it is read into m_state
        // first. The list flag is left alone: the day opens in the view used before the week.
        m_state.week = false;
        m_state.day = day.startOfDay();
        refresh();
    });
    m_list->setDelegate(m_dayRows.get());

    // The timer comes from the same clock that gives now(), so ticks and times agree.
    m_tick = m_store.clock().createTimer();
    connect(m_tick.get(), &ClockTimer::timeout, this, &ScheduleScreen::refresh);
    m_tick->start(tickInterval);
    refresh();
}

ScheduleScreen::~ScheduleScreen()
{
    // The delegates are members and die before the base class deletes the child widgets, so the
    // list has to let go of them here.
    m_list->setDelegate(nullptr);
}

// A heading over a column of cards keyed by visit id; renderQuestions() hides the whole block when
// there is nothing to ask.
QWidget* ScheduleScreen::buildQuestions()
{
    m_questions = new QWidget;
    m_questions->setObjectName(u"visitQuestions"_s);
    QVBoxLayout* col = ui::column(m_questions, DS::Space::m);
    m_questionsHeading = new BlockHeading(u"schedule"_s);
    col->addWidget(m_questionsHeading);
    m_questionCards = new KeyedColumn(DS::Space::m);
    col->addWidget(m_questionCards);
    return m_questions;
}

QWidget* ScheduleScreen::buildRequests()
{
    m_requests = new QWidget;
    m_requests->setObjectName(u"requests"_s);
    QVBoxLayout* col = ui::column(m_requests, DS::Space::m);
    m_requestsHeading = new BlockHeading(u"notifications_active"_s);
    col->addWidget(m_requestsHeading);
    m_requestCards = new KeyedColumn(DS::Space::m);
    col->addWidget(m_requestCards);
    return m_requests;
}

// Only the empty row is made here: its chips depend on the width and the mode, so renderModes()
// makes them.
QWidget* ScheduleScreen::buildModes()
{
    m_modes = new DSChipRow;
    m_modes->setObjectName(u"modeChips"_s);
    return m_modes;
}

QWidget* ScheduleScreen::buildFigures()
{
    m_figures = new QWidget;
    m_figures->setObjectName(u"figures"_s);
    QHBoxLayout* row = ui::row(m_figures, DS::Space::s);
    m_bookingsTile = new StatTile(QString(), QString(), u"event"_s);
    m_bookingsTile->setObjectName(u"bookingsFigure"_s);
    m_expectedTile = new StatTile(QString(), QString(), u"payments_outlined"_s);
    m_expectedTile->setObjectName(u"expectedFigure"_s);
    m_windowsTile = new StatTile(QString(), QString(), u"schedule"_s);
    m_windowsTile->setObjectName(u"windowsFigure"_s);
    // An equal stretch gives the three tiles the same share of the width, whatever their texts.
    for (StatTile* tile : {m_bookingsTile, m_expectedTile, m_windowsTile})
        row->addWidget(tile, 1);
    return m_figures;
}

// Holds the placeholders: day off, no visits, loading. Weeks and visit rows are rows of the list
// itself, and the board has its own block.
QWidget* ScheduleScreen::buildBody()
{
    m_bodyBlock = new QWidget;
    m_bodyBlock->setObjectName(u"scheduleBody"_s);
    m_bodyLayout = ui::column(m_bodyBlock, DS::Space::m);
    return m_bodyBlock;
}

// Measured on the window, not on this widget. Until the page has a parent, window() is the page
// itself, so the answer can change once it is placed; resizeEvent() catches that.
bool ScheduleScreen::wide() const { return isWide(window()->width()); }

// ---- the state ----

void ScheduleScreen::stepDay(int direction)
{
    // In the week mode a step is seven days: from the 10th, direction -1 leads to the 3rd, in the
    // day mode to the 9th.
    showDay(m_state.day.date().addDays(qint64(direction) * (m_state.week ? 7 : 1)));
}

void ScheduleScreen::showDay(const QDate& day)
{
    // Choosing the shown day again does nothing, not even a refresh.
    if (!day.isValid() || day == m_state.day.date())
        return;
    m_state.day = day.startOfDay();
    refresh();
}

// For a user limited to his own visits the value does not last: refresh() puts his own name back.
void ScheduleScreen::setMaster(const std::optional<QString>& master)
{
    m_state.master = master;
    refresh();
}

// `list` is kept even while `week` is on, so that it still tells which day view to return to.
void ScheduleScreen::setMode(bool week, bool list)
{
    m_state.week = week;
    m_state.list = list;
    refresh();
}

// ---- rendering ----

void ScheduleScreen::ensureDays()
{
    const QDateTime now = m_store.clock().now();
    // A generation of zero counts as never read, so the visits are taken again until the store has
    // a real one.
    const bool fresh = m_daysGeneration == m_store.generation() && m_daysGeneration != 0;
    if (!fresh) {
        m_daysGeneration = m_store.generation();
        // The old days move to m_previousDays instead of being freed in the middle of a refresh;
        // refresh() lets go of them later.
        m_previousDays = std::exchange(m_days, BookingDays(m_store.salonBookings()));
    }
    // The visits that may come to a question within the hour: taken again after a change, and
    // when the clock passes the hour they were taken for.
    if (!fresh || now >= m_candidatesUntil) {
        // Candidates taken at 10:20 serve until 11:20. They are only a wider set:
        // renderQuestions() picks from them those due at the present minute.
        m_candidatesUntil = now.addSecs(3600);
        m_candidates = questionCandidates(m_store, m_days, m_candidatesUntil);
    }
}

// The order matters: the master filter is settled first because nearly everything below depends on
// it, then ensureDays() has to run before anything reads m_days or m_candidates. It may be called
// at any time, also when nothing changed.
void ScheduleScreen::refresh()
{
    const QDateTime now = m_store.clock().now();
    const bool ru = isRussian;
    // Taken once so that the whole pass works with one width class; resizeEvent() compares against
    // it later.
    m_wide = wide();
    // A user limited to his own visits always sees his own column.
    if (m_store.limitedToOwnBookings()) {
        const auto me = m_store.myWorker();
        m_state.master = me ? std::optional(me->name) : std::nullopt;
    }
    ensureDays();
    const int maxWidth = m_wide ? widePageWidth : DS::Width::column;
    if (maxWidth != m_maxWidth) {
        m_maxWidth = maxWidth;
        m_list->setMaxWidth(maxWidth);
    }
    m_list->setAccessibleName(t::heading(ru));

    renderHeader(now, ru);
    renderQuestions(ru);
    renderRequests(ru);
    renderBranches(ru);
    renderModes(ru);
    renderStrip(now, ru);
    renderMasters(ru);
    // The shown day's visits, taken once for the figures and the rows.
    const QList<Booking> day = m_days.on(m_state.day.date(), m_state.master);
    renderFigures(day, ru);
    renderStaffNow(day, now, ru);
    renderFreeCard(ru);
    m_heading->setPlain(t::heading(ru));
    renderBody(day, now, ru);
    // The render methods raise the flag when they make or drop controls, so one reordering serves
    // the whole pass.
    if (std::exchange(m_tabsDirty, false))
        orderTabs();
    // Asked for on each pass. What stops refresh and load from calling each other forever is
    // loadCalendar(), which returns when its key is the one already taken.
    queueCalendarLoad();
    // Often the last hold on the store's previous visits: freeing thousands of them waits for the
    // next turn of the loop, after this frame's paint.
    if (!m_previousDays.all().isEmpty() && !std::exchange(m_releaseQueued, true)) {
        // The emptiness test comes first in the condition, so the flag goes up only when there is
        // something to free, and one call is queued at a time. With this page as its context, the
        // call is dropped if the page is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_releaseQueued = false;
                m_previousDays = BookingDays();
            },
            Qt::QueuedConnection);
    }
}

void ScheduleScreen::orderTabs()
{
    // Controls made later (new cards, chips made again) come last in the focus chain: Tab goes
    // through the blocks in their order instead, then to the list's rows.
    QList<QWidget*> chain;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to this
    // page. It is copied before any reordering, because setTabOrder() relinks the chain being
    // walked.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.append(w);
    }
    QWidget* previous = nullptr;
    for (int i = 0; i < m_list->headerBlockCount(); ++i) {
        QWidget* block = m_list->headerBlock(i);
        // Controls are grouped by block and keep their chain order within it: for a chain b2, a1,
        // b1 and blocks A, B the result is a1, b2, b1. Controls outside the header blocks match
        // none and are skipped.
        for (QWidget* w : std::as_const(chain)) {
            if (!block->isAncestorOf(w))
                continue;
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    // The list comes after the last control of the blocks; without any such control the chain
    // stays as it was.
    if (previous)
        setTabOrder(previous, m_list);
}

void ScheduleScreen::renderHeader(const QDateTime& now, bool ru)
{
    const QString title = relativeDay(m_state.day, ru, now);
    const bool today = sameDay(m_state.day, now);
    const bool canBook = m_store.ownSalon().has_value();
    // The header was given the store itself, so the generation is compared too: the title and the
    // flags alone would not show a change there.
    if (changed(m_headerShown, {title, today, canBook, ru, m_store.generation()}))
        m_header->render(title, today, canBook, ru);
}

void ScheduleScreen::renderQuestions(bool ru)
{
    // Filtered by the present time on each pass, so a question can appear or go between two
    // changes of the store. That is why the ids and arrival flags are compared next to the
    // generation.
    const QList<Question> questions = questionsOf(m_candidates, m_store.clock().now());
    QStringList ids;
    QList<bool> arrivals;
    for (const Question& q : questions) {
        ids.append(q.booking.id);
        arrivals.append(q.arrival);
    }
    m_questions->setVisible(!questions.isEmpty());
    if (!changed(m_questionsShown, {ru, m_store.generation(), ids, arrivals}))
        return;
    m_questionsHeading->render(t::visitsToAnswer(ru), int(questions.size()));
    // Cards are keyed by visit id. The first function makes a card without knowing its visit, so
    // the card's answer brings the id along; the second one fills it.
    m_tabsDirty |= m_questionCards->sync(
        ids,
        [this](int) {
            return new QuestionCard([this](const QString& id, QuestionCard::Answer a) {
                switch (a) {
                case QuestionCard::Answer::came: setStatus(id, BookingStatus::inProgress); break;
                case QuestionCard::Answer::noShow: setStatus(id, BookingStatus::noShow); break;
                case QuestionCard::Answer::paid: setStatus(id, BookingStatus::completed); break;
                // These two answers leave the visit's status alone and only put the question off.
                case QuestionCard::Answer::late: postpone(id, true); break;
                case QuestionCard::Answer::stillWorking: postpone(id, false); break;
                }
            });
        },
        [&](QWidget* card, int i) { static_cast<QuestionCard*>(card)->render(m_store, questions.at(i), ru); });
}

void ScheduleScreen::renderRequests(bool ru)
{
    const auto own = m_store.ownSalon();
    // Without a place of one's own there are no requests to answer: the list is empty and the
    // block hides.
    const QList<Booking> requests =
        own ? requestsOf(m_store.pendingRequests(), own->id, m_state.master) : QList<Booking>();
    QStringList ids;
    for (const Booking& b : requests)
        ids.append(b.id);
    m_requests->setVisible(!requests.isEmpty());
    if (!changed(m_requestsShown, {ru, m_store.generation(), ids}))
        return;
    m_requestsHeading->render(t::newRequests(ru), int(requests.size()));
    m_tabsDirty |= m_requestCards->sync(
        ids,
        [this](int) {
            return new RequestCard([this](const QString& id, BookingStatus s) { answerRequest(id, s); },
                                   [this](const QString& id) { openDetail(id); });
        },
        [&](QWidget* card, int i) {
            auto* request = static_cast<RequestCard*>(card);
            request->render(m_store, requests.at(i), ru);
            // A record line known from an earlier pass is shown at once; renderHistories() then
            // works it out again.
            if (const auto line = m_historyLines.constFind(requests.at(i).id); line != m_historyLines.constEnd())
                request->setHistory(*line);
        });
    // The record lines read every visit of the network: they follow in the next turn of the loop,
    // so that this frame stays short.
    if (!requests.isEmpty() && !m_historiesQueued) {
        m_historiesQueued = true;
        QMetaObject::invokeMethod(this, &ScheduleScreen::renderHistories, Qt::QueuedConnection);
    }
}

void ScheduleScreen::renderHistories()
{
    // Lowered before anything can return, or a pass without a place of one's own would block all
    // later calls.
    m_historiesQueued = false;
    const auto own = m_store.ownSalon();
    if (!own)
        return;
    const bool ru = isRussian;
    // The requests are read again, since some may have been answered or filtered out since the
    // call was queued. For the same reason a request may have no card.
    for (const Booking& b : requestsOf(m_store.pendingRequests(), own->id, m_state.master)) {
        const HistoryLine line = historyLine(m_store.clientHistory(b.clientPhone, b.providerId), ru);
        // Kept even when there is no card yet, so that renderRequests() can use the line when it
        // makes one.
        m_historyLines.insert(b.id, line);
        if (auto* card = static_cast<RequestCard*>(m_requestCards->card(b.id)))
            card->setHistory(line);
    }
}

void ScheduleScreen::renderBranches(bool ru)
{
    const auto own = m_store.ownSalon();
    const QList<std::pair<Salon, int>> others =
        otherBranchRequests(m_store.pendingRequests(), m_store.branches(), own ? own->id : QString());
    QStringList ids;
    QList<int> counts;
    for (const auto& [place, n] : others) {
        ids.append(place.id);
        counts.append(n);
    }
    m_branchCards->setVisible(!others.isEmpty());
    // The counts are compared with the ids, as a card shows how many requests wait in its branch.
    if (!changed(m_branchesShown, {ru, m_store.generation(), ids, counts}))
        return;
    m_tabsDirty |= m_branchCards->sync(
        ids,
        [this](int) {
            return new BranchRequestsCard([this](const QString& placeId) {
                // The branch is looked up at the tap and not kept in the card, so a tap on one the
                // store no longer has does nothing.
                if (const auto place = m_store.salonById(placeId))
                    m_store.switchBranch(*place);
            });
        },
        [&](QWidget* card, int i) {
            static_cast<BranchRequestsCard*>(card)->render(others.at(i).first, others.at(i).second, ru);
        });
}

void ScheduleScreen::renderModes(bool ru)
{
    // The masters' columns depend on the width as well as on the state, so the same m_state can
    // select another chip after a resize.
    const bool masters = mastersMode(m_state, m_wide);
    if (!changed(m_modesShown, {ru, m_wide, masters, m_state.week, m_state.list}))
        return;
    struct Mode {
        QString name;
        QString label;
        QString icon;
        bool selected;
        std::function<void()> tap;
    };
    QList<Mode> modes;
    if (m_wide)
        modes.append({u"mode_masters"_s, t::masters(ru), u"view_column"_s, masters, [this] { setMode(false, false); }});
    // One chip with two names: the list beside the masters chip in a wide window, the day in a
    // narrow one, where there is no masters chip. It is selected when neither the week nor the
    // masters are.
    modes.append({u"mode_day"_s, m_wide ? t::list(ru) : t::day(ru), m_wide ? u"view_list"_s : u"calendar_view_day"_s,
                  !m_state.week && !masters, [this] { setMode(false, true); }});
    // Passes the present list flag on, so that opening the week does not forget the day view.
    modes.append({u"mode_week"_s, t::week(ru), u"view_week"_s, m_state.week, [this] { setMode(true, m_state.list); }});
    QList<QWidget*> chips;
    for (const Mode& m : std::as_const(modes)) {
        if (!chips.isEmpty())
            chips.append(gap());
        auto* chip = new DSChip(m.label, m.selected, m.tap);
        chip->setIcon(m.icon);
        chip->setObjectName(m.name);
        chips.append(chip);
    }
    // The chips are made anew instead of being restyled, so their places in the tab order have to
    // be set again.
    m_modes->setChildren(chips);
    m_tabsDirty = true;
}

void ScheduleScreen::renderStrip(const QDateTime& now, bool ru)
{
    // While hidden the strip is not rendered. What it last showed is remembered, so on the way
    // back it is redrawn only if something differs.
    m_strip->setVisible(!m_state.week);
    if (m_state.week)
        return;
    // Today's date is part of the comparison, so passing midnight redraws the strip though neither
    // the store nor the shown day changed.
    if (!changed(m_stripShown, {ru, m_store.generation(), now.date(), m_state.day.date(), m_state.master}))
        return;
    m_tabsDirty |= m_strip->render(now.date(), m_state.day.date(),
                                   [this](const QDate& d) { return m_days.countOn(d, m_state.master); }, ru);
}

void ScheduleScreen::renderMasters(bool ru)
{
    const QList<Worker> staff = m_store.salonStaff();
    // The chips choose between masters, so they need at least two, and a user who may look at
    // others' visits.
    const bool shown = !m_store.limitedToOwnBookings() && !m_store.isSoloWorkspace() && staff.size() >= 2;
    m_masters->setVisible(shown);
    if (!shown)
        return;
    QList<std::pair<QString, QString>> names;
    for (const Worker& w : staff)
        names.append({w.id, w.name});
    // Compared by ids and names instead of the generation, so an ordinary change of a visit does
    // not make the chips again.
    if (!changed(m_mastersShown, {ru, m_state.master, names}))
        return;
    QList<QWidget*> chips;
    auto* all = new DSChip(t::allMasters(ru), !m_state.master, [this] { setMaster(std::nullopt); });
    all->setIcon(u"groups_outlined"_s);
    all->setObjectName(u"master_all"_s);
    chips.append(all);
    for (const Worker& w : staff) {
        chips.append(gap());
        // The filter works by the full name while the chip shows its first word. The name is
        // copied because the tap comes long after this list of staff is gone.
        const QString name = w.name;
        auto* chip = new DSChip(firstWord(name), m_state.master == name, [this, name] {
            // A tap on the selected master clears the filter, the same as the chip for all. The
            // state is read at the tap.
            setMaster(m_state.master == name ? std::nullopt : std::optional(name));
        });
        chip->setObjectName(u"master_"_s + w.id);
        chips.append(chip);
    }
    m_masters->setChildren(chips);
    m_tabsDirty = true;
}

void ScheduleScreen::renderFigures(const QList<Booking>& day, bool ru)
{
    m_figures->setVisible(!m_state.week);
    if (m_state.week)
        return;
    const QList<DayWindow> windows = mergedWindows(m_state.windows, m_state.master);
    // Only the number of windows is compared, for that is all the tile shows; windows that move
    // but keep their number need no redraw.
    if (!changed(m_figuresShown, {ru, m_store.generation(), m_state.day.date(), m_state.master, windows.size()}))
        return;
    // The number and the money cover the same visits, those countedBookings() lets through, so the
    // first tile can show fewer than the list has rows.
    const QList<Booking> counted = countedBookings(day);
    qint64 expected = 0;
    for (const Booking& b : counted)
        expected += m_store.priceOf(b);
    m_bookingsTile->setValue(QString::number(counted.size()));
    m_bookingsTile->setLabel(t::bookingsFigure(ru, counted.size()));
    m_expectedTile->setValue(shortMoney(expected));
    m_expectedTile->setLabel(t::expectedFigure(ru));
    m_windowsTile->setValue(QString::number(windows.size()));
    m_windowsTile->setLabel(t::freeSlotsFigure(ru, windows.size()));
}

void ScheduleScreen::renderStaffNow(const QList<Booking>& day, const QDateTime& now, bool ru)
{
    const QList<Worker> staff = m_store.salonStaff();
    const std::optional<Account>& account = m_store.account();
    // Only a director or an administrator sees the card, and only on today's page outside the week
    // mode.
    const bool runsPlace = account && account->role &&
                           (*account->role == SalonRole::director || *account->role == SalonRole::admin);
    const bool shown = !m_state.week && sameDay(m_state.day, now) && runsPlace && !m_store.isSoloWorkspace() &&
                       !staff.isEmpty();
    m_staffNow->setVisible(shown);
    if (!shown)
        return;
    // The shown day's visits are today's when no master filters them.
    const QList<Booking> today =
        !m_state.master && m_state.day.date() == now.date() ? day : m_days.on(now.date(), std::nullopt);
    const QList<StaffNow> states = staffNowOf(m_store, staff, today, now, ru);
    QList<std::array<QString, 4>> lines;
    for (const StaffNow& s : states)
        lines.append({s.worker.id, s.worker.name, s.word, s.detail});
    // Compared by the words shown and not by the generation: a master's state changes with the
    // clock even when no visit does.
    if (changed(m_staffShown, {ru, m_store.workIndustry().inPlace, lines}))
        m_staffNow->render(states, m_store.workIndustry().inPlace, ru);
}

Body ScheduleScreen::chooseBody(const BodyFacts& facts) const { return bodyOf(facts, true); }

// Gathers the facts, lets chooseBody() name one body, then shows that one and hides the others.
// The week and the rows go through the list's delegate, the board and the placeholders through
// header blocks.
void ScheduleScreen::renderBody(const QList<Booking>& bookings, const QDateTime& now, bool ru)
{
    DayView day;
    // The master's name is left off the rows when the filter already says whose they are.
    day.showMaster = !m_state.master;
    day.bookings = bookings;
    day.windows = mergedWindows(m_state.windows, m_state.master);

    BodyFacts facts;
    facts.week = m_state.week;
    facts.mastersMode = mastersMode(m_state, m_wide);
    facts.closed = m_state.closed;
    facts.loading = m_state.loading;
    facts.hasDayBookings = !day.bookings.isEmpty();
    // A row for every visit and every window.
    facts.hasRows = !day.bookings.isEmpty() || !day.windows.isEmpty();
    const Body body = chooseBody(facts);
    // The rows and their actions only for the list.
    if (body == Body::rows) {
        day.rows = schedule::dayRows(day.bookings, day.windows);
        // One entry for each visit, even an empty one, because the delegate looks the steps up by
        // the visit's index.
        day.actions.reserve(day.bookings.size());
        for (const Booking& b : std::as_const(day.bookings))
            day.actions.append(quickActionsOf(b, now));
    }
    m_weekHeader->setVisible(body == Body::week);
    if (body == Body::week)
        m_weekHeader->render(m_state.day.date(), ru);
    renderBodyBlock(body, ru);
    m_boardArea->setVisible(body == Body::board);
    if (body == Body::board)
        renderBoard(bookings, now, ru);

    // After a change of body the list may still hold the other delegate, so the swap is forced
    // even if the new contents equal the remembered ones.
    const bool bodyChanged = m_body != body;
    m_body = body;
    if (body == Body::week) {
        // The day's rows are dropped before the week is set; on a change of body, renderWeek()
        // swaps the delegate in this same pass.
        m_day = {};
        renderWeek(now, ru, bodyChanged);
        return;
    }
    m_week.days.clear();
    // Bodies other than the rows get an empty view, so the list is left with its header blocks
    // only.
    renderRows(body == Body::rows ? std::move(day) : DayView{}, ru, bodyChanged);
}

void ScheduleScreen::renderBodyBlock(Body body, bool ru)
{
    const bool canBook = m_store.ownSalon().has_value();
    // Placeholders are built again only when the body, the language or the right to book changes,
    // so the loading rows are not made anew on each pass.
    if (changed(m_bodyShown, {body, ru, canBook})) {
        ui::clearLayout(m_bodyLayout);
        switch (body) {
        case Body::dayOff:
            m_bodyLayout->addWidget(new DSEmpty(u"dark_mode_outlined"_s, t::dayOff(ru), t::dayOffText(ru)));
            break;
        case Body::empty: {
            auto* empty = new DSEmpty(u"event_available"_s, t::noBookings(ru), t::noBookingsText(ru),
                                      t::bookClient(ru), [this] { book(std::nullopt, std::nullopt); });
            if (empty->actionButton()) {
                empty->actionButton()->setObjectName(u"emptyBook"_s);
                empty->actionButton()->setEnabled(canBook);
                // A disabled button also loses its handler, so no press leads to book().
                if (!canBook)
                    empty->actionButton()->setOnPressed({});
            }
            m_bodyLayout->addWidget(empty);
            break;
        }
        case Body::skeleton:
            for (QWidget* w : skeletonRows(3))
                m_bodyLayout->addWidget(w);
            break;
        // Shown outside this block, so the layout just cleared stays empty and the block is hidden
        // below.
        case Body::week:
        case Body::board:
        case Body::rows:
            break;
        }
    }
    m_bodyBlock->setVisible(body == Body::dayOff || body == Body::empty || body == Body::skeleton);
}

void ScheduleScreen::renderWeek(const QDateTime& now, bool ru, bool force)
{
    QList<WeekDay> week = weekOf(m_days, m_state.day.date(), m_state.master, now.date(), ru);
    // The sizes are compared first because std::equal reads as many days from m_week as the new
    // week has. The visits are compared in full, so a change within one of them also counts.
    const bool same = !force && ru == m_week.russian && week.size() == m_week.days.size() &&
                      std::equal(week.begin(), week.end(), m_week.days.begin(), [](const WeekDay& a, const WeekDay& b) {
                          return a.date == b.date && a.title == b.title && a.today == b.today && a.visits == b.visits;
                      });
    if (same)
        return;
    m_week.days = std::move(week);
    m_week.russian = ru;
    // Raised only past the comparison, so a pass that changes nothing leaves the count alone.
    ++m_updates;
    m_list->swapDelegate(m_weekRows.get());
}

// Picks the smallest update that is enough: a different set of rows swaps the delegate, a change
// in what the looks are made from redraws all rows, and otherwise only the rows whose visit or
// quick steps differ are redrawn.
void ScheduleScreen::renderRows(DayView day, bool ru, bool force)
{
    // The looks follow the store, the language and the filter.
    const LooksOf looksOf{m_store.generation(), ru, day.showMaster};
    // The order of the tests matters: the numbers of visits are known to be equal before
    // std::equal walks both lists. Visits are matched by id alone here, and their contents are
    // compared further down.
    const bool sameStructure = day.rows == m_day.rows && day.bookings.size() == m_day.bookings.size() &&
                               day.windows == m_day.windows && day.showMaster == m_day.showMaster &&
                               std::equal(day.bookings.begin(), day.bookings.end(), m_day.bookings.begin(),
                                          [](const Booking& a, const Booking& b) { return a.id == b.id; });
    if (force || !sameStructure) {
        m_day = std::move(day);
        m_day.russian = ru;
        // Looks are cached by row number, and the same number may now stand for another visit.
        m_dayRows->forgetLooks();
        // Called for its effect: it records what the new looks are made from, or the next pass
        // would take them for outdated and redraw everything.
        m_looksOf.changed(looksOf);
        ++m_updates;
        m_list->swapDelegate(m_dayRows.get());
        return;
    }
    // changed() stands first so that it runs, and records, on each pass. Looks draw on the store
    // too, so a new generation counts as a restyle even when the visits are equal.
    const bool restyled = m_looksOf.changed(looksOf) || ru != m_day.russian;
    QList<int> changedRows;
    for (qsizetype r = 0; r < day.rows.size(); ++r) {
        const DayRow& row = day.rows.at(r);
        // Windows were already compared with the structure, so a window row cannot differ here.
        if (row.kind != DayRow::Kind::booking)
            continue;
        const int i = row.index;
        // The same index is good in both views because the structure is the same. The steps can
        // change with the clock alone: if only the visit in row 3 gets other steps, only row 3 is
        // redrawn.
        if (day.bookings.at(i) != m_day.bookings.at(i) || day.actions.at(i) != m_day.actions.at(i))
            changedRows.append(int(r));
    }
    if (changedRows.isEmpty() && !restyled)
        return;
    // Replaced after the comparison, which needs the old view, and before rowsChanged(), since the
    // list reads the new one through the delegate.
    m_day = std::move(day);
    m_day.russian = ru;
    ++m_updates;
    if (restyled) {
        m_dayRows->forgetLooks();
        m_list->rowsChanged(0, int(m_day.rows.size()) - 1);
        return;
    }
    for (const int r : std::as_const(changedRows)) {
        // The look goes first, or the row would be painted from the cached one.
        m_dayRows->forgetLook(r);
        m_list->rowsChanged(r, r);
    }
}

// ---- actions ----

void ScheduleScreen::book(std::optional<QDateTime> start, std::optional<QString> worker)
{
    const auto own = m_store.ownSalon();
    // A booking is made into the user's own place; without one the call does nothing, whichever
    // control it came from.
    if (!own)
        return;
    BookingArgs args;
    args.bySalon = true;
    args.start = std::move(start);
    args.worker = std::move(worker);
    openBooking(this, m_store, *own, std::move(args));
}

void ScheduleScreen::openDetail(const QString& bookingId)
{
    // Looked up by id at the moment of opening, so a visit that has gone since the row was drawn
    // opens nothing.
    if (const auto b = m_store.bookingById(bookingId))
        openBookingDetail(this, m_store, *b);
}

void ScheduleScreen::renderBoard(const QList<Booking>& day, const QDateTime& now, bool ru)
{
    const auto own = m_store.ownSalon();
    BoardInput input;
    input.day = m_state.day;
    input.visits.reserve(day.size());
    for (const Booking& b : day)
        input.visits.append(BoardVisit{b, m_store.durationOf(b)});
    // The board needs the windows of each master apart, hence windowsOf() and not the merged list,
    // where one window can carry several names.
    input.windows = windowsOf(m_state.windows, m_state.master);
    input.hours = m_state.hours;
    input.master = m_state.master;
    input.staff = m_store.salonStaff();
    input.placeName = own ? own->name : QString();
    QStringList staff;
    for (const Worker& w : std::as_const(input.staff))
        staff.append(w.name);
    // Kept for the panel, because `input` is moved into the board before the panel is rendered.
    const QList<FreeWindow> windows = input.windows;
    // The board takes the window's height less 140 but at least 480: a window of 900 gives 760,
    // one of 600 gives 480 and not 460.
    m_boardArea->setBoardHeight(std::max(480, window()->height() - 140));
    m_board->setAccessibleName(t::masters(ru));
    if (m_board->setDay(std::move(input), now, ru))
        ++m_updates;
    // The board and the panel each tell whether they changed, and each change is counted on its
    // own.
    if (m_panel->render(windows, m_state.master, staff, ru)) {
        ++m_updates;
        m_tabsDirty = true;
    }
}

void ScheduleScreen::renderFreeCard(bool ru)
{
    // For the narrow window only; a single master has nobody to be compared with, so the card
    // needs two.
    const bool shown = !m_wide && !m_state.week && !m_state.closed && !m_state.windows.isEmpty() &&
                       m_store.salonStaff().size() >= 2;
    m_freeSlot->setVisible(shown);
    if (!shown)
        return;
    const QString total = durationText(freeMinutes(whoIsFree(m_state.windows)), ru);
    if (!changed(m_freeShown, {ru, total}))
        return;
    // Made on the first showing and kept; later passes only set its texts, so the tab order
    // changes once.
    if (!m_freeCard) {
        auto* row = new DSRow(u"event_available"_s, t::freeWindows(ru), total, nullptr, [this] { openFreeSheet(); });
        row->setObjectName(u"freeWindowsCard"_s);
        m_freeCard = new DSCard(row);
        m_freeSlot->layout()->addWidget(m_freeCard);
        m_tabsDirty = true;
    }
    // The row is found by the object name it was given above. Both names have to stay equal, or
    // findChild() returns null.
    auto* row = m_freeCard->findChild<DSRow*>(u"freeWindowsCard"_s);
    row->setTitle(t::freeWindows(ru));
    row->setSubtitle(total);
}

void ScheduleScreen::openFreeSheet()
{
    QWidget* host = window();
    if (!host)
        return;
    auto* sheet = new BottomSheet(host);
    // The panel's handler runs later, when the sheet may already be gone, so it holds a guarded
    // pointer.
    const QPointer<BottomSheet> guard(sheet);
    auto* panel = new FreeWindowsPanel([this, guard](const QDateTime& start, const std::optional<QString>& master) {
        // The sheet is closed before the booking opens from the page.
        if (guard)
            guard->done(BottomSheet::Dismissed);
        book(start, master);
    });
    QStringList staff;
    for (const Worker& w : m_store.salonStaff())
        staff.append(w.name);
    // The windows are those of the moment of opening: refresh() does not reach this panel.
    panel->render(windowsOf(m_state.windows, m_state.master), m_state.master, staff, isRussian);
    sheet->content()->addWidget(panel);
    sheet->open();
}

// The arguments are taken by value because the coroutine outlives the call, and references from
// the board's handler would end at the first wait.
QCoro::Task<> ScheduleScreen::move(Booking booking, QDateTime start, std::optional<QString> master)
{
    const QList<Worker> staff = m_store.salonStaff();
    // Dropping a visit back where it was asks nothing.
    if (sameMove(booking, start, master, staff))
        co_return;
    const bool ru = isRussian;
    QStringList titles;
    for (const Service& s : m_store.servicesOf(booking))
        titles.append(s.title);
    const QString warning =
        moveWarning(m_state.hours, start, m_store.durationOf(booking), master, staff, titles, ru);
    // The question names a master only when the visit really goes to another one; the same master
    // leaves just the time to confirm.
    const bool masterChanged = master && !sameMaster(booking.worker, master, staff);
    const QString question =
        moveQuestion(booking.clientName, start, masterChanged ? master : std::nullopt, warning, ru);
    const QPointer<ScheduleScreen> self(this);
    try {
        QList<ConfirmChoice<bool>> choices;
        choices.append(ConfirmChoice<bool>{t::move(ru), true, false});
        const std::optional<bool> sure = co_await showConfirmSheet<bool>(this, std::move(choices), question);
        // A sheet closed without an answer counts as a no. The page may have been destroyed during
        // the wait, so it is checked after each one before a member is used.
        if (!self || !sure.value_or(false))
            co_return;
        // Nothing changes here before the answer: the synchronisation after it brings the move.
        const RescheduleResult result = co_await m_store.bookingOps().reschedule(booking.id, start, master);
        if (!self)
            co_return;
        showToast(this, moveOutcome(result.ok, result.code, booking.clientName, start, isRussian),
                  result.ok ? ToastKind::success : ToastKind::error);
    } catch (...) {
        // The board's handler does not await this task, so an exception would reach nobody: it
        // ends here as a failure message without a code.
        if (self)
            showToast(this, moveOutcome(false, std::nullopt, booking.clientName, start, isRussian), ToastKind::error);
    }
}

void ScheduleScreen::setStatus(const QString& bookingId, BookingStatus status)
{
    // Not awaited: the store shows the change at once and sends it (or queues it) itself.
    m_store.bookingOps().setStatus(bookingId, status);
}

void ScheduleScreen::answerRequest(const QString& bookingId, BookingStatus status)
{
    const auto b = m_store.bookingById(bookingId);
    // A request that is already gone gives neither a vibration nor a message.
    if (!b)
        return;
    Haptics::instance().mediumImpact();
    const bool ru = isRussian;
    // The texts are taken before the status changes, so the message tells of the request as it was
    // answered.
    const QString client = b->clientName;
    const QString when = dateTimeText(b->startAt, ru);
    const QPointer<ScheduleScreen> self(this);
    setStatus(bookingId, status);
    // The store shows the change within the call, and what reacts to it may close this page.
    if (!self)
        return;
    // Any status other than booked is reported as a refusal.
    if (status == BookingStatus::booked)
        showToast(this, t::confirmed(ru, client, when), ToastKind::success);
    else
        showToast(this, t::declined(ru, client, when), ToastKind::info);
}

QCoro::Task<> ScheduleScreen::postpone(QString bookingId, bool late)
{
    const QPointer<ScheduleScreen> self(this);
    // Stays false both when the store says no and when the call throws, so the two end in the same
    // message.
    bool done = false;
    try {
        done = co_await m_store.bookingOps().postponeVisitQuestion(bookingId, late);
    } catch (...) {
        ui::reportCaught("ScheduleScreen::postpone");
    }
    if (!self)
        co_return;
    const bool ru = isRussian;
    if (!done)
        showToast(this, t::notSaved(ru), ToastKind::error);
    else
        showToast(this, late ? t::askAgainLate(ru) : t::askAgainWorking(ru), ToastKind::info);
}

// ---- the day calendar ----

void ScheduleScreen::queueCalendarLoad()
{
    if (m_calendarQueued)
        return;
    // Several refreshes in one turn of the loop ask once. The delay also keeps loadCalendar(),
    // which refreshes itself, from running inside the refresh that asked for it.
    m_calendarQueued = true;
    QMetaObject::invokeMethod(this, &ScheduleScreen::loadCalendar, Qt::QueuedConnection);
}

void ScheduleScreen::loadCalendar()
{
    // Lowered first so that the refresh at the end can queue again; that next call ends at the key
    // check below.
    m_calendarQueued = false;
    const auto own = m_store.ownSalon();
    if (!own)
        return;
    // The last synchronisation is part of the key, so the same day is loaded again after each new
    // one.
    const CalendarKey key = calendarKey(own->id, m_state.day.date(), m_store.lastSync());
    // The key stays set after the reply, so a load that finished or failed is not repeated until
    // the place, the day or the synchronisation changes.
    if (m_calendarLoading == key)
        return;
    // Another day's or place's windows never stand for this one's.
    if (calendarOutdated(m_calendarShown, key)) {
        m_state.windows.clear();
        m_state.hours.reset();
        m_state.closed = false;
        m_calendarShown.reset();
    }
    // Set before the coroutine starts, because it runs at once up to its first wait and drops any
    // reply whose key is not this one.
    m_calendarLoading = key;
    m_state.loading = true;
    ++m_calendarLoads;
    runCalendarLoad(key);
    // Shows the loading state, unless the reply was already there without a wait.
    refresh();
}

QCoro::Task<> ScheduleScreen::runCalendarLoad(CalendarKey key)
{
    const QPointer<ScheduleScreen> self(this);
    // The destructor counts the load as answered on each way out: a used reply, a dropped one or
    // an exception. It refers to `self`, which is declared earlier and so outlives it.
    struct Answered {
        const QPointer<ScheduleScreen>& screen;
        ~Answered()
        {
            if (screen)
                ++screen->m_calendarAnswered;
        }
    } answered{self};
    try {
        const std::optional<QJsonObject> reply = co_await m_store.bookingOps().loadDayCalendar(key.placeId, key.day);
        // A reply for a key no longer current is dropped: a newer load is under way.
        if (!self || m_calendarLoading != key)
            co_return;
        std::optional<DayCalendar> day;
        if (reply) {
            const QDateTime now = m_store.clock().now();
            // Up to 400 windows are read right here, 401 and more on a pool thread. That thread
            // works on its own copies of the reply and the time and touches nothing of the page.
            if (windowCount(*reply) > offLoopWindows) {
                // A named future: GCC 12 destroys temporaries of a co_await expression twice.
                QFuture<std::optional<DayCalendar>> reading
                    = QtConcurrent::run([r = *reply, now] { return readDayCalendar(r, now); });
                day = co_await reading;
            } else
                day = readDayCalendar(*reply, now);
            // Checked a second time, since reading on the other thread is one more wait in which
            // the user can go to another day.
            if (!self || m_calendarLoading != key)
                co_return;
        }
        m_state.loading = false;
        // Without a readable calendar the loading ends but the windows stay as they are, and
        // m_calendarShown still names the key they belong to.
        if (day) {
            m_state.closed = day->closed;
            m_state.hours = day->hours;
            m_state.windows = day->windows;
            m_calendarShown = key;
        }
        // This queues one more loadCalendar(), which finds the same key and returns.
        refresh();
    } catch (...) {
        // Only the current load may end the loading state: a failure of an older one comes while a
        // newer is still waiting.
        if (self && m_calendarLoading == key) {
            m_state.loading = false;
            refresh();
        }
    }
}

// ---- events ----

void ScheduleScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // In a wide window the list takes the focus, so keys reach the page without a click; a control
    // of the page that already has it keeps it.
    if (wide() && !isAncestorOf(QApplication::focusWidget()))
        m_list->setFocus(Qt::OtherFocusReason);
}

void ScheduleScreen::keyPressEvent(QKeyEvent* e)
{
    // Left and Right that no focused control took (a chip row, a row's quick steps) step the day.
    const bool plain = !(e->modifiers() & ~Qt::KeypadModifier);
    if (plain && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
        e->accept();
        // The step follows the mode, so in the week mode an arrow moves by seven days.
        stepDay(e->key() == Qt::Key_Right ? 1 : -1);
        return;
    }
    QWidget::keyPressEvent(e);
}

void ScheduleScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Refreshes only when the width crosses the limit between narrow and wide; refresh() then
    // stores the new value in m_wide.
    if (wide() != m_wide)
        refresh();
}
