/*
 * Pure functions that build their texts anew at each call and keep no state. Those without a
 * language parameter choose through tr2 when they are called, so a string already handed to a
 * widget stays in the old language until its screen asks again. The functions that map an error
 * code, an access state or a row key compare strings from top to bottom and end in a return for
 * whatever did not match, so an unknown value still gets an answer, though an empty one from
 * lockedText(). In each pair the Russian text stands before the English one.
 */
#pragma once

// The texts of the sign-in, sign-up, business application and locked workspace screens, in the
// language in force (isRussian) unless a function takes the language.

#include "kit/ds.h"

#include <QtCore/QString>

namespace txt::login {

using namespace Qt::StringLiterals;

// Chooses by its argument and not by the language in force, so message() can answer in the
// language its caller names. The order is Russian, then English, as in tr2. Both are plain
// strings, so swapped arguments would compile and show the wrong language.
inline QString pick(bool russian, const QString& ru, const QString& en) { return russian ? ru : en; }

// ---- sign-in

inline QString subtitle(bool desktop)
{
    // Two choices are nested: desktop picks the pair, then tr2 picks the language. With desktop
    // false and English in force the result is "Salons, masters and more services nearby".
    return desktop ? tr2(u"Рабочее место для салонов, студий и специалистов"_s,
                         u"The desk for salons, studios and specialists"_s)
                   : tr2(u"Салоны, мастера и другие услуги рядом"_s, u"Salons, masters and more services nearby"_s);
}
inline QString hint(bool desktop)
{
    // Adjacent literals are joined into one string, so the space that ends a piece is what keeps
    // the words on both sides of the break apart. Keep it when the lines are wrapped anew.
    return desktop ? tr2(u"Войдите почтой и откройте свой кабинет. Сотрудников приглашают по номеру из профиля. "
                         u"Клиенты записываются в приложении на телефоне."_s,
                         u"Sign in with the number you were invited with, or open your own workspace. Clients book "
                         u"in the phone app."_s)
                   : tr2(u"Для бизнеса: свой кабинет открывается в Профиле после входа."_s,
                         u"For businesses: open your workspace in Profile after signing in."_s);
}
// footerLead(), terms() and privacy() read as one sentence: "By continuing you accept the" +
// "terms" + "and privacy policy". They are separate strings because the login screen holds the
// last two as separate actions. The "and" belongs to privacy(), so new wording has to be read
// across all three, in both languages.
inline QString footerLead() { return tr2(u"Продолжая, вы принимаете"_s, u"By continuing you accept the"_s); }
inline QString terms() { return tr2(u"условия"_s, u"terms"_s); }
inline QString privacy() { return tr2(u"и политику"_s, u"and privacy policy"_s); }
// Names the language passed in, not the one a tap would lead to: true gives "RU". The two letters
// are the same whatever language is in force.
inline QString languageChip(bool russian) { return russian ? u"RU"_s : u"EN"_s; }
inline QString language() { return tr2(u"Язык"_s, u"Language"_s); }

inline QString emailTitle() { return tr2(u"Вход и регистрация"_s, u"Sign in or sign up"_s); }
inline QString emailLine()
{
    return tr2(u"Пришлём код на почту. Аккаунт создастся сам, если его ещё нет."_s,
               u"We will email you a code. An account is made if you have none."_s);
}
inline QString email() { return tr2(u"Почта"_s, u"Email"_s); }
inline QString getCode() { return tr2(u"Получить код"_s, u"Get code"_s); }
inline QString signInWithApple() { return tr2(u"Войти с Apple"_s, u"Sign in with Apple"_s); }
inline QString browserCaption()
{
    return tr2(u"Завершите вход в браузере, приложение откроется само."_s,
               u"Finish signing in in the browser; the app will open by itself."_s);
}
inline QString cancel() { return tr2(u"Отмена"_s, u"Cancel"_s); }
inline QString noServer() { return tr2(u"Нет связи с сервером"_s, u"Cannot reach the server"_s); }

inline QString codeTitle() { return tr2(u"Введите код"_s, u"Enter the code"_s); }
inline QString sentTo(const QString& email) { return tr2(u"Отправили на"_s, u"Sent to"_s) + u" "_s + email; }
inline QString change() { return tr2(u"Изменить"_s, u"Change"_s); }
inline QString codeFromEmail() { return tr2(u"Код из письма"_s, u"Code from the email"_s); }
// The code is handled as text and not as a number, so leading zeros survive: "0042" gives "Test
// code: 0042".
inline QString testCode(const QString& code) { return tr2(u"Тестовый код"_s, u"Test code"_s) + u": "_s + code; }
inline QString signIn() { return tr2(u"Войти"_s, u"Sign in"_s); }
inline QString resend() { return tr2(u"Отправить код ещё раз"_s, u"Resend code"_s); }

inline QString contactTitle() { return tr2(u"Почти готово"_s, u"Almost done"_s); }
inline QString contactLine()
{
    return tr2(u"Как вас зовут и куда звонить салону, если что-то изменится."_s,
               u"Your name and a phone the salon can call if plans change."_s);
}
inline QString fullName() { return tr2(u"Имя и фамилия"_s, u"Full name"_s); }
inline QString phoneForSalon() { return tr2(u"Телефон для связи"_s, u"Phone for the salon"_s); }
inline QString done() { return tr2(u"Готово"_s, u"Done"_s); }

// The user's text for a store error code.
inline QString message(const QString& code, bool russian)
{
    // Codes are matched exactly, letter case included. These two share one text, so the user reads
    // the same words whether the code was wrong or the tries ran out.
    if (code == u"invalid_code" || code == u"too_many_attempts")
        return pick(russian, u"Неверный или устаревший код"_s, u"Wrong or expired code"_s);
    if (code == u"invalid_email")
        return pick(russian, u"Проверьте адрес почты"_s, u"Check the email address"_s);
    if (code == u"too_many_requests")
        return pick(russian, u"Слишком часто. Попробуйте через минуту."_s, u"Too often. Try again in a minute."_s);
    // One text for both mail codes: what the user can do, try later, is the same in either case.
    if (code == u"mail_failed" || code == u"mail_off")
        return pick(russian, u"Письмо сейчас не отправляется. Попробуйте позже."_s,
                    u"Email is not going out right now. Try later."_s);
    if (code == u"invalid_phone")
        return pick(russian, u"Нужен полный номер с кодом страны"_s, u"Enter the full number with the country code"_s);
    if (code == u"phone_known")
        return pick(russian,
                    u"Этот номер уже есть в Ulvo. Войдите той почтой или Apple ID, с которыми регистрировались, "
                    u"или укажите другой номер."_s,
                    u"This number is already in Ulvo. Sign in with the email or Apple ID you used, or enter "
                    u"another number."_s);
    if (code == u"account_blocked")
        return pick(russian, u"Аккаунт заблокирован"_s, u"The account is blocked"_s);
    if (code == u"offline")
        return pick(russian, u"Нет связи с сервером. Проверьте интернет."_s,
                    u"Cannot reach the server. Check your connection."_s);
    // Answers every code not listed above, the empty string included. There is no text for "no
    // error", so a caller has to know that something failed before it asks; a new code shows this
    // general text until it gets a branch of its own.
    return pick(russian, u"Не получилось. Попробуйте ещё раз."_s, u"Something went wrong. Try again."_s);
}

// ---- sign-up

inline QString whatsYourName() { return tr2(u"Как вас зовут?"_s, u"What's your name?"_s); }
inline QString nameLine()
{
    return tr2(u"Имя увидит салон, в который вы запишетесь."_s, u"The place you book will see your name."_s);
}
inline QString enterYourName() { return tr2(u"Введите имя и фамилию"_s, u"Enter your name"_s); }
inline QString couldNotSave()
{
    return tr2(u"Не получилось сохранить. Проверьте связь."_s, u"Couldn't save. Check your connection."_s);
}

// ---- business application

inline QString applicationTitle() { return tr2(u"Заявка бизнеса"_s, u"Business application"_s); }
// Steps count from 0. The last one shares the default branch with every number out of range, so 2,
// 7 and -1 all give "Where". A fourth step would show that title too until it has its own case.
inline QString stepTitle(int step)
{
    switch (step) {
    case 0:
        return tr2(u"Чем вы занимаетесь"_s, u"What you do"_s);
    case 1:
        return tr2(u"Какие услуги"_s, u"Services"_s);
    default:
        return tr2(u"Где вы работаете"_s, u"Where"_s);
    }
}
inline QString industry() { return tr2(u"Сфера"_s, u"Industry"_s); }
inline QString category() { return tr2(u"Направление"_s, u"Category"_s); }
inline QString businessName() { return tr2(u"Название"_s, u"Name"_s); }
inline QString businessNameHelp() { return tr2(u"Так вас увидят клиенты"_s, u"What clients will see"_s); }
inline QString businessNameHint() { return tr2(u"Салон, клиника или ваше имя"_s, u"Business or your name"_s); }
inline QString kind() { return tr2(u"Форма"_s, u"Type"_s); }
// The position is the only thing that tells the entries apart in both languages: 0 is the company,
// 1 the sole proprietor, 2 the private person. Code that keeps a chosen index depends on this
// order, so a new kind is best added at the end.
inline QStringList kinds()
{
    return {tr2(u"Организация"_s, u"Company"_s), tr2(u"ИП"_s, u"Sole prop."_s), tr2(u"Частный"_s, u"Private"_s)};
}
// The number follows a colon, which spares the text the plural forms that Russian would need
// before a noun: 1 gives "Staff: 1" and 5 gives "Staff: 5". The count is printed as it comes, with
// no range check.
inline QString staffCount(int count) { return tr2(u"Сотрудников"_s, u"Staff"_s) + u": "_s + QString::number(count); }
inline QString includingYou() { return tr2(u"Вместе с вами"_s, u"Including you"_s); }
inline QString fewer() { return tr2(u"Меньше"_s, u"Fewer"_s); }
inline QString more() { return tr2(u"Больше"_s, u"More"_s); }
inline QString servicesLine()
{
    return tr2(u"Отметьте, что вы делаете. Цены и длительность настроите после проверки."_s,
               u"Tick what you do. Prices and durations come after the review."_s);
}
inline QString ownService() { return tr2(u"Своя услуга"_s, u"Own service"_s); }
inline QString add() { return tr2(u"Добавить"_s, u"Add"_s); }
inline QString city() { return tr2(u"Город"_s, u"City"_s); }
inline QString address() { return tr2(u"Адрес"_s, u"Address"_s); }
inline QString addressHint() { return tr2(u"Улица, дом, офис"_s, u"Street, building"_s); }
inline QString about() { return tr2(u"Коротко о себе"_s, u"About"_s); }
inline QString aboutHint()
{
    return tr2(u"Опыт, особенности, что важно клиентам"_s, u"Experience and what clients should know"_s);
}
inline QString reviewNote()
{
    return tr2(u"Заявку проверит администратор Ulvo, обычно в течение дня."_s,
               u"A Ulvo administrator reviews it, usually within a day."_s);
}
inline QString back() { return tr2(u"Назад"_s, u"Back"_s); }
inline QString next() { return tr2(u"Далее"_s, u"Next"_s); }
inline QString sendApplication() { return tr2(u"Отправить заявку"_s, u"Send application"_s); }
inline QString enterBusinessName() { return tr2(u"Введите название или своё имя"_s, u"Enter a name"_s); }
inline QString pickService() { return tr2(u"Отметьте хотя бы одну услугу"_s, u"Pick at least one service"_s); }
inline QString enterCity() { return tr2(u"Укажите город"_s, u"Enter the city"_s); }
inline QString applicationSent()
{
    return tr2(u"Заявка отправлена. Сообщим, когда её проверят."_s, u"Application sent."_s);
}
inline QString couldNotSend()
{
    return tr2(u"Не получилось отправить. Проверьте связь."_s, u"Could not send. Check the connection."_s);
}

// ---- locked workspace

inline QString lockedTitle(const QString& access)
{
    // Both states share a title because the user can go on setting up in either; lockedText() is
    // what tells them apart.
    if (access == u"pending_review" || access == u"needs_correction")
        return tr2(u"Готовимся к запуску"_s, u"Getting ready"_s);
    if (access == u"rejected")
        return tr2(u"Заявка отклонена"_s, u"Application declined"_s);
    if (access == u"suspended")
        return tr2(u"Работа приостановлена"_s, u"Suspended"_s);
    // Serves any other access value as well. For such a value lockedText() returns an empty
    // string, so the title has to make sense alone.
    return tr2(u"Доступ к кабинету закрыт"_s, u"Workspace access is closed"_s);
}
// "" for a state this version does not know.
inline QString lockedText(const QString& access)
{
    if (access == u"pending_review")
        return tr2(u"Документы на проверке — обычно до одного дня. Пока ждёте, настройте всё ниже."_s,
                   u"Your documents are being checked, usually within a day. Meanwhile set up everything below."_s);
    // The Russian text covers two situations under this one state: documents not uploaded yet, and
    // an application that came back with a comment.
    if (access == u"needs_correction")
        return tr2(u"Загрузите документы в «Проверке бизнеса» — подойдут фото с телефона. Если проверка вернула "
                   u"заявку, там же её комментарий. А пока настройте всё ниже."_s,
                   u"Upload your documents in Business verification. Meanwhile set up everything below."_s);
    if (access == u"rejected")
        return tr2(u"Причина — в «Проверке бизнеса». Если это ошибка, напишите в поддержку Ulvo."_s,
                   u"The reason is in Business verification."_s);
    if (access == u"suspended")
        return tr2(u"Доступ приостановлен администратором Ulvo."_s, u"Suspended by Ulvo."_s);
    return {};
}
// The title and subtitle of a set-up row by its key ("services", "page", "hours", "team",
// "branches", "verification"), in Russian and in English.
struct SetupTexts {
    // setupTexts() fills these by position: Russian title, English title, Russian subtitle,
    // English subtitle. All four have the same type, so a changed order here would compile and mix
    // up the texts.
    QString titleRu, titleEn;
    QString subtitleRu, subtitleEn;
};
// Returns both languages at once, so the result does not depend on the language in force and the
// caller picks the fields.
inline SetupTexts setupTexts(const QString& key)
{
    if (key == u"services")
        return {u"Услуги и цены"_s, u"Services and prices"_s, u"Цены, длительность, кто что делает"_s,
                u"Prices, duration, who does what"_s};
    if (key == u"page")
        return {u"Страница для клиентов"_s, u"Page for clients"_s, u"Описание, адрес, фото и логотип"_s,
                u"About, address, photos, logo"_s};
    if (key == u"hours")
        return {u"Рабочие часы"_s, u"Working hours"_s, u"График работы места"_s, u"When the place is open"_s};
    if (key == u"team")
        return {u"Команда"_s, u"Team"_s, u"Пригласите мастеров по номеру"_s, u"Invite your staff"_s};
    if (key == u"branches")
        return {u"Филиалы"_s, u"Branches"_s, u"Другие точки"_s, u"Other places"_s};
    // "verification" has no test of its own: it lands here together with any unknown key. A new
    // row needs its branch above this line, or it will carry the verification texts.
    return {u"Проверка бизнеса"_s, u"Business verification"_s, u"Фото документов с телефона"_s,
            u"Photos of your documents"_s};
}
inline QString setupCaption()
{
    return tr2(u"Расписание записей, чаты, клиенты, отчёты и зарплата откроются после подтверждения."_s,
               u"Bookings, chats, clients, reports and payroll open after approval."_s);
}
// The same words as the title setupTexts() gives for "verification", and lockedText() quotes the
// name inside its sentences. Rename it in all of these places together.
inline QString businessVerification() { return tr2(u"Проверка бизнеса"_s, u"Business verification"_s); }
inline QString clientMode() { return tr2(u"Перейти в режим клиента"_s, u"Switch to client mode"_s); }

} // namespace txt::login
