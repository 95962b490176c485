/*
 * Turns a language flag, and where needed a name or a number, into a finished string. Nothing is
 * cached, so after a change of language a caller has to ask again for the texts it has already
 * set. Fixed texts go through pick, sentences built around a name mostly use ?: directly, and
 * words that depend on a number go through plural, which is given the number but whose result is
 * joined to it separately. Short names such as title and save repeat between the namespaces, so
 * importing two of them into one scope makes a call like title(ru) ambiguous.
 */
#pragma once

// The texts of the staff feature, in Russian or English: the team, the add-staff
// sheet, the work photos, the organisation's roles and access, the services and prices, the
// working hours and the payroll.

#include "core/format.h"

#include <QtCore/QString>

namespace txt::staff {

// Both strings are built before the choice is made. That is cheap for _s literals, which point at
// static data, but a text that joins a name would do the joining twice, so those tend to use ?:
// and build one language.
inline QString pick(bool ru, const QString& r, const QString& e) { return ru ? r : e; }

} // namespace txt::staff

namespace txt::team {

using namespace Qt::StringLiterals;
using txt::staff::pick;

// ---- the team ----
inline QString title(bool ru) { return pick(ru, u"Команда"_s, u"Team"_s); }
// The text promises that access starts on acceptance, not on adding, so it has to change if that
// rule does. The path through the profile is written out here, in inviteNote and in the Russian
// invitationSent; renaming those pages means editing all three.
inline QString inviteCaption(bool ru)
{
    return pick(ru,
                u"Добавленный сотрудник получает приглашение: он входит в Ulvo со своим номером и принимает его в "
                u"«Профиль → Приглашения и места работы». Доступ к салону появляется только после этого."_s,
                u"Added staff get an invitation and accept it in Profile → Invitations and workplaces; access starts "
                u"after that."_s);
}
inline QString rolesTitle(bool ru) { return pick(ru, u"Роли и доступ"_s, u"Roles and access"_s); }
inline QString rolesSubtitle(bool ru)
{
    return pick(ru, u"Кто управляет салоном, приглашения, владелец"_s, u"Who runs the salon, invitations, owner"_s);
}
// Speaks of a single branch, to suit the emptyBranch row that team::viewOf puts under a header
// with a count of 0. The flat list has its own wording in noStaff.
inline QString noStaffInBranch(bool ru)
{
    return pick(ru, u"В этом филиале пока нет сотрудников"_s, u"No staff in this branch yet"_s);
}
inline QString noStaff(bool ru) { return pick(ru, u"Сотрудников нет"_s, u"No staff"_s); }
inline QString workSolo(bool ru) { return pick(ru, u"Вы работаете один — это тоже нормально."_s, u"You work solo."_s); }
inline QString addStaff(bool ru) { return pick(ru, u"Добавить сотрудника"_s, u"Add staff member"_s); }
// The Russian role names repeat those of team::roleText as plain text, so renaming a role means
// changing both places. team::viewOf ends its rows with a caption item whatever the viewer's
// rights are.
inline QString rolesCaption(bool ru)
{
    return pick(ru,
                u"Мастер видит свой календарь. Администратор управляет записями и командой. Директор — всем салоном."_s,
                u"A master sees their calendar. An admin manages bookings and the team. A director runs the salon."_s);
}
// The Russian word is abbreviated and looks the same in all three forms, so only the English
// varies: 1 review, 5 reviews. The number is not included; team::statsLine puts it in front.
inline QString reviewsWord(bool ru, qint64 n) { return plural(n, ru, u"отз."_s, u"отз."_s, u"отз."_s, u"review"_s, u"reviews"_s); }
// The Russian forms go with 1, 2 and 5, in that order: 1 работа, 2 работы, 5 работ. Swapping them
// would still compile and give wrong grammar.
inline QString worksWord(bool ru, qint64 n) { return plural(n, ru, u"работа"_s, u"работы"_s, u"работ"_s, u"work"_s, u"works"_s); }
inline QString workPhotos(bool ru) { return pick(ru, u"Фото работ"_s, u"Work photos"_s); }
// The full wording of the move, with moveTooltip as the shorter one. team::rowForm sets moveLink
// only for a director with two branches or more, since with one there is nowhere to move to.
inline QString moveLink(bool ru) { return pick(ru, u"Перевести в другой филиал"_s, u"Move to another branch"_s); }
inline QString moveTooltip(bool ru) { return pick(ru, u"Перевести в филиал"_s, u"Move to a branch"_s); }
inline QString message(bool ru) { return pick(ru, u"Написать"_s, u"Message"_s); }
inline QString call(bool ru) { return pick(ru, u"Позвонить"_s, u"Call"_s); }
inline QString role(bool ru) { return pick(ru, u"Роль"_s, u"Role"_s); }
inline QString more(bool ru) { return pick(ru, u"Ещё"_s, u"More"_s); }
// One label covers both directions, so it can be shown without knowing the member's status.
// blockAccess and restoreAccess each name one direction and need the status first.
inline QString toggleAccess(bool ru) { return pick(ru, u"Закрыть или открыть доступ"_s, u"Block or restore access"_s); }
// Russian has a long form here and a short one in removeAction, while both read "Remove" in
// English. Keep them apart even though the English looks like a duplicate.
inline QString removeStaff(bool ru) { return pick(ru, u"Удалить сотрудника"_s, u"Remove"_s); }
inline QString roleChanged(bool ru) { return pick(ru, u"Роль изменена"_s, u"Role changed"_s); }
inline QString roleNotChanged(bool ru) { return pick(ru, u"Не удалось изменить роль"_s, u"Could not change the role"_s); }
inline QString movedKept(bool ru) { return pick(ru, u"Работы, опыт и отзывы сохранены."_s, u"Works and reviews kept."_s); }
inline QString removeAction(bool ru) { return pick(ru, u"Удалить"_s, u"Remove"_s); }
// The name is inserted as given, inside quotation marks in Russian: Anna gives "Remove Anna?". An
// empty name leaves empty quotation marks, so the caller should have one.
inline QString removeTitle(bool ru, const QString& name)
{
    return ru ? u"Удалить «"_s + name + u"»?"_s : u"Remove "_s + name + u"?"_s;
}
// The Russian text also points to a move as the better choice when the person goes on working in
// another branch, because removal ends their access.
inline QString removeMessage(bool ru)
{
    return pick(ru,
                u"Он больше не сможет войти в салон. Прошлые визиты останутся в отчётах. Чтобы он работал в другом "
                u"филиале, лучше переведите его."_s,
                u"They will lose access. Past visits stay in reports."_s);
}
inline QString removed(bool ru) { return pick(ru, u"Сотрудник удалён"_s, u"Staff member removed"_s); }
inline QString notAccepted(bool ru)
{
    return pick(ru, u"Сотрудник ещё не принял приглашение."_s, u"They have not accepted the invitation yet."_s);
}
// Words the state that team::toggledStatus calls "suspended"; accessRestored words "active".
// Access ends but the card and its history stay, which sets this apart from removing the member.
inline QString accessBlocked(bool ru)
{
    return pick(ru, u"Доступ закрыт: сотрудник не видит салон и клиентов. Карточка и история сохранены."_s,
                u"Access blocked."_s);
}
inline QString accessRestored(bool ru) { return pick(ru, u"Доступ открыт."_s, u"Access restored."_s); }

// ---- the add-staff sheet ----
inline QString newStaff(bool ru) { return pick(ru, u"Новый сотрудник"_s, u"New staff member"_s); }
inline QString fullName(bool ru) { return pick(ru, u"Имя и фамилия"_s, u"Full name"_s); }
// team::addStaffCheck uses this only after an attempt to send, and a name made of spaces counts as
// missing.
inline QString enterName(bool ru) { return pick(ru, u"Введите имя"_s, u"Enter a name"_s); }
inline QString phone(bool ru) { return pick(ru, u"Телефон"_s, u"Phone"_s); }
// A note, not an error: team::addStaffCheck picks it when the typed digits equal the account's
// own, and that match alone does not stop the sheet from being sent.
inline QString ownNumberNote(bool ru)
{
    return pick(ru, u"Это ваш номер: вы останетесь директором и будете принимать клиентов как этот мастер."_s,
                u"Your number: you stay the director and also take clients."_s);
}
// The note for every other case, including a phone field that is still empty.
inline QString signInNote(bool ru)
{
    return pick(ru, u"По этому номеру сотрудник войдёт в Ulvo"_s, u"They sign in to Ulvo with this number"_s);
}
// The name stands mid-sentence in Russian and first in English, so no common frame would fit both.
// It is the name on the card that already has the number, not the one being typed.
inline QString duplicate(bool ru, const QString& name)
{
    return ru ? u"Этот номер уже у сотрудника «"_s + name + u"». Переведите его карточку."_s
              : name + u" already has this number. Move their card instead."_s;
}
// Held back until an attempt to send, so that someone still typing is not told off after three
// digits.
inline QString fullNumber(bool ru) { return pick(ru, u"Введите номер полностью"_s, u"Enter the full number"_s); }
inline QString worksAt(bool ru) { return pick(ru, u"Работает в филиале"_s, u"Works at"_s); }
inline QString whichServices(bool ru) { return pick(ru, u"Какие услуги делает"_s, u"Services"_s); }
// In Russian the name closes the first phrase and is also the subject of the next one, "Anna will
// accept it in…", so it has to be in its dictionary form. English only ends with it.
inline QString invitationSent(bool ru, const QString& name)
{
    return ru ? u"Приглашение отправлено: "_s + name + u" примет его в «Профиль → Приглашения»"_s
              : u"Invitation sent to "_s + name;
}

// ---- work photos ----
inline QString myWorks(bool ru) { return pick(ru, u"Мои работы"_s, u"My works"_s); }
inline QString photosCaption(bool ru)
{
    return pick(ru, u"Клиенты видят эти фото на странице мастера и при записи."_s,
                u"Clients see these on the master page and when booking."_s);
}
// The services and hours namespaces have their own copies, so a change here leaves their wording
// as it is.
inline QString save(bool ru) { return pick(ru, u"Сохранить"_s, u"Save"_s); }
inline QString couldNotSaveTryAgain(bool ru)
{
    return pick(ru, u"Не удалось сохранить. Попробуйте ещё раз."_s, u"Could not save. Try again."_s);
}

// ---- the organisation's roles and access ----
inline QString blocked(bool ru) { return pick(ru, u"Доступ закрыт"_s, u"Blocked"_s); }
inline QString branch(bool ru) { return pick(ru, u"Филиал"_s, u"Branch"_s); }
inline QString accessAtWork(bool ru) { return pick(ru, u"Доступ в работе"_s, u"Access at work"_s); }
inline QString blockAccess(bool ru) { return pick(ru, u"Закрыть доступ"_s, u"Block access"_s); }
inline QString restoreAccess(bool ru) { return pick(ru, u"Открыть доступ"_s, u"Restore access"_s); }
inline QString makeOwner(bool ru) { return pick(ru, u"Сделать владельцем"_s, u"Make owner"_s); }
inline QString handOverTitle(bool ru) { return pick(ru, u"Передать владение?"_s, u"Hand over the ownership?"_s); }
// The Russian text also warns that the step cannot be taken back alone: only the new owner can
// return the ownership.
inline QString handOverMessage(bool ru)
{
    return pick(ru, u"Вы останетесь управляющим. Вернуть владение сможет только новый владелец."_s,
                u"You stay a manager."_s);
}
inline QString dismiss(bool ru) { return pick(ru, u"Уволить"_s, u"Dismiss"_s); }
inline QString dismissTitle(bool ru) { return pick(ru, u"Уволить?"_s, u"Dismiss?"_s); }
inline QString dismissMessage(bool ru)
{
    return pick(ru,
                u"Доступ к салону и клиентам закроется сразу. Личный аккаунт, история работ и отзывы сохранятся."_s,
                u"Work access ends now."_s);
}
// A noun giving the ground for the dismissal, where dismiss is the verb for the action; the two
// are not interchangeable in Russian.
inline QString dismissReason(bool ru) { return pick(ru, u"Увольнение"_s, u"Dismissed"_s); }
inline QString yes(bool ru) { return pick(ru, u"Да"_s, u"Yes"_s); }
inline QString waitingAnswer(bool ru) { return pick(ru, u"Ждут ответа"_s, u"Waiting for an answer"_s); }
inline QString revoke(bool ru) { return pick(ru, u"Отозвать"_s, u"Revoke"_s); }
inline QString invite(bool ru) { return pick(ru, u"Пригласить"_s, u"Invite"_s); }
inline QString invitePhone(bool ru) { return pick(ru, u"Телефон, +996 …"_s, u"Phone"_s); }
inline QString inviteName(bool ru) { return pick(ru, u"Имя"_s, u"Name"_s); }
inline QString inviteNote(bool ru)
{
    return pick(ru, u"Человек входит своим номером и принимает приглашение в «Профиль → Приглашения и места работы»."_s,
                u"They accept it in Profile → Invitations"_s);
}

// The work-access switches of a membership, in their order: the key and its title.
struct AccessSwitch {
    // The same in both languages, unlike the two titles, so it can identify a switch whatever
    // language is shown.
    const char* key;
    // Both titles point at UTF-16 literals that live as long as the program, so nothing is owned
    // or freed. Plain pointers also let the table be constexpr. Since pick takes QStrings, a title
    // has to be converted first or chosen by pointer.
    const char16_t* ru;
    const char16_t* en;
};
// The length comes from the entries, so adding a switch needs no count changed. Give all three
// values: an entry that leaves out its last title still compiles and holds a null pointer there.
inline constexpr AccessSwitch accessSwitches[] = {
    {"bookings", u"Вся запись салона", u"The whole booking book"},
    {"clients", u"Клиенты", u"Clients"},
    {"services", u"Услуги и цены", u"Services and prices"},
    {"reports", u"Отчёты", u"Reports"},
    {"payroll", u"Зарплата всех мастеров", u"Everyone's pay"},
    {"page", u"Страница и график", u"Page and hours"},
    {"team", u"Сотрудники", u"Staff"},
};

} // namespace txt::team

namespace txt::services {

using namespace Qt::StringLiterals;
using txt::staff::pick;

inline QString title(bool ru) { return pick(ru, u"Услуги и цены"_s, u"Services and prices"_s); }
inline QString caption(bool ru)
{
    return pick(ru, u"Эти услуги видят клиенты на странице салона и при записи."_s,
                u"Clients see these services on the salon page and when booking."_s);
}
inline QString hourlyService(bool ru) { return pick(ru, u"почасовая услуга"_s, u"hourly service"_s); }
// The space belongs to the unit, so 90 gives "90 min". The number is not split into hours, and the
// abbreviation needs no plural form.
inline QString minutes(bool ru, int n) { return QString::number(n) + pick(ru, u" мин"_s, u" min"_s); }
// A suffix that brings its own leading space: placed after a price of 500 it reads "500 / hour".
inline QString perHour(bool ru) { return pick(ru, u" / час"_s, u" / hour"_s); }
inline QString empty(bool ru) { return pick(ru, u"Услуг пока нет"_s, u"No services yet"_s); }
inline QString emptyText(bool ru)
{
    return pick(ru, u"Добавьте первую услугу — клиенты смогут на неё записываться."_s,
                u"Add the first service so clients can book it."_s);
}
inline QString newService(bool ru) { return pick(ru, u"Новая услуга"_s, u"New service"_s); }
inline QString fromCatalog(bool ru) { return pick(ru, u"Добавить из каталога"_s, u"Add from the catalog"_s); }
inline QString catalogCaption(bool ru)
{
    return pick(ru, u"Услуги, которые уже есть в системе, но не в вашем салоне."_s,
                u"Services that exist but your salon does not offer."_s);
}
inline QString couldNotSave(bool ru) { return pick(ru, u"Не удалось сохранить"_s, u"Could not save"_s); }
inline QString service(bool ru) { return pick(ru, u"Услуга"_s, u"Service"_s); }
inline QString titleField(bool ru) { return pick(ru, u"Название"_s, u"Title"_s); }
inline QString titleHint(bool ru) { return pick(ru, u"Например: Маникюр с покрытием"_s, u"e.g. Gel manicure"_s); }
inline QString enterTitle(bool ru) { return pick(ru, u"Введите название"_s, u"Enter a title"_s); }
inline QString hourly(bool ru) { return pick(ru, u"Почасовая услуга"_s, u"Hourly service"_s); }
// Spells out what the switch changes: the length is left to the client, and the amount is then a
// rate, as price says when its hourly flag is true.
inline QString hourlySubtitle(bool ru)
{
    return pick(ru, u"Клиент сам выбирает время, цена считается за час"_s,
                u"The client picks the time, priced by the hour"_s);
}
inline QString minimum(bool ru) { return pick(ru, u"Минимум"_s, u"Minimum"_s); }
inline QString duration(bool ru) { return pick(ru, u"Длительность"_s, u"Duration"_s); }
inline QString step(bool ru) { return pick(ru, u"Шаг"_s, u"Step"_s); }
// The unit is part of this label, whereas minimum, duration and step carry none.
inline QString maximum(bool ru) { return pick(ru, u"Максимум, минут"_s, u"Maximum, minutes"_s); }
// Inside this function hourly is the flag, hiding the text function of the same name.
inline QString price(bool ru, bool hourly)
{
    // The brackets matter: + binds tighter than ?:, so without them only the plain price would get
    // the currency. With them both labels end in it, in English too: "Price per hour, сом".
    return (hourly ? pick(ru, u"Цена за час"_s, u"Price per hour"_s) : pick(ru, u"Цена"_s, u"Price"_s)) +
           u", сом"_s;
}
inline QString save(bool ru) { return pick(ru, u"Сохранить"_s, u"Save"_s); }
inline QString removeFromSalon(bool ru) { return pick(ru, u"Убрать из салона"_s, u"Remove from salon"_s); }
inline QString saved(bool ru, const QString& title)
{
    // The title follows the chosen phrase, so one join serves both languages: "Service saved: Gel
    // manicure". Here title is the argument, not the function above.
    return pick(ru, u"Услуга сохранена"_s, u"Service saved"_s) + u": "_s + title;
}
inline QString removed(bool ru, const QString& title)
{
    // Built in the same way as saved; an empty title would leave the colon with nothing after it.
    return pick(ru, u"Услуга убрана"_s, u"Service removed"_s) + u": "_s + title;
}

} // namespace txt::services

namespace txt::hours {

using namespace Qt::StringLiterals;
using txt::staff::pick;

inline QString title(bool ru) { return pick(ru, u"Рабочие часы"_s, u"Working hours"_s); }
// The days and times are fixed text, not worked out from a schedule. If the hours applied under
// this label change, it has to be edited by hand, and so does the next one.
inline QString week(bool ru) { return pick(ru, u"Пн–Пт 10–19"_s, u"Mon–Fri 10–19"_s); }
inline QString all(bool ru) { return pick(ru, u"Каждый день 10–19"_s, u"Every day 10–19"_s); }
inline QString weekend(bool ru) { return pick(ru, u"Сб и Вс выходные"_s, u"Weekend off"_s); }
inline QString dayOff(bool ru) { return pick(ru, u"Выходной"_s, u"Day off"_s); }
inline QString breakTitle(bool ru) { return pick(ru, u"Перерыв"_s, u"Break"_s); }
// Takes no language flag because the sign reads the same in both. It has five characters, like a
// time such as 10:00.
inline QString noTime() { return u"--:--"_s; }
// Starts with a small letter and has no full stop, so it reads as part of a longer line. By its
// wording equal times are wrong too: opening and closing at 10:00 is not "after".
inline QString closeAfterOpen(bool ru)
{
    return pick(ru, u"закрытие должно быть позже открытия"_s, u"closing must be after opening"_s);
}
inline QString breakInside(bool ru)
{
    return pick(ru, u"перерыв должен быть внутри рабочего времени"_s, u"the break must be inside working hours"_s);
}
inline QString couldNotSave(bool ru) { return pick(ru, u"Не удалось сохранить. Проверьте связь."_s, u"Could not save."_s); }
inline QString save(bool ru) { return pick(ru, u"Сохранить"_s, u"Save"_s); }
inline QString saved(bool ru) { return pick(ru, u"График сохранён"_s, u"Hours saved"_s); }
// What a time button is called for screen readers and in its picker.
inline QString field(bool ru, const QString& key)
{
    // Keys are compared exactly, case included, so "Open" would not match here.
    if (key == u"open")
        return pick(ru, u"Открытие"_s, u"Opens"_s);
    if (key == u"close")
        return pick(ru, u"Закрытие"_s, u"Closes"_s);
    if (key == u"breakStart")
        return pick(ru, u"Начало перерыва"_s, u"Break starts"_s);
    // There is no test for the last key: whatever is not matched above gets this name. A new key
    // therefore needs its own branch before this line.
    return pick(ru, u"Конец перерыва"_s, u"Break ends"_s);
}

} // namespace txt::hours

namespace txt::payroll {

using namespace Qt::StringLiterals;
using txt::staff::pick;

// The limited flag selects the wording for someone who sees only their own pay; without it the
// title speaks of the whole payroll.
inline QString title(bool ru, bool limited)
{
    return limited ? pick(ru, u"Моя зарплата"_s, u"My pay"_s) : pick(ru, u"Расчёт зарплаты"_s, u"Payroll"_s);
}
inline QString previousMonth(bool ru) { return pick(ru, u"Предыдущий месяц"_s, u"Previous month"_s); }
inline QString nextMonth(bool ru) { return pick(ru, u"Следующий месяц"_s, u"Next month"_s); }
inline QString revenueTile(bool ru, bool limited)
{
    return limited ? pick(ru, u"моя выручка"_s, u"my revenue"_s) : pick(ru, u"выручка мастеров"_s, u"revenue"_s);
}
// With limited set the sum is what one person earned, otherwise the total for everyone, so the
// flag has to agree with how the amount was added up.
inline QString payTile(bool ru, bool limited)
{
    return limited ? pick(ru, u"начислено"_s, u"earned"_s) : pick(ru, u"зарплата всего"_s, u"total pay"_s);
}
inline QString leftTile(bool ru) { return pick(ru, u"осталось"_s, u"left"_s); }
// Returns the word alone, in forms for 1, 2 and 5: визит, визита, визитов. revenueRow shows how
// the number is joined to it.
inline QString visits(bool ru, qint64 n) { return plural(n, ru, u"визит"_s, u"визита"_s, u"визитов"_s, u"visit"_s, u"visits"_s); }
inline QString paid(bool ru) { return pick(ru, u"Выплачено"_s, u"Paid"_s); }
inline QString toPay(bool ru) { return pick(ru, u"К выплате"_s, u"To pay"_s); }
// The lower-case form, for use inside a line; fixedRow has the capitalised one.
inline QString fixedWord(bool ru) { return pick(ru, u"оклад"_s, u"fixed"_s); }
inline QString noStaff(bool ru) { return pick(ru, u"В салоне нет мастеров"_s, u"No staff yet"_s); }
// The Russian text names the team screen in an inflected form of txt::team::title, so a new title
// there has to be carried over by hand.
inline QString noStaffText(bool ru) { return pick(ru, u"Добавьте сотрудников в «Команде»."_s, u"Add staff first."_s); }
// Only the Russian text uses place; the English says "this salon" and comes out the same for any
// name.
inline QString caption(bool ru, const QString& place)
{
    return ru ? u"Считаются завершённые и оплаченные визиты салона «"_s + place +
                    u"» за месяц. Процент и оклад задаются у каждого мастера и запоминаются."_s
              : u"Completed, paid visits of this salon in the month. Percent and fixed pay are kept per master."_s;
}

// ---- one master's payout ----
inline QString payTerms(bool ru) { return pick(ru, u"Условия оплаты"_s, u"Pay terms"_s); }
inline QString percentOfRevenue(bool ru) { return pick(ru, u"Процент от выручки"_s, u"Percent of revenue"_s); }
// The currency is added after the choice of language, so it stays "сом" in English: "Fixed per
// month, сом". The bonus and penalty fields do the same.
inline QString fixedPerMonth(bool ru) { return pick(ru, u"Оклад в месяц"_s, u"Fixed per month"_s) + u", сом"_s; }
inline QString termsKept(bool ru)
{
    return pick(ru, u"Условия запоминаются у мастера и подставятся в следующем месяце."_s,
                u"Terms are kept for next month."_s);
}
inline QString bonusAndPenalty(bool ru) { return pick(ru, u"Премия и штраф"_s, u"Bonus and penalty"_s); }
inline QString bonusField(bool ru) { return pick(ru, u"Премия"_s, u"Bonus"_s) + u", сом"_s; }
// A penalty and an advance share one amount, so the label has to name both.
inline QString penaltyField(bool ru) { return pick(ru, u"Штраф / аванс"_s, u"Penalty / advance"_s) + u", сом"_s; }
inline QString comment(bool ru) { return pick(ru, u"Комментарий"_s, u"Comment"_s); }
inline QString commentHint(bool ru)
{
    return pick(ru, u"За что премия, аванс…"_s, u"What the bonus or advance is for"_s);
}
inline QString revenueRow(bool ru, qsizetype visitCount)
{
    // For 3 visits this gives "Revenue (3 visits)" and "Выручка (3 визита)". The count is used
    // twice: once as digits and once to choose the form of the word.
    return pick(ru, u"Выручка"_s, u"Revenue"_s) + u" ("_s + QString::number(visitCount) + u" "_s + visits(ru, visitCount) +
           u")"_s;
}
inline QString percentRow(bool ru, int percent)
{
    // The space after the sign is in the literal: 40 gives "40% of revenue". Zero is printed like
    // any other number, so leaving out an empty row is up to the caller.
    return QString::number(percent) + u"% "_s + pick(ru, u"от выручки"_s, u"of revenue"_s);
}
inline QString fixedRow(bool ru) { return pick(ru, u"Оклад"_s, u"Fixed"_s); }
inline QString bonusRow(bool ru) { return pick(ru, u"Премия"_s, u"Bonus"_s); }
inline QString penaltyRow(bool ru) { return pick(ru, u"Штраф / аванс"_s, u"Penalty"_s); }
inline QString cancelPayout(bool ru) { return pick(ru, u"Отменить выплату"_s, u"Cancel payout"_s); }
inline QString cancelTitle(bool ru) { return pick(ru, u"Отменить выплату?"_s, u"Cancel the payout?"_s); }
inline QString cancelMessage(bool ru)
{
    // Quotes the label from toPay in both languages; if that label changes, this sentence has to
    // follow.
    return pick(ru, u"Месяц снова появится как «К выплате»."_s, u"The month shows as “To pay” again."_s);
}
inline QString visitsThisMonth(bool ru, qsizetype n)
{
    // The number comes after a colon, so the word needs no agreement with it: "Visits this month:
    // 1" and "Visits this month: 5" both read well.
    return pick(ru, u"Визиты за месяц"_s, u"Visits this month"_s) + u": "_s + QString::number(n);
}
inline QString pay(bool ru) { return pick(ru, u"Выплатить"_s, u"Pay"_s); }
inline QString alreadyPaid(bool ru) { return pick(ru, u"Этот месяц уже выплачен."_s, u"This month is already paid."_s); }
inline QString noConnection(bool ru) { return pick(ru, u"Нет связи. Попробуйте ещё раз."_s, u"No connection. Try again."_s); }
inline QString recorded(bool ru) { return pick(ru, u"Выплата записана"_s, u"Payout recorded"_s); }
inline QString couldNotCancel(bool ru) { return pick(ru, u"Не удалось отменить."_s, u"Could not cancel."_s); }
// Reports a finished cancellation; cancelPayout names the action and couldNotCancel its failure.
inline QString cancelled(bool ru) { return pick(ru, u"Выплата отменена"_s, u"Payout cancelled"_s); }

} // namespace txt::payroll
