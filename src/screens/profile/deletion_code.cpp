/*
 * Asks for a code in a confirmation sheet and hands back what was typed. The field copies each
 * edit into a shared string, which the coroutine reads after the sheet closes.
 */
#include "screens/profile/deletion_code.h"

#include "kit/controls/ds_field.h"
#include "kit/overlays/confirm_sheet.h"
#include "screens/profile/profile_texts.h"

#include <QtWidgets/QLineEdit>

#include <memory>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QString>> askDeletionCode(QWidget* context, QString message, QString action,
                                                    std::optional<QString> testCode)
{
    // Shared between the field's callback and this coroutine, so the text does not depend on the
    // field still existing.
    auto typed = std::make_shared<QString>();
    SheetBody body = [typed, testCode](QWidget* sheet, std::function<void()>) -> QWidget* {
        auto* field = new DSField(t::code(), 1, sheet);
        field->setObjectName(u"deletionCode"_s);
        field->setKeyboardType(Qt::ImhDigitsOnly);
        field->lineEdit()->setAccessibleName(t::code());
        if (testCode)
            field->setHelpText(t::testCode(*testCode));
        field->setOnChanged([typed](const QString& text) { *typed = text; });
        return field;
    };
    const QList<ConfirmChoice<bool>> choices{{action, true, true}};
    const std::optional<bool> sure = co_await showConfirmSheet<bool>(context, choices, t::codeTitle(), message, body);
    if (!sure.value_or(false))
        co_return std::nullopt;
    // Confirming an empty field yields an empty string, not nullopt, so callers must tell the two
    // apart.
    co_return typed->trimmed();
}
