#pragma once

// A compact read-only JSON document over UTF-8 bytes, for large replies. Parsing validates the
// whole text and records every value in one flat array; strings stay in the bytes and become
// QStrings only when read. It accepts and rejects exactly what QJsonDocument::fromJson does for an
// object or array at the top, and gives the same values: numbers are whole (qint64) when
// QJsonDocument keeps them whole, the last of duplicate keys wins, \u escapes give UTF-16 units as
// they are (a lone surrogate too), other unknown escapes give the escaped byte.
//
// The API mirrors QJsonValue / QJsonObject / QJsonArray so that one reader serves both.

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace jv {

class Array;
class Object;
class Parser;
class Stream;

class Document {
public:
    // nullopt when the bytes are not JSON text with an object or array at the top.
    static std::optional<Document> parse(const QByteArray& bytes);

    bool isObject() const;
    Object object() const; // empty unless isObject()

    enum class Kind : std::uint8_t { Null, False, True, Integer, Double, String, Array, Object };
    // Escaped and Ascii are of strings; Duplicates is of objects that may hold a key twice.
    enum Flags : std::uint8_t { Escaped = 1, Ascii = 2, Duplicates = 4 };
    struct Node {
        Kind kind;
        std::uint8_t flags;
        // String: offset of the first byte after the quote; Array/Object: index one past the last
        // node inside it.
        std::uint32_t at;
        struct Elements {
            std::uint32_t count;
            std::uint32_t close; // offset of the closing bracket
        };
        struct Members {
            std::uint32_t keys;  // a bit for the bucket of each key (keyBucket in the parser)
            std::uint32_t close; // offset of the closing brace
        };
        union {
            qint64 integer;
            double real;
            std::uint32_t length; // String: bytes between the quotes
            Elements elements;    // Array
            Members members;      // Object
        };
    };

    // The node storage of a parse. Given to the next parse, a buffer that held a large reply
    // takes the next one without touching fresh pages.
    using Nodes = std::vector<Node>;
    Document() = default;
    // An empty document that a Stream parses into, in this storage.
    explicit Document(Nodes storage) : m_nodes(std::move(storage)) { m_nodes.clear(); }
    // Parses into `reuse`'s storage (taken from it; given back when the parse fails).
    static std::optional<Document> parse(const QByteArray& bytes, Nodes* reuse);
    // The node storage, emptied with its capacity kept; the document is empty after it.
    Nodes takeNodes()
    {
        m_nodes.clear();
        m_bytes.clear();
        return std::move(m_nodes);
    }

    const Node& node(std::uint32_t i) const { return m_nodes[i]; }
    const char* data() const { return m_bytes.constData(); }
    // The text of a string node.
    QString string(std::uint32_t i) const;
    // True when a string node holds exactly this text (compared as text, not as bytes).
    bool stringIs(std::uint32_t i, QLatin1StringView text) const;
    // The same for a text known to be ASCII.
    bool stringIsAscii(std::uint32_t i, QLatin1StringView text) const;
    bool stringIs(std::uint32_t i, QStringView text) const;
    // A 64-bit digest of a value and everything inside it: equal for equal texts (keys in the same
    // order, strings in the same spelling), different otherwise but for hash collisions. Never 0.
    // An object's is that of its bytes, so the same members spaced or spelled otherwise (1.0 and
    // 1) may differ.
    std::uint64_t fingerprint(std::uint32_t i) const;
    // The index after a value and everything inside it.
    std::uint32_t after(std::uint32_t i) const
    {
        const Node& n = m_nodes[i];
        return n.kind == Kind::Array || n.kind == Kind::Object ? n.at : i + 1;
    }

private:
    friend class Parser;
    friend class Stream;
    QByteArray m_bytes; // shared with the caller's buffer, never copied
    std::vector<Node> m_nodes;
};

// Walks a text with an object at the top member by member, entering any object or list in it to
// walk that too, and parses each value it stops at on its own into a small document over the same
// bytes: no more nodes are held than for the values asked for. It accepts and rejects exactly the
// texts Document::parse does (those with an array at the top are refused): a fault found anywhere,
// even after values were given out, fails the walk, and only done() tells that the text was whole.
// Keys are given as they stand, duplicates too.
class Stream {
public:
    // The bytes stay alive and unchanged while the stream and the documents it fills live.
    explicit Stream(const QByteArray& bytes);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The next member or element of the innermost object or list entered, with the cursor at its
    // value; false at its end (which leaves it) and at a fault. A value neither read nor entered
    // is skipped, checked as a parse checks it.
    bool next();
    // The member's key, a string at node 0 (in an object).
    const Document& key() const { return m_key; }
    // The value at the cursor is an object or a list (as its first byte shows).
    bool atObject() const;
    bool atList() const;
    // Enters the object or list at the cursor.
    void enter();
    // Parses the value at the cursor whole into `into` (keeping its storage), where it stands at
    // node 0. False at a fault.
    bool read(Document* into);

    bool failed() const { return m_failed; }
    // The object at the top closed, with nothing but space after it.
    bool done() const { return m_done; }

private:
    bool fail();
    void skip();
    struct Level {
        bool object;
        bool fresh; // no member or element yet
    };
    QByteArray m_bytes;
    std::unique_ptr<Parser> m_parser;
    std::vector<Level> m_levels;
    Document m_key;
    Document m_scratch; // skipped scalars
    bool m_pending = false; // a value at the cursor not read or entered yet
    bool m_failed = false;
    bool m_done = false;
};

// A 64-bit digest of bytes: equal for equal bytes, different otherwise but for hash collisions.
// Never 0.
std::uint64_t digest(QByteArrayView bytes);

class Value {
public:
    Value() = default;
    Value(const Document* doc, std::uint32_t index) : m_doc(doc), m_index(index) {}

    bool isUndefined() const { return !m_doc; }
    bool isNull() const { return m_doc && kind() == Document::Kind::Null; }
    bool isBool() const { return m_doc && (kind() == Document::Kind::True || kind() == Document::Kind::False); }
    bool isDouble() const { return m_doc && (kind() == Document::Kind::Integer || kind() == Document::Kind::Double); }
    bool isString() const { return m_doc && kind() == Document::Kind::String; }
    bool isArray() const { return m_doc && kind() == Document::Kind::Array; }
    bool isObject() const { return m_doc && kind() == Document::Kind::Object; }
    // True when the number is held whole, as QJsonValue::toVariant() gives a qlonglong.
    bool isInteger() const { return m_doc && kind() == Document::Kind::Integer; }

    bool toBool(bool def = false) const;
    double toDouble(double def = 0) const;
    qint64 toInteger(qint64 def = 0) const;
    QString toString() const;
    // True when this is text equal to `text`; reads it without building a QString.
    bool textIs(QLatin1StringView text) const { return isString() && m_doc->stringIs(m_index, text); }
    Array toArray() const;
    Object toObject() const;
    // The same value as QJsonDocument would give it.
    QJsonValue toJsonValue() const;

    const Document* document() const { return m_doc; }
    std::uint32_t index() const { return m_index; }

private:
    Document::Kind kind() const { return m_doc->node(m_index).kind; }
    const Document* m_doc = nullptr;
    std::uint32_t m_index = 0;
};

class Array {
public:
    Array() = default;
    Array(const Document* doc, std::uint32_t index) : m_doc(doc), m_index(index) {}

    class const_iterator {
    public:
        const_iterator(const Document* doc, std::uint32_t i) : m_doc(doc), m_i(i) {}
        Value operator*() const { return Value(m_doc, m_i); }
        const_iterator& operator++()
        {
            m_i = m_doc->after(m_i);
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }

    private:
        const Document* m_doc;
        std::uint32_t m_i;
    };

    qsizetype size() const { return m_doc ? m_doc->node(m_index).elements.count : 0; }
    bool isEmpty() const { return size() == 0; }
    const_iterator begin() const { return m_doc ? const_iterator(m_doc, m_index + 1) : const_iterator(nullptr, 0); }
    const_iterator end() const { return m_doc ? const_iterator(m_doc, m_doc->node(m_index).at) : const_iterator(nullptr, 0); }
    QJsonArray toJsonArray() const;

private:
    const Document* m_doc = nullptr;
    std::uint32_t m_index = 0;
};

class Object {
public:
    Object() = default;
    Object(const Document* doc, std::uint32_t index) : m_doc(doc), m_index(index) {}

    // The value of the last member with this key; undefined when there is none.
    // An object read from one thread at a time: a lookup remembers where it stopped.
    Value value(QLatin1StringView key) const;
    Value value(const QString& key) const;
    bool isEmpty() const { return !m_doc || m_doc->node(m_index).at == m_index + 1; }
    // The members in key order, one per key (the last of duplicates), as QJsonObject holds them.
    QList<std::pair<QString, Value>> members() const;
    QJsonObject toJsonObject() const;
    std::uint64_t fingerprint() const { return m_doc ? m_doc->fingerprint(m_index) : 1; }
    // The bytes from the first key's quote to the closing brace (empty for an empty object):
    // objects whose bytes are equal hold the same members.
    QByteArrayView bytes() const;

private:
    template <typename Same>
    Value find(Same&& same) const;
    const Document* m_doc = nullptr;
    std::uint32_t m_index = 0;
    // The key after the member found last, where the next lookup starts (0: the first key).
    mutable std::uint32_t m_next = 0;
};

} // namespace jv
