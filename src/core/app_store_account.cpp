// Signing in, registering, the profile name and deleting the account.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/json_read.h"
#include "core/store_keys.h"


using namespace Qt::StringLiterals;

namespace {

// A missing key and a value of another type both give nullopt, because an absent key reads as
// Undefined and fails isString. An empty string still counts as a value, so callers that need text
// in it must check for themselves.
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
    // Only the exact value 1 turns this on; an unset preference counts as 0. It decides whether
    // requestEmailCode and requestDeletionCode pass on the reply's debugCode.
    return m_prefs->whole(Keys::devDebugCodes).value_or(0) == 1;
}

// Any failure of the request gives the same answer as a server that offers no Apple sign-in, so
// callers have no exception to handle.
QCoro::Task<bool> StoreOps::appleOn(AppStore& store)
{
    try {
        const QJsonObject reply = co_await store.m_api->authOptions();
        const QJsonValue apple = reply.value("apple"_L1);
        // Presence alone decides: an empty object under the key counts as on, while a null or an
        // absent key counts as off.
        co_return !apple.isUndefined() && !apple.isNull();
    } catch (...) {
    }
    co_return false;
}

// The first half of the browser sign-in: the id and secret returned here are what
// checkBrowserSignIn polls with, and the url is the page to open. A failed request, a missing
// field and an unacceptable page all end in nullopt.
QCoro::Task<std::optional<BrowserSignIn>> StoreOps::startBrowserSignIn(AppStore& store)
{
    QJsonObject reply;
    try {
        reply = co_await store.m_api->startConnect();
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
    // Strict parsing repairs nothing, and the host is asked for separately because an address such
    // as "https:page" has a scheme but names no server.
    if (!page.isValid() || page.host().isEmpty())
        co_return std::nullopt;
    const QString scheme = page.scheme().toLower();
    const QUrl apiBase(store.m_api->baseUrl().trimmed(), QUrl::StrictMode);
    // Both sides must be http for the exception to hold: with an https API base this is false, and
    // an http page is turned down.
    const bool loopbackApi = apiBase.scheme().toLower() == u"http" && Api::isAcceptableBase(apiBase);
    if (scheme != u"https" && !(scheme == u"http" && loopbackApi))
        co_return std::nullopt;
    co_return BrowserSignIn{*id, *secret, *url};
}

// True means the session was applied. Nullopt means the poll ended in an ApiError. False covers
// the rest: no token in the reply yet, another kind of failure, a session that changed meanwhile,
// or a reply that applySession could not read.
QCoro::Task<std::optional<bool>> StoreOps::checkBrowserSignIn(AppStore& store, QString id, QString secret)
{
    // Taken before the wait, since the user may sign in or out while the coroutine is suspended.
    // Without the comparison below, a late reply would replace the newer session.
    const quint64 epoch = store.m_epoch;
    QJsonObject reply;
    try {
        reply = co_await store.m_api->pollConnect(id, secret);
    } catch (const ApiError&) {
        co_return std::nullopt;
    } catch (...) {
        co_return false;
    }
    const QJsonValue token = reply.value("token"_L1);
    if (epoch != store.m_epoch || token.isUndefined() || token.isNull())
        co_return false;
    try {
        // The sign-in paths have no name to give; registerAccount passes the one it sent.
        store.applySession(reply, QString());
    } catch (const JsonShapeError&) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<EmailCodeResult> StoreOps::requestEmailCode(AppStore& store, QString email)
{
    const QString address = email.trimmed().toLower();
    QJsonObject reply;
    try {
        reply = co_await store.m_api->requestEmailCode(address);
    } catch (const ApiError& e) {
        // The server's own code goes to the caller, with "failed" standing in when it sent none;
        // any other exception is reported as being offline.
        co_return EmailCodeResult{std::nullopt, e.code.value_or(u"failed"_s)};
    } catch (...) {
        co_return EmailCodeResult{std::nullopt, ops::offline()};
    }
    EmailCodeResult out;
    if (store.debugCodesEnabled())
        out.debugCode = textValue(reply, "debugCode"_L1);
    co_return out;
}

// Ends in one of three ways: an empty result once the session is applied, an error code, or a link
// ticket for an address that got no token.
QCoro::Task<EmailSignInResult> StoreOps::signInWithEmail(AppStore& store, QString email, QString code)
{
    const quint64 epoch = store.m_epoch;
    QJsonObject reply;
    try {
        reply = co_await store.m_api->signInWithEmail(email.trimmed().toLower(), code.trimmed());
    } catch (const ApiError& e) {
        co_return EmailSignInResult{e.code.value_or(u"failed"_s), std::nullopt};
    } catch (...) {
        co_return EmailSignInResult{ops::offline(), std::nullopt};
    }
    if (epoch != store.m_epoch)
        co_return EmailSignInResult{ops::offline(), std::nullopt};
    const QJsonValue token = reply.value("token"_L1);
    // The token is looked at first, so a reply holding both a token and a ticket signs the user
    // in.
    if (!token.isUndefined() && !token.isNull()) {
        try {
            store.applySession(reply, QString());
        } catch (const JsonShapeError&) {
            co_return EmailSignInResult{ops::offline(), std::nullopt};
        }
        co_return EmailSignInResult{};
    }
    const QJsonValue ticket = reply.value("linkTicket"_L1);
    if (ticket.isString() && !ticket.toString().isEmpty())
        co_return EmailSignInResult{std::nullopt, ticket.toString()};
    // A ticket of the wrong type, say a number, marks a malformed reply and is reported as
    // offline. One that is absent, null or empty falls through to "failed".
    if (!ticket.isUndefined() && !ticket.isNull() && !ticket.isString())
        co_return EmailSignInResult{ops::offline(), std::nullopt};
    co_return EmailSignInResult{u"failed"_s, std::nullopt};
}

// Nullopt is the success here and text is the error code, the reverse of startBrowserSignIn.
QCoro::Task<std::optional<QString>> StoreOps::registerAccount(AppStore& store, QString ticket, QString name,
                                                              QString phone)
{
    const quint64 epoch = store.m_epoch;
    const QString trimmed = name.trimmed();
    QJsonObject reply;
    try {
        reply = co_await store.m_api->registerAccount(ticket, trimmed, phone);
    } catch (const ApiError& e) {
        co_return e.code.value_or(u"failed"_s);
    } catch (...) {
        co_return ops::offline();
    }
    if (epoch != store.m_epoch)
        co_return ops::offline();
    try {
        store.applySession(reply, trimmed);
    } catch (const JsonShapeError&) {
        co_return ops::offline();
    }
    co_return std::nullopt;
}

// The server goes first: the account changes only after it accepted the name, whereas updateName
// changes the account before asking.
QCoro::Task<bool> StoreOps::completeProfile(AppStore& store, QString name)
{
    const quint64 epoch = store.m_epoch;
    QJsonObject reply;
    std::optional<QString> replyName;
    try {
        reply = co_await store.m_api->updateName(name);
        // Read inside the try, so that a failure here also ends the call before the account is
        // touched.
        replyName = jr::textOrNull(reply, "name"_L1);
    } catch (...) {
        co_return false;
    }
    // The account must be checked again after the wait, because it is dereferenced just below and
    // a sign-out may have emptied it.
    if (epoch != store.m_epoch || !store.m_account)
        co_return false;
    // The server's form of the name wins; the one passed in is used only when the reply has none.
    store.m_account->name = replyName.value_or(name);
    store.saveAccount();
    store.m_needsProfile = jr::truth(reply, "needsProfile"_L1);
    store.notify(Change::session);
    // False can also mean that the name was saved but the server still wants more of the profile.
    co_return !store.m_needsProfile;
}

QCoro::Task<void> StoreOps::updateName(AppStore& store, QString name)
{
    const QString trimmed = name.trimmed();
    if (!store.m_account || trimmed.isEmpty())
        co_return;
    // Saved and announced before the request, so the new name shows at once, even offline.
    store.m_account->name = trimmed;
    store.saveAccount();
    store.notify(Change::session);
    // The local name stays whatever the server says; the next access refresh brings its name.
    try {
        co_await store.m_api->updateName(trimmed);
    } catch (...) {
    }
}

QCoro::Task<DeletionCodeResult> StoreOps::requestDeletionCode(AppStore& store)
{
    // Without an account or a phone there is nothing to address the request to, so none is sent.
    if (!store.m_account || store.m_account->phone.isEmpty())
        co_return DeletionCodeResult{};
    QJsonObject reply;
    try {
        reply = co_await store.m_api->requestDeletionCode(store.m_account->phone);
    } catch (const ApiError& e) {
        // Only "no_email" is told apart, through its own flag; other refusals just leave the code
        // unsent.
        co_return DeletionCodeResult{std::nullopt, e.code == u"no_email"_s, false};
    } catch (...) {
        co_return DeletionCodeResult{};
    }
    DeletionCodeResult out;
    out.sent = true;
    if (store.debugCodesEnabled())
        out.debugCode = textValue(reply, "debugCode"_L1);
    co_return out;
}

// Nullopt means the server deleted the account. The local sign-out comes only after that, so a
// wrong code or a lost connection leaves the user signed in.
QCoro::Task<std::optional<QString>> StoreOps::deleteAccount(AppStore& store, QString code)
{
    const quint64 epoch = store.m_epoch;
    try {
        co_await store.m_api->deleteAccount(code);
    } catch (const ApiError& e) {
        co_return e.code.value_or(ops::offline());
    } catch (...) {
        co_return ops::offline();
    }
    // Under another session the deleted account is already gone from here.
    if (epoch == store.m_epoch)
        store.signOut();
    co_return std::nullopt;
}

QCoro::Task<void> StoreOps::refreshAccess(AppStore& store)
{
    // The two run one after the other: sync starts only when loadPlatformMe has finished.
    co_await store.loadPlatformMe();
    co_await store.sync();
}

// ---- the account facade ----

AccountOps AppStore::accountOps()
{
    // The facade refers to the store without owning it, so it must not outlive the store.
    return AccountOps(*this);
}

QCoro::Task<bool> AccountOps::appleOn() const
{
    // The facade methods are no coroutines themselves: they hand back the task of StoreOps. Text
    // arguments are moved into its by-value parameters, which the coroutine keeps across its
    // waits.
    return StoreOps::appleOn(m_store);
}

QCoro::Task<std::optional<BrowserSignIn>> AccountOps::startBrowserSignIn() const
{
    return StoreOps::startBrowserSignIn(m_store);
}

QCoro::Task<std::optional<bool>> AccountOps::checkBrowserSignIn(QString id, QString secret) const
{
    return StoreOps::checkBrowserSignIn(m_store, std::move(id), std::move(secret));
}

QCoro::Task<EmailCodeResult> AccountOps::requestEmailCode(QString email) const
{
    return StoreOps::requestEmailCode(m_store, std::move(email));
}

QCoro::Task<EmailSignInResult> AccountOps::signInWithEmail(QString email, QString code) const
{
    return StoreOps::signInWithEmail(m_store, std::move(email), std::move(code));
}

QCoro::Task<std::optional<QString>> AccountOps::registerAccount(QString ticket, QString name, QString phone) const
{
    return StoreOps::registerAccount(m_store, std::move(ticket), std::move(name), std::move(phone));
}

QCoro::Task<bool> AccountOps::completeProfile(QString name) const
{
    return StoreOps::completeProfile(m_store, std::move(name));
}

QCoro::Task<void> AccountOps::updateName(QString name) const
{
    return StoreOps::updateName(m_store, std::move(name));
}

QCoro::Task<DeletionCodeResult> AccountOps::requestDeletionCode() const
{
    return StoreOps::requestDeletionCode(m_store);
}

QCoro::Task<std::optional<QString>> AccountOps::deleteAccount(QString code) const
{
    return StoreOps::deleteAccount(m_store, std::move(code));
}

QCoro::Task<void> AccountOps::refreshAccess() const
{
    return StoreOps::refreshAccess(m_store);
}

QCoro::Task<bool> AccountOps::openBusiness(QJsonObject application) const
{
    return StoreOps::openBusiness(m_store, std::move(application));
}
