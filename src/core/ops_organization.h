#pragma once

// The organisation behind the user's workplaces, on the server's membership model: the
// organisation and its members, a member's role, branch, work access and status, the invitations
// that wait for an answer, the hand-over of the ownership and a dismissal; a facade over the store
// (store.organizationOps()).
//
// Every id goes into its path as one encoded segment; an empty id, "." or ".." is refused before
// anything is sent (a no-connection failure). The server decides who may do what: its refusals
// come back as they are.

#include "core/call_error.h"
#include "core/ops_verification.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

// What a load gave: the reply object, or how the call failed.
struct OrganizationReply {
    QJsonObject value;
    std::optional<CallError> error;

    bool ok() const { return !error; }
};

// A person invited by phone: the phone as typed, the name, the role ("manager", "branch_admin",
// "staff") and the branches the role covers.
struct OrganizationInvite {
    QString phone;
    QString name;
    QString role;
    QStringList branchIds;
};

// Each call returns the store's own task, so the facade may be a temporary. Changes return
// nothing on success.
class OrganizationOps {
public:
    explicit OrganizationOps(AppStore& store) : m_store(store) {}

    // GET /v2/organizations/{id}: "myRole" and the rest of the organisation.
    QCoro::Task<OrganizationReply> organization(QString organizationId) const;
    // GET /v2/organizations/{id}/members: the lists "members" and "invitations".
    QCoro::Task<OrganizationReply> members(QString organizationId) const;

    // PATCH /v2/memberships/{id} with one change each.
    QCoro::Task<std::optional<CallError>> setMemberRole(QString membershipId, QString role) const;
    QCoro::Task<std::optional<CallError>> setMemberBranch(QString membershipId, QString branchId) const;
    QCoro::Task<std::optional<CallError>> setMemberAccess(QString membershipId, QString key, bool value) const;
    // "active" or "suspended".
    QCoro::Task<std::optional<CallError>> setMemberStatus(QString membershipId, QString status) const;

    QCoro::Task<std::optional<CallError>> invite(QString organizationId, OrganizationInvite invite) const;
    QCoro::Task<std::optional<CallError>> revokeInvitation(QString invitationId) const;
    // Hands the ownership to the member with this phone (as the members reply gave it).
    QCoro::Task<std::optional<CallError>> transferOwnership(QString organizationId, QString phone) const;
    // Ends a membership with the reason given.
    QCoro::Task<std::optional<CallError>> terminate(QString membershipId, QString reason) const;

    // The business verification: the organisation with its application, the application's form,
    // document photos (a picture text for a requirement, named after it), and sending it for review.
    // Signed out, nothing is sent and the result is a "forbidden" refusal.
    QCoro::Task<CallResult<OrganizationVerification>> verification(QString organizationId) const;
    QCoro::Task<std::optional<CallError>> saveApplication(QString organizationId, VerificationForm form) const;
    QCoro::Task<std::optional<CallError>> uploadDocument(QString organizationId, QString requirementId,
                                                         QString photo) const;
    QCoro::Task<std::optional<CallError>> deleteDocument(QString organizationId, QString documentId) const;
    QCoro::Task<std::optional<CallError>> submitApplication(QString organizationId) const;

private:
    AppStore& m_store;
};
