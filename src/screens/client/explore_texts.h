/*
 * Every function here builds its phrase afresh from the language flag it is given and keeps no
 * state, so a text already put in a widget stays in its old language until the caller asks again.
 * Nearly all hand two fixed literals to pick(); the one that takes a count assembles its sentence
 * itself.
 */
#pragma once

// The texts of the explore list and its map, in Russian or English. pick() chooses the language
// for the place cards' and the place page's texts too.

#include "core/format.h"

#include <QtCore/QString>

namespace txt::explore {

using namespace Qt::StringLiterals;

// The Russian or the English text.
inline QString pick(bool ru, const QString& r, const QString& e) { return ru ? r : e; }

// The three greetings are bare words without a name or punctuation, and the time of day is judged
// by the caller.
inline QString morning(bool ru) { return pick(ru, u"Доброе утро"_s, u"Good morning"_s); }
inline QString afternoon(bool ru) { return pick(ru, u"Добрый день"_s, u"Good afternoon"_s); }
inline QString evening(bool ru) { return pick(ru, u"Добрый вечер"_s, u"Good evening"_s); }
inline QString allCities(bool ru) { return pick(ru, u"Все города"_s, u"All cities"_s); }
inline QString map(bool ru) { return pick(ru, u"Карта"_s, u"Map"_s); }
// The search field takes this when it is built and again on each refresh of the explore screen,
// which is how the hint follows a change of language.
inline QString searchHint(bool ru) { return pick(ru, u"Специалист, услуга или место"_s, u"Specialist, service or place"_s); }
inline QString allServices(bool ru) { return pick(ru, u"Все услуги"_s, u"All services"_s); }
inline QString allCategories(bool ru) { return pick(ru, u"Все"_s, u"All"_s); }
inline QString topRated(bool ru) { return pick(ru, u"Лучшие по отзывам"_s, u"Top rated"_s); }
inline QString allPlaces(bool ru) { return pick(ru, u"Все салоны и мастера"_s, u"All salons"_s); }
inline QString results(bool ru) { return pick(ru, u"Результаты"_s, u"Results"_s); }
// Not interchangeable with map(): the English texts are equal, but the Russian ones differ.
inline QString onMap(bool ru) { return pick(ru, u"На карте"_s, u"Map"_s); }
inline QString nothingFound(bool ru) { return pick(ru, u"Никого не нашли"_s, u"Nothing found"_s); }
inline QString tryAnother(bool ru) { return pick(ru, u"Попробуйте другой запрос или город."_s, u"Try another search or city."_s); }
inline QString resetFilters(bool ru) { return pick(ru, u"Сбросить фильтры"_s, u"Reset filters"_s); }

// The map.
inline QString closeMap(bool ru) { return pick(ru, u"Закрыть карту"_s, u"Close map"_s); }
inline QString zoomIn(bool ru) { return pick(ru, u"Приблизить"_s, u"Zoom in"_s); }
inline QString zoomOut(bool ru) { return pick(ru, u"Отдалить"_s, u"Zoom out"_s); }
inline QString myLocation(bool ru) { return pick(ru, u"Моё местоположение"_s, u"My location"_s); }
inline QString nearYou(bool ru) { return pick(ru, u"Рядом с вами"_s, u"Near you"_s); }
inline QString youAreHere(bool ru) { return pick(ru, u"Вы здесь"_s, u"You are here"_s); }
inline QString openSettings(bool ru) { return pick(ru, u"Открыть настройки"_s, u"Open settings"_s); }
// This text and servicesOff() promise that the map and search go on without a position, so they
// hold only while neither depends on one.
inline QString noAccess(bool ru)
{
    return pick(ru, u"Нет доступа к геолокации. Карта и поиск работают и без неё."_s,
                u"No access to location. The map and search work without it."_s);
}
inline QString servicesOff(bool ru)
{
    return pick(ru, u"Геолокация на устройстве выключена. Карта и поиск работают и без неё."_s,
                u"Location is off on this device. The map and search work without it."_s);
}
// Unlike the two notices above, this one invites another attempt.
inline QString noFix(bool ru)
{
    return pick(ru, u"Не удалось определить местоположение. Попробуйте ещё раз."_s,
                u"Couldn't find your location. Try again."_s);
}
inline QString emptyMap(bool ru)
{
    return pick(ru, u"По этим условиям на карте пока никого нет."_s, u"Nothing on the map for these filters yet."_s);
}
inline QString placesHere(int n, bool ru)
{
    // The Russian text puts the number after a colon, so no noun has to agree with it. Only
    // English reaches plural(), hence the fixed false and the three empty forms: n = 5 gives "5
    // places here. Zoom in".
    return ru ? u"Мест здесь: "_s + QString::number(n) + u". Приблизить"_s
              : QString::number(n) + u' ' + plural(n, false, {}, {}, {}, u"place"_s, u"places"_s) + u" here. Zoom in"_s;
}

} // namespace txt::explore
