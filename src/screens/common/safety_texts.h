/*
 * Supplies the wording of the safety menu, its sheets and its toasts. Each text is a function, not
 * a constant, so that tr2 picks the language at the moment of the call; a caller that keeps the
 * result must ask again after a language change.
 */
#pragma once

// The texts of the report-and-block menu and its sheets, in the language in force.

#include "kit/ds.h"

namespace txt::safety {

using namespace Qt::StringLiterals;

inline QString more() { return tr2(u"Ещё"_s, u"More"_s); }
inline QString report() { return tr2(u"Пожаловаться"_s, u"Report"_s); }
inline QString reportService() { return tr2(u"Пожаловаться на услугу"_s, u"Report a service"_s); }
inline QString whatIsWrong() { return tr2(u"Что не так?"_s, u"What is wrong?"_s); }
inline QString send() { return tr2(u"Отправить"_s, u"Send"_s); }
inline QString reasonHint() { return tr2(u"Жалобу рассмотрит модератор Ulvo"_s, u"A Ulvo moderator will look at it"_s); }
inline QString whichService() { return tr2(u"На какую услугу?"_s, u"Which service?"_s); }
inline QString block() { return tr2(u"Заблокировать"_s, u"Block"_s); }
// Used as a block label too, so it must also read well with a question mark after it.
inline QString hideAuthor() { return tr2(u"Скрыть отзывы автора"_s, u"Hide this author's reviews"_s); }
// The block confirmation asks with its entry's label.
inline QString blockTitle(const QString& label) { return label + u'?'; }
// The two languages differ in content: only the Russian text says that both sides stop seeing each
// other.
inline QString blockMessage()
{
    return tr2(u"Вы больше не увидите друг друга здесь. Снять блокировку можно в Профиле."_s,
               u"You can undo this in Profile."_s);
}
inline QString reportSent() { return tr2(u"Жалоба отправлена"_s, u"Report sent"_s); }
inline QString blocked() { return tr2(u"Заблокировано"_s, u"Blocked"_s); }

} // namespace txt::safety
