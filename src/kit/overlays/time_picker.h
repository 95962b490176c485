#pragma once

// The kit's time picker: a sheet that asks for a time of day on the 24-hour clock. The hours and
// minutes are typed, or stepped with the arrow keys and the mouse wheel (Left and Right move
// between them); "Готово" / "Done" takes the time, "Отмена" / "Cancel" or dismissing the sheet
// gives nothing. Awaiting it never runs a nested event loop.
//
//     const std::optional<QTime> picked = co_await pickTime(this, QTime(10, 0), title);

#include <QCoro/QCoroTask>
#include <QtCore/QTime>

#include <optional>

class QWidget;

// The editor inside the sheet is named "timePickerEdit".
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString title);
