/*
 * Moves a place's profile between its stored shape and the editor's form. SocialPrefixes::from
 * comes first, because Form::of needs the prefixes to fill the form, and profileFields later turns
 * the form into the request. In between, applyPicked and geocodeQuery are tied by pointSetByHand:
 * once a picked point is applied, no typed address is looked up any more.
 */
#include "screens/place/salon_edit_logic.h"

#include "core/prefs.h"
#include "core/store_keys.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

namespace place_edit {

namespace {

// A missing or blank setting gives the fallback, so a blank one cannot become an empty prefix,
// which every value would start with in shownHandle.
QString setting(const Prefs& prefs, QLatin1StringView key, const QString& fallback)
{
    const QString value = prefs.text(key).value_or(QString()).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

SocialPrefixes SocialPrefixes::from(const Prefs& prefs)
{
    SocialPrefixes p;
    p.whatsapp = setting(prefs, Keys::whatsappPrefix, p.whatsapp);
    p.instagram = setting(prefs, Keys::instagramPrefix, p.instagram);
    p.telegram = setting(prefs, Keys::telegramPrefix, p.telegram);
    return p;
}

// The first matching prefix wins, whichever field the value is for. With the default WhatsApp
// prefix of 14 characters, a link ending in 15550100 becomes "+15550100".
QString shownHandle(const QString& value, const SocialPrefixes& prefixes)
{
    if (value.startsWith(prefixes.whatsapp))
        return u'+' + value.mid(prefixes.whatsapp.size());
    if (value.startsWith(prefixes.instagram))
        return u'@' + value.mid(prefixes.instagram.size());
    if (value.startsWith(prefixes.telegram))
        return u'@' + value.mid(prefixes.telegram.size());
    return value;
}

Form Form::of(const Salon& place, const SocialPrefixes& prefixes)
{
    Form f;
    f.name = place.name;
    f.category = place.category;
    f.about = place.description;
    f.city = place.city;
    f.district = place.district;
    f.address = place.address;
    f.phone = place.phone;
    f.instagram = shownHandle(place.socials.value(u"instagram"_s), prefixes);
    f.telegram = shownHandle(place.socials.value(u"telegram"_s), prefixes);
    f.whatsapp = shownHandle(place.socials.value(u"whatsapp"_s), prefixes);
    f.logo = place.logo;
    f.photos = place.photos;
    f.point = GeoPoint{place.latitude, place.longitude};
    return f;
}

// Only the typed side is trimmed before comparing. City "Riga" with street " Main 5 " gives "Riga,
// Main 5" unless both equal the stored texts; a changed district alone triggers no lookup.
std::optional<QString> geocodeQuery(const Form& form, const Salon& stored)
{
    const QString city = form.city.trimmed();
    const QString street = form.address.trimmed();
    if (form.pointSetByHand || street.isEmpty() || (city == stored.city && street == stored.address))
        return std::nullopt;
    return city + u", "_s + street;
}

void applyPicked(Form& form, const PickedLocation& picked)
{
    // The point and its flag are taken before the address is checked, so a pin without an address
    // still counts as set by hand.
    form.point = picked.point;
    form.pointSetByHand = true;
    if (!picked.address)
        return;
    if (!picked.address->city.isEmpty())
        form.city = picked.address->city;
    if (!picked.address->district.isEmpty())
        form.district = picked.address->district;
    if (!picked.address->street.isEmpty())
        form.address = picked.address->street;
}

QJsonObject profileFields(const Form& form, const GeoPoint& point)
{
    const QJsonObject socials{{u"instagram"_s, form.instagram.trimmed()},
                              {u"telegram"_s, form.telegram.trimmed()},
                              {u"whatsapp"_s, form.whatsapp.trimmed()}};
    // A form without a logo sends an explicit null rather than leaving the key out.
    return QJsonObject{{u"name"_s, form.name.trimmed()},
                       {u"category"_s, form.category.trimmed()},
                       {u"description"_s, form.about.trimmed()},
                       {u"city"_s, form.city.trimmed()},
                       {u"district"_s, form.district.trimmed()},
                       {u"address"_s, form.address.trimmed()},
                       {u"phone"_s, form.phone.trimmed()},
                       {u"socials"_s, socials},
                       {u"latitude"_s, point.latitude},
                       {u"longitude"_s, point.longitude},
                       {u"logo"_s, form.logo ? QJsonValue(*form.logo) : QJsonValue(QJsonValue::Null)},
                       {u"photos"_s, QJsonArray::fromStringList(form.photos)}};
}

} // namespace place_edit
