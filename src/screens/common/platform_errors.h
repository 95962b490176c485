#pragma once

// The wording of failed calls to the account platform and its state and role words: one sentence
// per server error code in Russian or English, and the titles of verification states, profile
// states and organisation roles. Pure; a value outside a table gets that table's fallback.

#include "core/call_error.h"

#include <QtGui/QColor>
#include <QtCore/QString>

// The refusals of chats, reports, verification, invitations and promo codes; "offline_mode" reads
// as platformErrorTextFull does; a code outside the table "Something went wrong."; no code at all
// (no answer, or a refusal without one) the no-connection text.
QString platformErrorText(const CallError& error, bool isRussian);
// platformErrorText, with the profile, portfolio, branch and ownership refusals beside it.
QString platformErrorTextFull(const CallError& error, bool isRussian);

// A business's verification state ("pending_review", …); anything else reads "Expired".
QString verificationTitle(const QString& status, bool isRussian);
// A profile's review state ("active", "deleted", "pending", "rejected"), else verificationTitle.
QString profileStatusTitle(const QString& status, bool isRussian);
// The badge colour of profileStatusTitle, in the theme in force.
QColor profileStatusColor(const QString& status);
// A member's role in an organisation; staff and any other role read "Master".
QString roleTitle(const QString& role, bool isRussian);
