/*
 * Small inline functions that build the wording of the booking screens on demand. Where a text
 * differs by language, it takes a ru flag and keeps both versions next to each other, usually
 * joined by pick(); texts that read the same in both take no flag. Nothing is stored, neither the
 * language nor the last result, so after a language change a caller has to ask again and set the
 * new text on its widgets. Spaces at the ends of some literals belong to the text, because those
 * pieces are joined to numbers or prices.
 */
#pragma once

// The fixed texts of the booking wizard and the master page, in the language given.

#include <QtCore/QString>

namespace txt::booking {

using namespace Qt::StringLiterals;

// Russian comes first and English second. Both arguments have the same type, so swapped texts
// still compile and only show up on screen. The result is returned by value and does not depend on
// the lifetime of either argument.
inline QString pick(bool ru, const QString& r, const QString& e)
{
    return ru ? r : e;
}

// ---- frame and bar
inline QString title(bool bySalon, bool ru)
{
    // The side that books is chosen first and the language inside it, so a new language would have
    // to be added to both branches.
    return bySalon ? pick(ru, u"Новая запись"_s, u"New booking"_s) : pick(ru, u"Запись"_s, u"Booking"_s);
}
inline QString button(bool bySalon, bool ru)
{
    return bySalon ? pick(ru, u"Записать клиента"_s, u"Book client"_s) : pick(ru, u"Записаться"_s, u"Book"_s);
}
inline QString minutes(int n, bool ru)
{
    // The unit carries its own leading space: 45 gives "45 min". The number is not checked, so 0
    // gives "0 min". Both units are abbreviations and need no plural forms.
    return QString::number(n) + pick(ru, u" мин"_s, u" min"_s);
}

// ---- services, rental and visit mode
inline QString services(bool ru) { return pick(ru, u"Услуги"_s, u"Services"_s); }
// The trailing space lets an amount follow directly: with 500 after it the text reads "from 500".
inline QString from(bool ru) { return pick(ru, u"от "_s, u"from "_s); }
// The leading space lets this follow an amount directly: after 500 the text reads "500 / hour".
inline QString perHour(bool ru) { return pick(ru, u" / час"_s, u" / hour"_s); }
inline QString howLong(bool ru) { return pick(ru, u"Сколько времени"_s, u"How long"_s); }
inline QString visitMode(bool ru) { return pick(ru, u"Как провести визит"_s, u"How the visit goes"_s); }
inline QString together(bool ru) { return pick(ru, u"В несколько рук"_s, u"Several hands"_s); }
inline QString togetherLine(bool ru) { return pick(ru, u"Одновременно — быстрее"_s, u"At once — faster"_s); }
inline QString oneByOne(bool ru) { return pick(ru, u"По очереди"_s, u"One by one"_s); }
inline QString oneByOneLine(bool ru) { return pick(ru, u"Услуга за услугой"_s, u"One after another"_s); }

// ---- client, branch and master
inline QString client(bool ru) { return pick(ru, u"Клиент"_s, u"Client"_s); }
inline QString clientName(bool ru) { return pick(ru, u"Имя клиента"_s, u"Client name"_s); }
inline QString phone(bool ru) { return pick(ru, u"Телефон"_s, u"Phone"_s); }
// Digits read the same in both languages, so there is no flag to pass.
inline QString phoneHint() { return u"+996 700 123 456"_s; }
inline QString branch(bool ru) { return pick(ru, u"Филиал"_s, u"Branch"_s); }
inline QString mastersWhoDo(bool ru) { return pick(ru, u"Мастера, которые делают"_s, u"Masters who do"_s); }
// The Russian form agrees with a masculine noun such as "мастер", so it cannot be reused for "any"
// of something feminine or neuter.
inline QString anyMaster(bool ru) { return pick(ru, u"Любой"_s, u"Any"_s); }
inline QString firstFree(bool ru) { return pick(ru, u"кто свободен"_s, u"first free"_s); }
inline QString worksAndReviews(bool ru) { return pick(ru, u"Работы, отзывы"_s, u"Works, reviews"_s); }

// ---- days, times and the plan
inline QString day(bool ru) { return pick(ru, u"День"_s, u"Day"_s); }
inline QString time(bool ru) { return pick(ru, u"Время"_s, u"Time"_s); }
inline QString freeValue(int n, bool ru)
{
    // Zero and anything below it become words, so a negative count does not reach the screen as a
    // number.
    if (n <= 0)
        return pick(ru, u"всё занято"_s, u"fully booked"_s);
    // The number stands last in Russian and first in English, which is why it is joined here and
    // not around pick(): 3 gives "свободных окон: 3" or "3 free". With the number after a colon,
    // the Russian noun keeps one form for any count.
    return ru ? u"свободных окон: "_s + QString::number(n) : QString::number(n) + u" free"_s;
}
inline QString noFree() { return u"—"_s; }
inline QString morning(bool ru) { return pick(ru, u"Утро"_s, u"Morning"_s); }
// The Russian word is the same as in day(), but the English one differs, so the two functions
// cannot be merged.
inline QString afternoon(bool ru) { return pick(ru, u"День"_s, u"Afternoon"_s); }
inline QString evening(bool ru) { return pick(ru, u"Вечер"_s, u"Evening"_s); }
inline QString noConnection(bool ru) { return pick(ru, u"Нет связи с сервером"_s, u"No connection"_s); }
inline QString noConnectionLine(bool ru)
{
    return pick(ru, u"Свободное время берётся с сервера салона."_s, u"Free time comes from the salon server."_s);
}
inline QString retry(bool ru) { return pick(ru, u"Повторить"_s, u"Retry"_s); }
inline QString closedDay(bool ru) { return pick(ru, u"В этот день салон не работает"_s, u"Closed on this day"_s); }
// A full sentence that can stand alone; freeValue() has the short lower-case wording for the same
// state.
inline QString fullyBooked(bool ru) { return pick(ru, u"На этот день всё занято"_s, u"Fully booked"_s); }
inline QString nearest(bool ru) { return pick(ru, u"Ближайшее"_s, u"Nearest"_s); }
inline QString visitPlan(bool ru) { return pick(ru, u"План визита"_s, u"Visit plan"_s); }
inline QString atOnce(bool ru)
{
    return pick(ru, u"Мастера работают одновременно. Каждый делает только свои услуги."_s,
                u"Masters work at once, each on their own services."_s);
}
inline QString oneAfterAnother(bool ru)
{
    return pick(ru, u"Одна услуга за другой у свободных мастеров."_s, u"One service after another with free masters."_s);
}

// ---- promo code
inline QString promo(bool ru) { return pick(ru, u"Промокод на услугу"_s, u"Promo code"_s); }
inline QString promoHint(bool ru) { return pick(ru, u"Если есть"_s, u"If you have one"_s); }
inline QString check(bool ru) { return pick(ru, u"Проверить"_s, u"Check"_s); }

// ---- refusals, success and late arrival
inline QString yourNumber(bool ru) { return pick(ru, u"Это ваш номер"_s, u"This is your number"_s); }
inline QString timeUnavailable(bool ru) { return pick(ru, u"Время недоступно"_s, u"Time unavailable"_s); }
// Shares its Russian word with choose() but not its English one, so each needs its own function.
inline QString pickTime(bool ru) { return pick(ru, u"Выбрать"_s, u"Pick"_s); }
inline QString savedOffline(bool ru) { return pick(ru, u"Сохранено без интернета"_s, u"Saved offline"_s); }
inline QString clientBooked(bool ru) { return pick(ru, u"Клиент записан"_s, u"Client booked"_s); }
inline QString requestSent(bool ru) { return pick(ru, u"Заявка отправлена"_s, u"Request sent"_s); }
inline QString offlineText(bool ru)
{
    // Adjacent literals are joined into one string before the suffix applies. The space before
    // each break keeps the words apart and would be missed if the lines were wrapped again without
    // it.
    return pick(ru,
                u"Отправим запись сами, как только появится интернет. Если время за это время займут, "
                u"предложим выбрать другое."_s,
                u"We will send it as soon as the internet is back. If the time gets taken meanwhile, we will ask "
                u"you to pick another."_s);
}
inline QString salonConfirms(bool ru) { return pick(ru, u"Салон подтвердит запись."_s, u"The salon will confirm."_s); }
inline QString done(bool ru) { return pick(ru, u"Готово"_s, u"Done"_s); }
inline QString mayBeLate(bool ru) { return pick(ru, u"Вы можете опоздать"_s, u"You may be late"_s); }
inline QString bookAnyway(bool ru) { return pick(ru, u"Всё равно записаться"_s, u"Book anyway"_s); }

// ---- master page
inline QString noReviewsYet(bool ru) { return pick(ru, u"Пока без отзывов"_s, u"No reviews yet"_s); }
inline QString works(bool ru) { return pick(ru, u"Работы"_s, u"Works"_s); }
inline QString noWorks(bool ru) { return pick(ru, u"Мастер ещё не добавил фото работ"_s, u"No photos of works yet"_s); }
inline QString reviews(bool ru) { return pick(ru, u"Отзывы"_s, u"Reviews"_s); }
inline QString noReviews(bool ru)
{
    return pick(ru, u"Отзывы оставляют клиенты после визита."_s, u"Clients review after their visit."_s);
}
inline QString hourly(bool ru) { return pick(ru, u"почасовая"_s, u"hourly"_s); }
inline QString choose(bool ru) { return pick(ru, u"Выбрать"_s, u"Choose"_s); }

} // namespace txt::booking
