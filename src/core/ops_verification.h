#pragma once

// The business verification of an organisation: its application (the kind of business, the legal
// name and tax id), the documents the service asks for and their photos, and sending it for
// review; the organisation facade (store.organizationOps()) reaches them.

#include "core/call_result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

struct VerificationRequirement {
    QString id;
    QString title;
    // Mandatory (false: "if you have one").
    bool required = false;

    bool operator==(const VerificationRequirement&) const = default;
};

struct VerificationDocument {
    QString id;
    // The id of the requirement it meets.
    QString requirement;
    QString name;

    bool operator==(const VerificationDocument&) const = default;
};

// The application as the service keeps it.
struct VerificationApplication {
    // "draft", "needs_correction", "pending_review", …; none when the server gives none.
    std::optional<QString> status;
    std::optional<QString> profileType;
    // "" when absent.
    QString legalName;
    QString taxId;
    QList<VerificationRequirement> requirements;
    QList<VerificationDocument> documents;
    // The reviewer's note.
    std::optional<QString> reason;

    bool operator==(const VerificationApplication&) const = default;
};

// The organisation as the verification reads it.
struct OrganizationVerification {
    QString name;
    // The organisation's verification state; none when the server gives none.
    std::optional<QString> verificationStatus;
    // None when the organisation has no application yet.
    std::optional<VerificationApplication> application;

    // Throws JsonShapeError on a present value of the wrong kind.
    static OrganizationVerification fromJson(const QJsonObject& json);
    bool operator==(const OrganizationVerification&) const = default;
};

// The form of the application as it is saved; texts go as typed.
struct VerificationForm {
    // "" for none chosen (then not sent).
    QString profileType;
    QString legalName;
    QString taxId;
};


