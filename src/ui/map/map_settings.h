#pragma once

// The addresses the maps, the route links and the travel estimates use. All are settings with
// defaults, never entered by the user: the app reads them at start (an environment variable
// first where one is named, then the preference, then the default).

#include <QtCore/QLatin1StringView>
#include <QtCore/QString>

class Prefs;

struct MapSettings {
    // Preference keys.
    static constexpr QLatin1StringView tileTemplateKey{"ulvo.mapTiles"};
    static constexpr QLatin1StringView routingBaseKey{"ulvo.routingBase"};
    static constexpr QLatin1StringView twoGisHostKey{"ulvo.maps.twoGisHost"};
    static constexpr QLatin1StringView yandexAppHostKey{"ulvo.maps.yandexAppHost"};
    static constexpr QLatin1StringView yandexWebHostKey{"ulvo.maps.yandexWebHost"};
    static constexpr QLatin1StringView googleWebHostKey{"ulvo.maps.googleWebHost"};
    static constexpr QLatin1StringView taxiRedirectHostKey{"ulvo.maps.taxiRedirectHost"};
    static constexpr QLatin1StringView taxiTrackingIdKey{"ulvo.maps.taxiTrackingId"};
    // Environment variables that win over the preferences (the demo points the app at its server).
    static constexpr const char* tileTemplateEnv = "ULVO_MAP_TILES";
    static constexpr const char* routingBaseEnv = "ULVO_ROUTING_BASE";

    // The tile address, with {z}, {x} and {y} for the tile's level, column and row.
    QString tileTemplate;
    // The routing server's base address (OSRM protocol).
    QString routingBase;
    // 2GIS: the host of both its app link and its web link.
    QString twoGisHost;
    // Yandex Maps: the host inside the app link, and the web host.
    QString yandexAppHost;
    QString yandexWebHost;
    QString googleWebHost;
    // The redirect service that carries the taxi's web link.
    QString taxiRedirectHost;
    // The taxi links' referral tracking identifier (19 digits).
    QString taxiTrackingId;

    static MapSettings defaults();
    // The settings in force for a run: environment, then preferences, then defaults.
    static MapSettings read(const Prefs& prefs);

    // The settings every map, link and estimate of the run reads (the defaults until use()).
    static const MapSettings& current();
    static void use(const MapSettings& settings);
};
