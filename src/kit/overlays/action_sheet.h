#pragma once

// A bottom sheet of actions: one row per action, an icon before its label, destructive ones in
// red. Awaiting it gives the chosen row, or nothing when the sheet is dismissed.

#include "kit/ds_pressable.h"

#include <QCoro/QCoroTask>

#include <optional>

struct ActionSheetEntry {
    QString icon;
    QString label;
    bool destructive = false;
    // The row's object name.
    QString name = {};
};

// One action of the sheet.
class ActionSheetRow : public DSPressable {
    Q_OBJECT
public:
    ActionSheetRow(const ActionSheetEntry& entry, std::function<void()> onTap, QWidget* parent = nullptr);

    QString accessibleText() const override { return m_entry.label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ActionSheetEntry m_entry;
};

// Opens the sheet over the context's window; the index of the chosen entry, or nothing.
QCoro::Task<std::optional<int>> showActionSheet(QWidget* context, QList<ActionSheetEntry> entries);
