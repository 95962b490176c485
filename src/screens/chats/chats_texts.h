/*
 * Pairs each Russian wording with an English one and picks between them by a flag. The default
 * argument is read again at each call, so a string fits only the language of the moment it was
 * made, and a screen has to ask again after a change; the chats list does so in its refresh().
 * Some entries are pieces to be joined with other text, and these carry their own spaces or
 * separators.
 */
#pragma once

// The texts of the chats list, the conversation, payment receipts and the team chat. Each takes
// the language, the one in force unless told.

#include "kit/ds.h"

#include <QtCore/QString>

namespace txt::chats {

using namespace Qt::StringLiterals;

// The Russian text comes first; swapped arguments would still compile. Both strings are made
// before the choice, which costs little because _s literals are not copied.
inline QString pick(bool ru, const QString& r, const QString& e) { return ru ? r : e; }

// ---- the chats list ----
inline QString title(bool ru = isRussian) { return pick(ru, u"Чаты"_s, u"Chats"_s); }
inline QString clients(bool ru = isRussian) { return pick(ru, u"Клиенты"_s, u"Clients"_s); }
inline QString team(bool ru = isRussian) { return pick(ru, u"Команда"_s, u"Team"_s); }
inline QString searchHint(bool ru = isRussian) { return pick(ru, u"Поиск по чатам"_s, u"Search chats"_s); }
// The chats screen keeps the address of this function and of noThreadsText(). Default arguments do
// not apply through a pointer, so the language is passed there, and a changed parameter list would
// break that use.
inline QString noThreadsTitle(bool ru = isRussian) { return pick(ru, u"Пока нет переписок"_s, u"No conversations yet"_s); }
inline QString noThreadsText(bool ru = isRussian)
{
    return pick(ru, u"Напишите салону со страницы мастера или после записи — переписка появится здесь."_s,
                u"Message a salon from its page."_s);
}
inline QString you(bool ru = isRussian) { return pick(ru, u"Вы: "_s, u"You: "_s); }
inline QString noMessages(bool ru = isRussian) { return pick(ru, u"Нет сообщений"_s, u"No messages"_s); }
inline QString client(bool ru = isRussian) { return pick(ru, u"Клиент"_s, u"Client"_s); }
// In lower case because it stands inside the comma-joined text given to screen readers.
inline QString unreadMark(bool ru = isRussian) { return pick(ru, u"непрочитано"_s, u"unread"_s); }
inline QString deleteTitle(bool ru = isRussian) { return pick(ru, u"Удалить переписку?"_s, u"Delete this conversation?"_s); }
// Builds just the chosen sentence, where pick() would need both joined first. The title goes in as
// given, between the quotes of each language: Salon gives The conversation with "Salon"
// disappears. The parameter hides the function title() here.
inline QString deleteText(const QString& title, bool ru = isRussian)
{
    return ru ? u"Переписка с «"_s + title + u"» исчезнет у вас на всех устройствах. У собеседника она останется."_s
              : u"The conversation with \""_s + title + u"\" disappears for you on all your devices. The other side keeps it."_s;
}
// Offered in one sheet with remove(). The screen does not wait for a result of hiding, but awaits
// a deletion, which can fail and then needs one of the two error texts below.
inline QString hideChat(bool ru = isRussian) { return pick(ru, u"Скрыть чат"_s, u"Hide chat"_s); }
inline QString remove(bool ru = isRussian) { return pick(ru, u"Удалить"_s, u"Delete"_s); }
inline QString noConnection(bool ru = isRussian) { return pick(ru, u"Нет связи. Попробуйте ещё раз."_s, u"No connection. Try again."_s); }
inline QString notDeleted(bool ru = isRussian)
{
    return pick(ru, u"Не удалось удалить переписку."_s, u"Could not delete the conversation."_s);
}

// ---- the conversation ----
inline QString call(bool ru = isRussian) { return pick(ru, u"Позвонить"_s, u"Call"_s); }
inline QString blockClient(bool ru = isRussian) { return pick(ru, u"Заблокировать клиента"_s, u"Block this client"_s); }
inline QString block(bool ru = isRussian) { return pick(ru, u"Заблокировать"_s, u"Block"_s); }
inline QString pinned(bool ru = isRussian) { return pick(ru, u"Закреплено"_s, u"Pinned"_s); }
// Replaces the text in a row's preview when the last message has a photo and no text; a caption
// wins over it.
inline QString photo(bool ru = isRussian) { return pick(ru, u"Фото"_s, u"Photo"_s); }
inline QString pin(bool ru = isRussian) { return pick(ru, u"Закрепить"_s, u"Pin"_s); }
inline QString unpin(bool ru = isRussian) { return pick(ru, u"Открепить"_s, u"Unpin"_s); }
inline QString edit(bool ru = isRussian) { return pick(ru, u"Изменить"_s, u"Edit"_s); }
inline QString copy(bool ru = isRussian) { return pick(ru, u"Скопировать"_s, u"Copy"_s); }
inline QString startTitle(bool ru = isRussian) { return pick(ru, u"Начните разговор"_s, u"Start the conversation"_s); }
inline QString startText(bool ru = isRussian)
{
    return pick(ru, u"Спросите про свободное время, цены или пришлите пожелания."_s, u"Ask about time or prices."_s);
}
inline QString edited(bool ru = isRussian) { return pick(ru, u"изменено · "_s, u"edited · "_s); }
inline QString attachPhoto(bool ru = isRussian) { return pick(ru, u"Прикрепить фото"_s, u"Attach a photo"_s); }
inline QString sendReceipt(bool ru = isRussian) { return pick(ru, u"Отправить чек об оплате"_s, u"Send a payment receipt"_s); }
inline QString messageHint(bool ru = isRussian) { return pick(ru, u"Сообщение"_s, u"Message"_s); }
inline QString send(bool ru = isRussian) { return pick(ru, u"Отправить"_s, u"Send"_s); }
// Goes with the read-only conversation of work mode: the client is matched by the phone's digits,
// so without them a reply has no destination.
inline QString noRecipient(bool ru = isRussian)
{
    return pick(ru, u"У клиента нет телефона — ответить здесь нельзя."_s, u"The client has no phone: replies are off."_s);
}
inline QString photoNotSent(bool ru = isRussian)
{
    return pick(ru, u"Фото не отправилось. Проверьте интернет."_s, u"The photo was not sent."_s);
}
inline QString editTitle(bool ru = isRussian) { return pick(ru, u"Изменить сообщение"_s, u"Edit message"_s); }
inline QString save(bool ru = isRussian) { return pick(ru, u"Сохранить"_s, u"Save"_s); }
// The 5 minutes are written into both languages; a different limit has to be entered here by hand.
inline QString editWindowPassed(bool ru = isRussian)
{
    return pick(ru, u"Изменить или удалить можно в течение 5 минут после отправки"_s,
                u"Messages can be changed for 5 minutes"_s);
}
inline QString couldNotDo(bool ru = isRussian) { return pick(ru, u"Не получилось. Проверьте интернет."_s, u"Could not do it."_s); }
inline QString messageDeleted(bool ru = isRussian) { return pick(ru, u"Сообщение удалено"_s, u"Message deleted"_s); }

// ---- payment receipts ----
inline QString receipt(bool ru = isRussian) { return pick(ru, u"Чек об оплате"_s, u"Payment receipt"_s); }
inline QString receiptCaption(bool ru = isRussian)
{
    return pick(ru, u"Место увидит фото чека и подтвердит предоплату."_s,
                u"The place sees the photo and confirms the prepayment."_s);
}
inline QString forWhichVisit(bool ru = isRussian) { return pick(ru, u"За какую запись"_s, u"For which visit"_s); }
inline QString noVisit(bool ru = isRussian) { return pick(ru, u"Без записи"_s, u"No visit"_s); }
// The client may leave the sum out; amountLabel() makes no such offer, and enterAmount() asks for
// the one that is missing. Both labels name the currency.
inline QString receiptAmount(bool ru = isRussian) { return pick(ru, u"Сумма, сом (необязательно)"_s, u"Amount, som (optional)"_s); }
inline QString sendReceiptButton(bool ru = isRussian) { return pick(ru, u"Отправить чек"_s, u"Send receipt"_s); }
inline QString visitPrefix(bool ru = isRussian) { return pick(ru, u"запись "_s, u"visit "_s); }
// This and the next two word the state of a receipt: accepted, refused, undecided.
// acceptPrepayment() and notReceived() are the choices that settle it, so they stay separate even
// where the Russian is close.
inline QString accepted(bool ru = isRussian) { return pick(ru, u"Предоплата принята"_s, u"Prepayment accepted"_s); }
inline QString rejected(bool ru = isRussian) { return pick(ru, u"Оплата не принята"_s, u"Not accepted"_s); }
inline QString waiting(bool ru = isRussian) { return pick(ru, u"Ждёт проверки"_s, u"Waiting for the place"_s); }
inline QString acceptPrepayment(bool ru = isRussian) { return pick(ru, u"Принять предоплату"_s, u"Accept prepayment"_s); }
inline QString notReceived(bool ru = isRussian) { return pick(ru, u"Не принята"_s, u"Not received"_s); }
// Asks for what arrived, which may differ from the sum the client typed, because this figure goes
// on the visit as the prepayment.
inline QString acceptText(bool ru = isRussian)
{
    return pick(ru, u"Сколько сом пришло? Сумма запишется в запись клиента как предоплата."_s,
                u"How much arrived? It is recorded on the visit."_s);
}
inline QString amountLabel(bool ru = isRussian) { return pick(ru, u"Сумма, сом"_s, u"Amount, som"_s); }
inline QString accept(bool ru = isRussian) { return pick(ru, u"Принять"_s, u"Accept"_s); }
inline QString rejectTitle(bool ru = isRussian) { return pick(ru, u"Оплата не найдена"_s, u"Payment not found"_s); }
inline QString rejectText(bool ru = isRussian)
{
    return pick(ru, u"Клиент увидит в чате, что оплата по чеку не принята."_s,
                u"The client sees that the receipt was not accepted."_s);
}
inline QString reasonLabel(bool ru = isRussian) { return pick(ru, u"Причина (необязательно)"_s, u"Reason (optional)"_s); }
inline QString enterAmount(bool ru = isRussian) { return pick(ru, u"Укажите сумму предоплаты."_s, u"Enter the amount."_s); }
inline QString notSaved(bool ru = isRussian) { return pick(ru, u"Не удалось сохранить"_s, u"Could not save"_s); }
inline QString sentToClient(bool ru = isRussian) { return pick(ru, u"Клиенту отправлено"_s, u"Sent to the client"_s); }

// ---- the team chat ----
inline QString teamEmptyTitle(bool ru = isRussian) { return pick(ru, u"Здесь пишет вся команда"_s, u"The whole team writes here"_s); }
// The audience is the business and not one place, in line with the team chat being made for an
// organization id.
inline QString teamEmptyText(bool ru = isRussian)
{
    return pick(ru, u"Сообщения видят все сотрудники вашего бизнеса."_s, u"Everyone in your business sees these messages."_s);
}
inline QString teamMessageHint(bool ru = isRussian) { return pick(ru, u"Сообщение команде"_s, u"Message the team"_s); }

} // namespace txt::chats
