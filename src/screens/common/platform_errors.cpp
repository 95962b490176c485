/*
 * Turns error codes and status words into sentences or titles in Russian or English, and status
 * words into badge colours. Each wording sits in a constant table that is built on first use and
 * keyed by the exact code. The two error functions lean on each other: the full one tries its own
 * table and then falls back to the short one, while the short one hands a single code,
 * "offline_mode", to the full one. The status and role functions look up one table and use a fixed
 * fallback for unknown words. Apart from the theme colours, results depend on the arguments alone.
 */
#include "screens/common/platform_errors.h"

#include "kit/ds.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace {

// One meaning in both languages, so a table row can't have one without the other.
struct Words {
    QString ru;
    QString en;
    QString in(bool isRussian) const { return isRussian ? ru : en; }
};

using Table = QHash<QString, Words>;

// These rows are reached from both error functions. A code that needs its own sentence in either
// case belongs here; one that should read as a general failure in platformErrorText goes only into
// fullTable.
const Table& shortTable()
{
    static const Table table{
        {u"forbidden"_s, {u"Недостаточно прав."_s, u"Not allowed."_s}},
        {u"blocked"_s, {u"Переписка и запись здесь недоступны."_s, u"Messages and booking aren't available here."_s}},
        {u"already_reported"_s, {u"Вы уже пожаловались на это."_s, u"You have already reported this."_s}},
        {u"objectionable_content"_s,
         {u"Уберите оскорбительные слова и попробуйте снова."_s, u"Please remove abusive words and try again."_s}},
        {u"documents_missing"_s, {u"Загрузите все обязательные документы."_s, u"Upload every required document."_s}},
        {u"profile_type_required"_s, {u"Выберите вид деятельности."_s, u"Choose the type of business."_s}},
        {u"unsupported_document_type"_s, {u"Подходят PDF, JPG или PNG."_s, u"PDF, JPG or PNG only."_s}},
        {u"document_too_large"_s, {u"Файл больше 10 МБ."_s, u"The file is over 10 MB."_s}},
        {u"invitation_expired"_s,
         {u"Срок приглашения истёк. Попросите прислать новое."_s, u"The invitation has expired."_s}},
        {u"invitation_accepted"_s, {u"Приглашение уже принято."_s, u"Already accepted."_s}},
        {u"promo_not_found"_s, {u"Такого промокода нет."_s, u"No such promo code."_s}},
        {u"promo_inactive"_s, {u"Промокод сейчас не действует."_s, u"The code is not active."_s}},
        {u"promo_expired"_s, {u"Срок промокода истёк."_s, u"The code has expired."_s}},
        {u"promo_not_started"_s, {u"Промокод ещё не начал действовать."_s, u"The code has not started yet."_s}},
        {u"promo_not_applicable"_s, {u"Промокод не подходит."_s, u"The code does not apply."_s}},
        {u"promo_limit_reached"_s, {u"Промокод закончился."_s, u"The code is used up."_s}},
        {u"promo_already_used"_s, {u"Вы уже использовали этот промокод."_s, u"You have used this code."_s}},
    };
    return table;
}

// This table is searched first by platformErrorTextFull, so a code present in both tables gets the
// wording from here. For "already_reported" the full text in English is "Already reported.", the
// short one "You have already reported this."
const Table& fullTable()
{
    static const Table table{
        {u"already_reported"_s, {u"Вы уже пожаловались на это."_s, u"Already reported."_s}},
        {u"profile_deleted"_s,
         {u"Профиль удалён. Его можно восстановить в разделе «Мои профили»."_s,
          u"The profile is deleted. Restore it in My profiles."_s}},
        {u"restore_expired"_s, {u"Срок восстановления закончился."_s, u"The restore period is over."_s}},
        {u"already_submitted"_s, {u"Профиль уже на проверке."_s, u"The profile is already being checked."_s}},
        {u"already_approved"_s, {u"Профиль уже подтверждён."_s, u"The profile is already approved."_s}},
        {u"profile_suspended"_s,
         {u"Профиль приостановлен администратором."_s, u"The profile is suspended by the admin."_s}},
        {u"categories_required"_s, {u"Укажите хотя бы одну специализацию."_s, u"Add at least one speciality."_s}},
        {u"city_required"_s, {u"Укажите город."_s, u"Enter the city."_s}},
        {u"client_consent_required"_s,
         {u"Отметьте согласие клиента или уберите отметку «на фото есть клиент»."_s, u"Mark the client's consent."_s}},
        {u"portfolio_full"_s, {u"В портфолио уже 60 работ."_s, u"The portfolio is full."_s}},
        {u"branch_has_history"_s,
         {u"У филиала есть история (записи, отзывы, сотрудники). Его можно только закрыть в архив."_s,
          u"The branch has history; archive it."_s}},
        {u"main_salon"_s, {u"Главный салон нельзя закрыть или удалить."_s, u"The main salon stays."_s}},
        {u"has_future_bookings"_s,
         {u"Есть будущие записи. Перенесите или отмените их."_s, u"There are upcoming visits."_s}},
        {u"last_owner"_s, {u"У организации должен остаться владелец."_s, u"The owner stays."_s}},
        {u"offline_mode"_s,
         {u"Это работает только с сервером Ulvo. Сейчас приложение работает на данных этого устройства."_s,
          u"This needs the Ulvo server."_s}},
    };
    return table;
}

// The row of the error's code in a table, if it has one.
const Words* rowOf(const Table& table, const CallError& error)
{
    // A code counts only when the call was refused; without this test an empty code would be
    // dereferenced below.
    if (!error.refused || !error.code)
        return nullptr;
    const auto found = table.constFind(*error.code);
    // The pointer leads into the table itself. It stays valid because both tables are static and
    // never change after they are built.
    return found == table.constEnd() ? nullptr : &*found;
}

QString titleIn(const Table& table, const QString& key, bool isRussian, const Words& otherwise)
{
    // The fallback is a whole row, so it follows the language just as a found row does.
    return table.value(key, otherwise).in(isRussian);
}

} // namespace

QString platformErrorText(const CallError& error, bool isRussian)
{
    // This must come before the short lookup, which has no such row and would give the general
    // failure text. The row has to stay in fullTable: without it, platformErrorTextFull would call
    // back here and the two would never end. An empty code simply compares unequal.
    if (error.refused && error.code == u"offline_mode")
        return platformErrorTextFull(error, isRussian);
    if (error.refused && error.code) {
        // For example, "main_salon" is not in the short table, so here it reads "Something went
        // wrong.", while platformErrorTextFull gives "The main salon stays."
        if (const Words* row = rowOf(shortTable(), error))
            return row->in(isRussian);
        return isRussian ? u"Не удалось. Попробуйте ещё раз."_s : u"Something went wrong."_s;
    }
    // Reached when the call was not refused, even if it carries a code, or when a refusal has no
    // code.
    return isRussian ? u"Нет связи с сервером. Это доступно только при подключении к серверу Ulvo."_s
                     : u"No connection to the Ulvo server."_s;
}

QString platformErrorTextFull(const CallError& error, bool isRussian)
{
    // "promo_expired" has no row in the full table, so it goes on to the short one and reads "The
    // code has expired."
    if (const Words* row = rowOf(fullTable(), error))
        return row->in(isRussian);
    return platformErrorText(error, isRussian);
}

QString verificationTitle(const QString& status, bool isRussian)
{
    static const Table table{
        {u"not_submitted"_s, {u"Не подана"_s, u"Not submitted"_s}},
        {u"draft"_s, {u"Черновик"_s, u"Draft"_s}},
        {u"pending_review"_s, {u"На проверке"_s, u"Pending review"_s}},
        {u"under_review"_s, {u"Проверяется"_s, u"Under review"_s}},
        {u"approved"_s, {u"Подтверждён"_s, u"Approved"_s}},
        {u"rejected"_s, {u"Отклонена"_s, u"Rejected"_s}},
        {u"needs_correction"_s, {u"Нужны исправления"_s, u"Needs correction"_s}},
        {u"suspended"_s, {u"Приостановлен"_s, u"Suspended"_s}},
    };
    // The fallback covers every word without a row, an empty status included, so a new state needs
    // its own row or it will read as expired.
    return titleIn(table, status, isRussian, {u"Истекла"_s, u"Expired"_s});
}

QString profileStatusTitle(const QString& status, bool isRussian)
{
    // Only words that differ from the verification titles, or are missing there, need a row.
    // "rejected" is in both because the Russian ending changes; "suspended" has no row here and
    // gets its title from verificationTitle.
    static const Table table{
        {u"active"_s, {u"Активен"_s, u"Active"_s}},
        {u"deleted"_s, {u"Удалён"_s, u"Deleted"_s}},
        {u"pending"_s, {u"На проверке"_s, u"Pending review"_s}},
        {u"rejected"_s, {u"Отклонён"_s, u"Rejected"_s}},
    };
    const auto found = table.constFind(status);
    return found == table.constEnd() ? verificationTitle(status, isRussian) : found->in(isRussian);
}

QColor profileStatusColor(const QString& status)
{
    // Both vocabularies meet here, the profile states and the verification states, since
    // profileStatusTitle can show either. A new state has to be added to the titles and to this
    // choice.
    if (status == u"active" || status == u"approved")
        return DS::green();
    if (status == u"rejected" || status == u"suspended" || status == u"deleted")
        return DS::red();
    if (status == u"draft" || status == u"not_submitted")
        return DS::blue();
    // States still in progress end here, such as "pending", "under_review" and "needs_correction",
    // and so does any unknown word, which profileStatusTitle shows as "Expired".
    return DS::orange();
}

QString roleTitle(const QString& role, bool isRussian)
{
    static const Table table{
        {u"owner"_s, {u"Владелец"_s, u"Owner"_s}},
        {u"manager"_s, {u"Управляющий"_s, u"Manager"_s}},
        {u"branch_admin"_s, {u"Администратор филиала"_s, u"Branch admin"_s}},
    };
    // "master" needs no row, because the fallback already gives that title.
    return titleIn(table, role, isRussian, {u"Мастер"_s, u"Master"_s});
}
