#pragma once

// The sheet in which a booking gets a new start and, in work mode, another master: the master
// chips (when two or more masters do every service of the booking), a strip of 30 days with
// their free counts, the chosen day's free times, the error of a failed move and "Move". A move
// goes to the store; on success the sheet says so and closes, on a failure it keeps the choice,
// shows why and loads the free times again.
//
//     showRescheduleSheet(this, m_store, *salon, *booking);   // not awaited

#include "core/booking.h"
#include "core/salon.h"
#include "kit/latest.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;
class BottomSheet;
class DSButton;
class DSChipRow;
class DSDayChip;
class DSTimeChip;
class DSInlineError;
class DSText;
class DSTimeGridSkeleton;
class DSWrap;
class QScrollArea;

class RescheduleSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 70;
    static constexpr int timesMaxHeight = 220;

    RescheduleSheet(AppStore& store, Salon salon, Booking booking, BottomSheet* sheet);

    // State → widgets; no I/O.
    void render();

    // Gives the keyboard focus to the chip of the day chosen.
    void focusDay();
    void chooseDay(const QDate& day);
    void chooseTime(const QDateTime& time);
    void chooseWorker(const QString& name);
    void submit();

    QDate day() const { return m_day; }
    std::optional<QDateTime> time() const { return m_time; }
    std::optional<QString> worker() const { return m_worker; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving.busy(); }
    QString error() const { return m_error; }
    int loadsStarted() const { return m_loadsStarted; }
    // The names of the master chips shown (empty when none are).
    QStringList masterChips() const;
    // The free times shown for the chosen day.
    QList<QDateTime> shownTimes() const { return m_shownTimes; }
    BottomSheet* sheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildMasters();
    QWidget* buildStrip();
    QWidget* buildTimes();
    void renderMasters();
    void renderStrip(const QDateTime& now);
    void renderTimes(const QDateTime& now);
    QCoro::Task<> load();
    QCoro::Task<> runMove();

    AppStore& m_store;
    Salon m_salon;
    Booking m_booking;
    BottomSheet* m_sheet;
    QHash<QString, SlotsDay> m_days;
    QDate m_day;
    std::optional<QDateTime> m_time;
    std::optional<QString> m_worker;
    bool m_loading = true;
    bool m_started = false;
    int m_loadsStarted = 0;
    QString m_error;
    ui::Latest m_loads;
    ui::Latest m_saving;
    QList<QDate> m_stripDays;
    QStringList m_masterNames;
    QList<QDateTime> m_shownTimes;

    DSText* m_title = nullptr;
    DSText* m_now = nullptr;
    QWidget* m_masters = nullptr;
    DSText* m_mastersTitle = nullptr;
    DSChipRow* m_masterChips = nullptr;
    QList<DSDayChip*> m_dayChips;
    DSTimeGridSkeleton* m_skeleton = nullptr;
    QScrollArea* m_timesScroll = nullptr;
    DSWrap* m_times = nullptr;
    QList<DSTimeChip*> m_timeChips;
    DSText* m_noTimes = nullptr;
    DSInlineError* m_errorLine = nullptr;
    DSButton* m_move = nullptr;
};

// Opens the sheet over the window of `context` and returns at once; nullptr without a window.
RescheduleSheet* showRescheduleSheet(QWidget* context, AppStore& store, Salon salon, Booking booking);
