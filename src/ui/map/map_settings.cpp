/*
 * Resolves each address setting in turn and holds one copy for the whole process. read() only
 * computes a value and changes nothing; use() puts a value in force, so the result of read() has
 * to be passed to use() before current() returns it.
 */
#include "ui/map/map_settings.h"

#include "core/prefs.h"
#include "kit/map/tile_source.h"

#include <QtCore/QtGlobal>

using namespace Qt::StringLiterals;

namespace {

MapSettings& stored()
{
    // Built on the first call, so current() has the defaults to return even when use() has not
    // run.
    static MapSettings settings = MapSettings::defaults();
    return settings;
}

QString pick(const Prefs& prefs, QLatin1StringView key, const QString& fallback, const char* env = nullptr)
{
    // A variable that is unset or holds only blanks falls through: with "  " in the environment
    // and "a.example" in the preferences, the result is "a.example".
    if (env) {
        const QString fromEnv = qEnvironmentVariable(env).trimmed();
        if (!fromEnv.isEmpty())
            return fromEnv;
    }
    const std::optional<QString> fromPrefs = prefs.text(key);
    if (fromPrefs && !fromPrefs->trimmed().isEmpty())
        return fromPrefs->trimmed();
    return fallback;
}

} // namespace

MapSettings MapSettings::defaults()
{
    MapSettings s;
    s.tileTemplate = TileSource::defaultTemplate;
    s.routingBase = u"https://router.project-osrm.org"_s;
    s.twoGisHost = u"2gis.ru"_s;
    s.yandexAppHost = u"maps.yandex.ru"_s;
    s.yandexWebHost = u"yandex.ru"_s;
    s.googleWebHost = u"www.google.com"_s;
    s.taxiRedirectHost = u"3.redirect.appmetrica.yandex.com"_s;
    s.taxiTrackingId = u"1178268795219780156"_s;
    return s;
}

MapSettings MapSettings::read(const Prefs& prefs)
{
    const MapSettings d = defaults();
    MapSettings s;
    s.tileTemplate = pick(prefs, tileTemplateKey, d.tileTemplate, tileTemplateEnv);
    s.routingBase = pick(prefs, routingBaseKey, d.routingBase, routingBaseEnv);
    s.twoGisHost = pick(prefs, twoGisHostKey, d.twoGisHost);
    s.yandexAppHost = pick(prefs, yandexAppHostKey, d.yandexAppHost);
    s.yandexWebHost = pick(prefs, yandexWebHostKey, d.yandexWebHost);
    s.googleWebHost = pick(prefs, googleWebHostKey, d.googleWebHost);
    s.taxiRedirectHost = pick(prefs, taxiRedirectHostKey, d.taxiRedirectHost);
    s.taxiTrackingId = pick(prefs, taxiTrackingIdKey, d.taxiTrackingId);
    return s;
}

const MapSettings& MapSettings::current()
{
    return stored();
}

void MapSettings::use(const MapSettings& settings)
{
    // Assigned in place, so references already returned by current() show the new values too.
    stored() = settings;
    TileSource::setSharedTemplate(settings.tileTemplate);
}
