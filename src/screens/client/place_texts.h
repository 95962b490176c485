/*
 * Supplies each text through a free inline function that takes the language as an argument instead
 * of reading a global setting, so texts can be worked out in either language without a widget.
 * Where only the language varies, pick() chooses between two literals. The rest put a number or a
 * caller's word into the text.
 */
#pragma once

// The texts of the place cards and the place page, in Russian or English.

#include "screens/client/explore_texts.h"

namespace txt::place {

using namespace Qt::StringLiterals;
using txt::explore::pick;

// The trailing space belongs to the text: the amount is appended directly, as in "от 1 200 сом".
inline QString from(bool ru) { return pick(ru, u"от "_s, u"from "_s); }
inline QString removeFavorite(bool ru) { return pick(ru, u"Убрать из избранного"_s, u"Remove from favorites"_s); }
inline QString addFavorite(bool ru) { return pick(ru, u"В избранное"_s, u"Add to favorites"_s); }

inline QString edit(bool ru) { return pick(ru, u"Редактировать"_s, u"Edit"_s); }
inline QString block(bool ru) { return pick(ru, u"Заблокировать"_s, u"Block"_s); }
inline QString closedBranch(bool ru)
{
    return pick(ru, u"Этот филиал закрыт. Запишитесь в другой филиал сети."_s,
                u"This branch is closed. Book at another branch."_s);
}
inline QString call(bool ru) { return pick(ru, u"Позвонить"_s, u"Call"_s); }
inline QString message(bool ru) { return pick(ru, u"Написать"_s, u"Message"_s); }
inline QString route(bool ru) { return pick(ru, u"Маршрут"_s, u"Route"_s); }
inline QString share(bool ru) { return pick(ru, u"Поделиться"_s, u"Share"_s); }
inline QString services(bool ru) { return pick(ru, u"Услуги"_s, u"Services"_s); }
inline QString noServices(bool ru) { return pick(ru, u"Услуг пока нет"_s, u"No services yet"_s); }
// The unit is an abbreviation, so it needs no plural forms: 60 gives "60 мин" or "60 min".
inline QString minutes(int n, bool ru) { return QString::number(n) + pick(ru, u" мин"_s, u" min"_s); }
// Starts with a space because it is a suffix, joined straight to a finished price.
inline QString perHour(bool ru) { return pick(ru, u" / час"_s, u" / hour"_s); }
inline QString photos(bool ru) { return pick(ru, u"Фото и работы"_s, u"Photos and works"_s); }
// What a photo of the strip reads: its place among them.
inline QString photoOf(int place, int count, bool ru)
{
    // The first arg() fills %1 and the second %2, so the order of the calls matters: place 2 and
    // count 5 give "Photo 2 of 5". The place is printed as given, not shifted from a zero-based
    // index.
    return pick(ru, u"Фото %1 из %2"_s, u"Photo %1 of %2"_s).arg(place).arg(count);
}
// Only Russian uses the industry's own word, exactly as passed in; English ignores the argument.
inline QString specialists(bool ru, const QString& industryWord)
{
    return ru ? industryWord : u"Specialists"_s;
}
// Russian needs three forms, as after 1, 2 and 5 (работа, работы, работ), while English needs two.
inline QString works(qsizetype n, bool ru)
{
    return QString::number(n) + u' ' + plural(n, ru, u"работа"_s, u"работы"_s, u"работ"_s, u"work"_s, u"works"_s);
}
inline QString reviews(bool ru) { return pick(ru, u"Отзывы"_s, u"Reviews"_s); }
inline QString noReviews(bool ru)
{
    return pick(ru, u"Пока нет отзывов. Будьте первым после визита."_s, u"No reviews yet."_s);
}
inline QString otherBranches(bool ru) { return pick(ru, u"Другие филиалы"_s, u"Other branches"_s); }
inline QString location(bool ru) { return pick(ru, u"Как добраться"_s, u"Location"_s); }
inline QString freeSlots(bool ru) { return pick(ru, u"Свободные окна онлайн"_s, u"Free slots online"_s); }
// Shown after the share text went to the clipboard.
inline QString linkCopied(bool ru) { return pick(ru, u"Ссылка скопирована"_s, u"Link copied"_s); }
inline QString book(bool ru) { return pick(ru, u"Записаться"_s, u"Book"_s); }

} // namespace txt::place
