// The compact JSON view against QJsonDocument: the same texts pass and fail, the same values come
// out, and every record and the whole state read the same through both.

#include "core/booking.h"
#include "core/chat_message.h"
#include "core/industry.h"
#include "core/json_read.h"
#include "core/json_view.h"
#include "core/payroll.h"
#include "core/review.h"
#include "core/salon.h"
#include "core/state_reader.h"
#include "state_compare.h"
#include "state_gen.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include <cmath>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One fixed moment is given to both readers, so nothing they derive from the reading time can
// differ between them or between runs.
const QDateTime readingTime(QDate(2025, 3, 5), QTime(10, 0));

// Where two values differ, or an empty text when they are the same, kinds of number included.
QString difference(const jv::Value& v, const QJsonValue& q, const QString& at)
{
    // The kinds are settled first, so the conversions below are made on values of one kind. Two
    // undefined values have every flag false and count as the same, which lookupsInAnyOrder()
    // relies on for absent keys.
    if (v.isNull() != q.isNull() || v.isBool() != q.isBool() || v.isDouble() != q.isDouble() ||
        v.isString() != q.isString() || v.isArray() != q.isArray() || v.isObject() != q.isObject())
        return at + u": another kind"_s;
    if (v.isBool() && v.toBool() != q.toBool())
        return at + u": another truth"_s;
    if (v.isDouble()) {
        // QJsonValue keeps whole numbers as 64-bit integers, and toVariant() shows it: 7 comes out
        // as LongLong, 7.5 as Double.
        const bool whole = q.toVariant().typeId() == QMetaType::LongLong;
        if (v.isInteger() != whole)
            return at + u": whole and not whole"_s;
        // Whole numbers are compared as integers because a double cannot hold each of them:
        // 9007199254740993 would turn into 9007199254740992, and a lost unit would go unseen.
        if (whole && v.toInteger() != q.toInteger())
            return at + u": %1 against %2"_s.arg(v.toInteger()).arg(q.toInteger());
        const double a = v.toDouble(), b = q.toDouble();
        // The bytes are compared rather than the values because 0.0 == -0.0 is true, while the
        // sign of a zero must be the same on both sides.
        if (std::memcmp(&a, &b, sizeof a) != 0)
            return at + u": %1 against %2"_s.arg(a).arg(b);
    }
    if (v.isString() && v.toString() != q.toString())
        return at + u": another text"_s;
    if (v.isArray()) {
        const QJsonArray qa = q.toArray();
        const jv::Array va = v.toArray();
        // With equal lengths settled here, the index below stays within the QJsonArray.
        if (va.size() != qa.size())
            return at + u": another length"_s;
        qsizetype i = 0;
        for (const jv::Value e : va) {
            // The path grows with each step down, so a message names the exact place, such as
            // "$.n[2]". The first difference found ends the comparison.
            const QString d = difference(e, qa.at(i), at + u"[%1]"_s.arg(i));
            if (!d.isEmpty())
                return d;
            ++i;
        }
    }
    if (v.isObject()) {
        const QJsonObject qo = q.toObject();
        const jv::Object vo = v.toObject();
        const auto members = vo.members();
        // QJsonObject holds one member per key, so the count agrees only if members() has already
        // dropped the duplicates that were replaced.
        if (members.size() != qo.size())
            return at + u": another member count"_s;
        // Both sides are walked in step, without looking keys up. This also requires members() to
        // give the keys in the order in which QJsonObject iterates.
        auto it = qo.constBegin();
        for (const auto& [key, value] : members) {
            if (key != it.key())
                return at + u": key "_s + key + u" against "_s + it.key();
            // Both lookups find the member QJsonObject holds under that key.
            if (vo.value(key).index() != value.index())
                return at + u": the text lookup of "_s + key + u" finds another member"_s;
            // toLatin1() cannot hold every letter: "Я" becomes a question mark. The round trip
            // shows whether the key survived, and only then is the Latin-1 lookup tried.
            const QByteArray latin1 = key.toLatin1();
            if (QString::fromLatin1(latin1) == key && vo.value(QLatin1StringView(latin1)).index() != value.index())
                return at + u": the Latin-1 lookup of "_s + key + u" finds another member"_s;
            const QString d = difference(value, it.value(), at + u"."_s + key);
            if (!d.isEmpty())
                return d;
            ++it;
        }
    }
    return {};
}

// Empty when the view and QJsonDocument agree on the text; `reuse` is the node storage to parse
// into, given back after the comparison.
QString compareParse(const QByteArray& text, jv::Document::Nodes* reuse = nullptr)
{
    QJsonParseError error{};
    const QJsonDocument q = QJsonDocument::fromJson(text, &error);
    // A refused text leaves v empty, and then the guard below has nothing to return. The parse
    // itself must therefore leave the storage in *reuse when it fails, which reusedNodes() checks
    // with several refused texts.
    std::optional<jv::Document> v = jv::Document::parse(text, reuse);
    // Declared after v, so it runs before v is destroyed, and on each of the returns below.
    // Comparing reads the nodes, so they cannot be handed back earlier.
    const auto giveBack = qScopeGuard([&] {
        if (v && reuse)
            *reuse = v->takeNodes();
    });
    const bool qOk = error.error == QJsonParseError::NoError;
    if (qOk != v.has_value())
        return qOk ? u"the view refuses what QJsonDocument reads"_s : u"the view reads what QJsonDocument refuses"_s;
    // Both refuse the text, which is agreement; there are no values to compare.
    if (!qOk)
        return {};
    if (v->isObject() != q.isObject())
        return u"object and not object"_s;
    // A QJsonDocument holds an object or an array at the top, and this puts either into one
    // QJsonValue. On the side of the view, the top value is node 0.
    const QJsonValue top = q.isObject() ? QJsonValue(q.object()) : QJsonValue(q.array());
    return difference(jv::Value(&*v, 0), top, u"$"_s);
}

// How a walk takes the values it stops at.
enum class Walk { EnterAll, ReadMembers, ReadElements, SkipAll };

// Walks the members at the stream's level against `expected`; empty when each key's last member is
// the value QJsonDocument holds under it.
QString walkMembers(jv::Stream& stream, const QJsonObject& expected, const QString& at, Walk walk, int depth);

// The value at the stream's cursor against `expected`, taken as `walk` says at this depth (1 for
// the members at the top).
QString walkValue(jv::Stream& stream, const QJsonValue& expected, const QString& at, Walk walk, int depth)
{
    // The value is left untouched, so the following next() has to step over it. It must still be
    // checked on the way, because compareStream() expects a bad text to be refused in this walk
    // too.
    if (walk == Walk::SkipAll)
        return {};
    // EnterAll goes into containers at every depth, ReadElements only into those at depth 1, and
    // ReadMembers into none. For {"a":[1,[2]]}, ReadElements enters the list of "a" and then reads
    // 1 and [2] whole, while ReadMembers reads [1,[2]] in one piece.
    const bool enter = walk == Walk::EnterAll || (walk == Walk::ReadElements && depth == 1);
    if (enter && stream.atObject()) {
        // After enter() the stream stands inside the container, and next() moves through its
        // members or elements until it returns false at the end.
        stream.enter();
        return walkMembers(stream, expected.toObject(), at, walk, depth + 1);
    }
    if (enter && stream.atList()) {
        stream.enter();
        const QJsonArray list = expected.toArray();
        // The first difference is kept, but the loop goes on. Returning early would leave the
        // stream in the middle of the list, and done() in compareStream() would then say nothing
        // about the text.
        QString d;
        qsizetype i = 0;
        while (stream.next()) {
            // If the stream gives more elements than the list has, QJsonArray::at() returns an
            // undefined value, so a surplus element shows up as another kind.
            const QString e = walkValue(stream, list.at(i), at + u"[%1]"_s.arg(i), walk, depth + 1);
            if (d.isEmpty())
                d = e;
            ++i;
        }
        // A difference inside an element goes before a wrong length, since it names a more exact
        // place.
        return d.isEmpty() && i != list.size() ? at + u": another length"_s : d;
    }
    // A value read whole gets a document of its own, so its top is node 0 again and difference()
    // works on it as on a full parse.
    jv::Document value;
    if (!stream.read(&value))
        return {}; // the stream fails, which the caller sees
    return difference(jv::Value(&value, 0), expected, at);
}

QString walkMembers(jv::Stream& stream, const QJsonObject& expected, const QString& at, Walk walk, int depth)
{
    // By the keys as iterating gives them: a lookup misses a key written with a leading mark.
    QHash<QString, QJsonValue> byKey;
    // The copy is filled through the iterator, so each value is stored under precisely the key
    // that iterating shows.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        byKey.insert(it.key(), it.value());
    // Keeps one result per key. In {"a":1,"a":2} the first walk compares 1 with the kept 2 and
    // stores a difference; the second compares 2 with 2 and overwrites it with an empty text.
    // Judging inside the loop would report the first one wrongly.
    QMap<QString, QString> lastDifference; // later members replace earlier ones
    while (stream.next()) {
        // The key is taken as a text of its own before walkValue() moves the stream on to the
        // value.
        const QString key = stream.key().string(0);
        lastDifference.insert(key, walkValue(stream, byKey.value(key, QJsonValue(QJsonValue::Undefined)),
                                             at + u"."_s + key, walk, depth));
    }
    // Skipped values were not compared, so this walk is judged only by whether the stream accepts
    // the text.
    if (walk == Walk::SkipAll)
        return {};
    // The map counts different keys, not members, which matches QJsonObject's one member per key.
    if (lastDifference.size() != expected.size())
        return at + u": another member count"_s;
    // Reports the first difference in key order, whatever the order in the text.
    for (auto it = lastDifference.cbegin(); it != lastDifference.cend(); ++it) {
        if (!it.value().isEmpty())
            return it.value();
    }
    return {};
}

// Empty when a stream over the text accepts it exactly when QJsonDocument reads an object from
// it, and walked each way gives the values QJsonDocument holds.
QString compareStream(const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonDocument q = QJsonDocument::fromJson(text, &error);
    // A stream takes an object at the top and nothing else, so a valid text such as [] counts as
    // one it has to refuse.
    const bool qOk = error.error == QJsonParseError::NoError && q.isObject();
    for (const Walk walk : {Walk::EnterAll, Walk::ReadMembers, Walk::ReadElements, Walk::SkipAll}) {
        // Each walk needs a fresh stream, because a stream moves through its text once.
        jv::Stream stream(text);
        // When the text holds no object, q.object() is empty and the result here means nothing; it
        // is looked at only after qOk has been checked.
        const QString d = walkMembers(stream, q.object(), u"$"_s, walk, 1);
        // Both are asked, since the walk also ends when next() stops at an error. Accepted means
        // that the end was reached without a failure.
        const bool ok = stream.done() && !stream.failed();
        if (ok != qOk)
            return qOk ? u"the stream refuses what QJsonDocument reads"_s : u"the stream reads what QJsonDocument refuses"_s;
        if (qOk && !d.isEmpty())
            return d;
    }
    return {};
}

// Texts that QJsonDocument reads or refuses for a reason of its own.
const QList<std::pair<const char*, QByteArray>>& parseCases()
{
    // Built once and shared by the data slots of the parse and the stream tests. The two cases
    // with a nul byte give their length, because a QByteArray made from a plain char pointer stops
    // at the first nul: {"a":"x\0y"} is 11 bytes long, counting the nul as one.
    static const QList<std::pair<const char*, QByteArray>> cases = {
        {"empty object", "{}"},
        {"empty array", "[]"},
        {"spaces everywhere", " \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } } \n"},
        {"byte order mark", "\xef\xbb\xbf{\"a\":1}"},
        {"bare mark", "\xef\xbb\xbf"},
        {"bare scalar", "1"},
        {"bare text", "\"a\""},
        {"empty", ""},
        {"garbage after", "{}x"},
        {"two documents", "{}{}"},
        {"trailing comma in object", "{\"a\":1,}"},
        {"trailing comma in array", "[1,]"},
        {"leading comma", "[,1]"},
        {"missing colon", "{\"a\" 1}"},
        {"missing value", "{\"a\":}"},
        {"key not text", "{1:2}"},
        {"unterminated object", "{\"a\":1"},
        {"unterminated array", "[1"},
        {"unterminated text", "{\"a\":\"b}"},
        {"form feed is not space", "{\f}"},
        {"escapes", "{\"a\":\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"}"},
        {"unicode escape", "{\"a\":\"\\u0041\\u00e9\\u0416\\uFFFF\"}"},
        {"surrogate pair", "{\"a\":\"\\uD83D\\uDE00\"}"},
        {"lone high surrogate", "{\"a\":\"\\uD800x\"}"},
        {"lone low surrogate", "{\"a\":\"\\uDC00\"}"},
        {"short unicode escape", "{\"a\":\"\\u12\"}"},
        {"bad hex", "{\"a\":\"\\u12G4\"}"},
        {"unknown escape", "{\"a\":\"\\q\\x\"}"},
        {"escaped high byte", "{\"a\":\"\\\xc3\"}"},
        {"escaped lead byte then continuation", "{\"a\":\"\\\xc3\xa9\"}"},
        {"escaped key", "{\"\\u0069d\":1,\"id\":2}"},
        {"control characters", "{\"a\":\"\x01\x1f\t\"}"},
        {"nul in text", QByteArray("{\"a\":\"x\0y\"}", 11)},
        {"nul outside text", QByteArray("{\"a\":1\0}", 8)},
        {"utf-8 two to four bytes", "{\"a\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}"},
        {"noncharacter", "{\"a\":\"\xef\xbf\xbe\xef\xbf\xbf\"}"},
        {"overlong two bytes", "{\"a\":\"\xc0\x80\"}"},
        {"overlong three bytes", "{\"a\":\"\xe0\x80\x80\"}"},
        {"overlong four bytes", "{\"a\":\"\xf0\x80\x80\x80\"}"},
        {"encoded surrogate", "{\"a\":\"\xed\xa0\x80\"}"},
        {"beyond U+10FFFF", "{\"a\":\"\xf4\x90\x80\x80\"}"},
        {"lone continuation", "{\"a\":\"\x80\"}"},
        {"truncated sequence", "{\"a\":\"\xe2\x82\"}"},
        {"invalid lead", "{\"a\":\"\xff\"}"},
        {"high byte outside text", "{\"a\":\xc3\xa9}"},
        {"invalid utf-8 in key", "{\"\xc3\":1}"},
        {"numbers", "[0,-0,1,-1,1500.7,-1500.7,0.5,1e2,1E2,1e+2,1e-2,2.0e0,100.0,-0.0,0.0000]"},
        {"2^53 + 1", "[9007199254740993,-9007199254740993]"},
        {"qint64 edges", "[9223372036854775807,-9223372036854775808,9223372036854775808,-9223372036854775809]"},
        {"18 and 19 digits", "[999999999999999999,1000000000000000000,-999999999999999999]"},
        {"huge integer", "[123456789012345678901234567890]"},
        {"1e400", "[1e400]"},
        {"-1e400", "[-1e400]"},
        {"1e-400", "[1e-400]"},
        {"denormal", "[4.5e-320]"},
        {"point without digits", "[1.]"},
        {"point then exponent", "[1.e5]"},
        {"minus point", "[-.5]"},
        {"point first", "[.5]"},
        {"plus sign", "[+1]"},
        {"bare minus", "[-]"},
        {"exponent without digits", "[1e]"},
        {"exponent sign only", "[1e+]"},
        {"leading zero", "[01]"},
        {"minus leading zero", "[-01]"},
        {"hex number", "[0x10]"},
        {"number then letter", "[1x]"},
        {"literals", "[true,false,null]"},
        {"truncated literal", "[tru]"},
        {"literal with tail", "[nulll]"},
        {"wrong literal", "[nul]"},
        {"capital literal", "[True]"},
        {"nan", "[NaN]"},
        {"duplicate keys", "{\"a\":1,\"b\":2,\"a\":\"x\"}"},
        {"duplicate keys nested", "{\"a\":{\"k\":1,\"k\":{\"z\":[1]}},\"a\":{\"k\":2}}"},
        {"keys out of order", "{\"z\":1,\"a\":2,\"\xd0\xaf\":3,\"A\":4}"},
        {"mark after an escape", "{\"a\":\"\\n\xef\xbb\xbfy\",\"b\":\"\\u0041\xef\xbb\xbf\xef\xbb\xbf\"}"},
        {"mark before an escape", "{\"a\":\"\xef\xbb\xbf\\ny\",\"b\":\"\xef\xbb\xbfy\",\"c\":\"\xef\xbb\xbf\xef\xbb\xbf\"}"},
        {"key led by a mark", "{\"\xef\xbb\xbfk\":1,\"j\":2,\"\xef\xbb\xbf\\u006d\":3,\"\\n\xef\xbb\xbfn\":4}"},
        {"Latin-1 keys", "{\"caf\xc3\xa9\":1,\"\xc3\xbf\":2,\"\\u00e0\":3,\"x\":4}"},
    };
    return cases;
}

// The object is the first level and the brackets are the rest: nested(3) gives {"a":[[]]}, three
// levels deep.
QByteArray nested(int depth)
{
    return QByteArray("{\"a\":") + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + '}';
}

// A small text with a bit of everything, for the mutations.
const QByteArray sample = QByteArrayLiteral(
    "{\"id\":\"b-1\",\"n\":[0,-0,1500.7,-12,1e2,2.5E-3,9007199254740993,true,false,null],"
    "\"t\":\"\xd0\x9f\xd1\x80\xd0\xb8\\u0432\\n\\\"\\\\ \xf0\x9f\x98\x80\",\"o\":{\"a\":{},\"b\":[],\"a\":[1]},"
    "\"e\":\"\\ud83d\\ude00\\/\"}");

// The text with one byte replaced, added or removed, or cut short, at a random place.
QByteArray mutated(const QByteArray& from, QRandomGenerator& rng)
{
    // Holds characters with a meaning in JSON, letters of its literals and numbers, and bytes that
    // start, continue or break a UTF-8 sequence, so that most changes touch the grammar or the
    // encoding.
    const QByteArray bytesToTry = QByteArrayLiteral("\"\\{}[],:-+.eE0129tfnu \x80\xbf\xc3\xe2\xed\xf0\xf4\xff");
    QByteArray text = from;
    // The place lies between 0 and size - 1, so the text given must not be empty.
    const int at = int(rng.bounded(text.size()));
    const char b = bytesToTry.at(int(rng.bounded(bytesToTry.size())));
    // A replacement can draw the byte that is already there, which leaves the text as it was.
    // Cutting at 0 gives an empty text. Both are useful cases, so neither is drawn again.
    switch (rng.bounded(4)) {
    case 0:
        text[at] = b;
        break;
    case 1:
        text.insert(at, b);
        break;
    case 2:
        text.remove(at, 1);
        break;
    default:
        text.truncate(at);
        break;
    }
    return text;
}

// The state as the synchronisation reads it, and as the QJsonDocument tree gives it.
StateRead readTree(const QByteArray& bytes, const Industries& known)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // A valid text with a list at the top fails like a broken one, because a state has to be an
    // object.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        StateRead r;
        r.failed = true;
        return r;
    }
    // readState() works on the finished tree, so a broken text never gets this far. That makes
    // this the plain answer which the reader working on bytes must match.
    return readState(doc.object(), known, readingTime);
}

// One record read through both objects: the same record, or both fail.
template <typename Read>
QString compareRecord(const QByteArray& text, Read&& read)
{
    // The callback is called with a QJsonObject and with the view's object, so it has to be a
    // generic lambda that takes either.
    const QJsonObject q = QJsonDocument::fromJson(text).object();
    const std::optional<jv::Document> v = jv::Document::parse(text);
    // The cases are meant to be valid JSON, and one that cannot be parsed is a mistake in the
    // table, not agreement. It gets a message of its own.
    if (!v)
        return u"unreadable case"_s;
    // Both results have the type that reading from the tree gives; an empty one afterwards means
    // that the read threw.
    std::optional<decltype(read(q))> a, b;
    // Only JsonShapeError counts as a refusal. Any other exception leaves the function and is not
    // mistaken for both sides failing alike.
    try {
        a = read(q);
    } catch (const JsonShapeError&) {
    }
    try {
        b = read(v->object());
    } catch (const JsonShapeError&) {
    }
    if (a.has_value() != b.has_value())
        return a ? u"the view fails where the tree reads"_s : u"the view reads where the tree fails"_s;
    // The same record means equal by the record type's own ==, which for Industry is equality of
    // ids.
    if (a && !(*a == *b))
        return u"another record"_s;
    return {};
}

} // namespace

// Goes from small to large: whole texts, the stream, reuse of storage and lookups first, then
// single records, then whole states. The member below is a default-made list with the built-in
// industries, and it is handed to both readers alike.
class TestJsonView : public QObject {
    Q_OBJECT

    Industries industries;

private Q_SLOTS:
    void parseLikeQJsonDocument_data();
    void parseLikeQJsonDocument();
    void nestingLimit();
    void streamLikeParse_data();
    void streamLikeParse();
    void reusedNodes();
    void mutations();
    void lookups();
    void textsHoldNoSpareRoom();
    void lookupsInAnyOrder_data();
    void lookupsInAnyOrder();
    void recordsLikeTree_data();
    void recordsLikeTree();
    void generatedState();
    void trickyStates_data();
    void trickyStates();
    void stateMutations();
};

void TestJsonView::parseLikeQJsonDocument_data()
{
    QTest::addColumn<QByteArray>("text");
    for (const auto& [name, text] : parseCases())
        QTest::newRow(name) << text;
}

void TestJsonView::parseLikeQJsonDocument()
{
    QFETCH(QByteArray, text);
    // Comparing with an empty text instead of testing isEmpty() makes a failing row print the path
    // and the reason.
    QCOMPARE(compareParse(text), QString());
}

void TestJsonView::nestingLimit()
{
    // QJsonDocument takes 1024 levels and refuses 1025; so does the view.
    QVERIFY(jv::Document::parse(nested(1024)));
    QVERIFY(!jv::Document::parse(nested(1025)));
    // The two checks above fix the limit itself. This loop compares both parsers near it and far
    // past it, where a parser that recursed without a limit could run out of stack.
    for (const int depth : {1, 2, 1023, 1024, 1025, 5000})
        QCOMPARE(compareParse(nested(depth)), QString());
}

void TestJsonView::streamLikeParse_data()
{
    // Each text at the top, as a member and as list elements: the stream stops at values at every
    // depth, in lists and objects and after them, and validates each the same way.
    QTest::addColumn<QByteArray>("text");
    // One text gives four rows, because its place changes the answer: a bare 1 is refused at the
    // top by a stream but is a good member or element. In the row of elements the key "k" stands
    // twice, so replacing an earlier member is tried with each text as well.
    for (const auto& [name, text] : parseCases()) {
        QTest::addRow("%s", name) << text;
        QTest::addRow("%s, a member", name) << "{\"k\":" + text + ",\"z\":0}";
        QTest::addRow("%s, elements", name) << "{\"k\":[" + text + "," + text + "],\"k\":[" + text + "]}";
        QTest::addRow("%s, in a member", name) << "{\"o\":{\"a\":[],\"k\":" + text + "}}";
    }
    // The second row puts an object and a list around nested(depth - 1), so it is depth + 1 levels
    // deep. With 1023 that makes 1024, the deepest that passes, and with 1024 it makes 1025, which
    // must be refused although part of the way down was walked by the stream.
    for (const int depth : {1, 2, 1023, 1024, 1025}) {
        QTest::addRow("nested %d", depth) << nested(depth);
        QTest::addRow("nested %d in a list", depth) << "{\"l\":[1," + nested(depth - 1) + "]}";
    }
    // These rows are about the end of the text: space there is fine, while anything else after the
    // last brace, a comma before it or an unclosed container must be refused.
    QTest::newRow("space before the end") << QByteArray("{\"a\":[1] , \"b\" : {\"c\" :[ ] } }\n\t");
    QTest::newRow("text after the end") << QByteArray("{\"a\":[1]} 1");
    QTest::newRow("comma before the end") << QByteArray("{\"a\":[1],}");
    QTest::newRow("unclosed after a list") << QByteArray("{\"a\":[1]");
    QTest::newRow("list not closed") << QByteArray("{\"a\":[1,{}");
}

void TestJsonView::streamLikeParse()
{
    QFETCH(QByteArray, text);
    QCOMPARE(compareStream(text), QString());
}

void TestJsonView::reusedNodes()
{
    // One node storage through texts large and small, valid and not: each reads as it would
    // fresh, nothing of the text before shows through, and the storage is the same throughout.
    jv::Document::Nodes nodes;
    QCOMPARE(compareParse(sample + QByteArray(), &nodes), QString());
    // Each repeat ends in a comma, so the final 0 is needed to close the list properly.
    const QByteArray large = "[" + QByteArray("{\"k\":[1,2,\"x\"]},").repeated(2000) + "0]";
    QCOMPARE(compareParse(large, &nodes), QString());
    // Taken after the largest text, so the smaller ones that follow have no reason to grow the
    // storage, and they may not shrink it either.
    const std::size_t capacity = nodes.capacity();
    // An object, its list and three elements are five values in each repeat, so 2000 repeats need
    // at least 10000 nodes. This makes sure that the storage really grew before it is watched.
    QVERIFY(capacity >= 2000 * 5);
    const auto* storage = nodes.data();
    // Refused texts stand between good ones, so a parse that stops half-way must neither lose the
    // storage nor leave nodes behind that the next text would show.
    const QList<QByteArray> texts = {"{}", "[1,2", "{\"a\":[true,{\"b\":null}]}", "x", "[]", sample, nested(1025),
                                     "{\"a\":1,\"a\":2}", nested(40)};
    for (const QByteArray& text : texts) {
        QCOMPARE(compareParse(text, &nodes), QString());
        QCOMPARE(nodes.capacity(), capacity);
        // Equal capacity alone could come from a new block of the same size; the address shows
        // that it is the same one.
        QCOMPARE(nodes.data(), storage);
    }
}

void TestJsonView::mutations()
{
    // Single-byte changes of a valid text: each is read, or refused, as QJsonDocument does.
    QVERIFY(compareParse(sample).isEmpty());
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray text = mutated(sample, rng);
        // The stream is tried only when the full parse agrees, so the message names the simpler of
        // the two when both differ.
        QString d = compareParse(text);
        if (d.isEmpty())
            d = compareStream(text);
        // The text is printed as hex because a changed byte may be a control character or break
        // the UTF-8.
        if (!d.isEmpty())
            QFAIL(qPrintable(d + u" for "_s + QString::fromLatin1(text.toHex())));
    }
}

void TestJsonView::lookups()
{
    const auto doc = jv::Document::parse(QByteArrayLiteral(
        "{\"a\":1,\"\\u0062\":\"x\",\"a\":2,\"\xd0\xaf\":true,\"s\":\"\xd0\x9f\\u0021\"}"));
    QVERIFY(doc);
    // The object and its values point into the document, so doc has to outlive them.
    const jv::Object o = doc->object();
    QCOMPARE(o.value("a"_L1).toInteger(), qint64(2)); // the last of duplicates
    QCOMPARE(o.value("b"_L1).toString(), u"x"_s); // an escaped key
    QCOMPARE(o.value(u"Я"_s).toBool(), true);
    // An absent key gives undefined and not null, which lets a reader tell it from a member
    // written as null.
    QVERIFY(o.value("c"_L1).isUndefined());
    QCOMPARE(o.value("s"_L1).toString(), u"П!"_s);
    QVERIFY(doc->object().value("b"_L1).textIs("x"_L1));

    // Keys compare as text: a Latin-1 key finds its UTF-8 spelling, and a key written with a
    // leading mark (which a text without escapes drops) is found by both lookups, the last of
    // such duplicates winning.
    const auto marked = jv::Document::parse(QByteArrayLiteral(
        "{\"k\":1,\"\xef\xbb\xbfk\":2,\"caf\xc3\xa9\":3,\"v\":\"\xef\xbb\xbfx\"}"));
    QVERIFY(marked);
    const jv::Object m = marked->object();
    // Both spellings come down to "k", so the marked one is a later duplicate and its 2 replaces
    // the 1.
    QCOMPARE(m.value("k"_L1).toInteger(), qint64(2));
    QCOMPARE(m.value(u"k"_s).toInteger(), qint64(2));
    // Here the letter é is the single byte e9, while the text holds it as c3 a9. The lookup has to
    // compare letters, since the bytes differ.
    QCOMPARE(m.value(QLatin1StringView("caf\xe9")).toInteger(), qint64(3));
    QCOMPARE(m.value(u"café"_s).toInteger(), qint64(3));
    QVERIFY(m.value("v"_L1).textIs("x"_L1));
    // Read as Latin-1, the three bytes of the mark are three letters of their own, so this asks
    // for four characters while the value holds one.
    QVERIFY(!m.value("v"_L1).textIs(QLatin1StringView("\xef\xbb\xbfx")));
}

// A text of two-byte letters is kept at its size, not at the size of its bytes.
void TestJsonView::textsHoldNoSpareRoom()
{
    // This text has 49 characters, 36 of them Cyrillic letters that take two bytes each in UTF-8,
    // so it is 85 bytes long. A string sized by its bytes would keep room for 36 characters too
    // many.
    const QString cyrillic = u"Здравствуйте! Можно записаться на завтра в 10:00?"_s;
    // Mixes characters of one to four bytes. The emoji is four bytes in UTF-8 and two units in a
    // QString, so neither a byte count nor a count of code points gives its size.
    const QString mixed = u"Салон «Ulvo» №7 — 😀 улица"_s;
    const auto doc = jv::Document::parse(QJsonDocument(QJsonObject{{u"c"_s, cyrillic}, {u"m"_s, mixed}}).toJson());
    QVERIFY(doc);
    for (const auto& [key, expected] : {std::pair{"c"_L1, cyrillic}, std::pair{"m"_L1, mixed}}) {
        const QString text = doc->object().value(key).toString();
        QCOMPARE(text, expected);
        // Up to 16 units of spare room are allowed, since the allocator may round up. That is well
        // below the 36 which sizing the first text by its bytes would leave.
        QVERIFY2(text.capacity() - text.size() <= 16, qPrintable(QString::number(text.capacity())));
    }
}

void TestJsonView::lookupsInAnyOrder_data()
{
    QTest::addColumn<QByteArray>("text");
    QByteArray many = "{", manyRepeated = "{";
    // The first text has forty different keys, k0 to k39. In the second the number wraps at 37, so
    // key0, key1 and key2 come again at the end with the values 37, 38 and 39, which must win over
    // 0, 1 and 2.
    for (int i = 0; i < 40; ++i) {
        many += (i ? "," : "") + "\"k"_ba + QByteArray::number(i) + "\":" + QByteArray::number(i);
        manyRepeated += (i ? "," : "") + "\"key"_ba + QByteArray::number(i % 37) + "\":" + QByteArray::number(i);
    }
    QTest::newRow("no duplicate") << QByteArray(R"({"a":1,"b":"x","ab":2,"":3,"c":null})");
    QTest::newRow("duplicate first") << QByteArray(R"({"a":1,"a":2,"b":3,"c":4})");
    QTest::newRow("duplicate last") << QByteArray(R"({"b":1,"c":2,"a":3,"a":4})");
    QTest::newRow("first and last") << QByteArray(R"({"a":1,"b":2,"c":3,"a":4})");
    QTest::newRow("empty key twice") << QByteArray(R"({"":1,"a":2,"":3})");
    QTest::newRow("escaped spelling") << QByteArray(R"({"k":1,"x":2,"\u006b":3})");
    QTest::newRow("marked spelling") << QByteArray("{\"\xef\xbb\xbfk\":1,\"k\":2,\"x\":3}");
    // The key "k" also stands in a neighbouring object. A lookup in "o" must find its own last
    // "k", the 3, and not run on into "p".
    QTest::newRow("inner duplicate") << QByteArray(R"({"o":{"k":1,"j":2,"k":3},"p":{"k":4}})");
    QTest::newRow("outer duplicate") << QByteArray(R"({"o":{"k":1},"p":2,"o":{"k":2,"j":[{"k":5,"k":6}]}})");
    QTest::newRow("in a list") << QByteArray(R"([{"a":1,"b":2},{"b":3,"a":4,"b":5},{}])");
    QTest::newRow("many keys") << many + "}";
    QTest::newRow("many keys, some twice") << manyRepeated + "}";
}

void TestJsonView::lookupsInAnyOrder()
{
    // Every object of the text is asked for each of its keys and for absent ones, in the order
    // they stand, in reverse and from the middle, twice through one object: each lookup finds
    // the member QJsonDocument keeps.
    QFETCH(QByteArray, text);
    const std::optional<jv::Document> doc = jv::Document::parse(text);
    QVERIFY(doc);
    const QJsonDocument tree = QJsonDocument::fromJson(text);
    // A std::function, because a lambda held by auto cannot call itself by name.
    std::function<void(const jv::Value&, const QJsonValue&, const QString&)> check;
    check = [&](const jv::Value& v, const QJsonValue& q, const QString& at) {
        if (v.isArray()) {
            qsizetype i = 0;
            for (const jv::Value e : v.toArray())
                check(e, q.toArray().at(i++), at + u"[]"_s);
            return;
        }
        if (!v.isObject())
            return;
        const QJsonObject qo = q.toObject();
        QStringList keys;
        // Steps through the nodes themselves, since members() leaves replaced duplicates out and
        // they are wanted here. The first key stands right after its object's node, with its value
        // behind it: for the object at node 0 they are nodes 1 and 2. after() jumps over a whole
        // value, nested ones included, and the object's "at" is where its nodes end.
        for (std::uint32_t k = v.index() + 1; k < doc->node(v.index()).at; k = doc->after(k + 1))
            keys.append(doc->string(k));
        QStringList order = keys;
        order += QStringList(keys.crbegin(), keys.crend());
        // For the keys a, b, c, d this adds c, d, a, b, so that a lookup has to wrap round from
        // the end to the start.
        order += keys.mid(keys.size() / 2) + keys.mid(0, keys.size() / 2);
        // These names are in some of the texts and not in others: "k1" is a key of the forty,
        // "key36" stands once among the repeated ones. Absent keys asked in between must not upset
        // the lookups after them.
        order += {u"zz"_s, u"a"_s, u"k1"_s, u""_s, u"key36"_s, u"k"_s};
        // One object serves the whole sequence, so whatever it carried from one lookup to the next
        // would be put to the test; a new object per key would hide that.
        const jv::Object o = v.toObject();
        for (const QString& key : std::as_const(order)) {
            const jv::Value found = o.value(QLatin1StringView(key.toLatin1()));
            const QString where = at + u"."_s + key;
            // A failed QCOMPARE leaves only this lambda, not the test, so other branches may still
            // be checked and report further differences.
            QCOMPARE(found.isUndefined(), !qo.contains(key));
            QCOMPARE(difference(found, qo.value(key), where), QString());
            // Equal indexes mean the very same node, which is stricter than equal values when
            // duplicates carry the same number.
            QCOMPARE(o.value(key).index(), found.index());
            if (found.isObject() || found.isArray())
                check(found, qo.value(key), where);
        }
    };
    check(jv::Value(&*doc, 0), tree.isObject() ? QJsonValue(tree.object()) : QJsonValue(tree.array()), u"$"_s);
}

void TestJsonView::recordsLikeTree_data()
{
    // Every key a state record reads, with values of every kind: the record is the same through
    // both objects, or both fail.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("text");
    // Each record type with the keys it reads. A key added to a record belongs here too, or its
    // two ways of reading are not compared.
    const QList<std::pair<QString, QList<QByteArray>>> records = {
        {u"Industry"_s, {"id", "title", "icon", "words", "categories"}},
        {u"Service"_s,
         {"id", "title", "duration", "price", "hourly", "minMinutes", "stepMinutes", "maxMinutes", "industry"}},
        {u"Salon"_s, {"id", "name", "schedule", "industry", "category", "city", "district", "address", "description",
                      "socials", "rating", "phone", "latitude", "longitude", "serviceIds", "priceOverrides", "photos",
                      "logo", "togetherServices", "networkId", "closedAt", "visibility", "listed", "verified", "solo"}},
        {u"Worker"_s, {"id", "name", "phone", "services", "providerId", "salonRole", "experience", "avatar", "photos",
                       "payPercent", "payFixed"}},
        {u"Booking"_s, {"id", "providerId", "clientName", "clientPhone", "serviceIds", "serviceId", "startAt", "status",
                        "worker", "rentalMinutes", "actualStartAt", "actualEndAt", "paidAmount", "promo", "prepayment",
                        "reviewable", "clientLate", "askAgainAt", "bookedByPlace", "groupId"}},
        {u"Review"_s, {"id", "providerId", "appointmentId", "workerId", "photos", "clientName", "stars", "comment",
                       "createdAt"}},
        {u"ChatMessage"_s, {"id", "editedAt", "pinnedAt", "senderRole", "mine", "clientPhone", "clientName", "text",
                            "time", "photo", "receipt"}},
        {u"Payroll"_s, {"id", "providerId", "workerId", "period", "revenue", "completedBookings", "percent", "fixed",
                        "bonus", "penalty", "payout", "comment", "createdAt"}},
    };
    // One value of every kind, then those near an edge: 3000000000 is beyond a 32-bit integer,
    // 9223372036854775808 is one beyond a 64-bit one, and the last text ends in half of a
    // surrogate pair. Words such as "director" or "canceled", and the date, let fields that expect
    // such a text get past their first check.
    const QList<QByteArray> values = {
        "null", "true", "false", "0", "-0", "7", "1500.7", "-1500.7", "1e300", "-1e300", "9007199254740993",
        "9223372036854775808", "3000000000", "\"\"", "\"text\"", "\"2025-03-05T06:00:00Z\"", "\"director\"",
        "\"canceled\"", "\"client\"", "\"hidden\"", "\"dental\"", "\"svc-1\"", "[]", "[\"svc-1\",2,\"a\"]",
        "[\"a\",\"b\"]", "{}", "{\"amount\":1500.9,\"open\":\"10:00\",\"mon\":{\"open\":\"9\"},\"svc-1\":5.5}",
        "{\"instagram\":\"x\",\"n\":12,\"f\":1.5,\"z\":null,\"l\":[1,{\"a\":2}],\"e\":\"\"}",
        "\"\\u0041\\ud83d\"",
    };
    // Every key meets every value, including kinds it was never meant for, because failing alike
    // matters as much as reading alike.
    for (const auto& [record, keys] : records) {
        for (const QByteArray& key : keys) {
            for (const QByteArray& value : values) {
                // An id first so that the other keys are read; then the key under test, which may
                // replace the id (the last duplicate wins).
                const QByteArray text = "{\"id\":\"x-1\",\"" + key + "\":" + value + "}";
                QTest::addRow("%s %s=%s", qPrintable(record), key.constData(), value.constData()) << record << text;
            }
        }
    }
}

void TestJsonView::recordsLikeTree()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, text);
    const ReadContext ctx{industries, readingTime};
    // A salon is read against a catalogue. The single entry svc-1 appears in several of the values
    // next to ids the catalogue does not hold, so both a known and an unknown service are met.
    QHash<QString, Service> catalogue;
    catalogue.insert(u"svc-1"_s, Service::fromJson(QJsonObject{{u"id"_s, u"svc-1"_s}, {u"price"_s, 100}}, ctx));
    QString d;
    // The lambdas take auto because compareRecord() calls them with two types of object. A record
    // added to the table needs a branch here, since an unmatched name would leave d empty.
    if (record == "Industry"_L1)
        d = compareRecord(text, [](const auto& o) { return Industry::fromJson(o); });
    else if (record == "Service"_L1)
        d = compareRecord(text, [&](const auto& o) { return Service::fromJson(o, ctx); });
    else if (record == "Salon"_L1)
        d = compareRecord(text, [&](const auto& o) { return Salon::fromJson(o, catalogue, ctx); });
    else if (record == "Worker"_L1)
        d = compareRecord(text, [&](const auto& o) { return Worker::fromJson(o, ctx); });
    else if (record == "Booking"_L1)
        d = compareRecord(text, [&](const auto& o) { return Booking::fromJson(o, ctx); });
    else if (record == "Review"_L1)
        d = compareRecord(text, [&](const auto& o) { return Review::fromJson(o, ctx); });
    else if (record == "ChatMessage"_L1)
        d = compareRecord(text, [&](const auto& o) { return ChatMessage::fromJson(o, ctx); });
    else if (record == "Payroll"_L1)
        d = compareRecord(text, [&](const auto& o) { return Payroll::fromJson(o, ctx); });
    QCOMPARE(d, QString());
}

void TestJsonView::generatedState()
{
    const QByteArray bytes = makeState(StateSizes::quick());
    const StateRead tree = readTree(bytes, industries);
    const StateRead view = readStateBytes(bytes, industries, readingTime);
    // These two checks come before the comparison so that two failed or empty states cannot pass
    // as equal.
    QVERIFY(!view.failed);
    QVERIFY(view.chats && !view.chats->isEmpty());
    compareStates(view, tree);
}

void TestJsonView::trickyStates_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not json") << QByteArray("{\"services\":[");
    QTest::newRow("not an object") << QByteArray("[{\"services\":[]}]");
    // No list reads "x", yet a bad value in it has to count just as it does for a parser that goes
    // through the whole text. The services already read must not be handed out as a good state.
    QTest::newRow("number out of range anywhere") << QByteArray("{\"services\":[{\"id\":\"s\"}],\"x\":1e400}");
    QTest::newRow("invalid utf-8 anywhere") << QByteArray("{\"services\":[{\"id\":\"s\"}],\"x\":\"\xc0\xaf\"}");
    // Providers and payrolls stand before the services they may refer to. The overrides give "s"
    // twice, where -0 is the last, and two services share the id "s".
    QTest::newRow("lists in another order")
        << QByteArray("{\"payrolls\":[{\"id\":\"p\",\"revenue\":1500.7}],\"providers\":[{\"id\":\"a\","
                      "\"serviceIds\":[\"s\",\"t\"],\"priceOverrides\":{\"s\":9007199254740993,\"s\":-0}}],"
                      "\"services\":[{\"id\":\"s\",\"price\":1e18},{\"id\":\"t\"},{\"id\":\"s\",\"title\":\"again\"}]}");
    // The second booking has a number for its id. The lists before bookings are whole by then and
    // ratings comes after, so the row shows where a state read in part ends.
    QTest::newRow("failing part-way") << QByteArray(
        "{\"services\":[{\"id\":\"s\"}],\"providers\":[{\"id\":\"a\"}],\"workers\":[{\"id\":\"w\"}],"
        "\"bookings\":[{\"id\":\"b\"},{\"id\":5}],\"ratings\":[{\"id\":\"r\"}]}");
    QTest::newRow("a list of another kind") << QByteArray("{\"services\":[{\"id\":\"s\"}],\"providers\":{}}");
    QTest::newRow("an element of another kind") << QByteArray("{\"services\":[{\"id\":\"s\"},[]]}");
    // The first bookings list is faulty but is replaced by the second, so its fault must not
    // count. The status spells its first letter as an escape and still has to be recognised.
    QTest::newRow("duplicate lists") << QByteArray(
        "{\"services\":[{\"id\":\"s\"}],\"services\":[{\"id\":\"t\",\"duration\":90.9}],\"bookings\":[1],"
        "\"bookings\":[{\"id\":\"b\",\"status\":\"\\u0063anceled\"}]}");
    // The industry "cars" is not built in; it arrives in this very reply, and the service and the
    // provider have to find it there.
    QTest::newRow("industries") << QByteArray(
        "{\"industries\":[{\"id\":\"cars\",\"title\":\"Авто\",\"words\":{\"place\":\"сервис\"}}],"
        "\"services\":[{\"id\":\"s\",\"industry\":\"cars\"}],\"providers\":[{\"id\":\"p\",\"industry\":\"cars\"}]}");
    QTest::newRow("chats") << QByteArray(
        "{\"services\":[],\"providers\":[],\"workers\":[],\"bookings\":[],\"ratings\":[],\"payrolls\":[],"
        "\"chats\":{\"p-2\":[{\"id\":\"m1\",\"time\":\"2025-03-05T06:00:00Z\",\"receipt\":{\"amount\":1e2}}],"
        "\"p-1\":[],\"p-2\":[{\"id\":\"m2\",\"editedAt\":5}],\"\\u0070-3\":[{\"text\":\"\\ud83d\\ude00\"}]}}");
    QTest::newRow("a chat of another kind") << QByteArray(
        "{\"services\":[],\"providers\":[],\"workers\":[],\"bookings\":[],\"ratings\":[],\"payrolls\":[],"
        "\"chats\":{\"p-1\":{}}}");
    // Null is tried for every list by itself, since it may be treated unlike both an absent member
    // and an empty list.
    QTest::newRow("nulls for lists") << QByteArray(
        "{\"services\":null,\"providers\":null,\"workers\":null,\"bookings\":null,\"ratings\":null,"
        "\"payrolls\":null,\"chats\":null}");
    QTest::newRow("empty lists") << QByteArray(
        "{\"industries\":[],\"services\":[],\"providers\":[],\"workers\":[],\"bookings\":[],\"ratings\":[],"
        "\"payrolls\":[],\"chats\":{}}");
    QTest::newRow("empty object") << QByteArray("{}");
    // The names of known lists inside unknown members mean nothing; they count only at the top of
    // the state.
    QTest::newRow("only unknown members") << QByteArray("{\"x\":[{\"bookings\":[1]}],\"y\":{\"workers\":5}}");
    // Members in the reverse of the reading order, so that every list stands before the ones it
    // is read after.
    const QByteArray reversed =
        "{\"chats\":{\"p\":[{\"id\":\"m\",\"text\":\"hi\"}]},\"payrolls\":[{\"id\":\"pay\",\"revenue\":5}],"
        "\"ratings\":[{\"id\":\"r\",\"stars\":4}],\"bookings\":[{\"id\":\"b\",\"serviceIds\":[\"s\"]}],"
        "\"workers\":[{\"id\":\"w\",\"services\":[\"s\"]}],\"providers\":[{\"id\":\"p\",\"industry\":\"cars\","
        "\"serviceIds\":[\"s\"]}],\"services\":[{\"id\":\"s\",\"industry\":\"cars\",\"price\":9}],"
        "\"industries\":[{\"id\":\"cars\",\"title\":\"Авто\"}]}";
    QTest::newRow("members in reverse order") << reversed;
    // A shape fault in each list, in that order: the lists before it in the reading order are
    // kept, whichever stands first in the reply.
    const QList<std::pair<const char*, QByteArray>> faults = {
        {"industries", "\"industries\":[{\"id\":\"cars\"},7]"},
        {"services", "\"services\":[{\"id\":5}]"},
        {"providers", "\"providers\":{\"id\":\"p\"}"},
        {"workers", "\"workers\":[{\"id\":\"w\"},[]]"},
        {"bookings", "\"bookings\":[{\"id\":\"b\",\"startAt\":5}]"},
        {"ratings", "\"ratings\":\"none\""},
        {"payrolls", "\"payrolls\":[null]"},
        {"chats", "\"chats\":{\"p\":[{\"id\":\"m\"}],\"q\":[{\"id\":\"n\",\"text\":7}]}"},
        {"chats of another kind", "\"chats\":[]"},
        {"a chat of another kind", "\"chats\":{\"p\":5}"},
    };
    for (const auto& [list, fault] : faults) {
        // The opening brace of the reversed state is cut off, so the fault can stand before its
        // members. That state has every one of the lists, so here a good member of the same key
        // follows the faulty one and replaces it.
        QTest::addRow("a fault in %s, first", list) << "{" + fault + "," + reversed.mid(1);
        // With the closing brace cut off instead, the fault comes last. It is now the member that
        // stands, and it replaces the good one read before it.
        QTest::addRow("a fault in %s, last", list) << reversed.chopped(1) + "," + fault + "}";
        // A later member of the same key stands instead of a faulty one.
        QTest::addRow("a fault in %s, replaced", list) << "{" + fault + "," + reversed.mid(1).chopped(1) + "," +
                                                              reversed.mid(1).chopped(1) + "}";
    }
    // Services come before bookings in the reading order, so their fault is the one that decides,
    // although bookings stand first in the text.
    QTest::newRow("two faults, the later list first") << QByteArray(
        "{\"bookings\":[{\"id\":5}],\"workers\":[{\"id\":\"w\"}],\"services\":[7],\"providers\":[{\"id\":\"p\"}]}");
    // By this point each list has been met and may already be turned into records. The broken list
    // in "x" still makes the whole reply fail, as it does in readTree().
    QTest::newRow("a json fault after the lists") << reversed.chopped(1) + ",\"x\":[1,]}";
    QTest::newRow("a json fault after the end") << reversed + "]";
    QTest::newRow("a json fault in a later element") << QByteArray(
        "{\"services\":[{\"id\":\"s\"}],\"bookings\":[{\"id\":\"b\"},{\"id\":\"c\"}\"x\"]}");
    // The 5 is a shape fault, which would keep the services, but the comma further on breaks the
    // JSON, which keeps nothing. The rest of the text must therefore be checked even after a shape
    // fault.
    QTest::newRow("a json fault after a shape fault") << QByteArray(
        "{\"services\":[{\"id\":\"s\"}],\"bookings\":[5,{\"id\":\"c\",}]}");
    QTest::newRow("a json fault in a skipped member") << QByteArray(
        "{\"services\":[{\"id\":\"s\"}],\"x\":{\"y\":[tru]}}");
    QTest::newRow("duplicate place ids") << QByteArray(
        "{\"chats\":{\"p-2\":[{\"id\":\"m1\"}],\"p-1\":[{\"id\":\"m2\"}],\"p\\u002d2\":[{\"id\":\"m3\"},"
        "{\"id\":\"m4\"}],\"p-1\":[],\"a\":[{\"id\":\"m5\"}]}}");
    // The faulty chat of "p" is replaced further on, so a fault in a chat cannot be final until
    // all the chats have been seen. The row with a good chat replaced by a faulty one is the
    // reverse.
    QTest::newRow("a faulty chat replaced") << QByteArray(
        "{\"chats\":{\"p\":[5],\"q\":[{\"id\":\"m\"}],\"p\":[{\"id\":\"n\"}]}}");
    QTest::newRow("a null chat") << QByteArray("{\"chats\":{\"p\":null,\"q\":[]}}");
    QTest::newRow("null chats") << QByteArray("{\"chats\":null,\"workers\":null}");
    QTest::newRow("a good chat replaced by a faulty one") << QByteArray(
        "{\"chats\":{\"p\":[{\"id\":\"n\"}],\"p\":{}}}");
    // The second "chats" replaces the first as a whole; the two are not merged, so the place "p"
    // is gone.
    QTest::newRow("chats twice") << QByteArray(
        "{\"chats\":{\"p\":[{\"id\":\"n\"}]},\"workers\":[],\"chats\":{\"q\":[{\"id\":\"m\"}]}}");
    // Names are compared after their escapes are resolved, and exactly: the first two are bookings
    // and workers, while a capital letter or a space at the end makes an unknown member whose
    // faulty content does not matter.
    QTest::newRow("escaped member keys") << QByteArray(
        "{\"\\u0062ookings\":[{\"id\":\"b\"}],\"work\\u0065rs\":[{\"id\":\"w\"}],\"Bookings\":[5],"
        "\"services \":[5]}");
    // Shared texts past the pool's first size, alike up to and beyond the length kept beside
    // them: names of one length that differ in their last letter, Cyrillic or escaped, long and
    // short, and lists of such ids.
    QByteArray many = "{\"bookings\":[";
    for (int i = 0; i < 1500; ++i) {
        // The numbers repeat after 700, so names come back and can be shared, and padding to three
        // digits keeps them at one length. The last digit alone gives ten place ids, p-0 to p-9.
        const QByteArray n = QByteArray::number(i % 700).rightJustified(3, '0');
        const QByteArray tail = n.right(1);
        // The worker's name is up to 39 letters w and a digit, so its length runs from 1 to 40 and
        // crosses from short to long texts.
        many += QByteArray(i ? "," : "") + "{\"id\":\"b" + QByteArray::number(i) + "\",\"clientName\":\"Айгерим " + n +
                "\",\"clientPhone\":\"+996 700 100 100 100 100 " + n + "\",\"providerId\":\"p\\u002d" + tail +
                "\",\"worker\":\"" + QByteArray(i % 40, 'w') + tail + "\",\"serviceIds\":[\"svc-" + n +
                "\",\"a long service id that does not fit " + tail + "\"]}";
    }
    QTest::newRow("many shared texts") << many + "]}";
    // An element as deep as a parse takes, and one level deeper.
    const auto deep = [](int levels) {
        return "{\"bookings\":[{\"id\":\"b\",\"x\":" + QByteArray(levels, '[') + QByteArray(levels, ']') + "}]}";
    };
    // The state, its list and the booking are three levels, so 1021 brackets make 1024, the
    // deepest that a parse takes. An element read by itself must still count the levels around it.
    QTest::newRow("deepest element") << deep(1021);
    QTest::newRow("element too deep") << deep(1022);
    // A message lies one level deeper than a booking: state, chats, list and message are four, so
    // 1020 brackets reach 1024 and 1021 go past it.
    QTest::newRow("deepest chat message") << "{\"chats\":{\"p\":[{\"x\":" + QByteArray(1020, '[') +
                                                  QByteArray(1020, ']') + "}]}}";
    QTest::newRow("chat message too deep") << "{\"chats\":{\"p\":[{\"x\":" + QByteArray(1021, '[') +
                                                   QByteArray(1021, ']') + "}]}}";
}

void TestJsonView::trickyStates()
{
    QFETCH(QByteArray, text);
    // The rows do not say what should come out. The tree reader gives the answer for good and bad
    // texts alike, so a row can be added without writing down its result.
    compareStates(readStateBytes(text, industries, readingTime), readTree(text, industries));
}

void TestJsonView::stateMutations()
{
    // Single-byte changes and cuts of a small state with every list, read after the state itself
    // (so that its records may be taken over) and afresh: always what the tree reader gives.
    const QByteArray state =
        "{\"workers\":[{\"id\":\"w\",\"name\":\"Ася\",\"services\":[\"s\",\"t\"],\"payPercent\":40.5}],"
        "\"industries\":[{\"id\":\"cars\",\"title\":\"Авто\",\"categories\":[\"a\"]}],"
        "\"bookings\":[{\"id\":\"b1\",\"providerId\":\"p\",\"startAt\":\"2025-03-05T06:00:00Z\",\"status\":\"done\"},"
        "{\"id\":\"b2\",\"serviceIds\":[\"s\"],\"paidAmount\":1500.5}],"
        "\"services\":[{\"id\":\"s\",\"price\":100,\"industry\":\"cars\"},{\"id\":\"t\",\"duration\":30}],"
        "\"chats\":{\"p\":[{\"id\":\"m1\",\"text\":\"\\u0041\",\"time\":\"2025-03-05T06:00:00Z\"}],\"q\":[]},"
        "\"providers\":[{\"id\":\"p\",\"serviceIds\":[\"s\"],\"priceOverrides\":{\"s\":90},\"rating\":4.5}],"
        "\"ratings\":[{\"id\":\"r\",\"stars\":5,\"createdAt\":\"2025-03-01T06:00:00Z\"}],"
        "\"payrolls\":[{\"id\":\"pay\",\"revenue\":10,\"period\":\"2025-03\"}]}";
    // Read once from the unchanged text; its memo is passed to the reads below. As they all start
    // from this same memo, one changed text cannot influence the next.
    const StateRead first = readStateBytes(state, industries, readingTime);
    QVERIFY(!first.failed);
    // A state with empty lists would leave few records to take over, and the reads with a memo
    // would then show little.
    QVERIFY(first.industries && !first.chats->isEmpty() && !first.payrolls->isEmpty());
    QRandomGenerator rng(11);
    int failed = 0;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray text = mutated(state, rng);
        const StateRead tree = readTree(text, industries);
        failed += tree.failed;
        // A record taken over from the memo although its text has changed would show here as a
        // difference from the tree. The next line reads the same text without a memo, so a failure
        // in both points at the reading and a failure in the first alone at the reuse.
        compareStates(readStateBytes(text, industries, readingTime, first.memo), tree);
        compareStates(readStateBytes(text, industries, readingTime), tree);
        // compareStates() reports through Qt Test and returns nothing, so the loop has to ask
        // whether it failed. Stopping at once keeps the failing text next to its message.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(u"for "_s + QString::fromUtf8(text)));
    }
    // Most changes break the text, but not all.
    QVERIFY(failed > 300 && failed < 2900);
}

QTEST_GUILESS_MAIN(TestJsonView)
#include "test_json_view.moc"
