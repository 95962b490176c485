#include "core/app_store.h"

#include "core/app_store_background.h"
#include "core/app_store_ops.h"
#include "core/app_store_run.h"
#include "core/format.h"
#include "core/json_read.h"
#include "core/read_context.h"
#include "core/state_reader.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <concepts>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

QCoro::Task<void> AppStore::sync()
{
    if (m_syncRun) {
        m_syncAgain = true;
        const QFuture<void> done = m_syncRun->done();
        co_await done;
        co_return;
    }
    m_syncRun = std::make_shared<Run>();
    const QFuture<void> done = m_syncRun->done();
    syncLoop();
    co_await done;
}

QCoro::Task<void> AppStore::syncLoop()
{
    const std::shared_ptr<Run> run = m_syncRun;
    do {
        m_syncAgain = false;
        m_passChanges = {};
        try {
            co_await syncNow();
        } catch (...) {
            // A pass reports nothing; the next one tries again.
        }
        // Screens that show the clock move on even when nothing else did.
        notify(m_passChanges ? std::exchange(m_passChanges, {}) : Changes(Change::timePassed));
    } while (m_syncAgain && !m_disposed);
    m_syncRun.reset();
    run->finish();
}

QCoro::Task<void> AppStore::syncNow()
{
    const quint64 epoch = m_epoch;
    QCoro::Task<bool> access = StoreOps::syncAccess(*this, epoch);
    const bool accessOn = co_await std::move(access);
    if (!accessOn)
        co_return;
    // The session may have ended (401) or changed: the rest runs under the epoch in force.
    const quint64 current = m_epoch;
    QCoro::Task<bool> queues = StoreOps::syncQueues(*this, current);
    const bool queuesOn = co_await std::move(queues);
    if (!queuesOn)
        co_return;
    QCoro::Task<bool> state = StoreOps::syncState(*this, current);
    const bool stateOn = co_await std::move(state);
    if (!stateOn)
        co_return;

    // 5.
    showPendingBookings();
}

QCoro::Task<bool> StoreOps::syncAccess(AppStore& store, quint64 epoch)
{
    // 1. Access, with a token: the first failure skips the rest of the step.
    if (!store.signedIn())
        co_return true;
    try {
        const QJsonObject me = co_await store.m_api->me();
        if (epoch != store.m_epoch)
            co_return false;
        store.m_passChanges |= store.applyAccess(me);
        co_await store.loadPlatformMe();
        if (epoch != store.m_epoch)
            co_return false;
        co_await store.loadNotices();
        if (epoch != store.m_epoch)
            co_return false;
        co_await store.loadHiddenChats(epoch);
    } catch (const ApiError& e) {
        if (e.status == 401 && epoch == store.m_epoch)
            store.signOutForced();
    } catch (...) {
    }
    co_return true;
}

QCoro::Task<bool> StoreOps::syncQueues(AppStore& store, quint64 epoch)
{
    // 2-3. The offline queues, only with a token.
    if (store.signedIn() && !store.pendingBookings().isEmpty())
        co_await store.sendPending(epoch);
    if (epoch != store.m_epoch)
        co_return false;
    if (store.signedIn() && !store.pendingActions().isEmpty())
        co_await store.sendActions(epoch);
    co_return epoch == store.m_epoch;
}

QCoro::Task<bool> StoreOps::syncState(AppStore& store, quint64 current)
{
    // 4. The state. Parsing and reading run off the event loop. The next reply takes the place of
    // a state still waiting to be cached: two replies are never held at once, and an end during
    // the fetch has no cache to write. If no state reads, the cache keeps the one before.
    store.dropPendingCache();
    // The worker first gives back the previous reply and the lists it replaced, so they are gone
    // before the next reply's buffer arrives.
    const QFuture<void> freed = QtConcurrent::run(&store.m_background->pool, [] {});
    co_await freed;
    if (current != store.m_epoch)
        co_return false;
    QElapsedTimer phase;
    phase.start();
    std::optional<QByteArray> response;
    bool tooLarge = false;
    try {
        response = co_await store.m_api->stateBytes();
    } catch (const ApiFailure& e) {
        tooLarge = e.kind == ApiFailure::Kind::TooLarge;
    } catch (...) {
    }
    store.m_passTimes.fetch = double(phase.nsecsElapsed()) / 1e6;
    if (current != store.m_epoch)
        co_return false;
    if (tooLarge != store.m_stateTooLarge) {
        store.m_stateTooLarge = tooLarge;
        store.m_passChanges |= Change::online;
    }
    bool fetched = false;
    if (response) {
        phase.restart();
        StateRead read = co_await store.readOffLoop(*response);
        store.m_passTimes.read = double(phase.nsecsElapsed()) / 1e6;
        if (current != store.m_epoch)
            co_return false;
        fetched = !read.failed;
        const quint64 bytesPrint = read.bytesPrint;
        phase.restart();
        store.applyRead(std::move(read));
        store.m_passTimes.apply = double(phase.nsecsElapsed()) / 1e6;
        // What the lists in force do not share is freed on the worker, after the replaced lists.
        store.m_background->pool.start([left = std::move(read)] {});
        if (fetched) {
            store.writeStateCache(*response, bytesPrint);
            store.setOnline(true);
            store.m_lastSync = store.m_clock->now();
        }
        // A large buffer takes milliseconds to give back: the worker does it.
        store.m_background->pool.start([bytes = std::exchange(*response, QByteArray())] {});
    }
    if (fetched)
        co_return true;
    store.setOnline(false);
    const auto cached = !store.m_lastSync && store.m_salons.isEmpty() && store.m_background->cache->removals == 0
                            ? store.m_prefs->textUtf8(Keys::stateCache)
                            : std::nullopt;
    if (cached) {
        StateRead read = co_await store.readOffLoop(*cached);
        if (current != store.m_epoch)
            co_return false;
        store.applyRead(std::move(read));
        store.m_background->pool.start([left = std::move(read)] {});
    }
    co_return true;
}

namespace {

// Who reads the chats: messages are filtered and sorted on the worker thread with the places of
// the state being read.
struct ChatViewer {
    std::optional<Account> account;
    bool workMode = false;
    std::optional<QString> chosenBranch;
    // The newest message id of every place before this read, and the chats in force then.
    QHash<QString, QString> lastIds;
    QMap<QString, QList<ChatMessage>> chats;
};

// A chat is unread when it had an earlier newest message that differs and the newest is from the
// other side.
void prepareChatMap(StateRead& read, const ChatViewer& viewer)
{
    if (!read.chats)
        return;
    StateRead::Chats out;
    out.basedOn = viewer.lastIds;
    out.lastIds = viewer.lastIds;
    for (const auto& [placeId, kept] : std::as_const(*read.chats)) {
        if (kept.isEmpty())
            continue;
        const ChatMessage& newest = kept.constLast();
        const auto last = out.lastIds.constFind(placeId);
        const bool fromOtherSide = viewer.workMode ? newest.fromClient : !newest.fromClient;
        if (last == out.lastIds.constEnd() || *last != newest.id) {
            if (last != out.lastIds.constEnd() && fromOtherSide)
                out.unread.insert(placeId);
            out.lastIds.insert(placeId, newest.id);
        }
        out.byPlace.insert(placeId, kept);
    }
    // The same chats again keep the map in force, so the event loop finds them unchanged at once.
    if (out.byPlace == viewer.chats)
        out.byPlace = viewer.chats;
    read.preparedChats = std::move(out);
}

void prepareChats(StateRead& read, const ChatViewer& viewer)
{
    if (!read.chats || !read.salons)
        return;
    QSet<QString> workPlaces;
    if (viewer.workMode) {
        for (const Salon& s : AppStore::branchesIn(*read.salons, viewer.account))
            workPlaces.insert(s.id);
        if (const auto own = AppStore::ownSalonIn(*read.salons, viewer.account, viewer.chosenBranch))
            workPlaces.insert(own->id);
    }
    const QString myDigits = viewer.account ? digitsOf(viewer.account->phone) : QString();
    for (auto& [placeId, messages] : *read.chats) {
        const auto visible = [&](const ChatMessage& m) {
            if (viewer.workMode)
                return workPlaces.contains(placeId);
            if (m.clientPhone && viewer.account)
                return digitsOf(*m.clientPhone) == myDigits;
            return true;
        };
        // A list that is all visible and in order stays as read (and shared with the memo).
        bool asRead = true;
        qint64 last = std::numeric_limits<qint64>::min();
        for (const ChatMessage& m : std::as_const(messages)) {
            const qint64 at = m.time.toMSecsSinceEpoch();
            if (at < last || !visible(m)) {
                asRead = false;
                break;
            }
            last = at;
        }
        if (asRead)
            continue;
        QList<std::pair<qint64, ChatMessage>> kept;
        kept.reserve(messages.size());
        for (ChatMessage& m : messages) {
            if (visible(m)) {
                const qint64 at = m.time.toMSecsSinceEpoch();
                kept.append({at, std::move(m)});
            }
        }
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        messages.clear();
        messages.reserve(kept.size());
        for (auto& entry : kept)
            messages.append(std::move(entry.second));
    }
}

} // namespace

// The cache is written on the worker thread through a connection of its own; a session change
// in between drops the write (see bumpEpoch).
// A state the cache already holds is not written again.
void AppStore::writeStateCache(const QByteArray& raw, quint64 print)
{
    const std::shared_ptr<Background::Cache> cache = m_background->cache;
    if (print != 0 && cache->removals == 0 && cache->writtenPrint == print) {
        dropPendingCache();
        return;
    }
    if (!cache->openPrefs) {
        cache->writtenPrint = 0;
        if (m_prefs->setTextUtf8(Keys::stateCache, raw))
            cache->writtenPrint = print;
        return;
    }
    dropPendingCache();
    m_pendingCache = PendingCache{raw, print, m_epoch};
    if (m_disposed)
        return startStateCacheWrite();
    if (!m_cacheTimer) {
        m_cacheTimer = std::make_unique<QTimer>();
        m_cacheTimer->setSingleShot(true);
        connect(m_cacheTimer.get(), &QTimer::timeout, this, [this] {
            // A pass under way has the worker first; its state may take this one's place.
            if (m_syncRun)
                m_cacheTimer->start(cacheWriteDelayMs);
            else
                startStateCacheWrite();
        });
    }
    if (!m_cacheTimer->isActive())
        m_cacheTimer->start(cacheWriteDelayMs);
}

void AppStore::startStateCacheWrite()
{
    if (m_cacheTimer)
        m_cacheTimer->stop();
    if (!m_pendingCache)
        return;
    if (m_pendingCache->epoch != m_epoch)
        return dropPendingCache();
    PendingCache pending = *std::exchange(m_pendingCache, std::nullopt);
    const std::shared_ptr<Background::Cache> cache = m_background->cache;
    cache->writtenPrint = 0;
    ++cache->writes;
    m_background->pool.start([cache, raw = std::move(pending.raw), epoch = pending.epoch, print = pending.print] {
        const auto counted = qScopeGuard([&cache] { --cache->writes; });
        if (cache->closed)
            return;
        const std::unique_ptr<Prefs> prefs = cache->openPrefs();
        auto* sqlite = dynamic_cast<SqlitePrefs*>(prefs.get());
        // Closed after the store's own connection at its end, this one would copy the log into the
        // file then: it leaves that to the next open, as the store's does.
        if (sqlite)
            sqlite->skipCheckpointOnClose();
        {
            QMutexLocker writer(&cache->writerLock);
            if (cache->closing)
                return;
            cache->writer = sqlite;
        }
        // A removal queued after this write leaves the cache empty.
        if (prefs && cache->epoch == epoch && prefs->setTextUtf8(Keys::stateCache, raw) && cache->removals == 0)
            cache->writtenPrint = print;
        // The log is copied into the file here rather than when the app closes it.
        if (sqlite && !cache->closed)
            sqlite->checkpoint();
        QMutexLocker writer(&cache->writerLock);
        cache->writer = nullptr;
    });
}

void AppStore::dropPendingCache()
{
    if (m_pendingCache)
        m_background->pool.start([raw = std::exchange(m_pendingCache, std::nullopt)->raw] {});
}

void AppStore::removeStateCache()
{
    dropPendingCache();
    const std::shared_ptr<Background::Cache> cache = m_background->cache;
    cache->writtenPrint = 0;
    if (!cache->openPrefs) {
        m_prefs->remove(Keys::stateCache);
        return;
    }
    ++cache->removals;
    // Runs even while the store closes: the previous account's state never stays behind.
    m_background->pool.start([cache] {
        if (const std::unique_ptr<Prefs> prefs = cache->openPrefs())
            prefs->remove(Keys::stateCache);
        cache->writtenPrint = 0;
        --cache->removals;
    });
}

// The awaited future is a named local: GCC 12 destroys temporaries of a co_await expression twice.
QCoro::Task<StateRead> AppStore::readOffLoop(QByteArray raw)
{
    const Industries known = m_industries;
    const QDateTime now = m_clock->now();
    const ChatViewer viewer{m_account, workMode(), m_branch, m_lastMessageIds, m_chats};
    const StateMemo memo = m_stateMemo;
    // On the store's one worker thread, which also frees the lists a pass replaces: reading and
    // freeing never run at once, so they do not fight over the allocator.
    const std::shared_ptr<Background::Cache> cache = m_background->cache;
    // The read comes back through a pointer: a result kept in the future would be the last owner
    // of what the lists in force do not share, and be freed on the event loop with the future.
    QFuture<std::shared_ptr<StateRead>> future =
        QtConcurrent::run(&m_background->pool, [raw, known, now, viewer, memo, cache] {
            auto read = std::make_shared<StateRead>();
            if (cache->closed) {
                read->failed = true;
                return read;
            }
            // The store's end abandons the read at its next record.
            *read = readStateBytes(raw, known, now, memo, &cache->nodes, &cache->closed);
            if (cache->closed)
                return read;
            prepareChats(*read, viewer);
            prepareChatMap(*read, viewer);
            return read;
        });
    const std::shared_ptr<StateRead> read = co_await future;
    co_return std::move(*read);
}

namespace {

// The replaced lists of a pass, freed on the worker thread: tens of thousands of records take
// milliseconds to free.
struct Replaced {
    QList<Service> services;
    QHash<QString, Service> catalogue;
    QList<Salon> salons;
    QList<Worker> workers;
    QList<Booking> bookings;
    QList<Review> reviews;
    QList<Payroll> payrolls;
    QMap<QString, QList<ChatMessage>> chats;
    QHash<QString, QString> lastIds;
    StateMemo memo;
};

bool sameWords(const QList<Industry>& a, const QList<Industry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Industry& x, const Industry& y) { return x.sameWords(y); });
}

// A list the read took over whole from the last one is still shared with the list in force. One
// read again (a record without its time is read anew every pass) is compared where records
// compare; elsewhere it counts as changed.
template <typename T>
bool replacedBy(const QList<T>& current, const QList<T>& next)
{
    if (current.isSharedWith(next))
        return false;
    if constexpr (std::equality_comparable<T>)
        return current != next;
    return true;
}

} // namespace

void AppStore::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    m_passChanges |= Change::online;
}

void AppStore::applyRead(StateRead&& read)
{
    // A pass that brings the same lists again keeps the generation, and so the derived lists.
    struct Generation {
        AppStore& store;
        bool changed = false;
        ~Generation()
        {
            if (changed)
                store.stateChanged();
        }
    } generation{*this};
    const auto note = [&](Change what) {
        m_passChanges |= what;
        generation.changed = true;
    };
    auto replaced = std::make_shared<Replaced>();
    struct FreeLater {
        std::shared_ptr<Replaced>& replaced;
        Background& background;
        ~FreeLater()
        {
            background.pool.start([r = std::move(replaced), cache = background.cache]() mutable {
                // The replaced bookings' storage, when nothing else holds it, is filled by the next
                // read (the memo of their read shares it).
                r->memo.bookings = {};
                if (r->bookings.isDetached() && !cache->closed) {
                    r->bookings.clear();
                    cache->nodes.bookings = std::move(r->bookings);
                }
                r.reset();
            });
        }
    } freeLater{replaced, *m_background};
    replaced->memo = std::exchange(m_stateMemo, std::move(read.memo));

    if (read.industries) {
        if (!sameWords(m_industries.all(), *read.industries))
            note(Change::catalogue);
        m_industries.replace(*read.industries);
    }
    if (!read.services)
        return;
    if (replacedBy(m_services, *read.services))
        note(Change::catalogue);
    replaced->services = std::exchange(m_services, std::move(*read.services));
    replaced->catalogue = std::exchange(m_catalogue, std::move(read.catalogue));
    if (!read.salons)
        return;
    if (replacedBy(m_salons, *read.salons))
        note(Change::catalogue);
    replaced->salons = std::exchange(m_salons, std::move(*read.salons));
    if (!read.workers)
        return;
    if (replacedBy(m_workers, *read.workers))
        note(Change::staff);
    replaced->workers = std::exchange(m_workers, std::move(*read.workers));
    if (!read.bookings)
        return;
    const bool bookingsChanged = replacedBy(m_bookings, *read.bookings);
    if (bookingsChanged)
        note(Change::bookings);
    replaced->bookings = std::exchange(m_bookings, std::move(*read.bookings));
    // What is announced reads the new bookings; only a business is told, and only of a list that
    // changed.
    if (bookingsChanged)
        stateChanged();
    announceChanges(bookingsChanged ? replaced->bookings : QList<Booking>());
    if (!read.reviews)
        return;
    if (replacedBy(m_reviews, *read.reviews))
        note(Change::catalogue);
    replaced->reviews = std::exchange(m_reviews, std::move(*read.reviews));
    if (!read.payrolls)
        return;
    if (replacedBy(m_payrolls, *read.payrolls))
        note(Change::payroll);
    replaced->payrolls = std::exchange(m_payrolls, std::move(*read.payrolls));
    if (!read.chats)
        return;

    if (StoreOps::takeChats(*this, read, replaced->lastIds, replaced->chats))
        note(Change::chats);
}

bool StoreOps::takeChats(AppStore& store, StateRead& read, QHash<QString, QString>& replacedIds,
                         QMap<QString, QList<ChatMessage>>& replacedChats)
{
    // The messages arrive filtered and sorted (prepareChats), and mostly as the store keeps them
    // (prepareChatMap).
    const qsizetype unreadBefore = store.m_unreadChats.size();
    if (read.preparedChats && store.m_lastMessageIds.isSharedWith(read.preparedChats->basedOn)) {
        StateRead::Chats& prepared = *read.preparedChats;
        store.m_unreadChats.unite(prepared.unread);
        replacedIds = std::exchange(store.m_lastMessageIds, std::move(prepared.lastIds));
        const bool changed = store.m_unreadChats.size() != unreadBefore || prepared.byPlace != store.m_chats;
        replacedChats = std::exchange(store.m_chats, std::move(prepared.byPlace));
        return changed;
    }
    const bool work = store.workMode();
    QMap<QString, QList<ChatMessage>> chats;
    for (auto& [placeId, kept] : *read.chats) {
        if (kept.isEmpty())
            continue;
        const ChatMessage& newest = kept.constLast();
        const auto last = store.m_lastMessageIds.constFind(placeId);
        const bool fromOtherSide = work ? newest.fromClient : !newest.fromClient;
        if (last != store.m_lastMessageIds.constEnd() && *last != newest.id && fromOtherSide)
            store.m_unreadChats.insert(placeId);
        store.m_lastMessageIds.insert(placeId, newest.id);
        chats.insert(placeId, std::move(kept));
    }
    const bool changed = store.m_unreadChats.size() != unreadBefore || chats != store.m_chats;
    replacedChats = std::exchange(store.m_chats, std::move(chats));
    return changed;
}

void AppStore::announceChanges(const QList<Booking>& before)
{
    // The lists mostly hold the same bookings in the same order: a booking is looked for at its
    // own position first, and by id only when another one is there.
    QHash<QString, BookingStatus> byId;
    const auto oldStatus = [&](qsizetype i, const Booking& b) -> std::optional<BookingStatus> {
        if (i < before.size() && before.at(i).id == b.id)
            return before.at(i).status;
        if (byId.isEmpty()) {
            byId.reserve(before.size());
            for (const Booking& o : before)
                byId.insert(o.id, o.status);
        }
        const auto found = byId.constFind(b.id);
        return found != byId.cend() ? std::optional(*found) : std::nullopt;
    };
    const bool told = !before.isEmpty() && m_account && workMode();
    for (qsizetype i = 0; told && i < m_bookings.size(); ++i) {
        const Booking& b = m_bookings.at(i);
        const std::optional<BookingStatus> old = oldStatus(i, b);
        if (!old || *old == b.status)
            continue;
        // This device's own change comes back from the server: not news.
        const auto own = m_ownChanges.constFind(b.id);
        if (own != m_ownChanges.constEnd() && own->first == b.status) {
            m_ownChanges.erase(own);
            continue;
        }
        QString icon, ru, en;
        NoticeKind kind = NoticeKind::info;
        switch (b.status) {
        case BookingStatus::canceled:
            kind = NoticeKind::warning;
            icon = u"event_busy"_s;
            ru = u"Клиент отменил запись"_s;
            en = u"A client canceled"_s;
            break;
        case BookingStatus::pendingMove:
            icon = u"schedule"_s;
            ru = u"Предложено другое время"_s;
            en = u"Another time proposed"_s;
            break;
        case BookingStatus::moved:
            icon = u"update"_s;
            ru = u"Запись перенесена"_s;
            en = u"Booking moved"_s;
            break;
        default:
            continue;
        }
        QStringList titles;
        for (const Service& s : servicesOf(b))
            titles.append(s.title);
        QStringList parts;
        for (const QString& p : {b.clientName, titles.join(u" + "_s),
                                 dateText(b.startAt, m_isRussian) + u", "_s + timeText(b.startAt)}) {
            if (!p.isEmpty())
                parts.append(p);
        }
        postNotice(AppNotice(kind, icon, tr2(ru, en), parts.join(u" · "_s)));
    }
    // A change the server never confirmed stops counting as ours after a while.
    const QDateTime stale = m_clock->now().addSecs(-ownChangeSeconds);
    m_ownChanges.removeIf([&](const auto& entry) { return entry.value().second < stale; });
}

void AppStore::noteOwnChange(const QString& bookingId, BookingStatus status)
{
    m_ownChanges.insert(bookingId, {status, m_clock->now()});
}

QCoro::Task<void> AppStore::loadPlatformMe()
{
    const quint64 epoch = m_epoch;
    try {
        const QJsonValue reply = co_await m_api->v2("GET", ApiPath(u"/me"));
        if (epoch != m_epoch || !reply.isObject())
            co_return;
        QJsonObject me = reply.toObject();
        if (m_platformMe == me)
            co_return;
        m_platformMe = std::move(me);
        notify(Change::rights);
    } catch (...) {
    }
}

QCoro::Task<void> AppStore::loadHiddenChats(quint64 epoch)
{
    try {
        const QJsonValue reply = co_await m_api->v2("GET", ApiPath(u"/me/hidden-chats"));
        if (epoch != m_epoch || !reply.isArray())
            co_return;
        QHash<QString, QDateTime> hidden;
        const QDateTime now = m_clock->now();
        for (const QJsonValue& v : reply.toArray()) {
            if (!v.isObject())
                co_return;
            const QJsonObject o = v.toObject();
            hidden.insert(jr::textForm(o.value("key"_L1)), parseDate(o.value("at"_L1), now));
        }
        if (hidden != m_hiddenChats)
            m_passChanges |= Change::chats;
        m_hiddenChats = std::move(hidden);
    } catch (...) {
    }
}
