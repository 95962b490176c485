#include "core/app_store.h"

#include "core/app_store_run.h"
#include "core/format.h"
#include "core/json_read.h"
#include "core/read_context.h"
#include "core/state_reader.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QJsonArray>

#include <algorithm>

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
        try {
            co_await syncNow();
        } catch (...) {
            // A pass reports nothing; the next one tries again.
        }
        notify();
    } while (m_syncAgain && !m_disposed);
    m_syncRun.reset();
    run->finish();
}

QCoro::Task<void> AppStore::syncNow()
{
    const quint64 epoch = m_epoch;

    // 1. Access, with a token: the first failure skips the rest of the step.
    if (signedIn()) {
        try {
            const QJsonObject me = co_await m_api->me();
            if (epoch != m_epoch)
                co_return;
            applyAccess(me);
            co_await loadPlatformMe();
            if (epoch != m_epoch)
                co_return;
            co_await loadNotices();
            if (epoch != m_epoch)
                co_return;
            co_await loadHiddenChats(epoch);
        } catch (const ApiError& e) {
            if (e.status == 401 && epoch == m_epoch)
                signOutForced();
        } catch (...) {
        }
    }
    // The session may have ended (401) or changed: the rest runs under the epoch in force.
    const quint64 current = m_epoch;

    // 2-3. The offline queues, only with a token.
    if (signedIn() && !pendingBookings().isEmpty())
        co_await sendPending(current);
    if (current != m_epoch)
        co_return;
    if (signedIn() && !pendingActions().isEmpty())
        co_await sendActions(current);
    if (current != m_epoch)
        co_return;

    // 4. The state. Parsing and reading run off the event loop.
    std::optional<ApiResponse> response;
    try {
        response = co_await m_api->stateResponse();
    } catch (...) {
    }
    if (current != m_epoch)
        co_return;
    bool fetched = false;
    if (response) {
        StateRead read = co_await readOffLoop(response->raw);
        if (current != m_epoch)
            co_return;
        fetched = !read.failed;
        applyRead(std::move(read));
        if (fetched) {
            m_prefs->setText(Keys::stateCache, QString::fromUtf8(response->raw));
            m_online = true;
            m_lastSync = m_clock->now();
        }
    }
    if (!fetched) {
        m_online = false;
        const auto cached = m_prefs->text(Keys::stateCache);
        if (!m_lastSync && m_salons.isEmpty() && cached) {
            StateRead read = co_await readOffLoop(cached->toUtf8());
            if (current != m_epoch)
                co_return;
            applyRead(std::move(read));
        }
    }

    // 5.
    showPendingBookings();
}

// The awaited future is a named local: GCC 12 destroys temporaries of a co_await expression twice.
QCoro::Task<StateRead> AppStore::readOffLoop(QByteArray raw)
{
    const Industries known = m_industries;
    const QDateTime now = m_clock->now();
    QFuture<StateRead> future = QtConcurrent::run([raw, known, now] { return readStateBytes(raw, known, now); });
    StateRead read = co_await future;
    co_return read;
}

void AppStore::applyRead(StateRead&& read)
{
    if (read.industries) {
        m_industries.replace(*read.industries);
    }
    if (!read.services)
        return;
    m_services = std::move(*read.services);
    m_catalogue = std::move(read.catalogue);
    if (!read.salons)
        return;
    m_salons = std::move(*read.salons);
    if (!read.workers)
        return;
    m_workers = std::move(*read.workers);
    if (!read.bookings)
        return;
    QHash<QString, BookingStatus> oldStatuses;
    oldStatuses.reserve(m_bookings.size());
    for (const Booking& b : m_bookings)
        oldStatuses.insert(b.id, b.status);
    m_bookings = std::move(*read.bookings);
    announceChanges(oldStatuses);
    if (!read.reviews)
        return;
    m_reviews = std::move(*read.reviews);
    if (!read.payrolls)
        return;
    m_payrolls = std::move(*read.payrolls);
    if (!read.chats)
        return;

    // Who may see what is decided once for the whole reply.
    const bool work = workMode();
    QSet<QString> workPlaces;
    if (work) {
        for (const Salon& s : branches())
            workPlaces.insert(s.id);
        if (const auto own = ownSalon())
            workPlaces.insert(own->id);
    }
    const QString myDigits = m_account ? digitsOf(m_account->phone) : QString();
    const auto visible = [&](const ChatMessage& m, const QString& placeId) {
        if (work)
            return workPlaces.contains(placeId);
        if (m.clientPhone && m_account)
            return digitsOf(*m.clientPhone) == myDigits;
        return true;
    };

    QMap<QString, QList<ChatMessage>> chats;
    for (auto& [placeId, messages] : *read.chats) {
        QList<ChatMessage> kept;
        kept.reserve(messages.size());
        for (ChatMessage& m : messages) {
            if (visible(m, placeId))
                kept.append(std::move(m));
        }
        std::stable_sort(kept.begin(), kept.end(),
                         [](const ChatMessage& a, const ChatMessage& b) { return a.time < b.time; });
        if (kept.isEmpty())
            continue;
        const ChatMessage& newest = kept.last();
        const auto last = m_lastMessageIds.constFind(placeId);
        const bool fromOtherSide = work ? newest.fromClient : !newest.fromClient;
        if (last != m_lastMessageIds.constEnd() && *last != newest.id && fromOtherSide)
            m_unreadChats.insert(placeId);
        m_lastMessageIds.insert(placeId, newest.id);
        chats.insert(placeId, std::move(kept));
    }
    m_chats = std::move(chats);
}

void AppStore::announceChanges(const QHash<QString, BookingStatus>& oldStatuses)
{
    if (oldStatuses.isEmpty() || !m_account || !workMode())
        return;
    for (const Booking& b : std::as_const(m_bookings)) {
        const auto old = oldStatuses.constFind(b.id);
        if (old == oldStatuses.constEnd() || *old == b.status)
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
        m_platformMe = reply.toObject();
        notify();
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
        m_hiddenChats = std::move(hidden);
    } catch (...) {
    }
}
