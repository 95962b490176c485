/*
 * Answers the review questions from the store's data and keeps no state of its own. The options
 * are worked out first; they decide whether a visit still offers a review and later supply the
 * master for the draft. The remaining functions turn a result code, a name or a review into
 * display text, with a fallback when nothing matches.
 */
#include "screens/client/review_rules.h"

#include "core/app_store.h"
#include "core/format.h"

using namespace Qt::StringLiterals;

ReviewOptions reviewOptionsFor(const AppStore& store, const Booking& booking)
{
    ReviewOptions o;
    o.master = store.workerOf(booking);
    o.place = store.canReview(booking);
    // Without a known master the test stops here, so the store is never asked about an empty one.
    o.ofMaster = o.master && store.canReview(booking, o.master);
    return o;
}

bool hasReviewLeft(const AppStore& store, const Booking& booking)
{
    const ReviewOptions o = reviewOptionsFor(store, booking);
    return o.place || o.ofMaster;
}

ReviewDraft reviewDraftOf(const ReviewOptions& options, ReviewSubject subject, int stars, const QString& comment,
                          const QStringList& photos, bool anonymous)
{
    ReviewDraft d;
    d.anonymous = anonymous;
    d.comment = comment.trimmed();
    d.photos = photos;
    d.stars = stars;
    // For the place the worker stays unset, which is what tells the two kinds of review apart in
    // the draft.
    if (subject == ReviewSubject::master)
        d.worker = options.master;
    return d;
}

QString reviewErrorText(const QString& result, bool isRussian)
{
    if (result == u"already_reviewed")
        return isRussian ? u"Вы уже оставили этот отзыв."_s : u"You already left this review."_s;
    if (result == u"review_needs_visit")
        return isRussian ? u"Отзыв можно оставить только после визита."_s : u"You can review only after the visit."_s;
    // Any other code ends up here, including the "error" that the sheet uses when the call throws.
    return isRussian ? u"Нет связи. Попробуйте ещё раз."_s : u"No connection. Try again."_s;
}

QString firstWord(const QString& name)
{
    // simplified() has to come first: with a leading space, section() would return an empty first
    // part. "  Anna   Lee" gives "Anna".
    return name.simplified().section(QChar(u' '), 0, 0);
}

QString reviewMetaLine(const AppStore& store, const Review& review, bool isRussian)
{
    QString line = dateText(review.createdAt, isRussian);
    if (!review.workerId)
        return line;
    for (const Worker& w : store.workers()) {
        if (w.id != *review.workerId)
            continue;
        QString word = u"Specialist"_s;
        if (isRussian) {
            const std::optional<Salon> place = store.salonById(review.providerId);
            // A place the store does not hold falls back to the beauty industry's word.
            word = (place ? *place->industry : Industry::beauty()).specialist;
        }
        return line + u" · "_s + word.toLower() + u' ' + w.name;
    }
    // The review names a master the store does not know, so the line is the date alone.
    return line;
}

bool reviewTileShowsMenu(const AppStore& store)
{
    return store.signedIn() && !store.workMode();
}
