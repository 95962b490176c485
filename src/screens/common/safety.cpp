/*
 * Decides what a safety menu offers. A builder turns a place, a master or a review into settings,
 * safetyEntries derives the entries from them, and safetyEntryLabel words each one. Nothing is
 * sent or shown from here.
 */
#include "screens/common/safety.h"

#include "core/app_store.h"
#include "screens/common/safety_texts.h"

using namespace Qt::StringLiterals;

QList<SafetyEntry> safetyEntries(const SafetyMenuSettings& settings)
{
    // The order of appending is the order of the list. A place with services gives three entries,
    // a master only the report, a review the report and the block.
    QList<SafetyEntry> out{SafetyEntry::report};
    if (!settings.services.isEmpty())
        out.append(SafetyEntry::reportService);
    if (settings.blockTarget)
        out.append(SafetyEntry::block);
    return out;
}

QString safetyEntryLabel(SafetyEntry entry, const SafetyMenuSettings& settings)
{
    switch (entry) {
    case SafetyEntry::report:
        return txt::safety::report();
    case SafetyEntry::reportService:
        return txt::safety::reportService();
    case SafetyEntry::block:
        // The block wording comes from the settings, because a place says "Block" and a review
        // "Hide this author's reviews".
        break;
    }
    return settings.blockLabel;
}

SafetyMenuSettings placeSafety(const Salon& salon)
{
    const SafetyTarget place{u"provider"_s, salon.id};
    // The menu sits on the place's cover picture.
    return {place, place, salon.id, txt::safety::block(), QColor(Qt::white), salon.services};
}

SafetyMenuSettings masterSafety(const Worker& worker)
{
    // With no block target the empty label is never listed.
    return {{u"worker"_s, worker.id}, std::nullopt, std::nullopt, QString(), std::nullopt, {}};
}

SafetyMenuSettings reviewSafety(const Review& review)
{
    const SafetyTarget target{u"review"_s, review.id};
    return {target, target, std::nullopt, txt::safety::hideAuthor(), std::nullopt, {}};
}

std::optional<QString> reportReason(const QString& typed)
{
    const QString reason = typed.trimmed();
    if (reason.isEmpty())
        return std::nullopt;
    return reason;
}
