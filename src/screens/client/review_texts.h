#pragma once

// The texts of the review sheet, in the language in force.

#include "kit/ds.h"

namespace txt::review {

using namespace Qt::StringLiterals;

inline QString title() { return tr2(u"Оцените визит"_s, u"Rate your visit"_s); }
inline QString place() { return tr2(u"Салон"_s, u"Salon"_s); }
inline QString commentHint() { return tr2(u"Напишите отзыв"_s, u"Write a review"_s); }
inline QString anonymous() { return tr2(u"Опубликовать анонимно"_s, u"Post anonymously"_s); }
inline QString photos() { return tr2(u"Фото работы"_s, u"Photos of the work"_s); }
inline QString send() { return tr2(u"Отправить"_s, u"Send"_s); }
// The name of a review's menu button.
inline QString menuOf(const QString& author)
{
    return tr2(u"Действия с отзывом: "_s, u"Actions on the review by "_s) + author;
}

} // namespace txt::review
