#include "screens/client/explore_logic.h"

#include "screens/client/explore_texts.h"

#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace explore {

QString needleOf(const QString& query)
{
    return query.trimmed().toLower();
}

bool isBrowsing(const Filters& filters)
{
    return filters.query.trimmed().isEmpty() && !filters.category;
}

QString haystackOf(const Salon& salon)
{
    QString text;
    const QString* fields[] = {&salon.name, &salon.category, &salon.city, &salon.district, &salon.address};
    qsizetype size = 0;
    for (const QString* f : fields)
        size += f->size() + 1;
    for (const Service& s : salon.services)
        size += s.title.size() + 1;
    text.reserve(size);
    for (const QString* f : fields) {
        if (f != fields[0])
            text += u' ';
        text += *f;
    }
    for (const Service& s : salon.services) {
        text += u' ';
        text += s.title;
    }
    return text.toLower();
}

bool matchesText(const QString& haystack, const QString& needle)
{
    return needle.isEmpty() || haystack.contains(needle);
}

void chooseCity(Filters& filters, const std::optional<QString>& city)
{
    filters.city = city;
}

void chooseIndustry(Filters& filters, const std::optional<Industry>& industry)
{
    if (industry && filters.industry && filters.industry->id == industry->id)
        filters.industry.reset();
    else
        filters.industry = industry;
    filters.category.reset();
}

void chooseCategory(Filters& filters, const std::optional<QString>& category)
{
    if (category && filters.category == category)
        filters.category.reset();
    else
        filters.category = category;
}

void resetFilters(Filters& filters)
{
    filters.query.clear();
    filters.category.reset();
    filters.city.reset();
}

void keepValid(Filters& filters, const QStringList& cities,
               const std::function<QList<Industry>(const std::optional<QString>&)>& industriesIn,
               const std::function<QStringList(const std::optional<QString>&, const std::optional<Industry>&)>&
                   categoriesIn)
{
    if (filters.city && !cities.contains(*filters.city))
        filters.city.reset();
    if (filters.industry) {
        const QList<Industry> offered = industriesIn(filters.city);
        const bool found = std::any_of(offered.begin(), offered.end(),
                                       [&](const Industry& i) { return i.id == filters.industry->id; });
        if (!found) {
            filters.industry.reset();
            filters.category.reset();
        }
    }
    if (filters.category && !categoriesIn(filters.city, filters.industry).contains(*filters.category))
        filters.category.reset();
}

// ---- the catalogue ----

Catalogue::Catalogue(const QList<Salon>& salons, const QList<Review>& reviews, const QList<Industry>& industries)
    : m_salons(salons), m_reviews(reviews), m_industries(industries)
{
    QHash<QString, std::pair<qint64, int>> stars;
    for (const Review& r : reviews) {
        auto& [sum, count] = stars[r.providerId];
        sum += r.stars;
        ++count;
    }
    QSet<QString> cities;
    for (const Salon& s : salons) {
        if (s.closedAt || !s.listed)
            continue;
        Entry e;
        e.haystack = haystackOf(s);
        e.titles.reserve(s.services.size());
        for (const Service& service : s.services) {
            e.titles.append(service.title);
            if (!e.industries.contains(service.industry.id))
                e.industries.append(service.industry.id);
        }
        const auto found = stars.constFind(s.id);
        if (found != stars.cend() && found->second > 0) {
            e.rating = double(found->first) / double(found->second);
            e.reviews = found->second;
        } else {
            e.rating = s.rating;
        }
        if (!s.city.isEmpty())
            cities.insert(s.city);
        m_places.append(s);
        m_entries.append(std::move(e));
    }
    m_cities = QStringList(cities.begin(), cities.end());
    std::sort(m_cities.begin(), m_cities.end());
}

bool Catalogue::isOf(const QList<Salon>& salons, const QList<Review>& reviews,
                     const QList<Industry>& industries) const
{
    // Industries compare by id alone; the chips show their titles and icons too.
    auto same = [](const Industry& a, const Industry& b) {
        return a.id == b.id && a.title == b.title && a.iconKey == b.iconKey;
    };
    // Lists that share their data compare at once.
    return m_salons == salons && m_reviews == reviews && m_industries.size() == industries.size()
        && std::equal(m_industries.begin(), m_industries.end(), industries.begin(), same);
}

QString Catalogue::offerKey(const std::optional<QString>& city, const std::optional<Industry>& industry) const
{
    // A leading mark tells "no city" from a city named like the separator's neighbours.
    return (city ? u"c"_s + *city : u"-"_s) + QChar(0) + (industry ? industry->id : QString());
}

QList<Industry> Catalogue::industriesIn(const std::optional<QString>& city) const
{
    const QString key = offerKey(city, std::nullopt);
    if (const auto it = m_industriesIn.constFind(key); it != m_industriesIn.cend())
        return *it;
    QSet<QString> ids;
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        if (!city || m_places.at(i).city == *city) {
            for (const QString& id : m_entries.at(i).industries)
                ids.insert(id);
        }
    }
    QList<Industry> out;
    for (const Industry& industry : m_industries) {
        if (ids.contains(industry.id))
            out.append(industry);
    }
    m_industriesIn.insert(key, out);
    return out;
}

QStringList Catalogue::categoriesIn(const std::optional<QString>& city, const std::optional<Industry>& industry) const
{
    const QString key = offerKey(city, industry);
    if (const auto it = m_categoriesIn.constFind(key); it != m_categoriesIn.cend())
        return *it;
    QHash<QString, int> counts;
    QSet<QString> titles;
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        const Salon& s = m_places.at(i);
        if (city && s.city != *city)
            continue;
        titles.clear();
        for (const Service& service : s.services) {
            if (!industry || service.industry.id == industry->id)
                titles.insert(service.title);
        }
        // A title counts once per place.
        for (const QString& t : std::as_const(titles))
            ++counts[t];
    }
    QList<std::pair<int, QString>> ranked;
    ranked.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        ranked.append({it.value(), it.key()});
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QStringList out;
    out.reserve(ranked.size());
    for (auto& [count, title] : ranked)
        out.append(std::move(title));
    m_categoriesIn.insert(key, out);
    return out;
}

void Catalogue::keepValid(Filters& filters) const
{
    explore::keepValid(
        filters, m_cities, [this](const std::optional<QString>& city) { return industriesIn(city); },
        [this](const std::optional<QString>& city, const std::optional<Industry>& industry) {
            return categoriesIn(city, industry);
        });
}

QList<qsizetype> Catalogue::baseOf(const Filters& filters) const
{
    QList<qsizetype> out;
    out.reserve(m_places.size());
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        if (filters.city && m_places.at(i).city != *filters.city)
            continue;
        if (filters.industry && !m_entries.at(i).industries.contains(filters.industry->id))
            continue;
        out.append(i);
    }
    return out;
}

QList<qsizetype> Catalogue::resultsOf(const Filters& filters, const QList<qsizetype>& base) const
{
    const QString needle = needleOf(filters.query);
    if (needle.isEmpty() && !filters.category)
        return base;
    QList<qsizetype> out;
    out.reserve(base.size());
    for (const qsizetype i : base) {
        const Entry& e = m_entries.at(i);
        // Exact: same case, same spaces.
        if (filters.category && !e.titles.contains(*filters.category))
            continue;
        if (!matchesText(e.haystack, needle))
            continue;
        out.append(i);
    }
    return out;
}

QList<qsizetype> Catalogue::topRated(const QList<qsizetype>& base, qsizetype count) const
{
    QList<qsizetype> order = base;
    const qsizetype n = std::min(count, order.size());
    // Highest rating first; a place earlier in the base list wins a tie, as a stable sort would.
    std::partial_sort(order.begin(), order.begin() + n, order.end(), [this](qsizetype a, qsizetype b) {
        const double ra = m_entries.at(a).rating;
        const double rb = m_entries.at(b).rating;
        return ra != rb ? ra > rb : a < b;
    });
    order.resize(n);
    return order;
}

View viewOf(const Catalogue& catalogue, Filters& filters)
{
    catalogue.keepValid(filters);
    View v;
    v.browsing = isBrowsing(filters);
    v.industries = catalogue.industriesIn(filters.city);
    v.categories = catalogue.categoriesIn(filters.city, filters.industry);
    const QList<qsizetype> base = catalogue.baseOf(filters);
    v.results = catalogue.resultsOf(filters, base);
    if (v.browsing)
        v.featured = catalogue.topRated(base, featuredCount);
    return v;
}

// ---- texts of the header, the menu and the chips ----

QString greeting(const QDateTime& now, const std::optional<Account>& account, bool ru)
{
    const int hour = now.time().hour();
    QString line = hour < 12 ? txt::explore::morning(ru) : hour < 18 ? txt::explore::afternoon(ru)
                                                                     : txt::explore::evening(ru);
    const QString name = account ? account->name : QString();
    // Not trimmed first: a name that starts with a space gives the greeting alone.
    const QString first = name.section(u' ', 0, 0);
    if (!first.isEmpty())
        line += u", "_s + first;
    return line;
}

QList<CityEntry> cityMenu(const QStringList& cities, bool ru)
{
    QList<CityEntry> out{{std::nullopt, txt::explore::allCities(ru)}};
    for (const QString& c : cities)
        out.append({c, c});
    return out;
}

CityFace cityFace(const Filters& filters, bool ru)
{
    if (filters.city)
        return {u"location_on"_s, *filters.city};
    return {u"near_me"_s, txt::explore::allCities(ru)};
}

QString industryLabel(const Industry& industry, bool ru)
{
    if (ru)
        return industry.title;
    QString id = industry.id;
    if (!id.isEmpty())
        id[0] = id.at(0).toUpper();
    return id;
}

QList<Chip> industryChips(const QList<Industry>& industries, const Filters& filters, bool ru)
{
    QList<Chip> out{{txt::explore::allServices(ru), u"apps"_s, !filters.industry, std::nullopt}};
    for (const Industry& i : industries)
        out.append({industryLabel(i, ru), i.icon(), filters.industry && filters.industry->id == i.id, i.id});
    return out;
}

QList<Chip> categoryChips(const QStringList& categories, const Filters& filters, bool ru,
                          const std::function<QString(const QString&)>& iconFor)
{
    QList<Chip> out{{txt::explore::allCategories(ru), u"grid_view"_s, !filters.category, std::nullopt}};
    for (const QString& c : categories)
        out.append({c, iconFor(c), filters.category == c, c});
    return out;
}

ListHeader listHeader(const View& view, bool ru)
{
    return {view.browsing ? txt::explore::allPlaces(ru) : txt::explore::results(ru), txt::explore::onMap(ru)};
}

std::optional<EmptyState> emptyStateOf(const View& view, bool ru)
{
    if (!view.results.isEmpty())
        return std::nullopt;
    return EmptyState{u"search"_s, txt::explore::nothingFound(ru), txt::explore::tryAnother(ru),
                      txt::explore::resetFilters(ru)};
}

} // namespace explore
