/*
 * Builds trade vocabularies from built-in words or from JSON, and keeps the list of those
 * currently known. Both JSON overloads run through one template, so the defaults cannot drift
 * apart. Lookups hand out shared IndustryRef copies, and a replaced list takes over the old copies
 * whose words did not change.
 */
#include "core/industry.h"

#include "core/json_read.h"

#include <algorithm>
#include <tuple>

namespace {

Industry make(const char16_t* id, const char16_t* title, const char16_t* icon, const char16_t* place,
              const char16_t* myPlace, const char16_t* inPlace, const char16_t* specialist,
              const char16_t* specialists, const char16_t* toSpecialist, const char16_t* clients,
              const char16_t* category)
{
    Industry i;
    i.id = QString::fromUtf16(id);
    i.title = QString::fromUtf16(title);
    i.iconKey = QString::fromUtf16(icon);
    i.place = QString::fromUtf16(place);
    i.myPlace = QString::fromUtf16(myPlace);
    i.inPlace = QString::fromUtf16(inPlace);
    i.specialist = QString::fromUtf16(specialist);
    i.specialists = QString::fromUtf16(specialists);
    i.toSpecialist = QString::fromUtf16(toSpecialist);
    i.clients = QString::fromUtf16(clients);
    i.categories = {QString::fromUtf16(category)};
    return i;
}

} // namespace

const Industry& Industry::beauty()
{
    // Goes through the shared constant, so this reference and IndustryRef::beauty() name the same
    // object and not two equal ones.
    return *IndustryRef::beauty();
}

const IndustryRef& IndustryRef::beauty()
{
    // Built on the first call and kept until the program ends, so other static initialisers may
    // call it in any order.
    static const IndustryRef i{make(u"beauty", u"Красота", u"sparkles", u"салон", u"Мой салон", u"в салоне",
                                    u"Мастер", u"Мастера", u"к мастеру", u"Клиенты", u"Красота")};
    return i;
}

IndustryRef::IndustryRef(Industry industry) : d(new Data(std::move(industry))) {}

const Industry& Industry::dental()
{
    static const Industry i = make(u"dental", u"Стоматология", u"dental", u"клиника", u"Моя клиника",
                                   u"в клинике", u"Врач", u"Врачи", u"к врачу", u"Пациенты", u"Стоматология");
    return i;
}

namespace {

// Works for QJsonObject and jv::Object alike, as jr has the same readers for both. Without a
// "words" object, `words` is empty and each word takes its default; a "words" of another kind
// throws.
template <typename Json>
Industry readIndustry(const Json& json)
{
    const auto words = jr::object(json, QLatin1StringView("words"));
    Industry i;
    i.id = jr::requiredText(json, QLatin1StringView("id"));
    // The id must be read before this line, because it stands in for a missing title.
    i.title = jr::text(json, QLatin1StringView("title"), i.id);
    i.iconKey = jr::text(json, QLatin1StringView("icon"), QStringLiteral("other"));
    i.place = jr::text(words, QLatin1StringView("place"), QStringLiteral(u"место"));
    i.myPlace = jr::text(words, QLatin1StringView("myPlace"), QStringLiteral(u"Моё место"));
    i.inPlace = jr::text(words, QLatin1StringView("inPlace"), QStringLiteral(u"у нас"));
    i.specialist = jr::text(words, QLatin1StringView("specialist"), QStringLiteral(u"Специалист"));
    i.specialists = jr::text(words, QLatin1StringView("specialists"), QStringLiteral(u"Специалисты"));
    i.toSpecialist = jr::text(words, QLatin1StringView("toSpecialist"), QStringLiteral(u"к специалисту"));
    i.clients = jr::text(words, QLatin1StringView("clients"), QStringLiteral(u"Клиенты"));
    // Elements that are not texts are skipped here, while a "categories" that is not a list
    // throws.
    i.categories = jr::textElements(json, QLatin1StringView("categories"));
    return i;
}

} // namespace

Industry Industry::fromJson(const QJsonObject& json)
{
    return readIndustry(json);
}

Industry Industry::fromJson(const jv::Object& json)
{
    return readIndustry(json);
}

QString Industry::icon() const
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("sparkles"), QStringLiteral("auto_awesome")},
        {QStringLiteral("dental"), QStringLiteral("medical_services_outlined")},
        {QStringLiteral("medical"), QStringLiteral("local_hospital_outlined")},
        {QStringLiteral("spa"), QStringLiteral("spa_outlined")},
        {QStringLiteral("fitness"), QStringLiteral("fitness_center")},
        {QStringLiteral("education"), QStringLiteral("school_outlined")},
        {QStringLiteral("psychology"), QStringLiteral("psychology_outlined")},
        {QStringLiteral("auto"), QStringLiteral("directions_car_outlined")},
        {QStringLiteral("pets"), QStringLiteral("pets")},
        {QStringLiteral("tattoo"), QStringLiteral("brush_outlined")},
        {QStringLiteral("photo"), QStringLiteral("photo_camera_outlined")},
        {QStringLiteral("home"), QStringLiteral("home_repair_service_outlined")},
        {QStringLiteral("legal"), QStringLiteral("work_outline")},
    };
    return icons.value(iconKey, QStringLiteral("apps"));
}

bool Industry::sameWords(const Industry& o) const
{
    const auto words = [](const Industry& i) {
        // The tie holds references, so nothing is copied. A field added to Industry must be added
        // here too, or replace() would keep an old copy that differs only in that field.
        return std::tie(i.id, i.title, i.iconKey, i.place, i.myPlace, i.inPlace, i.specialist, i.specialists,
                        i.toSpecialist, i.clients, i.categories);
    };
    return words(*this) == words(o);
}

Industries::Industries()
    : m_all{Industry::beauty(), Industry::dental()}, m_refs{IndustryRef::beauty(), IndustryRef(Industry::dental())}
{
}

// With duplicate ids the first in the list wins. A reference into m_refs lasts only until the next
// replace(); copy the IndustryRef to hold it longer.
const IndustryRef& Industries::from(const std::optional<QString>& id) const
{
    if (id) {
        for (const IndustryRef& i : m_refs) {
            if (i->id == *id)
                return i;
        }
    }
    return IndustryRef::beauty();
}

bool Industries::replace(const QList<Industry>& list)
{
    if (list.isEmpty())
        return false;
    QList<IndustryRef> refs;
    refs.reserve(list.size());
    for (const Industry& i : list) {
        // The search needs the old m_refs, so the new list is built apart and moved in at the end.
        // If the server resends beauty unchanged and dental with a new title, beauty keeps its
        // copy and dental gets a new one. Matching by id alone would keep dental's old title.
        const auto kept = std::find_if(m_refs.cbegin(), m_refs.cend(),
                                       [&](const IndustryRef& r) { return r->sameWords(i); });
        refs.append(kept != m_refs.cend() ? *kept : IndustryRef(i));
    }
    m_all = list;
    m_refs = std::move(refs);
    return true;
}
