#pragma once

// The rules behind the review sheet and the review tile: whether a visit still offers a review,
// what the sheet may rate and sends, how a failed send reads, and the tile's line and menu.

#include "core/booking.h"
#include "core/ops_catalogue.h"
#include "core/review.h"
#include "core/salon.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class AppStore;

// A visit offers a review while its place, or its master when the store knows him, has none yet.
bool hasReviewLeft(const AppStore& store, const Booking& booking);

enum class ReviewSubject { place, master };

// What the review sheet can rate for a visit, worked out when it opens.
struct ReviewOptions {
    // The visit's master, when the store knows him.
    std::optional<Worker> master;
    bool place = false;
    bool ofMaster = false;

    // Both reviews are open: the sheet lets the user choose.
    bool offersChoice() const { return place && ofMaster; }
    // The master only when his is the one review left, else the place.
    ReviewSubject initialSubject() const { return ofMaster && !place ? ReviewSubject::master : ReviewSubject::place; }
};

ReviewOptions reviewOptionsFor(const AppStore& store, const Booking& booking);

// What the sheet sends: the comment trimmed, the master only when he is the subject.
ReviewDraft reviewDraftOf(const ReviewOptions& options, ReviewSubject subject, int stars, const QString& comment,
                          const QStringList& photos, bool anonymous);

// The error line of a failed send by addReview's result: the two named refusals, else the
// connection text.
QString reviewErrorText(const QString& result, bool isRussian);

// The first word of a name (the master's part of the sheet's choice); "" for a blank name.
QString firstWord(const QString& name);

// The line under a review's author: the date, then " · ", the specialist word in lower case and
// the master's name when the store knows the review's master.
QString reviewMetaLine(const AppStore& store, const Review& review, bool isRussian);

// Review tiles offer their report-and-hide menu to a signed-in user outside work mode.
bool reviewTileShowsMenu(const AppStore& store);
