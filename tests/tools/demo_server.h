#pragma once

// A stateful in-memory stand-in for the service's server, seeded with a beauty salon in Bishkek,
// so the app can be tried without the real service. It answers the REST operations the app sends
// on 127.0.0.1 only; changes (bookings, messages, staff, reviews...) live until the process ends.
//
// Sign-in works as on the service: an e-mail code, then, for an address without an account,
// a name and a phone. The codes never travel in a reply: they go to the code sink (the console).

#include "support/fake_server.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QTcpServer;

class DemoServer {
public:
    using Now = std::function<QDateTime()>;
    // Where a one-time code goes: who it is for (an address or a phone) and the code.
    using CodeSink = std::function<void(const QString& who, const QString& code)>;

    // The seeded accounts.
    static constexpr const char* ownerEmail = "owner@ulvo.demo";
    static constexpr const char* ownerPhone = "+996 555 000 001";
    static constexpr const char* clientEmail = "client@ulvo.demo";
    static constexpr const char* clientPhone = "+996 555 000 002";
    // Two of the salon's team: a master who sees only her own bookings, and an administrator.
    static constexpr const char* masterEmail = "master@ulvo.demo";
    static constexpr const char* masterPhone = "+996 555 000 011";
    static constexpr const char* adminEmail = "admin@ulvo.demo";
    static constexpr const char* adminPhone = "+996 555 000 014";
    static constexpr const char* salonId = "demo-salon";

    // `now` defaults to the system clock; the seed is laid out around its day.
    explicit DemoServer(Now now = {});
    ~DemoServer();

    // Listens on 127.0.0.1: a random port for 0, else exactly that port. Requests over
    // maxRequestBytes (headers and body) get 413.
    bool start(quint16 port = 0);
    static constexpr qint64 maxRequestBytes = 16 * 1024 * 1024;
    // A request's headers must all come within headerTimeoutMs of its first byte, and a connection
    // with nothing to do closes after idleTimeoutMs.
    static constexpr int headerTimeoutMs = 10000;
    static constexpr int idleTimeoutMs = 30000;
    QString baseUrl() const;
    void setCodeSink(CodeSink sink) { m_codeSink = std::move(sink); }
    // Keeps the sign-in sessions of the seeded accounts in `path` (0600), so that a restarted
    // server still knows them; everything else starts fresh. Reads the file now.
    void setSessionFile(const QString& path);

    // The state reply as the holder of `token` sees it (the public part without one).
    QJsonObject stateFor(const std::optional<QString>& token) const;

    // Lines for the console that say how to sign in.
    static QStringList welcomeLines();

private:
    struct Account {
        QString digits;
        QString phone;
        QString name;
        QString email;
        QString role;        // "director", "admin", "master" or empty
        QString providerId;  // the home place
    };
    struct PendingCode {
        QString code;
        int wrongTries = 0;
    };

    void seed();
    // Keeps every id the seed gave out of newId's reach.
    void reserveSeededIds();
    // A booking or a message sent again with the Idempotency-Key of one already made gets the
    // first answer and makes nothing new, as the service does.
    FakeReply once(const RecordedRequest& request);
    FakeReply route(const RecordedRequest& request);

    // One request as the routes see it: the path's segments below "/v2" for v2 calls.
    struct Call {
        const QByteArray& method;
        const QStringList& path;
        bool v2;
        const QJsonObject& body;
        const RecordedRequest& request;
        Account* me;
        // The method and the segments ("*": any non-empty segment).
        bool is(const char* method, std::initializer_list<const char*> pattern) const;
    };
    // The features' own calls, each in its file (demo_server_<feature>.cpp): a reply, or none for
    // a call that is not theirs. Each feature seeds its own data too.
    std::optional<FakeReply> featureRoute(const Call& call);
    std::optional<FakeReply> bookingsRoute(const Call& call);
    std::optional<FakeReply> scheduleRoute(const Call& call);
    std::optional<FakeReply> staffRoute(const Call& call);
    std::optional<FakeReply> placeRoute(const Call& call);
    std::optional<FakeReply> chatsRoute(const Call& call);
    std::optional<FakeReply> profileRoute(const Call& call);
    void seedBookings();
    void seedSchedule();
    void seedStaff();
    void seedPlace();
    void seedChats();
    void seedProfile();

    // Auth and account.
    FakeReply requestEmailCode(const QJsonObject& body);
    FakeReply signInWithEmail(const QJsonObject& body);
    FakeReply registerAccount(const QJsonObject& body);
    FakeReply startConnect();
    FakeReply pollConnect(const QString& id, const QJsonObject& body);
    FakeReply requestDeletionCode(Account& me, const QJsonObject& body);
    FakeReply deleteAccount(Account& me, const QJsonObject& body);
    FakeReply openBusiness(Account& me, const QJsonObject& body);
    FakeReply openBranch(Account& me, const QJsonObject& body);
    QJsonObject session(const Account& account);
    QJsonObject access(const Account& account) const;
    QJsonObject platformMe(const Account& account) const;

    // Places, services and staff.
    FakeReply slots(const QString& placeId, const RecordedRequest& request) const;
    FakeReply calendar(const QString& placeId, const RecordedRequest& request) const;
    FakeReply updateSalon(Account& me, const QString& placeId, const QJsonObject& body);
    FakeReply closeBranch(Account& me, const QString& placeId, const QJsonObject& body);
    FakeReply createWorker(Account& me, const QJsonObject& body);
    FakeReply updateWorker(Account& me, const QString& id, const QJsonObject& body);
    FakeReply deleteWorker(Account& me, const QString& id);
    FakeReply createService(Account& me, const QJsonObject& body);
    FakeReply updateService(Account& me, const QString& id, const QJsonObject& body);
    FakeReply createPayroll(Account& me, const QJsonObject& body);
    FakeReply deletePayroll(Account& me, const QString& id);
    FakeReply promoQuote(const QJsonObject& body) const;
    // What a known promo code gives on `amount`: its title, discount and final price.
    std::optional<QJsonObject> quote(const QString& code, qint64 amount) const;
    // The place's price of the services, an hourly one for `minutes`.
    qint64 priceAt(const QString& placeId, const QStringList& serviceIds, std::optional<int> minutes) const;

    // Bookings and reviews.
    FakeReply createBooking(Account& me, const QJsonObject& body);
    FakeReply updateBooking(Account& me, const QString& id, const QJsonObject& body);
    FakeReply createRating(Account& me, const QJsonObject& body);

    // Chats.
    FakeReply sendMessage(Account& me, const QString& placeId, const QJsonObject& body);
    FakeReply changeMessage(Account& me, const QString& placeId, const QString& messageId, const QByteArray& method,
                            const QString& action, const QJsonObject& body);
    FakeReply clearChat(Account& me, const QString& placeId, const QJsonObject& body);

    // Reports to the moderators and blocks of other parties.
    FakeReply report(const Account& me, const QJsonObject& body);
    FakeReply block(const Account& me, const QJsonObject& body);

    // Lookups and rules.
    Account* caller(const RecordedRequest& request);
    Account* accountByDigits(const QString& digits);
    Account* accountByEmail(const QString& email);
    int indexOf(const QList<QJsonObject>& list, const QString& id) const;
    const QJsonObject* place(const QString& id) const;
    bool manages(const Account& account, const QString& placeId) const;
    bool runsTeam(const Account& account, const QString& placeId) const;
    QList<QJsonObject> mastersOf(const QString& placeId) const;
    int minutesOf(const QJsonObject& booking) const;
    bool masterFree(const QString& placeId, const QString& name, const QDateTime& from, const QDateTime& to,
                    const QString& exceptBooking) const;
    struct Part {
        QString serviceId;
        QString worker;
        QDateTime start;
        QDateTime end;
    };
    // The visit plan for the services from `start`, or nothing when no master is free for it.
    std::optional<QList<Part>> plan(const QString& placeId, const QStringList& serviceIds, const QDateTime& start,
                                    std::optional<int> minutes, bool together, const std::optional<QString>& worker,
                                    const QString& exceptBooking) const;
    std::optional<QJsonObject> hoursOn(const QString& placeId, const QDate& day) const;
    // Whether a visit from `from` to `to` lies inside the place's hours of its day and off its break.
    bool fitsHours(const QString& placeId, const QDateTime& from, const QDateTime& to) const;
    // A start the service no longer takes: more than five minutes ago.
    bool past(const QDateTime& start) const;
    // Moves a seeded visit to the start nearest its own, within [earliest, latest], at which a master
    // who does all its services (its own master first, or only) is free inside the place's hours; its
    // actual times move with it. False when there is no such start.
    bool placeSeeded(QJsonObject& booking, const QDateTime& earliest, const QDateTime& latest,
                     bool ownMasterOnly = false) const;

    // Free times and bookings.
    void seedVisitOptions();
    // The masters who can do the whole visit alone, one service after another, from `start`.
    QStringList mastersAlone(const QString& placeId, const QStringList& serviceIds, const QDateTime& start,
                             std::optional<int> minutes) const;
    // One start of the slots reply: free masters for a visit one master can do, else a plan.
    QJsonObject freeSlot(const QString& placeId, const QStringList& serviceIds, const QDateTime& start,
                         std::optional<int> minutes, bool together) const;
    void addNotice(const QString& digits, const QString& kind, const QString& title, const QString& text);
    void refreshRating(const QString& placeId);
    // An id no record of the server's life had before.
    QString newId(const char* prefix);
    void saveSessions() const;
    QString newCode();

    Now m_now;
    CodeSink m_codeSink;
    QString m_sessionFile;
    FakeServer m_server;
    std::unique_ptr<QTcpServer> m_relay;  // a fixed port, forwarding to the fake server's own
    quint16 m_port = 0;
    int m_nextId = 1;
    QSet<QString> m_takenIds;

    QList<QJsonObject> m_services;
    QList<QJsonObject> m_providers;
    QList<QJsonObject> m_workers;
    QList<QJsonObject> m_bookings;
    QList<QJsonObject> m_ratings;
    QList<QJsonObject> m_payrolls;
    QMap<QString, QList<QJsonObject>> m_chats;  // place id -> messages, oldest first

    QList<Account> m_accounts;
    QHash<QString, QString> m_tokens;         // token -> phone digits
    QHash<QString, PendingCode> m_emailCodes; // address -> code
    QHash<QString, QString> m_linkTickets;    // ticket -> address
    QHash<QString, PendingCode> m_deleteCodes; // phone digits -> code
    QHash<QString, QString> m_connects;       // browser sign-in id -> secret
    QHash<QString, QJsonArray> m_notices;     // phone digits -> notices, newest first
    QHash<QString, QJsonArray> m_hiddenChats; // phone digits -> items
    QHash<QString, FakeReply> m_madeOnce;     // caller, path and Idempotency-Key -> the first answer
    QStringList m_madeOnceOrder;              // oldest first, for the bound
    QList<QJsonObject> m_reports;              // for the moderators, oldest first
    QHash<QString, QJsonArray> m_blocks;      // phone digits -> the parties blocked (id, title, target), oldest first

    // Bookings feature.

    // Schedule feature.

    // Staff feature (team, organisation, services, hours, payroll).
    // The demo salon's organisation: its members (the membership records the platform keeps) and
    // the invitations it sent.
    QString m_organizationId;
    QString m_organizationName;
    QList<QJsonObject> m_members;
    QList<QJsonObject> m_invitations;
    // The organisation of an account's workplace; empty for none.
    QString organizationOf(const Account& account) const;
    // The caller's membership in the organisation, if any (not dismissed).
    const QJsonObject* membershipOf(const Account& account) const;
    FakeReply changeMembership(const Account& me, const QString& id, const QJsonObject& body);
    FakeReply invite(const Account& me, const QJsonObject& body);
    // A pending invitation of the organisation for the phone, for the staff card `workerId` when given.
    QJsonObject addInvitation(const QString& digits, const QString& name, const QString& role,
                              const QStringList& branchIds, const QString& workerId);
    // The organisation's invitations waiting for the account, as the invitee's profile lists them.
    QJsonArray invitationsFor(const Account& account) const;
    // Accepts or declines an invitation of the organisation; none for an id that is not one of them.
    std::optional<FakeReply> answerInvitation(Account& me, const QString& id, bool accept);
    // The rights the organisation gives the account's membership, when it names them.
    std::optional<QJsonObject> permissionsOf(const Account& account) const;
    FakeReply transferOwnership(const Account& me, const QJsonObject& body);
    FakeReply terminateMembership(const Account& me, const QString& id);

    // Place feature (editor, geocoding, clients, reports).
    // The geocoding service's "/reverse" and "/search", open to everyone: addresses near the demo's places.
    std::optional<FakeReply> geocodingRoute(const Call& call);

    // Chats feature.
    struct TeamPost {
        QString digits; // the author's phone digits
        QString name;
        QString text;
    };
    // The organisation a business account works in ("org-" and its home place); none for a client.
    FakeReply teamMessages(const Account& me, const QString& organizationId) const;
    FakeReply postTeamMessage(const Account& me, const QString& organizationId, const QJsonObject& body);
    QHash<QString, QList<TeamPost>> m_teamPosts; // organisation id -> posts, oldest first

    // Profile feature.
    // The platform profile with the account's profiles, invitations and workplaces added.
    QJsonObject withProfile(const Account& account, QJsonObject me) const;
    std::optional<FakeReply> verificationRoute(const Call& call);
    std::optional<FakeReply> accountPlatformRoute(const Call& call);
    std::optional<FakeReply> reviewsAndBlocksRoute(const Call& call);
    QJsonObject m_organization;                     // the seeded salon's organisation and its application
    QHash<QString, QJsonArray> m_receivedInvitations; // phone digits -> invitations waiting for an answer
    QHash<QString, QJsonArray> m_profiles;          // phone digits -> the account's profiles
    QHash<QString, QJsonArray> m_joinedWorkplaces;  // phone digits -> workplaces joined by an invitation
    QHash<QString, QString> m_currentWorkplace;     // phone digits -> the chosen organisation
    QHash<QString, QJsonObject> m_professional;     // phone digits -> the master profile
};
