#pragma once

// The rules of the place page editor: how a stored social link shows in its field, when a typed
// address is looked up before saving, what the location picker's answer changes, and the fields
// sent. Pure functions.

#include "base/geo_point.h"
#include "core/geocoder.h"
#include "core/salon.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class Prefs;

namespace place_edit {

// The web addresses (each ending in "/") that a stored social value may begin with: WhatsApp's
// click-to-chat, an Instagram profile and a Telegram link. Settings, with these defaults.
struct SocialPrefixes {
    QString whatsapp = QStringLiteral("https://wa.me/");
    QString instagram = QStringLiteral("https://instagram.com/");
    QString telegram = QStringLiteral("https://t.me/");

    static SocialPrefixes from(const Prefs& prefs);
};

// The handle a field shows for a stored value: a WhatsApp link as "+" and the number, an
// Instagram or Telegram link as "@" and the name, anything else unchanged.
QString shownHandle(const QString& value, const SocialPrefixes& prefixes);

// What the form holds.
struct Form {
    QString name;
    QString category;
    QString about;
    QString city;
    QString district;
    QString address;
    QString phone;
    QString instagram;
    QString telegram;
    QString whatsapp;
    std::optional<QString> logo;
    QStringList photos;
    GeoPoint point;
    // Set once a point came back from the location picker; never cleared.
    bool pointSetByHand = false;

    static Form of(const Salon& place, const SocialPrefixes& prefixes);
};

// The text to look up before saving, when the address was typed rather than placed on the map:
// the point was not set by hand, the trimmed city or street differs from the stored one, and the
// trimmed street is not empty. "city, street" (the separator stays with an empty city).
std::optional<QString> geocodeQuery(const Form& form, const Salon& stored);

// The location picker's answer: an address when one was found, and the point under the pin.
struct PickedLocation {
    std::optional<GeoAddress> address;
    GeoPoint point;
};

// Takes the picked point (set by hand from now on) and each non-empty part of its address.
void applyPicked(Form& form, const PickedLocation& picked);

// The fields of the save request, every text trimmed; `point` is the one to send.
QJsonObject profileFields(const Form& form, const GeoPoint& point);

} // namespace place_edit

Q_DECLARE_METATYPE(place_edit::PickedLocation)
