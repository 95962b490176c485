/*
 * Turns records and store state into the rows, titles, notes and yes-or-no answers that the
 * profile screens display. The functions keep no state and change nothing; each computes its
 * result from its arguments, some of them from the store passed in. Statuses, roles and error
 * codes arrive as text and are compared with known values, with a defined result for unknown ones.
 * Where several facts could fill one line, the order of the checks decides which one is shown. The
 * small helpers at the top read optional JSON text and join the parts of a line.
 */
#include "screens/profile/profile_logic.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/json_read.h"
#include "core/ops_verification.h"
#include "core/values.h"
#include "screens/common/platform_errors.h"
#include "screens/profile/profile_texts.h"

namespace t = txt::profile;
using namespace Qt::StringLiterals;

namespace profile {

namespace {

// A text member, or none when it is absent or not text.
std::optional<QString> textIn(const std::optional<QJsonObject>& o, QLatin1StringView key)
{
    // No object, a missing key and a value of another type all give none, since a missing key
    // reads as an undefined value. An empty text is still returned as text, so callers that need a
    // non-empty one check for that themselves.
    if (!o)
        return std::nullopt;
    const QJsonValue v = o->value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

QString joined(const QStringList& parts)
{
    return parts.join(u" · "_s);
}

} // namespace

// ---- the profile tab

QList<WorkRow> workRows(const AppStore& store, bool ru)
{
    const std::optional<Account>& account = store.account();
    // Without an account this is false, which drops the verification and branches rows.
    const bool director = account && account->role == SalonRole::director;
    const bool solo = store.isSoloWorkspace();
    const std::optional<Salon> own = store.ownSalon();
    const std::optional<Worker> me = store.myWorker();
    const std::optional<QJsonObject> workplace = store.currentWorkplace();
    const std::optional<QString> workplaceRole = textIn(workplace, "role"_L1);

    QList<WorkRow> rows;
    // Both roles must agree: director in the account, and owner or manager in the current
    // workplace. A role found here also proves that workplace holds an object, so it may be
    // dereferenced below.
    if (director && (workplaceRole == u"owner" || workplaceRole == u"manager")) {
        // A missing status is passed on as the text "null", so verificationTitle() receives a text
        // in either case.
        const QString status = workplace->contains("verificationStatus"_L1)
                                   ? jr::textForm(workplace->value("verificationStatus"_L1))
                                   : u"null"_s;
        rows.append({WorkTarget::verification, u"verification"_s, u"verified_user_outlined"_s, t::verification(ru),
                     verificationTitle(status, ru)});
    }
    if (own)
        rows.append({WorkTarget::page, u"page"_s, u"storefront"_s, solo ? t::myPage(ru) : t::salonPage(ru), {}});
    if (director && !solo)
        rows.append({WorkTarget::branches, u"branches"_s, u"location_city"_s, t::branches(ru),
                     QString::number(store.branches().size())});
    // The right alone brings the row. Without an own salon it still appears, with the count 0.
    if (store.can(u"services"_s))
        rows.append({WorkTarget::services, u"services"_s, u"content_cut"_s, t::services(ru),
                     QString::number(own ? own->services.size() : 0)});
    if (store.can(u"page"_s))
        rows.append({WorkTarget::hours, u"hours"_s, u"schedule"_s, t::hours(ru), {}});
    if (me)
        rows.append({WorkTarget::works, u"works"_s, u"photo_camera_outlined"_s, t::myWorks(ru),
                     QString::number(me->photos.size())});
    if (!solo)
        rows.append({WorkTarget::team, u"team"_s, u"groups_outlined"_s, t::team(ru),
                     QString::number(store.salonStaff().size())});
    // One row with two meanings: whoever has the payroll right gets the payroll title, a worker
    // without it gets the title for their own pay. With neither, or in a solo workspace, there is
    // no row.
    const bool payroll = store.can(u"payroll"_s);
    if (!solo && (payroll || me))
        rows.append({WorkTarget::payroll, u"payroll"_s, u"payments_outlined"_s,
                     payroll ? t::payroll(ru) : t::myPay(ru), {}});
    return rows;
}

QString workGroupTitle(const AppStore& store, bool ru)
{
    if (store.isSoloWorkspace())
        return t::pick(ru, u"Моя работа"_s, u"My work"_s);
    // The industry's word is used only in Russian. In English, or when the industry has no such
    // word, the general title stands in.
    const QString word = store.workIndustry().myPlace;
    return ru && !word.isEmpty() ? word : t::myBusiness(ru);
}

// Signing in and the mode together choose the groups. A signed-out user outside work mode with 3
// favourites gets a single row, the favourites with "3"; signed out in work mode, all three lists
// are empty.
TabRows tabRows(const TabFacts& facts)
{
    TabRows rows;
    const bool token = facts.signedIn;
    if (token)
        rows.blocked.append({u"blocked"_s, u"block"_s, t::blocked()});
    if (token && facts.workMode) {
        // The empty fourth value is the count, which keeps the invitations in the fifth place, the
        // accent badge. Zero invitations give no badge.
        rows.account.append({u"workAccount"_s, u"work_outline"_s, t::workAccount(), QString(),
                             facts.invitations > 0 ? QString::number(facts.invitations) : QString()});
        rows.account.append({u"masterProfile"_s, u"badge_outlined"_s, t::masterProfile()});
        rows.account.append({u"workReviews"_s, u"rate_review_outlined"_s, t::clientReviews()});
    }
    if (!facts.workMode) {
        if (token) {
            // No notices leave the count empty, whereas the favourites below show their number
            // even when it is 0.
            rows.mine.append({u"notifications"_s, u"notifications_active"_s, t::notifications(),
                              facts.notices > 0 ? QString::number(facts.notices) + u"  "_s : QString()});
        }
        // The favourites are places: the row takes the list's own title.
        rows.mine.append(
            {u"favorites"_s, u"favorite_border"_s, t::favorites(), QString::number(facts.favorites)});
        if (token)
            rows.mine.append({u"myReviews"_s, u"star_border"_s, t::myReviews()});
    }
    return rows;
}

QString deletionMessage(std::optional<SalonRole> role, bool ru)
{
    // An absent role does not equal director, so it gets the general message.
    return role == SalonRole::director ? t::deletionMessageDirector(ru) : t::deletionMessageOther(ru);
}

QString deletionErrorText(const QString& code, bool ru)
{
    // Running out of attempts gets the same text as a wrong code. Codes not listed here end in the
    // general failure text.
    if (code == u"invalid_code" || code == u"too_many_attempts")
        return t::wrongCode(ru);
    if (code == u"transfer_ownership_required")
        return t::transferFirst(ru);
    return t::deletionFailed(ru);
}

// ---- the work section

QString workRoleTitle(const std::optional<QString>& workplaceRole, std::optional<SalonRole> role,
                      const Industry& industry, bool ru)
{
    // The workplace's role outranks the account's: "staff" in the workplace with a director's
    // account gives the specialist title. An absent or unknown workplace role equals none of the
    // texts and falls through to the account's role, and from there to master.
    if (workplaceRole == u"owner")
        return t::youOwnIt(ru);
    if (workplaceRole == u"manager")
        return t::manager(ru);
    if (workplaceRole == u"branch_admin")
        return t::administrator(ru);
    // An industry without its own word for a specialist borrows the one of the beauty industry.
    if (workplaceRole == u"staff")
        return t::specialist(ru, industry.specialist.isEmpty() ? Industry::beauty().specialist : industry.specialist);
    if (role == SalonRole::director)
        return t::youOwnIt(ru);
    if (role == SalonRole::admin)
        return t::administrator(ru);
    return t::master(ru);
}

std::optional<QString> workAccessTitle(const std::optional<QString>& access, bool ru)
{
    if (access == u"pending_review")
        return t::pick(ru, u"заявка на проверке"_s, u"under review"_s);
    if (access == u"needs_correction")
        return t::pick(ru, u"нужно уточнить данные"_s, u"details needed"_s);
    if (access == u"rejected")
        return t::pick(ru, u"заявка отклонена"_s, u"declined"_s);
    if (access == u"suspended")
        return t::pick(ru, u"приостановлен"_s, u"suspended"_s);
    if (access == u"active")
        return t::pick(ru, u"работает"_s, u"open"_s);
    return std::nullopt;
}

QString workTitle(const AppStore& store, bool ru)
{
    // An empty name counts as missing here and in the next step, so the card is not left with a
    // blank title while another name is available.
    if (const std::optional<QString> name = textIn(store.currentWorkplace(), "name"_L1); name && !name->isEmpty())
        return *name;
    if (const std::optional<Salon> own = store.ownSalon(); own && !own->name.isEmpty())
        return own->name;
    return t::myBusiness(ru);
}

bool workAccessPending(const std::optional<QString>& access)
{
    // Everything present except "active" counts as pending, including "rejected", "suspended" and
    // values for which workAccessTitle() has no text. An absent state does not.
    return access && *access != u"active";
}

// ---- profiles and work account

QString profileTitle(const QJsonObject& profile, bool ru)
{
    const QString type = profile.value("type"_L1).toString();
    if (type == u"client")
        return t::client(ru);
    if (type == u"master")
        return t::master(ru);
    // For other types the profile's own title is used as it is; it is empty when the object has
    // none.
    return profile.value("title"_L1).toString();
}

QString platformDate(const QJsonValue& value, bool ru)
{
    const std::optional<QDateTime> when = value.isString() ? parseIso(value.toString()) : std::nullopt;
    // Converted to local time before the date is taken, because the day can differ: 22:30 UTC is
    // already 01:30 of the next day at UTC+3.
    return when ? dateText(when->toLocalTime(), ru) : u"—"_s;
}

// One line, so the first fact that applies wins: the restore deadline of a deleted profile, then a
// reason, then the creation date. A deleted profile without a deadline goes on to the reason.
QString profileLine(const QJsonObject& profile, bool ru)
{
    const QString status = profile.value("status"_L1).toString();
    if (status == u"deleted" && !jr::isNone(profile.value("restoreUntil"_L1)))
        return t::restorableUntil(ru, platformDate(profile.value("restoreUntil"_L1), ru));
    const QString reason = profile.value("reason"_L1).toString();
    // An approved profile with a leftover reason shows its creation date instead, in line with the
    // master profile screen, which hides the reason once approved.
    if (!reason.isEmpty() && status != u"approved")
        return t::reason(ru, reason);
    if (!jr::isNone(profile.value("createdAt"_L1)))
        return t::created(ru, platformDate(profile.value("createdAt"_L1), ru));
    return {};
}

// Built from sentences: what is deleted, who else is affected, how long it can be undone. The
// sentence about the team is added only for a business with at least one member; for a master the
// member count is ignored.
QString deletionPreviewText(const DeletionPreview& preview, const QJsonObject& profile, bool ru)
{
    QString text;
    if (profile.value("type"_L1).toString() == u"master") {
        text = t::masterDeletionPreview(ru);
    } else {
        text = t::businessDeletionPreview(ru, profile.value("title"_L1).toString());
        if (preview.members >= 1)
            text += t::teamLosesAccess(ru, preview.members);
    }
    return text + u" "_s + t::restoreWithin(ru, preview.restoreDays);
}

// ---- the master profile

bool canSend(const QString& status)
{
    // Pending, approved, suspended, deleted and unknown statuses refuse sending. The master
    // profile screen uses this both to show the send button and to decide whether saving is called
    // a draft.
    return status == u"draft" || status == u"needs_correction" || status == u"rejected";
}

QString statusNote(const QString& status, bool ru)
{
    if (status == u"pending")
        return t::pick(ru, u"Профиль на проверке. До решения администратора клиенты его не видят."_s,
                       u"The profile is being checked. Clients do not see it yet."_s);
    if (status == u"needs_correction")
        return t::pick(ru, u"Администратор просит исправить профиль. Поправьте и отправьте снова."_s,
                       u"The admin asks for corrections. Fix the profile and send it again."_s);
    if (status == u"rejected")
        return t::pick(ru, u"Заявка отклонена. Можно исправить профиль и отправить снова."_s,
                       u"The application was rejected. You can fix the profile and send it again."_s);
    if (status == u"deleted")
        return t::pick(ru, u"Профиль удалён. Восстановить его можно в разделе «Мои профили»."_s,
                       u"The profile is deleted. Restore it in My profiles."_s);
    if (status == u"suspended")
        return t::pick(ru, u"Профиль приостановлен администратором и скрыт от клиентов."_s,
                       u"The profile is suspended by the admin and hidden from clients."_s);
    if (status == u"approved")
        return t::pick(ru, u"Профиль подтверждён."_s, u"The profile is approved."_s);
    // Reached by "draft" and also by any status not listed above.
    return t::pick(ru,
                   u"Заполните профиль и отправьте на проверку — после подтверждения он появится в поиске мастеров."_s,
                   u"Fill in the profile and send it for a check; once approved it shows up in search."_s);
}

// " Nails, , Brows," gives "Nails" and "Brows"; a text of only commas and spaces gives an empty
// list, which professionalError() then refuses on sending. Repeated entries are kept.
QStringList categoriesOf(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(u',')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

// Reports only the first problem, in the order name, speciality, city. A draft needs just the
// name; the other two are demanded when sending. Blanks alone count as empty.
std::optional<QString> professionalError(const QString& name, const QStringList& categories, const QString& city,
                                         bool send, bool ru)
{
    if (name.trimmed().isEmpty())
        return t::enterName(ru);
    if (send && categories.isEmpty())
        return t::addSpeciality(ru);
    if (send && city.trimmed().isEmpty())
        return t::enterCity(ru);
    return std::nullopt;
}

// ---- business verification

bool editable(const std::optional<VerificationApplication>& application)
{
    // An application without a status is treated like one not yet begun. Once there is a status,
    // only those listed below allow changes, so an unknown one locks the form.
    if (!application || !application->status)
        return true;
    const QString& s = *application->status;
    return s == u"draft" || s == u"needs_correction" || s == u"rejected" || s == u"not_submitted";
}

// ---- reviews

QString formatAverage(double value, bool ru)
{
    // QString::number writes a point whatever the system's locale, so the replacement below has
    // exactly one character to find: 4.66 becomes "4.7" and then "4,7".
    QString text = QString::number(value, 'f', 1);
    if (ru)
        text.replace(u'.', u',');
    return text;
}

QString ownReviewLine(const OwnReview& review, bool ru)
{
    // The first part is present in each line; a target other than "master" is described as a
    // salon. The other parts follow only where they apply, so no stray separator appears.
    QStringList parts{review.targetType == u"master" ? t::aboutMaster(ru) : t::aboutSalon(ru)};
    if (review.anonymous)
        parts.append(t::anonymously(ru));
    if (review.status == u"hidden")
        parts.append(t::hiddenByModeration(ru));
    return joined(parts);
}

int editStartStars(int stars)
{
    // Scores outside the range are pulled to its nearest end: 0 starts at 1, 7 starts at 5, and 3
    // stays 3.
    return std::clamp(stars, 1, 5);
}

QString workReviewLine(const WorkReview& review, bool ru)
{
    // The date comes first, as a dash when unknown. Names that are absent or empty are left out,
    // so a review with only a branch reads as date and branch with one separator between them.
    QStringList parts{review.createdAt ? dateText(review.createdAt->toLocalTime(), ru) : u"—"_s};
    if (review.workerName && !review.workerName->isEmpty())
        parts.append(t::masterNamed(ru, *review.workerName));
    if (review.branchName && !review.branchName->isEmpty())
        parts.append(*review.branchName);
    return joined(parts);
}

QString aboutMeLine(const WorkReviews& reviews, bool ru)
{
    // Returns before the average is used, since without reviews it would have no meaning. With 3
    // reviews averaging 4.66 the Russian line ends in "4,7 · 3".
    if (reviews.mineCount <= 0)
        return {};
    return t::aboutMe(ru) + u": "_s + formatAverage(reviews.mineAverage, ru) + u" · "_s +
           QString::number(reviews.mineCount);
}

bool offersMineFilter(const WorkReviews& reviews)
{
    // The filter must be able to change the list: with 3 of 10 reviews about the user it is
    // offered, with 3 of 3 it would hide nothing, and with 0 it would leave nothing.
    return reviews.mineCount > 0 && reviews.mineCount < reviews.count;
}

} // namespace profile
