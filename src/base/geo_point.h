#pragma once

// A position on the Earth in degrees (WGS 84), as the maps, the geocoder and the device's
// position source pass it around.

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const GeoPoint&) const = default;
};
