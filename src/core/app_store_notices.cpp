/*
 * Queues notices for display one at a time and fills the queue from the signed-in client's notices
 * on the server. New ones join the end, the first is the one shown, and a dismissal, which the
 * timer also triggers, moves on to the next. Loading allows one read at a time, replaces
 * m_clientNotices once the whole reply is readable, and posts what the account has not seen. Seen
 * ids are kept in the preferences per account, and a reply that arrives under another session is
 * dropped.
 */
#include "core/app_store.h"

#include "core/app_store_run.h"
#include "core/read_context.h"
#include "core/store_keys.h"
#include "core/values.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

namespace {

constexpr int seenLimit = 200;

} // namespace

void AppStore::postNotice(const AppNotice& notice)
{
    m_notices.append(notice);
    // With others waiting, the timer already runs for the first and must not be restarted.
    if (m_notices.size() == 1)
        armNoticeTimer();
    notify(Change::notices);
}

std::optional<AppNotice> AppStore::notice() const
{
    if (m_notices.isEmpty())
        return std::nullopt;
    return m_notices.first();
}

void AppStore::dismissNotice()
{
    if (m_notices.isEmpty())
        return;
    m_notices.removeFirst();
    if (m_noticeTimer)
        m_noticeTimer->stop();
    if (!m_notices.isEmpty())
        armNoticeTimer();
    notify(Change::notices);
}

void AppStore::armNoticeTimer()
{
    // After disposal a notice stays until it is dismissed.
    if (m_disposed)
        return;
    if (!m_noticeTimer) {
        m_noticeTimer = m_clock->createTimer();
        m_noticeTimer->setSingleShot(true);
        connect(m_noticeTimer.get(), &ClockTimer::timeout, this, [this] { dismissNotice(); });
    }
    m_noticeTimer->start(std::chrono::milliseconds(noticeMs));
}

QString AppStore::seenNoticesKey() const
{
    return QString(Keys::noticesSeenPrefix) + digitsOf(m_account ? m_account->phone : QString());
}

QCoro::Task<void> AppStore::loadNotices()
{
    if (!signedIn())
        co_return;
    // Calls during a run join it.
    if (m_noticesRun) {
        const QFuture<void> done = m_noticesRun->done();
        co_await done;
        co_return;
    }
    m_noticesRun = std::make_shared<Run>();
    const std::shared_ptr<Run> run = m_noticesRun;
    co_await loadNoticesRun(m_epoch);
    // Clears the pointer only if it still holds this run.
    if (m_noticesRun == run)
        m_noticesRun.reset();
    run->finish();
}

QCoro::Task<void> AppStore::loadNoticesRun(quint64 epoch)
{
    QJsonValue reply;
    try {
        reply = co_await m_api->v2("GET", ApiPath(u"/me/notices"));
    } catch (...) {
        co_return;
    }
    if (epoch != m_epoch || !reply.isArray())
        co_return;
    // Read aside first, so one bad entry leaves the current notices as they were.
    QList<ClientNotice> notices;
    try {
        const ReadContext ctx{m_industries, m_clock->now()};
        for (const QJsonValue& v : reply.toArray()) {
            if (!v.isObject())
                co_return;
            notices.append(ClientNotice::fromJson(v.toObject(), ctx));
        }
    } catch (...) {
        co_return;
    }
    const bool changed = notices != m_clientNotices;
    m_clientNotices = notices;

    const QString key = seenNoticesKey();
    const std::optional<QStringList> seenList = m_prefs->textList(key);
    // A stored but empty list is not a first run.
    const bool firstRun = !seenList;
    const QSet<QString> seen = seenList ? QSet<QString>(seenList->begin(), seenList->end()) : QSet<QString>();

    // Only the notices that will be recorded as seen are shown: one beyond the recorded window
    // would come back at every pass.
    const qsizetype recorded = std::min<qsizetype>(notices.size(), seenLimit);
    const QDateTime dayAgo = m_clock->now().addSecs(-86400);
    // Goes backwards, so the reply's first entry is posted last. Of 250 notices, indexes 199 to 0
    // are considered.
    for (qsizetype i = recorded - 1; i >= 0; --i) {
        const ClientNotice& n = notices.at(i);
        if (seen.contains(n.id))
            continue;
        // On a first run a notice 30 hours old is recorded but not shown; one 2 hours old is
        // shown.
        if (firstRun && n.at <= dayAgo)
            continue;
        // Unknown kinds keep these defaults; "booked" changes just the kind, "move" just the icon.
        NoticeKind kind = NoticeKind::info;
        QString icon = u"event_available"_s;
        if (n.kind == u"canceled") {
            kind = NoticeKind::warning;
            icon = u"event_busy"_s;
        } else if (n.kind == u"booked") {
            kind = NoticeKind::success;
        } else if (n.kind == u"move") {
            icon = u"update"_s;
        }
        postNotice(AppNotice(kind, icon, n.title, n.text));
    }

    // Replaces the stored list, so ids gone from the reply are forgotten.
    QStringList ids;
    ids.reserve(recorded);
    for (qsizetype i = 0; i < recorded; ++i)
        ids.append(notices.at(i).id);
    // Every pass brings the same list: the seen ids are written only when they change.
    if (ids != seenList)
        m_prefs->setTextList(key, ids);
    if (changed)
        notify(Change::notices);
}
