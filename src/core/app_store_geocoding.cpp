// Addresses and positions for the workspace's place editor and location picker.

#include "core/app_store.h"

#include "core/store_keys.h"

Geocoder& AppStore::geocoder()
{
    if (!m_geocoder) {
        // ULVO_GEOCODER_BASE (the demo's stand-in, say), else the setting, else the public service.
        QString base = qEnvironmentVariable("ULVO_GEOCODER_BASE").trimmed();
        if (base.isEmpty())
            base = m_prefs->text(Keys::geocoderBase).value_or(Geocoder::defaultBaseUrl());
        m_geocoder = std::make_shared<Geocoder>(*m_clock, base);
    }
    return *m_geocoder;
}

QCoro::Task<std::optional<GeoAddress>> AppStore::reverseGeocode(double lat, double lon)
{
    co_return co_await geocoder().reverse(lat, lon);
}

QCoro::Task<std::optional<GeoPoint>> AppStore::geocode(QString text)
{
    co_return co_await geocoder().search(text);
}
