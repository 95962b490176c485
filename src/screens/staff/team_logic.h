#pragma once

// The rules of the team screen and the add-staff sheet, as pure functions: the role words, the
// staff operations' error texts, what a staff row offers to whom, how the list is laid out, the
// add-staff checks and the membership behind a staff card.

#include "core/review.h"
#include "core/salon.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace team {

// "Директор" / "Director", "Администратор" / "Administrator", "Мастер" / "Master".
QString roleText(SalonRole role, bool ru);
// The message for a code of the store's staff operations (add, move, remove).
QString staffErrorText(const QString& code, bool ru);
// The first word of a name (split at spaces); the name itself without one.
QString firstWord(const QString& name);

// What the right side of a staff row offers.
enum class RowSide {
    none,    // nothing (the viewer's own card, or a colleague without a phone)
    contact, // Message and Call
    manage,  // the role menu and the More menu
    badge,   // the role alone
};

// Who looks at the list.
struct Viewer {
    std::optional<SalonRole> role;
    // can("team").
    bool staffRights = false;
    // The digits of the account's phone.
    QString phoneDigits;
    // How many branches the user manages.
    qsizetype branchCount = 0;
    bool operator==(const Viewer&) const = default;
};

struct RowForm {
    RowSide side = RowSide::none;
    // The role menu's entries (manage).
    QList<SalonRole> roles;
    // The second line: the phone with staff rights, else the role.
    bool showsPhone = false;
    bool photosLink = false;
    bool moveLink = false;
};
RowForm rowForm(const Viewer& viewer, const Worker& worker);

// How many reviews name a master and their mean score.
struct Stars {
    int count = 0;
    double mean = 0;
    bool operator==(const Stars&) const = default;
};
// Every master's reviews in one pass, by the master's id.
QHash<QString, Stars> starsByWorker(const QList<Review>& reviews);
// "★ 4.8 · 12 отз. · 7 работ", without the parts that are zero; empty when both are.
QString statsLine(const Stars& stars, qsizetype photos, bool ru);

// The branches a member can be moved to: all but the member's own, in order.
QList<Salon> moveTargets(const QList<Salon>& branches, const Worker& worker);

// The rows of the staff list.
enum class ItemKind {
    branch,      // a branch's header: its name and staff count
    worker,      // a staff member
    emptyBranch, // a branch without staff
    addButton,   // "Add staff member"
    caption,     // the roles caption under everything
};
struct Item {
    ItemKind kind = ItemKind::caption;
    // The branch (branch, emptyBranch) or the member (worker).
    qsizetype index = -1;
    // The branch's staff count (branch).
    qsizetype count = 0;
    bool operator==(const Item&) const = default;
};

// What the screen is built from.
struct Inputs {
    Viewer viewer;
    bool runsBusiness = false;
    bool solo = false;
    bool hasWorkplace = false;
    // The user's branches; the staff of the place the workspace works in; every known worker.
    QList<Salon> branches;
    QList<Worker> salonStaff;
    QList<Worker> workers;
};

struct View {
    // One section per branch (a director with two branches or more), else one flat list.
    bool byBranch = false;
    bool inviteCaption = false;
    bool rolesCard = false;
    // Flat and nobody in it: the empty state "No staff".
    bool emptyState = false;
    bool addButton = false;
    QList<Salon> branches;
    // The members in the order of their rows.
    QList<Worker> staff;
    QList<Item> items;
    bool operator==(const View&) const = default;
};
View viewOf(const Inputs& inputs);
// The id of a row: "worker:<id>", "branch:<id>", "empty:<id>", "add" or "caption".
QString rowIdOf(const View& view, qsizetype row);

// The membership of a staff member in the members reply: the first member with the worker's id
// that is neither terminated nor the owner.
struct Membership {
    QString id;
    QString status;
};
std::optional<Membership> membershipOf(const QJsonObject& membersReply, const QString& workerId);
// The status a toggle sets: "active" for a suspended member, else "suspended".
QString toggledStatus(const QString& status);

// The add-staff sheet's checks on what is typed.
struct AddStaffCheck {
    // digitsOf the phone.
    QString digits;
    // A member of the managed branches with the same number (once there are nine digits).
    std::optional<Worker> duplicate;
    // The number is the user's own.
    bool ownNumber = false;
    QString note;
    QString nameError;
    QString phoneError;
    // Nothing stands in the way of sending.
    bool valid = false;
};
AddStaffCheck addStaffCheck(const QString& name, const QString& phone, bool submitted, const QList<Worker>& networkStaff,
                            const QString& accountPhone, bool ru);

} // namespace team
