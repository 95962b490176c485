#pragma once

// What the account platform answers about the user beside the state: a profile's deletion
// preview, the master's own profile and portfolio, the reviews the user wrote and those about the
// user's work, and the blocks the user made. Readers throw JsonShapeError on a present value of
// the wrong kind; the operation that read the reply then fails as one without an answer.

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One of the account's profiles as the paths of its deletion and restore name it: the type
// ("client", "master" or a business type) and the id.
struct ProfileRef {
    QString type;
    QString id;

    // The "type" and "id" of an element of the platform profile's "profiles" (their text forms).
    static ProfileRef of(const QJsonObject& profile);
    bool operator==(const ProfileRef&) const = default;
};

// What deleting a profile touches.
struct DeletionPreview {
    int futureBookings = 0;
    // Reasons the server refuses the deletion ("has_future_bookings", …).
    QStringList blockers;
    int restoreDays = 30;
    // Staff members who lose the workplace with a business profile.
    int members = 0;

    static DeletionPreview fromJson(const QJsonObject& json);
    bool operator==(const DeletionPreview&) const = default;
};

struct PortfolioWork {
    QString id;
    QString url;
    // Hidden by moderation.
    bool hidden = false;

    bool operator==(const PortfolioWork&) const = default;
};

// The master's public profile. Absent texts are absent from the reply (a form keeps what it has).
struct ProfessionalProfile {
    std::optional<QString> displayName;
    std::optional<QString> bio;
    std::optional<QString> city;
    QStringList categories;
    // "deleted" when the reply has a deletion time, else its "status", else "draft".
    QString status = QStringLiteral("draft");
    std::optional<QString> reason;
    bool published = false;
    QList<PortfolioWork> portfolio;

    // An empty reply (no profile yet) reads as an object without keys.
    static ProfessionalProfile fromJson(const QJsonObject& json);
    bool operator==(const ProfessionalProfile&) const = default;
};

// The profile as it is saved or sent for a check.
struct ProfessionalDraft {
    QString displayName;
    QString bio;
    QStringList categories;
    QString city;
    // Sent only when set (saving an approved profile).
    std::optional<bool> published;

    QJsonObject toJson() const;
};

// A new work of the portfolio: the picture text, its caption and the client's consent.
struct PortfolioDraft {
    QString photo;
    QString caption;
    bool showsClient = false;
    bool clientConsent = false;

    // A consent is claimed only for a photo that shows a client.
    QJsonObject toJson() const;
};

// A review the user wrote as a client.
struct OwnReview {
    QString id;
    QString providerId;
    int stars = 0;
    // "master" for a review of a specialist, anything else for the place.
    QString targetType;
    bool anonymous = false;
    // "hidden" when moderation hid it.
    QString status;
    QString comment;

    static OwnReview fromJson(const QJsonObject& json);
    bool operator==(const OwnReview&) const = default;
};

// A change to one's own review.
struct RatingEdit {
    int stars = 5;
    QString comment;
    bool anonymous = false;

    // The comment goes trimmed.
    QJsonObject toJson() const;
};

// A review about the user's work.
struct WorkReview {
    QString clientName;
    int stars = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QString> workerName;
    std::optional<QString> branchName;
    std::optional<QString> comment;
    // The text of the place's reply.
    std::optional<QString> reply;
    // About the user.
    bool mine = false;

    bool operator==(const WorkReview&) const = default;
};

struct WorkReviews {
    int count = 0;
    int mineCount = 0;
    double average = 0;
    double mineAverage = 0;
    QList<WorkReview> reviews;

    static WorkReviews fromJson(const QJsonObject& json);
    bool operator==(const WorkReviews&) const = default;
};

// A party the user blocked.
struct BlockEntry {
    QString id;
    QString title;

    static BlockEntry fromJson(const QJsonObject& json);
    bool operator==(const BlockEntry&) const = default;
};
