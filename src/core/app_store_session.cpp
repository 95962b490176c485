/*
 * Starts, updates and ends the user's session, and keeps its stored copy in step. applySession
 * builds the account from a sign-in reply, and applyAccess later refreshes its role and rights;
 * both store it through saveAccount. Each start and end raises m_epoch, which lets operations that
 * were suspended meanwhile notice that their session is over. A forced sign-out keeps the offline
 * queues under their owner's number, and the next applySession either leaves them to that owner or
 * drops them.
 */
#include "core/app_store.h"

#include "core/app_store_background.h"
#include "core/json_read.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// No map and an empty map differ: nullopt means the server sent no map at all.
std::optional<QHash<QString, bool>> permissionsIn(const QJsonObject& o)
{
    const QJsonValue v = o.value("permissions"_L1);
    if (!v.isObject())
        return std::nullopt;
    QHash<QString, bool> out;
    const QJsonObject map = v.toObject();
    // A value that is not a boolean is stored as false, not skipped. So "reports": 1 becomes a
    // refusal, which in can() outweighs even a director's role.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out.insert(it.key(), it->isBool() && it->toBool());
    return out;
}

// An empty string still counts as a value; only a missing or non-text one gives nullopt.
std::optional<QString> textIn(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace

void AppStore::applySession(const QJsonObject& reply, const QString& formName)
{
    // Everything required is checked before anything is applied.
    const QJsonValue userValue = reply.value("user"_L1);
    if (!userValue.isObject())
        throw JsonShapeError(u"session reply without a user"_s);
    const QJsonObject user = userValue.toObject();
    const QString phone = jr::requiredText(user, "phone"_L1);
    const QString token = jr::requiredText(reply, "token"_L1);

    // Raised before the new account is set, so that work begun under the earlier session no longer
    // matches.
    bumpEpoch();
    // Queues left behind by a forced sign-out belong to that account alone: another account
    // drops them, and is told what was not sent.
    if (const auto owner = m_prefs->text(Keys::pendingOwner)) {
        if (*owner != digitsOf(phone)) {
            // Counted before the queues are removed, since the notice needs the numbers.
            const UnsentWork dropped = unsentWork();
            removeQueues();
            if (dropped.total() > 0)
                postNotice(AppNotice(NoticeKind::warning, u"cloud_off"_s, tr2(u"Не отправлено"_s, u"Not sent"_s),
                                     tr2(u"Вошёл другой аккаунт, поэтому не отправится то, что ждало отправки от прежнего: "_s,
                                         u"Another account signed in, so what the previous one had waiting will not be sent: "_s) +
                                         unsentWorkText(dropped, m_isRussian) + u'.'));
        }
        // For the same account only the mark goes, and its queues stay to be sent.
        m_prefs->remove(Keys::pendingOwner);
    }

    m_needsProfile = jr::truth(user, "needsProfile"_L1);
    m_workAccess = textIn(user, "workAccess"_L1);
    m_permissions = permissionsIn(user);

    Account account;
    account.phone = phone;
    const auto name = textIn(user, "name"_L1);
    // The name typed in the form is used when the reply has none or an empty one.
    account.name = name && !name->isEmpty() ? *name : formName;
    account.token = token;
    account.role = salonRoleFrom(user.value("salonRole"_L1));
    account.salonId = textIn(user, "providerId"_L1);
    // Anyone with a role starts in work mode.
    account.workMode = account.role.has_value();
    m_account = account;
    m_api->setToken(token);

    saveAccount();
    // Another account: everything it sees is new.
    notify(anyStateChange);
    sync();
}

// Returns what changed without notifying; the caller has to pass it to notify().
Changes AppStore::applyAccess(const QJsonObject& me)
{
    if (!m_account)
        return {};
    Changes changes;
    const Account before = *m_account;
    m_account->role = salonRoleFrom(me.value("salonRole"_L1));
    m_account->salonId = textIn(me, "providerId"_L1);
    if (const auto name = textIn(me, "name"_L1); name && !name->isEmpty())
        m_account->name = *name;
    // Work mode can't outlast the role. Gaining a role does not switch it on.
    if (!m_account->role)
        m_account->workMode = false;
    const bool needsProfile = jr::truth(me, "needsProfile"_L1);
    if (*m_account != before || needsProfile != m_needsProfile)
        changes |= Change::session | Change::rights;
    m_needsProfile = needsProfile;
    auto workAccess = textIn(me, "workAccess"_L1);
    auto permissions = permissionsIn(me);
    // Compared before the moves below overwrite the old values. If only a permission changed, the
    // result is rights without session.
    if (workAccess != m_workAccess || permissions != m_permissions)
        changes |= Change::rights;
    m_workAccess = std::move(workAccess);
    m_permissions = std::move(permissions);
    // Written only when it changed: every pass brings the same reply.
    if (*m_account != before)
        saveAccount();
    if (changes)
        stateChanged();
    return changes;
}

void AppStore::saveAccount()
{
    if (!m_account)
        return;
    if (m_account->token)
        m_secure->postWrite(m_tokenEntry, *m_account->token);
    QJsonObject json = m_account->toJson();
    // The token goes to the secure store only, so it is taken out of the JSON before that reaches
    // the preferences.
    json.remove("token"_L1);
    m_prefs->setText(Keys::account, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    m_prefs->setText(Keys::accountServer, m_api->origin());
}

void AppStore::signOut()
{
    clearSession(false);
    notify(anyStateChange);
}

// The server ended the session (401). The offline queues stay, marked with the account, for
// the same account's next sign-in.
void AppStore::signOutForced()
{
    // Read first, because clearSession resets the account.
    const QString owner = m_account ? digitsOf(m_account->phone) : QString();
    clearSession(true);
    if (!pendingBookings().isEmpty() || !pendingActions().isEmpty())
        m_prefs->setText(Keys::pendingOwner, owner);
    else
        removeQueues();
    notify(anyStateChange);
}

void AppStore::removeQueues()
{
    m_prefs->remove(Keys::pendingBookings);
    m_prefs->remove(Keys::pendingActions);
    m_prefs->remove(Keys::sentMessages);
}

// The background cache holds its own copy of the epoch, and the two must change together.
void AppStore::bumpEpoch()
{
    ++m_epoch;
    m_background->cache->epoch = m_epoch;
}

void AppStore::clearSession(bool keepQueues)
{
    // Comes first, so that operations still suspended see a new epoch once they resume.
    bumpEpoch();
    stateChanged();
    removeStateCache();
    // A chosen sign-out discards unsent work along with its owner mark. A forced one keeps the
    // queues, and signOutForced then decides on them.
    if (!keepQueues) {
        removeQueues();
        m_prefs->remove(Keys::pendingOwner);
    }
    m_chats.clear();
    m_unreadChats.clear();
    // The drafts go with the account: a write still waiting is dropped with them.
    if (m_draftsTimer)
        m_draftsTimer->stop();
    m_chatDrafts = {};
    m_prefs->remove(Keys::chatDrafts);
    m_account.reset();
    m_needsProfile = false;
    m_workAccess.reset();
    m_api->setToken(std::nullopt);
    m_prefs->remove(Keys::account);
    m_prefs->remove(Keys::accountServer);
    m_secure->postRemove(m_tokenEntry);
    setChosenBranch(std::nullopt);

    // The previous account's private data leaves memory too; the public catalogue stays.
    m_bookings.clear();
    m_payrolls.clear();
    m_permissions.reset();
    m_platformMe.reset();
    m_clientNotices.clear();
    m_hiddenChats.clear();
    m_notices.clear();
    m_noticeTimer.reset();
    m_lastMessageIds.clear();
    m_ownChanges.clear();
    m_stateMemo = {};
}
