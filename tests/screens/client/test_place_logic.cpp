/*
 * Builds one small beauty salon by hand, changes one thing at a time, and checks the card texts
 * and the whole page description that come out as plain values, without drawing anything. Most
 * page tests take the salon through input() and pageOf() and compare sections, labels and actions.
 * The last test starts earlier: it loads JSON into a store, lets pageInputFrom() gather the place,
 * staff, ratings and photos, and feeds that to the same pageOf(). Expected strings quote the
 * fixture values word for word, so editing a helper below changes what many tests must expect.
 */
#include "screens/client/place_logic.h"

#include "core/store_fixture.h"

#include "screens/client/place_texts.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace place;

namespace {

// The hourly flag is not set here, so these services show a fixed length and price. A price of 0
// means free throughout the tests.
Service service(const QString& id, const QString& title, qint64 price, int duration = 60)
{
    Service s;
    s.id = id;
    s.title = title;
    s.price = price;
    s.duration = duration;
    return s;
}

// The base record has one paid service (1500, 90 minutes) and one free one (0, 45 minutes), and no
// photos, district or network. Tests add those themselves, so giving them a value here would shift
// the expected covers, lines and branch lists.
Salon salon()
{
    Salon s;
    s.id = u"p1"_s;
    s.name = u"Лак"_s;
    s.category = u"Красота"_s;
    s.city = u"Бишкек"_s;
    s.address = u"ул. Киевская, 95"_s;
    s.phone = u"+996 555 000 100"_s;
    s.description = u"Маникюр <b>и</b> педикюр"_s;
    s.services = {service(u"s1"_s, u"Маникюр"_s, 1500, 90), service(u"s2"_s, u"Педикюр"_s, 0, 45)};
    return s;
}

// The place id matches salon(), so the worker belongs to the place under test. With no services,
// photos or reviews, he also serves as the blank case for the specialist tiles.
Worker worker(const QString& id, const QString& name)
{
    Worker w;
    w.id = id;
    w.name = name;
    w.providerId = u"p1"_s;
    return w;
}

// Fills in just the place, the rating and the share link. The language is left alone, and the
// tests expect Russian texts until one sets ru to false, so they lean on that default. The salon
// is copied: a later change to the caller's record needs in.place set again.
PageInput input(const Salon& s)
{
    PageInput in;
    in.place = s;
    in.rating = 4.5;
    in.link = QUrl(u"https://ulvo.app/s/p1"_s);
    return in;
}

// Section lists as numbers, for the test tables.
using Sections = QList<int>;

// Keeps the order of the list, so a comparison fails on a section in the wrong position as well as
// on an extra or absent one.
Sections numbersOf(const QList<Section>& sections)
{
    Sections out;
    for (const Section s : sections)
        out.append(int(s));
    return out;
}

// One network of three branches: the opened place, an open one (p2) and a closed one (p3). The
// opened place's id holds a slash and a space to test link encoding. One rating names worker w1
// and the other names nobody, which separates the worker's average from the place's. Olег has
// neither photos nor ratings.
const char* const pageState = R"({
  "services": [{"id": "s1", "title": "Маникюр", "price": 1500}],
  "providers": [
    {"id": "a/b c", "name": "Сеть, центр", "city": "Бишкек", "address": "Чуй, 1", "networkId": "n1",
     "serviceIds": ["s1"], "photos": ["own.jpg"]},
    {"id": "p2", "name": "Сеть, юг", "city": "Бишкек", "district": "Юг", "networkId": "n1"},
    {"id": "p3", "name": "Сеть, старый", "networkId": "n1", "closedAt": "2025-01-01T00:00:00Z"}
  ],
  "workers": [{"id": "w1", "name": "Анна Ким", "providerId": "a/b c", "photos": ["w.jpg", "w2.jpg"]},
              {"id": "w2", "name": "Олег", "providerId": "a/b c"}],
  "ratings": [{"id": "r1", "providerId": "a/b c", "workerId": "w1", "stars": 4, "photos": ["r.jpg"],
               "createdAt": "2025-03-01T10:00:00Z"},
              {"id": "r2", "providerId": "a/b c", "stars": 5, "createdAt": "2025-03-02T10:00:00Z"}]
})";

} // namespace

// Qt Test runs the private slots as tests. A slot with a matching _data twin is run once per row
// the twin adds, and QFETCH reads columns by name, so a column name and its type must agree in
// both.
class TestPlaceLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The prices build the services: the one at index i is titled "Т" plus i. The expected price
    // is the lowest one above zero.
    void listCard_data()
    {
        QTest::addColumn<QString>("district");
        QTest::addColumn<QList<qint64>>("prices");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("services");
        QTest::addColumn<QString>("price"); // "-" for none
        QTest::addRow("no district: one separator") << "" << QList<qint64>{1500, 900} << "Красота · Бишкек"
                                                    << "Т0, Т1" << "от 900 сом";
        // The free service is left out of the minimum but keeps its title: {0, 1200} gives "Т0,
        // Т1" and a price from 1 200, not from 0.
        QTest::addRow("with a district") << "Ленинский" << QList<qint64>{0, 1200}
                                         << "Красота · Бишкек · Ленинский" << "Т0, Т1" << "от 1 200 сом";
        // Titles stop after three, yet the minimum covers the full list: the lowest price, 50,
        // belongs to the fifth service, whose title is not shown.
        QTest::addRow("five services: the first three") << "" << QList<qint64>{100, 200, 300, 400, 50}
                                                         << "Красота · Бишкек" << "Т0, Т1, Т2" << "от 50 сом";
        QTest::addRow("all free: no price") << "" << QList<qint64>{0, 0} << "Красота · Бишкек" << "Т0, Т1" << "-";
        QTest::addRow("no services: no price") << "" << QList<qint64>{} << "Красота · Бишкек" << "" << "-";
    }

    void listCard()
    {
        QFETCH(QString, district);
        QFETCH(QList<qint64>, prices);
        QFETCH(QString, line);
        QFETCH(QString, services);
        QFETCH(QString, price);
        Salon s = salon();
        s.district = district;
        s.services.clear();
        for (int i = 0; i < prices.size(); ++i)
            s.services.append(service(u"s"_s + QString::number(i), u"Т"_s + QString::number(i), prices.at(i)));
        // The rating and review count are handed in by the caller and come back unchanged as
        // numbers. The featured card below turns its rating into text instead.
        const CardText c = salonCardOf(s, 4.25, 3, true);
        QCOMPARE(c.line, line);
        QCOMPARE(c.services, services);
        QCOMPARE(c.price.value_or(u"-"_s), price);
        QCOMPARE(c.name, s.name);
        QCOMPARE(c.rating, 4.25);
        QCOMPARE(c.reviews, 3);
        // Whether there is a price depends on the services alone, so it must not change when the
        // last argument does. The text itself is not compared here.
        QCOMPARE(salonCardOf(s, 0, 0, false).price.has_value(), price != u"-");
    }

    void coversAndFeatured()
    {
        Salon s = salon();
        // Without photos the kit draws a generated cover from the name and the category.
        QCOMPARE(salonCardOf(s, 0, 0, true).cover, (Cover{u"Лак"_s, u"Красота"_s, std::nullopt}));
        // With several photos the first in the list becomes the cover, so the order of the
        // record's photos matters.
        s.photos = {u"a.jpg"_s, u"b.jpg"_s};
        QCOMPARE(salonCardOf(s, 0, 0, true).cover.photo, std::optional<QString>(u"a.jpg"_s));
        const FeaturedText f = featuredCardOf(s, 4.25);
        QCOMPARE(f.name, u"Лак"_s);
        QCOMPARE(f.category, u"Красота"_s);
        // The featured rating is text with one decimal, rounded: 4.26 gives 4.3, and 4.96 carries
        // over to 5.0.
        QCOMPARE(featuredCardOf(s, 4.26).rating, u"4.3"_s);
        QCOMPARE(featuredCardOf(s, 4.96).rating, u"5.0"_s);
        // The accessible name joins name, category and rating. A rating of zero is still written
        // out as 0.0 rather than dropped.
        QCOMPARE(featuredCardOf(s, 0).accessibleName, u"Лак, Красота, 0.0"_s);
        QCOMPARE(featuredCardOf(s, 4.5).cover.photo, std::optional<QString>(u"a.jpg"_s));

        // The first argument is the current state, the second picks Russian. The tooltip names
        // what a click will do, so a place already in favorites offers to remove it.
        const FavoriteLook on = favoriteOf(true, true);
        QVERIFY(on.on);
        QCOMPARE(on.tooltip, u"Убрать из избранного"_s);
        QCOMPARE(favoriteOf(false, false).tooltip, u"Add to favorites"_s);
        // The two icons are compared with each other, so the test holds whichever icons are chosen
        // as long as the states look different.
        QVERIFY(on.icon != favoriteOf(false, true).icon);

        // Opening a place from a card is always the client view of the record the card had.
        const PageArgs args = openSalonArgs(s);
        QCOMPARE(args.salon, s);
        QVERIFY(!args.ownerView);
    }

    // The kind is a keyword that the test below turns into changes to the salon. A new row with an
    // unknown word would run as the plain team case, so a new kind needs its own branch there.
    void sectionsPerKindOfPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Sections>("sections");
        QTest::addColumn<bool>("bar");
        using S = Section;
        QTest::addRow("a place with a team")
            << "team"
            << numbersOf({S::rating, S::address, S::actions, S::description, S::services, S::photos, S::specialists,
                        S::reviews, S::location})
            << true;
        // The test puts a worker in the staff for this row too, so it is the solo flag that
        // removes the specialists section.
        QTest::addRow("solo: no specialists even with staff")
            << "solo" << numbersOf({S::rating, S::address, S::actions, S::description, S::services, S::photos,
                                  S::reviews, S::location})
            << true;
        QTest::addRow("closed branch: the banner first, no booking bar")
            << "closed" << numbersOf({S::closedBanner, S::rating, S::address, S::actions, S::description, S::services,
                                    S::photos, S::specialists, S::reviews, S::location})
            << false;
        // Services and reviews stay when they are empty, since they have a text to show in that
        // case. Description, photos and specialists disappear with their content.
        QTest::addRow("no services, no description, no photos, no staff")
            << "bare" << numbersOf({S::rating, S::address, S::actions, S::services, S::reviews, S::location}) << true;
        QTest::addRow("network with an open branch")
            << "network" << numbersOf({S::rating, S::address, S::actions, S::description, S::services, S::photos,
                                     S::specialists, S::reviews, S::otherBranches, S::location})
            << true;
        // A closed branch is modelled by leaving it out: openSalons then holds just the place
        // itself and another network's place, and neither may bring up the section.
        QTest::addRow("network whose other branches are closed")
            << "networkClosed" << numbersOf({S::rating, S::address, S::actions, S::description, S::services,
                                           S::photos, S::specialists, S::reviews, S::location})
            << true;
    }

    void sectionsPerKindOfPlace()
    {
        QFETCH(QString, kind);
        QFETCH(Sections, sections);
        QFETCH(bool, bar);
        Salon s = salon();
        PageInput in = input(s);
        in.staff = {worker(u"w1"_s, u"Анна Ким"_s)};
        // Runs parallel to the staff list: one pair of average and review count per worker, in the
        // same order. The zero count stands for a worker nobody has reviewed.
        in.staffReviews = {{0.0, 0}};
        // The page's photos come from this list, separate from the photos on the salon record,
        // which stay empty in this test.
        in.photos = {u"x.jpg"_s};
        Salon branch = salon();
        branch.id = u"p2"_s;
        branch.networkId = u"n1"_s;
        if (kind == u"solo")
            s.solo = true;
        if (kind == u"closed")
            s.closedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        if (kind == u"bare") {
            s.services.clear();
            s.description.clear();
            in.photos.clear();
            in.staff.clear();
        }
        if (kind.startsWith(u"network")) {
            s.networkId = u"n1"_s;
            // Another network's place and the place itself never count.
            Salon other = branch;
            other.id = u"p9"_s;
            other.networkId = u"n2"_s;
            in.openSalons = {s, other};
            if (kind == u"network")
                in.openSalons.append(branch);
        }
        // The input took its copy of the salon before the changes above, so without this line
        // every row would be tested against the unchanged salon.
        in.place = s;
        const Page p = pageOf(in);
        QCOMPARE(numbersOf(p.sections), sections);
        QCOMPARE(p.bar.has_value(), bar);
        QCOMPARE(p.services.size(), s.services.size());
        // The text for an empty list is filled exactly when there are no services, so a view can
        // use it as the test for showing it.
        QCOMPARE(p.noServices.isEmpty(), !s.services.isEmpty());
        if (kind == u"closed") {
            QCOMPARE(p.closedText, u"Этот филиал закрыт. Запишитесь в другой филиал сети."_s);
            // The rows still book.
            QVERIFY(p.services.at(0).books);
        }
        if (kind == u"network") {
            // Three places go in: the place itself, p9 of network n2, and p2 of n1. One comes out,
            // so the first is dropped by its id and the second by its network.
            QCOMPARE(p.branches.size(), 1);
            QCOMPARE(p.branches.at(0).salonId, u"p2"_s);
            QCOMPARE(p.branches.at(0).line, u"Бишкек, ул. Киевская, 95"_s);
            QCOMPARE(p.branchesTitle, u"Другие филиалы"_s);
        }
    }

    // One input is changed step by step, and every step inherits the flags set before it. Moving a
    // block changes what the later checks are testing.
    void clientViewAndOwnerView()
    {
        PageInput in = input(salon());
        in.staff = {worker(u"w1"_s, u"Анна Ким"_s)};
        in.staffReviews = {{4.0, 2}};
        in.chatReady = true;
        in.signedIn = true;
        Page p = pageOf(in);
        QVERIFY(p.favorite);
        QVERIFY(p.safetyMenu);
        QCOMPARE(p.blockLabel, u"Заблокировать"_s);
        QVERIFY(!p.edit);
        QVERIFY(p.specialistsBook);
        QVERIFY(p.services.at(0).books);
        QList<ActionKind> kinds;
        for (const Action& a : p.actions)
            kinds.append(a.kind);
        // The order is checked as well, because it is the order of the buttons. Message stands
        // second when it is offered.
        QCOMPARE(kinds, (QList<ActionKind>{ActionKind::call, ActionKind::message, ActionKind::route,
                                           ActionKind::share}));
        // The bar uses the lowest price above zero: the free second service is ignored and 1500
        // remains.
        QCOMPARE(p.bar->price, std::optional<QString>(u"от 1 500 сом"_s));
        QCOMPARE(p.bar->note, u"Свободные окна онлайн"_s);
        QCOMPARE(p.bar->button, u"Записаться"_s);

        // Signed out: no menu.
        in.signedIn = false;
        QVERIFY(!pageOf(in).safetyMenu);
        // The conversation screen not there yet: no Message.
        in.chatReady = false;
        // Call, Route and Share are left.
        QCOMPARE(pageOf(in).actions.size(), 3);

        // The owner's preview without the right to edit the page.
        in.ownerView = true;
        // Sign-in, chat and editor are all switched on again, so what disappears below is due to
        // the owner's view. Edit stays hidden because mayEditPage has not been set yet.
        in.signedIn = true;
        in.chatReady = true;
        in.editorReady = true;
        p = pageOf(in);
        QVERIFY(!p.edit);
        QVERIFY(!p.favorite);
        QVERIFY(!p.safetyMenu);
        QVERIFY(!p.bar);
        QVERIFY(!p.specialistsBook);
        QVERIFY(!p.services.at(0).books);
        QCOMPARE(p.actions.size(), 3); // no Message
        // Route moves up to index 1, where a client has Message.
        QCOMPARE(p.actions.at(1).kind, ActionKind::route);
        // With the right, Edit shows once the editor is there.
        in.mayEditPage = true;
        // Edit needs the owner's view, the right to edit and a ready editor together. Taking away
        // either of the last two hides it.
        QVERIFY(pageOf(in).edit);
        QCOMPARE(pageOf(in).editLabel, u"Редактировать"_s);
        in.editorReady = false;
        QVERIFY(!pageOf(in).edit);
    }

    void rowsTilesAndReviews()
    {
        Salon s = salon();
        // A service sold by the hour shows its length as a minimum, 60 minutes reading "от 1 ч",
        // and its price per hour. The two fixed services show plain minutes and a plain sum.
        Service hourly = service(u"h"_s, u"Аренда кресла"_s, 600);
        hourly.hourly = true;
        hourly.minMinutes = 60;
        s.services.append(hourly);
        PageInput in = input(s);
        Worker anna = worker(u"w1"_s, u"Анна Ким"_s);
        // The tile has room for one service, and the first in the worker's list is taken.
        anna.services = {u"Маникюр"_s, u"Педикюр"_s};
        anna.photos = {u"1"_s, u"2"_s, u"3"_s};
        in.staff = {anna, worker(u"w2"_s, u"Олег"_s)};
        // The pair {0, 0} means no reviews, so the second tile must have no rating at all instead
        // of showing zero stars.
        in.staffReviews = {{4.5, 2}, {0, 0}};
        // Six reviews are one more than the page lists: reviewIds keeps the first five in input
        // order, while reviewCount still reports 6.
        for (int i = 0; i < 6; ++i) {
            Review r;
            r.id = u"r"_s + QString::number(i);
            in.reviews.append(r);
        }
        Page p = pageOf(in);
        QCOMPARE(p.services.at(0).length, u"90 мин"_s);
        QCOMPARE(p.services.at(0).price, std::optional<QString>(u"1 500 сом"_s));
        QCOMPARE(p.services.at(1).length, u"45 мин"_s);
        QVERIFY(!p.services.at(1).price); // free
        QCOMPARE(p.services.at(2).length, u"от 1 ч"_s);
        QCOMPARE(p.services.at(2).price, std::optional<QString>(u"600 сом / час"_s));
        QCOMPARE(p.specialists.at(0).firstName, u"Анна"_s);
        QCOMPARE(p.specialists.at(0).service, u"Маникюр"_s);
        QCOMPARE(p.specialists.at(0).rating, std::optional<double>(4.5));
        QCOMPARE(p.specialists.at(0).works, std::optional<QString>(u"3 работы"_s));
        // The word agrees with the count.
        QCOMPARE(txt::place::works(1, true), u"1 работа"_s);
        // Russian needs three forms: 1 работа, 3 работы, 5 работ. English needs two, 1 work and 3
        // works.
        QCOMPARE(txt::place::works(5, true), u"5 работ"_s);
        QCOMPARE(txt::place::works(1, false), u"1 work"_s);
        QVERIFY(!p.specialists.at(1).rating);
        QVERIFY(!p.specialists.at(1).works);
        QCOMPARE(p.specialists.at(1).service, QString());
        // The Russian title comes from the place's industry. The salon helper sets none, so the
        // record's default industry is read here and must not be null.
        QCOMPARE(p.specialistsTitle, s.industry->specialists);
        QCOMPARE(p.reviewIds, (QStringList{u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s}));
        QCOMPARE(p.reviewCount, 6);
        QVERIFY(p.noReviews.isEmpty());

        // The page holds finished strings, so changing the language takes effect only when it is
        // built again.
        in.ru = false;
        p = pageOf(in);
        QCOMPARE(p.services.at(2).length, u"from 1h"_s);
        QCOMPARE(p.services.at(2).price, std::optional<QString>(u"600 сом / hour"_s));
        QCOMPARE(p.specialistsTitle, u"Specialists"_s);
        QCOMPARE(p.specialists.at(0).works, std::optional<QString>(u"3 works"_s));
        in.reviews.clear();
        QCOMPARE(pageOf(in).noReviews, u"No reviews yet."_s);
        in.ru = true;
        QCOMPARE(pageOf(in).noReviews, u"Пока нет отзывов. Будьте первым после визита."_s);
    }

    // The link keeps the digits of the number behind a single plus. A leading 0 marks a local
    // number and is replaced by 996: 0555 12-34-56 becomes 0555123456, then +996555123456.
    void callAndShare_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("link"); // "-": no Call
        QTest::addRow("a full number") << "+996 555 000 100" << "tel:+996555000100";
        QTest::addRow("a local number gets the country code") << "0555 12-34-56" << "tel:+996555123456";
        QTest::addRow("no phone: no Call, never a bare tel:+") << "" << "-";
        QTest::addRow("no digits") << "звоните" << "-";
        // In a URL the characters ; ? and # start parameters, a query or a fragment. Dropping all
        // but the digits leaves 7912, with no leading zero to replace.
        QTest::addRow("text around digits is dropped") << "7;9?1#2" << "tel:+7912";
    }

    void callAndShare()
    {
        QFETCH(QString, phone);
        QFETCH(QString, link);
        Salon s = salon();
        s.phone = phone;
        const Page p = pageOf(input(s));
        // Call comes first when it is offered. Without a usable number another action takes index
        // 0, so its kind has to be checked before its link is read.
        const bool hasCall = p.actions.at(0).kind == ActionKind::call;
        QCOMPARE(hasCall, link != u"-");
        if (hasCall) {
            QCOMPARE(p.actions.at(0).link.toString(QUrl::FullyEncoded), link);
            QCOMPARE(p.actions.at(0).label, u"Позвонить"_s);
        }
        // The page and callLink() must agree on whether a number can be called.
        QCOMPARE(callLink(phone).has_value(), link != u"-");
        const Action share = p.actions.last();
        QCOMPARE(share.kind, ActionKind::share);
        QCOMPARE(share.text, u"Лак — Бишкек, ул. Киевская, 95\nhttps://ulvo.app/s/p1"_s);
        // A single line break puts the link on a line of its own; the store test below cuts the
        // text at that break to get the link back.
        QCOMPARE(share.text.count(u'\n'), 1);
    }

    // From the store: its current record, its lists, and the share link with the id as one segment.
    void fromTheStore()
    {
        // The state is set before loading, and the store is read only after the load and the sync.
        StoreFixture fx;
        fx.state = testutil::obj(pageState);
        QVERIFY(fx.load());
        fx.sync();
        // Same id as the stored place but an outdated name, so the name shows which record was
        // used: the store's wins over the one passed in.
        Salon stale;
        stale.id = u"a/b c"_s;
        stale.name = u"Старое имя"_s;
        PageInput in = pageInputFrom(*fx.store, stale, false, true, {});
        QCOMPARE(in.place.name, u"Сеть, центр"_s);
        QVERIFY(!in.signedIn);
        QVERIFY(!in.mayEditPage);
        // The average of the two ratings, 4 and 5 stars.
        QCOMPARE(in.rating, 4.5);
        QCOMPARE(in.reviews.size(), 2);
        // Newest first: r2 was created a day after r1, although r1 comes first in the state.
        QCOMPARE(in.reviews.at(0).id, u"r2"_s);
        // A worker's average counts just the ratings that name him. Anna gets the 4 stars of r1,
        // and r2 names nobody, so it counts for the place alone.
        QCOMPARE(in.staffReviews, (QList<std::pair<double, int>>{{4.0, 1}, {0.0, 0}}));
        // The place's own photos lead, then those of its workers, then those from reviews. The
        // cover below is the place's own photo.
        QCOMPARE(in.photos, (QStringList{u"own.jpg"_s, u"w.jpg"_s, u"w2.jpg"_s, u"r.jpg"_s}));
        const Page p = pageOf(in);
        QCOMPARE(p.cover.photo, std::optional<QString>(u"own.jpg"_s));
        QVERIFY(p.coverOpensPhotos);
        QVERIFY(!p.safetyMenu);
        // The slash must become %2F, or the id would split into two path segments and the next
        // check could not read it back from the link.
        QCOMPARE(p.actions.last().text, u"Сеть, центр — Бишкек, Чуй, 1\nhttps://ulvo.app/s/a%2Fb%20c"_s);
        QCOMPARE(AppStore::salonIdIn(QUrl(p.actions.last().text.section(u'\n', 1))), std::optional<QString>(stale.id));
        // Of the three places in network n1, the opened one and the closed p3 are left out.
        QCOMPARE(p.branches.size(), 1);
        QCOMPARE(p.branches.at(0).salonId, u"p2"_s);
        // This branch has a district but no address; the absent part is skipped without leaving a
        // stray comma.
        QCOMPARE(p.branches.at(0).line, u"Бишкек, Юг"_s);
        // Works are the worker's own two photos. The photo in r1 is not added, even though that
        // review is about her.
        QCOMPARE(p.specialists.at(0).works, std::optional<QString>(u"2 работы"_s));

        // A place gone from the store is shown as it was opened.
        Salon gone = stale;
        // No stored place has this id, so the record passed in must come back whole, old name
        // included.
        gone.id = u"gone"_s;
        in = pageInputFrom(*fx.store, gone, true, true, {});
        QCOMPARE(in.place, gone);
        const Page owner = pageOf(in);
        QVERIFY(owner.coverOpensPhotos == false);
        QCOMPARE(owner.noServices, u"Услуг пока нет"_s);
    }
};

// A core application without a GUI is enough, since these tests compare plain values. The moc file
// is included after it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPlaceLogic)
#include "test_place_logic.moc"
