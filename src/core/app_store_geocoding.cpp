// Addresses and positions for the workspace's place editor and location picker.

#include "core/app_store.h"

#include "core/store_keys.h"

Geocoder& AppStore::geocoder()
{
    if (!m_geocoder)
        m_geocoder = std::make_shared<Geocoder>(
            *m_clock, m_prefs->text(Keys::geocoderBase).value_or(Geocoder::defaultBaseUrl()));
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
