/*
 * Tests how a catalogue of salons is filtered, searched and turned into the texts and chips of the
 * explore screen. Salons built by place() go into a Catalogue together with reviews and
 * industries; Filters then pass through keepValid, baseOf and resultsOf, or through viewOf, and
 * the answers come back as positions that idsOf turns into salon ids. Those ids are checked
 * against literal lists, a plain loop over the salons, a second catalogue or an AppStore loaded
 * with the same kind of data. Each test builds its own catalogue, so the tests share nothing but
 * constants.
 */
#include "screens/client/explore_logic.h"

#include "core/store_fixture.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace explore;

namespace {

// One service for place() to create. The title must be zero-terminated UTF-16, because place()
// passes it to fromUtf16 without a length, and the industry must not be null, because it is
// dereferenced there.
struct Offered {
    const char16_t* title;
    const Industry* industry;
};

// Builds an open, listed salon whose name, category and address are the same for every id apart
// from the id in the name. The text searches rely on these fixed values: "студия c" finds a place
// by its name and "1 чистка" starts in its address.
Salon place(const QString& id, const QString& city, const QString& district, std::initializer_list<Offered> services,
            double rating = 0)
{
    Salon s;
    s.id = id;
    s.name = u"Студия "_s + id;
    s.category = u"Красота"_s;
    s.city = city;
    s.district = district;
    s.address = u"ул. Киевская, 1"_s;
    s.rating = rating;
    // Services are numbered in the order given, so place "a" gets "a0" and "a1". That order
    // matters to the text tests too, since the first title is the one that follows the address in
    // the searched text.
    int n = 0;
    for (const Offered& o : services) {
        Service svc;
        svc.id = id + QString::number(n++);
        svc.title = QString::fromUtf16(o.title);
        svc.industry = IndustryRef(*o.industry);
        s.services.append(svc);
    }
    return s;
}

// The two industries are the ones the services here point to, so comparing by id with
// industryNamed() or with a filter gives a match.
const Industry& beauty = Industry::beauty();
const Industry& dental = Industry::dental();

// Bishkek has beauty and dental, Osh beauty only; a closed place in Talas and an unlisted one in
// Karakol are not in the catalogue.
QList<Salon> fixture()
{
    // Талас and Каракол each occur at one place only. If either place got into the catalogue, its
    // city would become a valid choice, and the keepValid rows for these two cities would fail.
    Salon closed = place(u"t"_s, u"Талас"_s, {}, {{u"Массаж", &beauty}});
    closed.closedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    Salon unlisted = place(u"k"_s, u"Каракол"_s, {}, {{u"Массаж", &beauty}});
    unlisted.listed = false;
    return {
        place(u"a"_s, u"Бишкек"_s, u"Первомайский"_s, {{u"Nails", &beauty}, {u"Маникюр", &beauty}}),
        place(u"b"_s, u"Бишкек"_s, u"Ленинский"_s, {{u"Чистка", &dental}, {u"Маникюр", &beauty}}),
        place(u"c"_s, u"Ош"_s, {}, {{u"Стрижка", &beauty}}),
        closed,
        unlisted,
    };
}

// Positions mean something only in the catalogue that returned them, so pass the same one here.
// Ids are kept in the order of the positions, which lets the callers check order as well as
// membership.
QStringList idsOf(const Catalogue& c, const QList<qsizetype>& positions)
{
    QStringList out;
    for (const qsizetype i : positions)
        out.append(c.places().at(i).id);
    return out;
}

// A single "-" in a data row stands for no choice. An empty string is not the same: it becomes a
// choice that is set to an empty text.
std::optional<QString> maybe(const QString& s)
{
    return s == u"-" ? std::nullopt : std::optional<QString>(s);
}

// Any id other than these two, "-" included, gives no industry, so a misspelt id in a data row
// would silently test the unfiltered case.
std::optional<Industry> industryNamed(const QString& id)
{
    if (id == u"beauty")
        return beauty;
    if (id == u"dental")
        return dental;
    return std::nullopt;
}

// State for the comparison with the store. p3 lists s2 twice and also s4, whose title differs from
// s2 only in case; p4 has an empty city; p5 is closed; p6 is unlisted although it has a review. p2
// has its own rating of 3 and reviews of 5 and 4 stars, which average 4.5, so the two sources of a
// rating can be told apart.
const char* const storeState = R"({
  "services": [
    {"id": "s1", "title": "Маникюр", "price": 1000},
    {"id": "s2", "title": "Стрижка", "price": 800},
    {"id": "s3", "title": "Чистка", "price": 2000, "industry": "dental"},
    {"id": "s4", "title": "стрижка", "price": 700}
  ],
  "providers": [
    {"id": "p1", "name": "Лак", "city": "Бишкек", "serviceIds": ["s1", "s2"], "rating": 4.9},
    {"id": "p2", "name": "Дент", "city": "Бишкек", "serviceIds": ["s3", "s1"], "rating": 3},
    {"id": "p3", "name": "Ош-стиль", "city": "Ош", "serviceIds": ["s2", "s4", "s2"]},
    {"id": "p4", "name": "Без города", "city": "", "serviceIds": ["s1"]},
    {"id": "p5", "name": "Закрыт", "city": "Талас", "serviceIds": ["s1"], "closedAt": "2025-01-01T00:00:00Z"},
    {"id": "p6", "name": "Скрыт", "city": "Каракол", "serviceIds": ["s3"], "listed": false},
    {"id": "p7", "name": "Almaty", "city": "Almaty", "serviceIds": ["s3"]}
  ],
  "ratings": [
    {"id": "r1", "providerId": "p2", "stars": 5},
    {"id": "r2", "providerId": "p2", "stars": 4},
    {"id": "r3", "providerId": "p6", "stars": 1}
  ]
})";

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot with
// the same name without that ending runs once for each row. The names and types given to QFETCH
// must match the columns added there.
class TestExploreLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepValid_data()
    {
        // Three columns for the filters before and three for the filters after. The plain literals
        // in the rows are stored as QString, so they fit these columns, and "-" is read through
        // maybe() or industryNamed().
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("industry");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("cityAfter");
        QTest::addColumn<QString>("industryAfter");
        QTest::addColumn<QString>("categoryAfter");
        QTest::addRow("all on offer") << "Бишкек" << "dental" << "Чистка" << "Бишкек" << "dental" << "Чистка";
        QTest::addRow("a city of a closed place falls back")
            << "Талас" << "-" << "-" << "-" << "-" << "-";
        QTest::addRow("a city of an unlisted place falls back") << "Каракол" << "-" << "-" << "-" << "-" << "-";
        // Талас is dropped first, and only then is dental looked up, now among all cities, where
        // place b offers it. Judged within Талас, dental and Чистка would both have been lost.
        QTest::addRow("the city goes first: the industry is judged for all cities")
            << "Талас" << "dental" << "Чистка" << "-" << "dental" << "Чистка";
        // Стрижка is offered in Ош and would be valid there by itself. It is cleared all the same,
        // because removing the industry also removes the category chosen under it.
        QTest::addRow("an industry not offered in the city takes the category with it")
            << "Ош" << "dental" << "Стрижка" << "Ош" << "-" << "-";
        QTest::addRow("a category of another industry") << "-" << "dental" << "Nails" << "-" << "dental" << "-";
        QTest::addRow("a category not in the city") << "Ош" << "-" << "Маникюр" << "Ош" << "-" << "-";
        // Place a has "Nails", but category titles are compared exactly, so "nails" is not a known
        // category. The free text search, in contrast, ignores case.
        QTest::addRow("a category differing in case") << "-" << "-" << "nails" << "-" << "-" << "-";
        QTest::addRow("a category across industries") << "-" << "-" << "Чистка" << "-" << "-" << "Чистка";
    }

    void keepValid()
    {
        QFETCH(QString, city);
        QFETCH(QString, industry);
        QFETCH(QString, category);
        QFETCH(QString, cityAfter);
        QFETCH(QString, industryAfter);
        QFETCH(QString, categoryAfter);
        const Catalogue c(fixture(), {}, Industries().all());
        // The query is set to a text unrelated to most rows so that the last check can show
        // keepValid leaves it alone. keepValid changes the filters in place.
        Filters f{maybe(city), industryNamed(industry), maybe(category), u"nail"_s};
        c.keepValid(f);
        QCOMPARE(f.city, maybe(cityAfter));
        // The industry is compared by id, with "-" put in for none, so it can be checked directly
        // against the text in the row.
        QCOMPARE(f.industry ? f.industry->id : u"-"_s, industryAfter);
        QCOMPARE(f.category, maybe(categoryAfter));
        QCOMPARE(f.query, u"nail"_s);
    }

    void textMatching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("capitals between spaces find a title") << " NAIL " << "-" << QStringList{u"a"_s};
        QTest::addRow("Cyrillic capitals") << "МАНИКЮР" << "-" << QStringList{u"a"_s, u"b"_s};
        QTest::addRow("city and district typed together") << "бишкек первомайский" << "-" << QStringList{u"a"_s};
        // The address ends in "1" and the first title of place b is "Чистка", so the joined text
        // contains "1 чистка". Place a has the same address, but its first title is "Nails".
        QTest::addRow("the end of the address runs into the first title")
            << "1 чистка" << "-" << QStringList{u"b"_s};
        QTest::addRow("the name") << "студия c" << "-" << QStringList{u"c"_s};
        QTest::addRow("fields are joined by one space only") << "бишкек  первомайский" << "-" << QStringList{};
        QTest::addRow("spaces alone pass every place") << "   " << "-" << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::addRow("no match") << "массаж" << "-" << QStringList{};
        QTest::addRow("category is exact") << "" << "Nails" << QStringList{u"a"_s};
        QTest::addRow("category differing in case selects nothing") << "" << "nails" << QStringList{};
        // Places a and b both offer Маникюр, but only b lies in Ленинский, so both conditions have
        // to hold.
        QTest::addRow("category and text together") << "ленин" << "Маникюр" << QStringList{u"b"_s};
    }

    void textMatching()
    {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(QStringList, found);
        const Catalogue c(fixture(), {}, Industries().all());
        const Filters f{std::nullopt, std::nullopt, maybe(category), query};
        // A search takes two steps: baseOf narrows by city and industry, and resultsOf then
        // applies the category and the text to those positions. Both need the same filters.
        QCOMPARE(idsOf(c, c.resultsOf(f, c.baseOf(f))), found);
    }

    // Searches one after another on one catalogue (typing on, erasing, changing the choices) find
    // what a plain reading of every search text finds, also for texts and names with characters
    // of any script.
    void searchesInARow_data()
    {
        QTest::addColumn<QStringList>("queries"); // "text|city|industry|category", "-" for none
        // Erasing has to bring places back. Place f, "Мастер Ма Мань", matches "ман" but not
        // "мани", so it drops out at the fourth search and must return at the fifth.
        QTest::addRow("typed and erased") << QStringList{u"м|-|-|-"_s, u"ма|-|-|-"_s, u"ман|-|-|-"_s,
                                                         u"мани|-|-|-"_s, u"ман|-|-|-"_s, u"ма|-|-|-"_s,
                                                         u"м|-|-|-"_s, u"|-|-|-"_s};
        QTest::addRow("the city changes under the text")
            << QStringList{u"ма|-|-|-"_s, u"ма|Бишкек|-|-"_s, u"ман|Бишкек|-|-"_s, u"ман|-|-|-"_s, u"ман|Ош|-|-"_s};
        // Dental leaves only place b, and the next search, for Стрижка, finds only place c. The
        // answer therefore cannot be had by narrowing the one before it.
        QTest::addRow("the industry and the category change under the text")
            << QStringList{u"с|-|-|-"_s, u"с|-|beauty|-"_s, u"ст|-|beauty|-"_s, u"ст|-|dental|-"_s,
                           u"ст|-|-|Стрижка"_s, u"с|-|-|Стрижка"_s, u"с|-|-|-"_s};
        // The results go from four places to seven, to one and back to four: a to d are named
        // "Студия", all seven share the address, and "студия a" fits a alone.
        QTest::addRow("a text that is not the last one extended") << QStringList{
            u"студия|-|-|-"_s, u"киевская|-|-|-"_s, u"студия a|-|-|-"_s, u"студия|-|-|-"_s, u"я a|-|-|-"_s};
        QTest::addRow("characters of other scripts")
            << QStringList{u"😀|-|-|-"_s, u"straße|-|-|-"_s, u"stra|-|-|-"_s, u"straß|-|-|-"_s,
                           u"«ulvo»|-|-|-"_s, u"ulvo|-|-|-"_s, u"寿司|-|-|-"_s, u"寿|-|-|-"_s, u"ң|-|-|-"_s,
                           u"өң|-|-|-"_s, u"é|-|-|-"_s};
        // An empty result must not carry over: nothing contains "z", and then the empty text has
        // to give every open, listed place again.
        QTest::addRow("nothing, then something") << QStringList{u"zzz|-|-|-"_s, u"zz|-|-|-"_s, u"z|-|-|-"_s,
                                                               u"|-|-|-"_s, u"nails|-|-|Nails"_s};
        // Each text found further on than where the one before it first was, or sooner than that
        // (a text grown at its front).
        QTest::addRow("a text found later in the place than the one before it")
            << QStringList{u"ма|-|-|-"_s, u"ман|-|-|-"_s, u"мань|-|-|-"_s, u"нь|-|-|-"_s, u"ань|-|-|-"_s,
                           u"р ма|-|-|-"_s, u"ер ма|-|-|-"_s, u"ка|-|-|-"_s, u"ёлка|-|-|-"_s};
        // The full Unicode lower case of İ is "i" followed by the combining dot U+0307, so a
        // lowered text can be longer than the original, and positions in one do not have to fit
        // the other.
        QTest::addRow("capitals whose lower case is not one letter")
            << QStringList{u"i\u0307stanbul|-|-|-"_s, u"istanbul|-|-|-"_s, u"stanbul|-|-|-"_s, u"ѐva|-|-|-"_s,
                           u"ѐ|-|-|-"_s};
    }

    void searchesInARow()
    {
        QFETCH(QStringList, queries);
        QList<Salon> list = fixture();
        // Places d to g give the rows something to find beyond the basic fixture. They and their
        // changed names must be in the list before the catalogue is built from it below.
        list.append(place(u"d"_s, u"Бишкек"_s, u"Свердловский"_s, {{u"Straße 😀", &beauty}, {u"寿司", &beauty}}));
        list.append(place(u"e"_s, u"Ош"_s, {}, {{u"Маникюр", &beauty}, {u"Өңдөө", &beauty}}));
        list.last().name = u"Салон «Ulvo» №5 é"_s;
        list.append(place(u"f"_s, u"Бишкек"_s, {}, {{u"Ёлка", &beauty}}));
        // Counted within this name, "ма" is first found at 0, "ман" and "мань" at 10, "нь" at 12,
        // "ань" at 11, "р ма" at 5 and "ер ма" at 4. The row with these texts thus moves both
        // forwards and backwards.
        list.last().name = u"Мастер Ма Мань"_s;
        list.append(place(u"g"_s, u"Ош"_s, {}, {{u"ЀVA", &beauty}}));
        list.last().name = u"İstanbul"_s;
        // Built once, outside the loop, so that each search runs on a catalogue that has already
        // answered the earlier ones. Building it inside the loop would leave the order of the
        // searches untested.
        const Catalogue c(list, {}, Industries().all());
        for (const QString& q : std::as_const(queries)) {
            // Every entry needs all four parts, since at() requires a valid index. Empty parts are
            // kept by split, so "|-|-|-" is a search with an empty text. The text comes first in
            // the entry but last in Filters.
            const QStringList parts = q.split(u'|');
            const Filters f{maybe(parts.at(1)), industryNamed(parts.at(2)), maybe(parts.at(3)), parts.at(0)};
            QStringList expected;
            for (const Salon& s : list) {
                // The expected ids come from a fresh pass over the whole list, with nothing kept
                // from one search to the next, and stay in list order.
                if (s.closedAt || !s.listed || (f.city && s.city != *f.city))
                    continue;
                // Industry and category are judged separately, so two different services may
                // satisfy them. Place b would pass dental together with Маникюр, although its
                // Маникюр belongs to beauty.
                const bool hasIndustry = !f.industry
                    || std::any_of(s.services.begin(), s.services.end(),
                                   [&](const Service& svc) { return svc.industry->id == f.industry->id; });
                const bool hasCategory = !f.category
                    || std::any_of(s.services.begin(), s.services.end(),
                                   [&](const Service& svc) { return svc.title == *f.category; });
                // The same helpers prepare both texts here, so this test compares the ways of
                // searching. What the text rule itself accepts is fixed by the literal ids in
                // textMatching.
                if (hasIndustry && hasCategory && matchesText(haystackOf(s), needleOf(f.query)))
                    expected.append(s.id);
            }
            QCOMPARE(idsOf(c, c.resultsOf(f, c.baseOf(f))), expected);
        }
    }

    // Equal counts in code-unit order, however long the titles' common beginnings, shorter first.
    void categoriesInCodeUnitOrder()
    {
        // The titles include long common beginnings, pairs that differ in case, and two that sort
        // differently by code unit and by code point: 😀 starts with the surrogate D83D and so
        // comes before U+FFFF, though its code point is higher.
        const QStringList titles{u"Маникюр с покрытием гелем"_s, u"Маникюр"_s, u"Маникюр с покрытием"_s,
                                 u"Маникюр классический"_s, u"Маник"_s, u"Ёлка"_s, u"Яблоко"_s, u"abc"_s,
                                 u"ABC"_s, u"abd"_s, u"ab"_s, u"Маникюр с покрытием гелем и дизайном"_s,
                                 u"Маникюр с покрытием гелем и дизайно"_s, u"a"_s, u"😀"_s, u"\uFFFF"_s};
        QList<Salon> list;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            list.append(place(QString::number(i), u"Бишкек"_s, {}, {{u"x", &beauty}}));
            // The title is replaced afterwards because place() takes literals. Each place's id is
            // the index of its title, which the lookups below depend on.
            list.last().services.first().title = titles.at(i);
        }
        // Two titles at two places each: they come first, in the same order.
        list.append(place(u"m"_s, u"Бишкек"_s, {}, {{u"x", &beauty}}));
        // Place m offers both Маникюр and Маник, which raises each to two places while all other
        // titles stay at one. Маник comes first of the two because it is the shorter beginning of
        // the other.
        list.last().services.first().title = u"Маникюр"_s;
        list.last().services.append(list.last().services.first());
        list.last().services.last().title = u"Маник"_s;
        QStringList rest = titles;
        rest.removeAll(u"Маникюр"_s);
        rest.removeAll(u"Маник"_s);
        // QString's less-than compares UTF-16 code units without regard to locale, which is the
        // order expected for titles with equal counts. A locale-aware sort would give a different
        // list.
        std::sort(rest.begin(), rest.end());
        const Catalogue c(list, {}, Industries().all());
        QCOMPARE(c.categoriesIn(std::nullopt, std::nullopt), QStringList({u"Маник"_s, u"Маникюр"_s}) + rest);
        // A category is found by its exact title among them all, at every place that has it.
        for (qsizetype i = 0; i < titles.size(); ++i) {
            const Filters f{std::nullopt, std::nullopt, titles.at(i), {}};
            QStringList expected{QString::number(i)};
            if (titles.at(i) == u"Маникюр" || titles.at(i) == u"Маник")
                expected.append(u"m"_s);
            QCOMPARE(idsOf(c, c.resultsOf(f, c.baseOf(f))), expected);
        }
        // Near misses for an exact lookup: "Маники" falls between Маник and Маникюр, "abcd" only
        // begins like a real title, and the doubled U+FFFF sorts after the last title. None may
        // select a neighbour.
        for (const QString& missing : {u"Маники"_s, u"abcd"_s, u""_s, u"\uFFFF\uFFFF"_s}) {
            const Filters f{std::nullopt, std::nullopt, missing, {}};
            QVERIFY2(c.resultsOf(f, c.baseOf(f)).isEmpty(), qPrintable(missing));
        }
    }

    // Categories equal to those shown come back as the very list shown, others as they are.
    void preparedCatalogueSharesEqualCategories()
    {
        const Sources sources{fixture(), {}, Industries().all()};
        const Catalogue shown(sources.salons, sources.reviews, sources.industries);
        const QStringList categories = shown.categoriesIn(std::nullopt, std::nullopt);
        // Built from iterators to get a buffer of its own. A plain copy of a QStringList shares
        // its data, and the pointer comparisons below would then prove nothing.
        const QStringList copy(categories.cbegin(), categories.cend());
        QVERIFY(copy.constData() != categories.constData());
        const Catalogue same = preparedCatalogue(sources, {}, copy);
        QCOMPARE(same.categoriesIn(std::nullopt, std::nullopt), categories);
        // Equal pointers show that the list passed in was adopted and not merely matched by value.
        QCOMPARE(same.categoriesIn(std::nullopt, std::nullopt).constData(), copy.constData());
        const QStringList other{u"Другое"_s};
        const Catalogue changed = preparedCatalogue(sources, {}, other);
        QCOMPARE(changed.categoriesIn(std::nullopt, std::nullopt), categories);
        // The passed list differs in content, so it must be ignored: the catalogue keeps its real
        // categories in its own buffer.
        QVERIFY(changed.categoriesIn(std::nullopt, std::nullopt).constData() != other.constData());
        // For other choices than those prepared, the list is the catalogue's own.
        Filters inOsh{u"Ош"_s, std::nullopt, std::nullopt, {}};
        const QStringList osh = shown.categoriesIn(inOsh.city, std::nullopt);
        // The list passed in belongs to the city and industry of the filters, here Ош with no
        // industry. It must not be handed out for other choices, which the last check covers by
        // asking for all cities.
        const Catalogue there = preparedCatalogue(sources, inOsh, osh);
        QCOMPARE(there.categoriesIn(inOsh.city, std::nullopt).constData(), osh.constData());
        QCOMPARE(there.categoriesIn(std::nullopt, std::nullopt), categories);
    }

    void baseList()
    {
        const Catalogue c(fixture(), {}, Industries().all());
        // Closed and unlisted places are not in the catalogue.
        QCOMPARE(idsOf(c, c.baseOf({})), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        // The list in braces has parentheses around it because the macro would otherwise split its
        // arguments at the comma between the ids.
        QCOMPARE(idsOf(c, c.baseOf({u"Бишкек"_s, std::nullopt, std::nullopt, {}})), (QStringList{u"a"_s, u"b"_s}));
        // A place with one service of the industry is in.
        QCOMPARE(idsOf(c, c.baseOf({std::nullopt, dental, std::nullopt, {}})), QStringList{u"b"_s});
        QCOMPARE(idsOf(c, c.baseOf({u"Ош"_s, dental, std::nullopt, {}})), QStringList{});
        // Asked again in another order, each answer follows the city and the industry asked, and
        // only them: the text and the category leave the base as it is.
        QCOMPARE(idsOf(c, c.baseOf({u"Ош"_s, std::nullopt, std::nullopt, {}})), QStringList{u"c"_s});
        QCOMPARE(idsOf(c, c.baseOf({u"Ош"_s, std::nullopt, u"Стрижка"_s, u"x"_s})), QStringList{u"c"_s});
        // The next two calls differ only in the text, "x" and then "xy". Neither occurs in place
        // b, yet b stays in the base, since text is applied later by resultsOf.
        QCOMPARE(idsOf(c, c.baseOf({u"Бишкек"_s, dental, std::nullopt, u"x"_s})), QStringList{u"b"_s});
        QCOMPARE(idsOf(c, c.baseOf({u"Бишкек"_s, dental, std::nullopt, u"xy"_s})), QStringList{u"b"_s});
        QCOMPARE(idsOf(c, c.baseOf({u"Бишкек"_s, std::nullopt, std::nullopt, {}})), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(idsOf(c, c.baseOf({})), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    }

    // Follows one set of filters through the choosing functions. Each step starts from what the
    // previous one left, so the order of the statements matters.
    void choices()
    {
        Filters f{u"Ош"_s, beauty, u"Стрижка"_s, u"abc"_s};
        chooseCategory(f, u"Стрижка"_s);
        QVERIFY(!f.category); // the chosen chip clears
        chooseCategory(f, u"Стрижка"_s);
        QCOMPARE(f.category, std::optional<QString>(u"Стрижка"_s));
        // A category belongs to the industry it was chosen under, so changing the industry clears
        // it.
        chooseIndustry(f, dental);
        QCOMPARE(f.industry->id, dental.id);
        QVERIFY(!f.category);
        f.category = u"Чистка"_s;
        chooseIndustry(f, dental); // the chosen one clears, and so does the category
        QVERIFY(!f.industry);
        QVERIFY(!f.category);
        f.category = u"Чистка"_s;
        // The industry is already unset at this point, so nothing changes there, but the category
        // is still cleared.
        chooseIndustry(f, std::nullopt); // "All services"
        QVERIFY(!f.category);
        f = {u"Ош"_s, beauty, u"Стрижка"_s, u"abc"_s};
        // Resetting clears the city, the category and the text but keeps the industry, as the
        // check on its id shows.
        resetFilters(f);
        QVERIFY(!f.city);
        QVERIFY(!f.category);
        QVERIFY(f.query.isEmpty());
        QCOMPARE(f.industry->id, beauty.id);
        chooseCity(f, u"Бишкек"_s);
        QCOMPARE(f.city, std::optional<QString>(u"Бишкек"_s));
    }

    void browsingAndFeatured()
    {
        QList<Salon> list;
        // Places 0 to 7 get the ratings 0, 1, 2, 3, 0, 1, 2, 3, so there are ties for the
        // ordering. No place is closed or unlisted, so positions in the catalogue equal the ids.
        for (int i = 0; i < 8; ++i)
            list.append(place(QString::number(i), u"Бишкек"_s, {}, {{u"Маникюр", &beauty}}, i % 4));
        QList<Review> reviews;
        Review r;
        // Place 0 has the lowest rating of its own, and a single five-star review lifts it to the
        // top. Without the review it could not be first among the featured.
        r.providerId = u"0"_s;
        r.stars = 5;
        reviews.append(r);
        const Catalogue c(list, reviews, Industries().all());
        QCOMPARE(c.ratingOf(0), 5.0); // reviews win over the place's own rating
        QCOMPARE(c.reviewCountOf(0), 1);
        QCOMPARE(c.ratingOf(3), 3.0);

        Filters f;
        View v = viewOf(c, f);
        QVERIFY(v.browsing);
        QCOMPARE(v.results.size(), 8);
        // Highest first; equal ratings keep the list's order.
        QCOMPARE(idsOf(c, v.featured), (QStringList{u"0"_s, u"3"_s, u"7"_s, u"2"_s, u"6"_s, u"1"_s}));
        QCOMPARE(listHeader(v, false).title, u"All salons"_s);
        QCOMPARE(listHeader(v, true).action, u"На карте"_s);
        QVERIFY(!emptyStateOf(v, true));

        // Spaces alone count as no search, so the screen goes on browsing. With a letter after the
        // space browsing ends, and as no place contains a Latin "x", the empty state appears.
        f.query = u"  "_s;
        QVERIFY(viewOf(c, f).browsing);
        f.query = u" x"_s;
        v = viewOf(c, f);
        QVERIFY(!v.browsing);
        QVERIFY(v.featured.isEmpty());
        QCOMPARE(listHeader(v, true).title, u"Результаты"_s);
        const std::optional<EmptyState> empty = emptyStateOf(v, false);
        QVERIFY(empty);
        QCOMPARE(empty->title, u"Nothing found"_s);
        QCOMPARE(empty->text, u"Try another search or city."_s);
        QCOMPARE(empty->action, u"Reset filters"_s);

        // A category ends browsing even when it excludes nobody: all eight places offer Маникюр,
        // yet the featured row is gone.
        f = {std::nullopt, std::nullopt, u"Маникюр"_s, {}};
        v = viewOf(c, f);
        QVERIFY(!v.browsing);
        QVERIFY(v.featured.isEmpty());
        QCOMPARE(v.results.size(), 8);
    }

    void emptyCatalogue()
    {
        const Catalogue c({}, {}, Industries().all());
        Filters f{u"Бишкек"_s, beauty, u"Маникюр"_s, {}};
        const View v = viewOf(c, f);
        // viewOf changes the filters it is given. With no places there is no valid city, industry
        // or category, so all three are cleared, and that is why the view counts as browsing.
        QVERIFY(!f.city && !f.industry && !f.category);
        QVERIFY(v.browsing);
        QVERIFY(v.featured.isEmpty());
        QVERIFY(v.results.isEmpty());
        QCOMPARE(listHeader(v, true).title, u"Все салоны и мастера"_s);
        QCOMPARE(emptyStateOf(v, true)->title, u"Никого не нашли"_s);
        // Only the chip for "all" is left when there is nothing to choose from.
        QCOMPARE(industryChips(v.industries, f, true).size(), 1);
        QCOMPARE(categoryChips(v.categories, f, true, [](const QString&) { return QString(); }).size(), 1);
    }

    void greeting_data()
    {
        // The rows sit on both sides of the limits: 11:59:59 is still morning, 12:00 is afternoon,
        // 17:59:59 is still afternoon and 18:00 is evening.
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name"); // "-" for no account
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("midnight, no account") << QTime(0, 0) << "-" << "Доброе утро" << "Good morning";
        QTest::addRow("11:59") << QTime(11, 59, 59) << "Айпери Садыкова" << "Доброе утро, Айпери"
                               << "Good morning, Айпери";
        QTest::addRow("12:00") << QTime(12, 0) << "Anna" << "Добрый день, Anna" << "Good afternoon, Anna";
        QTest::addRow("17:59") << QTime(17, 59, 59) << "" << "Добрый день" << "Good afternoon";
        QTest::addRow("18:00") << QTime(18, 0) << "Anna Lee" << "Добрый вечер, Anna" << "Good evening, Anna";
        // The name is cut at the first space. A leading space therefore leaves an empty first
        // word, and the greeting has neither a name nor a comma, just as without an account.
        QTest::addRow("a name starting with a space") << QTime(23, 59) << " Anna" << "Добрый вечер"
                                                      << "Good evening";
    }

    void greeting()
    {
        QFETCH(QTime, time);
        QFETCH(QString, name);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        std::optional<Account> account;
        // An account with an empty name differs from no account at all, and both must give the
        // plain greeting.
        if (name != u"-") {
            account = Account{};
            account->name = name;
        }
        const QDateTime now(QDate(2025, 3, 5), time);
        // The namespace is needed because this slot has the same name and hides the function under
        // test.
        QCOMPARE(explore::greeting(now, account, true), ru);
        QCOMPARE(explore::greeting(now, account, false), en);
    }

    void menuAndChips()
    {
        const QList<CityEntry> menu = cityMenu({u"Бишкек"_s, u"Ош"_s}, false);
        QCOMPARE(menu.size(), 3);
        QCOMPARE(menu.at(0).label, u"All cities"_s);
        // The entry for all cities carries no city, so choosing it removes the filter. The real
        // cities follow it in the given order.
        QVERIFY(!menu.at(0).city);
        QCOMPARE(menu.at(2).city, std::optional<QString>(u"Ош"_s));
        Filters f;
        QCOMPARE(cityFace(f, true).label, u"Все города"_s);
        QCOMPARE(cityFace(f, true).icon, u"near_me"_s);
        f.city = u"Ош"_s;
        QCOMPARE(cityFace(f, true).label, u"Ош"_s);
        QCOMPARE(cityFace(f, true).icon, u"location_on"_s);

        f.industry = dental;
        const QList<Chip> industries = industryChips({beauty, dental}, f, false);
        QCOMPARE(industries.size(), 3);
        QCOMPARE(industries.at(0).label, u"All services"_s);
        QVERIFY(!industries.at(0).selected);
        QCOMPARE(industries.at(1).label, u"Beauty"_s);
        QCOMPARE(industries.at(1).icon, beauty.icon());
        QCOMPARE(industries.at(2).value, std::optional<QString>(u"dental"_s));
        QVERIFY(industries.at(2).selected);
        QCOMPARE(industryChips({dental}, f, true).at(1).label, dental.title);

        const QList<Chip> categories =
            categoryChips({u"Маникюр"_s, u"Стрижка"_s}, f, true, [](const QString& t) { return t.left(2); });
        QCOMPARE(categories.at(0).label, u"Все"_s);
        // The first chip is selected because no category is chosen; the city and the industry set
        // above do not affect it.
        QVERIFY(categories.at(0).selected);
        QCOMPARE(categories.at(2).icon, u"Ст"_s);
        QCOMPARE(categories.at(2).value, std::optional<QString>(u"Стрижка"_s));
        // Made a batch at a time, the row is the same.
        const auto icon = [](const QString& t) { return t.left(2); };
        const QStringList titles{u"Маникюр"_s, u"Стрижка"_s, u"Чистка"_s};
        const QList<Chip> row = categoryChips(titles, f, false, icon);
        QList<Chip> batches = categoryChips(titles, f, false, icon, 0, 2);
        // This batch asks for more than is left. Together the two must still give four chips,
        // "All" and three titles, with "All" appearing once.
        batches += categoryChips(titles, f, false, icon, 2, 5);
        QCOMPARE(batches.size(), row.size());
        for (qsizetype i = 0; i < row.size(); ++i) {
            QCOMPARE(batches.at(i).label, row.at(i).label);
            QCOMPARE(batches.at(i).icon, row.at(i).icon);
            QCOMPARE(batches.at(i).value, row.at(i).value);
            QCOMPARE(batches.at(i).selected, row.at(i).selected);
        }
        QCOMPARE(batches.first().label, u"All"_s);
        // Starting at 4 is past the end of the four-chip row and must give an empty list, not an
        // error.
        QVERIFY(categoryChips(titles, f, false, icon, 4, 2).isEmpty());
    }

    // The prepared catalogue answers what the store's catalogue views answer.
    // Made on a worker from copies of lists this thread goes on editing, a catalogue answers as
    // one made here from the lists as they were, and it is of those lists.
    void preparedOnAWorker()
    {
        QList<Salon> salons;
        for (int i = 0; i < 300; ++i) {
            // Every third place is in Ош, which makes 100 there and 200 in Бишкек. Odd places
            // offer dental besides beauty and even ones only beauty, so each filter below has
            // places to keep and places to drop.
            salons.append(place(QString::number(i), i % 3 ? u"Бишкек"_s : u"Ош"_s, {},
                                {{u"Маникюр", &beauty}, {i % 2 ? u"Чистка" : u"Стрижка", i % 2 ? &dental : &beauty}},
                                i % 5));
        }
        QList<Review> reviews;
        for (int i = 0; i < 300; i += 7) {
            Review r;
            r.providerId = QString::number(i);
            r.stars = 1 + i % 5;
            reviews.append(r);
        }
        const QList<Industry> industries = Industries().all();
        const Catalogue here(salons, reviews, industries);
        const Filters typed{u"Бишкек"_s, beauty, std::nullopt, u"студия 1"_s};
        // These copies share data with the lists above until one side is edited. They also
        // preserve the state from before the edits for the isOf check further down.
        const Sources sources{salons, reviews, industries};
        // The lambda captures by value, so the worker holds its own references to the shared data.
        // Capturing by reference would tie it to variables of this function.
        QFuture<Catalogue> made = QtConcurrent::run([sources, typed] { return preparedCatalogue(sources, typed); });
        // Each edit takes the lists' data apart from the copies the worker reads.
        for (int i = 0; i < 300; ++i) {
            salons[i].name += u" новая"_s;
            salons[i].services.first().title = u"Педикюр"_s;
            reviews.append(reviews.first());
        }
        salons.removeFirst();
        // The edits above may run while the catalogue is still being made, so nothing is compared
        // before the worker is done.
        made.waitForFinished();
        const Catalogue there = made.result();

        QVERIFY(there.isOf(sources.salons, sources.reviews, industries));
        // The edited lists differ in names, titles and length, so the catalogue must no longer
        // count as theirs.
        QVERIFY(!there.isOf(salons, reviews, industries));
        QCOMPARE(idsOf(there, there.baseOf({})), idsOf(here, here.baseOf({})));
        QCOMPARE(there.cities(), here.cities());
        for (qsizetype i = 0; i < here.places().size(); ++i)
            QCOMPARE(there.ratingOf(i), here.ratingOf(i));
        const QList<Filters> choices{typed, {}, {u"Ош"_s, std::nullopt, u"Стрижка"_s, u"студия"_s},
                                     {std::nullopt, dental, std::nullopt, u"чистка"_s}};
        for (Filters f : choices) {
            // viewOf may clear choices in the filters it gets, so each catalogue receives its own
            // copy and the first call cannot influence the second.
            Filters g = f;
            const View a = viewOf(there, f);
            const View b = viewOf(here, g);
            QCOMPARE(idsOf(there, a.results), idsOf(here, b.results));
            QCOMPARE(idsOf(there, a.featured), idsOf(here, b.featured));
            QCOMPARE(a.industries, b.industries);
            QCOMPARE(a.categories, b.categories);
        }
    }

    // Uses the store's own answers as the expected values, so the two must agree on ordering, on
    // repeated services, on the empty city and on which places are left out.
    void sameAnswersAsTheStore()
    {
        StoreFixture fx;
        // The state has to be set before load() and sync(), since the store is read right after
        // them. The store is owned by the fixture and must not be used after it.
        fx.state = testutil::obj(storeState);
        QVERIFY(fx.load());
        fx.sync();
        const AppStore& store = *fx.store;
        const Catalogue c(store.salons(), store.reviews(), store.industries().all());
        QVERIFY(c.isOf(store.salons(), store.reviews(), store.industries().all()));
        QCOMPARE(c.cities(), store.cities());
        // Besides the store's own cities, the loop covers no city at all and one that no place
        // has.
        QList<std::optional<QString>> cities{std::nullopt, u"Нигде"_s};
        for (const QString& city : store.cities())
            cities.append(city);
        for (const std::optional<QString>& city : cities) {
            QCOMPARE(c.industriesIn(city), store.availableIndustries(city));
            // Twice: the remembered answer is the same.
            QCOMPARE(c.industriesIn(city), store.availableIndustries(city));
            for (const std::optional<Industry>& industry : {std::optional<Industry>(), std::optional(beauty),
                                                            std::optional(dental)}) {
                QCOMPARE(c.categoriesIn(city, industry), store.availableCategories(city, industry));
                QCOMPARE(c.categoriesIn(city, industry), store.availableCategories(city, industry));
            }
            QCOMPARE(c.baseOf({city, std::nullopt, std::nullopt, {}}).size(), store.catalogSalonsIn(city).size());
        }
        for (qsizetype i = 0; i < c.places().size(); ++i) {
            QCOMPARE(c.ratingOf(i), store.ratingOf(c.places().at(i)));
            // The cast is needed because QCOMPARE wants the same type on both sides, and size()
            // returns qsizetype.
            QCOMPARE(c.reviewCountOf(i), int(store.reviewsOf(c.places().at(i)).size()));
        }

        // A new state is a new catalogue.
        QList<Salon> changed = store.salons();
        // Writing through the index first detaches the copy, so the store's list keeps its data.
        // Each of the three checks changes one input, salons, reviews or industries, and any one
        // of them is enough to make isOf false.
        changed[0].name = u"Другое"_s;
        QVERIFY(!c.isOf(changed, store.reviews(), store.industries().all()));
        QVERIFY(!c.isOf(store.salons(), {}, store.industries().all()));
        QList<Industry> renamed = store.industries().all();
        renamed[0].title = u"Красота и уход"_s;
        QVERIFY(!c.isOf(store.salons(), store.reviews(), renamed));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestExploreLogic)
#include "test_explore_logic.moc"
