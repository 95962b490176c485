/*
 * Exercises the Prefs interface through its in-memory and SQLite implementations: every kind of
 * value, overwriting, removal, awkward keys, large texts, failures and a killed writer. Tests
 * reach a store through make, openHolding or SqlitePrefs::open, and judge it through its own
 * getters (holds, absent); the tests of texts in slices also look at the file over a raw SQLite
 * connection (storedForm), so that leftovers the getters would hide still show. All of them share
 * m_dir, which init replaces and cleanup deletes around each run, so fixed file names can repeat
 * between tests. The same executable also serves as the process that the crash test starts and
 * kills.
 */
#include "core/prefs.h"
#include "support/side_sql.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>

#include <chrono>
#include <cstdio>
#include <functional>
#include <cstring>
#include <thread>

using PrefsWrite = std::function<bool(Prefs&)>;
// The macro specialises a global template, so it has to stand here, before the anonymous namespace
// opens. It lets a function travel through a QTest data column.
Q_DECLARE_METATYPE(PrefsWrite)

using namespace Qt::StringLiterals;

namespace {

// Names the implementation a data row runs against; make turns it into a store.
enum class Impl { Memory, Sqlite };

// Both keys are used by the child process and by the test that kills it. They are one executable,
// so the two sides cannot disagree about them.
const QString kQueueKey = u"ulvo.pendingBookings"_s;
const QString kCounterKey = u"ulvo.writerRounds"_s;

// A list of JSON bookings of about `bytes` characters, different for each seed.
QStringList bookingList(int seed, int bytes)
{
    // Whole items are added until their total length reaches the wanted size, so the list
    // overshoots by less than one item, and a size of 0 gives an empty list. Length is counted in
    // QString characters, not UTF-8 bytes.
    QStringList list;
    qsizetype size = 0;
    for (int i = 0; size < bytes; ++i) {
        // The id carries both seed and index, so no item of one seed equals an item of another.
        // The other fields wrap round: the day runs 01 to 28 and then starts again (i = 27 gives
        // 28, i = 28 gives 01), which keeps every date valid, and the comment is 200 to 249
        // characters long.
        const QString item = QString::fromUtf8(
            QJsonDocument(QJsonObject{
                              {u"id"_s, u"local-%1-%2"_s.arg(seed).arg(i)},
                              {u"salonId"_s, u"s%1"_s.arg((seed * 31 + i) % 97)},
                              {u"startsAt"_s, u"2025-03-%1T10:00:00Z"_s.arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                              {u"comment"_s, QString(200 + (seed + i) % 50, QChar(u'a' + (seed + i) % 26))},
                              {u"note"_s, QStringLiteral(u"Стрижка «%1»").arg(seed)},
                          })
                .toJson(QJsonDocument::Compact));
        size += item.size();
        list.append(item);
    }
    return list;
}

// `size` bytes of JSON-like text, different at every offset so that a slice out of place shows.
QByteArray patterned(qsizetype size, char tag)
{
    // Pieces of tag, running number and comma are joined and then cut to size: patterned(7, 'n')
    // collects "n0,n1,n2," and returns "n0,n1,n". Size 0 gives an empty text. Different tags make
    // an old and a new text differ from their first byte.
    QByteArray bytes;
    // The loop stops only after passing size, so the spare bytes take the overshoot of the last
    // piece without a reallocation.
    bytes.reserve(size + 16);
    for (qint64 i = 0; bytes.size() < size; ++i)
        bytes += tag + QByteArray::number(i) + ',';
    bytes.truncate(size);
    return bytes;
}

// A text stored as a version before slices stored it: one row in a file without the slices table.
bool writeOldRow(const QString& path, const QString& key, const QByteArray& utf8)
{
    // Connection names are shared by the whole process, so this helper and storedForm each use one
    // of their own.
    const QString name = u"ulvo.test.old"_s;
    bool ok = false;
    {
        // The handle and the query live in an inner block because removeDatabase warns while
        // either still exists, and init turns every warning into a test failure.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // The order matters to SQLite: the page size takes effect only while the file is still
            // empty, and it can no longer change once the journal is in WAL mode. The chain stops
            // at the first failure and leaves ok false.
            ok = q.exec(u"PRAGMA page_size=65536"_s) && q.exec(u"PRAGMA journal_mode=WAL"_s) &&
                 q.exec(u"CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"_s) &&
                 q.prepare(u"INSERT INTO prefs (key, kind, value) VALUES (?, 1, ?)"_s);
            q.addBindValue(key);
            // A QByteArray is bound as a BLOB, and the value column declares no type, so the bytes
            // are stored as they are.
            q.addBindValue(utf8);
            ok = ok && q.exec();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// What a file holds of a key: its row's kind and value (a text's length in bytes), and its slices.
struct Stored {
    int kind = 0; // 0: no row
    // For a text, in one row or in slices, this is its length in bytes; for a whole number it is
    // the number itself.
    qint64 value = 0;
    // storedForm sets this to -1 when the slice numbers do not run from 0 without a gap, which no
    // expected value can equal.
    qint64 slices = 0;
    qint64 sliceBytes = 0;
    static Stored of(const QByteArray& text)
    {
        // The form a text must take for its length. Exactly sliceBytes still fits in one row of
        // kind 1 with no slices; one byte more makes it kind 4 with two slices, the second holding
        // a single byte. The row's value is the full length either way.
        const bool sliced = text.size() > SqlitePrefs::sliceBytes;
        // Rounds up, so a partly filled last slice counts: 2 * sliceBytes gives 2, and 5 *
        // sliceBytes + 7 gives 6.
        const qint64 count = sliced ? (text.size() + SqlitePrefs::sliceBytes - 1) / SqlitePrefs::sliceBytes : 0;
        return {sliced ? 4 : 1, text.size(), count, sliced ? text.size() : 0};
    }
    // QCOMPARE needs this; the comparison covers all four fields, so one stray slice is enough to
    // fail a test.
    bool operator==(const Stored&) const = default;
};

// QCOMPARE finds this overload by argument type and prints its result on a mismatch. QTest frees
// the string with delete[], hence qstrdup.
char* toString(const Stored& s)
{
    return qstrdup(QByteArray("kind %1, value %2, %3 slices of %4 bytes")
                       .replace("%1", QByteArray::number(s.kind))
                       .replace("%2", QByteArray::number(s.value))
                       .replace("%3", QByteArray::number(s.slices))
                       .replace("%4", QByteArray::number(s.sliceBytes)));
}

// Reads the file over a connection of its own, past everything SqlitePrefs does, so it shows what
// is really stored. A file that does not open or a key without a row gives kind 0, and where there
// is no slices table the slice counts stay 0.
Stored storedForm(const QString& path, const QString& key)
{
    const QString name = u"ulvo.test.checker"_s;
    Stored stored;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // SQLite's length() counts characters for a TEXT and bytes for a BLOB, so the cast
            // makes the length a byte count however the value was stored: "«" counts as 2, not 1.
            // Rows of other kinds hold a number, which is taken as it is.
            q.prepare(u"SELECT kind, CASE kind WHEN 1 THEN length(CAST(value AS BLOB)) ELSE value END "
                      "FROM prefs WHERE key = ?"_s);
            q.addBindValue(key);
            if (q.exec() && q.next())
                stored = {q.value(0).toInt(), q.value(1).toLongLong(), 0, 0};
            // Slices of any key: none may be left over.
            if (q.exec(u"SELECT count(*), coalesce(sum(length(bytes)), 0), coalesce(max(n) + 1, 0) FROM slices"_s) &&
                q.next()) {
                stored.slices = q.value(0).toLongLong();
                stored.sliceBytes = q.value(1).toLongLong();
                // Numbering starts at 0, so the highest number plus one must equal the count.
                // Slices 0, 1, 2 give 3 and 3; a gap such as 0, 1, 3 gives 4 against 3, and two
                // keys with two slices each give 2 against 4. An empty table gives 0 for both
                // through coalesce.
                if (q.value(2).toLongLong() != stored.slices)
                    stored.slices = -1;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return stored;
}

// The writer the crash test kills: alternates kQueueKey between two lists as fast as it can and
// says "wrote" after its first write.
int runChildWriter(const QString& path)
{
    // Returns only on failure: 2 when the file does not open, 3 when a write is refused.
    // survivesKilledWriter prints that code if the child ends before it was killed.
    const auto prefs = SqlitePrefs::open(path);
    if (!prefs)
        return 2;
    // Seeds and sizes must match the two lists in survivesKilledWriter, which compares what it
    // finds with its own copies.
    const QStringList lists[2] = {bookingList(1, 200'000), bookingList(2, 200'000)};
    // Counting goes on from the stored number, so the counter keeps growing from one child to the
    // next, and the parent can tell that each child wrote.
    qint64 round = prefs->whole(kCounterKey).value_or(0);
    for (int i = 0;; ++i) {
        // The list goes first and the counter second, so the counter never runs ahead of the lists
        // written. A kill between the two leaves a new list with the old count, which the parent
        // accepts.
        if (!prefs->setTextList(kQueueKey, lists[i % 2]) || !prefs->setWhole(kCounterKey, ++round))
            return 3;
        if (i == 0) {
            // By now one list and one count are stored, so from this line on the parent may kill
            // the process at any moment. Output to a pipe is buffered, so without the flush the
            // parent would wait for a line that never leaves this process.
            std::fputs("wrote\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

// QTest calls the private slots by name through the meta-object: a slot ending in _data fills the
// table, and the slot of the same name then runs once for each row. Everything above the slots is
// helper code that QTest does not call.
class TestPrefs : public QObject {
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;

    // Gives null when the SQLite file does not open, so callers check the result first. For SQLite
    // the path is the same within one test, so a test can reach the file behind the store by that
    // name, as updateText does.
    std::unique_ptr<Prefs> make(Impl impl)
    {
        if (impl == Impl::Memory)
            return std::make_unique<MemoryPrefs>();
        return SqlitePrefs::open(m_dir->filePath(u"prefs.sqlite3"_s));
    }

    // The data of tests that need no column but the implementation.
    static void addImpls()
    {
        QTest::addColumn<Impl>("impl");
        QTest::addRow("memory") << Impl::Memory;
        QTest::addRow("sqlite") << Impl::Sqlite;
    }

    // One row per implementation and case: "<impl> <case>".
    template <typename... Values>
    static void addRows(const char* name, const Values&... values)
    {
        // The caller declares the columns first, impl before the others, since values are appended
        // in column order. addRows("zero", QVariant(qint64(0))) makes the rows "memory zero" and
        // "sqlite zero".
        for (const auto& [impl, implName] : {std::pair(Impl::Memory, "memory"), std::pair(Impl::Sqlite, "sqlite")}) {
            QTestData& row = QTest::addRow("%s %s", implName, name) << impl;
            ((row << values), ...);
        }
    }

    // Checks that key holds exactly value (a QString, QStringList or qint64) and nothing of the
    // other kinds.
    static bool holds(const Prefs& prefs, const QString& key, const QVariant& value)
    {
        // The QVariant's type picks the one getter that must answer; the other two must give
        // nullopt. The type has to match exactly: a plain int is none of the three, so callers
        // write qint64(3).
        const bool isText = value.typeId() == QMetaType::QString;
        const bool isList = value.typeId() == QMetaType::QStringList;
        const bool isWhole = value.typeId() == QMetaType::LongLong;
        // QVERIFY and QCOMPARE leave the enclosing function with a bare return, which a function
        // returning bool cannot do. The lambda takes that return, and the verdict is then read
        // from QTest's own state.
        [&] {
            QVERIFY(prefs.contains(key));
            QCOMPARE(prefs.text(key).has_value(), isText);
            QCOMPARE(prefs.textList(key).has_value(), isList);
            QCOMPARE(prefs.whole(key).has_value(), isWhole);
            if (isText)
                QCOMPARE(*prefs.text(key), value.toString());
            if (isList)
                QCOMPARE(*prefs.textList(key), value.toStringList());
            if (isWhole)
                QCOMPARE(*prefs.whole(key), value.toLongLong());
        }();
        return !QTest::currentTestFailed();
    }

    // contains and the three getters must agree that nothing is there, so a row that merely has an
    // unexpected kind is caught too. The lambda is there for the same reason as in holds.
    static bool absent(const Prefs& prefs, const QString& key)
    {
        [&] {
            QVERIFY(!prefs.contains(key));
            QVERIFY(!prefs.text(key));
            QVERIFY(!prefs.textList(key));
            QVERIFY(!prefs.whole(key));
        }();
        return !QTest::currentTestFailed();
    }

    // The prefs of m_dir with the state cache kept apart, holding `text` in the form `before` names
    // ("old row": as an older version stored it; "": nothing).
    std::unique_ptr<SqlitePrefs> openHolding(const QString& before, const QByteArray& text)
    {
        // The order of the steps decides what is tested. The old row has to be in the "-bulk" file
        // before SqlitePrefs first uses it, and keepApart has to come before the write, or the
        // text would land in the main database. Null means that some step failed.
        const QString key = u"ulvo.stateCache"_s;
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        if (before == u"old row" && !writeOldRow(path + u"-bulk"_s, key, text))
            return nullptr;
        auto prefs = SqlitePrefs::open(path);
        if (!prefs || !prefs->keepApart({key}))
            return nullptr;
        if (!before.isEmpty() && before != u"old row" && !prefs->setTextUtf8(key, text))
            return nullptr;
        // Comparing an optional with a value treats nullopt as different, so a missing text fails
        // here as well. For "old row" this is also the first read through SqlitePrefs, with the
        // text still in its single row.
        if (!before.isEmpty() && prefs->textUtf8(key) != text)
            return nullptr;
        return prefs;
    }

    // The writing counterpart of holds: the QVariant's type picks the setter. A null QString still
    // has the type QString and goes to setText; an unsupported type gives false and fails the
    // caller's check.
    static bool put(Prefs& prefs, const QString& key, const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::QString: return prefs.setText(key, value.toString());
        case QMetaType::QStringList: return prefs.setTextList(key, value.toStringList());
        case QMetaType::LongLong: return prefs.setWhole(key, value.toLongLong());
        default: return false;
        }
    }

private Q_SLOTS:
    void init()
    {
        // A new folder for each row, so no database, log file or "-bulk" file carries over from
        // one run to the next.
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // Catches, among others, connections removed while still in use.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
    }

    void cleanup()
    {
        // Deleting the object removes the folder with its files. The test's own connections are
        // closed by then, since they are locals of a function that has already returned.
        delete m_dir;
        m_dir = nullptr;
    }

    void kinds_data()
    {
        QTest::addColumn<Impl>("impl");
        QTest::addColumn<QVariant>("value");

        addRows("text", QVariant(u"ru"_s));
        addRows("empty text", QVariant(u""_s));
        // A null QString equals an empty one, so either may come back, but the key must exist: a
        // null text is a value, not an absence.
        addRows("null text", QVariant(QString()));
        // The repeated "a" shows that order and duplicates are kept.
        addRows("list", QVariant(QStringList{u"a"_s, u"b"_s, u"a"_s}));
        // An empty list has to be told from a missing key and from an empty text.
        addRows("empty list", QVariant(QStringList()));
        // Two empty items must come back as two; an encoding that joins items with a separator
        // could easily lose one.
        addRows("list of empty texts", QVariant(QStringList{QString(), u""_s}));
        addRows("whole", QVariant(qint64(1500)));
        addRows("zero", QVariant(qint64(0)));
        addRows("negative", QVariant(qint64(-42)));
        // The two ends of the 64-bit range would be rounded on any detour through a double, which
        // holds whole numbers exactly only up to 2^53.
        addRows("largest", QVariant(std::numeric_limits<qint64>::max()));
        addRows("smallest", QVariant(std::numeric_limits<qint64>::min()));
    }

    void kinds()
    {
        QFETCH(Impl, impl);
        QFETCH(QVariant, value);

        const auto prefs = make(impl);
        QVERIFY(prefs);
        const QString key = u"ulvo.some.key"_s;
        // Checking before the write shows that the value found later comes from put and not from a
        // leftover.
        QVERIFY(absent(*prefs, key));
        QVERIFY(put(*prefs, key, value));
        QVERIFY(holds(*prefs, key, value));
        // One neighbour is a prefix of the key and the other extends it, so a match on part of a
        // key would show.
        QVERIFY(absent(*prefs, u"ulvo.some"_s));
        QVERIFY(absent(*prefs, u"ulvo.some.key2"_s));
    }

    void overwrite_data()
    {
        QTest::addColumn<Impl>("impl");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");

        addRows("text by text", QVariant(u"one"_s), QVariant(u"two"_s));
        addRows("text by list", QVariant(u"one"_s), QVariant(QStringList{u"one"_s}));
        addRows("list by whole", QVariant(QStringList{u"1"_s}), QVariant(qint64(1)));
        // The number 7 and the text "7" look alike, so only the stored kind tells them apart; the
        // second write has to change the kind as well as the value.
        addRows("whole by text", QVariant(qint64(7)), QVariant(u"7"_s));
        // Both values are empty, so again nothing but the kind changes.
        addRows("empty list by empty text", QVariant(QStringList()), QVariant(u""_s));
        addRows("text by empty list", QVariant(u"x"_s), QVariant(QStringList()));
        // The new list is far shorter, so items left over from the 1000 old ones would show.
        addRows("long list by short", QVariant(QStringList(1000, u"item"_s)), QVariant(QStringList{u"z"_s}));
    }

    void overwrite()
    {
        QFETCH(Impl, impl);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);

        const auto prefs = make(impl);
        QVERIFY(prefs);
        const QString key = u"ulvo.k"_s;
        QVERIFY(put(*prefs, key, first));
        // The bystander gets the first value too, so an overwrite that selects rows by value or
        // forgets the key would change it.
        QVERIFY(put(*prefs, u"ulvo.bystander"_s, first));
        QVERIFY(put(*prefs, key, second));
        QVERIFY(holds(*prefs, key, second));
        QVERIFY(holds(*prefs, u"ulvo.bystander"_s, first));
    }

    void removeKey_data()
    {
        addImpls();
    }

    void removeKey()
    {
        QFETCH(Impl, impl);

        const auto prefs = make(impl);
        QVERIFY(prefs);
        // The removed key holds an empty list, so removal has to go by the key's presence and not
        // by whether there is any content.
        QVERIFY(prefs->setTextList(u"ulvo.a"_s, {}));
        QVERIFY(prefs->setText(u"ulvo.b"_s, u"b"_s));
        QVERIFY(prefs->remove(u"ulvo.a"_s));
        QVERIFY(absent(*prefs, u"ulvo.a"_s));
        QVERIFY(holds(*prefs, u"ulvo.b"_s, u"b"_s));
        QVERIFY(prefs->remove(u"ulvo.a"_s)); // already gone: still a success
        QVERIFY(prefs->remove(u"ulvo.never"_s));
        QVERIFY(prefs->setWhole(u"ulvo.a"_s, 3)); // a removed key can be written again
        QVERIFY(holds(*prefs, u"ulvo.a"_s, qint64(3)));
    }

    // Keys and values that would break SQL built by splicing, or a careless encoding.
    void awkwardKeysAndValues_data()
    {
        QTest::addColumn<Impl>("impl");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        addRows("single quote", u"ulvo.it's"_s, u"it's"_s);
        addRows("double quote", u"ulvo.\"q\""_s, u"say \"hi\""_s);
        addRows("injection", u"x'); DROP TABLE prefs; --"_s, u"'); DELETE FROM prefs; --"_s);
        // As a LIKE pattern this key would match "ulvo.a" and "ulvo.aXb", both of which are stored
        // as bystanders.
        addRows("like wildcards", u"ulvo.%"_s, u"_%"_s);
        addRows("placeholder marks", u"ulvo.?:a@b$c"_s, u"? :value"_s);
        addRows("russian", QStringLiteral(u"ulvo.ключ"), QStringLiteral(u"Записи на «завтра» — ёлка"));
        // These characters take two UTF-16 units each in a QString and four bytes in UTF-8, so
        // code that cuts or counts by unit would split them.
        addRows("outside the BMP", QStringLiteral(u"ulvo.\U0001F600"), QStringLiteral(u"\U0001F487\U0001F3FD‍♀️"));
        addRows("control characters", u"ulvo.tab\tnl\n"_s, u"a\r\n\tb\x01"_s);
        // The explicit lengths are needed because a terminated string would end at the first NUL.
        // Cut there, the key would become "ulvo.a", which is a bystander, and the value would lose
        // its "y" and the NUL at its end.
        addRows("NUL inside", QString::fromUtf16(u"ulvo.a\0b", 8), QString::fromUtf16(u"x\0y\0", 4));
        addRows("slashes and dots", u"ulvo/a\\b..c"_s, u"/\\"_s);
        // An empty key is a key like any other, not an error.
        addRows("empty key", u""_s, u"v"_s);
        addRows("long key", u"ulvo."_s + QString(5000, u'k'), u"v"_s);
    }

    void awkwardKeysAndValues()
    {
        QFETCH(Impl, impl);
        QFETCH(QString, key);
        QFETCH(QString, value);

        const auto prefs = make(impl);
        QVERIFY(prefs);
        // Neighbours a wildcard or a broken quote would hit.
        const QStringList bystanders{u"ulvo.a"_s, u"ulvo.aXb"_s, u"ulvo.it"_s, key + u'x'};
        // Each bystander stores its own name as its value, so an exchange between two of them
        // shows as clearly as a loss.
        for (const QString& b : bystanders)
            QVERIFY(prefs->setText(b, b));

        QVERIFY(prefs->setText(key, value));
        QVERIFY(holds(*prefs, key, value));
        // The awkward text is also used as list items, beside the key and a doubled copy, so the
        // list encoding must keep item borders whatever the items contain.
        const QStringList list{value, key, value + value};
        QVERIFY(prefs->setTextList(key + u".list"_s, list));
        QVERIFY(holds(*prefs, key + u".list"_s, list));
        for (const QString& b : bystanders)
            QVERIFY(holds(*prefs, b, b));
        QVERIFY(prefs->remove(key));
        QVERIFY(absent(*prefs, key));
        for (const QString& b : bystanders)
            QVERIFY(holds(*prefs, b, b));
    }

    void largeValues_data()
    {
        QTest::addColumn<Impl>("impl");
        QTest::addColumn<QVariant>("value");

        // The limit counts UTF-16 units, and the Cyrillic names take two bytes a letter in UTF-8,
        // so the stored text is larger than 5 MB.
        QString text;
        text.reserve(5'000'000);
        for (int i = 0; text.size() < 5'000'000; ++i)
            text += u"{\"id\":\"b%1\",\"name\":\"%2\"},"_s.arg(i).arg(QStringLiteral(u"Ирина ") + QString::number(i % 977));
        addRows("5 MB text", QVariant(text));
        addRows("5 MB list", QVariant(bookingList(7, 5'000'000)));
    }

    void largeValues()
    {
        QFETCH(Impl, impl);
        QFETCH(QVariant, value);

        const auto prefs = make(impl);
        QVERIFY(prefs);
        QVERIFY(put(*prefs, u"ulvo.stateCache"_s, value));
        // A second copy under a key that extends the first: when the first shrinks to "small", the
        // copy must stay whole.
        QVERIFY(put(*prefs, u"ulvo.stateCache2"_s, value));
        QVERIFY(holds(*prefs, u"ulvo.stateCache"_s, value));
        QVERIFY(prefs->setText(u"ulvo.stateCache"_s, u"small"_s));
        QVERIFY(holds(*prefs, u"ulvo.stateCache"_s, u"small"_s));
        QVERIFY(holds(*prefs, u"ulvo.stateCache2"_s, value));
    }

    void textAsUtf8_data()
    {
        addImpls();
    }

    void textAsUtf8()
    {
        // Bytes in, the same text out by either road; the kind is still text.
        QFETCH(Impl, impl);
        // Text written as bytes is read as a QString, and text written as a QString is read as
        // bytes. The name and the sign in it are outside ASCII, so a wrong encoding on either road
        // changes the result.
        const auto prefs = make(impl);
        QVERIFY(prefs);
        const QString text = QStringLiteral(u"{\"name\":\"Айгуль ✂\"}");
        QVERIFY(prefs->setTextUtf8(u"ulvo.stateCache"_s, text.toUtf8()));
        QCOMPARE(prefs->text(u"ulvo.stateCache"_s), std::optional<QString>(text));
        QCOMPARE(prefs->textUtf8(u"ulvo.stateCache"_s), std::optional<QByteArray>(text.toUtf8()));
        QVERIFY(!prefs->textList(u"ulvo.stateCache"_s));
        QVERIFY(prefs->setText(u"ulvo.other"_s, text));
        QCOMPARE(prefs->textUtf8(u"ulvo.other"_s), std::optional<QByteArray>(text.toUtf8()));
        QVERIFY(!prefs->textUtf8(u"ulvo.absent"_s));
    }

    // A large text is written in slices; stopped part way by interrupt(), the write fails and
    // leaves the old text whole (or, on a fresh profile, none), to this connection and to the next
    // open alike. A write that completes stores the row as a small one is stored (kind text, the
    // UTF-8 bytes).
    void largeTextWriteCutShort_data()
    {
        QTest::addColumn<int>("interruptAfterMs"); // -1: never, 0: before the write
        QTest::addColumn<bool>("fresh");           // no value and no file of the kept-apart keys yet
        // Seven rows for each of the two profiles, fourteen in all.
        for (const bool fresh : {false, true}) {
            const char* profile = fresh ? "fresh" : "cached";
            QTest::addRow("%s, not interrupted", profile) << -1 << fresh;
            QTest::addRow("%s, interrupted before", profile) << 0 << fresh;
            // How far the write has got after a given delay depends on the machine, so several
            // delays are tried, and the test accepts either outcome for them.
            for (const int ms : {1, 3, 8, 20, 50})
                QTest::addRow("%s, interrupted after %d ms", profile, ms) << ms << fresh;
        }
    }

    void largeTextWriteCutShort()
    {
        QFETCH(int, interruptAfterMs);
        QFETCH(bool, fresh);
        const QString key = u"ulvo.stateCache"_s;
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        // The old and new texts differ in filler and in length, and the new one has multi-byte
        // characters at its start and a closing brace at its end, so a mix of the two or a cut at
        // either end cannot pass for one of them.
        const QByteArray old = fresh ? QByteArray() : QByteArray(3'000'000, 'a') + QStringLiteral(u"«старый»").toUtf8();
        const QByteArray next = QStringLiteral(u"«новый»").toUtf8() + QByteArray(40'000'000, 'b') + "}";
        const auto main = SqlitePrefs::open(path);
        QVERIFY(main && main->keepApart({key}));
        if (!fresh) {
            QVERIFY(main->setTextUtf8(key, old));
            QCOMPARE(main->textUtf8(key), std::optional<QByteArray>(old));
        }

        bool written = false;
        {
            // opener() gives a function that opens another connection to the same store. It
            // returns a Prefs, and interrupt() and skipCheckpointOnClose() are called on the
            // SqlitePrefs behind it, hence the cast.
            std::unique_ptr<Prefs> opened = main->opener()();
            auto* writer = dynamic_cast<SqlitePrefs*>(opened.get());
            QVERIFY(writer);
            // No statement is running yet, so the request has to be remembered until the write
            // starts; the test demands that the write then fails.
            if (interruptAfterMs == 0)
                writer->interrupt();
            // The interrupt has to come from a second thread, because setTextUtf8 keeps this one
            // busy until it ends. With a delay of 0 or -1 the thread does nothing.
            std::thread stopper([&] {
                if (interruptAfterMs > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(interruptAfterMs));
                    writer->interrupt();
                }
            });
            written = writer->setTextUtf8(key, next);
            // The join comes before the checks because a failing QVERIFY returns at once, and
            // destroying a std::thread that is still joinable ends the whole program.
            stopper.join();
            // QFileInfo::size() is 0 for a missing file as well as for an empty one, so the check
            // on a fresh profile holds in both cases.
            if (interruptAfterMs == 0) {
                QVERIFY(!written);
                // Stopped before its first statement: not even the file's table was made.
                if (fresh)
                    QCOMPARE(QFileInfo(path + u"-bulk"_s).size(), 0);
            }
            // Only the row without an interrupt must succeed; for the timed rows the value of
            // written decides what is expected below.
            if (interruptAfterMs < 0)
                QVERIFY(written);
            // As the app's end leaves it.
            writer->skipCheckpointOnClose();
        }
        // With no earlier text there is nothing to fall back to, so the key must be missing
        // altogether, not present with an empty or partial text.
        if (fresh && !written) {
            QVERIFY(!main->textUtf8(key));
            const auto reopened = SqlitePrefs::open(path);
            QVERIFY(reopened && reopened->keepApart({key}));
            QVERIFY(!reopened->textUtf8(key));
            // The file left behind takes the next write.
            QVERIFY(reopened->setTextUtf8(key, next));
            QVERIFY(reopened->textUtf8(key) == next);
            return;
        }
        // The write's own answer picks the text that must be there: true commits it to the new
        // one, false to the old one. Anything between the two fails.
        const QByteArray& expected = written ? next : old;
        QVERIFY(main->textUtf8(key) == expected);
        const auto reopened = SqlitePrefs::open(path);
        QVERIFY(reopened && reopened->keepApart({key}));
        QVERIFY(reopened->textUtf8(key) == expected);
        // The content was compared as bytes just above, so here the decoded length is enough; it
        // counts UTF-16 units, in which each letter and quotation mark of the Russian word is one
        // unit, not two bytes.
        QCOMPARE(reopened->text(key)->size(), QString::fromUtf8(expected).size());
        QVERIFY(!reopened->textList(key));

        // Also shows that a stopped write left no slices behind, since storedForm counts those of
        // every key.
        QCOMPARE(storedForm(path + u"-bulk"_s, key), Stored::of(expected));
    }

    // Texts of every size around a slice are read back as written, over a text stored in any
    // form before (an older version's single row among them), and a removal leaves nothing of
    // either form.
    void slicedTexts_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QString>("before"); // "", "small", "sliced" or "old row"
        constexpr qsizetype slice = SqlitePrefs::sliceBytes;
        // The sizes sit on both sides of each border: one slice exactly is still a single row, one
        // byte more makes two slices, two full slices must not gain an empty third, and five
        // slices and 7 bytes end in a sixth slice of 7.
        const std::pair<const char*, qsizetype> sizes[] = {
            {"0 bytes", 0}, {"1 byte", 1}, {"a slice less 1", slice - 1}, {"a slice", slice}, {"a slice and 1", slice + 1},
            {"2 slices", 2 * slice}, {"5 slices and 7", 5 * slice + 7},
        };
        for (const auto& [name, size] : sizes) {
            // Crossed with the seven sizes, this makes 28 rows. The empty name would read badly in
            // a row's title, so the title says "nothing".
            for (const char* before : {"", "small", "sliced", "old row"})
                QTest::addRow("%s over %s", name, *before ? before : "nothing") << size << QString::fromLatin1(before);
        }
    }

    void slicedTexts()
    {
        QFETCH(qsizetype, size);
        QFETCH(QString, before);
        const QString key = u"ulvo.stateCache"_s;
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        const QString bulk = path + u"-bulk"_s;
        // The long old text makes four slices, the last with 11 bytes. New texts of fewer slices
        // would show any that were not removed, and the new one of six slices has to replace all
        // four and add two.
        const QByteArray old = before == u"small" ? QByteArray("{}") : patterned(3 * SqlitePrefs::sliceBytes + 11, 'o');
        const auto prefs = openHolding(before, old);
        QVERIFY(prefs);
        // A key that is not kept apart, checked again at the end: nothing done to the sliced text
        // may touch it.
        QVERIFY(prefs->setText(u"ulvo.language"_s, u"ru"_s));

        const QByteArray text = patterned(size, 'n');
        QVERIFY(prefs->setTextUtf8(key, text));
        QVERIFY(prefs->textUtf8(key) == text);
        QCOMPARE(prefs->text(key), std::optional<QString>(QString::fromUtf8(text)));
        QVERIFY(prefs->contains(key));
        QVERIFY(!prefs->textList(key) && !prefs->whole(key));
        QCOMPARE(storedForm(bulk, key), Stored::of(text));
        {
            const auto reopened = SqlitePrefs::open(path);
            QVERIFY(reopened && reopened->keepApart({key}));
            QVERIFY(reopened->textUtf8(key) == text);
        }
        // Another kind written over a text in slices leaves none of them.
        QVERIFY(prefs->setWhole(key, 7));
        // Kind 3 is a whole number, stored in the row itself, and both slice counts must be back
        // at 0. The extra parentheses keep the macro from splitting the braces at their commas.
        QCOMPARE(storedForm(bulk, key), (Stored{3, 7, 0, 0}));
        // Written again so that, for the sizes above one slice, the removal has slices to clear.
        QVERIFY(prefs->setTextUtf8(key, text));
        QVERIFY(prefs->remove(key));
        QVERIFY(absent(*prefs, key));
        // A default Stored is kind 0 with zero counts: neither a row nor a slice of any key is
        // left.
        QCOMPARE(storedForm(bulk, key), Stored());
        QVERIFY(holds(*prefs, u"ulvo.language"_s, u"ru"_s));
    }

    // A write of a text in slices that fails at any of its steps leaves the text before it whole,
    // to this connection and the next open, and the next write is taken.
    void slicedWriteCutAtEachStep_data()
    {
        QTest::addColumn<QString>("cut");    // a trigger that fails the step
        QTest::addColumn<QString>("before"); // "small", "sliced" or "old row"
        // Each entry completes a CREATE TRIGGER statement. The text written below has five slices
        // and 3 bytes, so its slices are numbered 0 to 5, and n = 5 is the last, short one.
        const std::pair<const char*, const char*> cuts[] = {
            {"removing the old slices", "BEFORE DELETE ON slices"},
            {"its row", "BEFORE INSERT ON prefs WHEN new.kind = 4"},
            {"the first slice", "BEFORE INSERT ON slices WHEN new.n = 0"},
            {"a middle slice", "BEFORE INSERT ON slices WHEN new.n = 2"},
            {"the last slice", "BEFORE INSERT ON slices WHEN new.n = 5"},
        };
        // Thirteen rows: the DELETE cut runs only over "sliced", since its trigger fires for rows
        // that are really deleted, and the other four cuts run over all three forms.
        for (const auto& [name, cut] : cuts) {
            for (const char* before : {"small", "sliced", "old row"}) {
                // Only slices have slices to remove.
                if (std::strcmp(before, "sliced") == 0 || std::strstr(cut, "DELETE") == nullptr)
                    QTest::addRow("%s, over %s", name, before) << QString::fromLatin1(cut) << QString::fromLatin1(before);
            }
        }
    }

    void slicedWriteCutAtEachStep()
    {
        QFETCH(QString, cut);
        QFETCH(QString, before);
        const QString key = u"ulvo.stateCache"_s;
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        const QString bulk = path + u"-bulk"_s;
        // Exactly four full slices when stored sliced, or the same bytes in a single row for "old
        // row". The new text has more slices, so for the later cuts some new slices have already
        // been written when the step fails.
        const QByteArray old = before == u"small" ? QByteArray("{\"a\":1}") : patterned(4 * SqlitePrefs::sliceBytes, 'o');
        const QByteArray next = patterned(5 * SqlitePrefs::sliceBytes + 3, 'n');
        const auto prefs = openHolding(before, old);
        QVERIFY(prefs);
        // This has to follow openHolding: SQLite accepts a trigger only on a table that exists,
        // and the triggers name both prefs and slices.
        QVERIFY(testutil::execOnFile(bulk, u"CREATE TRIGGER cut %1 BEGIN SELECT RAISE(ABORT, 'cut'); END"_s.arg(cut)));

        // RAISE(ABORT) undoes only the failing statement and leaves an open transaction open. The
        // steps before it are undone only if the write rolls back as a whole, which the next read
        // checks.
        QVERIFY(!prefs->setTextUtf8(key, next));
        QVERIFY(prefs->textUtf8(key) == old);
        // The connection is not left inside a transaction.
        QVERIFY(prefs->setText(u"ulvo.language"_s, u"en"_s));
        {
            // Opened while the first connection is still alive, so what it finds is what was
            // committed, not what the first connection may see of its own unfinished work.
            const auto other = SqlitePrefs::open(path);
            QVERIFY(other && other->keepApart({key}));
            QVERIFY(other->textUtf8(key) == old);
            QVERIFY(holds(*other, u"ulvo.language"_s, u"en"_s));
        }
        QVERIFY(testutil::execOnFile(bulk, u"DROP TRIGGER cut"_s));
        const auto reopened = SqlitePrefs::open(path);
        QVERIFY(reopened && reopened->keepApart({key}));
        QVERIFY(reopened->setTextUtf8(key, next));
        // Read through the connection whose write had failed: it must see what another connection
        // stored since.
        QVERIFY(prefs->textUtf8(key) == next);
        QCOMPARE(storedForm(bulk, key), Stored::of(next));
    }

    void persistsAcrossReopen()
    {
        // The inner block closes the first connection, so everything after it is read from the
        // file by a new one.
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        {
            const auto prefs = SqlitePrefs::open(path);
            QVERIFY(prefs);
            QVERIFY(prefs->setText(u"ulvo.text"_s, QStringLiteral(u"Бишкек")));
            QVERIFY(prefs->setText(u"ulvo.emptyText"_s, u""_s));
            QVERIFY(prefs->setTextList(u"ulvo.list"_s, {u"a"_s, u""_s}));
            QVERIFY(prefs->setTextList(u"ulvo.emptyList"_s, {}));
            QVERIFY(prefs->setWhole(u"ulvo.whole"_s, -7));
            QVERIFY(prefs->setText(u"ulvo.removed"_s, u"x"_s));
            QVERIFY(prefs->remove(u"ulvo.removed"_s));
        }
        QVERIFY(QFile::exists(path));
        const auto prefs = SqlitePrefs::open(path);
        QVERIFY(prefs);
        QVERIFY(holds(*prefs, u"ulvo.text"_s, QStringLiteral(u"Бишкек")));
        QVERIFY(holds(*prefs, u"ulvo.emptyText"_s, u""_s));
        QVERIFY(holds(*prefs, u"ulvo.list"_s, QStringList{u"a"_s, u""_s}));
        QVERIFY(holds(*prefs, u"ulvo.emptyList"_s, QStringList()));
        QVERIFY(holds(*prefs, u"ulvo.whole"_s, qint64(-7)));
        QVERIFY(absent(*prefs, u"ulvo.removed"_s));
    }

    void twoInstancesOnOneFile()
    {
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        // Each change is made through one connection and read through the other, so a value
        // remembered from an earlier read would show as stale. The key changes kind on the way and
        // is removed at the end.
        const auto a = SqlitePrefs::open(path);
        const auto b = SqlitePrefs::open(path);
        QVERIFY(a && b);
        QVERIFY(a->setText(u"ulvo.k"_s, u"from a"_s));
        QVERIFY(holds(*b, u"ulvo.k"_s, u"from a"_s));
        QVERIFY(b->setTextList(u"ulvo.k"_s, {u"from b"_s}));
        QVERIFY(holds(*a, u"ulvo.k"_s, QStringList{u"from b"_s}));
        QVERIFY(a->remove(u"ulvo.k"_s));
        QVERIFY(absent(*b, u"ulvo.k"_s));
    }

    // While another connection is in the middle of writing a key kept apart (a multi-megabyte
    // cache), every kind of write of the other keys goes through at once instead of waiting for
    // it (and failing after the busy timeout).
    void writesDoNotWaitForAKeyKeptApart_data()
    {
        // The column holds functions, so one test body covers every way of writing.
        QTest::addColumn<PrefsWrite>("write");
        QTest::addRow("text") << PrefsWrite([](Prefs& p) { return p.setText(u"ulvo.language"_s, u"en"_s); });
        QTest::addRow("list") << PrefsWrite([](Prefs& p) { return p.setTextList(u"ulvo.favorites"_s, {u"p1"_s}); });
        QTest::addRow("whole") << PrefsWrite([](Prefs& p) { return p.setWhole(u"ulvo.n"_s, 3); });
        QTest::addRow("removal") << PrefsWrite([](Prefs& p) { return p.remove(u"ulvo.language"_s); });
        QTest::addRow("transaction") << PrefsWrite([](Prefs& p) {
            return p.updateText(u"ulvo.pendingActions"_s, [](const std::optional<QString>&) { return u"[]"_s; });
        });
    }

    void writesDoNotWaitForAKeyKeptApart()
    {
        QFETCH(PrefsWrite, write);
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        const auto main = SqlitePrefs::open(path);
        QVERIFY(main);
        QVERIFY(main->keepApart({u"ulvo.stateCache"_s}));
        // The second connection plays the part of a background writer, but on this same thread,
        // which makes the overlap certain instead of a matter of timing.
        const std::unique_ptr<Prefs> writer = main->opener()();
        QVERIFY(writer);
        // Starts as false so that a callback which is never called also fails the test.
        bool wrote = false;
        // The other write runs inside the callback, on the same thread. If it needed the lock held
        // here it could only wait for its timeout and fail, because the holder cannot go on until
        // the callback returns.
        QVERIFY(writer->updateText(u"ulvo.stateCache"_s, [&](const std::optional<QString>&) {
            // The writer holds its write lock here.
            wrote = write(*main);
            return std::optional<QString>(u"{\"services\":[]}"_s);
        }));
        QVERIFY(wrote);
        QVERIFY(holds(*main, u"ulvo.stateCache"_s, u"{\"services\":[]}"_s));
    }

    // A value stored before the key was kept apart is moved, not lost; a new connection sees it.
    void keptApartKeepsTheValueStored()
    {
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        {
            // No keepApart call here, so both values go into the main database; the cache then has
            // to be moved out of it.
            const auto old = SqlitePrefs::open(path);
            QVERIFY(old->setTextUtf8(u"ulvo.stateCache"_s, "{\"a\":1}"));
            QVERIFY(old->setText(u"ulvo.language"_s, u"en"_s));
        }
        const auto prefs = SqlitePrefs::open(path);
        QVERIFY(prefs->keepApart({u"ulvo.stateCache"_s}));
        QCOMPARE(prefs->textUtf8(u"ulvo.stateCache"_s), std::optional<QByteArray>("{\"a\":1}"));
        QVERIFY(holds(*prefs, u"ulvo.language"_s, u"en"_s));
        // No keepApart is called on this connection, yet it must find the moved value: the opener
        // has to pass on which keys are kept apart.
        const std::unique_ptr<Prefs> other = prefs->opener()();
        QCOMPARE(other->textUtf8(u"ulvo.stateCache"_s), std::optional<QByteArray>("{\"a\":1}"));
        QVERIFY(prefs->remove(u"ulvo.stateCache"_s));
        QVERIFY(absent(*other, u"ulvo.stateCache"_s));
        // The database itself no longer holds it.
        const auto plain = SqlitePrefs::open(path);
        QVERIFY(absent(*plain, u"ulvo.stateCache"_s));
        // In memory there is no file to keep it in.
        QVERIFY(!SqlitePrefs::open(u":memory:"_s)->keepApart({u"ulvo.stateCache"_s}));
    }

    // The file of the keys kept apart is made at the first use of one of them, not at the start;
    // where it cannot be made, the keys stay in the database and nothing is lost.
    void keptApartFileComesWithItsFirstUse()
    {
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        const QString bulk = path + u"-bulk"_s;
        {
            const auto prefs = SqlitePrefs::open(path);
            QVERIFY(prefs->keepApart({u"ulvo.stateCache"_s}));
            // A write of another key must not make the file; only the cache write below does.
            QVERIFY(prefs->setText(u"ulvo.language"_s, u"en"_s));
            QVERIFY(!QFileInfo::exists(bulk));
            QVERIFY(prefs->setTextUtf8(u"ulvo.stateCache"_s, "{\"b\":2}"));
            QVERIFY(QFileInfo::exists(bulk));
        }
        const auto plain = SqlitePrefs::open(path);
        QVERIFY(absent(*plain, u"ulvo.stateCache"_s));

        // This throws away the text stored as b = 2 together with the file, so the next steps
        // start without a cache.
        QVERIFY(QFile::remove(bulk));
        QVERIFY(QDir().mkpath(bulk)); // a folder where the file would go
        const auto prefs = SqlitePrefs::open(path);
        // Still succeeds, because the file is not touched before its first use; the trouble shows
        // only at the write below.
        QVERIFY(prefs->keepApart({u"ulvo.stateCache"_s}));
        QVERIFY(prefs->setTextUtf8(u"ulvo.stateCache"_s, "{\"c\":3}"));
        QCOMPARE(prefs->textUtf8(u"ulvo.stateCache"_s), std::optional<QByteArray>("{\"c\":3}"));
        // After the write has fallen back to the main database, the connection answers that it
        // cannot keep the key apart.
        QVERIFY(!prefs->keepApart({u"ulvo.stateCache"_s}));
        // Opened without keepApart, so finding the text here proves that it went into the main
        // database.
        const auto again = SqlitePrefs::open(path);
        QCOMPARE(again->textUtf8(u"ulvo.stateCache"_s), std::optional<QByteArray>("{\"c\":3}"));

        // A text in slices written meanwhile moves over whole once the file can be made.
        const QByteArray large = patterned(3 * SqlitePrefs::sliceBytes + 1, 'l');
        QVERIFY(again->setTextUtf8(u"ulvo.stateCache"_s, large));
        // With the folder gone the file can be made, and the next connection that keeps the key
        // apart has to carry over the row with all four slices.
        QVERIFY(QDir(bulk).removeRecursively());
        const auto moved = SqlitePrefs::open(path);
        QVERIFY(moved->keepApart({u"ulvo.stateCache"_s}));
        QVERIFY(moved->textUtf8(u"ulvo.stateCache"_s) == large);
        QCOMPARE(storedForm(bulk, u"ulvo.stateCache"_s), Stored::of(large));
        // The main database must keep neither the row nor a slice; otherwise the same text would
        // be stored twice.
        QCOMPARE(storedForm(path, u"ulvo.stateCache"_s), Stored());
    }

    void memoryDatabasesAreSeparate()
    {
        // The same name opens two databases: each ":memory:" connection has one of its own, unlike
        // two connections to one file.
        const auto a = SqlitePrefs::open(u":memory:"_s);
        const auto b = SqlitePrefs::open(u":memory:"_s);
        QVERIFY(a && b);
        QVERIFY(a->setWhole(u"ulvo.n"_s, 1));
        QVERIFY(absent(*b, u"ulvo.n"_s));
        QVERIFY(holds(*a, u"ulvo.n"_s, qint64(1)));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addRow("a folder") << u"folder"_s;
        QTest::addRow("in a missing folder") << u"missing"_s;
        QTest::addRow("not a database") << u"garbage"_s;
    }

    void openFailures()
    {
        QFETCH(QString, what);

        QString path;
        if (what == u"folder") {
            path = m_dir->path();
        } else if (what == u"missing") {
            // Opening must not create the missing folders; making the folder is the caller's
            // business, as privateFiles does first.
            path = m_dir->filePath(u"no/such/folder/prefs.sqlite3"_s);
        } else {
            path = m_dir->filePath(u"garbage.sqlite3"_s);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // SQLite reads a file's header only when a statement needs it, so opening junk
            // succeeds at first. SqlitePrefs::open has to run something against the file to
            // notice. The QFile closes at the end of this block, so the bytes are on disk before
            // that.
            file.write(QByteArray(8192, 'x'));
        }
        // Connection names belong to the whole process, so the check that follows would also find
        // a connection left behind by an earlier test.
        QVERIFY(!SqlitePrefs::open(path));
        // The failed attempts left no connection behind.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }

    // A database that stops working (here: its table is gone) fails writes instead of lying.
    void failedWritesReportFalse()
    {
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        const auto prefs = SqlitePrefs::open(path);
        QVERIFY(prefs);
        QVERIFY(prefs->setText(u"ulvo.k"_s, u"v"_s));
        // The table is dropped over another connection while prefs is open, so its next statements
        // meet a changed schema.
        QVERIFY(testutil::execOnFile(path, u"DROP TABLE prefs"_s));
        QVERIFY(!prefs->setText(u"ulvo.k"_s, u"w"_s));
        QVERIFY(!prefs->setTextList(u"ulvo.k"_s, {}));
        QVERIFY(!prefs->setWhole(u"ulvo.k"_s, 1));
        QVERIFY(!prefs->remove(u"ulvo.k"_s));
        // Reads give no value and no error; only the writes report the failure.
        QVERIFY(absent(*prefs, u"ulvo.k"_s));
    }

    // A read-modify-write in one transaction: the change sees the stored text, nullopt leaves it,
    // and a write the database refuses leaves the old text.
    void updateText_data()
    {
        addImpls();
    }

    void updateText()
    {
        QFETCH(Impl, impl);
        const auto prefs = make(impl);
        QVERIFY(prefs);
        // Set to something other than nullopt beforehand, so the comparison below proves that the
        // callback ran and was given nullopt for the missing key.
        std::optional<QString> seen = u"unset"_s;
        QVERIFY(prefs->updateText(u"ulvo.q"_s, [&](const std::optional<QString>& t) {
            seen = t;
            return std::optional<QString>(u"[1]"_s);
        }));
        QCOMPARE(seen, std::optional<QString>());
        // The callback reads its argument without a check, so it depends on the "[1]" stored by
        // the step before.
        QVERIFY(prefs->updateText(u"ulvo.q"_s, [&](const std::optional<QString>& t) { return std::optional<QString>(*t + u"+"_s); }));
        QVERIFY(holds(*prefs, u"ulvo.q"_s, u"[1]+"_s));
        // Returning nullopt means that nothing is to be written, and this counts as success.
        QVERIFY(prefs->updateText(u"ulvo.q"_s, [](const std::optional<QString>&) { return std::optional<QString>(); }));
        QVERIFY(holds(*prefs, u"ulvo.q"_s, u"[1]+"_s));
        // The rest makes the database refuse a write through a trigger in its file, and the memory
        // implementation has no file.
        if (impl != Impl::Sqlite)
            return;

        // The trigger is limited to this one key, so the write of ulvo.other further down can
        // still go through.
        QVERIFY(testutil::execOnFile(m_dir->filePath(u"prefs.sqlite3"_s),
                                     u"CREATE TRIGGER full BEFORE INSERT ON prefs WHEN NEW.key = 'ulvo.q' "
                                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        QVERIFY(!prefs->updateText(u"ulvo.q"_s, [](const std::optional<QString>&) { return std::optional<QString>(u"[2]"_s); }));
        QVERIFY(holds(*prefs, u"ulvo.q"_s, u"[1]+"_s));
        // The connection is not left inside a transaction.
        QVERIFY(prefs->setText(u"ulvo.other"_s, u"x"_s));
        // A second connection sees only committed data. Had the failed update left its transaction
        // open, the write of ulvo.other would be visible to prefs but not here.
        const auto reader = SqlitePrefs::open(m_dir->filePath(u"prefs.sqlite3"_s));
        QVERIFY(holds(*reader, u"ulvo.other"_s, u"x"_s));
    }

    // The folder holds other people's names and phone numbers: it is the owner's alone, and so
    // are the database and its log files, on a new profile and on one an older version left open.
    void privateFiles_data()
    {
        QTest::addColumn<bool>("old");
        QTest::addRow("fresh profile") << false;
        QTest::addRow("old profile") << true;
    }

    void privateFiles()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are a Unix matter");
#endif
        QFETCH(bool, old);
        const QString folder = m_dir->filePath(u"data/ulvo"_s);
        const QString path = folder + u"/prefs.sqlite3"_s;
        const QFileDevice::Permissions wide = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther;
        // Prepares a folder and files that group and others can read, so that the calls below have
        // to narrow what exists and not merely create new files with narrow modes.
        if (old) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, wide | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                      QFileDevice::ExeOther));
            {
                const auto prefs = SqlitePrefs::open(path);
                QVERIFY(prefs);
                QVERIFY(prefs->setText(u"ulvo.k"_s, u"v"_s));
            }
            for (const QString& f : {path, path + u"-wal"_s, path + u"-shm"_s}) {
                // SQLite normally deletes its log files when the last connection closes, so empty
                // ones are put in their place to have something with wide permissions.
                if (!QFile::exists(f)) {
                    QFile make(f);
                    QVERIFY(make.open(QIODevice::WriteOnly));
                }
                QVERIFY(QFile::setPermissions(f, wide));
            }
        }
        // The folder is closed to others before the database is opened, so on a fresh profile the
        // files are never made in a readable folder.
        QVERIFY(makePrivateFolder(folder));
        const auto prefs = SqlitePrefs::open(path);
        QVERIFY(prefs);
        QVERIFY(prefs->setText(u"ulvo.account"_s, u"{}"_s));

        // On Unix, Qt reports the owner's bits and also the current user's own rights. The latter
        // repeat what is already known, so they are masked off before the comparison.
        const auto mode = [](const QString& f) { return QFileInfo(f).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser); };
        QCOMPARE(mode(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The connection is still open after a write, so the two log files must exist at this
        // point; once it closes they may be gone.
        for (const QString& f : {path, path + u"-wal"_s, path + u"-shm"_s}) {
            QVERIFY2(QFile::exists(f), qPrintable(f));
            QVERIFY2(mode(f) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner), qPrintable(f));
        }
        if (old)
            QVERIFY(holds(*prefs, u"ulvo.k"_s, u"v"_s));
    }

    void defaultPathIsInAppData()
    {
        // Both the value and whether it was set are kept, because an unset variable and an empty
        // one read the same through qgetenv.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        const QString home = m_dir->filePath(u"data"_s);
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        const QString path = defaultPrefsPath();
        // Restored before the first check: a failing QVERIFY returns at once and would leave the
        // changed variable to the tests that follow.
        if (wasSet)
            qputenv("XDG_DATA_HOME", saved);
        else
            qunsetenv("XDG_DATA_HOME");

        QVERIFY2(path.startsWith(home + u'/'), qPrintable(path));
        QVERIFY(path.endsWith(u"/prefs.sqlite3"_s));
        // Asking for the path also has to create its folder, since SqlitePrefs::open does not make
        // missing folders.
        QVERIFY(QFileInfo(path).dir().exists());
#ifdef Q_OS_UNIX
        // An empty set of flags: neither group nor others may read the folder.
        QCOMPARE(QFile::permissions(QFileInfo(path).path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
#endif
        const auto prefs = SqlitePrefs::open(path);
        QVERIFY(prefs);
        QVERIFY(prefs->setWhole(u"ulvo.x"_s, 1));
    }

    // A writer killed at random moments leaves one whole value: never a mix, a cut or nothing.
    void survivesKilledWriter()
    {
        const QString path = m_dir->filePath(u"prefs.sqlite3"_s);
        // Shorter than the two lists and made from another seed, so a store that still holds it is
        // recognised as one the child never changed.
        const QStringList initial = bookingList(0, 50'000);
        const QStringList lists[2] = {bookingList(1, 200'000), bookingList(2, 200'000)};
        // Guards the test itself: with equal lists a mix of the two could not be noticed.
        QVERIFY(lists[0] != lists[1]);
        {
            const auto prefs = SqlitePrefs::open(path);
            QVERIFY(prefs);
            QVERIFY(prefs->setTextList(kQueueKey, initial));
        }

        qint64 lastRound = 0;
        // The database is kept from round to round, so each child starts from whatever the last
        // kill left behind.
        for (int round = 0; round < 25; ++round) {
            QProcess writer;
            // The child's error output goes straight to this process's own, while its standard
            // output stays readable here for the "wrote" line.
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QCoreApplication::applicationFilePath(), {u"--child-writer"_s, path});
            QVERIFY2(writer.waitForStarted(10000), qPrintable(writer.errorString()));
            QByteArray said;
            // Output can arrive in pieces, so it is collected until the whole line is there. The
            // loop also ends when the child stops by itself, and its exit code then shows where it
            // failed.
            while (!said.contains("wrote\n") && writer.state() == QProcess::Running) {
                writer.waitForReadyRead(10000);
                said += writer.readAllStandardOutput();
            }
            QVERIFY2(said.contains("wrote\n"), qPrintable(u"writer exit %1"_s.arg(writer.exitCode())));
            // The upper bound is exclusive, so the wait is 5 to 60 ms, which lets the kill fall at
            // different points of the child's loop.
            QThread::msleep(QRandomGenerator::global()->bounded(5, 61));
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            // A child that stopped by itself, after a refused write for example, would report a
            // normal exit; only a kill gives CrashExit, so this shows that the writer was still at
            // work.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            // Opening the store is also what recovers the file after the kill.
            const auto prefs = SqlitePrefs::open(path);
            QVERIFY(prefs);
            const auto value = prefs->textList(kQueueKey);
            QVERIFY2(value, "the queue is gone");
            // The writer had finished a write before the kill, so the initial list is gone too.
            QVERIFY2(*value == lists[0] || *value == lists[1], qPrintable(u"round %1: %2 items, neither list"_s.arg(round).arg(value->size())));
            const auto rounds = prefs->whole(kCounterKey);
            QVERIFY(rounds);
            // Each child stores at least one count before it says "wrote" and starts from the
            // stored one. If a round ends at 12, the next child's first write is 13, so an equal
            // or smaller number means that a finished write was lost.
            QVERIFY(*rounds > lastRound);
            lastRound = *rounds;
        }

        // After the last kill the file itself is examined over a plain connection, since damage
        // outside the two keys read above would go unnoticed.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"checker"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(u"PRAGMA integrity_check"_s));
            QVERIFY(q.next());
            // SQLite answers a sound database with the single row "ok", and otherwise with a
            // description of what it found.
            QCOMPARE(q.value(0).toString(), u"ok"_s);
        }
        db.close();
        // The handle has to let go of the connection before removeDatabase, which would otherwise
        // warn and so fail the test; the query above sits in a block for the same reason.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"checker"_s);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Handled before QTest sees the arguments, since it would reject this option. The application
    // object is created first for the child as well, because Qt's SQL drivers are loaded as
    // plugins and need it.
    if (argc >= 3 && std::strcmp(argv[1], "--child-writer") == 0)
        return runChildWriter(QString::fromLocal8Bit(argv[2]));
    TestPrefs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_prefs.moc"
