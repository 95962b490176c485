#pragma once

// Signing in, registering, the profile and the account's end: what these operations take and
// give, and a facade over the store that reaches them (store.accountOps()).

#include "core/call_result.h"
#include "core/platform_records.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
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

    // ---- the platform profile: invitations, the workplace, profiles, portfolio, reviews, blocks ----
    // Each sends one request and changes nothing in the store: callers refresh the access or
    // synchronise afterwards. Signed out, nothing is sent and the result is a "forbidden" refusal.
    QCoro::Task<std::optional<CallError>> acceptInvitation(QString invitationId) const;
    QCoro::Task<std::optional<CallError>> declineInvitation(QString invitationId) const;
    // Makes the organisation's workplace the current one.
    QCoro::Task<std::optional<CallError>> switchWorkplace(QString organizationId) const;
    // What deleting the profile touches (the reply must be an object).
    QCoro::Task<CallResult<DeletionPreview>> profileDeletionPreview(ProfileRef profile) const;
    // The code: the e-mailed confirmation, "" for an account without an e-mail address.
    QCoro::Task<std::optional<CallError>> deleteProfile(ProfileRef profile, QString code) const;
    QCoro::Task<std::optional<CallError>> restoreProfile(ProfileRef profile) const;
    // The master's own profile; an empty reply is a profile not made yet.
    QCoro::Task<CallResult<ProfessionalProfile>> professionalProfile() const;
    // Saves the profile, or (submit) sends it for a check.
    QCoro::Task<std::optional<CallError>> saveProfessionalProfile(ProfessionalDraft draft, bool submit) const;
    QCoro::Task<std::optional<CallError>> addPortfolioWork(PortfolioDraft work) const;
    QCoro::Task<std::optional<CallError>> deletePortfolioWork(QString workId) const;
    // The reviews the user wrote (the reply must be a list).
    QCoro::Task<CallResult<QList<OwnReview>>> myReviews() const;
    // The reviews about the user's work (the reply must be an object).
    QCoro::Task<CallResult<WorkReviews>> workReviews() const;
    QCoro::Task<std::optional<CallError>> editRating(QString ratingId, RatingEdit edit) const;
    QCoro::Task<std::optional<CallError>> deleteRating(QString ratingId) const;
    // The parties the user blocked (the reply must be a list), and lifting one block.
    QCoro::Task<CallResult<QList<BlockEntry>>> blocks() const;
    QCoro::Task<std::optional<CallError>> unblock(QString blockId) const;

private:
    AppStore& m_store;
};
