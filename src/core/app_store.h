#pragma once

// The one app-wide store: the session, the last server state, settings, favourites, the offline
// queues and the in-app notices. It synchronises with the server and notifies its listeners with
// one signal, changed(), which says what changed. Lists are replaced by every synchronisation:
// callers keep ids, never references across an event-loop turn.
//
// Operations (booking, chats, the account, staff, payroll, …) are not declared here: each domain
// has a facade in core/ops_<domain>.h, reached as store.bookingOps() and the like, whose methods
// forward to StoreOps (core/app_store_ops.h, internal to the store's sources). A new operation
// touches those headers and a source file, never this one.

#include "core/account.h"
#include "core/api.h"
#include "core/app_notice.h"
#include "core/booking.h"
#include "core/call_error.h"
#include "core/changes.h"
#include "core/chat_message.h"
#include "core/client_notice.h"
#include "core/clock.h"
#include "core/geocoder.h"
#include "core/industry.h"
#include "core/payroll.h"
#include "core/prefs.h"
#include "core/review.h"
#include "core/safety_target.h"
#include "core/salon.h"
#include "core/secure_store.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/state_reader.h"

class AccountOps;
class BookingOps;
class CatalogueOps;
class ChatOps;
class OrganizationOps;
class PayrollOps;
class StaffOps;
struct PayoutInput;
struct StoreOps;

enum class ThemeMode { system, light, dark };
QString wireName(ThemeMode mode);

// Everything the store is built from. The clock must outlive the store.
struct AppStoreDeps {
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<SecureStore> secure;
    Clock* clock = nullptr;
    // Empty: "ULVO_API_BASE" from the environment, else "ulvo.apiBase", else the default.
    QString apiBase;
};

class AppStore : public QObject {
    Q_OBJECT
public:
    ~AppStore() override;

    // Opens the preferences, restores the account, token, language, theme and favourites and
    // builds the client. Starts nothing.
    static QCoro::Task<std::unique_ptr<AppStore>> load(AppStoreDeps deps);
    // The first synchronisation and the periodic one while the window is shown.
    void start();
    // Stops the timers; the store notifies nobody afterwards.
    void dispose();
    // Nothing in flight: no pass, no request, no key-store job, no state cache waiting to be written
    // or being written. A store is destroyed only when idle, since work it has in flight would never
    // resume.
    bool isIdle() const;

    // The shell tells the store when the window is hidden or shown again.
    void setWindowShown(bool shown);

    // The desktop build: client mode is not reached. Fixed for the run: ULVO_CLIENT_MODE=1 in the
    // environment at start-up runs the program as the client build would.
    static const bool isDesktop;
    static constexpr int syncIntervalMs = 20000;
    static constexpr int noticeMs = 6000;
    // How long after the last change a chat draft is written.
    static constexpr int draftWriteMs = 1000;

    // ---- state (read-only outside the store) ----
    Prefs& prefs() const { return *m_prefs; }
    Api& api() const { return *m_api; }
    // The key-store entry of this profile's token at this server.
    const QString& tokenEntry() const { return m_tokenEntry; }
    Clock& clock() const { return *m_clock; }
    const std::optional<Account>& account() const { return m_account; }
    bool signedIn() const { return m_account && m_account->token; }
    bool isRussian() const { return m_isRussian; }
    ThemeMode themeMode() const { return m_themeMode; }
    bool online() const { return m_online; }
    // The last pass's state was larger than the state cap ("ulvo.stateCapBytes"): the store keeps
    // the state it had, and is offline until a state fits.
    bool stateTooLarge() const { return m_stateTooLarge; }
    std::optional<QDateTime> lastSync() const { return m_lastSync; }
    const QList<Service>& services() const { return m_services; }
    const QList<Salon>& salons() const { return m_salons; }
    const QList<Worker>& workers() const { return m_workers; }
    const QList<Booking>& bookings() const { return m_bookings; }
    const QList<Review>& reviews() const { return m_reviews; }
    const QList<Payroll>& payrolls() const { return m_payrolls; }
    const QMap<QString, QList<ChatMessage>>& chats() const { return m_chats; }
    const QSet<QString>& favorites() const { return m_favorites; }
    const QSet<QString>& unreadChats() const { return m_unreadChats; }
    const std::optional<QString>& linkedSalonId() const { return m_linkedSalonId; }
    const std::optional<QHash<QString, bool>>& permissions() const { return m_permissions; }
    bool needsProfile() const { return m_needsProfile; }
    const std::optional<QString>& workAccess() const { return m_workAccess; }
    const Industries& industries() const { return m_industries; }
    const QList<AppNotice>& notices() const { return m_notices; }
    const QHash<QString, QDateTime>& hiddenChats() const { return m_hiddenChats; }
    const QList<ClientNotice>& clientNotices() const { return m_clientNotices; }
    const std::optional<QJsonObject>& platformMe() const { return m_platformMe; }
    // The session epoch: bumped by every sign-in and sign-out.
    quint64 epoch() const { return m_epoch; }
    // The state generation: it changes whenever anything the derived lists are read from does (the
    // account, places, services, staff, bookings and rights), so a view may keep what it computed
    // from those for as long as it stays the same.
    quint64 generation() const { return m_generation; }
    // Where the last pass spent its time, in milliseconds (for diagnostics and benchmarks).
    struct PassTimes {
        double fetch = 0; // until the state's bytes were in
        double read = 0;  // parsing and reading, off the event loop
        double apply = 0; // applying the lists on the event loop
    };
    PassTimes lastPassTimes() const { return m_passTimes; }

    // ---- the operations, by domain (each in its core/ops_*.h; the facade may be a temporary) ----
    AccountOps accountOps();
    BookingOps bookingOps();
    CatalogueOps catalogueOps();
    ChatOps chatOps();
    StaffOps staffOps();
    PayrollOps payrollOps();
    OrganizationOps organizationOps();

    // ---- settings, favourites, links ----
    void setLanguage(bool russian);
    void setTheme(ThemeMode mode);
    void toggleFavorite(const QString& salonId);
    void openLink(const QUrl& link);
    void clearLinkedSalon();
    static std::optional<QString> salonIdIn(const QUrl& link);
    bool workMode() const;

    // ---- places and rights ----
    std::optional<Salon> salonById(const QString& id) const;
    std::optional<Salon> homeSalon() const;
    QList<Salon> branches() const;
    std::optional<Salon> ownSalon() const;
    // The same rules over any list of places (also off the event loop, for a state being read).
    static QList<Salon> branchesIn(const QList<Salon>& salons, const std::optional<Account>& account);
    static std::optional<Salon> ownSalonIn(const QList<Salon>& salons, const std::optional<Account>& account,
                                           const std::optional<QString>& chosenBranch);
    QList<Service> servicesOf(const Booking& booking) const;
    std::optional<Worker> workerNamed(const QString& nameOrId) const;
    QString chatKey(const QString& placeId, const std::optional<QString>& phone) const;
    bool visibleToMe(const ChatMessage& message, const QString& placeId) const;

    // ---- synchronisation ----
    // One pass at a time; a call during a pass asks for exactly one more and completes when the
    // loop ends. Never throws; notifies at the end of every pass (with timePassed alone when the
    // pass changed nothing).
    QCoro::Task<void> sync();
    QCoro::Task<void> loadPlatformMe();

    // ---- session ----
    // Starts a session from a sign-in reply; throws JsonShapeError (and changes nothing) when the
    // reply lacks "token", "user" or the user's "phone".
    void applySession(const QJsonObject& reply, const QString& formName);
    void signOut();

    // ---- notices ----
    void postNotice(const AppNotice& notice);
    std::optional<AppNotice> notice() const;
    void dismissNotice();
    QCoro::Task<void> loadNotices();

    // ---- the offline queues ----
    QList<QJsonObject> pendingBookings() const;
    QList<QJsonObject> pendingActions() const;
    // What waits in the queues, by kind.
    struct UnsentWork {
        qsizetype bookings = 0;
        qsizetype changes = 0;
        qsizetype messages = 0;
        qsizetype total() const { return bookings + changes + messages; }
    };
    UnsentWork unsentWork() const;
    // "1 запись, 2 сообщения" / "1 booking, 2 messages": the kinds that wait, with their counts.
    static QString unsentWorkText(const UnsentWork& work, bool russian);
    // Queues an offline action and tells the user so. False (with a notice) when the queue could
    // not be written: nothing is queued.
    // `mayHaveArrivedAt`: the attempt that failed, which went then, may have reached the server (a
    // message so queued is looked for in the chats before it is sent again).
    bool queueAction(const QJsonObject& action, std::optional<QDateTime> mayHaveArrivedAt = std::nullopt);
    // A queued booking changes in the queue, not on the server: canceled drops it, another
    // status is written into it. False when no queued booking has that local id.
    bool changeQueuedBooking(const QString& localId, BookingStatus status);
    // Remembers a change this device made, so the next pass does not announce it back.
    void noteOwnChange(const QString& bookingId, BookingStatus status);
    // Day "." month " " hour ":" minute of an ISO time, in local time.
    static QString whenText(const QString& isoTime);

    // ---- account ----
    // The developer setting under which the server's debug codes are passed on (off by default).
    bool debugCodesEnabled() const;

    // ---- rights, workplaces and branches ----
    bool can(const QString& permission) const;
    std::optional<Worker> myWorker() const;
    bool limitedToOwnBookings() const;
    QList<Worker> salonStaff() const;
    QList<Worker> networkStaff() const;
    bool isSoloWorkspace() const;
    Industry workIndustry() const;
    QList<QJsonObject> workplaces() const;
    QList<QJsonObject> profiles() const;
    QList<QJsonObject> invitations() const;
    std::optional<QJsonObject> currentWorkplace() const;
    // The current workplace's organisation id; empty without one.
    QString currentOrganizationId() const;
    bool isOwner() const;
    bool runsBusiness() const;
    void switchBranch(const Salon& salon);
    void setWorkMode(bool on);

    // ---- catalogue and reviews ----
    QList<Salon> openSalons() const;
    QList<Salon> catalogSalons() const;
    QList<Salon> catalogSalonsIn(const std::optional<QString>& city) const;
    QStringList cities() const;
    QList<Industry> availableIndustries(const std::optional<QString>& city) const;
    QStringList availableCategories(const std::optional<QString>& city, const std::optional<Industry>& industry) const;
    QList<Worker> staffOf(const Salon& salon) const;
    QStringList photosOf(const Salon& salon) const;
    QUrl salonLink(const Salon& salon) const;
    QList<Review> reviewsOf(const Salon& salon) const;
    // The known review with that id.
    std::optional<Review> reviewById(const QString& id) const;
    double ratingOf(const Salon& salon) const;
    QList<Review> reviewsOfWorker(const Worker& worker) const;
    double ratingOfWorker(const Worker& worker) const;
    bool canReview(const Booking& booking, const std::optional<Worker>& worker = std::nullopt) const;

    // ---- booking queries ----
    // The derived lists are computed once per state generation; the reference lasts until the
    // store next changes (copy the list to keep it across a change or an event-loop turn).
    const QList<Booking>& myBookings() const;
    const QList<Booking>& salonBookings() const;
    QList<Booking> partsOf(const Booking& booking) const;
    std::optional<Booking> bookingById(const QString& id) const;
    QString titleOf(const Booking& booking) const;
    QString visitTitleOf(const Booking& booking) const;
    std::optional<QString> visitMastersOf(const Booking& booking) const;
    std::optional<Worker> workerOf(const Booking& booking) const;
    int durationOf(const Booking& booking) const;
    QDateTime endOf(const Booking& booking) const;
    qint64 priceOf(const Booking& booking) const;
    ClientHistory clientHistory(const QString& phone, const QString& salonId) const;

    // ---- booking requests and visit questions ----
    const QList<Booking>& pendingRequests() const;
    std::optional<QDateTime> requestsSnoozedUntil() const;
    bool requestsSnoozed() const;
    QList<Booking> unseenRequests() const;
    void markRequestsSeen();
    void snoozeRequests(int minutes);
    bool asksArrival(const Booking& booking) const;
    bool asksFinish(const Booking& booking) const;

    // ---- chats ----
    QString chatDraft(const QString& chatId) const;
    void saveChatDraft(const QString& chatId, const QString& text);
    void markRead(const QString& placeId);

    // ---- staff, services, place and payroll ----
    QList<Service> catalogServicesNotInSalon() const;
    // Year "-" two-digit month: 2025-03.
    static QString payrollPeriod(const QDate& month);
    QList<PayrollLine> payrollLines(const QDate& month) const;
    // The payout of a pay line: fixed + percent of the revenue + bonus - penalty, within 0 … 2^31.
    static qint64 payoutOf(qint64 revenue, const PayoutInput& input);

    // ---- reports and blocks ----
    // Reports another party's content to the moderators with the reason (trimmed); nothing on
    // success. Signed out, nothing is sent and the result is a "forbidden" refusal.
    QCoro::Task<std::optional<CallError>> sendReport(SafetyTarget target, std::optional<QString> providerId,
                                                     QString reason);
    // Blocks the other party, then synchronises; signed out, like sendReport.
    QCoro::Task<std::optional<CallError>> sendBlock(SafetyTarget target, std::optional<QString> providerId);

    // ---- geocoding ----
    // Created on first use from ULVO_GEOCODER_BASE, else "ulvo.geocoderBase" (else the public service).
    Geocoder& geocoder();
    QCoro::Task<std::optional<GeoAddress>> reverseGeocode(double lat, double lon);
    QCoro::Task<std::optional<GeoPoint>> geocode(QString text);

Q_SIGNALS:
    void changed(Changes what);

private:
    // The operations' bodies.
    friend struct StoreOps;

    AppStore(AppStoreDeps deps, Api* api);

    void notify(Changes what);
    // The state generation: bumped by every change of what the derived lists are read from.
    quint64 m_generation = 1;
    void stateChanged() { ++m_generation; }
    struct DerivedBookings {
        quint64 generation = 0;
        QList<Booking> list;
        // Recomputed from then on even in the same generation (a request whose start passed).
        std::optional<QDateTime> validUntil;
    };
    mutable DerivedBookings m_myBookings;
    mutable DerivedBookings m_salonBookings;
    mutable DerivedBookings m_pendingRequests;
    bool fresh(const DerivedBookings& derived) const;
    // The clients' records at a place's network by phone digits, for one generation.
    struct DerivedHistories {
        quint64 generation = 0;
        QString placeId;
        // By the digits packed into a number; the rare phones too long for that, by their text.
        QHash<qint64, ClientHistory> byKey;
        QHash<QString, ClientHistory> byDigits;
    };
    mutable DerivedHistories m_histories;
    // The place with the id (the first in the list), or null; valid until the state changes.
    const Salon* findSalon(const QString& id) const;
    struct SalonIndex {
        quint64 generation = 0;
        QHash<QString, qsizetype> byId;
    };
    mutable SalonIndex m_salonIndex;
    // What the pass under way changed so far; announced when it ends.
    Changes m_passChanges;
    void armSyncTimer();
    QCoro::Task<void> syncLoop();
    QCoro::Task<void> syncNow();
    QCoro::Task<void> loadHiddenChats(quint64 epoch);
    // What the access reply changed.
    Changes applyAccess(const QJsonObject& me);
    QCoro::Task<StateRead> readOffLoop(QByteArray raw);
    // Work that must not block the event loop: the cache write and freeing replaced lists. One
    // worker thread, so the jobs keep their order.
    struct Background;
    std::shared_ptr<Background> m_background;
    PassTimes m_passTimes;
    // The chosen branch ("ulvo.branch"), kept in memory: the workspace asks for it constantly.
    std::optional<QString> m_branch;
    // What the shell asks at every announcement, kept in memory and written through.
    QStringList m_requestsSeen;
    std::optional<qint64> m_requestsSnoozedUntil;
    // The chat drafts; written about a second after the last change (and at sign-out and the end).
    QJsonObject m_chatDrafts;
    std::unique_ptr<ClockTimer> m_draftsTimer;
    void writeChatDrafts();
    void setChosenBranch(const std::optional<QString>& id);
    // The state read last is cached on the worker thread a moment after the pass, between passes;
    // the next state fetch gives up a write still waiting.
    void writeStateCache(const QByteArray& raw, quint64 print);
    struct PendingCache {
        QByteArray raw;
        quint64 print = 0;
        quint64 epoch = 0;
    };
    std::optional<PendingCache> m_pendingCache;
    std::unique_ptr<QTimer> m_cacheTimer;
    static constexpr int cacheWriteDelayMs = 1000;
    void startStateCacheWrite();
    // Its bytes are given back on the worker thread.
    void dropPendingCache();
    // After the writes queued before it, on the worker thread.
    void removeStateCache();
    // Within a pass: the reachability the pass found.
    void setOnline(bool online);
    void bumpEpoch();
    void applyRead(StateRead&& read);
    // `before` is the bookings list the new one replaced.
    void announceChanges(const QList<Booking>& before);
    void saveAccount();
    void signOutForced();
    void clearSession(bool keepQueues);
    void removeQueues();
    QString seenNoticesKey() const;
    void armNoticeTimer();
    QCoro::Task<void> loadNoticesRun(quint64 epoch);
    QCoro::Task<void> sendPending(quint64 epoch);
    QCoro::Task<void> sendActions(quint64 epoch);
    void showPendingBookings();
    QList<QJsonObject> readQueue(QLatin1StringView key) const;
    bool changeQueue(QLatin1StringView key, const std::function<void(QList<QJsonObject>&)>& change);
    bool dropFromQueue(QLatin1StringView key, QLatin1StringView idKey, const QString& id);
    void noticeNotSaved();
    void noticeBookingSent(const QJsonObject& entry);
    // Remembers a text message known to have reached the server (sent at `sentAt`, UTC ISO-8601),
    // so that a queued one of the same text is not taken for it.
    void noteMessageSent(const QString& salonId, const QString& id, const QJsonObject& body, const QString& sentAt);
    // A state fetched now, read; none when it cannot be had.
    QCoro::Task<std::optional<StateRead>> serverState(quint64 epoch);
    QString tr2(const QString& ru, const QString& en) const { return m_isRussian ? ru : en; }

    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<SecureStoreQueue> m_secure;
    Clock* m_clock;
    Api* m_api;
    QString m_tokenEntry;

    std::unique_ptr<ClockTimer> m_syncTimer;
    bool m_windowShown = true;
    bool m_started = false;
    bool m_disposed = false;

    struct Run;
    std::shared_ptr<Run> m_syncRun;
    bool m_syncAgain = false;
    std::shared_ptr<Run> m_noticesRun;

    quint64 m_epoch = 0;
    std::optional<Account> m_account;
    bool m_isRussian = true;
    ThemeMode m_themeMode = ThemeMode::system;
    bool m_online = false;
    bool m_stateTooLarge = false;
    std::optional<QDateTime> m_lastSync;
    QList<Service> m_services;
    QHash<QString, Service> m_catalogue;
    QList<Salon> m_salons;
    QList<Worker> m_workers;
    QList<Booking> m_bookings;
    QList<Review> m_reviews;
    QList<Payroll> m_payrolls;
    QMap<QString, QList<ChatMessage>> m_chats;
    QSet<QString> m_favorites;
    QSet<QString> m_unreadChats;
    std::optional<QString> m_linkedSalonId;
    QHash<QString, QString> m_lastMessageIds;
    std::optional<QHash<QString, bool>> m_permissions;
    bool m_needsProfile = false;
    std::optional<QString> m_workAccess;
    Industries m_industries;
    // The last read's records by their JSON, for the next read to take over (see StateMemo).
    StateMemo m_stateMemo;
    QList<AppNotice> m_notices;
    std::unique_ptr<ClockTimer> m_noticeTimer;
    QHash<QString, QDateTime> m_hiddenChats;
    QList<ClientNotice> m_clientNotices;
    std::optional<QJsonObject> m_platformMe;
    // Booking id → the status this device set last and when; such a change is not announced back.
    QHash<QString, std::pair<BookingStatus, QDateTime>> m_ownChanges;
    static constexpr int ownChangeSeconds = 120;

    // The services of a booking as servicesOf finds them (the place's own, else the catalogue's),
    // visited where they are: prices and titles of many bookings need no copies.
    void visitServicesOf(const Booking& booking, const std::function<void(const Service&)>& visit) const;

    // ---- used by the operations (StoreOps) ----
    bool mayManageBranches() const;
    bool mayWriteAsPlace(const QString& placeId) const;
    QCoro::Task<void> putHiddenChats(std::shared_ptr<Run> run, quint64 epoch);
    void removeLocalMessage(const QString& placeId, const QString& id);
    std::unique_ptr<ClockTimer> m_snoozeTimer;
    std::shared_ptr<Run> m_hiddenChatsRun;
    bool m_hiddenChatsAgain = false;
    quint64 m_hiddenChatsEpoch = 0;
    std::shared_ptr<Geocoder> m_geocoder;
};
