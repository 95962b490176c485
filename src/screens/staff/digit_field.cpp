/*
 * Puts a regular-expression validator on the field's inner line edit, which becomes the
 * validator's parent and deletes it; an empty text also passes.
 */
#include "screens/staff/digit_field.h"

#include "kit/controls/ds_field.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QLineEdit>

void keepDigits(DSField* field, int maxDigits)
{
    QLineEdit* edit = field->lineEdit();
    if (!edit)
        return;
    const QRegularExpression digits(QStringLiteral("[0-9]{0,%1}").arg(maxDigits));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
    field->setKeyboardType(Qt::ImhDigitsOnly);
}
