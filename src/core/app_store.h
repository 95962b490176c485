#pragma once

// The one app-wide store: the session, the last server state, settings, favourites, the offline
// queues and the in-app notices. It synchronises with the server and notifies its listeners with
// one signal, changed(). Lists are replaced by every synchronisation: callers keep ids, never
// references across an event-loop turn.

#include "core/account.h"
#include "core/api.h"
#include "core/app_notice.h"
#include "core/booking.h"
#include "core/chat_message.h"
#include "core/client_notice.h"
#include "core/clock.h"
#include "core/industry.h"
#include "core/payroll.h"
#include "core/prefs.h"
#include "core/review.h"
#include "core/salon.h"
#include "core/secure_store.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/state_reader.h"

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

// What a booking submission is made of.
struct BookingOrder {
    bool bySalon = false;
    QList<Service> services;
    QString clientName;
    QString clientPhone;
    std::optional<QString> promoCode;
    std::optional<int> rentalMinutes;
    QString salonId;
    QString salonName;
    QDateTime start;
    bool together = false;
    std::optional<QString> worker;
};

struct BookResult {
    SubmitResult result = SubmitResult::offline;
    std::optional<QString> code;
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
    // The shell tells the store when the window is hidden or shown again.
    void setWindowShown(bool shown);

    static constexpr bool isDesktop = true;
    static constexpr int syncIntervalMs = 20000;
    static constexpr int noticeMs = 6000;

    // ---- state (read-only outside the store) ----
    Prefs& prefs() const { return *m_prefs; }
    Api& api() const { return *m_api; }
    Clock& clock() const { return *m_clock; }
    const std::optional<Account>& account() const { return m_account; }
    bool signedIn() const { return m_account && m_account->token; }
    bool isRussian() const { return m_isRussian; }
    ThemeMode themeMode() const { return m_themeMode; }
    bool online() const { return m_online; }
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
    // Where the last pass spent its time, in milliseconds (for diagnostics and benchmarks).
    struct PassTimes {
        double fetch = 0; // until the state's bytes were in
        double read = 0;  // parsing and reading, off the event loop
        double apply = 0; // applying the lists on the event loop
    };
    PassTimes lastPassTimes() const { return m_passTimes; }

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
    // loop ends. Never throws; notifies at the end of every pass.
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

    // ---- bookings and the offline queues ----
    QCoro::Task<BookResult> book(BookingOrder order);
    QList<QJsonObject> pendingBookings() const;
    QList<QJsonObject> pendingActions() const;
    // Queues an offline action and tells the user so.
    void queueAction(const QJsonObject& action);
    // A queued booking changes in the queue, not on the server: canceled drops it, another
    // status is written into it. False when no queued booking has that local id.
    bool changeQueuedBooking(const QString& localId, BookingStatus status);
    // Remembers a change this device made, so the next pass does not announce it back.
    void noteOwnChange(const QString& bookingId, BookingStatus status);
    // Day "." month " " hour ":" minute of an ISO time, in local time.
    static QString whenText(const QString& isoTime);

Q_SIGNALS:
    void changed();

private:
    AppStore(AppStoreDeps deps, Api* api);

    void notify();
    void armSyncTimer();
    QCoro::Task<void> syncLoop();
    QCoro::Task<void> syncNow();
    QCoro::Task<void> loadHiddenChats(quint64 epoch);
    void applyAccess(const QJsonObject& me);
    QCoro::Task<StateRead> readOffLoop(QByteArray raw);
    // Work that must not block the event loop: the cache write and freeing replaced lists. One
    // worker thread, so the jobs keep their order.
    struct Background;
    std::shared_ptr<Background> m_background;
    PassTimes m_passTimes;
    void writeStateCache(const QByteArray& raw);
    void bumpEpoch();
    void applyRead(StateRead&& read);
    void announceChanges(const QHash<QString, BookingStatus>& oldStatuses);
    void saveAccount();
    void signOutForced();
    void clearSession(bool keepQueues);
    QString seenNoticesKey() const;
    void armNoticeTimer();
    QCoro::Task<void> loadNoticesRun(quint64 epoch);
    QCoro::Task<void> sendPending(quint64 epoch);
    QCoro::Task<void> sendActions(quint64 epoch);
    void showPendingBookings();
    QList<QJsonObject> readQueue(QLatin1StringView key) const;
    void writeQueue(QLatin1StringView key, const QList<QJsonObject>& list);
    void dropFromQueue(QLatin1StringView key, QLatin1StringView idKey, const QString& id);
    QString tr2(const QString& ru, const QString& en) const { return m_isRussian ? ru : en; }

    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<SecureStoreQueue> m_secure;
    Clock* m_clock;
    Api* m_api;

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
    QList<AppNotice> m_notices;
    std::unique_ptr<ClockTimer> m_noticeTimer;
    QHash<QString, QDateTime> m_hiddenChats;
    QList<ClientNotice> m_clientNotices;
    std::optional<QJsonObject> m_platformMe;
    // Booking id → the status this device set last and when; such a change is not announced back.
    QHash<QString, std::pair<BookingStatus, QDateTime>> m_ownChanges;
    static constexpr int ownChangeSeconds = 120;
};
