#pragma once

// The sheet a client sends a payment receipt from: the visit it pays for (or none) and the amount
// they paid, both optional. It closes with {"bookingId": id or null, "amount": number or null}.

#include "core/booking.h"
#include "kit/controls/ds_picker.h"

#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class BottomSheet;
class DSButton;
class DSField;

class ReceiptForm : public QWidget {
    Q_OBJECT
public:
    using TitleOf = std::function<QString(const Booking&)>;

    ReceiptForm(QList<Booking> visits, TitleOf titleOf, BottomSheet* sheet);

    // The chosen visit's id; empty for "Без записи" / "No visit".
    QString chosenVisit() const { return m_bookingId; }
    DSPickerField<QString>* visitPicker() const { return m_visit; }
    DSField* amountField() const { return m_amount; }
    DSButton* sendButton() const { return m_send; }
    // What "Отправить чек" closed the sheet with.
    std::optional<QJsonObject> result() const { return *m_result; }
    std::shared_ptr<std::optional<QJsonObject>> resultSlot() const { return m_result; }

private:
    void choose(const QString& bookingId);

    BottomSheet* m_sheet;
    QString m_bookingId;
    DSPickerField<QString>* m_visit;
    DSField* m_amount;
    DSButton* m_send;
    std::shared_ptr<std::optional<QJsonObject>> m_result = std::make_shared<std::optional<QJsonObject>>();
};

// The form in a sheet over the context's window; nothing when it is dismissed.
QCoro::Task<std::optional<QJsonObject>> askReceipt(QWidget* context, QList<Booking> visits, ReceiptForm::TitleOf titleOf);
