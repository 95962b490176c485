#pragma once

// The sheet in which a user with staff rights adds a member to the place: name and phone, the
// branch for a director of a network, and the services the person does. The server creates the
// card and an invitation; the sheet closes when it is sent, and keeps everything entered when it
// is refused. Errors show under the fields once Add was pressed; a number already on a card of the
// network shows at once.
//
//     showAddStaffSheet(this, m_store);   // not awaited

#include "kit/latest.h"
#include "screens/staff/team_logic.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppStore;
class BottomSheet;
class DSButton;
class DSCheckRow;
class DSField;
class DSText;
class QVBoxLayout;
template <typename V>
class DSPickerField;

class AddStaffSheet : public QWidget {
    Q_OBJECT
public:
    AddStaffSheet(AppStore& store, BottomSheet* sheet);

    // State → widgets; the fields keep what is typed.
    void render();
    void add();

    team::AddStaffCheck check() const;
    QStringList chosenServices() const { return m_chosen; }
    bool isBusy() const { return m_adding.busy(); }
    BottomSheet* sheet() const { return m_sheet; }
    DSPickerField<QString>* branchPicker() const { return m_branch; }

private:
    void renderServices();
    std::optional<Salon> target() const;
    QCoro::Task<> runAdd();

    AppStore& m_store;
    BottomSheet* m_sheet;
    QStringList m_chosen;
    bool m_submitted = false;
    std::optional<QString> m_branchId;
    ui::Latest m_adding;

    DSText* m_heading = nullptr;
    DSField* m_name = nullptr;
    DSField* m_phone = nullptr;
    DSPickerField<QString>* m_branch = nullptr;
    DSText* m_servicesHeader = nullptr;
    QWidget* m_services = nullptr;
    QVBoxLayout* m_servicesLayout = nullptr;
    QStringList m_serviceTitles;
    QList<DSCheckRow*> m_checks;
    DSButton* m_addButton = nullptr;
};

// Opens the sheet over the window of `context` and returns at once; nullptr without a window.
AddStaffSheet* showAddStaffSheet(QWidget* context, AppStore& store);
