#pragma once

// The sheet of one service of the place: title, the hourly switch, the duration (or the hourly
// minimum, step and maximum) and the price; Save, and for a service of the place "Remove from
// salon". The values are taken from the service once; the sheet closes after a save or a removal
// and keeps everything when either fails. Without the services right every input is disabled and
// neither button is offered.
//
//     showServiceSheet(this, m_store, service);   // not awaited

#include "core/salon.h"
#include "kit/latest.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppStore;
class BottomSheet;
class DSButton;
class DSField;
class DSStepperField;
class DSText;
class DSToggleRow;

class ServiceSheet : public QWidget {
    Q_OBJECT
public:
    ServiceSheet(AppStore& store, std::optional<Service> service, BottomSheet* sheet);

    void render();
    void save();
    void removeFromSalon();

    int duration() const { return m_duration; }
    int minimum() const { return m_minimum; }
    int step() const { return m_step; }
    bool hourly() const { return m_hourly; }
    bool isBusy() const { return m_busy.busy(); }
    BottomSheet* sheet() const { return m_sheet; }
    DSStepperField* durationStepper() const { return m_durationStepper; }
    DSStepperField* stepStepper() const { return m_stepStepper; }

private:
    bool editable() const;
    QCoro::Task<> runSave();
    QCoro::Task<> runRemove();

    AppStore& m_store;
    std::optional<Service> m_service;
    BottomSheet* m_sheet;
    // The duration and the hourly minimum each keep their own value; the one stepper shows the
    // minimum while the service is hourly.
    int m_duration = 60;
    int m_minimum = 60;
    int m_step = 30;
    bool m_hourly = false;
    bool m_submitted = false;
    ui::Latest m_busy;

    DSText* m_heading = nullptr;
    DSField* m_title = nullptr;
    DSToggleRow* m_hourlyRow = nullptr;
    DSStepperField* m_durationStepper = nullptr;
    DSStepperField* m_stepStepper = nullptr;
    DSField* m_max = nullptr;
    DSField* m_price = nullptr;
    DSButton* m_saveButton = nullptr;
    DSButton* m_removeButton = nullptr;
};

// Opens the sheet over the window of `context` and returns at once; nullptr without a window.
ServiceSheet* showServiceSheet(QWidget* context, AppStore& store, std::optional<Service> service);
