// Signing in, registering, the profile name and deleting the account.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/json_read.h"
#include "core/store_keys.h"


using namespace Qt::StringLiterals;

namespace {

std::optional<QString> textValue(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace

bool AppStore::debugCodesEnabled() const
{
    return m_prefs->whole(Keys::devDebugCodes).value_or(0) == 1;
}

QCoro::Task<bool> AppStore::appleOn()
{
    try {
        const QJsonObject reply = co_await m_api->authOptions();
        const QJsonValue apple = reply.value("apple"_L1);
        co_return !apple.isUndefined() && !apple.isNull();
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<std::optional<BrowserSignIn>> AppStore::startBrowserSignIn()
{
    QJsonObject reply;
    try {
        reply = co_await m_api->startConnect();
    } catch (...) {
        co_return std::nullopt;
    }
    const auto id = textValue(reply, "id"_L1);
    const auto secret = textValue(reply, "secret"_L1);
    const auto url = textValue(reply, "url"_L1);
    if (!id || !secret || !url)
        co_return std::nullopt;
    // The browser opens only a secure page; plain http only beside a loopback http API.
    const QUrl page(*url, QUrl::StrictMode);
    if (!page.isValid() || page.host().isEmpty())
        co_return std::nullopt;
    const QString scheme = page.scheme().toLower();
    const QUrl apiBase(m_api->baseUrl().trimmed(), QUrl::StrictMode);
    const bool loopbackApi = apiBase.scheme().toLower() == u"http" && Api::isAcceptableBase(apiBase);
    if (scheme != u"https" && !(scheme == u"http" && loopbackApi))
        co_return std::nullopt;
    co_return BrowserSignIn{*id, *secret, *url};
}

QCoro::Task<std::optional<bool>> AppStore::checkBrowserSignIn(QString id, QString secret)
{
    const quint64 epoch = m_epoch;
    QJsonObject reply;
    try {
        reply = co_await m_api->pollConnect(id, secret);
    } catch (const ApiError&) {
        co_return std::nullopt;
    } catch (...) {
        co_return false;
    }
    const QJsonValue token = reply.value("token"_L1);
    if (epoch != m_epoch || token.isUndefined() || token.isNull())
        co_return false;
    try {
        applySession(reply, QString());
    } catch (const JsonShapeError&) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<EmailCodeResult> AppStore::requestEmailCode(QString email)
{
    const QString address = email.trimmed().toLower();
    QJsonObject reply;
    try {
        reply = co_await m_api->requestEmailCode(address);
    } catch (const ApiError& e) {
        co_return EmailCodeResult{std::nullopt, e.code.value_or(u"failed"_s)};
    } catch (...) {
        co_return EmailCodeResult{std::nullopt, ops::offline()};
    }
    EmailCodeResult out;
    if (debugCodesEnabled())
        out.debugCode = textValue(reply, "debugCode"_L1);
    co_return out;
}

QCoro::Task<EmailSignInResult> AppStore::signInWithEmail(QString email, QString code)
{
    const quint64 epoch = m_epoch;
    QJsonObject reply;
    try {
        reply = co_await m_api->signInWithEmail(email.trimmed().toLower(), code.trimmed());
    } catch (const ApiError& e) {
        co_return EmailSignInResult{e.code.value_or(u"failed"_s), std::nullopt};
    } catch (...) {
        co_return EmailSignInResult{ops::offline(), std::nullopt};
    }
    if (epoch != m_epoch)
        co_return EmailSignInResult{ops::offline(), std::nullopt};
    const QJsonValue token = reply.value("token"_L1);
    if (!token.isUndefined() && !token.isNull()) {
        try {
            applySession(reply, QString());
        } catch (const JsonShapeError&) {
            co_return EmailSignInResult{ops::offline(), std::nullopt};
        }
        co_return EmailSignInResult{};
    }
    const QJsonValue ticket = reply.value("linkTicket"_L1);
    if (ticket.isString() && !ticket.toString().isEmpty())
        co_return EmailSignInResult{std::nullopt, ticket.toString()};
    if (!ticket.isUndefined() && !ticket.isNull() && !ticket.isString())
        co_return EmailSignInResult{ops::offline(), std::nullopt};
    co_return EmailSignInResult{u"failed"_s, std::nullopt};
}

QCoro::Task<std::optional<QString>> AppStore::registerAccount(QString ticket, QString name, QString phone)
{
    const quint64 epoch = m_epoch;
    const QString trimmed = name.trimmed();
    QJsonObject reply;
    try {
        reply = co_await m_api->registerAccount(ticket, trimmed, phone);
    } catch (const ApiError& e) {
        co_return e.code.value_or(u"failed"_s);
    } catch (...) {
        co_return ops::offline();
    }
    if (epoch != m_epoch)
        co_return ops::offline();
    try {
        applySession(reply, trimmed);
    } catch (const JsonShapeError&) {
        co_return ops::offline();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> AppStore::completeProfile(QString name)
{
    const quint64 epoch = m_epoch;
    QJsonObject reply;
    std::optional<QString> replyName;
    try {
        reply = co_await m_api->updateName(name);
        replyName = jr::textOrNull(reply, "name"_L1);
    } catch (...) {
        co_return false;
    }
    if (epoch != m_epoch || !m_account)
        co_return false;
    m_account->name = replyName.value_or(name);
    saveAccount();
    m_needsProfile = jr::truth(reply, "needsProfile"_L1);
    notify(Change::session);
    co_return !m_needsProfile;
}

QCoro::Task<void> AppStore::updateName(QString name)
{
    const QString trimmed = name.trimmed();
    if (!m_account || trimmed.isEmpty())
        co_return;
    m_account->name = trimmed;
    saveAccount();
    notify(Change::session);
    // The local name stays whatever the server says; the next access refresh brings its name.
    try {
        co_await m_api->updateName(trimmed);
    } catch (...) {
    }
}

QCoro::Task<DeletionCodeResult> AppStore::requestDeletionCode()
{
    if (!m_account || m_account->phone.isEmpty())
        co_return DeletionCodeResult{};
    QJsonObject reply;
    try {
        reply = co_await m_api->requestDeletionCode(m_account->phone);
    } catch (const ApiError& e) {
        co_return DeletionCodeResult{std::nullopt, e.code == u"no_email"_s, false};
    } catch (...) {
        co_return DeletionCodeResult{};
    }
    DeletionCodeResult out;
    out.sent = true;
    if (debugCodesEnabled())
        out.debugCode = textValue(reply, "debugCode"_L1);
    co_return out;
}

QCoro::Task<std::optional<QString>> AppStore::deleteAccount(QString code)
{
    const quint64 epoch = m_epoch;
    try {
        co_await m_api->deleteAccount(code);
    } catch (const ApiError& e) {
        co_return e.code.value_or(ops::offline());
    } catch (...) {
        co_return ops::offline();
    }
    // Under another session the deleted account is already gone from here.
    if (epoch == m_epoch)
        signOut();
    co_return std::nullopt;
}

QCoro::Task<void> AppStore::refreshAccess()
{
    co_await loadPlatformMe();
    co_await sync();
}

// ---- the account facade ----

QCoro::Task<bool> AccountOps::appleOn() const
{
    return m_store.appleOn();
}

QCoro::Task<std::optional<BrowserSignIn>> AccountOps::startBrowserSignIn() const
{
    return m_store.startBrowserSignIn();
}

QCoro::Task<std::optional<bool>> AccountOps::checkBrowserSignIn(QString id, QString secret) const
{
    return m_store.checkBrowserSignIn(std::move(id), std::move(secret));
}

QCoro::Task<EmailCodeResult> AccountOps::requestEmailCode(QString email) const
{
    return m_store.requestEmailCode(std::move(email));
}

QCoro::Task<EmailSignInResult> AccountOps::signInWithEmail(QString email, QString code) const
{
    return m_store.signInWithEmail(std::move(email), std::move(code));
}

QCoro::Task<std::optional<QString>> AccountOps::registerAccount(QString ticket, QString name, QString phone) const
{
    return m_store.registerAccount(std::move(ticket), std::move(name), std::move(phone));
}

QCoro::Task<bool> AccountOps::completeProfile(QString name) const
{
    return m_store.completeProfile(std::move(name));
}

QCoro::Task<void> AccountOps::updateName(QString name) const
{
    return m_store.updateName(std::move(name));
}

QCoro::Task<DeletionCodeResult> AccountOps::requestDeletionCode() const
{
    return m_store.requestDeletionCode();
}

QCoro::Task<std::optional<QString>> AccountOps::deleteAccount(QString code) const
{
    return m_store.deleteAccount(std::move(code));
}

QCoro::Task<void> AccountOps::refreshAccess() const
{
    return m_store.refreshAccess();
}

QCoro::Task<bool> AccountOps::openBusiness(QJsonObject application) const
{
    return m_store.openBusiness(std::move(application));
}
