// The views of places, staff and reviews that the client side reads, and sending a review.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/read_context.h"
#include "core/store_keys.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QString defaultSiteBase()
{
    return u"https://ulvo.app"_s;
}

// The sort is stable, so reviews with the same createdAt keep the order they have in m_reviews.
void newestFirst(QList<Review>& reviews)
{
    std::stable_sort(reviews.begin(), reviews.end(),
                     [](const Review& a, const Review& b) { return a.createdAt > b.createdAt; });
}

// The list must not be empty, since 0.0 divided by 0.0 is NaN; ratingOf and ratingOfWorker check
// for that first. Stars of 5, 4 and 4 give 13 / 3, about 4.33, unrounded.
double meanStars(const QList<Review>& reviews)
{
    double sum = 0;
    for (const Review& r : reviews)
        sum += r.stars;
    return sum / double(reviews.size());
}

} // namespace

// Unlisted places are included here, unlike in catalogSalonsIn, which also asks for the listed
// flag.
QList<Salon> AppStore::openSalons() const
{
    QList<Salon> out;
    for (const Salon& s : std::as_const(m_salons)) {
        if (!s.closedAt)
            out.append(s);
    }
    return out;
}

QList<Salon> AppStore::catalogSalons() const
{
    return catalogSalonsIn(std::nullopt);
}

// Without a city the filter is off. An empty string is still a city to match, so it selects the
// places whose city is empty. The comparison is exact, including case.
QList<Salon> AppStore::catalogSalonsIn(const std::optional<QString>& city) const
{
    QList<Salon> out;
    for (const Salon& s : std::as_const(m_salons)) {
        if (!s.closedAt && s.listed && (!city || s.city == *city))
            out.append(s);
    }
    return out;
}

QStringList AppStore::cities() const
{
    QStringList out;
    for (const Salon& s : catalogSalons()) {
        if (!s.city.isEmpty() && !out.contains(s.city))
            out.append(s.city);
    }
    // Plain code-unit order.
    std::sort(out.begin(), out.end());
    return out;
}

// The ids in use are gathered first and m_industries is walked afterwards, so the result follows
// the order of m_industries and not that of the places. An industry that a service names but
// m_industries lacks is left out.
QList<Industry> AppStore::availableIndustries(const std::optional<QString>& city) const
{
    QSet<QString> ids;
    for (const Salon& s : catalogSalonsIn(city)) {
        for (const Service& service : s.services)
            ids.insert(service.industry->id);
    }
    QList<Industry> out;
    for (const Industry& i : m_industries.all()) {
        if (ids.contains(i.id))
            out.append(i);
    }
    return out;
}

QStringList AppStore::availableCategories(const std::optional<QString>& city,
                                          const std::optional<Industry>& industry) const
{
    QHash<QString, int> counts;
    for (const Salon& s : catalogSalonsIn(city)) {
        // The set makes a title count once per place, however many services there carry it. If
        // three places offer "Cut", one of them twice, and one place offers "Colour", the counts
        // are 3 and 1 and "Cut" comes first.
        QSet<QString> titles;
        for (const Service& service : s.services) {
            if (!industry || service.industry->id == industry->id)
                titles.insert(service.title);
        }
        for (const QString& t : titles)
            ++counts[t];
    }
    QStringList out = counts.keys();
    // Equal counts fall back to the title because QHash returns its keys in no fixed order;
    // without that the list could change between calls.
    std::sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
        const int ca = counts.value(a);
        const int cb = counts.value(b);
        return ca != cb ? ca > cb : a < b;
    });
    return out;
}

QList<Worker> AppStore::staffOf(const Salon& salon) const
{
    QList<Worker> out;
    for (const Worker& w : std::as_const(m_workers)) {
        if (w.providerId == salon.id)
            out.append(w);
    }
    return out;
}

// The place's own photos come first, then those of its staff, then those from its reviews, newest
// review first. Duplicates are kept.
QStringList AppStore::photosOf(const Salon& salon) const
{
    QStringList out = salon.photos;
    for (const Worker& w : staffOf(salon))
        out.append(w.photos);
    for (const Review& r : reviewsOf(salon))
        out.append(r.photos);
    return out;
}

QUrl AppStore::salonLink(const Salon& salon) const
{
    QUrl url(m_prefs->text(Keys::siteBase).value_or(defaultSiteBase()).trimmed(), QUrl::StrictMode);
    QString path = url.path(QUrl::FullyEncoded);
    // Trailing slashes go before the suffix is added: a base path of "/app/" gives "/app/s/" and
    // the id, not "/app//s/".
    while (path.endsWith(u'/'))
        path.chop(1);
    // The id is encoded as a single path segment, so "a/b" becomes "a%2Fb" and adds no level.
    // Tolerant mode takes the percent signs as existing encoding; decoded mode would encode them a
    // second time.
    url.setPath(path + u"/s/"_s + QString::fromLatin1(QUrl::toPercentEncoding(salon.id)), QUrl::TolerantMode);
    return url;
}

QList<Review> AppStore::reviewsOf(const Salon& salon) const
{
    QList<Review> out;
    for (const Review& r : std::as_const(m_reviews)) {
        if (r.providerId == salon.id)
            out.append(r);
    }
    newestFirst(out);
    return out;
}

// The mean of the loaded reviews wins over the rating stored with the place, which is used when
// there are none.
double AppStore::ratingOf(const Salon& salon) const
{
    const QList<Review> reviews = reviewsOf(salon);
    return reviews.isEmpty() ? salon.rating : meanStars(reviews);
}

QList<Review> AppStore::reviewsOfWorker(const Worker& worker) const
{
    QList<Review> out;
    for (const Review& r : std::as_const(m_reviews)) {
        if (r.workerId == worker.id)
            out.append(r);
    }
    newestFirst(out);
    return out;
}

double AppStore::ratingOfWorker(const Worker& worker) const
{
    const QList<Review> reviews = reviewsOfWorker(worker);
    return reviews.isEmpty() ? 0.0 : meanStars(reviews);
}

// Booking and worker are compared together, so a review of one worker does not block a review of
// another from the same booking. Either the reviewable flag or the completed status is enough to
// open the booking for review.
bool AppStore::canReview(const Booking& booking, const std::optional<Worker>& worker) const
{
    if (!booking.reviewable && booking.status != BookingStatus::completed)
        return false;
    const std::optional<QString> workerId = worker ? std::optional<QString>(worker->id) : std::nullopt;
    for (const Review& r : std::as_const(m_reviews)) {
        if (r.appointmentId == booking.id && r.workerId == workerId)
            return false;
    }
    return true;
}

// Returns nothing on success, else the refusal's code, "error" for a refusal without one, or
// "offline". If the session changes during the request, the synchronisation is skipped but the
// result still tells what became of the review.
QCoro::Task<std::optional<QString>> StoreOps::addReview(AppStore& store, Booking booking, ReviewDraft review)
{
    const quint64 epoch = store.m_epoch;
    QJsonObject body{
        {u"anonymous"_s, review.anonymous},
        {u"appointmentId"_s, booking.id},
        {u"providerId"_s, booking.providerId},
        {u"workerId"_s, review.worker ? QJsonValue(review.worker->id) : QJsonValue(QJsonValue::Null)},
        {u"clientName"_s, store.m_account ? store.m_account->name : booking.clientName},
        {u"stars"_s, review.stars},
        {u"comment"_s, review.comment},
        {u"photos"_s, QJsonArray::fromStringList(review.photos)},
    };
    ops::Outcome o = co_await ops::attempt(store.m_api->createRating(body));
    if (o.accepted() && epoch == store.m_epoch)
        co_await store.sync();
    co_return o.result(u"error"_s);
}

// Reads the whole reply or nothing: a failed request or one unreadable catalogue entry gives
// nullopt, not a partial list.
QCoro::Task<std::optional<IndustryCatalogue>> StoreOps::industryCatalogue(AppStore& store)
{
    IndustryCatalogue out;
    try {
        auto request = store.m_api->industries();
        const QJsonObject reply = co_await std::move(request);
        for (const QJsonValue v : reply.value("industries"_L1).toArray())
            out.industries << Industry::fromJson(v.toObject());
        // Services are read against the industries of this same reply, so the store's own list is
        // neither needed for that nor changed.
        Industries known;
        known.replace(out.industries);
        const ReadContext ctx{known, store.m_clock->now()};
        for (const QJsonValue v : reply.value("catalog"_L1).toArray()) {
            if (!v.isObject())
                throw std::runtime_error("catalogue entry is not an object");
            out.services << Service::fromJson(v.toObject(), ctx);
        }
    } catch (...) {
        co_return std::nullopt;
    }
    // A reply without industries still counts as an answer; the store's list then fills the gap.
    if (out.industries.isEmpty())
        out.industries = store.m_industries.all();
    co_return out;
}

// ---- the catalogue facade ----

CatalogueOps AppStore::catalogueOps()
{
    return CatalogueOps(*this);
}

// A plain function that hands on the StoreOps task. As a coroutine it would use this object after
// resuming, when a temporary facade may already be gone.
QCoro::Task<std::optional<IndustryCatalogue>> CatalogueOps::industryCatalogue() const
{
    return StoreOps::industryCatalogue(m_store);
}

QCoro::Task<std::optional<QString>> CatalogueOps::addReview(Booking booking, ReviewDraft review) const
{
    return StoreOps::addReview(m_store, std::move(booking), std::move(review));
}

QCoro::Task<bool> CatalogueOps::setSalonServices(QList<Service> services) const
{
    return StoreOps::setSalonServices(m_store, std::move(services));
}

QCoro::Task<bool> CatalogueOps::saveSalonService(ServiceDraft service) const
{
    return StoreOps::saveSalonService(m_store, std::move(service));
}

QCoro::Task<bool> CatalogueOps::saveSalonProfile(QString placeId, QJsonObject fields) const
{
    return StoreOps::saveSalonProfile(m_store, std::move(placeId), std::move(fields));
}
