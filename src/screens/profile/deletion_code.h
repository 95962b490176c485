#pragma once

// The confirmation step that deleting the account and deleting a profile share: the sheet that
// asks for the code the server e-mailed. The field starts empty; a code the server sent back
// (passed on only under the developer setting) is shown as a line under it, never typed in.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>

class QWidget;

// The code typed (trimmed), or none when the sheet closed another way than by the action.
QCoro::Task<std::optional<QString>> askDeletionCode(QWidget* context, QString message, QString action,
                                                    std::optional<QString> testCode);
