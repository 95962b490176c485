#include "core/prefs.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QVariant>

#include <QtSql/QSqlDriver>
#include <QtSql/QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

// ---- MemoryPrefs

namespace {

template <typename T>
std::optional<T> held(const QHash<QString, std::variant<QString, QStringList, qint64>>& values, const QString& key)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd() || !std::holds_alternative<T>(*it))
        return std::nullopt;
    return std::get<T>(*it);
}

} // namespace

std::optional<QString> MemoryPrefs::text(const QString& key) const
{
    return held<QString>(m_values, key);
}

std::optional<QStringList> MemoryPrefs::textList(const QString& key) const
{
    return held<QStringList>(m_values, key);
}

std::optional<qint64> MemoryPrefs::whole(const QString& key) const
{
    return held<qint64>(m_values, key);
}

bool MemoryPrefs::contains(const QString& key) const
{
    return m_values.contains(key);
}

bool MemoryPrefs::setText(const QString& key, const QString& value)
{
    m_values.insert(key, value);
    return true;
}

bool MemoryPrefs::setTextList(const QString& key, const QStringList& value)
{
    m_values.insert(key, value);
    return true;
}

bool MemoryPrefs::setWhole(const QString& key, qint64 value)
{
    m_values.insert(key, value);
    return true;
}

bool MemoryPrefs::remove(const QString& key)
{
    m_values.remove(key);
    return true;
}

// ---- SqlitePrefs
//
// Table prefs(key, kind, value): kind 1 is a text (TEXT, or BLOB of UTF-8), 2 a list of texts
// (BLOB: a count, then each item as length and UTF-8, in QDataStream form; quick for
// multi-megabyte lists), 3 a whole number (INTEGER), 4 a text in slices (INTEGER: its length in
// UTF-8 bytes). The slices of a kind 4 text are the rows of slices(key, n, bytes), n counting from
// 0, written and read in one transaction with their prefs row. Triggers remove a key's slices when
// its row is removed or replaced by another kind.

namespace {

enum Kind { TextKind = 1, ListKind = 2, WholeKind = 3, SlicedKind = 4 };

// The SQLite driver binds a null QString as SQL NULL; keys and texts are stored as ''.
QString nonNull(const QString& s)
{
    return s.isNull() ? QString(u""_s) : s;
}

QByteArray encodeList(const QStringList& list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(list.size());
    for (const QString& item : list)
        out << item.toUtf8();
    return bytes;
}

std::optional<QStringList> decodeList(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 count = 0;
    in >> count;
    QStringList list;
    list.reserve(qsizetype(std::min<quint64>(count, quint64(bytes.size()) / 4)));
    QByteArray item;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        in >> item;
        list.append(QString::fromUtf8(item));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return list;
}

bool run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

// Stops before the next statement once `stop` is set; false then, as on a failure.
bool setUp(QSqlDatabase& db, bool fresh, const std::atomic<bool>* stop)
{
    // Large pages keep a multi-megabyte value to under a hundred overflow pages, so writing one takes
    // milliseconds (applies to a new file only). WAL keeps readers off the writer's way and
    // survives a killed process; NORMAL skips the sync per commit (a power cut may lose the last
    // writes, never mix them). The log is copied back into the file every 16 MB or so. A new file
    // is made without syncs: until its table is there it holds nothing to lose.
    const QString setup[] = {
        fresh ? u"PRAGMA synchronous=OFF"_s : u"PRAGMA synchronous=NORMAL"_s,
        u"PRAGMA page_size=65536"_s,
        u"PRAGMA journal_mode=WAL"_s,
        u"PRAGMA wal_autocheckpoint=256"_s,
        u"PRAGMA journal_size_limit=16777216"_s,
        u"CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"_s,
        u"CREATE TABLE IF NOT EXISTS slices (key TEXT NOT NULL, n INTEGER NOT NULL, bytes BLOB NOT NULL, "
        "PRIMARY KEY (key, n))"_s,
        u"CREATE TRIGGER IF NOT EXISTS slices_replaced AFTER INSERT ON prefs WHEN new.kind <> 4 "
        "BEGIN DELETE FROM slices WHERE key = new.key; END"_s,
        u"CREATE TRIGGER IF NOT EXISTS slices_removed AFTER DELETE ON prefs WHEN old.kind = 4 "
        "BEGIN DELETE FROM slices WHERE key = old.key; END"_s,
        u"PRAGMA synchronous=NORMAL"_s,
        u"SELECT count(*) FROM prefs"_s,
    };
    return std::all_of(std::begin(setup), std::end(setup), [&](const QString& sql) {
        return !(stop && stop->load()) && run(db, sql);
    });
}

} // namespace

namespace {

// The database file exists before SQLite opens it, with the owner's mode only: SQLite gives its
// log files (-wal, -shm, -journal) the database file's mode. Files left wider by an older version
// are narrowed (where that fails the database still opens). False when the path cannot be a
// database file.
bool makePrivateFiles(const QString& path)
{
    if (path.isEmpty() || path == u":memory:" || path.startsWith(u"file:"))
        return true;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return false;
    if (!info.dir().exists())
        return false;
#ifdef Q_OS_UNIX
    constexpr QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerFile))
        file.close();
    else
        file.setPermissions(ownerFile);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        QFile log(path + QLatin1StringView(suffix));
        if (log.exists())
            log.setPermissions(ownerFile);
    }
#endif
    return true;
}

} // namespace

namespace {

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement prepare(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// Binds a key as the SQLite driver binds a QString, so both find the same rows.
bool bindKey(sqlite3_stmt* statement, int at, const QString& key)
{
    const QString k = nonNull(key);
    return sqlite3_bind_text16(statement, at, k.utf16(), int(k.size() * sizeof(char16_t)), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

// A new connection name, and the database opened and set up under it; nothing on failure, or
// once `stop` is set.
std::optional<std::pair<QString, QSqlDatabase>> openConnection(const QString& path,
                                                               const std::atomic<bool>* stop = nullptr)
{
    const bool onDisk = !path.isEmpty() && path != u":memory:" && !path.startsWith(u"file:");
    const bool fresh = onDisk && (!QFileInfo::exists(path) || QFileInfo(path).size() == 0);
    if (!makePrivateFiles(path))
        return std::nullopt;
    static std::atomic<int> serial{0};
    const QString connection = u"ulvo.prefs.%1"_s.arg(++serial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (db.open() && setUp(db, fresh, stop))
            return std::pair{connection, db};
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return std::nullopt;
}

void closeConnection(QString& connection, QSqlDatabase& db)
{
    if (connection.isEmpty())
        return;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
    connection.clear();
}

// The kind and value of a text's row.
std::optional<std::pair<int, QVariant>> textRow(QSqlDatabase& db, const QString& key)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(u"SELECT kind, value FROM prefs WHERE key = ? AND kind IN (1, 4)"_s))
        return std::nullopt;
    q.addBindValue(nonNull(key));
    if (!q.exec() || !q.next())
        return std::nullopt;
    return std::pair{q.value(0).toInt(), q.value(1)};
}

// The slices are read into the text's buffer through the blob interface, each copied once. Slices
// that do not make up `size` bytes, numbered from 0 without a gap, are no text.
std::optional<QByteArray> readSlices(QSqlDatabase& db, const QString& key, qint64 size)
{
    sqlite3* handle = handleOf(db);
    if (!handle || size < 0 || size > std::numeric_limits<qsizetype>::max() / 2)
        return std::nullopt;
    const Statement slices = prepare(handle, "SELECT rowid, n, length(bytes) FROM slices WHERE key = ?1 ORDER BY n");
    if (!slices || !bindKey(slices.get(), 1, key))
        return std::nullopt;
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 at = 0;
    sqlite3_int64 n = 0;
    sqlite3_blob* blob = nullptr;
    int step = SQLITE_ROW;
    bool whole = true;
    while (whole && (step = sqlite3_step(slices.get())) == SQLITE_ROW) {
        const sqlite3_int64 row = sqlite3_column_int64(slices.get(), 0);
        const sqlite3_int64 length = sqlite3_column_int64(slices.get(), 2);
        whole = sqlite3_column_int64(slices.get(), 1) == n++ && length <= size - at &&
                (blob ? sqlite3_blob_reopen(blob, row)
                      : sqlite3_blob_open(handle, "main", "slices", "bytes", row, 0, &blob)) == SQLITE_OK &&
                sqlite3_blob_read(blob, bytes.data() + at, int(length), 0) == SQLITE_OK;
        at += length;
    }
    if (blob)
        sqlite3_blob_close(blob);
    if (!whole || step != SQLITE_DONE || at != size)
        return std::nullopt;
    return bytes;
}

std::optional<QVariant> readText(QSqlDatabase& db, const QString& key)
{
    // A text in one row takes one statement; one in slices is read with its row in one transaction,
    // so a write on another connection in between cannot mix two texts.
    auto row = textRow(db, key);
    if (!row || row->first == TextKind)
        return row ? std::optional<QVariant>(std::move(row->second)) : std::nullopt;
    if (!run(db, u"SAVEPOINT reading"_s))
        return std::nullopt;
    std::optional<QVariant> value;
    row = textRow(db, key);
    if (row && row->first == TextKind) {
        value = std::move(row->second);
    } else if (row) {
        if (auto bytes = readSlices(db, key, row->second.toLongLong()))
            value = QVariant(std::move(*bytes));
    }
    run(db, u"RELEASE reading"_s);
    return value;
}

// A large text goes in as rows of a slice each, one statement a slice, in one savepoint with its
// prefs row: an interrupt stops the write at the next slice, and a write cut short rolls back and
// leaves the old text.
bool writeSlices(QSqlDatabase& db, const QString& key, const QByteArray& utf8, const std::atomic<bool>& stop)
{
    sqlite3* handle = handleOf(db);
    if (!handle || stop || !run(db, u"SAVEPOINT slices"_s))
        return false;
    const bool written = [&] {
        // The old slices go one row a step, so an interrupt stops this as well.
        QSqlQuery drop(db);
        if (!drop.prepare(u"DELETE FROM slices WHERE key = ?"_s))
            return false;
        drop.addBindValue(nonNull(key));
        if (stop || !drop.exec())
            return false;
        QSqlQuery row(db);
        if (!row.prepare(u"INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)"_s))
            return false;
        row.addBindValue(nonNull(key));
        row.addBindValue(int(SlicedKind));
        row.addBindValue(qint64(utf8.size()));
        if (stop || !row.exec())
            return false;
        const Statement slice = prepare(handle, "INSERT INTO slices (key, n, bytes) VALUES (?1, ?2, ?3)");
        if (!slice || !bindKey(slice.get(), 1, key))
            return false;
        for (qsizetype at = 0, n = 0; at < utf8.size(); at += SqlitePrefs::sliceBytes, ++n) {
            const int length = int(std::min(SqlitePrefs::sliceBytes, utf8.size() - at));
            if (stop || sqlite3_bind_int64(slice.get(), 2, n) != SQLITE_OK ||
                sqlite3_bind_blob(slice.get(), 3, utf8.constData() + at, length, SQLITE_STATIC) != SQLITE_OK ||
                sqlite3_step(slice.get()) != SQLITE_DONE)
                return false;
            sqlite3_reset(slice.get());
        }
        return !stop;
    }();
    if (written && run(db, u"RELEASE slices"_s))
        return true;
    run(db, u"ROLLBACK TO slices"_s);
    run(db, u"RELEASE slices"_s);
    return false;
}

} // namespace

SqlitePrefs::SqlitePrefs(QString connection, QSqlDatabase db, QString path)
    : m_connection(std::move(connection)), m_db(std::move(db)), m_path(std::move(path)), m_handle(handleOf(m_db))
{
}

bool SqlitePrefs::keepApart(const QStringList& keys)
{
    if (keys.isEmpty() || m_path.isEmpty() || m_path == u":memory:" || m_path.startsWith(u"file:"))
        return false;
    for (const QString& key : keys) {
        if (!m_apart.contains(key)) {
            m_apart.append(key);
            m_toMove.append(key);
        }
    }
    return m_bulkFailed ? false : m_bulkConnection.isEmpty() || moveOver();
}

// The file of the keys kept apart is opened when one of them is first used: opening and setting
// up a database takes milliseconds that the start of the app does without. Where it cannot be
// opened, the keys stay in the database.
bool SqlitePrefs::openBulk() const
{
    if (!m_bulkConnection.isEmpty())
        return true;
    if (m_bulkFailed)
        return false;
    auto opened = openConnection(m_path + u"-bulk"_s, &m_interrupted);
    // Cut short by interrupt(): this connection is about to go, the keys stay apart.
    if (!opened && m_interrupted)
        return false;
    if (!opened) {
        m_bulkFailed = true;
        m_apart.clear();
        m_toMove.clear();
        return false;
    }
    m_bulkConnection = opened->first;
    m_bulkDb = opened->second;
    m_bulkHandle = handleOf(m_bulkDb);
    if (m_skipCheckpoint)
        sqlite3_db_config(m_bulkHandle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return moveOver();
}

// A value left in the database by an older version moves over, unless one is there already.
bool SqlitePrefs::moveOver() const
{
    for (const QString& key : std::exchange(m_toMove, {})) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(u"SELECT kind, value FROM prefs WHERE key = ?"_s))
            continue;
        q.addBindValue(nonNull(key));
        if (!q.exec() || !q.next())
            continue;
        const int kind = q.value(0).toInt();
        const QVariant value = q.value(1);
        q.finish();
        bool copied = false;
        if (kind == SlicedKind) {
            // Written by this version while the file could not be opened.
            QSqlQuery there(m_bulkDb);
            there.setForwardOnly(true);
            if (there.prepare(u"SELECT 1 FROM prefs WHERE key = ?"_s)) {
                there.addBindValue(nonNull(key));
                if (there.exec() && !there.next()) {
                    there.finish();
                    const auto text = readText(m_db, key);
                    copied = text && writeSlices(m_bulkDb, key, text->toByteArray(), m_interrupted);
                } else {
                    copied = there.isActive();
                }
            }
        } else {
            QSqlQuery copy(m_bulkDb);
            if (copy.prepare(u"INSERT OR IGNORE INTO prefs (key, kind, value) VALUES (?, ?, ?)"_s)) {
                copy.addBindValue(nonNull(key));
                copy.addBindValue(kind);
                copy.addBindValue(value);
                copied = copy.exec();
            }
        }
        if (copied) {
            QSqlQuery drop(m_db);
            if (drop.prepare(u"DELETE FROM prefs WHERE key = ?"_s)) {
                drop.addBindValue(nonNull(key));
                drop.exec();
            }
        }
    }
    return true;
}

QSqlDatabase& SqlitePrefs::dbFor(const QString& key) const
{
    return !m_apart.isEmpty() && m_apart.contains(key) && openBulk() ? m_bulkDb : m_db;
}

void SqlitePrefs::interrupt()
{
    m_interrupted = true;
    for (sqlite3* handle : {m_handle, m_bulkHandle.load()}) {
        if (handle)
            sqlite3_interrupt(handle);
    }
}

void SqlitePrefs::skipCheckpointOnClose()
{
    m_skipCheckpoint = true;
    for (sqlite3* handle : {m_handle, m_bulkHandle.load()}) {
        if (handle)
            sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
}

void SqlitePrefs::checkpoint()
{
    // An interrupt that came before the statement would not stop it.
    if (m_interrupted)
        return;
    run(m_db, u"PRAGMA wal_checkpoint(PASSIVE)"_s);
    if (!m_bulkConnection.isEmpty())
        run(m_bulkDb, u"PRAGMA wal_checkpoint(PASSIVE)"_s);
}

std::function<std::unique_ptr<Prefs>()> SqlitePrefs::opener() const
{
    if (m_path.isEmpty() || m_path == u":memory:")
        return {};
    return [path = m_path, apart = m_apart]() -> std::unique_ptr<Prefs> {
        std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(path);
        if (prefs && !apart.isEmpty() && !prefs->keepApart(apart))
            return nullptr;
        return prefs;
    };
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const QString& path)
{
    auto opened = openConnection(path);
    if (!opened)
        return nullptr;
    return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(opened->first, opened->second, path));
}

SqlitePrefs::~SqlitePrefs()
{
    closeConnection(m_bulkConnection, m_bulkDb);
    closeConnection(m_connection, m_db);
}

std::optional<QVariant> SqlitePrefs::read(const QString& key, int kind) const
{
    QSqlQuery q(dbFor(key));
    q.setForwardOnly(true);
    if (!q.prepare(u"SELECT value FROM prefs WHERE key = ? AND kind = ?"_s))
        return std::nullopt;
    q.addBindValue(nonNull(key));
    q.addBindValue(kind);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0);
}

bool SqlitePrefs::write(const QString& key, int kind, const QVariant& value)
{
    QSqlQuery q(dbFor(key));
    if (!q.prepare(u"INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)"_s))
        return false;
    q.addBindValue(nonNull(key));
    q.addBindValue(kind);
    q.addBindValue(value);
    return q.exec();
}

std::optional<QString> SqlitePrefs::text(const QString& key) const
{
    const auto v = readText(dbFor(key), key);
    if (!v)
        return std::nullopt;
    return v->toString();
}

std::optional<QStringList> SqlitePrefs::textList(const QString& key) const
{
    const auto v = read(key, ListKind);
    if (!v)
        return std::nullopt;
    return decodeList(v->toByteArray());
}

std::optional<qint64> SqlitePrefs::whole(const QString& key) const
{
    const auto v = read(key, WholeKind);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const qint64 n = v->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

bool SqlitePrefs::contains(const QString& key) const
{
    QSqlQuery q(dbFor(key));
    q.setForwardOnly(true);
    if (!q.prepare(u"SELECT 1 FROM prefs WHERE key = ?"_s))
        return false;
    q.addBindValue(nonNull(key));
    return q.exec() && q.next();
}

bool SqlitePrefs::setText(const QString& key, const QString& value)
{
    return write(key, TextKind, nonNull(value));
}

bool SqlitePrefs::setTextUtf8(const QString& key, const QByteArray& utf8)
{
    // Stored as bytes; text() turns them back into a QString as UTF-8.
    if (utf8.size() <= sliceBytes)
        return write(key, TextKind, utf8.isNull() ? QByteArray("") : utf8);
    return writeSlices(dbFor(key), key, utf8, m_interrupted);
}

std::optional<QByteArray> SqlitePrefs::textUtf8(const QString& key) const
{
    const auto v = readText(dbFor(key), key);
    if (!v)
        return std::nullopt;
    return v->toByteArray();
}

bool SqlitePrefs::updateText(const QString& key, const TextChange& change)
{
    // IMMEDIATE takes the write lock before the read, so no other connection writes in between.
    QSqlDatabase& db = dbFor(key);
    if (!run(db, u"BEGIN IMMEDIATE"_s))
        return false;
    const auto next = change(text(key));
    if (next && !setText(key, *next)) {
        run(db, u"ROLLBACK"_s);
        return false;
    }
    if (!run(db, u"COMMIT"_s)) {
        run(db, u"ROLLBACK"_s);
        return false;
    }
    return true;
}

bool SqlitePrefs::setTextList(const QString& key, const QStringList& value)
{
    return write(key, ListKind, encodeList(value));
}

bool SqlitePrefs::setWhole(const QString& key, qint64 value)
{
    return write(key, WholeKind, value);
}

bool SqlitePrefs::remove(const QString& key)
{
    QSqlQuery q(dbFor(key));
    if (!q.prepare(u"DELETE FROM prefs WHERE key = ?"_s))
        return false;
    q.addBindValue(nonNull(key));
    return q.exec();
}

bool makePrivateFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (!info.exists()) {
        const QString parent = info.absolutePath();
        if (!QDir().mkpath(parent))
            return false;
        // Created with the owner's mode: never readable by others, not even for a moment.
        if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
            !QFileInfo(folder).isDir())
            return false;
    } else if (!info.isDir()) {
        return false;
    }
#ifdef Q_OS_UNIX
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(folder);
    if ((now & others) && !QFile::setPermissions(folder, (now & ~others) | owner))
        return false;
#endif
    return true;
}

QString defaultPrefsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    makePrivateFolder(folder);
    return folder + u"/prefs.sqlite3"_s;
}
