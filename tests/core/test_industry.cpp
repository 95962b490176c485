/*
 * Checks how an industry is read from JSON, kept in a list and shared through handles. Texts go
 * through the helper industry() to Industry::fromJson, and the results are compared field by
 * field, put into an Industries with replace(), or wrapped in an IndustryRef. Looking up an id
 * with from() falls back to the constant Industry::beauty() when the list has no such entry.
 * Equality goes by id alone, so tests that care which object was found compare addresses. Each
 * test makes its own list, and no state passes from one to the next.
 */
#include "core/industry.h"
#include "core/json_read.h"
#include "support/test_util.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using testutil::obj;


// Turns a JSON text into an industry in one step. A JsonShapeError from fromJson passes straight
// through, so this suits texts that are meant to be read; wrongKindsFail() calls fromJson itself.
Industry industry(const QByteArray& text)
{
    return Industry::fromJson(obj(text));
}

} // namespace

// Qt Test runs every private slot as a test, except that a slot ending in _data fills the table
// for the slot it is named after. That test then runs once per row, and QFETCH takes the columns
// by the names given in addColumn, so names and types must match on both sides.
class TestIndustry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtIns();
    void serverDefaults_data();
    void serverDefaults();
    void serverWordsAndCategories();
    void wrongKindsFail_data();
    void wrongKindsFail();
    void from_data();
    void from();
    void emptyListKeepsKnown();
    void equalityById();
    void refEquality_data();
    void refEquality();
    void refsAreShared();
    void icon_data();
    void icon();
};

void TestIndustry::builtIns()
{
    const Industries known;
    // The size comes first because QCOMPARE leaves the function when it fails, which keeps at(0)
    // and at(1) within the list.
    QCOMPARE(known.all().size(), 2);
    const Industry& beauty = known.all().at(0);
    const Industry& dental = known.all().at(1);
    QCOMPARE(beauty.id, u"beauty"_s);
    QCOMPARE(dental.id, u"dental"_s);

    QCOMPARE(beauty.title, u"Красота"_s);
    QCOMPARE(beauty.iconKey, u"sparkles"_s);
    QCOMPARE(beauty.place, u"салон"_s);
    QCOMPARE(beauty.myPlace, u"Мой салон"_s);
    QCOMPARE(beauty.inPlace, u"в салоне"_s);
    QCOMPARE(beauty.specialist, u"Мастер"_s);
    QCOMPARE(beauty.specialists, u"Мастера"_s);
    QCOMPARE(beauty.toSpecialist, u"к мастеру"_s);
    QCOMPARE(beauty.clients, u"Клиенты"_s);
    QCOMPARE(beauty.categories, QStringList{u"Красота"_s});

    QCOMPARE(dental.title, u"Стоматология"_s);
    QCOMPARE(dental.iconKey, u"dental"_s);
    QCOMPARE(dental.place, u"клиника"_s);
    QCOMPARE(dental.myPlace, u"Моя клиника"_s);
    QCOMPARE(dental.inPlace, u"в клинике"_s);
    QCOMPARE(dental.specialist, u"Врач"_s);
    QCOMPARE(dental.specialists, u"Врачи"_s);
    QCOMPARE(dental.toSpecialist, u"к врачу"_s);
    QCOMPARE(dental.clients, u"Пациенты"_s);
    QCOMPARE(dental.categories, QStringList{u"Стоматология"_s});
}

void TestIndustry::serverDefaults_data()
{
    QTest::addColumn<QByteArray>("json");
    // Absent and null keys both take the defaults; "words" absent is not the beauty vocabulary.
    QTest::addRow("keys absent") << QByteArray(R"({"id":"auto"})");
    QTest::addRow("keys null") << QByteArray(
        R"({"id":"auto","title":null,"icon":null,"words":null,"categories":null})");
    QTest::addRow("words empty") << QByteArray(R"({"id":"auto","words":{}})");
    QTest::addRow("each word null") << QByteArray(
        R"({"id":"auto","words":{"place":null,"myPlace":null,"inPlace":null,"specialist":null,)"
        R"("specialists":null,"toSpecialist":null,"clients":null}})");
}

void TestIndustry::serverDefaults()
{
    QFETCH(QByteArray, json);
    const Industry i = industry(json);
    QCOMPARE(i.id, u"auto"_s);
    // With no title given, the id stands in for it, so "auto" appears in both fields.
    QCOMPARE(i.title, u"auto"_s);
    QCOMPARE(i.iconKey, u"other"_s);
    // The default key "other" is turned into an icon name by icon(); the key itself is what the
    // field keeps.
    QCOMPARE(i.icon(), u"apps"_s);
    QCOMPARE(i.place, u"место"_s);
    QCOMPARE(i.myPlace, u"Моё место"_s);
    QCOMPARE(i.inPlace, u"у нас"_s);
    QCOMPARE(i.specialist, u"Специалист"_s);
    QCOMPARE(i.specialists, u"Специалисты"_s);
    QCOMPARE(i.toSpecialist, u"к специалисту"_s);
    QCOMPARE(i.clients, u"Клиенты"_s);
    QVERIFY(i.categories.isEmpty());
}

void TestIndustry::serverWordsAndCategories()
{
    // The key "unknown" shows that a member fromJson does not know is passed over. "words" gives
    // three of the seven words, and "categories" mixes three texts with a number, a null and an
    // object, so six elements go in and three come out.
    const Industry i = industry(QByteArrayLiteral(
        R"({"id":"auto","title":"Авто","icon":"auto","unknown":[1],)"
        R"("words":{"place":"сервис","specialist":"Механик","clients":"Водители"},)"
        R"("categories":["Ремонт",5,null,"Мойка",{"a":1},"Шины"]})"));
    QCOMPARE(i.title, u"Авто"_s);
    QCOMPARE(i.iconKey, u"auto"_s);
    QCOMPARE(i.place, u"сервис"_s);
    QCOMPARE(i.specialist, u"Механик"_s);
    QCOMPARE(i.clients, u"Водители"_s);
    // Words the server leaves out keep the general defaults.
    QCOMPARE(i.myPlace, u"Моё место"_s);
    QCOMPARE(i.specialists, u"Специалисты"_s);
    // Only the texts of "categories" survive, in their order.
    QCOMPARE(i.categories, (QStringList{u"Ремонт"_s, u"Мойка"_s, u"Шины"_s}));
}

void TestIndustry::wrongKindsFail_data()
{
    // Only the id is required: leaving it out or giving null fails, while null for the other keys
    // takes a default. A value of the wrong kind fails even for an optional key. "categories" must
    // be a list, although elements in it that are not texts are merely dropped.
    QTest::addColumn<QByteArray>("json");
    QTest::addRow("id missing") << QByteArray(R"({"title":"Авто"})");
    QTest::addRow("id null") << QByteArray(R"({"id":null})");
    QTest::addRow("id a number") << QByteArray(R"({"id":7})");
    QTest::addRow("title a number") << QByteArray(R"({"id":"auto","title":1})");
    QTest::addRow("icon a list") << QByteArray(R"({"id":"auto","icon":["auto"]})");
    QTest::addRow("words a list") << QByteArray(R"({"id":"auto","words":[]})");
    QTest::addRow("words a text") << QByteArray(R"({"id":"auto","words":"место"})");
    QTest::addRow("a word a number") << QByteArray(R"({"id":"auto","words":{"clients":3}})");
    QTest::addRow("a word an object") << QByteArray(R"({"id":"auto","words":{"place":{}}})");
    QTest::addRow("categories an object") << QByteArray(R"({"id":"auto","categories":{"a":"b"}})");
    QTest::addRow("categories a text") << QByteArray(R"({"id":"auto","categories":"Ремонт"})");
}

void TestIndustry::wrongKindsFail()
{
    QFETCH(QByteArray, json);
    // The text becomes an object before the macro, so the exception counted below can come from
    // fromJson alone and not from preparing the input.
    const QJsonObject o = obj(json);
    QVERIFY_THROWS_EXCEPTION(JsonShapeError, Industry::fromJson(o));
}

void TestIndustry::from_data()
{
    QTest::addColumn<bool>("serverList");
    QTest::addColumn<std::optional<QString>>("id");
    QTest::addColumn<QString>("expectedTitle");
    // True when from() must give the very object behind Industry::beauty(), not just an entry with
    // the same id.
    QTest::addColumn<bool>("constantBeauty");

    QTest::addRow("built-in: dental") << false << std::optional<QString>(u"dental"_s) << u"Стоматология"_s << false;
    // The built-in list holds the shared constant itself.
    QTest::addRow("built-in: beauty") << false << std::optional<QString>(u"beauty"_s) << u"Красота"_s << true;
    QTest::addRow("built-in: unknown id") << false << std::optional<QString>(u"auto"_s) << u"Красота"_s << true;
    QTest::addRow("built-in: null id") << false << std::optional<QString>() << u"Красота"_s << true;
    // Ids match exactly, so "Dental" is unknown and falls back to beauty.
    QTest::addRow("built-in: case differs") << false << std::optional<QString>(u"Dental"_s) << u"Красота"_s << true;
    QTest::addRow("server: own entry") << true << std::optional<QString>(u"auto"_s) << u"Авто"_s << false;
    // The server's list has its own beauty entry; asking for it by id gives that entry.
    QTest::addRow("server: its beauty") << true << std::optional<QString>(u"beauty"_s) << u"Салоны"_s << false;
    // Without dental in the server's list, the fallback is the constant, not the server's beauty.
    QTest::addRow("server: dental gone") << true << std::optional<QString>(u"dental"_s) << u"Красота"_s << true;
    QTest::addRow("server: null id") << true << std::optional<QString>() << u"Красота"_s << true;
}

void TestIndustry::from()
{
    QFETCH(bool, serverList);
    QFETCH(std::optional<QString>, id);
    QFETCH(QString, expectedTitle);
    QFETCH(bool, constantBeauty);

    Industries known;
    // Without this step the list keeps its built-in entries. The server list has no dental, and
    // its own beauty differs from the constant in title and place.
    if (serverList) {
        QVERIFY(known.replace({industry(R"({"id":"auto","title":"Авто"})"),
                               industry(R"({"id":"beauty","title":"Салоны","words":{"place":"студия"}})")}));
    }
    // The name stands for the industry the list shares, not for a copy, which is what makes the
    // address check below possible.
    const Industry& found = *known.from(id);
    QCOMPARE(found.title, expectedTitle);
    // Comparing with == would not do here: the server's beauty has the same id as the constant and
    // would count as equal.
    QCOMPARE(&found == &Industry::beauty(), constantBeauty);
    // The server's beauty says "студия" for the place, so "салон" confirms that the words too are
    // those of the constant.
    if (constantBeauty)
        QCOMPARE(found.place, u"салон"_s);
}

void TestIndustry::emptyListKeepsKnown()
{
    Industries known;
    // An empty list is refused: replace() returns false and the entries stay as they were.
    QVERIFY(!known.replace({}));
    // List equality uses Industry's ==, so this settles the number, order and ids of the entries;
    // the title below is checked on its own.
    QCOMPARE(known.all(), (QList<Industry>{Industry::beauty(), Industry::dental()}));
    QCOMPARE(known.from(u"dental"_s)->title, u"Стоматология"_s);

    const Industry autoIndustry = industry(R"({"id":"auto","title":"Авто"})");
    QVERIFY(known.replace({autoIndustry}));
    // The same refusal after a server list has been taken keeps that list and does not bring the
    // built-in entries back.
    QVERIFY(!known.replace({}));
    QCOMPARE(known.all().size(), 1);
    QCOMPARE(known.all().at(0).title, u"Авто"_s);
    QCOMPARE(known.from(u"auto"_s)->title, u"Авто"_s);
}

void TestIndustry::equalityById()
{
    // Here a and b share an id and differ in title, place, icon and categories, while c has the
    // title and place of a under another id. Only the first pair may be equal.
    const Industry a = industry(R"({"id":"auto","title":"Авто","words":{"place":"сервис"}})");
    const Industry b = industry(R"({"id":"auto","title":"Машины","icon":"home","categories":["x"]})");
    const Industry c = industry(R"({"id":"auto2","title":"Авто","words":{"place":"сервис"}})");
    QVERIFY(a == b);
    // Equal values must have equal hashes, or a QHash or QSet would hold one id twice.
    QCOMPARE(qHash(a), qHash(b));
    QVERIFY(!(a == c));
    // An industry read from its id alone has the general default words, not those of beauty, and
    // still equals the constant.
    QVERIFY(Industry::beauty() == industry(R"({"id":"beauty"})"));
}

void TestIndustry::refEquality_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    QTest::addRow("the same words") << QByteArray(R"({"id":"auto","title":"Авто"})")
                                    << QByteArray(R"({"id":"auto","title":"Авто"})") << true;
    QTest::addRow("one id, other words") << QByteArray(R"({"id":"auto","title":"Авто","words":{"place":"сервис"}})")
                                         << QByteArray(R"({"id":"auto","title":"Машины","categories":["x"]})") << true;
    QTest::addRow("other id, the same words") << QByteArray(R"({"id":"auto","title":"Авто"})")
                                              << QByteArray(R"({"id":"auto2","title":"Авто"})") << false;
    QTest::addRow("ids differ in case") << QByteArray(R"({"id":"auto"})") << QByteArray(R"({"id":"Auto"})") << false;
    QTest::addRow("the beauty constant") << QByteArray(R"({"id":"beauty"})") << QByteArray() << true;
    QTest::addRow("not the beauty constant") << QByteArray(R"({"id":"dental"})") << QByteArray() << false;
}

// Two copies compare as their industries do, by id; an empty `b` is a default-made reference.
void TestIndustry::refEquality()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    const IndustryRef x(industry(a));
    // The empty text must not reach industry(), since it holds no object to read; it selects the
    // default-made handle, which refers to beauty.
    const IndustryRef y = b.isEmpty() ? IndustryRef() : IndustryRef(industry(b));
    QCOMPARE(x == y, equal);
    QCOMPARE(y == x, equal);
    QCOMPARE(x != y, !equal);
    QCOMPARE(*x == *y, equal);
    const IndustryRef copy = x;
    QVERIFY(copy == x);
    // Copying a handle shares the industry, so both lead to one address.
    QCOMPARE(&*copy, &*x);
}

void TestIndustry::refsAreShared()
{
    const Industry& constant = Industry::beauty();
    // A default-made handle is never empty: it leads to the beauty constant and can be read at
    // once.
    QCOMPARE(&*IndustryRef(), &constant);
    QCOMPARE(IndustryRef().get().title, u"Красота"_s);

    Industries known;
    QCOMPARE(&*known.from(u"beauty"_s), &constant);
    QCOMPARE(&*known.from(u"nothing"_s), &constant);
    // Two lookups of one id give one shared object, and a copied list below leads to that same
    // object as well.
    QCOMPARE(&*known.from(u"dental"_s), &*known.from(u"dental"_s));
    const Industries copied = known;
    QCOMPARE(&*copied.from(u"dental"_s), &*known.from(u"dental"_s));

    // A new list keeps the copies whose words are all as before and outlives the old ones.
    const IndustryRef dental = known.from(u"dental"_s);
    // This keeps the id and changes one word. By == it still equals the old dental, so replace()
    // has to compare the words to notice that a new object is needed.
    Industry renamed = Industry::dental();
    renamed.specialist = u"Доктор"_s;
    const Industry pets = industry(R"({"id":"pets"})");
    QVERIFY(known.replace({Industry::beauty(), renamed, pets}));
    QCOMPARE(&*known.from(u"beauty"_s), &constant);
    QVERIFY(&*known.from(u"dental"_s) != &*dental);
    QCOMPARE(known.from(u"dental"_s)->specialist, u"Доктор"_s);
    // The handle taken before the change still reads the old word, so holders of a handle see no
    // change when the list is replaced.
    QCOMPARE(dental->specialist, u"Врач"_s);
    const IndustryRef petsRef = known.from(u"pets"_s);
    // This time pets moves from the third place to the first and beauty is left out. The pets
    // object is kept although its place changed, dental has its former word again, and asking for
    // beauty falls back to the constant.
    QVERIFY(known.replace({pets, Industry::dental()}));
    QCOMPARE(&*known.from(u"pets"_s), &*petsRef);
    QCOMPARE(known.from(u"dental"_s)->specialist, u"Врач"_s);
    QCOMPARE(&*known.from(u"beauty"_s), &constant);
}

void TestIndustry::icon_data()
{
    // Keys must match exactly. Another case, a space in front, an unknown word or an empty key
    // each give the general "apps".
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("icon");
    QTest::addRow("sparkles") << u"sparkles"_s << u"auto_awesome"_s;
    QTest::addRow("dental") << u"dental"_s << u"medical_services_outlined"_s;
    QTest::addRow("medical") << u"medical"_s << u"local_hospital_outlined"_s;
    QTest::addRow("spa") << u"spa"_s << u"spa_outlined"_s;
    QTest::addRow("fitness") << u"fitness"_s << u"fitness_center"_s;
    QTest::addRow("education") << u"education"_s << u"school_outlined"_s;
    QTest::addRow("psychology") << u"psychology"_s << u"psychology_outlined"_s;
    QTest::addRow("auto") << u"auto"_s << u"directions_car_outlined"_s;
    QTest::addRow("pets") << u"pets"_s << u"pets"_s;
    QTest::addRow("tattoo") << u"tattoo"_s << u"brush_outlined"_s;
    QTest::addRow("photo") << u"photo"_s << u"photo_camera_outlined"_s;
    QTest::addRow("home") << u"home"_s << u"home_repair_service_outlined"_s;
    QTest::addRow("legal") << u"legal"_s << u"work_outline"_s;
    QTest::addRow("other") << u"other"_s << u"apps"_s;
    QTest::addRow("unknown") << u"rockets"_s << u"apps"_s;
    QTest::addRow("empty") << QString() << u"apps"_s;
    QTest::addRow("case differs") << u"Dental"_s << u"apps"_s;
    QTest::addRow("upper case") << u"SPA"_s << u"apps"_s;
    QTest::addRow("padded") << u" pets"_s << u"apps"_s;
}

void TestIndustry::icon()
{
    QFETCH(QString, key);
    QFETCH(QString, icon);
    // Starting from a copy of beauty, whose key is "sparkles", leaves the constant untouched; a
    // stale icon would show up as "auto_awesome".
    Industry i = Industry::beauty();
    i.iconKey = key;
    QCOMPARE(i.icon(), icon);
}

// Makes a main function without a GUI application. The .moc file after it is needed because a
// class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestIndustry)
#include "test_industry.moc"
