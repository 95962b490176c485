/*
 * Asks for a time of day by putting a time editor in a confirm sheet and awaiting the answer. Each
 * edit goes straight into a shared value, and the coroutine hands that value back only when the
 * sheet was confirmed.
 */
#include "kit/overlays/time_picker.h"

#include "kit/controls/ds_field.h"
#include "kit/ds.h"
#include "kit/overlays/confirm_sheet.h"

#include <QtWidgets/QTimeEdit>

#include <memory>

QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString title)
{
    const QTime start = initial.isValid() ? initial : QTime(0, 0);
    // Shared by the editor's callback and the coroutine, so reading it after the await does not
    // depend on the editor still existing.
    auto chosen = std::make_shared<QTime>(start);
    SheetBody body = [chosen, title](QWidget* sheet, std::function<void()>) -> QWidget* {
        auto* edit = new QTimeEdit(*chosen, sheet);
        edit->setObjectName(QStringLiteral("timePickerEdit"));
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setWrapping(true);
        edit->setAccessibleName(title);
        edit->setFont(T::numeric(T::largeTitle()).font);
        // The reader asks a spin box for "value", "minimum" and "maximum": minutes of the day.
        const auto report = [edit](QTime t) { edit->setProperty("value", t.hour() * 60 + t.minute()); };
        edit->setProperty("minimum", 0);
        // 1439, which is 23:59; a time of 10:30 is reported as 630.
        edit->setProperty("maximum", 24 * 60 - 1);
        // The starting time was set before the connection below, so it has to be reported by hand.
        report(*chosen);
        QObject::connect(edit, &QTimeEdit::timeChanged, edit, [chosen, report](QTime t) {
            *chosen = t;
            report(t);
        });
        // The sheet gives it the focus once it knows where to give it back.
        return dsInput(edit, QString());
    };
    QList<ConfirmChoice<bool>> choices{{tr2(QStringLiteral(u"Готово"), QStringLiteral("Done")), true, false}};
    const std::optional<bool> done = co_await showConfirmSheet<bool>(context, choices, title, QString(), body);
    if (!done.value_or(false))
        co_return std::nullopt;
    co_return *chosen;
}
