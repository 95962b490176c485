/*
 * Turns a language flag and ready-made pieces into the phrases the schedule pages show. Apart from
 * visitSpoken, each function takes ru first and picks the Russian or the English text by it; none
 * keeps any state, so a text already shown changes language only when its caller asks for it
 * again. Times, names, prices and durations arrive as finished text and are joined on with + or
 * put into %1 and %2 with arg. Word forms that depend on a number come from plural in
 * core/format.h. Some functions build on others here, such as the free blocks on free and the
 * booking counts on bookingsFigure, so a changed word reaches those too.
 */
#pragma once

// The texts of the schedule, its requests and questions, the day list, the week views, staff now
// and the branches, in Russian or English.

#include "core/format.h"

#include <QtCore/QString>

namespace txt::schedule {

using namespace Qt::StringLiterals;

// ---- the page ----
inline QString today(bool ru) { return ru ? u"Сегодня"_s : u"Today"_s; }
inline QString bookClient(bool ru) { return ru ? u"Записать клиента"_s : u"Book a client"_s; }
inline QString requestsAt(bool ru, const QString& place, int n)
{
    return ru ? u"Заявки в «%1»: %2"_s.arg(place).arg(n) : u"Requests at %1: %2"_s.arg(place).arg(n);
}
// The verb. The badge of a branch that is open reads the same in English but not in Russian, so
// openBadge stays a separate text.
inline QString open(bool ru) { return ru ? u"Открыть"_s : u"Open"_s; }
inline QString masters(bool ru) { return ru ? u"Мастера"_s : u"Masters"_s; }
inline QString list(bool ru) { return ru ? u"Список"_s : u"List"_s; }
inline QString day(bool ru) { return ru ? u"День"_s : u"Day"_s; }
inline QString week(bool ru) { return ru ? u"Неделя"_s : u"Week"_s; }
inline QString allMasters(bool ru) { return ru ? u"Все мастера"_s : u"All masters"_s; }
// Gives the word without its number; bookingsValue and columnBookings put the number in front
// themselves.
inline QString bookingsFigure(bool ru, qint64 n)
{
    // The order of the forms matters: Russian for one, few and many (1 запись, 2 записи, 5
    // записей), then English singular and plural.
    return plural(n, ru, u"запись"_s, u"записи"_s, u"записей"_s, u"booking"_s, u"bookings"_s);
}
inline QString expectedFigure(bool ru) { return ru ? u"ожидается"_s : u"expected"_s; }
// The word alone, as in bookingsFigure, with the forms in the same order: 1 окно, 2 окна, 5 окон.
inline QString freeSlotsFigure(bool ru, qint64 n)
{
    return plural(n, ru, u"окно"_s, u"окна"_s, u"окон"_s, u"free slot"_s, u"free slots"_s);
}
inline QString heading(bool ru) { return ru ? u"Расписание"_s : u"Schedule"_s; }
inline QString dayOff(bool ru) { return ru ? u"Выходной"_s : u"Day off"_s; }
inline QString dayOffText(bool ru)
{
    // The two languages don't say the same: the Russian text gives the salon's working hours as
    // the reason, the English one only says it is closed.
    return ru ? u"По графику салона в этот день записи не принимаются."_s : u"The salon is closed."_s;
}
inline QString noBookings(bool ru) { return ru ? u"Записей нет"_s : u"No bookings"_s; }
inline QString noBookingsText(bool ru)
{
    // Only the Russian text adds that the client will see the booking in the app, so a change to
    // that behaviour touches one language.
    return ru ? u"Запишите клиента сами — он увидит запись в приложении."_s : u"Book a client yourself."_s;
}

// ---- requests and visit questions ----
inline QString newRequests(bool ru) { return ru ? u"Новые заявки"_s : u"New requests"_s; }
// The brackets are needed: + binds tighter than ?:, so without them the name would be added to the
// English text only.
inline QString masterLine(bool ru, const QString& name) { return (ru ? u"Мастер: "_s : u"Master: "_s) + name; }
inline QString newClient(bool ru) { return ru ? u"Новый клиент"_s : u"New client"_s; }
inline QString history(bool ru, int total, int completed, int noShows)
{
    // Each arg fills the lowest marker left, so the order of the calls is the order of the
    // numbers: 7, 5 and 1 give "Bookings 7 · came 5 · no-shows 1".
    return ru ? u"Записей %1 · пришёл %2 · неявок %3"_s.arg(total).arg(completed).arg(noShows)
              : u"Bookings %1 · came %2 · no-shows %3"_s.arg(total).arg(completed).arg(noShows);
}
inline QString decline(bool ru) { return ru ? u"Отклонить"_s : u"Decline"_s; }
inline QString confirm(bool ru) { return ru ? u"Подтвердить"_s : u"Confirm"_s; }
inline QString confirmed(bool ru, const QString& client, const QString& when)
{
    // Joined with + and not through markers, so a percent sign in the client's name stays as
    // typed. The caller formats when.
    return (ru ? u"Заявка подтверждена: "_s : u"Request confirmed: "_s) + client + u", "_s + when;
}
inline QString declined(bool ru, const QString& client, const QString& when)
{
    return (ru ? u"Заявка отклонена: "_s : u"Request declined: "_s) + client + u", "_s + when;
}
inline QString visitsToAnswer(bool ru) { return ru ? u"Ответьте по визитам"_s : u"Visits to answer"_s; }
inline QString hasCome(bool ru) { return ru ? u"Клиент пришёл?"_s : u"Has the client come?"_s; }
inline QString finished(bool ru) { return ru ? u"Закончили работу?"_s : u"Is the work finished?"_s; }
// Lower case, to stand as a mark beside other text; late has the same Russian word with a capital.
inline QString lateMark(bool ru) { return ru ? u"опаздывает"_s : u"late"_s; }
inline QString came(bool ru) { return ru ? u"Пришёл"_s : u"Came"_s; }
inline QString late(bool ru) { return ru ? u"Опаздывает"_s : u"Late"_s; }
inline QString noShow(bool ru) { return ru ? u"Не пришёл"_s : u"No-show"_s; }
// The price comes formatted, currency included if it is to be shown; nothing is added after it.
inline QString paidAnswer(bool ru, const QString& price) { return (ru ? u"Да, оплачено "_s : u"Yes, paid "_s) + price; }
inline QString stillWorking(bool ru) { return ru ? u"Ещё работаем"_s : u"Still working"_s; }
inline QString notSaved(bool ru)
{
    return ru ? u"Не удалось сохранить. Проверьте интернет."_s : u"Could not save. Check your connection."_s;
}
inline QString askAgainLate(bool ru)
{
    // The 10 minutes are part of the text and not a parameter, so a change of the delay itself
    // must be repeated here in both languages.
    return ru ? u"Спросим ещё раз через 10 минут"_s : u"We will ask again in 10 minutes"_s;
}
inline QString askAgainWorking(bool ru)
{
    // As with askAgainLate, the 15 minutes are fixed in the wording and must follow the real
    // delay.
    return ru ? u"Спросим ещё раз через 15 минут"_s : u"We will ask again in 15 minutes"_s;
}

// ---- free rows ----
inline QString freeUntil(bool ru, const QString& end) { return (ru ? u"Свободно до "_s : u"Free until "_s) + end; }
inline QString book(bool ru) { return ru ? u"Записать"_s : u"Book"_s; }
inline QString freeFromTo(bool ru, const QString& start, const QString& end)
{
    // The two-argument arg fills both markers in one pass: "10:00" and "11:30" give "Free from
    // 10:00 to 11:30".
    return ru ? u"Свободно с %1 до %2"_s.arg(start, end) : u"Free from %1 to %2"_s.arg(start, end);
}
inline QString freeHint(bool ru) { return ru ? u"Записать клиента на это время"_s : u"Book a client at this time"_s; }

// ---- the day list's rows ----
inline QString minutes(bool ru, int n) { return QString::number(n) + (ru ? u" мин"_s : u" min"_s); }
// Lower case and without a colon, so it can follow other words in a sentence; masterLine is the
// labelled form.
inline QString masterSpoken(bool ru, const QString& name) { return (ru ? u"мастер "_s : u"master "_s) + name; }
inline QString openHint(bool ru) { return ru ? u"Открыть запись"_s : u"Opens the booking"_s; }
// Same Russian word as came, but a different English one, so the two can't be merged.
inline QString arrived(bool ru) { return ru ? u"Пришёл"_s : u"Arrived"_s; }
inline QString finish(bool ru) { return ru ? u"Завершить"_s : u"Finish"_s; }
inline QString paid(bool ru) { return ru ? u"Оплачено"_s : u"Paid"_s; }

// ---- the week ----
inline QString noBookingsValue(bool ru) { return ru ? u"записей нет"_s : u"no bookings"_s; }
inline QString bookingsValue(bool ru, int n)
{
    // Russian puts the number after a fixed "записей: ", which needs no agreement with it. English
    // puts it first and takes the matching word, so 3 gives "3 bookings"; bookingsFigure is
    // reached only with ru false here.
    return ru ? u"записей: "_s + QString::number(n) : QString::number(n) + u' ' + bookingsFigure(ru, n);
}
inline QString previousWeek(bool ru) { return ru ? u"Предыдущая неделя"_s : u"Previous week"_s; }
inline QString nextWeek(bool ru) { return ru ? u"Следующая неделя"_s : u"Next week"_s; }
// Differs from noBookings only in the Russian word order; the English texts are equal.
inline QString weekDayEmpty(bool ru) { return ru ? u"Нет записей"_s : u"No bookings"_s; }

// ---- staff now ----
inline QString rightNow(bool ru, const QString& inPlace) { return ru ? u"Сейчас "_s + inPlace : u"Right now"_s; }
inline QString busyOf(bool ru, int busy, int all)
{
    // The busy ones come first, then the whole number: 2 and 5 give "2 of 5 busy".
    return ru ? u"работают %1 из %2"_s.arg(busy).arg(all) : u"%1 of %2 busy"_s.arg(busy).arg(all);
}
inline QString toPay(bool ru) { return ru ? u"к оплате"_s : u"to pay"_s; }
inline QString working(bool ru) { return ru ? u"работает"_s : u"working"_s; }
// Masculine in Russian, to agree with a master; free has the neuter form used for time.
inline QString freeWord(bool ru) { return ru ? u"свободен"_s : u"free"_s; }
inline QString waiting(bool ru) { return ru ? u"ждёт клиента"_s : u"waiting"_s; }
inline QString progress(bool ru, const QString& client, const QString& services, int elapsed, int length)
{
    // Only the last part goes through arg, since the call binds to the bracketed template before +
    // does. Client and service names therefore can't be mistaken for markers. With 20 and 45 the
    // line ends in "20 of 45 min".
    return client + u" · "_s + services + u" · "_s +
           (ru ? u"%1 из %2 мин"_s : u"%1 of %2 min"_s).arg(elapsed).arg(length);
}
inline QString noMoreToday(bool ru) { return ru ? u"Записей на сегодня больше нет"_s : u"No more bookings today"_s; }
inline QString nextAt(bool ru, const QString& client, const QString& time)
{
    // Both values go in with one call, so a name that holds a marker such as %2 is left as it is
    // instead of taking the time.
    return ru ? u"Следующий: %1 в %2"_s.arg(client, time) : u"Next: %1 at %2"_s.arg(client, time);
}
inline QString lateSince(bool ru, const QString& client, const QString& time)
{
    // One call for both values here too, for the same reason as in nextAt. The time is when the
    // lateness began, not how long it has lasted.
    return ru ? u"%1 опаздывает с %2"_s.arg(client, time) : u"%1 late since %2"_s.arg(client, time);
}

// ---- branches ----
inline QString branches(bool ru) { return ru ? u"Филиалы"_s : u"Branches"_s; }
inline QString branchesCaption(bool ru)
{
    // Adjacent literals are joined before the _s suffix applies, so one suffix on the last piece
    // makes the whole text a single QString.
    return ru ? u"У каждого филиала свой адрес, график, сотрудники и ссылка для клиентов. Услуги общие, цену можно "
                u"задать в каждом филиале. Клиентская база и отчёты — по всей сети."_s
              : u"Each branch has its own address, hours, staff and link. Services are shared; each branch may set "
                u"its price."_s;
}
// A label with the number after it, so neither language needs a plural form.
inline QString staffCount(bool ru, int n) { return (ru ? u"Сотрудников: "_s : u"Staff: "_s) + QString::number(n); }
// The state of a branch, an adjective in Russian, where open is the verb.
inline QString openBadge(bool ru) { return ru ? u"Открыт"_s : u"Open"_s; }
inline QString hiddenBadge(bool ru) { return ru ? u"Скрыт"_s : u"Hidden"_s; }
inline QString branchMore(bool ru) { return ru ? u"Действия с филиалом"_s : u"Branch actions"_s; }
inline QString hide(bool ru) { return ru ? u"Скрыть из поиска"_s : u"Hide from search"_s; }
inline QString publish(bool ru) { return ru ? u"Показать клиентам"_s : u"Show to clients"_s; }
inline QString closeBranch(bool ru) { return ru ? u"Закрыть филиал (в архив)"_s : u"Close branch (archive)"_s; }
inline QString deleteBranch(bool ru) { return ru ? u"Удалить навсегда"_s : u"Delete for good"_s; }
inline QString archive(bool ru) { return ru ? u"Архив"_s : u"Archive"_s; }
inline QString restore(bool ru) { return ru ? u"Восстановить"_s : u"Restore"_s; }
inline QString branchNameHint(bool ru) { return ru ? u"Название филиала, например «Восток»"_s : u"Branch name"_s; }
inline QString branchLater(bool ru)
{
    return ru ? u"Адрес, точку на карте, фото и телефон укажите потом в «Страница салона → Редактировать»."_s
              : u"Set the address later in the salon page editor."_s;
}
inline QString openBranch(bool ru) { return ru ? u"Открыть филиал"_s : u"Open branch"_s; }
inline QString addBranch(bool ru) { return ru ? u"Добавить филиал"_s : u"Add a branch"_s; }
inline QString openFailed(bool ru)
{
    return ru ? u"Не удалось открыть филиал. Проверьте интернет."_s : u"Could not open the branch."_s;
}
inline QString deleteAction(bool ru) { return ru ? u"Удалить"_s : u"Delete"_s; }
inline QString deleteTitle(bool ru, const QString& name)
{
    // The quotes around the name belong to the Russian text only; a caller that adds its own would
    // double them there.
    return ru ? u"Удалить «%1» навсегда?"_s.arg(name) : u"Delete %1 for good?"_s.arg(name);
}
inline QString deleteMessage(bool ru)
{
    // The Russian text names what counts as history: bookings, reviews, payouts and staff. The
    // English one sums it up, so a change to the rule may need only one of them reworded.
    return ru ? u"Удалить можно только филиал без истории: без записей, отзывов, выплат и сотрудников. Иначе — "
                u"закройте его в архив."_s
              : u"Only a branch without any history can be deleted; otherwise archive it."_s;
}
inline QString closeTitle(bool ru, const QString& name)
{
    return ru ? u"Закрыть «%1»?"_s.arg(name) : u"Close %1?"_s.arg(name);
}
inline QString closeMessage(bool ru)
{
    // Promises three results of closing: the branch leaves search and booking, its staff move to
    // the chosen branch, and past visits and revenue stay. The wording has to follow what closing
    // does.
    return ru ? u"Филиал пропадёт из поиска, записаться в него будет нельзя. Сотрудники перейдут в выбранный "
                u"филиал. Прошлые визиты и выручка останутся в отчётах и истории клиентов."_s
              : u"The branch leaves search and booking. Staff move to the branch you pick. Past visits and revenue "
                u"stay in reports."_s;
}
inline QString closeChoice(bool ru, const QString& target)
{
    // The target is the name of the branch that takes the staff, put last so the line reads as an
    // arrow to it.
    return (ru ? u"Закрыть, сотрудники → "_s : u"Close, staff → "_s) + target;
}
inline QString closeHasBookings(bool ru, const QString& name)
{
    // The pieces become one string before arg runs, so %1 in the first piece is filled although
    // the call stands after the last.
    return ru ? u"У «%1» есть будущие записи. Перенесите или отмените их в расписании этого филиала, затем закройте "
                u"его."_s.arg(name)
              : u"%1 has upcoming visits. Move or cancel them first."_s.arg(name);
}
inline QString mainSalon(bool ru) { return ru ? u"Главный салон закрыть нельзя."_s : u"The main salon cannot be closed."_s; }
inline QString closeFailed(bool ru)
{
    return ru ? u"Не удалось закрыть филиал. Проверьте интернет."_s : u"Could not close the branch."_s;
}
inline QString mySalon(bool ru) { return ru ? u"Мой салон"_s : u"My salon"_s; }

// ---- the masters board and the free windows ----
inline QString noMaster(bool ru) { return ru ? u"Без мастера"_s : u"No master"_s; }
inline QString columnBookings(bool ru, int n)
{
    // Like bookingsValue but without the colon in Russian: 3 gives "записей 3" or "3 bookings".
    return ru ? u"записей "_s + QString::number(n) : QString::number(n) + u' ' + bookingsFigure(ru, n);
}
inline QString columnFree(bool ru, const QString& duration) { return (ru ? u"свободно "_s : u"free "_s) + duration; }
inline QString breakBand(bool ru) { return ru ? u"Перерыв"_s : u"Break"_s; }
// Shared by freeBlock and freeBlockLabel, so a change here changes both. Inside this namespace the
// name hides the C library's free.
inline QString free(bool ru) { return ru ? u"Свободно"_s : u"Free"_s; }
inline QString freeBlock(bool ru, const QString& start, const QString& end)
{
    // Start and end are joined by an en dash without spaces: "Free 10:00–11:30".
    return free(ru) + u' ' + start + u'–' + end;
}
inline QString freeBlockLabel(bool ru, const QString& start, const QString& end)
{
    // Unlike freeBlock it opens with a plus sign and sets two spaces before the time: "+ Free
    // 10:00–11:30".
    return u"+ "_s + free(ru) + u"  "_s + start + u'–' + end;
}
inline QString bookAt(bool ru, const QString& time) { return time + (ru ? u" — записать"_s : u" — book"_s); }
// Takes no language, as it has no words of its own: only the time, a comma and the client.
inline QString visitSpoken(const QString& time, const QString& client) { return time + u", "_s + client; }
inline QString freeWindows(bool ru) { return ru ? u"Свободные окна"_s : u"Free windows"_s; }
inline QString wholePlace(bool ru) { return ru ? u"Весь салон"_s : u"Whole place"_s; }
inline QString atLeastOne(bool ru) { return ru ? u"хотя бы один мастер свободен"_s : u"at least one master is free"_s; }
inline QString noWindows(bool ru) { return ru ? u"Окон нет"_s : u"No windows"_s; }
inline QString mastersCount(bool ru, int n)
{
    // Includes the number, unlike bookingsFigure, so callers must not add it again: 1 мастер, 2
    // мастера, 5 мастеров.
    return QString::number(n) + u' ' + plural(n, ru, u"мастер"_s, u"мастера"_s, u"мастеров"_s, u"master"_s, u"masters"_s);
}

// ---- moving a visit ----
inline QString outsideHours(bool ru) { return ru ? u"это вне рабочих часов"_s : u"this is outside working hours"_s; }
// Starts in lower case and has no full stop, which lets it follow the "Note: " of moveQuestion;
// the full stop is added there.
inline QString onBreak(bool ru) { return ru ? u"это попадает на перерыв"_s : u"this falls on the break"_s; }
inline QString lacksService(bool ru, const QString& master)
{
    // Also fits as a warning of moveQuestion: "Note: Olga doesn't do this service."
    return master + (ru ? u" не делает эту услугу"_s : u" doesn't do this service"_s);
}
// Builds the question piece by piece, leaving out what is empty. For example: "Move Anna to 14:00,
// master Olga? Note: this falls on the break."
inline QString moveQuestion(bool ru, const QString& client, const QString& time, const QString& master,
                            const QString& warning)
{
    // Each choice of language has its own brackets; without them + would pull the rest of the line
    // into one branch.
    QString s = (ru ? u"Перенести "_s : u"Move "_s) + client + (ru ? u" на "_s : u" to "_s) + time;
    if (!master.isEmpty())
        s += (ru ? u", мастер "_s : u", master "_s) + master;
    // Added after the optional master, so the question ends properly with or without one; the
    // warning then starts a new sentence.
    s += u'?';
    if (!warning.isEmpty())
        s += (ru ? u" Внимание: "_s : u" Note: "_s) + warning + u'.';
    return s;
}
inline QString cancel(bool ru) { return ru ? u"Отмена"_s : u"Cancel"_s; }
inline QString move(bool ru) { return ru ? u"Перенести"_s : u"Move"_s; }
inline QString moved(bool ru, const QString& client, const QString& time)
{
    return (ru ? u"Перенесено: "_s : u"Moved: "_s) + client + u", "_s + time;
}
inline QString slotBusy(bool ru) { return ru ? u"Это время уже занято"_s : u"This time is taken"_s; }
inline QString pastTime(bool ru) { return ru ? u"Это время уже прошло"_s : u"This time has passed"_s; }
inline QString moveFailed(bool ru)
{
    return ru ? u"Не удалось перенести. Попробуйте ещё раз."_s : u"Couldn't move it. Try again."_s;
}

} // namespace txt::schedule
