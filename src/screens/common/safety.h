#pragma once

// What the report-and-block menu offers and sends: the settings each builder passes, the entries
// they give, and the reason as it is sent.

#include "core/review.h"
#include "core/safety_target.h"
#include "core/salon.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

struct SafetyMenuSettings {
    SafetyTarget reportTarget;
    // Without it the menu has no block entry.
    std::optional<SafetyTarget> blockTarget;
    // The place the content belongs to, sent with reports and blocks when given.
    std::optional<QString> providerId;
    // The block entry's label, also the confirmation's action and (with "?") its title.
    QString blockLabel;
    // None: the kit's icon colour.
    std::optional<QColor> iconColor;
    // Only their ids and titles are read.
    QList<Service> services;
};

enum class SafetyEntry { report, reportService, block };

// "Report" always, "Report a service" with services, the block entry with a block target.
QList<SafetyEntry> safetyEntries(const SafetyMenuSettings& settings);
QString safetyEntryLabel(SafetyEntry entry, const SafetyMenuSettings& settings);

// The settings of the place page, the master page and the review tile, in the language in force.
SafetyMenuSettings placeSafety(const Salon& salon);
SafetyMenuSettings masterSafety(const Worker& worker);
SafetyMenuSettings reviewSafety(const Review& review);

// The reason as sent: trimmed; none when blank, and then nothing is sent.
std::optional<QString> reportReason(const QString& typed);
