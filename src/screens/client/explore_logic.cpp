#include "screens/client/explore_logic.h"

#include "screens/client/explore_texts.h"

#include <QtCore/QSet>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace explore {

namespace {

// Search texts as one byte per UTF-16 unit, for a quick byte search: ASCII as it is, the Russian
// letters and the other Cyrillic ones of the region, and some Latin letters and punctuation of
// names. A unit without a byte (0) leaves the text as it is. The mapping is one to one, so a text
// holds a needle exactly when their bytes do.
const std::array<quint8, 65536>& foldTable()
{
    static const std::array<quint8, 65536> table = [] {
        std::array<quint8, 65536> t{};
        for (char16_t c = 1; c < 0x80; ++c)
            t[c] = quint8(c);
        for (char16_t c = 0x430; c < 0x460; ++c)
            t[c] = quint8(0x80 + (c - 0x430));
        for (char16_t c = 0x400; c < 0x430; ++c)
            t[c] = quint8(0xB0 + (c - 0x400));
        const char16_t more[] = {0x493,  0x49B,  0x4A3,  0x4AF,  0x4B1,  0x4BB, 0x4D9, 0x4E9, 0x497, 0x4B3, 0xAB,
                                 0xBB,   0x2116, 0x2014, 0x2013, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E, 0x2026, 0xB7,
                                 0xE9,   0xE8,   0xFC,   0xF6,   0xE4,   0xE7,  0x15F, 0x131, 0x11F, 0xF1};
        static_assert(std::size(more) == 32);
        for (std::size_t i = 0; i < std::size(more); ++i)
            t[more[i]] = quint8(0xE0 + i);
        return t;
    }();
    return table;
}

// The bytes of a text; false when a unit has none.
bool fold(QStringView text, QByteArray& out)
{
    const std::array<quint8, 65536>& table = foldTable();
    out.resize(text.size());
    char* to = out.data();
    for (const QChar c : text) {
        const quint8 b = table[c.unicode()];
        if (b == 0) {
            out.clear();
            return false;
        }
        *to++ = char(b);
    }
    return true;
}

// The fields of a place its search text is made of, before the titles of its services.
std::array<const QString*, 5> searchedFields(const Salon& salon)
{
    return {&salon.name, &salon.category, &salon.city, &salon.district, &salon.address};
}

// The length of the search text: the fields and the titles, each after a space but the first.
qsizetype haystackSize(const Salon& salon)
{
    qsizetype size = 0;
    for (const QString* f : searchedFields(salon))
        size += f->size() + 1;
    for (const Service& s : salon.services)
        size += s.title.size() + 1;
    return size - 1;
}

// The byte of each unit's lower case (QString::toLower of the unit alone), or 0 when that is not
// one unit with a byte: a text of such units folds its lower case unit by unit.
const std::array<quint8, 65536>& lowerFoldTable()
{
    static const std::array<quint8, 65536> table = [] {
        const std::array<quint8, 65536>& fold = foldTable();
        std::array<quint8, 65536> t{};
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const QString lower = QString(QChar(char16_t(c))).toLower();
            if (lower.size() == 1)
                t[c] = fold[lower.at(0).unicode()];
        }
        return t;
    }();
    return table;
}

// The bytes of the search text of a place (haystackOf) straight from its fields, haystackSize()
// of them from `to` on; false when a unit has none.
bool foldHaystack(const Salon& salon, char* to)
{
    const std::array<quint8, 65536>& table = lowerFoldTable();
    const auto put = [&](const QString& text) {
        for (const QChar c : text) {
            const quint8 b = table[c.unicode()];
            if (b == 0)
                return false;
            *to++ = char(b);
        }
        return true;
    };
    bool first = true;
    const auto field = [&](const QString& text) {
        if (!first)
            *to++ = ' ';
        first = false;
        return put(text);
    };
    for (const QString* f : searchedFields(salon)) {
        if (!field(*f))
            return false;
    }
    for (const Service& s : salon.services) {
        if (!field(s.title))
            return false;
    }
    return true;
}

// Positions of `titles` in code-unit order: an MSD radix sort on four units at a time, so that
// titles sharing a long beginning are not compared from their first unit again and again. Each
// item holds where its title's units are, so that a pass reads the list of titles no more.
QList<int> codeUnitOrder(const QStringList& titles)
{
    struct Item {
        quint64 key;
        const char16_t* units;
        int size;
        int title;
    };
    std::vector<Item> items(size_t(titles.size()));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString& t = titles.at(i);
        items[size_t(i)] = {0, reinterpret_cast<const char16_t*>(t.constData()), int(t.size()), int(i)};
    }
    // Units depth×4 … depth×4+3 of the title, 0 past its end; the top unit the highest.
    const auto keyAt = [](const Item& item, qsizetype depth) {
        quint64 key = 0;
        for (qsizetype k = depth * 4; k < depth * 4 + 4; ++k)
            key = key << 16 | (k < item.size ? item.units[k] : 0u);
        return key;
    };
    const auto sortRange = [&](auto& self, size_t from, size_t to, qsizetype depth) -> void {
        bool longer = false;
        bool sorted = true;
        for (size_t i = from; i < to; ++i) {
            items[i].key = keyAt(items[i], depth);
            longer = longer || items[i].size > depth * 4 + 4;
            sorted = sorted && (i == from || items[i - 1].key <= items[i].key);
        }
        // Units the titles share (or already in order) need no sort.
        if (!sorted) {
            std::sort(items.begin() + qsizetype(from), items.begin() + qsizetype(to),
                      [](const Item& a, const Item& b) { return a.key < b.key; });
        }
        for (size_t i = from; i < to;) {
            size_t j = i + 1;
            while (j < to && items[j].key == items[i].key)
                ++j;
            if (j - i > 1) {
                if (longer) {
                    self(self, i, j, depth + 1);
                } else {
                    // Equal as far as the longest goes, padded with 0: the shorter first.
                    std::sort(items.begin() + qsizetype(i), items.begin() + qsizetype(j),
                              [](const Item& a, const Item& b) { return a.size < b.size; });
                }
            }
            i = j;
        }
    };
    sortRange(sortRange, 0, items.size(), 0);
    QList<int> out;
    out.reserve(titles.size());
    for (const Item& item : items)
        out.append(item.title);
    return out;
}

// Code-unit order, a text before the longer ones it begins.
bool unitsBefore(QStringView a, QStringView b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

std::array<quint64, 4> lettersOf(const char* bytes, qsizetype size)
{
    std::array<quint64, 4> set{};
    for (qsizetype i = 0; i < size; ++i) {
        const quint8 c = quint8(bytes[i]);
        set[c >> 6] |= quint64(1) << (c & 63);
    }
    return set;
}

bool holdsAll(const std::array<quint64, 4>& set, const std::array<quint64, 4>& wanted)
{
    return (set[0] & wanted[0]) == wanted[0] && (set[1] & wanted[1]) == wanted[1] && (set[2] & wanted[2]) == wanted[2]
        && (set[3] & wanted[3]) == wanted[3];
}

// Where the needle first is in the `size` bytes at `start` from `from` on, or -1.
qsizetype findBytes(const char* start, qsizetype size, const QByteArray& needle, qsizetype from)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return 0;
    if (size - from < n)
        return -1;
    const char* p = start + from;
    const char* const last = start + (size - n) + 1;
    const char first = needle.at(0);
    while (p < last) {
        p = static_cast<const char*>(std::memchr(p, first, std::size_t(last - p)));
        if (!p)
            return -1;
        if (std::memcmp(p + 1, needle.constData() + 1, std::size_t(n - 1)) == 0)
            return p - start;
        ++p;
    }
    return -1;
}

// Searches remembered for the next keystrokes of the same choices.
constexpr qsizetype searchesKept = 24;

} // namespace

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
    const std::array<const QString*, 5> fields = searchedFields(salon);
    text.reserve(haystackSize(salon));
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
    stars.reserve(std::min(reviews.size(), salons.size()));
    for (const Review& r : reviews) {
        auto& [sum, count] = stars[r.providerId];
        sum += r.stars;
        ++count;
    }
    QSet<QString> cities;
    qsizetype rows = 0;
    qsizetype bytes = 0;
    for (const Salon& s : salons) {
        rows += s.services.size();
        bytes += haystackSize(s);
    }
    m_bytes.reserve(bytes);
    m_texts.reserve(salons.size());
    m_letters.reserve(salons.size());
    m_places.reserve(salons.size());
    m_entries.reserve(salons.size());
    m_titleRows.reserve(rows);
    m_industryRows.reserve(salons.size());
    // Titles are told apart by where their text is first; equal texts elsewhere are merged
    // once the titles are in order.
    QHash<std::pair<const QChar*, qsizetype>, int> sharedTitles;
    sharedTitles.reserve(rows);
    // Services mostly share a few industries: the last one found is tried first.
    qsizetype last = 0;
    const auto industryIndex = [this, &last](const QString& id) {
        if (last < m_industryIds.size() && m_industryIds.at(last) == id)
            return int(last);
        last = m_industryIds.indexOf(id);
        if (last < 0) {
            last = m_industryIds.size();
            m_industryIds.append(id);
        }
        return int(last);
    };
    for (const Salon& s : salons) {
        if (s.closedAt || !s.listed)
            continue;
        Entry e;
        // The bytes go one after another into one array, so that a search reads them in order.
        const qsizetype at = m_bytes.size();
        const qsizetype size = haystackSize(s);
        m_bytes.resize(at + size);
        Text text;
        if (foldHaystack(s, m_bytes.data() + at)) {
            text = {at, size};
            m_letters.append(lettersOf(m_bytes.constData() + at, size));
        } else {
            m_bytes.resize(at);
            e.haystack = haystackOf(s);
            m_letters.emplace_back();
        }
        m_texts.append(text);
        e.titlesAt = m_titleRows.size();
        e.industriesAt = m_industryRows.size();
        for (const Service& service : s.services) {
            // Places share their services' titles: the same text is found by where it is first.
            int title = 0;
            const std::pair<const QChar*, qsizetype> where{service.title.constData(), service.title.size()};
            if (const auto same = sharedTitles.constFind(where); same != sharedTitles.cend()) {
                title = *same;
            } else {
                title = int(m_titles.size());
                m_titles.append(service.title);
                sharedTitles.insert(where, title);
            }
            const int industry = industryIndex(service.industry->id);
            m_titleRows.append({title, industry});
            if (std::find(m_industryRows.cbegin() + e.industriesAt, m_industryRows.cend(), industry)
                == m_industryRows.cend())
                m_industryRows.append(industry);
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
        e.titleCount = int(m_titleRows.size() - e.titlesAt);
        e.industryCount = int(m_industryRows.size() - e.industriesAt);
        m_entries.append(std::move(e));
    }
    m_cities = QStringList(cities.begin(), cities.end());
    std::sort(m_cities.begin(), m_cities.end());
    // The titles in code-unit order, each text once, and the entries' titles renumbered.
    const QList<int> order = codeUnitOrder(m_titles);
    QList<int> renumbered(m_titles.size());
    QStringList titles;
    titles.reserve(m_titles.size());
    for (const int t : order) {
        if (titles.isEmpty() || titles.constLast() != m_titles.at(t))
            titles.append(m_titles.at(t));
        renumbered[t] = int(titles.size() - 1);
    }
    m_titles = std::move(titles);
    for (auto& [title, industry] : m_titleRows)
        title = renumbered.at(title);
}

bool Catalogue::isOf(const QList<Salon>& salons, const QList<Review>& reviews,
                     const QList<Industry>& industries) const
{
    return sameLists({m_salons, m_reviews, m_industries}, salons, reviews, industries);
}

bool Catalogue::sameLists(const Sources& sources, const QList<Salon>& salons, const QList<Review>& reviews,
                          const QList<Industry>& industries)
{
    // Industries compare by id alone; the chips show their titles and icons too.
    auto same = [](const Industry& a, const Industry& b) {
        return a.id == b.id && a.title == b.title && a.iconKey == b.iconKey;
    };
    // Lists that share their data compare at once.
    return sources.salons == salons && sources.reviews == reviews && sources.industries.size() == industries.size()
        && std::equal(sources.industries.begin(), sources.industries.end(), industries.begin(), same);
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
    QList<bool> offered(m_industryIds.size(), false);
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        if (!city || m_places.at(i).city == *city) {
            for (const int k : industriesOf(i))
                offered[k] = true;
        }
    }
    QList<Industry> out;
    for (const Industry& industry : m_industries) {
        const qsizetype k = m_industryIds.indexOf(industry.id);
        if (k >= 0 && offered.at(k))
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
    // Places per title, a title counting once per place (seen[t] is the last place that counted it).
    const qsizetype titles = m_titles.size();
    const int wanted = industry ? int(m_industryIds.indexOf(industry->id)) : -1;
    QList<int> counts(titles, 0);
    QList<int> seen(titles, -1);
    int most = 0;
    if (!industry || wanted >= 0) {
        for (qsizetype i = 0; i < m_places.size(); ++i) {
            if (city && m_places.at(i).city != *city)
                continue;
            for (const auto& [t, k] : titlesOf(i)) {
                if (seen.at(t) == int(i) || (industry && k != wanted))
                    continue;
                seen[t] = int(i);
                most = std::max(most, ++counts[t]);
            }
        }
    }
    // Most widespread first, then in code-unit order: the titles in that order are placed by
    // their counts (a counting sort).
    QList<qsizetype> from(most + 2, 0);
    for (const int c : std::as_const(counts)) {
        if (c > 0)
            ++from[most - c + 1];
    }
    for (qsizetype c = 1; c < from.size(); ++c)
        from[c] += from[c - 1];
    QStringList out(from.last());
    for (qsizetype t = 0; t < titles; ++t) {
        const int c = counts.at(t);
        if (c > 0)
            out[from[most - c]++] = m_titles.at(t);
    }
    m_categoriesIn.insert(key, out);
    return out;
}

void Catalogue::shareCategories(const std::optional<QString>& city, const std::optional<Industry>& industry,
                                const QStringList& same) const
{
    QStringList& mine = m_categoriesIn[offerKey(city, industry)];
    if (mine == same)
        mine = same;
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
    const int industry = filters.industry ? int(m_industryIds.indexOf(filters.industry->id)) : -1;
    if (filters.industry && industry < 0)
        return {};
    const std::optional<QString> industryId =
        filters.industry ? std::optional<QString>(filters.industry->id) : std::nullopt;
    if (m_base && m_base->city == filters.city && m_base->industry == industryId)
        return m_base->places;
    QList<qsizetype> out;
    out.reserve(m_places.size());
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        if (filters.city && m_places.at(i).city != *filters.city)
            continue;
        if (filters.industry && std::ranges::find(industriesOf(i), industry) == industriesOf(i).end())
            continue;
        out.append(i);
    }
    m_base = Base{filters.city, industryId, out};
    return out;
}

qsizetype Catalogue::matchOf(qsizetype place, const QString& needle, const QByteArray& folded, bool foldable,
                             const std::array<quint64, 4>& letters, int category, qsizetype from) const
{
    // Exact: same case, same spaces.
    if (category >= 0) {
        const std::span<const std::pair<int, int>> titles = titlesOf(place);
        if (std::none_of(titles.begin(), titles.end(), [category](const auto& t) { return t.first == category; }))
            return -1;
    }
    if (needle.isEmpty())
        return 0;
    const Text& text = m_texts.at(place);
    if (text.size < 0)
        return matchesText(m_entries.at(place).haystack, needle) ? 0 : -1;
    // A text of bytes holds no unit without one.
    if (!foldable || !holdsAll(m_letters.at(place), letters))
        return -1;
    return findBytes(m_bytes.constData() + text.at, text.size, folded, from);
}

int Catalogue::titleId(const QString& title) const
{
    const auto it = std::lower_bound(m_titles.cbegin(), m_titles.cend(), title, unitsBefore);
    return it != m_titles.cend() && *it == title ? int(it - m_titles.cbegin()) : -1;
}

QList<qsizetype> Catalogue::resultsOf(const Filters& filters, const QList<qsizetype>& base) const
{
    const QString needle = needleOf(filters.query);
    if (needle.isEmpty() && !filters.category)
        return base;
    int category = -1;
    if (filters.category) {
        category = titleId(*filters.category);
        if (category < 0)
            return {};
    }
    // An earlier search of the same choices whose text this one contains holds every result;
    // the longest such text narrows the most.
    const QString industry = filters.industry ? filters.industry->id : QString();
    qsizetype earlier = -1;
    for (qsizetype k = 0; k < m_searches.size(); ++k) {
        const Search& s = m_searches.at(k);
        if (s.city != filters.city || s.industry != industry || s.category != filters.category
            || !needle.contains(s.needle))
            continue;
        if (s.needle.size() == needle.size()) {
            // The same search: taken as it is, and kept as the newest.
            m_searches.move(k, m_searches.size() - 1);
            return m_searches.constLast().results;
        }
        if (earlier < 0 || s.needle.size() > m_searches.at(earlier).needle.size())
            earlier = k;
    }
    QByteArray folded;
    const bool foldable = fold(needle, folded);
    const std::array<quint64, 4> letters = lettersOf(folded.constData(), folded.size());
    QList<qsizetype> out;
    QList<int> at;
    const auto search = [&](const QList<qsizetype>& candidates, const QList<int>* earlierAt, qsizetype shift) {
        out.reserve(candidates.size());
        at.reserve(candidates.size());
        // The places a few candidates on are fetched ahead: their bytes are far apart in memory.
        constexpr qsizetype ahead = 8;
        for (qsizetype k = 0; k < candidates.size(); ++k) {
            if (const qsizetype next = k + ahead; next < candidates.size()) {
                const qsizetype p = candidates.at(next);
                __builtin_prefetch(&m_letters.at(p));
                __builtin_prefetch(m_bytes.constData() + m_texts.at(p).at + (earlierAt ? earlierAt->at(next) : 0));
            }
            const qsizetype i = candidates.at(k);
            // The earlier text is in this one `shift` units in: this one starts no sooner than
            // that far before where the earlier one first is.
            const qsizetype from = earlierAt ? std::max<qsizetype>(0, earlierAt->at(k) - shift) : 0;
            const qsizetype where = matchOf(i, needle, folded, foldable, letters, category, from);
            if (where >= 0) {
                out.append(i);
                at.append(int(where));
            }
        }
    };
    if (earlier >= 0) {
        const Search& s = m_searches.at(earlier);
        search(s.results, &s.at, needle.indexOf(s.needle));
    } else {
        search(base, nullptr, 0);
    }
    if (m_searches.size() >= searchesKept)
        m_searches.removeFirst();
    m_searches.append({filters.city, industry, filters.category, needle, out, at});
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

Catalogue preparedCatalogue(const Sources& sources, Filters filters, const QStringList& shown)
{
    Catalogue catalogue(sources.salons, sources.reviews, sources.industries);
    (void)viewOf(catalogue, filters);
    catalogue.shareCategories(filters.city, filters.industry, shown);
    return catalogue;
}

QThreadPool& catalogueThread()
{
    static QThreadPool* pool = [] {
        static QThreadPool p;
        p.setObjectName(u"catalogues"_s);
        p.setMaxThreadCount(1);
        return &p;
    }();
    return *pool;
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
                          const std::function<QString(const QString&)>& iconFor, qsizetype from, qsizetype count)
{
    const qsizetype all = categories.size() + 1;
    from = std::clamp<qsizetype>(from, 0, all);
    const qsizetype to = count < 0 ? all : std::min(all, from + count);
    QList<Chip> out;
    out.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        if (i == 0) {
            out.append({txt::explore::allCategories(ru), u"grid_view"_s, !filters.category, std::nullopt});
            continue;
        }
        const QString& c = categories.at(i - 1);
        out.append({c, iconFor(c), filters.category == c, c});
    }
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
