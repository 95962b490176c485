/*
 * Reads a server notice from a JSON object, with defaults for an absent kind, title or text and
 * the reading moment as the fallback for its time.
 */
#include "core/client_notice.h"

#include "core/json_read.h"
#include "core/values.h"

using namespace Qt::StringLiterals;

namespace {

QString textFormOr(const QJsonObject& json, QLatin1StringView key, const QString& def)
{
    const QJsonValue v = json.value(key);
    return jr::isNone(v) ? def : jr::textForm(v);
}

} // namespace

ClientNotice ClientNotice::fromJson(const QJsonObject& json, const ReadContext& ctx)
{
    ClientNotice n;
    // No default here: a missing id goes through textForm like any other value.
    n.id = jr::textForm(json.value("id"_L1));
    n.kind = textFormOr(json, "kind"_L1, u"info"_s);
    n.title = textFormOr(json, "title"_L1, QString());
    n.text = textFormOr(json, "text"_L1, QString());
    n.at = ctx.dateOrNow(json.value("at"_L1));
    return n;
}
