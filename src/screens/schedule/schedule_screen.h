#pragma once

// The first work tab: one day of the workspace's place. Above the day: the branch switcher, the
// day's title, Today and the plus button; the visit questions and the booking requests; the other
// branches' requests; the mode chips, the strip of days, the master chips, the day's figures and
// who is busy right now. Below the "Schedule" heading the body: the day's visits and free windows
// as rows of a virtualised list (widgets only for the quick steps of the rows in view), the week's
// days, or the day-off, empty and loading states. Left and Right that no focused control uses step
// the day (a week in week mode).
//
// The only server data the screen loads itself is the day calendar, once per place, day and
// synchronisation. A refresh works the page out from the store and changes only what differs.

#include "kit/latest.h"
#include "kit/memo.h"
#include "kit/list/ds_list.h"
#include "screens/schedule/schedule_logic.h"
#include "screens/schedule/schedule_rows.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <memory>
#include <tuple>

class AppStore;
class ClockTimer;
class DSChipRow;
class DSEmpty;
class DSText;
class StatTile;
class QVBoxLayout;

namespace schedule {
class BoardArea;
class DayBoard;
class FreeWindowsPanel;
class BlockHeading;
class BranchRequestsCard;
class KeyedColumn;
class ScheduleHeader;
class VisitActions;
} // namespace schedule

class ScheduleScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleScreen(AppStore& store, QWidget* parent = nullptr);
    ~ScheduleScreen() override;

    const schedule::State& state() const { return m_state; }
    DSList* list() const { return m_list; }
    schedule::Body body() const { return m_body; }
    // The rows of the day list as shown (after the last refresh).
    const QList<schedule::DayRow>& dayRows() const { return m_day.rows; }
    const QList<Booking>& dayBookings() const { return m_day.bookings; }
    const QList<schedule::DayWindow>& dayWindows() const { return m_day.windows; }
    // How many parts of the page the refreshes so far have changed; a refresh that finds nothing
    // new changes none.
    quint64 updates() const { return m_updates; }
    // The calendar loads started so far, and those whose answer came (or failed, or was dropped).
    int calendarLoads() const { return m_calendarLoads; }
    int calendarAnswered() const { return m_calendarAnswered; }

    // The masters board and its free windows panel (made with the first masters mode).
    schedule::DayBoard* board() const { return m_board; }
    schedule::FreeWindowsPanel* freePanel() const { return m_panel; }

    // What the arrow keys do: a day back or forward, a week in week mode.
    void stepDay(int direction);
    void showDay(const QDate& day);

public Q_SLOTS:
    // Store and state to widgets; no I/O (the calendar load it may need is queued).
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* buildQuestions();
    QWidget* buildRequests();
    QWidget* buildModes();
    QWidget* buildFigures();
    QWidget* buildBody();

    bool wide() const;
    void ensureDays();
    void renderHeader(const QDateTime& now, bool ru);
    void renderQuestions(bool ru);
    void renderRequests(bool ru);
    void renderHistories();
    void renderBranches(bool ru);
    void renderModes(bool ru);
    void renderStrip(const QDateTime& now, bool ru);
    void renderMasters(bool ru);
    void renderFigures(const QList<Booking>& day, bool ru);
    void renderStaffNow(const QList<Booking>& day, const QDateTime& now, bool ru);
    void renderBody(const QList<Booking>& day, const QDateTime& now, bool ru);
    // The day off, empty and loading states in the body's block.
    void renderBodyBlock(schedule::Body body, bool ru);
    void renderWeek(const QDateTime& now, bool ru, bool force);
    void renderRows(schedule::DayView day, bool ru, bool force);
    void renderBoard(const QList<Booking>& day, const QDateTime& now, bool ru);
    void renderFreeCard(bool ru);
    void openFreeSheet();
    // Tab follows the page's blocks in order.
    void orderTabs();
    // Which body the page shows.
    schedule::Body chooseBody(const schedule::BodyFacts& facts) const;
    // Whether a part of the page needs drawing again; remembers what it is drawn from.
    template <typename T>
    bool changed(ui::Memo<T>& shown, T state)
    {
        if (!shown.changed(std::move(state)))
            return false;
        ++m_updates;
        return true;
    }

    void setMaster(const std::optional<QString>& master);
    void setMode(bool week, bool list);
    void book(std::optional<QDateTime> start, std::optional<QString> worker);
    void openDetail(const QString& bookingId);
    // Asks to move a visit dropped on the board, and sends the move.
    QCoro::Task<> move(Booking booking, QDateTime start, std::optional<QString> master);
    void answerRequest(const QString& bookingId, BookingStatus status);
    void setStatus(const QString& bookingId, BookingStatus status);
    QCoro::Task<> postpone(QString bookingId, bool late);

    void queueCalendarLoad();
    void loadCalendar();
    QCoro::Task<> runCalendarLoad(schedule::CalendarKey key);

    AppStore& m_store;
    schedule::State m_state;
    // What the shown calendar and the one loading are for.
    std::optional<schedule::CalendarKey> m_calendarShown;
    std::optional<schedule::CalendarKey> m_calendarLoading;
    bool m_calendarQueued = false;
    int m_calendarLoads = 0;
    int m_calendarAnswered = 0;

    // The place's visits by day, and the visits that may come to a question, for one generation.
    schedule::BookingDays m_days;
    // The days of the previous generation, let go after the frame that replaced them.
    schedule::BookingDays m_previousDays;
    bool m_releaseQueued = false;
    QList<schedule::QuestionCandidate> m_candidates;
    QDateTime m_candidatesUntil;
    quint64 m_daysGeneration = 0;

    schedule::DayView m_day;
    schedule::WeekView m_week;
    schedule::Body m_body = schedule::Body::skeleton;
    // The list's rows: the day's or the week's, reading the views above.
    std::unique_ptr<schedule::DayRowsDelegate> m_dayRows;
    std::unique_ptr<schedule::WeekRowsDelegate> m_weekRows;
    // What the looks of the visits' rows follow: the store, the language and the filter.
    using LooksOf = std::tuple<quint64, bool, bool>;
    ui::Memo<LooksOf> m_looksOf;
    quint64 m_updates = 0;
    // The record lines of the requests shown, by booking id (worked out a turn after the cards).
    QHash<QString, schedule::HistoryLine> m_historyLines;
    bool m_historiesQueued = false;
    bool m_wide = false;
    // Controls were made or dropped: Tab's order is set again.
    bool m_tabsDirty = false;
    int m_maxWidth = 0;

    std::unique_ptr<ClockTimer> m_tick;

    DSList* m_list = nullptr;
    schedule::ScheduleHeader* m_header = nullptr;
    QWidget* m_questions = nullptr;
    schedule::BlockHeading* m_questionsHeading = nullptr;
    schedule::KeyedColumn* m_questionCards = nullptr;
    QWidget* m_requests = nullptr;
    schedule::BlockHeading* m_requestsHeading = nullptr;
    schedule::KeyedColumn* m_requestCards = nullptr;
    schedule::KeyedColumn* m_branchCards = nullptr;
    DSChipRow* m_modes = nullptr;
    schedule::WeekStrip* m_strip = nullptr;
    DSChipRow* m_masters = nullptr;
    QWidget* m_figures = nullptr;
    StatTile* m_bookingsTile = nullptr;
    StatTile* m_expectedTile = nullptr;
    StatTile* m_windowsTile = nullptr;
    schedule::StaffNowCard* m_staffNow = nullptr;
    QWidget* m_freeSlot = nullptr;
    QWidget* m_freeCard = nullptr;
    ui::Memo<std::tuple<bool, QString>> m_freeShown;
    schedule::BoardArea* m_boardArea = nullptr;
    schedule::DayBoard* m_board = nullptr;
    schedule::FreeWindowsPanel* m_panel = nullptr;
    DSText* m_heading = nullptr;
    schedule::WeekHeader* m_weekHeader = nullptr;
    QWidget* m_bodyBlock = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;

    // What each part was drawn from: the language first, then the store's generation where the
    // part reads the store, then the part's own facts.
    // Wide, masters mode, week, list.
    ui::Memo<std::tuple<bool, bool, bool, bool, bool>> m_modesShown;
    // The filter; the staff's ids and names.
    ui::Memo<std::tuple<bool, std::optional<QString>, QList<std::pair<QString, QString>>>> m_mastersShown;
    // The day, the filter, the windows.
    ui::Memo<std::tuple<bool, quint64, QDate, std::optional<QString>, qsizetype>> m_figuresShown;
    // The place's word; each member's id, name, state word and detail.
    ui::Memo<std::tuple<bool, QString, QList<std::array<QString, 4>>>> m_staffShown;
    ui::Memo<std::tuple<schedule::Body, bool, bool>> m_bodyShown; // the body, the language, can book
    ui::Memo<std::tuple<bool, quint64, QStringList, QList<bool>>> m_questionsShown; // ids, arrivals
    ui::Memo<std::tuple<bool, quint64, QStringList>> m_requestsShown;
    ui::Memo<std::tuple<bool, quint64, QStringList, QList<int>>> m_branchesShown; // place ids, requests
    // The title, today, can book, the language, the generation.
    ui::Memo<std::tuple<QString, bool, bool, bool, quint64>> m_headerShown;
    ui::Memo<std::tuple<bool, quint64, QDate, QDate, std::optional<QString>>> m_stripShown; // today, day, filter
};
