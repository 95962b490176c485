#pragma once

// Preferences: texts, lists of texts and whole numbers under string keys ("ulvo.…").

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QtSql/QSqlDatabase>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// A key holding one kind reads as absent through the getters of the other kinds.
// Writes happen at once and return false when they failed.
class Prefs {
public:
    virtual ~Prefs() = default;
    virtual std::optional<QString> text(const QString& key) const = 0;
    virtual std::optional<QStringList> textList(const QString& key) const = 0; // an empty list is distinct from an absent key
    virtual std::optional<qint64> whole(const QString& key) const = 0;
    virtual bool contains(const QString& key) const = 0;
    virtual bool setText(const QString& key, const QString& value) = 0;
    virtual bool setTextList(const QString& key, const QStringList& value) = 0;
    virtual bool setWhole(const QString& key, qint64 value) = 0;
    // Removing an absent key succeeds.
    virtual bool remove(const QString& key) = 0;
    // A text given and read as UTF-8 bytes (megabyte values skip two conversions).
    virtual bool setTextUtf8(const QString& key, const QByteArray& utf8) { return setText(key, QString::fromUtf8(utf8)); }
    virtual std::optional<QByteArray> textUtf8(const QString& key) const
    {
        const auto t = text(key);
        return t ? std::optional<QByteArray>(t->toUtf8()) : std::nullopt;
    }
    // Reads a text and writes what `change` makes of it as one transaction: another writer cannot
    // come between, and a failed write leaves the old text. `change` gets nullopt for an absent
    // key and returns nullopt to leave everything as it is. False when the write failed.
    using TextChange = std::function<std::optional<QString>(const std::optional<QString>&)>;
    virtual bool updateText(const QString& key, const TextChange& change)
    {
        const auto next = change(text(key));
        return !next || setText(key, *next);
    }
    // Opens another connection to the same storage, for use on another thread (each connection
    // stays on the thread that opened it). Empty when the storage cannot be shared.
    virtual std::function<std::unique_ptr<Prefs>()> opener() const { return {}; }
};

// Prefs held in memory only (tests, and the fallback when no database can be opened).
class MemoryPrefs final : public Prefs {
public:
    std::optional<QString> text(const QString& key) const override;
    std::optional<QStringList> textList(const QString& key) const override;
    std::optional<qint64> whole(const QString& key) const override;
    bool contains(const QString& key) const override;
    bool setText(const QString& key, const QString& value) override;
    bool setTextList(const QString& key, const QStringList& value) override;
    bool setWhole(const QString& key, qint64 value) override;
    bool remove(const QString& key) override;

private:
    QHash<QString, std::variant<QString, QStringList, qint64>> m_values;
};

// Prefs in an SQLite database, one row per key. Every write is one transaction (a reader, or
// the file after a crash, holds the old or the new value). Nothing is cached: instances on one
// file see each other's writes. The database and its log files are readable by their owner only
// (0600 on Unix); wider modes left by older versions are narrowed when it is opened.
struct sqlite3;

class SqlitePrefs final : public Prefs {
public:
    // nullptr when the database cannot be opened; ":memory:" gives a private in-memory one.
    static std::unique_ptr<SqlitePrefs> open(const QString& path);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    std::optional<QString> text(const QString& key) const override;
    std::optional<QStringList> textList(const QString& key) const override;
    std::optional<qint64> whole(const QString& key) const override;
    bool contains(const QString& key) const override;
    bool setText(const QString& key, const QString& value) override;
    bool setTextList(const QString& key, const QStringList& value) override;
    bool setWhole(const QString& key, qint64 value) override;
    bool remove(const QString& key) override;
    bool setTextUtf8(const QString& key, const QByteArray& utf8) override;
    std::optional<QByteArray> textUtf8(const QString& key) const override;
    bool updateText(const QString& key, const TextChange& change) override;
    std::function<std::unique_ptr<Prefs>()> opener() const override;

    // Keeps these keys in a file of their own beside the database ("<path>-bulk"), so a long write
    // of one of them on another connection never holds back the writes of the other keys. The file
    // is opened at the first use of one of the keys, and a value already stored moves over then.
    // False (the keys stay in the database) for an in-memory database or once the file could not
    // be opened. Connections from opener() keep the same keys apart.
    bool keepApart(const QStringList& keys);

    // For a writer on another thread, at the app's end. interrupt() may be called from any thread
    // while the connection is open: the statement in progress, or a large text's write at its next
    // slice, stops and its transaction rolls back, leaving the old text; large text writes fail
    // from then on.
    void interrupt();
    // Closing leaves the write-ahead log for the next open rather than copying it into the file.
    void skipCheckpointOnClose();
    // Copies the write-ahead log into the file as far as no reader holds it back.
    void checkpoint();

    // A text of more UTF-8 bytes than this is stored in slices of it.
    static constexpr qsizetype sliceBytes = 256 << 10;

private:
    SqlitePrefs(QString connection, QSqlDatabase db, QString path);

    std::optional<QVariant> read(const QString& key, int kind) const;
    bool write(const QString& key, int kind, const QVariant& value);
    // The connection that holds the key.
    QSqlDatabase& dbFor(const QString& key) const;
    bool openBulk() const;
    bool moveOver() const;

    QString m_connection;
    mutable QSqlDatabase m_db;
    QString m_path;
    sqlite3* m_handle = nullptr;
    // The file of the keys kept apart, once one of them has been used.
    mutable QString m_bulkConnection;
    mutable QSqlDatabase m_bulkDb;
    mutable std::atomic<sqlite3*> m_bulkHandle = nullptr;
    mutable bool m_bulkFailed = false;
    bool m_skipCheckpoint = false;
    std::atomic<bool> m_interrupted = false;
    mutable QStringList m_apart;
    mutable QStringList m_toMove; // kept apart, not yet looked for in the database
};

// Creates a folder for private files, and its parents, and makes it the owner's alone (0700 on
// Unix), narrowing a folder that exists with a wider mode. False when it cannot be made so.
bool makePrivateFolder(const QString& folder);

// The prefs database in the app-data folder (the folder is created private).
QString defaultPrefsPath();
