/*
 * Decides what the team screen and the add-staff sheet show and allow, working on plain values
 * with no store or widget. viewOf flattens branches and staff into rows whose indexes point into
 * the lists of the same View, so rowIdOf needs that very View to name a row. rowForm settles
 * separately what one member's row offers. membershipOf finds the record whose status
 * toggledStatus then flips.
 */
#include "screens/staff/team_logic.h"

#include "core/json_read.h"
#include "core/values.h"
#include "screens/staff/staff_texts.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

namespace team {

QString roleText(SalonRole role, bool ru)
{
    switch (role) {
    case SalonRole::director:
        return ru ? u"Директор"_s : u"Director"_s;
    case SalonRole::admin:
        return ru ? u"Администратор"_s : u"Administrator"_s;
    case SalonRole::master:
        // Leaves the switch for the return below, which also covers a value outside the enum.
        break;
    }
    return ru ? u"Мастер"_s : u"Master"_s;
}

QString staffErrorText(const QString& code, bool ru)
{
    if (code == u"phone_taken")
        return ru ? u"Этот номер уже у другого сотрудника сети. Переведите его карточку в нужный филиал."_s
                  : u"Another staff card in the network has this number."_s;
    if (code == u"salon_closed")
        return ru ? u"Этот филиал закрыт."_s : u"This branch is closed."_s;
    if (code == u"has_future_bookings")
        return ru ? u"У сотрудника есть будущие записи. Передайте их другому мастеру или отмените, затем удалите."_s
                  : u"This master has upcoming visits. Reassign them first."_s;
    if (code == u"forbidden")
        return ru ? u"Недостаточно прав."_s : u"Not allowed."_s;
    // Also the answer to an empty or unknown code, so a new code reads as a failed save until it
    // has a branch.
    return ru ? u"Не удалось сохранить. Проверьте интернет."_s : u"Could not save."_s;
}

QString firstWord(const QString& name)
{
    // Skipping empty parts makes " Anna Lee" give "Anna"; otherwise the leading space would yield
    // an empty first word.
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? name : words.first();
}

RowForm rowForm(const Viewer& viewer, const Worker& worker)
{
    RowForm form;
    // An empty role equals no role, so a viewer without one gets no director's options.
    const bool director = viewer.role == SalonRole::director;
    form.showsPhone = viewer.staffRights;
    form.photosLink = viewer.staffRights;
    form.moveLink = director && viewer.branchCount >= 2;
    if (!viewer.staffRights) {
        // Calls and messages go to a number: without digits there is nowhere to go.
        const QString digits = digitsOf(worker.phone);
        if (!digits.isEmpty() && digits != viewer.phoneDigits)
            form.side = RowSide::contact;
        return form;
    }
    // An admin manages masters and fellow admins, but sees only the role on a director's card.
    const bool manages = !(viewer.role == SalonRole::admin && worker.salonRole == SalonRole::director);
    if (!manages) {
        form.side = RowSide::badge;
        return form;
    }
    form.side = RowSide::manage;
    // An admin's menu leaves out director, so an admin cannot promote anyone to that role.
    if (director)
        form.roles = {SalonRole::director, SalonRole::admin, SalonRole::master};
    else
        form.roles = {SalonRole::admin, SalonRole::master};
    return form;
}

QHash<QString, Stars> starsByWorker(const QList<Review>& reviews)
{
    struct Sum {
        int count = 0;
        qint64 stars = 0;
    };
    QHash<QString, Sum> sums;
    for (const Review& r : reviews) {
        if (!r.workerId)
            continue;
        // The first review of a master inserts a zeroed Sum here.
        Sum& s = sums[*r.workerId];
        ++s.count;
        s.stars += r.stars;
    }
    QHash<QString, Stars> out;
    out.reserve(sums.size());
    // An entry exists only once a review was counted, so count is at least 1 and the division is
    // defined. Scores 5 and 4 give 9 / 2 = 4.5.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.insert(it.key(), Stars{it->count, double(it->stars) / it->count});
    return out;
}

QString statsLine(const Stars& stars, qsizetype photos, bool ru)
{
    QStringList parts;
    // Without reviews the mean is 0, which would read as a terrible score, so the part is left
    // out.
    if (stars.count > 0) {
        parts << u"★ "_s + QString::number(stars.mean, 'f', 1);
        parts << QString::number(stars.count) + u" "_s + txt::team::reviewsWord(ru, stars.count);
    }
    if (photos > 0)
        parts << QString::number(photos) + u" "_s + txt::team::worksWord(ru, photos);
    return parts.join(u" · "_s);
}

QList<Salon> moveTargets(const QList<Salon>& branches, const Worker& worker)
{
    QList<Salon> out;
    for (const Salon& s : branches) {
        if (s.id != worker.providerId)
            out.append(s);
    }
    return out;
}

View viewOf(const Inputs& in)
{
    View v;
    const bool staffRights = in.viewer.staffRights;
    v.byBranch = in.viewer.role == SalonRole::director && in.branches.size() >= 2;
    v.inviteCaption = staffRights;
    v.rolesCard = in.runsBusiness && !in.solo && in.hasWorkplace;
    v.addButton = !in.solo && staffRights;
    if (v.byBranch) {
        v.branches = in.branches;
        for (qsizetype b = 0; b < in.branches.size(); ++b) {
            const QString id = in.branches.at(b).id;
            // Marks where this branch's members start in v.staff. With 3 already there and 2
            // added, count is 2 and the rows get indexes 3 and 4.
            const qsizetype first = v.staff.size();
            for (const Worker& w : in.workers) {
                if (w.providerId == id)
                    v.staff.append(w);
            }
            const qsizetype count = v.staff.size() - first;
            // The header needs the count yet must precede its members, hence collecting them first
            // and adding their rows afterwards.
            v.items.append(Item{ItemKind::branch, b, count});
            if (count == 0)
                v.items.append(Item{ItemKind::emptyBranch, b, 0});
            for (qsizetype i = first; i < v.staff.size(); ++i)
                v.items.append(Item{ItemKind::worker, i, 0});
        }
    } else {
        v.staff = in.salonStaff;
        // Only the flat list has this state; by branch, each empty branch gets a row of its own.
        v.emptyState = v.staff.isEmpty();
        for (qsizetype i = 0; i < v.staff.size(); ++i)
            v.items.append(Item{ItemKind::worker, i, 0});
    }
    if (v.addButton)
        v.items.append(Item{ItemKind::addButton, -1, 0});
    v.items.append(Item{ItemKind::caption, -1, 0});
    return v;
}

QString rowIdOf(const View& view, qsizetype row)
{
    const Item& item = view.items.at(row);
    switch (item.kind) {
    case ItemKind::worker:
        // The prefixes keep ids apart when a worker and a branch share one, and when an empty
        // branch has both a header and an empty row.
        return u"worker:"_s + view.staff.at(item.index).id;
    case ItemKind::branch:
        return u"branch:"_s + view.branches.at(item.index).id;
    case ItemKind::emptyBranch:
        return u"empty:"_s + view.branches.at(item.index).id;
    case ItemKind::addButton:
        return u"add"_s;
    case ItemKind::caption:
        break;
    }
    return u"caption"_s;
}

std::optional<Membership> membershipOf(const QJsonObject& membersReply, const QString& workerId)
{
    // A reply without a members array loops over nothing and ends in nullopt.
    for (const QJsonValue& m : membersReply.value("members"_L1).toArray()) {
        const QJsonObject member = m.toObject();
        // A terminated record is passed over and the search goes on, so a later membership of the
        // same worker is still found.
        if (jr::idText(member, "workerId"_L1) == workerId && member.value("status"_L1) != u"terminated"_s &&
            member.value("role"_L1) != u"owner"_s) {
            return Membership{jr::idText(member, "id"_L1), member.value("status"_L1).toString()};
        }
    }
    return std::nullopt;
}

QString toggledStatus(const QString& status)
{
    // Anything but "suspended", even an empty status, turns into "suspended".
    return status == u"suspended" ? u"active"_s : u"suspended"_s;
}

AddStaffCheck addStaffCheck(const QString& name, const QString& phone, bool submitted, const QList<Worker>& networkStaff,
                            const QString& accountPhone, bool ru)
{
    AddStaffCheck c;
    c.digits = digitsOf(phone);
    // Below nine digits no duplicate is looked for, so a half-typed number cannot match a short
    // stored one.
    const bool complete = c.digits.size() >= 9;
    if (complete) {
        for (const Worker& w : networkStaff) {
            if (digitsOf(w.phone) == c.digits) {
                c.duplicate = w;
                break;
            }
        }
    }
    // Without the empty check, a blank field would match an account that has no phone.
    c.ownNumber = !c.digits.isEmpty() && c.digits == digitsOf(accountPhone);
    c.note = c.ownNumber ? txt::team::ownNumberNote(ru) : txt::team::signInNote(ru);
    if (submitted && name.trimmed().isEmpty())
        c.nameError = txt::team::enterName(ru);
    // A duplicate is reported while typing, without waiting for submitted.
    if (c.duplicate)
        c.phoneError = txt::team::duplicate(ru, c.duplicate->name);
    else if (submitted && !complete)
        c.phoneError = txt::team::fullNumber(ru);
    // Does not depend on submitted, so it can be false before any error text appears.
    c.valid = !name.trimmed().isEmpty() && complete && !c.duplicate;
    return c;
}

} // namespace team
