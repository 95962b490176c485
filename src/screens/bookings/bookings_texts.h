/*
 * Supplies interface texts as functions that pick the language when called, so a widget follows a
 * language change only once it is given its text again. Some are whole phrases, others are pieces
 * to which the caller adds spaces, punctuation and values; a piece meant to follow another begins
 * in lower case. Words that depend on a count go through plural(), with three Russian forms and
 * two English ones. Some pairs match in one language and differ in the other, so equal wording is
 * no reason to merge two functions.
 */
#pragma once

// The texts of the booking detail, the reschedule sheet, my bookings and the promo card, in the
// language in force.

#include "core/format.h"
#include "kit/ds.h"

namespace txt::bookings {

using namespace Qt::StringLiterals;

// ---- the detail ----
inline QString title() { return tr2(u"Запись"_s, u"Booking"_s); }
inline QString notFound() { return tr2(u"Запись не найдена"_s, u"Booking not found"_s); }
// The Russian pronoun agrees with the feminine "Запись" of notFound(), so another noun there may
// need another pronoun here.
inline QString notFoundText() { return tr2(u"Её удалили или отменили."_s, u"It was removed."_s); }
inline QString call() { return tr2(u"Позвонить"_s, u"Call"_s); }
inline QString message() { return tr2(u"Написать"_s, u"Message"_s); }
// The same in both languages, so it does without tr2().
inline QString sms() { return u"SMS"_s; }
inline QString route() { return tr2(u"Маршрут"_s, u"Route"_s); }
inline QString details() { return tr2(u"Детали"_s, u"Details"_s); }
inline QString until() { return tr2(u"до"_s, u"until"_s); }
inline QString minutes() { return tr2(u"мин"_s, u"min"_s); }
inline QString noMaster() { return tr2(u"Мастер не назначен"_s, u"No master yet"_s); }
inline QString master() { return tr2(u"Мастер"_s, u"Master"_s); }
inline QString started() { return tr2(u"Начали"_s, u"Started"_s); }
// Lower case, so it can continue a line that started() opens.
inline QString finished() { return tr2(u"закончили"_s, u"finished"_s); }
inline QString prepayment() { return tr2(u"Предоплата принята"_s, u"Prepayment accepted"_s); }
// Has the same words as paid(), which labels a button; as separate functions, either can change
// alone.
inline QString paidRow() { return tr2(u"Оплачено"_s, u"Paid"_s); }

// From here down to cancelBooking() are the button labels that actionLabel() returns, one for each
// action.
inline QString confirm() { return tr2(u"Подтвердить"_s, u"Confirm"_s); }
inline QString arrived() { return tr2(u"Клиент пришёл — начать"_s, u"Client arrived — start"_s); }
inline QString noShow() { return tr2(u"Не пришёл"_s, u"No-show"_s); }
inline QString moveOrChange() { return tr2(u"Перенести или сменить мастера"_s, u"Move or change master"_s); }
inline QString finish() { return tr2(u"Завершить работу"_s, u"Finish"_s); }
inline QString paid() { return tr2(u"Оплачено"_s, u"Paid"_s); }
// The same Russian word as move() further down, but the English differs.
inline QString reschedule() { return tr2(u"Перенести"_s, u"Reschedule"_s); }
inline QString cancelBooking() { return tr2(u"Отменить запись"_s, u"Cancel booking"_s); }
inline QString cancelTitle() { return tr2(u"Отменить запись?"_s, u"Cancel the booking?"_s); }
inline QString canceled() { return tr2(u"Запись отменена"_s, u"Booking canceled"_s); }
inline QString leaveReview() { return tr2(u"Оставить отзыв"_s, u"Leave a review"_s); }

// ---- the client's history at the place ----
inline QString clientHistory() { return tr2(u"История клиента"_s, u"Client history"_s); }
// Wins over hadNoShows() when the client has one booking or none.
inline QString newClient() { return tr2(u"Новый клиент"_s, u"New client"_s); }
inline QString hadNoShows() { return tr2(u"Были неявки"_s, u"Has no-shows"_s); }
// The Russian forms go with 1, 2 and 5 (1 запись, 2 записи, 5 записей), the English ones with one
// and many. The number is not part of the text; the history figure paints it above.
inline QString totalLabel(qint64 n) { return plural(n, isRussian, u"запись"_s, u"записи"_s, u"записей"_s, u"booking"_s, u"bookings"_s); }
// Takes no count, so the word is the same for 1 and for 5.
inline QString cameLabel() { return tr2(u"пришёл"_s, u"came"_s); }
inline QString noShowsLabel(qint64 n) { return plural(n, isRussian, u"неявка"_s, u"неявки"_s, u"неявок"_s, u"no-show"_s, u"no-shows"_s); }
// plural() takes two English forms, though "canceled" does not change with the count.
inline QString canceledLabel(qint64 n) { return plural(n, isRussian, u"отмена"_s, u"отмены"_s, u"отмен"_s, u"canceled"_s, u"canceled"_s); }
// The history card adds the colon and the date.
inline QString lastVisit() { return tr2(u"Последний визит"_s, u"Last visit"_s); }

// ---- the promo card ----
inline QString promoCode() { return tr2(u"Промокод"_s, u"Promo code"_s); }
// The promo card puts a space and the amount after it.
inline QString discount() { return tr2(u"Скидка"_s, u"Discount"_s); }
// Must not be empty, since the promo card writes to its first character when this text starts the
// line.
inline QString toPay() { return tr2(u"к оплате"_s, u"to pay"_s); }
inline QString promoApplied() { return tr2(u"Применён салоном"_s, u"Applied by the salon"_s); }
inline QString promoDeclined() { return tr2(u"Салон не применил"_s, u"Not applied"_s); }
inline QString apply() { return tr2(u"Применить"_s, u"Apply"_s); }
inline QString decline() { return tr2(u"Не применять"_s, u"Decline"_s); }
// Shown while the decision is open, to a user who cannot take it.
inline QString promoNote() { return tr2(u"Салон применит скидку при оплате визита."_s, u"The salon applies it when you pay."_s); }

// ---- the reschedule sheet ----
inline QString moveBooking() { return tr2(u"Перенести запись"_s, u"Move booking"_s); }
inline QString rescheduleVisit() { return tr2(u"Перенести визит"_s, u"Reschedule"_s); }
inline QString now() { return tr2(u"Сейчас"_s, u"Now"_s); }
inline QString fullyBooked() { return tr2(u"всё занято"_s, u"fully booked"_s); }
inline QString freeCount(int n)
{
    // The Russian puts the number last, as in "свободных окон: 3", so the noun needs no separate
    // form for each count; the English "free" fits any count as it is.
    return isRussian ? u"свободных окон: "_s + QString::number(n) : QString::number(n) + u" free"_s;
}
inline QString noFreeTime() { return tr2(u"На этот день свободного времени нет"_s, u"No free time on this day"_s); }
inline QString move() { return tr2(u"Перенести"_s, u"Move"_s); }
inline QString moved() { return tr2(u"Запись перенесена"_s, u"Booking moved"_s); }
// Used by moveErrorText() for the code "offline" alone; timeTaken() stands for every other failed
// move.
inline QString noConnection() { return tr2(u"Нет связи с сервером"_s, u"No connection"_s); }
inline QString timeTaken() { return tr2(u"Это время уже занято, выберите другое"_s, u"This time is taken, pick another"_s); }

// ---- my bookings ----
inline QString myBookings() { return tr2(u"Мои записи"_s, u"My bookings"_s); }
inline QString upcoming() { return tr2(u"Предстоящие"_s, u"Upcoming"_s); }
inline QString past() { return tr2(u"Прошедшие"_s, u"Past"_s); }
inline QString nothingElse() { return tr2(u"Других записей нет"_s, u"Nothing else planned"_s); }
inline QString noBookings() { return tr2(u"Записей пока нет"_s, u"No bookings yet"_s); }
inline QString findMaster()
{
    // Names a tab by its label in each language, so renaming the tab means changing this text too.
    return tr2(u"Найдите мастера во вкладке «Обзор» и выберите свободное время."_s, u"Find a master in Explore."_s);
}
inline QString noHistory() { return tr2(u"История пуста"_s, u"No history yet"_s); }
inline QString pastAppear() { return tr2(u"Здесь будут ваши прошлые визиты."_s, u"Your past visits appear here."_s); }
inline QString nextVisit() { return tr2(u"Следующий визит"_s, u"Next visit"_s); }
// Lower case for use inside a line, where master() would begin one.
inline QString masterWord() { return tr2(u"мастер"_s, u"master"_s); }
inline QString bookedByPlace() { return tr2(u"Вас записало само место"_s, u"Booked for you by the place"_s); }
inline QString review() { return tr2(u"Отзыв"_s, u"Review"_s); }

} // namespace txt::bookings
