/*
 * Turns JSON into services, salons and workers, and derives prices and address lines from them.
 * Both fromJson overloads of a type forward to one template, so Qt's JSON and jv's follow the same
 * rules. Services have to be read before salons: a salon's service ids are looked up in the
 * catalogue passed in, and the entries found are copied with the salon's own prices put over them.
 * When the context has a text pool, repeated texts are shared between records, and for jv input
 * whole schedules and link maps are too.
 */
#include "core/salon.h"

#include "core/json_read.h"
#include "core/values.h"

#include <cmath>
#include <limits>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// A JSON number truncated toward zero; exact for large integers.
template <typename Value>
qint64 wholeOf(const Value& v)
{
    const double d = v.toDouble();
    // A double is exact for integers only up to 2^53, so a number without a fraction is read again
    // as an integer, with the truncated double as the default. 12.7 takes the other path and gives
    // 12.
    if (std::trunc(d) == d)
        return v.toInteger(jr::truncateNumber(d));
    return jr::truncateNumber(d);
}

template <typename Json>
const IndustryRef& industryOf(const Json& json, const ReadContext& ctx)
{
    return ctx.industries.from(jr::textOrNull(json, "industry"_L1));
}

template <typename Object>
Schedule scheduleOf(const Object& days, jr::TextPool* texts)
{
    Schedule out;
    jr::forEachMember(days, [&](const QString& key, const auto& v) {
        // A day whose value is no object, such as null, keeps its key with nullopt, which stays
        // distinct from a day the JSON does not mention.
        if (!v.isObject()) {
            out.insert(key, std::nullopt);
            return;
        }
        const auto day = v.toObject();
        out.insert(key, DayHours{jr::textOrNull(day, "open"_L1, texts), jr::textOrNull(day, "close"_L1, texts),
                                 jr::textOrNull(day, "breakStart"_L1, texts),
                                 jr::textOrNull(day, "breakEnd"_L1, texts)});
    });
    return out;
}

// Places of one read whose hours are spelled alike share one schedule.
template <typename Json>
Schedule readSchedule(const Json& json, jr::TextPool* texts)
{
    const auto days = jr::object(json, "schedule"_L1);
    // Only jv objects are looked up in the pool; the schedule of a Qt object is built anew for
    // each place.
    if constexpr (std::is_same_v<Json, jv::Object>) {
        if (texts)
            return texts->shared<Schedule>(days, [&] { return scheduleOf(days, texts); });
    }
    return scheduleOf(days, texts);
}

template <typename Object>
QMap<QString, QString> socialsOf(const Object& links)
{
    QMap<QString, QString> out;
    jr::forEachMember(links, [&](const QString& key, const auto& value) {
        // A null link is made empty before textForm() could give it a text, and empty texts are
        // dropped, so the map holds no blank links.
        QString textValue = value.isNull() ? QString() : jr::textForm(value);
        if (!textValue.isEmpty())
            out.insert(key, std::move(textValue));
    });
    return out;
}

// The same for links spelled alike.
template <typename Json>
QMap<QString, QString> readSocials(const Json& json, jr::TextPool* texts)
{
    const auto v = json.value("socials"_L1);
    if (!v.isObject())
        return {};
    const auto links = v.toObject();
    if constexpr (std::is_same_v<Json, jv::Object>) {
        if (texts)
            return texts->shared<QMap<QString, QString>>(links, [&] { return socialsOf(links); });
    }
    return socialsOf(links);
}

// The result follows the order of "serviceIds", and an id given twice yields two entries.
template <typename Json>
QList<Service> readServices(const Json& json, const QHash<QString, Service>& catalogue)
{
    QList<Service> out;
    const auto ids = jr::list(json, "serviceIds"_L1);
    const auto overrides = jr::object(json, "priceOverrides"_L1);
    out.reserve(ids.size());
    for (const auto& idValue : ids) {
        // Only a text can name a catalogue entry; anything else is not found and dropped.
        if (!idValue.isString())
            continue;
        const QString id = idValue.toString();
        const auto found = catalogue.constFind(id);
        if (found == catalogue.constEnd())
            continue;
        // This appends a copy, so the override below changes the price for this salon only and
        // leaves the catalogue as it is.
        out.append(found.value());
        if (!overrides.isEmpty()) {
            const auto price = overrides.value(id);
            // An override that is missing or no number leaves the catalogue price; one of 1200.9
            // is cut to 1200.
            if (price.isDouble())
                out.last().price = wholeOf(price);
        }
    }
    return out;
}

// A boolean "listed" decides alone, even for a hidden salon. Without it a hidden salon is
// unlisted, and a visible one is listed unless "verified" is exactly false: a missing or
// non-boolean "verified" still lists it.
template <typename Json>
bool readListed(const Json& json, bool hidden)
{
    const auto listed = json.value("listed"_L1);
    if (listed.isBool())
        return listed.toBool();
    if (hidden)
        return false;
    const auto verified = json.value("verified"_L1);
    return !(verified.isBool() && !verified.toBool());
}

} // namespace

QString wireName(SalonRole role)
{
    switch (role) {
    case SalonRole::director:
        return u"director"_s;
    case SalonRole::admin:
        return u"admin"_s;
    case SalonRole::master:
        break;
    }
    return u"master"_s;
}

// Compares with wireName() for each known role, so reading and writing share one spelling. The
// match is case-sensitive, and an unknown text gives nullopt.
std::optional<SalonRole> salonRoleFrom(const QJsonValue& name)
{
    if (!name.isString())
        return std::nullopt;
    const QString text = name.toString();
    for (const SalonRole role : allSalonRoles) {
        if (text == wireName(role))
            return role;
    }
    return std::nullopt;
}

namespace {

// The two overloads let readWorker() make the same call for either kind of JSON value.
std::optional<SalonRole> roleOf(const QJsonValue& name)
{
    return salonRoleFrom(name);
}

std::optional<SalonRole> roleOf(const jv::Value& name)
{
    if (!name.isString())
        return std::nullopt;
    return salonRoleFrom(QJsonValue(name.toString()));
}

template <typename Json>
Service readService(const Json& json, const ReadContext& ctx)
{
    const int duration = jr::whole32(json, "duration"_L1, 60);
    // Built in one go: the industry is copied once rather than defaulted and then replaced.
    return Service{
        .id = jr::requiredText(json, "id"_L1),
        .title = jr::text(json, "title"_L1),
        .price = jr::whole(json, "price"_L1, 0),
        .industry = industryOf(json, ctx),
        .duration = duration,
        // Without "minMinutes" the duration (itself 60 by default) is the minimum.
        .minMinutes = jr::whole32(json, "minMinutes"_L1, duration),
        .stepMinutes = jr::whole32(json, "stepMinutes"_L1, 30),
        .maxMinutes = jr::whole32OrNull(json, "maxMinutes"_L1),
        .hourly = jr::truth(json, "hourly"_L1),
    };
}

// Declared ahead because the fromJson overloads call these templates before their bodies appear
// further down.
template <typename Json>
Salon readSalon(const Json& json, const QHash<QString, Service>& catalogue, const ReadContext& ctx);
template <typename Json>
Worker readWorker(const Json& json, const ReadContext& ctx);

} // namespace

Service Service::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    return readService(json, ctx);
}

Service Service::fromJson(const jv::Object& json, const ReadContext& ctx)
{
    return readService(json, ctx);
}

Salon Salon::fromJson(const QJsonObject& json, const QHash<QString, Service>& catalogue, const ReadContext& ctx)
{
    return readSalon(json, catalogue, ctx);
}

Salon Salon::fromJson(const jv::Object& json, const QHash<QString, Service>& catalogue, const ReadContext& ctx)
{
    return readSalon(json, catalogue, ctx);
}

Worker Worker::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    return readWorker(json, ctx);
}

Worker Worker::fromJson(const jv::Object& json, const ReadContext& ctx)
{
    return readWorker(json, ctx);
}

// A price that is not hourly ignores the minutes. An hourly one is taken per 60 minutes, for
// minMinutes when none are given, and rounded to the nearest whole with halves away from zero. For
// 1000 and 40 minutes, q is 16 and the remainder 40, so 640 plus 1600 ÷ 60, rounded to 27, gives
// 667.
qint64 Service::priceFor(std::optional<int> minutes) const
{
    if (!hourly)
        return price;
    const qint64 m = minutes.value_or(minMinutes);
    // price × m ÷ 60 = q × m + r × m ÷ 60 with q = price ÷ 60 and r = price mod 60. Both parts
    // carry the sign of the product, so rounding the small part rounds the whole; only q × m
    // can overflow, and then the true result lies beyond the qint64 range too.
    const qint64 q = price / 60;
    // Cannot overflow: the remainder is at most 59 in size and m comes from an int.
    const qint64 rm = (price % 60) * m;
    // Division truncates toward zero, so the half is added with the sign of rm: 90 gives 2 and -90
    // gives -2.
    const qint64 part = rm >= 0 ? (rm + 30) / 60 : (rm - 30) / 60;
    // Taken from the factors, since an overflowed product no longer shows its sign. It picks the
    // end of the range to clamp to.
    const bool negative = (price < 0) != (m < 0);
    qint64 whole = 0;
    qint64 result = 0;
    if (__builtin_mul_overflow(q, m, &whole) || __builtin_add_overflow(whole, part, &result))
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return result;
}

namespace {

template <typename Json>
Salon readSalon(const Json& json, const QHash<QString, Service>& catalogue, const ReadContext& ctx)
{
    Salon s;
    s.id = jr::requiredText(json, "id"_L1, ctx.texts);
    s.name = jr::text(json, "name"_L1);
    s.schedule = readSchedule(json, ctx.texts);
    s.industry = industryOf(json, ctx);
    s.category = jr::text(json, "category"_L1, ctx.texts);
    s.city = jr::text(json, "city"_L1, ctx.texts);
    s.district = jr::text(json, "district"_L1, ctx.texts);
    s.address = jr::text(json, "address"_L1);
    s.description = jr::text(json, "description"_L1);
    s.socials = readSocials(json, ctx.texts);
    s.rating = jr::real(json, "rating"_L1, 0);
    s.phone = jr::text(json, "phone"_L1);
    s.latitude = jr::real(json, "latitude"_L1, 42.8746);
    s.longitude = jr::real(json, "longitude"_L1, 74.5698);
    s.services = readServices(json, catalogue);
    s.photos = jr::textElements(json, "photos"_L1);
    s.logo = jr::textOrNull(json, "logo"_L1);
    const auto together = jr::list(json, "togetherServices"_L1);
    s.togetherServices.reserve(together.size());
    // These are kept as texts without a look in the catalogue, so unlike "serviceIds" an unknown
    // entry stays.
    for (const auto& v : together)
        s.togetherServices.append(jr::textForm(v));
    s.networkId = jr::textOrNull(json, "networkId"_L1, ctx.texts);
    // A missing or bad time stays nullopt here; falling back to now would give an open salon a
    // closing time.
    s.closedAt = ctx.dateOrNull(json.value("closedAt"_L1));
    // Has to be set before readListed(), which takes it as an argument.
    s.hidden = jr::text(json, "visibility"_L1) == "hidden"_L1;
    s.listed = readListed(json, s.hidden);
    s.solo = jr::truth(json, "solo"_L1);
    return s;
}

} // namespace

// The address takes precedence over the district, and the comma appears only when both the city
// and that second part are present. With all of them empty the line is empty.
QString Salon::addressLine() const
{
    const QString& second = address.isEmpty() ? district : address;
    if (city.isEmpty())
        return second;
    if (second.isEmpty())
        return city;
    return city + ", "_L1 + second;
}

// Prices of zero or less are passed over, so 0, 700 and 500 give 500, and nullopt means no service
// has a positive price. Hourly services count with their price per hour.
std::optional<qint64> Salon::minPrice() const
{
    std::optional<qint64> lowest;
    for (const Service& s : services) {
        if (s.price > 0 && (!lowest || s.price < *lowest))
            lowest = s.price;
    }
    return lowest;
}

namespace {

template <typename Json>
Worker readWorker(const Json& json, const ReadContext& ctx)
{
    Worker w;
    // Bookings name their master by name, reviews and payrolls by id.
    w.name = jr::text(json, "name"_L1, ctx.texts);
    // Without an id the name takes its place, and is then read as a required text.
    if (auto id = jr::textOrNull(json, "id"_L1, ctx.texts))
        w.id = std::move(*id);
    else
        w.id = jr::requiredText(json, "name"_L1, ctx.texts);
    w.phone = jr::text(json, "phone"_L1);
    w.services = jr::texts(json, "services"_L1, ctx.texts);
    w.providerId = jr::textOrNull(json, "providerId"_L1, ctx.texts);
    // A role that is missing, not a text or unknown makes the worker a master.
    w.salonRole = roleOf(json.value("salonRole"_L1)).value_or(SalonRole::master);
    w.experience = jr::whole32(json, "experience"_L1, 0);
    w.avatar = jr::textOrNull(json, "avatar"_L1);
    w.photos = jr::textElements(json, "photos"_L1);
    w.payPercent = jr::whole32(json, "payPercent"_L1, 40);
    w.payFixed = jr::whole(json, "payFixed"_L1, 0);
    return w;
}

} // namespace
