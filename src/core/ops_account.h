#pragma once

// Signing in, registering, the profile and the account's end: what these operations take and
// give, and a facade over the store that reaches them (store.accountOps()).

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

// A started browser sign-in: the page to open, and the attempt's id and secret for polling.
struct BrowserSignIn {
    QString id;
    QString secret;
    QString url;
};

struct EmailCodeResult {
    // The code itself, passed on only under the developer setting.
    std::optional<QString> debugCode;
    std::optional<QString> error;
};

struct EmailSignInResult {
    std::optional<QString> error;
    // The registration ticket of an address without an account.
    std::optional<QString> ticket;
};

struct DeletionCodeResult {
    std::optional<QString> debugCode;
    // The account has no e-mail address to send a code to.
    bool noCode = false;
    bool sent = false;
};

// Each call returns the store's own task, so the facade may be a temporary.
class AccountOps {
public:
    explicit AccountOps(AppStore& store) : m_store(store) {}

    QCoro::Task<bool> appleOn() const;
    QCoro::Task<std::optional<BrowserSignIn>> startBrowserSignIn() const;
    // false: not signed in yet; nullopt: the server refused the attempt; true: signed in.
    QCoro::Task<std::optional<bool>> checkBrowserSignIn(QString id, QString secret) const;
    QCoro::Task<EmailCodeResult> requestEmailCode(QString email) const;
    QCoro::Task<EmailSignInResult> signInWithEmail(QString email, QString code) const;
    QCoro::Task<std::optional<QString>> registerAccount(QString ticket, QString name, QString phone) const;
    // True when the profile is complete.
    QCoro::Task<bool> completeProfile(QString name) const;
    // Renames at once; the server's answer is not waited for by anything.
    QCoro::Task<void> updateName(QString name) const;
    QCoro::Task<DeletionCodeResult> requestDeletionCode() const;
    QCoro::Task<std::optional<QString>> deleteAccount(QString code) const;
    // The platform profile, then a synchronisation.
    QCoro::Task<void> refreshAccess() const;
    // True when the account has a role afterwards.
    QCoro::Task<bool> openBusiness(QJsonObject application) const;

private:
    AppStore& m_store;
};
