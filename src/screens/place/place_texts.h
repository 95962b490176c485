/*
 * Gives the screens their wording through small functions, one namespace per screen, so that equal
 * names such as title() do not clash. They are functions and not constants because the language is
 * chosen at the call: a screen has to call them again after a change of language, as the location
 * picker does in refresh(). tr2 takes the Russian text first and the English second. Words that
 * follow a number go through plural, which takes three Russian forms and then two English ones.
 */
#pragma once

// The texts of the place page editor, the location picker, the client base and the reports, in the
// language in force.

#include "core/format.h"
#include "kit/ds.h"

namespace txt {

using namespace Qt::StringLiterals;

// The word after a count of visits, shared by the client base and the reports.
inline QString visitsWord(qint64 n)
{
    // The Russian forms are for one, few and many: 1 визит, 3 визита, 5 визитов, and 21 takes the
    // first form again. The number itself is not in these words.
    return plural(n, isRussian, u"визит"_s, u"визита"_s, u"визитов"_s, u"visit"_s, u"visits"_s);
}

} // namespace txt

namespace txt::salonEdit {

using namespace Qt::StringLiterals;

// A solo master has a page of their own and not a salon's, hence the two titles.
inline QString title(bool solo) { return solo ? tr2(u"Моя страница"_s, u"My page"_s) : tr2(u"Страница салона"_s, u"Salon page"_s); }
inline QString logo() { return tr2(u"Логотип"_s, u"Logo"_s); }
inline QString upload() { return tr2(u"Загрузить"_s, u"Upload"_s); }
inline QString replace() { return tr2(u"Заменить"_s, u"Replace"_s); }
inline QString remove() { return tr2(u"Убрать"_s, u"Remove"_s); }
inline QString photos() { return tr2(u"Фото салона и работ"_s, u"Salon and work photos"_s); }
// The order of the photos matters to the user, and this line is where they are told so.
inline QString cover() { return tr2(u"Первое фото — обложка страницы."_s, u"The first photo is the page cover."_s); }
inline QString aboutSection() { return tr2(u"О САЛОНЕ"_s, u"ABOUT"_s); }
inline QString mapSection() { return tr2(u"САЛОН НА КАРТЕ"_s, u"SALON ON THE MAP"_s); }
inline QString setOnMap() { return tr2(u"Указать на карте"_s, u"Set on the map"_s); }
inline QString mapCaption()
{
    // The two languages differ in detail: the Russian text names the map services, the English one
    // only the purpose.
    return tr2(u"По этой точке клиенты строят маршрут в 2ГИС, Яндекс и Google."_s, u"Clients get directions to this point."_s);
}
inline QString addressSection() { return tr2(u"АДРЕС И КОНТАКТЫ"_s, u"ADDRESS AND CONTACTS"_s); }
inline QString addressCaption()
{
    // Promises that the address stays editable, so the form must not lock the field after a point
    // is picked.
    return tr2(u"Адрес подставляется по точке на карте; его можно поправить вручную."_s,
               u"Filled in from the map point; you can edit it."_s);
}
inline QString socialSection() { return tr2(u"СОЦСЕТИ И МЕССЕНДЖЕРЫ"_s, u"SOCIAL MEDIA"_s); }
inline QString socialCaption()
{
    return tr2(u"Клиенты увидят их отдельными кнопками на вашей странице. Можно вставить ссылку, @имя или номер."_s,
               u"Clients see them as buttons on your page."_s);
}
inline QString nameHint() { return tr2(u"Название"_s, u"Name"_s); }
// The Russian hint carries an example, the English one only the label; the same holds for the
// description below.
inline QString categoryHint() { return tr2(u"Категория, например «Маникюр и брови»"_s, u"Category"_s); }
inline QString aboutHint() { return tr2(u"Описание: чем вы отличаетесь, парковка, как найти вход"_s, u"Description"_s); }
inline QString cityHint() { return tr2(u"Город"_s, u"City"_s); }
inline QString districtHint() { return tr2(u"Район"_s, u"District"_s); }
inline QString addressHint() { return tr2(u"Улица и дом"_s, u"Street and building"_s); }
inline QString phoneHint() { return tr2(u"Рабочий телефон"_s, u"Work phone"_s); }
// This hint and the next two are the same in both languages, so they skip tr2; each shows the form
// of entry expected.
inline QString instagramHint() { return u"Instagram: @vash_salon"_s; }
inline QString telegramHint() { return u"Telegram: @vash_salon"_s; }
inline QString whatsappHint() { return u"WhatsApp: +996 700 123 456"_s; }
inline QString save() { return tr2(u"Сохранить"_s, u"Save"_s); }
inline QString saveFailed() { return tr2(u"Не удалось сохранить. Попробуйте ещё раз."_s, u"Could not save. Try again."_s); }

} // namespace txt::salonEdit

namespace txt::picker {

using namespace Qt::StringLiterals;

inline QString title() { return tr2(u"Салон на карте"_s, u"Salon on the map"_s); }
inline QString myLocation() { return tr2(u"Где я"_s, u"My location"_s); }
inline QString hint() { return tr2(u"Двигайте карту, чтобы булавка встала на вход в салон"_s, u"Move the map so the pin sits on the entrance"_s); }
// Shown from the opening of the picker until the first answer, and again after each move of the
// point.
inline QString finding() { return tr2(u"Определяем адрес…"_s, u"Finding the address…"_s); }
// Says that a missing address does not block the choice: the picker's "Done" hands over the point
// either way.
inline QString notFound() { return tr2(u"Адрес не найден — точка всё равно сохранится"_s, u"No address here — the point is still saved"_s); }
inline QString done() { return tr2(u"Готово"_s, u"Done"_s); }
inline QString locationFailed()
{
    // The picker's error toast when no position comes back; the Russian text also asks for access
    // to the location.
    return tr2(u"Не удалось определить местоположение. Разрешите доступ к геопозиции."_s, u"Could not get your location."_s);
}
// What a screen reader calls the map under the pin.
inline QString map() { return tr2(u"Карта"_s, u"Map"_s); }

} // namespace txt::picker

namespace txt::clients {

using namespace Qt::StringLiterals;

// The Russian title is the caller's word, so it can differ by trade; in English it is "Clients"
// whatever is passed.
inline QString title(const QString& industryWord) { return tr2(industryWord, u"Clients"_s); }
// The number goes in at %1, so 12 gives "12 in your base" and each language can place it where it
// needs.
inline QString inBase(qsizetype n) { return tr2(u"%1 в базе"_s, u"%1 in your base"_s).arg(n); }
// The add button's name for screen readers and its tooltip.
inline QString bookNew() { return tr2(u"Записать нового клиента"_s, u"Book a new client"_s); }
inline QString searchHint() { return tr2(u"Имя или телефон"_s, u"Name or phone"_s); }
inline QString recent() { return tr2(u"Недавние"_s, u"Recent"_s); }
inline QString frequent() { return tr2(u"Частые"_s, u"Frequent"_s); }
inline QString topSpend() { return tr2(u"Лучшие"_s, u"Top spend"_s); }
// The colon is common to both languages and stands outside tr2; the date is formatted for the same
// language as the word.
inline QString next(const QDateTime& at) { return tr2(u"Запись"_s, u"Next"_s) + u": "_s + dateTimeText(at, isRussian); }
inline QString visits(qint64 n) { return visitsWord(n); }
// Meant for a search without a match, while noClients below is for a base that is still empty.
inline QString nobodyFound() { return tr2(u"Никого не нашли"_s, u"Nobody found"_s); }
inline QString noClients() { return tr2(u"Клиентов пока нет"_s, u"No clients yet"_s); }
inline QString emptyText() { return tr2(u"Клиенты появятся после первых записей."_s, u"Clients appear after the first bookings."_s); }
inline QString call() { return tr2(u"Позвонить"_s, u"Call"_s); }
inline QString book() { return tr2(u"Записать"_s, u"Book"_s); }
inline QString spent() { return tr2(u"потрачено"_s, u"spent"_s); }
// As with visits: 1 неявка, 3 неявки, 5 неявок. The reports have their own noShows(), which takes
// no number.
inline QString noShows(qint64 n) { return plural(n, isRussian, u"неявка"_s, u"неявки"_s, u"неявок"_s, u"no-show"_s, u"no-shows"_s); }
inline QString history() { return tr2(u"История"_s, u"History"_s); }

} // namespace txt::clients

namespace txt::reports {

using namespace Qt::StringLiterals;

inline QString title() { return tr2(u"Отчёты"_s, u"Reports"_s); }
inline QString allBranches() { return tr2(u"Все филиалы"_s, u"All branches"_s); }
// Only 7 and 90 have names of their own; any other length, 30 included, is called a month.
inline QString period(int days)
{
    if (days == 7)
        return tr2(u"Неделя"_s, u"Week"_s);
    if (days == 90)
        return tr2(u"Квартал"_s, u"Quarter"_s);
    return tr2(u"Месяц"_s, u"Month"_s);
}
inline QString revenue() { return tr2(u"Выручка"_s, u"Revenue"_s); }
inline QString noCompleted() { return tr2(u"За этот период завершённых визитов нет"_s, u"No completed visits in this period"_s); }
inline QString chart() { return tr2(u"График выручки по дням"_s, u"Daily revenue chart"_s); }
inline QString bestDay(qint64 amount) { return tr2(u"лучший день"_s, u"best day"_s) + u": "_s + money(amount); }
// The same helper as in the client base, so the two screens cannot come to differ in the word.
inline QString visits(qint64 n) { return visitsWord(n); }
inline QString averageCheck() { return tr2(u"средний чек"_s, u"average check"_s); }
inline QString clients(qint64 n) { return plural(n, isRussian, u"клиент"_s, u"клиента"_s, u"клиентов"_s, u"client"_s, u"clients"_s); }
// Over a percentage: the word stays.
inline QString noShows() { return tr2(u"неявок"_s, u"no-shows"_s); }
inline QString masters() { return tr2(u"Мастера"_s, u"Masters"_s); }
// For completed visits without a worker, which reports::aggregate gathers in a row with an empty
// name.
inline QString noMaster() { return tr2(u"Без мастера"_s, u"No master"_s); }
inline QString topServices() { return tr2(u"Популярные услуги"_s, u"Top services"_s); }
// A combination of services none of whose titles is known.
inline QString untitled() { return u"—"_s; }

} // namespace txt::reports
