// The reviews the user wrote and those about the user's work, as the account platform keeps them.

#include "core/app_store.h"

#include "core/app_store_ops.h"
#include "core/v2_call.h"

using namespace Qt::StringLiterals;

namespace {

// Edit and delete both build their address here, so they reach the same resource.
ApiPath ratingPath(const QString& ratingId)
{
    ApiPath path(u"/ratings"_s);
    path.id(ratingId);
    return path;
}

} // namespace

// Linear search that returns a copy of the first match. An unknown id gives nullopt, not an error.
std::optional<Review> AppStore::reviewById(const QString& id) const
{
    for (const Review& r : m_reviews) {
        if (r.id == id)
            return r;
    }
    return std::nullopt;
}

QCoro::Task<CallResult<QList<OwnReview>>> StoreOps::myReviews(AppStore& store)
{
    // The reply is not checked here: a failed call goes to readList as it is, and the caller gets
    // it in the CallResult.
    const CallResult<QJsonValue> reply = co_await ops::v2Call(store, QByteArrayLiteral("GET"), ApiPath(u"/me/reviews"_s));
    co_return ops::readList(reply, &OwnReview::fromJson);
}

QCoro::Task<CallResult<WorkReviews>> StoreOps::workReviews(AppStore& store)
{
    const CallResult<QJsonValue> reply = co_await ops::v2Call(store, QByteArrayLiteral("GET"), ApiPath(u"/work/reviews"_s));
    co_return ops::readObject(reply, &WorkReviews::fromJson);
}

// The id and the edit are taken by value because the coroutine may resume after the caller's own
// variables are gone. The store is only referenced and must outlive the task.
QCoro::Task<std::optional<CallError>> StoreOps::editRating(AppStore& store, QString ratingId, RatingEdit edit)
{
    co_return co_await ops::v2Send(store, QByteArrayLiteral("PATCH"), ratingPath(ratingId), edit.toJson());
}

QCoro::Task<std::optional<CallError>> StoreOps::deleteRating(AppStore& store, QString ratingId)
{
    // The delete needs no data, so the body is an empty object.
    co_return co_await ops::v2Send(store, QByteArrayLiteral("DELETE"), ratingPath(ratingId), QJsonObject());
}

// ---- the account facade: reviews ----

QCoro::Task<CallResult<QList<OwnReview>>> AccountOps::myReviews() const
{
    return StoreOps::myReviews(m_store);
}

QCoro::Task<CallResult<WorkReviews>> AccountOps::workReviews() const
{
    return StoreOps::workReviews(m_store);
}

// Not a coroutine itself: it hands back the StoreOps task, and the moved arguments live in that
// task's frame.
QCoro::Task<std::optional<CallError>> AccountOps::editRating(QString ratingId, RatingEdit edit) const
{
    return StoreOps::editRating(m_store, std::move(ratingId), std::move(edit));
}

QCoro::Task<std::optional<CallError>> AccountOps::deleteRating(QString ratingId) const
{
    return StoreOps::deleteRating(m_store, std::move(ratingId));
}
