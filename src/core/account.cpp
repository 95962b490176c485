/*
 * Converts the signed-in user to and from JSON under the same six keys, so a key renamed in one
 * direction must be renamed in the other.
 */
#include "core/account.h"

#include "core/json_read.h"

using namespace Qt::StringLiterals;

namespace {

QJsonValue orNull(const std::optional<QString>& v)
{
    // Null keeps the key in the object; an undefined value would drop it.
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

Account Account::fromJson(const QJsonObject& json, const ReadContext&)
{
    Account a;
    a.phone = jr::requiredText(json, "phone"_L1);
    a.name = jr::text(json, "name"_L1);
    a.token = jr::textOrNull(json, "token"_L1);
    // A name that yields nullopt here is written back as null by toJson().
    a.role = salonRoleFrom(json.value("role"_L1));
    a.salonId = jr::textOrNull(json, "salonId"_L1);
    a.workMode = jr::truth(json, "workMode"_L1);
    return a;
}

QJsonObject Account::toJson() const
{
    return QJsonObject{
        {u"phone"_s, phone},
        {u"name"_s, name},
        {u"token"_s, orNull(token)},
        {u"role"_s, role ? QJsonValue(wireName(*role)) : QJsonValue(QJsonValue::Null)},
        {u"salonId"_s, orNull(salonId)},
        {u"workMode"_s, workMode},
    };
}
