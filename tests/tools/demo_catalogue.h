#pragma once

// The demo's wider catalogue, beside its seeded salon: places in several cities and two trades, a
// dental network with an open and a closed branch, places without services, a solo master, an
// hourly rental, generated photos and reviews, so that the explore list and its map are worth
// looking at. Laid out around `now`.

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

struct DemoCatalogue {
    // Catalogue services (each with its industry), places, their staff and their reviews, in
    // the state reply's shapes.
    QList<QJsonObject> services;
    QList<QJsonObject> providers;
    QList<QJsonObject> workers;
    QList<QJsonObject> ratings;

    static DemoCatalogue make(const QDateTime& now);

    // A generated picture as a data text (a PNG): a gradient of the two colours with a lighter
    // disc, so covers and work photos differ from place to place. Large enough for a page-wide
    // cover, so that the disc's edge stays smooth where it is shown.
    static QString picture(quint32 first, quint32 second, int width = 960, int height = 600);
};
