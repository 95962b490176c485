#pragma once

// Three months of past visits at a place, over thirty clients (a few regulars, a walk-in without
// a phone), for the client base and the reports of the demo and the screen gallery. Deterministic:
// the same place and day give the same history.

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace demo {

struct HistoryService {
    QString id;
    int duration = 60;
    int price = 0;
};

// Bookings in the state's JSON form, one day after another from `days` days before now to
// yesterday: mostly completed and paid, some no-shows and cancellations, now and then two
// services in one visit. Each has an id of its own ("hist-<place>-<n>").
QList<QJsonObject> placeHistory(const QString& placeId, const QDateTime& now, const QList<HistoryService>& services,
                                const QStringList& masters, int days = 90);

} // namespace demo
