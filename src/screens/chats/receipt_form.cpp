/*
 * Builds the payment receipt form and runs it in a bottom sheet as a coroutine. askReceipt makes
 * the sheet and the form, keeps a share of the form's result slot, opens the sheet and waits. The
 * send button fills the slot and then finishes the sheet, which ends the wait. The slot is shared
 * because the form is a child of the sheet and need not exist any more when the answer is read.
 */
#include "screens/chats/receipt_form.h"

#include "core/format.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_field.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/overlays/confirm_sheet.h"
#include "screens/chats/chat_logic.h"
#include "screens/chats/chats_texts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

ReceiptForm::ReceiptForm(QList<Booking> visits, TitleOf titleOf, BottomSheet* sheet)
    : QWidget(sheet), m_sheet(sheet), m_bookingId(visits.isEmpty() ? QString() : visits.first().id)
{
    setObjectName(u"receiptForm"_s);
    QVBoxLayout* column = ui::column(this, DS::Space::m);
    auto* title = new DSText(txt::chats::receipt(), T::title, this);
    title->setAccessibleRole(QAccessible::Heading);
    column->addWidget(title);
    column->addWidget(ui::secondaryText(T::caption, this, txt::chats::receiptCaption()));

    QList<DSPickerField<QString>::Item> items;
    for (const Booking& b : visits) {
        items.append({b.id, dateText(b.startAt, isRussian) + u", "_s + timeText(b.startAt) + u" · "_s
                                + (titleOf ? titleOf(b) : QString())});
    }
    // The empty id stands for no visit. It is also the starting choice when there are no visits,
    // as m_bookingId is empty then.
    items.append({QString(), txt::chats::noVisit()});
    m_visit = new DSPickerField<QString>(txt::chats::forWhichVisit(), m_bookingId, items,
                                         [this](const QString& id) { choose(id); }, this);
    m_visit->setObjectName(u"receiptVisit"_s);
    column->addWidget(m_visit);

    m_amount = new DSField(txt::chats::receiptAmount(), 1, this);
    m_amount->setObjectName(u"receiptAmount"_s);
    m_amount->setKeyboardType(Qt::ImhDigitsOnly);
    column->addWidget(m_amount);

    const QPointer<BottomSheet> guard(sheet);
    m_send = new DSButton(txt::chats::sendReceiptButton(), [this, guard] {
        // A press that comes after the sheet has finished or gone must not write a second result.
        if (!guard || guard->isFinished())
            return;
        // When no amount can be read, null goes out and the sheet closes all the same. The result
        // is stored before done(), since the waiting side reads it afterwards.
        const std::optional<qint64> amount = chats::parseReceiptAmount(m_amount->text());
        *m_result = QJsonObject{{u"bookingId"_s, m_bookingId.isEmpty() ? QJsonValue() : QJsonValue(m_bookingId)},
                                {u"amount"_s, amount ? QJsonValue(*amount) : QJsonValue()}};
        guard->done(0);
    }, this);
    m_send->setObjectName(u"sendReceipt"_s);
    column->addSpacing(DS::Space::xs);
    column->addWidget(m_send);
}

void ReceiptForm::choose(const QString& bookingId)
{
    // The id is kept here besides the picker because the send button reads m_bookingId.
    m_bookingId = bookingId;
    m_visit->setValue(bookingId);
}

QCoro::Task<std::optional<QJsonObject>> askReceipt(QWidget* context, QList<Booking> visits, ReceiptForm::TitleOf titleOf)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        co_return std::nullopt;
    auto* sheet = new BottomSheet(window);
    sheet->setObjectName(u"receiptSheet"_s);
    auto* form = new ReceiptForm(std::move(visits), std::move(titleOf), sheet);
    sheet->content()->addWidget(form);
    const auto result = form->resultSlot();
    sheet->open();
    const int done = co_await detail::awaitSheet(sheet);
    // The send button finishes with 0, so a negative code means that nothing was sent.
    if (done < 0)
        co_return std::nullopt;
    co_return *result;
}
