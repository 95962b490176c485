#include "core/app_store.h"

#include "core/app_store_background.h"
#include "core/app_store_run.h"
#include "core/json_read.h"
#include "core/read_context.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QUuid>

#include <thread>
#include <tuple>

using namespace Qt::StringLiterals;

QString wireName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light: return u"light"_s;
    case ThemeMode::dark: return u"dark"_s;
    case ThemeMode::system: break;
    }
    return u"system"_s;
}

AppStore::AppStore(AppStoreDeps deps, Api* api)
    : m_background(std::make_shared<Background>()),
      m_prefs(std::move(deps.prefs)),
      m_secureStore(std::move(deps.secure)),
      m_secure(std::make_unique<SecureStoreQueue>(*m_secureStore)),
      m_clock(deps.clock ? deps.clock : &Clock::system()),
      m_api(api)
{
    m_api->setParent(this);
    // The state cache, megabytes written off the event loop, lives in a file of its own: the
    // writes made on the event loop never wait for it.
    if (auto* sqlite = dynamic_cast<SqlitePrefs*>(m_prefs.get()))
        sqlite->keepApart({QString(Keys::stateCache)});
    m_background->cache->openPrefs = m_prefs->opener();
}

AppStore::~AppStore()
{
    dispose();
    // The end does not wait for the log to be copied into the file and for the syncs that takes
    // (hundreds of milliseconds on a busy disk): the next open takes the log over.
    if (auto* sqlite = dynamic_cast<SqlitePrefs*>(m_prefs.get()))
        sqlite->skipCheckpointOnClose();
    // A large state takes tens of milliseconds to free, hundreds at ten times the usual size: its
    // records go on a thread of their own, so that the store's end (the app's quit) does not wait
    // for them. Whatever else still shares them drops its share as ever.
    std::thread([records = std::make_tuple(std::move(m_services), std::move(m_catalogue), std::move(m_salons),
                                           std::move(m_workers), std::move(m_bookings), std::move(m_reviews),
                                           std::move(m_payrolls), std::move(m_chats), std::move(m_stateMemo))] {})
        .detach();
}

QCoro::Task<std::unique_ptr<AppStore>> AppStore::load(AppStoreDeps deps)
{
    pinLocalTimeZone();
    if (!deps.prefs)
        deps.prefs = std::make_unique<MemoryPrefs>();
    QString base = deps.apiBase;
    if (base.isEmpty())
        base = qEnvironmentVariable("ULVO_API_BASE");
    if (base.isEmpty())
        base = deps.prefs->text(Keys::apiBase).value_or(Api::defaultBaseUrl());
    auto* api = new Api(base);
    const auto positive = [&](QLatin1StringView key, std::chrono::milliseconds fallback) {
        const qint64 ms = deps.prefs->whole(key).value_or(0);
        return ms > 0 ? std::chrono::milliseconds(ms) : fallback;
    };
    api->setDeadlines(positive(Keys::stateDeadlineMs, Api::defaultStateDeadline),
                      positive(Keys::requestDeadlineMs, Api::defaultDeadline));
    const qint64 stateCap = deps.prefs->whole(Keys::stateCapBytes).value_or(0);
    api->setSizeCaps(stateCap > 0 ? stateCap : Api::defaultStateCap, Api::defaultCap);
    std::unique_ptr<AppStore> store(new AppStore(std::move(deps), api));
    AppStore& s = *store;

    // The profile's name among the key store's entries, made at its first start: profiles on one
    // key store, and servers in one profile, keep tokens of their own.
    const QString origin = s.m_api->origin();
    QString profile = s.m_prefs->text(Keys::profile).value_or(QString());
    const bool firstStart = profile.isEmpty();
    if (firstStart) {
        profile = QUuid::createUuid().toString(QUuid::WithoutBraces);
        s.m_prefs->setText(Keys::profile, profile);
    }
    s.m_tokenEntry = Keys::tokenEntry(origin, profile);

    // The saved account; its token comes from the key store. An account saved at another server
    // stays unused. Older versions kept the token in the account JSON, or in one key-store entry
    // for every profile and server: it moves to this profile's entry at once and leaves the old
    // place.
    const std::optional<QString> saved = s.m_prefs->text(Keys::account);
    const std::optional<QString> savedAt = s.m_prefs->text(Keys::accountServer);
    if (saved && (!savedAt || *savedAt == origin)) {
        const QJsonDocument doc = QJsonDocument::fromJson(saved->toUtf8());
        if (doc.isObject()) {
            QJsonObject json = doc.object();
            const QJsonValue legacy = json.value("token"_L1);
            std::optional<QString> token;
            if (!firstStart) {
                token = co_await s.m_secure->read(s.m_tokenEntry);
            } else {
                token = co_await s.m_secure->read(QString(Keys::token));
                // Removed only once it is safe in its new place.
                if (token && co_await s.m_secure->write(s.m_tokenEntry, *token))
                    co_await s.m_secure->remove(QString(Keys::token));
            }
            if (!token && legacy.isString() && !legacy.toString().isEmpty()) {
                token = legacy.toString();
                co_await s.m_secure->write(s.m_tokenEntry, *token);
            }
            if (json.contains("token"_L1)) {
                json.remove("token"_L1);
                s.m_prefs->setText(Keys::account, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
            }
            if (token && !token->isEmpty()) {
                json.insert("token"_L1, *token);
                try {
                    const ReadContext ctx{s.m_industries, s.m_clock->now()};
                    s.m_account = Account::fromJson(json, ctx);
                    s.m_api->setToken(s.m_account->token);
                    if (!savedAt)
                        s.m_prefs->setText(Keys::accountServer, origin);
                } catch (const JsonShapeError&) {
                    s.m_account.reset();
                }
            }
        }
    }

    s.m_branch = s.m_prefs->text(Keys::branch);
    s.m_requestsSeen = s.m_prefs->textList(Keys::requestsSeen).value_or(QStringList());
    s.m_requestsSnoozedUntil = s.m_prefs->whole(Keys::requestsSnoozedUntil);
    s.m_chatDrafts = QJsonDocument::fromJson(s.m_prefs->text(Keys::chatDrafts).value_or(QString()).toUtf8()).object();
    s.m_isRussian = s.m_prefs->text(Keys::language).value_or(u"ru"_s) == u"ru";
    const QString theme = s.m_prefs->text(Keys::theme).value_or(QString());
    s.m_themeMode = theme == u"light" ? ThemeMode::light : theme == u"dark" ? ThemeMode::dark : ThemeMode::system;
    const QStringList favorites = s.m_prefs->textList(Keys::favorites).value_or(QStringList());
    s.m_favorites = QSet<QString>(favorites.begin(), favorites.end());
    co_return store;
}

void AppStore::start()
{
    if (m_disposed)
        return;
    m_started = true;
    sync();
    if (m_windowShown)
        armSyncTimer();
}

void AppStore::armSyncTimer()
{
    if (m_syncTimer && m_syncTimer->isActive())
        return;
    if (!m_syncTimer) {
        m_syncTimer = m_clock->createTimer();
        connect(m_syncTimer.get(), &ClockTimer::timeout, this, [this] { sync(); });
    }
    m_syncTimer->start(std::chrono::milliseconds(syncIntervalMs));
}

void AppStore::setWindowShown(bool shown)
{
    if (m_disposed || shown == m_windowShown)
        return;
    m_windowShown = shown;
    if (!m_started)
        return;
    if (!shown) {
        if (m_syncTimer)
            m_syncTimer->stop();
        return;
    }
    sync();
    armSyncTimer();
}

void AppStore::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // A draft typed in the last second is not lost.
    if (m_draftsTimer && m_draftsTimer->isActive())
        writeChatDrafts();
    m_draftsTimer.reset();
    // Queued now, the cache write still runs unless the store's worker is closed first.
    startStateCacheWrite();
    m_cacheTimer.reset();
    m_syncTimer.reset();
    m_noticeTimer.reset();
}

void AppStore::notify(Changes what)
{
    // What the derived lists are read from; the clock alone changes none of them (a request whose
    // start passes has its own expiry), nor do messages, notices, payouts or settings.
    if (what & (Change::session | Change::catalogue | Change::bookings | Change::staff | Change::rights))
        stateChanged();
    if (!m_disposed)
        Q_EMIT changed(what);
}

// ---- settings, favourites, links ----

void AppStore::setLanguage(bool russian)
{
    m_isRussian = russian;
    m_prefs->setText(Keys::language, russian ? u"ru"_s : u"en"_s);
    notify(Change::settings);
}

void AppStore::setTheme(ThemeMode mode)
{
    m_themeMode = mode;
    m_prefs->setText(Keys::theme, wireName(mode));
    notify(Change::settings);
}

void AppStore::toggleFavorite(const QString& salonId)
{
    if (!m_favorites.remove(salonId))
        m_favorites.insert(salonId);
    QStringList ids(m_favorites.begin(), m_favorites.end());
    ids.sort();
    m_prefs->setTextList(Keys::favorites, ids);
    notify(Change::catalogue);
}

std::optional<QString> AppStore::salonIdIn(const QUrl& link)
{
    // Split on the encoded path, then decode each segment: an id holding "/" stays one segment.
    QString path = link.path(QUrl::FullyEncoded);
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    QStringList segments;
    if (!path.isEmpty()) {
        for (const QString& part : path.split(u'/'))
            segments.append(QUrl::fromPercentEncoding(part.toUtf8()));
    }
    // An empty segment names no place.
    auto idAt = [&](qsizetype i) -> std::optional<QString> {
        if (i >= segments.size() || segments.at(i).isEmpty())
            return std::nullopt;
        return segments.at(i);
    };
    if (link.scheme() == u"ulvo" && link.host() == u"salon")
        return idAt(0);
    const qsizetype s = segments.indexOf(u"s"_s);
    if (s < 0)
        return std::nullopt;
    return idAt(s + 1);
}

void AppStore::openLink(const QUrl& link)
{
    // A web link counts only from the app's own site (the host its share links carry).
    if (link.scheme() != u"ulvo" && link.host().compare(salonLink(Salon{}).host(), Qt::CaseInsensitive) != 0)
        return;
    if (const auto id = salonIdIn(link)) {
        m_linkedSalonId = id;
        notify(Change::session);
    }
}

void AppStore::clearLinkedSalon()
{
    m_linkedSalonId.reset();
}

const bool AppStore::isDesktop = qEnvironmentVariable("ULVO_CLIENT_MODE") != u"1"_s;

bool AppStore::workMode() const
{
    if (!m_account || !m_account->role)
        return false;
    return isDesktop || m_account->workMode;
}

// ---- places and rights ----

const Salon* AppStore::findSalon(const QString& id) const
{
    // The places by id, for one generation: views look places up for every visit they show.
    if (m_salonIndex.generation != m_generation) {
        m_salonIndex.generation = m_generation;
        m_salonIndex.byId.clear();
        for (qsizetype i = m_salons.size() - 1; i >= 0; --i)
            m_salonIndex.byId.insert(m_salons.at(i).id, i);
    }
    const auto found = m_salonIndex.byId.constFind(id);
    return found == m_salonIndex.byId.constEnd() ? nullptr : &m_salons.at(*found);
}

std::optional<Salon> AppStore::salonById(const QString& id) const
{
    if (const Salon* s = findSalon(id))
        return *s;
    return std::nullopt;
}

namespace {

std::optional<Salon> homeIn(const QList<Salon>& salons, const std::optional<Account>& account)
{
    if (!account || !account->salonId)
        return std::nullopt;
    for (const Salon& s : salons) {
        if (s.id == *account->salonId)
            return s;
    }
    return std::nullopt;
}

} // namespace

std::optional<Salon> AppStore::homeSalon() const
{
    return homeIn(m_salons, m_account);
}

QList<Salon> AppStore::branchesIn(const QList<Salon>& salons, const std::optional<Account>& account)
{
    const auto home = homeIn(salons, account);
    if (!home)
        return {};
    if (account->role != SalonRole::director || !home->networkId)
        return {*home};
    QList<Salon> out;
    for (const Salon& s : salons) {
        if (s.networkId == home->networkId && !s.closedAt)
            out.append(s);
    }
    return out;
}

std::optional<Salon> AppStore::ownSalonIn(const QList<Salon>& salons, const std::optional<Account>& account,
                                          const std::optional<QString>& chosenBranch)
{
    if (const auto home = homeIn(salons, account)) {
        if (chosenBranch) {
            for (const Salon& s : branchesIn(salons, account)) {
                if (s.id == *chosenBranch)
                    return s;
            }
        }
        return home;
    }
    if (salons.isEmpty())
        return std::nullopt;
    return salons.first();
}

QList<Salon> AppStore::branches() const
{
    return branchesIn(m_salons, m_account);
}

std::optional<Salon> AppStore::ownSalon() const
{
    return ownSalonIn(m_salons, m_account, m_branch);
}

void AppStore::setChosenBranch(const std::optional<QString>& id)
{
    m_branch = id;
    stateChanged();
    if (id)
        m_prefs->setText(Keys::branch, *id);
    else
        m_prefs->remove(Keys::branch);
}

void AppStore::visitServicesOf(const Booking& booking, const std::function<void(const Service&)>& visit) const
{
    const Salon* place = findSalon(booking.providerId);
    for (const QString& id : booking.serviceIds) {
        const Service* found = nullptr;
        if (place) {
            for (const Service& s : place->services) {
                if (s.id == id) {
                    found = &s;
                    break;
                }
            }
        }
        if (!found) {
            const auto it = m_catalogue.constFind(id);
            if (it != m_catalogue.constEnd())
                found = &*it;
        }
        if (found)
            visit(*found);
    }
}

QList<Service> AppStore::servicesOf(const Booking& booking) const
{
    QList<Service> out;
    visitServicesOf(booking, [&out](const Service& s) { out.append(s); });
    return out;
}

std::optional<Worker> AppStore::workerNamed(const QString& nameOrId) const
{
    // Each worker is tested on the name, then on the id, before the next one is looked at.
    for (const Worker& w : std::as_const(m_workers)) {
        if (w.name == nameOrId || w.id == nameOrId)
            return w;
    }
    return std::nullopt;
}

QString AppStore::chatKey(const QString& placeId, const std::optional<QString>& phone) const
{
    if (workMode())
        return placeId + u'|' + digitsOf(phone.value_or(QString()));
    return placeId + u'|';
}

bool AppStore::visibleToMe(const ChatMessage& message, const QString& placeId) const
{
    if (workMode()) {
        for (const Salon& s : branches()) {
            if (s.id == placeId)
                return true;
        }
        const auto own = ownSalon();
        return own && own->id == placeId;
    }
    if (message.clientPhone && m_account)
        return digitsOf(*message.clientPhone) == digitsOf(m_account->phone);
    return true;
}

bool AppStore::isIdle() const
{
    return !m_syncRun && !m_noticesRun && m_api->inFlight() == 0 && m_secure->idle() &&
           m_background->cache->removals == 0 && m_background->cache->writes == 0 && !m_pendingCache;
}
