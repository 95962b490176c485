#pragma once

// The rules of the profile tab and the account screens, as pure functions of what they show: the
// work group's rows, the work card's role and access words, the deletion texts, the profile
// lines, the master profile's checks, the verification's editability and the review lines.

#include "core/call_error.h"
#include "core/industry.h"
#include "core/platform_records.h"
#include "core/salon.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class AppStore;
struct VerificationApplication;

// A row that opens a screen (shown by RowGroup, profile_rows.h): an icon, a title, an optional
// count before the chevron and an optional accent badge.
struct RowContent {
    // The row's object name is "row_" + key.
    QString key;
    QString icon;
    QString title;
    QString count = {};
    QString badge = {};

    bool operator==(const RowContent&) const = default;
};

namespace profile {

// ---- the profile tab

// What the tab's own groups (blocked, account, mine) read.
struct TabFacts {
    bool signedIn = false;
    bool workMode = false;
    qsizetype invitations = 0;
    qsizetype notices = 0;
    qsizetype favorites = 0;
};
struct TabRows {
    QList<RowContent> blocked;
    QList<RowContent> account;
    QList<RowContent> mine;
};
// The rows of those groups, in the language in force.
TabRows tabRows(const TabFacts& facts);

// What a row of the work group opens.
enum class WorkTarget { verification, page, branches, services, hours, works, team, payroll };

struct WorkRow {
    WorkTarget target;
    // The row's key ("team", …); its object name is "row_" + key.
    QString key;
    QString icon;
    QString title;
    // The caption before the chevron ("" for none).
    QString count;

    bool operator==(const WorkRow&) const = default;
};

// The work group's rows in work mode, in order, each only where its rule holds.
QList<WorkRow> workRows(const AppStore& store, bool russian);
// Its heading: "My work" in a solo workspace, else the industry's word for one's own place.
QString workGroupTitle(const AppStore& store, bool russian);

// The first question of an account deletion.
QString deletionMessage(std::optional<SalonRole> role, bool russian);
// The toast for a refused account deletion.
QString deletionErrorText(const QString& code, bool russian);

// ---- the work section

// The role line: by the current workplace's "role" first, then by the account's salon role.
QString workRoleTitle(const std::optional<QString>& workplaceRole, std::optional<SalonRole> role,
                      const Industry& industry, bool russian);
// The access line; none for "active"'s absence and values outside the table.
std::optional<QString> workAccessTitle(const std::optional<QString>& access, bool russian);
// The card's title: the workplace's name, else the own place's, else "My business".
QString workTitle(const AppStore& store, bool russian);
// Whether the access state shows the hourglass rather than the work icon.
bool workAccessPending(const std::optional<QString>& access);

// ---- profiles and work account

// "Client", "Master" or the business profile's "title".
QString profileTitle(const QJsonObject& profile, bool russian);
// The one line under a profile's title ("" for none).
QString profileLine(const QJsonObject& profile, bool russian);
// The question before deleting a profile.
QString deletionPreviewText(const DeletionPreview& preview, const QJsonObject& profile, bool russian);
// An ISO time of the platform as a local date ("—" when it is absent or does not parse).
QString platformDate(const QJsonValue& value, bool russian);

// ---- the master profile

// Whether the profile may be sent for a check now.
bool canSend(const QString& status);
// The note under the status badge.
QString statusNote(const QString& status, bool russian);
// The specialities typed: split at commas, trimmed, empty pieces dropped.
QStringList categoriesOf(const QString& text);
// Why the profile cannot be saved (send: or sent for a check); none when it can.
std::optional<QString> professionalError(const QString& name, const QStringList& categories, const QString& city,
                                         bool send, bool russian);

// ---- business verification

// Whether the application may be changed (no application counts as one).
bool editable(const std::optional<VerificationApplication>& application);

// ---- reviews

// "4,7" / "4.7": one decimal, a decimal comma in Russian.
QString formatAverage(double value, bool russian);
// The line under a review one wrote: about whom, anonymous, hidden by moderation.
QString ownReviewLine(const OwnReview& review, bool russian);
// The score an edit starts from, within the picker's range.
int editStartStars(int stars);
// The line under a review of one's work: the date, the master, the branch.
QString workReviewLine(const WorkReview& review, bool russian);
// The summary's "About me" line ("" when no review is about the user).
QString aboutMeLine(const WorkReviews& reviews, bool russian);
// Whether the "only about me" filter is offered.
bool offersMineFilter(const WorkReviews& reviews);

} // namespace profile
