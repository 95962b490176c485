#pragma once

// The weekly hours of the place: for each weekday whether it works, its opening and closing times
// and an optional break, and three presets for the whole week. The week is copied from the place
// once, edited locally (synchronisations do not undo the edits) and saved in one go to the place
// the page was opened for, after a check that names the first wrong day. Without the page right
// the week only shows.
//
//     auto* page = new WorkingHoursScreen(store);

#include "kit/latest.h"
#include "screens/staff/hours_logic.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppStore;
class DSAppBar;
class DSButton;
class DSChip;
class DSInlineError;
class DSText;
class DSToggleRow;

class WorkingHoursScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkingHoursScreen(AppStore& store, QWidget* parent = nullptr);

    const hours::Week& week() const { return m_week; }
    QString placeId() const { return m_placeId; }
    std::optional<QString> error() const { return m_error; }
    bool isBusy() const { return m_saving.busy(); }
    DSAppBar* appBar() const { return m_bar; }
    bool editable() const;

    void applyPreset(hours::Preset preset);
    void setDayOpen(int day, bool open);
    void setBreak(int day, bool on);
    // Sets one time of a day ("open", "close", "breakStart", "breakEnd") as the picker would.
    void setTime(int day, const QString& field, int hour, int minute);
    // Asks for one time with the time picker.
    void pick(int day, QString field);
    void save();

public Q_SLOTS:
    // State → widgets; no I/O.
    void refresh();

private:
    struct DayCard {
        DSToggleRow* open = nullptr;
        QWidget* times = nullptr;
        DSButton* opens = nullptr;
        DSButton* closes = nullptr;
        DSToggleRow* breakRow = nullptr;
        QWidget* breakTimes = nullptr;
        DSButton* breakStart = nullptr;
        DSButton* breakEnd = nullptr;
    };
    QWidget* buildPresets();
    QWidget* buildDay(int day);
    QWidget* timesRow(int day, const QString& from, const QString& to, DSButton*& first, DSButton*& second);
    void changed();
    QCoro::Task<> runPick(int day, QString field);
    QCoro::Task<> runSave();

    AppStore& m_store;
    // The place the page was opened for: what Save writes to, whatever branch is chosen later.
    QString m_placeId;
    hours::Week m_week;
    std::optional<QString> m_error;
    ui::Latest m_saving;

    DSAppBar* m_bar = nullptr;
    QList<DSChip*> m_presets;
    DayCard m_days[7];
    DSInlineError* m_errorLine = nullptr;
    DSButton* m_saveButton = nullptr;
};
