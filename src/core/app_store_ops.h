#pragma once

// Internal to the store's sources. The operations' bodies, reached through the facades of
// core/ops_*.h; and what the operations share: what became of a request, and the result words.

#include "core/api.h"
#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_bookings.h"
#include "core/ops_catalogue.h"
#include "core/ops_chats.h"
#include "core/ops_organization.h"
#include "core/ops_payroll.h"
#include "core/ops_staff.h"
#include "core/ops_verification.h"

#include <QtCore/QJsonValue>

#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <optional>

namespace ops {

using namespace Qt::StringLiterals;

inline QString offline()
{
    return u"offline"_s;
}

// A booking that could not be queued: the device's storage failed.
inline constexpr QLatin1StringView notSavedCode = "not_saved"_L1;

// The refusal of an operation the user has no right to; nothing was sent.
inline QString forbidden()
{
    return u"forbidden"_s;
}

struct Outcome {
    enum class Kind { accepted, refused, failed };
    Kind kind = Kind::failed;
    // The refusal's code.
    std::optional<QString> code;
    // The accepted reply.
    QJsonValue reply;
    // A refusal that sending again cannot change (ApiError::isFinal).
    bool final = false;
    // A failure after which the server may hold the request (ApiFailure::maybeApplied).
    bool maybeApplied = false;

    static Outcome accept(QJsonValue reply = {}) { return {Kind::accepted, std::nullopt, std::move(reply)}; }
    static Outcome refuse(const ApiError& e) { return {Kind::refused, e.code, {}, e.isFinal()}; }

    bool accepted() const { return kind == Kind::accepted; }
    bool refused() const { return kind == Kind::refused; }
    // What decides whether queued work is dropped: a refusal other than a server error, a
    // time-out, a rate limit or an ended session. Everything else keeps it for a later attempt.
    bool refusedForGood() const { return refused() && final; }
    // Nothing when accepted; the refusal's code, else noCode; "offline" for any other failure.
    std::optional<QString> result(const QString& noCode) const
    {
        if (accepted())
            return std::nullopt;
        if (refused())
            return code.value_or(noCode);
        return offline();
    }
};

// Awaits a request and tells what became of it; never throws.
template <typename T>
QCoro::Task<Outcome> attempt(QCoro::Task<T> request)
{
    Outcome o;
    try {
        co_await std::move(request);
        o = Outcome::accept();
    } catch (const ApiError& e) {
        o = Outcome::refuse(e);
    } catch (const ApiFailure& e) {
        o.maybeApplied = e.maybeApplied;
    } catch (...) {
    }
    co_return o;
}

} // namespace ops

// A friend of the store. Each operation takes the store by reference and its arguments by value:
// its task never refers to the facade that started it, which is often a temporary.
struct StoreOps {
    // ---- bookings ----
    static QCoro::Task<BookResult> book(AppStore& store, BookingOrder order);
    static QCoro::Task<std::optional<QList<SlotsDay>>> loadSlots(AppStore& store, Salon salon, QList<Service> services,
                                                                 std::optional<int> minutes, bool together);
    // Asks what the code (sent as given) takes off the amount at the place. Only an object with a
    // numeric "discount" is an answer; any other reply reads as no connection. Never throws.
    static QCoro::Task<PromoQuote> quotePromo(AppStore& store, QString code, QString providerId, qint64 amount);
    static QCoro::Task<RescheduleResult> reschedule(AppStore& store, QString bookingId, QDateTime time,
                                                    std::optional<QString> worker);
    // Optimistic: the booking changes at once; callers need not await it.
    static QCoro::Task<StatusOutcome> setStatus(AppStore& store, QString bookingId, BookingStatus status);
    static QCoro::Task<std::optional<CallError>> decidePromo(AppStore& store, QString bookingId, bool apply);
    static QCoro::Task<bool> postponeVisitQuestion(AppStore& store, QString bookingId, bool late);
    static QCoro::Task<std::optional<QJsonObject>> loadDayCalendar(AppStore& store, QString salonId, QDate day);

    // ---- account ----
    static QCoro::Task<bool> appleOn(AppStore& store);
    static QCoro::Task<std::optional<BrowserSignIn>> startBrowserSignIn(AppStore& store);
    // false: not signed in yet; nullopt: the server refused the attempt; true: signed in.
    static QCoro::Task<std::optional<bool>> checkBrowserSignIn(AppStore& store, QString id, QString secret);
    static QCoro::Task<EmailCodeResult> requestEmailCode(AppStore& store, QString email);
    static QCoro::Task<EmailSignInResult> signInWithEmail(AppStore& store, QString email, QString code);
    static QCoro::Task<std::optional<QString>> registerAccount(AppStore& store, QString ticket, QString name,
                                                               QString phone);
    // True when the profile is complete.
    static QCoro::Task<bool> completeProfile(AppStore& store, QString name);
    // Renames at once; the server's answer is not waited for by anything.
    static QCoro::Task<void> updateName(AppStore& store, QString name);
    static QCoro::Task<DeletionCodeResult> requestDeletionCode(AppStore& store);
    static QCoro::Task<std::optional<QString>> deleteAccount(AppStore& store, QString code);
    // The platform profile, then a synchronisation.
    static QCoro::Task<void> refreshAccess(AppStore& store);
    // True when the account has a role afterwards.
    static QCoro::Task<bool> openBusiness(AppStore& store, QJsonObject application);

    // ---- the platform profile (app_store_profiles.cpp, app_store_reviews.cpp) ----
    static QCoro::Task<std::optional<CallError>> answerInvitation(AppStore& store, QString invitationId, bool accept);
    static QCoro::Task<std::optional<CallError>> switchWorkplace(AppStore& store, QString organizationId);
    static QCoro::Task<CallResult<DeletionPreview>> profileDeletionPreview(AppStore& store, ProfileRef profile);
    static QCoro::Task<std::optional<CallError>> deleteProfile(AppStore& store, ProfileRef profile, QString code);
    static QCoro::Task<std::optional<CallError>> restoreProfile(AppStore& store, ProfileRef profile);
    static QCoro::Task<CallResult<ProfessionalProfile>> professionalProfile(AppStore& store);
    static QCoro::Task<std::optional<CallError>> saveProfessionalProfile(AppStore& store, ProfessionalDraft draft,
                                                                         bool submit);
    static QCoro::Task<std::optional<CallError>> addPortfolioWork(AppStore& store, PortfolioDraft work);
    static QCoro::Task<std::optional<CallError>> deletePortfolioWork(AppStore& store, QString workId);
    static QCoro::Task<CallResult<QList<OwnReview>>> myReviews(AppStore& store);
    static QCoro::Task<CallResult<WorkReviews>> workReviews(AppStore& store);
    static QCoro::Task<std::optional<CallError>> editRating(AppStore& store, QString ratingId, RatingEdit edit);
    static QCoro::Task<std::optional<CallError>> deleteRating(AppStore& store, QString ratingId);
    static QCoro::Task<CallResult<QList<BlockEntry>>> blocks(AppStore& store);
    static QCoro::Task<std::optional<CallError>> unblock(AppStore& store, QString blockId);

    // ---- business verification (app_store_verification.cpp) ----
    static QCoro::Task<CallResult<OrganizationVerification>> organization(AppStore& store, QString organizationId);
    static QCoro::Task<std::optional<CallError>> saveApplication(AppStore& store, QString organizationId,
                                                                 VerificationForm form);
    static QCoro::Task<std::optional<CallError>> uploadDocument(AppStore& store, QString organizationId,
                                                                QString requirementId, QString photo);
    static QCoro::Task<std::optional<CallError>> deleteDocument(AppStore& store, QString organizationId,
                                                                QString documentId);
    static QCoro::Task<std::optional<CallError>> submitApplication(AppStore& store, QString organizationId);

    // ---- catalogue, reviews and the own place ----
    static QCoro::Task<std::optional<IndustryCatalogue>> industryCatalogue(AppStore& store);
    static QCoro::Task<std::optional<QString>> addReview(AppStore& store, Booking booking, ReviewDraft review);
    static QCoro::Task<bool> setSalonServices(AppStore& store, QList<Service> services);
    static QCoro::Task<bool> saveSalonService(AppStore& store, ServiceDraft service);
    static QCoro::Task<bool> saveSalonProfile(AppStore& store, QString placeId, QJsonObject fields);

    // ---- chats ----
    static QCoro::Task<void> sendMessage(AppStore& store, Salon salon, QString text, ChatPeer peer);
    static QCoro::Task<bool> sendPhoto(AppStore& store, Salon salon, QString photo, ChatPeer peer,
                                       std::optional<QJsonObject> receipt);
    static QCoro::Task<std::optional<QString>> changeMessage(AppStore& store, QString chatId, QString messageId,
                                                             MessageChange change);
    static QCoro::Task<bool> decideReceipt(AppStore& store, QString chatId, QString messageId,
                                           ReceiptDecision decision);
    static QCoro::Task<std::optional<QString>> deleteConversation(AppStore& store, QString chatId,
                                                                  std::optional<QString> clientPhone);
    // Completes when the map holding this hide has been sent (or failed).
    static QCoro::Task<void> hideChat(AppStore& store, QString placeId, std::optional<QString> phone);
    static QCoro::Task<std::optional<QList<TeamMessage>>> loadTeamMessages(AppStore& store, QString organizationId);
    static QCoro::Task<std::optional<CallError>> sendTeamMessage(AppStore& store, QString organizationId,
                                                                 QString text);

    // ---- staff and branches ----
    static QCoro::Task<std::optional<QString>> addStaff(AppStore& store, QString name, QString phone,
                                                        QStringList services, std::optional<Salon> salon);
    static QCoro::Task<std::optional<QString>> deleteWorker(AppStore& store, QString workerId);
    static QCoro::Task<bool> setWorkerRole(AppStore& store, QString workerId, SalonRole role);
    static QCoro::Task<std::optional<QString>> moveWorker(AppStore& store, QString workerId, QString salonId);
    static QCoro::Task<bool> saveWorkerPhotos(AppStore& store, QString workerId, QStringList photos);
    static QCoro::Task<std::optional<QString>> openBranch(AppStore& store, QString name);
    static QCoro::Task<std::optional<QString>> closeBranch(AppStore& store, Salon salon, Salon moveStaffTo);
    static QCoro::Task<std::optional<CallError>> changeBranch(AppStore& store, QString branchId, BranchChange change);

    // ---- the organisation ----
    // What a request to the account platform gave: the reply, or how it failed. Signed out, nothing
    // is sent and the result is a "forbidden" refusal; an answer that comes under another session
    // reads as no connection.
    struct Sent {
        QJsonValue reply;
        std::optional<CallError> error;
    };
    static QCoro::Task<Sent> sendToPlatform(AppStore& store, QByteArray method, ApiPath path,
                                            std::optional<QJsonObject> body);
    static QCoro::Task<OrganizationReply> loadOrganization(AppStore& store, ApiPath path);
    static QCoro::Task<std::optional<CallError>> changeOrganization(AppStore& store, QByteArray method, ApiPath path,
                                                                    QJsonObject body);

    // ---- the sync pass (app_store_sync.cpp, app_store_queue.cpp) ----
    // The pass's steps; each tells whether the pass goes on (the session is the one it began in).
    static QCoro::Task<bool> syncAccess(AppStore& store, quint64 epoch);
    static QCoro::Task<bool> syncQueues(AppStore& store, quint64 epoch);
    static QCoro::Task<bool> syncState(AppStore& store, quint64 epoch);
    // The read's chats in force; the lists they replace go to the two given. Whether they changed.
    static bool takeChats(AppStore& store, StateRead& read, QHash<QString, QString>& replacedIds,
                          QMap<QString, QList<ChatMessage>>& replacedChats);
    // The queued messages that may have arrived unanswered: those the server's chats hold leave
    // the queue as sent. False when the pass stops here (no state, or the queue could not be
    // written).
    static QCoro::Task<bool> settleUnsureMessages(AppStore& store, quint64 epoch, QList<QJsonObject> queue);

    // ---- payroll ----
    static QCoro::Task<std::optional<QString>> pay(AppStore& store, PayrollLine line, QDate month, PayoutInput input);
    static QCoro::Task<bool> cancelPayout(AppStore& store, QString payrollId);
};
