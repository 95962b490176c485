/*
 * Holds the wording of the profile screens in Russian and English as small functions that return
 * text by value. tr2 follows the language in force at the moment of the call, while pick follows
 * the flag passed in. Nothing is cached, so a text already set on a widget changes only when its
 * owner asks again, as ProfileScreen::refresh does. Values are put in by joining with + or by
 * QString::arg on the translation already chosen, so both translations of such a text need the
 * same placeholders.
 */
#pragma once

// The texts of the profile tab, the work section and the account screens (verification, profiles
// and workplaces, the master profile, reviews, notifications, blocked users), in the language in
// force (isRussian) unless a function takes the language.

#include "core/format.h"
#include "kit/ds.h"

#include <QtCore/QString>

namespace txt::profile {

using namespace Qt::StringLiterals;

// The choice rests on the argument alone: pick(false, ru, en) returns en even while the app runs
// in Russian. Callers that already hold a language flag get texts that agree with each other.
inline QString pick(bool russian, const QString& ru, const QString& en) { return russian ? ru : en; }

// ---- the profile tab

inline QString title() { return tr2(u"Профиль"_s, u"Profile"_s); }
// Takes the place of an empty name on the name button, where it is also the accessible text, so it
// must read as an invitation and not as a name.
inline QString addName() { return tr2(u"Добавьте имя"_s, u"Add your name"_s); }
// NameButton gives this as its accessible description; on screen the pencil says the same.
inline QString editName() { return tr2(u"Изменить имя"_s, u"Edit your name"_s); }
// The profile's mode badge shows either this or clientBadge(), depending on the store's work mode.
inline QString workModeBadge() { return tr2(u"Рабочий режим"_s, u"Work mode"_s); }
inline QString clientBadge() { return tr2(u"Клиент"_s, u"Client"_s); }
inline QString director() { return tr2(u"Директор"_s, u"Director"_s); }
// administrator, master and myBusiness each have a second form further down that takes the
// language. Giving that parameter a default value would make the bare call ambiguous.
inline QString administrator() { return tr2(u"Администратор"_s, u"Administrator"_s); }
inline QString master() { return tr2(u"Мастер"_s, u"Master"_s); }
// Rows are opened by their key and not by their title, so rewording this or another row title does
// not change what a tap opens.
inline QString blocked() { return tr2(u"Заблокированные"_s, u"Blocked"_s); }
inline QString workAccount() { return tr2(u"Мои профили и места работы"_s, u"My profiles and workplaces"_s); }
inline QString masterProfile() { return tr2(u"Профиль мастера и портфолио"_s, u"Master profile and portfolio"_s); }
inline QString clientReviews() { return tr2(u"Отзывы клиентов"_s, u"Client reviews"_s); }
inline QString myWork() { return tr2(u"Моя работа"_s, u"My work"_s); }
inline QString myBusiness() { return tr2(u"Мой бизнес"_s, u"My business"_s); }
inline QString mine() { return tr2(u"Моё"_s, u"Mine"_s); }
inline QString notifications() { return tr2(u"Уведомления"_s, u"Notifications"_s); }
inline QString myReviews() { return tr2(u"Мои отзывы"_s, u"My reviews"_s); }
// Shown through groupHeading, which sets upper case itself; write it here in normal case.
inline QString app() { return tr2(u"Приложение"_s, u"App"_s); }
inline QString language() { return tr2(u"Язык"_s, u"Language"_s); }
inline QString theme() { return tr2(u"Тема"_s, u"Theme"_s); }
// The three theme names are paired with ThemeMode values in ProfileScreen::renderSettings, so
// their wording can change without touching the stored choice.
inline QString themeSystem() { return tr2(u"Системная"_s, u"System"_s); }
inline QString themeLight() { return tr2(u"Светлая"_s, u"Light"_s); }
inline QString themeDark() { return tr2(u"Тёмная"_s, u"Dark"_s); }
inline QString signOut() { return tr2(u"Выйти из аккаунта"_s, u"Sign out"_s); }
inline QString deleteAccount() { return tr2(u"Удалить аккаунт"_s, u"Delete account"_s); }
inline QString deleteAccountTitle() { return tr2(u"Удалить аккаунт навсегда?"_s, u"Delete your account?"_s); }

// The work group's rows.
inline QString verification(bool ru) { return pick(ru, u"Проверка бизнеса"_s, u"Business verification"_s); }
// myPage speaks to a person who works alone, salonPage to someone with a salon; the caller chooses
// between them.
inline QString myPage(bool ru) { return pick(ru, u"Моя страница для клиентов"_s, u"My page for clients"_s); }
inline QString salonPage(bool ru) { return pick(ru, u"Страница салона для клиентов"_s, u"Salon page for clients"_s); }
inline QString branches(bool ru) { return pick(ru, u"Филиалы"_s, u"Branches"_s); }
inline QString services(bool ru) { return pick(ru, u"Услуги и цены"_s, u"Services and prices"_s); }
inline QString hours(bool ru) { return pick(ru, u"Рабочие часы"_s, u"Working hours"_s); }
inline QString myWorks(bool ru) { return pick(ru, u"Мои работы"_s, u"My works"_s); }
inline QString team(bool ru) { return pick(ru, u"Команда"_s, u"Team"_s); }
inline QString payroll(bool ru) { return pick(ru, u"Расчёт зарплаты"_s, u"Payroll"_s); }
inline QString myPay(bool ru) { return pick(ru, u"Моя зарплата"_s, u"My pay"_s); }

// The name sheet.
inline QString yourName() { return tr2(u"Как вас зовут?"_s, u"Your name"_s); }
// Labels the single field of the sheet, while yourName() is the question above it. First and last
// name are entered together.
inline QString fullName() { return tr2(u"Имя и фамилия"_s, u"Full name"_s); }
inline QString save() { return tr2(u"Сохранить"_s, u"Save"_s); }
// The name is joined on and not passed through arg, so one that contains a placeholder stays as
// typed: "A%1" gives "Name saved: A%1".
inline QString nameSaved(const QString& name) { return tr2(u"Имя сохранено"_s, u"Name saved"_s) + u": "_s + name; }
// Shown when the field holds nothing after trimming; the text says outright that the old name was
// not replaced.
inline QString nameEmpty() { return tr2(u"Имя не сохранено: поле было пустым"_s, u"Name not saved: the field was empty"_s); }

// Account deletion.
inline QString deletionMessageDirector(bool ru)
{
    // A director's salon goes together with the profile, so the warning must name both.
    return pick(ru, u"Удалятся ваш профиль и ваш салон со всеми записями, сотрудниками и отчётами."_s,
                u"Your profile and your salon with all its data will be deleted."_s);
}
inline QString deletionMessageOther(bool ru)
{
    // Here only the profile and the sign-in go. The Russian text also quotes the label that stays
    // in the salons' records, so a change of that label has to be repeated here.
    return pick(ru, u"Удалятся ваш профиль и вход. В записях салонов останется «Удалённый аккаунт»."_s,
                u"Your profile and sign-in will be deleted."_s);
}
inline QString codeTitle() { return tr2(u"Код подтверждения"_s, u"Confirmation code"_s); }
inline QString accountCodeMessage()
{
    // States that a code has been sent, so it fits only after a successful request:
    // ProfileScreen::confirmDeletion uses it when the answer says sent. It also warns that there
    // is no way back, unlike profileCodeMessage().
    return tr2(u"Мы отправили код на почту аккаунта. После этого шага вернуть аккаунт нельзя."_s,
               u"We emailed a code to your account. This can't be undone."_s);
}
inline QString deleteForever() { return tr2(u"Удалить навсегда"_s, u"Delete forever"_s); }
inline QString code() { return tr2(u"Код"_s, u"Code"_s); }
inline QString testCode(const QString& code) { return tr2(u"Тестовый код"_s, u"Test code"_s) + u": "_s + code; }
inline QString wrongCode(bool ru)
{
    // One text covers both a mistyped and an outdated code, and asks for another try in either
    // case.
    return pick(ru, u"Неверный или устаревший код. Попробуйте ещё раз."_s, u"Wrong or expired code. Try again."_s);
}
inline QString transferFirst(bool ru)
{
    // Sends the reader to the Team section by name, so it has to change together with team() if
    // that row is ever renamed.
    return pick(ru, u"В бизнесе есть сотрудники. Сначала передайте его в разделе «Команда»."_s,
                u"Your business has staff. Transfer it in Team first."_s);
}
inline QString deletionFailed(bool ru)
{
    // Blames the connection, so it suits failures without a more exact reason; wrongCode and
    // transferFirst cover two that have one.
    return pick(ru, u"Не удалось удалить аккаунт. Проверьте интернет."_s,
                u"Could not delete the account. Check your connection."_s);
}

// ---- favourites

inline QString favorites() { return tr2(u"Избранное"_s, u"Favorites"_s); }
inline QString nothingYet() { return tr2(u"Пока пусто"_s, u"Nothing yet"_s); }
inline QString favoritesHint()
{
    // The heart in the text stands for the mark to tap on a card; if that mark changes, both
    // translations must follow.
    return tr2(u"Нажмите ♡ на карточке мастера, чтобы сохранить его здесь."_s, u"Tap ♡ on a card to save it."_s);
}

// ---- the work section

inline QString work() { return tr2(u"Работа"_s, u"Work"_s); }
inline QString provideServices() { return tr2(u"Вы оказываете услуги?"_s, u"Do you provide services?"_s); }
inline QString provideServicesText()
{
    // Adjacent literals are joined by the compiler before the suffix applies, so _s stands only
    // after the last piece. The space at the end of a piece keeps the words on either side of the
    // break apart.
    return tr2(u"Салон красоты, студия, частный мастер — откройте свой кабинет: календарь, записи, свободные окна и "
               u"команда. Если вы работаете у кого-то, попросите руководителя пригласить вас по номеру."_s,
               u"A beauty salon, a studio, a private master: open your workspace, or ask your manager to invite "
               u"your number."_s);
}
inline QString openWorkspace() { return tr2(u"Открыть свой кабинет"_s, u"Open my workspace"_s); }
inline QString applicationFailed() { return tr2(u"Не получилось. Проверьте связь с сервером."_s, u"Failed. Check the server."_s); }
// Has the same words as clientBadge(), and workMode() the same as work(), but they are separate
// functions: rewording one leaves the other as it is.
inline QString clientMode() { return tr2(u"Клиент"_s, u"Client"_s); }
inline QString workMode() { return tr2(u"Работа"_s, u"Work"_s); }

inline QString youOwnIt(bool ru) { return pick(ru, u"Вы владелец"_s, u"You own it"_s); }
inline QString manager(bool ru) { return pick(ru, u"Управляющий"_s, u"Manager"_s); }
inline QString administrator(bool ru) { return pick(ru, u"Администратор"_s, u"Administrator"_s); }
// In Russian the caller's word is returned unchanged, even if it is empty; in English the word is
// ignored. With "Колорист" the results are "Колорист" and "Specialist".
inline QString specialist(bool ru, const QString& word) { return ru ? word : u"Specialist"_s; }
inline QString master(bool ru) { return pick(ru, u"Мастер"_s, u"Master"_s); }
inline QString myBusiness(bool ru) { return pick(ru, u"Мой бизнес"_s, u"My business"_s); }

// ---- business verification

inline QString verificationTitle() { return tr2(u"Проверка бизнеса"_s, u"Verification"_s); }
inline QString verified()
{
    // The counterpart of notVerified(): together they tell the owner what verification changes,
    // namely being found by clients and being booked online.
    return tr2(u"Бизнес подтверждён. Салоны видны клиентам и принимают онлайн-записи."_s,
               u"Verified: clients can find and book you."_s);
}
inline QString notVerified()
{
    // The Russian text promises that team, services and schedule can be prepared before
    // verification; keep it in step with what an unverified business may really do.
    return tr2(u"Пока бизнес не подтверждён, клиенты не видят его в поиске и не могут записаться онлайн. Команду, "
               u"услуги и расписание можно готовить уже сейчас."_s,
               u"Until verified, clients cannot find or book you."_s);
}
inline QString reviewerNote(const QString& note)
{
    // An empty note would leave a bare "Reviewer note: ", so it makes sense only when there is a
    // note.
    return tr2(u"Комментарий проверки"_s, u"Reviewer note"_s) + u": "_s + note;
}
inline QString application() { return tr2(u"Заявка"_s, u"Application"_s); }
inline QString businessType() { return tr2(u"Вид деятельности"_s, u"Type"_s); }
inline QString legalEntity() { return tr2(u"Юридическое лицо"_s, u"Company"_s); }
inline QString entrepreneur() { return tr2(u"Индивидуальный предприниматель"_s, u"Sole proprietor"_s); }
inline QString independentMaster() { return tr2(u"Независимый мастер"_s, u"Independent master"_s); }
inline QString legalName() { return tr2(u"Название по документам или ФИО"_s, u"Legal name"_s); }
inline QString taxId() { return tr2(u"ИНН"_s, u"Tax id"_s); }
// Begins with a space because it is a suffix: after "Tax id" it gives "Tax id (optional)".
inline QString optionalRequirement() { return tr2(u" (если есть)"_s, u" (optional)"_s); }
inline QString addDocumentPhoto() { return tr2(u"Добавить фото документа"_s, u"Add a photo of the document"_s); }
// Carries the document's name so that several delete actions can be told apart, for example
// "Delete scan.jpg".
inline QString deleteDocument(const QString& name) { return tr2(u"Удалить"_s, u"Delete"_s) + u" "_s + name; }
inline QString documentsNote()
{
    // Tells the user that the last document sends the application without a further step, and who
    // can see the files. Both are promises about behaviour, so a change to either must reach this
    // text.
    return tr2(u"Подойдёт фото документа с телефона. Когда загружен последний документ, заявка сама уходит на "
               u"проверку. Документы видят только владелец, управляющий и проверяющий сотрудник Ulvo."_s,
               u"A phone photo is enough. The last document sends the application by itself. Documents are "
               u"private."_s);
}
inline QString allDocumentsIn()
{
    // Completes documentsNote(): that one announces the automatic sending, this one says that it
    // has happened.
    return tr2(u"Все документы на месте — заявка ушла на проверку. Обычно отвечаем в течение дня."_s,
               u"All documents are in: the application went for review."_s);
}
inline QString submit() { return tr2(u"Отправить на проверку"_s, u"Submit"_s); }

// ---- profiles and work account

inline QString workAccountTitle() { return tr2(u"Профили и работа"_s, u"Profiles and work"_s); }
inline QString invitations() { return tr2(u"Приглашения"_s, u"Invitations"_s); }
// The date comes in as finished text and is not translated here, so the caller must format it for
// the language in force: "5 May" gives "Valid until 5 May".
inline QString validUntil(const QString& date) { return tr2(u"Действует до"_s, u"Valid until"_s) + u" "_s + date; }
inline QString accept() { return tr2(u"Принять"_s, u"Accept"_s); }
inline QString decline() { return tr2(u"Отклонить"_s, u"Decline"_s); }
inline QString myProfiles() { return tr2(u"Мои профили"_s, u"My profiles"_s); }
inline QString client(bool ru) { return pick(ru, u"Клиент"_s, u"Client"_s); }
inline QString restorableUntil(bool ru, const QString& date)
{
    // Here the language is the caller's flag, and the date should be formatted with that same flag
    // or the line mixes two languages.
    return pick(ru, u"Можно восстановить до"_s, u"Can be restored until"_s) + u" "_s + date;
}
// Inside the body the name means the parameter, which hides the function itself.
inline QString reason(bool ru, const QString& reason) { return pick(ru, u"Причина"_s, u"Reason"_s) + u": "_s + reason; }
inline QString created(bool ru, const QString& date) { return pick(ru, u"Создан"_s, u"Created"_s) + u" "_s + date; }
inline QString restore() { return tr2(u"Восстановить"_s, u"Restore"_s); }
inline QString deleteMasterProfile() { return tr2(u"Удалить учётную запись мастера"_s, u"Delete the master profile"_s); }
inline QString deleteBusiness() { return tr2(u"Удалить учётную запись салона"_s, u"Delete the business"_s); }
inline QString createMasterProfile() { return tr2(u"Создать профиль мастера"_s, u"Create a master profile"_s); }
inline QString whereIWork() { return tr2(u"Где я работаю"_s, u"Where I work"_s); }
inline QString noWorkplace(const QString& phone)
{
    // The phone number goes into the middle of the Russian sentence, so the pieces around it carry
    // their own spaces. The whole joined text is the first argument of tr2; the English one says
    // "your number" and does not use the value.
    return tr2(u"Вы пока не работаете ни в одном салоне. Попросите владельца пригласить вас по номеру "_s + phone +
                   u" — приглашение появится здесь. Или откройте свой бизнес в режиме «Работа»."_s,
               u"You do not work anywhere yet. Ask a salon owner to invite your number, or open your own business."_s);
}
inline QString current() { return tr2(u"Сейчас"_s, u"Current"_s); }
inline QString switchTo() { return tr2(u"Перейти"_s, u"Switch"_s); }
inline QString verificationButton() { return tr2(u"Проверка бизнеса"_s, u"Verification"_s); }
inline QString oneAccount()
{
    return tr2(u"Один аккаунт для всего: клиентские записи, работа в нескольких салонах и свой бизнес. Переход между "
               u"салонами не меняет вход."_s,
               u"One account for booking, working in several salons and your own business."_s);
}
inline QString restored() { return tr2(u"Восстановлено"_s, u"Restored"_s); }
inline QString visitsAhead(int count)
{
    // Russian puts the number after a colon and needs no plural forms, so plural gets empty ones
    // and works for English only. arg then fills whichever text was chosen: a count of 1 gives
    // "There is 1 visit ahead. Finish or cancel it."
    return tr2(u"Впереди записи клиентов: %1. Завершите или отмените их."_s,
               plural(count, false, {}, {}, {}, u"There is %1 visit ahead. Finish or cancel it."_s,
                      u"There are %1 visits ahead. Finish or cancel them."_s))
        .arg(count);
}
inline QString masterDeletionPreview(bool ru)
{
    // Says what goes and also what stays, since workplaces and the account outlive the master
    // profile.
    return pick(ru, u"Профиль пропадёт из поиска мастеров вместе с портфолио. Места работы и аккаунт останутся."_s,
                u"The profile leaves the search with its portfolio. Your workplaces and account stay."_s);
}
inline QString businessDeletionPreview(bool ru, const QString& title)
{
    // arg runs on the text already picked, so one call serves both languages; the Russian version
    // brings its own quotation marks around the title.
    return pick(ru, u"«%1» закроется для клиентов. История записей, отзывы и расчёты сохранятся."_s,
                u"%1 closes for clients. Visits, reviews and payouts are kept."_s)
        .arg(title);
}
inline QString teamLosesAccess(bool ru, int members)
{
    // Starts with a space so that it can follow another sentence: 3 members give " The team (3)
    // loses the workplace." Zero would still give a sentence, so leaving it out is up to the
    // caller.
    return pick(ru, u" Сотрудники (%1) потеряют доступ к рабочему месту."_s, u" The team (%1) loses the workplace."_s)
        .arg(members);
}
// After a count of days; "в течение" takes the genitive: 1 дня, 5 дней.
inline QString daysWord(bool ru, int days) { return plural(days, ru, u"дня"_s, u"дней"_s, u"дней"_s, u"day"_s, u"days"_s); }
inline QString restoreWithin(bool ru, int days)
{
    // The first arg fills %1 with the number, the second fills %2 with the word that fits it, so 1
    // gives "within 1 day" and 5 gives "within 5 days". The same ru goes to daysWord to keep
    // sentence and word in one language.
    return pick(ru, u"Восстановить можно в течение %1 %2."_s, u"You can restore it within %1 %2."_s)
        .arg(days)
        .arg(daysWord(ru, days));
}
inline QString deleteProfileTitle() { return tr2(u"Удалить профиль?"_s, u"Delete the profile?"_s); }
inline QString deleteAction() { return tr2(u"Удалить"_s, u"Delete"_s); }
inline QString checkConnection() { return tr2(u"Проверьте интернет и попробуйте снова."_s, u"Check your connection and try again."_s); }
inline QString profileCodeMessage()
{
    // Says nothing about a point of no return, in contrast to accountCodeMessage(), because a
    // deleted profile can be restored for some days.
    return tr2(u"Мы отправили код на почту аккаунта: он подтверждает удаление."_s,
               u"We emailed a code to your account to confirm the deletion."_s);
}
inline QString deletedRestoreWithin(int days)
{
    // tr2 picks the sentence by the language in force, so daysWord is given isRussian too; any
    // other flag could put a Russian word into an English sentence.
    return tr2(u"Удалено. Восстановить можно в течение %1 %2."_s, u"Deleted. You can restore it within %1 %2."_s)
        .arg(days)
        .arg(daysWord(isRussian, days));
}

// ---- the master profile and portfolio

inline QString masterProfileTitle() { return tr2(u"Профиль мастера"_s, u"Master profile"_s); }
inline QString ownershipNote()
{
    // Explains why the profile is edited apart from any salon: it belongs to the person and stays
    // when the workplace changes.
    return tr2(u"Профиль и портфолио принадлежат вам, а не салону: они остаются с вами при смене места работы."_s,
               u"Your profile stays with you when you change salons."_s);
}
inline QString nameForClients() { return tr2(u"Имя для клиентов"_s, u"Name for clients"_s); }
inline QString about() { return tr2(u"О себе"_s, u"About"_s); }
inline QString aboutHint() { return tr2(u"Опыт, техники, чем гордитесь"_s, u"Experience, techniques"_s); }
inline QString speciality() { return tr2(u"Специализация"_s, u"Speciality"_s); }
inline QString commaSeparated() { return tr2(u"Через запятую"_s, u"Comma separated"_s); }
// An example in the form that commaSeparated() asks for; if the separator changes, change both.
inline QString specialityHint() { return tr2(u"Стрижка, окрашивание"_s, u"Haircut, coloring"_s); }
inline QString city() { return tr2(u"Город"_s, u"City"_s); }
inline QString cityHint() { return tr2(u"Бишкек"_s, u"Bishkek"_s); }
inline QString showToClients() { return tr2(u"Показывать клиентам"_s, u"Show to clients"_s); }
inline QString showToClientsNote() { return tr2(u"Профиль виден в поиске специалистов"_s, u"The profile shows up in search"_s); }
inline QString sendForCheck() { return tr2(u"Отправить на проверку"_s, u"Send for a check"_s); }
// The other way out of the form besides sendForCheck(). Each has its own confirmation:
// profileSaved() for the draft, profileSent() for the check.
inline QString saveDraft() { return tr2(u"Сохранить черновик"_s, u"Save the draft"_s); }
inline QString portfolio() { return tr2(u"Портфолио"_s, u"Portfolio"_s); }
inline QString deleteWork() { return tr2(u"Удалить работу"_s, u"Delete the work"_s); }
inline QString hidden() { return tr2(u"Скрыто"_s, u"Hidden"_s); }
inline QString captionForWork() { return tr2(u"Подпись к новой работе"_s, u"Caption for a new work"_s); }
inline QString captionHint() { return tr2(u"Что сделано"_s, u"What was done"_s); }
inline QString clientInPhoto() { return tr2(u"На фото есть клиент"_s, u"A client is in the photo"_s); }
// Reads as the answer to clientInPhoto() and makes sense only when a client can be seen in the
// photo.
inline QString clientAgreed() { return tr2(u"Клиент согласен на публикацию"_s, u"The client agreed"_s); }
inline QString addWorkPhoto() { return tr2(u"Добавить фото работы"_s, u"Add a photo"_s); }
inline QString workAdded() { return tr2(u"Работа добавлена"_s, u"Work added"_s); }
inline QString workDeleted() { return tr2(u"Работа удалена"_s, u"Work deleted"_s); }
inline QString profileSent() { return tr2(u"Профиль отправлен на проверку"_s, u"Sent for a check"_s); }
inline QString profileSaved() { return tr2(u"Профиль сохранён"_s, u"Profile saved"_s); }
// This and the next two say what is still needed in the master profile; each names one field, so
// the user knows where to look.
inline QString enterName(bool ru) { return pick(ru, u"Введите имя для клиентов."_s, u"Enter the name for clients."_s); }
inline QString addSpeciality(bool ru)
{
    return pick(ru, u"Укажите хотя бы одну специализацию."_s, u"Add at least one speciality."_s);
}
inline QString enterCity(bool ru) { return pick(ru, u"Укажите город."_s, u"Enter the city."_s); }

// ---- reviews

inline QString reviewsTitle() { return tr2(u"Отзывы"_s, u"Reviews"_s); }
inline QString noReviewsYet() { return tr2(u"Отзывов пока нет"_s, u"No reviews yet"_s); }
inline QString reviewAfterVisit() { return tr2(u"Оставить отзыв можно после визита."_s, u"Review a visit after it."_s); }
// This and the three below start in lower case because they are fragments for the middle of a
// line, not sentences of their own.
inline QString aboutMaster(bool ru) { return pick(ru, u"о мастере"_s, u"about the master"_s); }
inline QString aboutSalon(bool ru) { return pick(ru, u"о салоне"_s, u"about the salon"_s); }
inline QString anonymously(bool ru) { return pick(ru, u"анонимно"_s, u"anonymous"_s); }
inline QString hiddenByModeration(bool ru) { return pick(ru, u"скрыт модератором"_s, u"hidden by moderation"_s); }
inline QString edit() { return tr2(u"Изменить"_s, u"Edit"_s); }
inline QString review() { return tr2(u"Отзыв"_s, u"Review"_s); }
inline QString reviewHint() { return tr2(u"Как всё прошло?"_s, u"How did it go?"_s); }
inline QString postAnonymously() { return tr2(u"Опубликовать анонимно"_s, u"Post anonymously"_s); }
// Explains what postAnonymously() does for the author: the name is not shown with the review.
inline QString nameHidden() { return tr2(u"Имя не покажем"_s, u"Your name stays hidden"_s); }
inline QString reviewSaved() { return tr2(u"Отзыв сохранён"_s, u"Review saved"_s); }
inline QString deleteReviewTitle() { return tr2(u"Удалить отзыв?"_s, u"Delete the review?"_s); }
inline QString deleteReviewMessage() { return tr2(u"Он исчезнет со страницы места."_s, u"It disappears from the place's page."_s); }
inline QString reviewDeleted() { return tr2(u"Отзыв удалён"_s, u"Review deleted"_s); }
inline QString reviewCount(bool ru, int count)
{
    // Russian uses a label with the number after it and so avoids plural forms: "Отзывов: 5".
    // English builds "1 review" or "5 reviews", with plural choosing the noun, which is why its
    // Russian forms are left empty.
    return ru ? u"Отзывов: %1"_s.arg(count) : u"%1 "_s.arg(count) + plural(count, false, {}, {}, {}, u"review"_s, u"reviews"_s);
}
inline QString aboutMe(bool ru) { return pick(ru, u"Обо мне"_s, u"About me"_s); }
inline QString onlyAboutMe() { return tr2(u"Только обо мне"_s, u"Only about me"_s); }
// Another lower-case fragment, "master: " followed by the name; the name is joined on as it is.
inline QString masterNamed(bool ru, const QString& name) { return pick(ru, u"мастер"_s, u"master"_s) + u": "_s + name; }
// Fills the place of the text when a client has left only a score, so the review does not look cut
// off.
inline QString scoreOnly(bool ru) { return pick(ru, u"Без текста, только оценка."_s, u"No text, only the score."_s); }
inline QString replied(bool ru, const QString& text) { return pick(ru, u"Ответ"_s, u"Reply"_s) + u": "_s + text; }
inline QString noWorkReviews()
{
    // Written for those who receive reviews, unlike reviewAfterVisit(), which speaks to the
    // client. It states the rule for when a review becomes possible: the visit is completed or its
    // time has passed.
    return tr2(u"Отзывов пока нет. Клиент может оставить отзыв после визита: когда запись завершена или её время "
               u"прошло."_s,
               u"No reviews yet. A client can leave one after the visit: once it is completed or its time has "
               u"passed."_s);
}

// ---- notifications and blocked users

inline QString noNotifications() { return tr2(u"Уведомлений нет"_s, u"No notifications"_s); }
inline QString notificationsHint()
{
    // Lists the three events that lead to a notice: a place books, cancels or moves a visit. A new
    // kind of notice would need a mention here.
    return tr2(u"Здесь появится, если место запишет вас, отменит или перенесёт визит."_s,
               u"You will see here when a place books, cancels or moves your visit."_s);
}
inline QString nobodyBlocked() { return tr2(u"Никто не заблокирован"_s, u"Nobody is blocked"_s); }
inline QString blockHint()
{
    // Blocking starts elsewhere, so the text names the places: a place's page, a chat or a review.
    return tr2(u"Заблокировать можно на странице места, в чате или у отзыва."_s,
               u"You can block from a place's page, a chat or a review."_s);
}
inline QString unblock() { return tr2(u"Разблокировать"_s, u"Unblock"_s); }

} // namespace txt::profile
