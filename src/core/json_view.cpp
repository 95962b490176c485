#include "core/json_view.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jv {

using Kind = Document::Kind;
using Node = Document::Node;

namespace {

// As deep as QJsonDocument goes: a container at the 1025th level fails.
constexpr int nestingLimit = 1024;

inline bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

inline bool isHex(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline int hexValue(unsigned char c)
{
    if (c <= '9')
        return c - '0';
    if (c >= 'a')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

inline bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// One UTF-8 sequence starting with a byte >= 0x80, as Qt's decoder takes it: no overlong forms,
// no surrogates, nothing above U+10FFFF. Returns its length, or 0 when it is not valid.
inline int utf8Length(const unsigned char* p, const unsigned char* end)
{
    const unsigned char b = p[0];
    const qsizetype left = end - p;
    if (b >= 0xC2 && b <= 0xDF)
        return left >= 2 && isContinuation(p[1]) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        if (b == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (b == 0xED && p[1] >= 0xA0)
            return 0; // a surrogate
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        if (b == 0xF0 && p[1] < 0x90)
            return 0; // overlong
        if (b == 0xF4 && p[1] >= 0x90)
            return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}

// QJsonDocument keeps a number whole when it is an integral double in the qint64 range.
inline bool wholeDouble(double d, qint64* out)
{
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    const auto n = static_cast<qint64>(d);
    if (static_cast<double>(n) != d)
        return false;
    *out = n;
    return true;
}

// One step of the digest: a 64×64→128-bit multiply folded back, as fast hashes do.
__extension__ typedef unsigned __int128 Wide;

inline std::uint64_t mix(std::uint64_t h, std::uint64_t word)
{
    const Wide product = static_cast<Wide>(h ^ word) * 0x9E3779B97F4A7C15ull;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

inline std::uint64_t mixBytes(std::uint64_t h, const char* p, std::uint32_t size)
{
    std::uint32_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        h = mix(h, word);
    }
    if (i < size) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, size - i);
        h = mix(h, word);
    }
    return h;
}

// The UTF-8 mark that a text without escapes loses at its start, as QJsonDocument reads it.
inline bool startsWithMark(const char* p, std::uint32_t length)
{
    return length >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
           static_cast<unsigned char>(p[2]) == 0xBF;
}

// The bit of one of 32 buckets for a key's bytes, from its length, first eight bytes and last byte.
inline std::uint32_t keyBucket(const char* p, std::uint32_t length)
{
    std::uint64_t word = 0;
    if (length)
        std::memcpy(&word, p, std::min<std::uint32_t>(length, 8));
    if (length > 8)
        word ^= std::uint64_t(static_cast<unsigned char>(p[length - 1])) << 4;
    return std::uint32_t(1) << (((word ^ std::uint64_t(length) << 56) * 0x9E3779B97F4A7C15ull) >> 59);
}

} // namespace

class Parser {
public:
    Parser(const QByteArray& bytes) : m_begin(reinterpret_cast<const unsigned char*>(bytes.constData()))
    {
        m_p = m_begin;
        m_end = m_begin + bytes.size();
        m_open.reserve(64);
    }

    // A whole text with an object or array at the top.
    bool document(std::vector<Node>* nodes);
    // One value starting at the cursor (not space), inside `depth` open containers.
    bool value(std::vector<Node>* nodes, std::size_t depth);

    bool tooLarge() const { return std::size_t(m_end - m_begin) >= std::numeric_limits<std::uint32_t>::max(); }
    bool skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        return m_p < m_end;
    }
    void skipMark()
    {
        if (m_end - m_p > 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_p += 3;
    }
    bool atEnd() const { return m_p >= m_end; }
    unsigned char peek() const { return *m_p; }
    void step() { ++m_p; }

private:
    bool string(std::uint8_t* flags);
    bool number();
    void noteKey(std::uint32_t object, std::uint32_t key);
    bool literal(const char* rest, std::size_t size, Kind kind);
    bool start();
    bool openContainer(Kind kind);
    void closeContainer();
    std::uint32_t push(Kind kind)
    {
        Node n{};
        n.kind = kind;
        m_nodes->push_back(n);
        return std::uint32_t(m_nodes->size() - 1);
    }
    std::uint32_t after(std::uint32_t i) const
    {
        const Node& n = (*m_nodes)[i];
        return n.kind == Kind::Array || n.kind == Kind::Object ? n.at : i + 1;
    }

    const unsigned char* m_begin;
    const unsigned char* m_p;
    const unsigned char* m_end;
    std::vector<Node>* m_nodes = nullptr;
    // The open containers of the value being parsed, innermost last.
    std::vector<std::uint32_t> m_open;
    // Containers open around that value.
    std::size_t m_depth = 0;
};

// The bytes after an opening quote up to the closing one. Sets Escaped when the text holds a
// backslash and Ascii when every byte is below 0x80.
bool Parser::string(std::uint8_t* flags)
{
    bool ascii = true, escaped = false;
    for (;;) {
#if defined(__SSE2__)
        // Sixteen bytes at a time while none is a quote, a backslash or above 0x7F.
        const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\');
        while (m_end - m_p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
            const int special =
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash))) |
                _mm_movemask_epi8(v);
            if (special) {
                m_p += __builtin_ctz(unsigned(special));
                break;
            }
            m_p += 16;
        }
#endif
        if (m_p >= m_end)
            return false;
        const unsigned char c = *m_p;
        if (c == '"') {
            ++m_p;
            // QJsonDocument wants something after any string.
            if (m_p >= m_end)
                return false;
            *flags = std::uint8_t((escaped ? Document::Escaped : 0) | (ascii ? Document::Ascii : 0));
            return true;
        }
        if (c == '\\') {
            escaped = true;
            ascii = false;
            ++m_p;
            if (m_p >= m_end)
                return false;
            if (*m_p++ == 'u') {
                if (m_end - m_p < 4)
                    return false;
                for (int i = 0; i < 4; ++i) {
                    if (!isHex(m_p[i]))
                        return false;
                }
                m_p += 4;
            }
            // Any other escaped byte stands for itself.
            continue;
        }
        if (c < 0x80) {
            ++m_p;
            continue;
        }
        const int n = utf8Length(m_p, m_end);
        if (n == 0)
            return false;
        ascii = false;
        m_p += n;
    }
}

// QJsonDocument's number: its own scan, then the conversions it makes, so that the same texts
// pass and fail and the same values come out.
bool Parser::number()
{
    const unsigned char* start = m_p;
    bool isInt = true, plainDigits = true;
    if (m_p < m_end && *m_p == '-')
        ++m_p;
    if (m_p < m_end && *m_p == '0') {
        ++m_p;
    } else {
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && *m_p == '.') {
        plainDigits = false;
        ++m_p;
        while (m_p < m_end && isDigit(*m_p)) {
            isInt = isInt && *m_p == '0';
            ++m_p;
        }
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        isInt = false;
        plainDigits = false;
        ++m_p;
        if (m_p < m_end && (*m_p == '-' || *m_p == '+'))
            ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p >= m_end)
        return false;

    const auto* text = reinterpret_cast<const char*>(start);
    const qsizetype size = m_p - start;
    const std::uint32_t i = push(Kind::Integer);
    Node& node = (*m_nodes)[i];
    const bool negative = size > 0 && *start == '-';
    const qsizetype digits = size - (negative ? 1 : 0);
    if (plainDigits && digits > 0 && digits <= 18) {
        qint64 n = 0;
        for (const unsigned char* d = start + (negative ? 1 : 0); d < m_p; ++d)
            n = n * 10 + (*d - '0');
        node.integer = negative ? -n : n;
        return true;
    }
    const QByteArray number = QByteArray::fromRawData(text, size);
    if (isInt) {
        bool ok = false;
        const qlonglong n = number.toLongLong(&ok);
        if (ok) {
            node.integer = n;
            return true;
        }
    }
    bool ok = false;
    const double d = number.toDouble(&ok);
    if (!ok)
        return false;
    qint64 whole = 0;
    if (wholeDouble(d, &whole)) {
        node.integer = whole;
    } else {
        node.kind = Kind::Double;
        node.real = d;
    }
    return true;
}

// Flags the object when this key may repeat an earlier one. Keys without escapes or a leading mark
// are equal as text when their bytes are; an object holding any other key is flagged.
void Parser::noteKey(std::uint32_t object, std::uint32_t key)
{
    Node& o = (*m_nodes)[object];
    if (o.flags & Document::Duplicates)
        return;
    const Node& k = (*m_nodes)[key];
    const auto* bytes = reinterpret_cast<const char*>(m_begin);
    const char* p = bytes + k.at;
    if ((k.flags & Document::Escaped) || startsWithMark(p, k.length)) {
        o.flags |= Document::Duplicates;
        return;
    }
    const std::uint32_t bit = keyBucket(p, k.length);
    if (o.members.keys & bit) {
        for (std::uint32_t j = object + 1; j < key; j = after(j + 1)) {
            const Node& other = (*m_nodes)[j];
            if (other.length == k.length && std::memcmp(bytes + other.at, p, k.length) == 0) {
                o.flags |= Document::Duplicates;
                return;
            }
        }
    }
    o.members.keys |= bit;
}

bool Parser::literal(const char* rest, std::size_t size, Kind kind)
{
    // The first letter is already taken.
    if (std::size_t(m_end - m_p) < size + 1 || std::memcmp(m_p + 1, rest, size) != 0)
        return false;
    m_p += size + 1;
    push(kind);
    return true;
}

bool Parser::openContainer(Kind kind)
{
    if (m_open.size() + m_depth >= std::size_t(nestingLimit))
        return false;
    m_open.push_back(push(kind));
    ++m_p;
    return true;
}

void Parser::closeContainer()
{
    Node& n = (*m_nodes)[m_open.back()];
    m_open.pop_back();
    n.at = std::uint32_t(m_nodes->size());
    if (n.kind == Kind::Object)
        n.members.close = std::uint32_t(m_p - m_begin);
    else
        n.elements.close = std::uint32_t(m_p - m_begin);
    ++m_p;
}

// A value starts at m_p (not space). Containers are opened and left for value() to fill.
bool Parser::start()
{
    switch (*m_p) {
    case '"': {
        ++m_p;
        const auto at = std::uint32_t(m_p - m_begin);
        std::uint8_t flags = 0;
        if (!string(&flags))
            return false;
        const std::uint32_t i = push(Kind::String);
        Node& n = (*m_nodes)[i];
        n.at = at;
        n.flags = flags;
        n.length = std::uint32_t(m_p - m_begin) - at - 1;
        return true;
    }
    case '{':
        return openContainer(Kind::Object);
    case '[':
        return openContainer(Kind::Array);
    case 't':
        return literal("rue", 3, Kind::True);
    case 'f':
        return literal("alse", 4, Kind::False);
    case 'n':
        return literal("ull", 3, Kind::Null);
    case ',':
    case '}':
    case ']':
        return false;
    default:
        return number();
    }
}

bool Parser::value(std::vector<Node>* nodes, std::size_t depth)
{
    m_nodes = nodes;
    m_depth = depth;
    m_open.clear();
    if (!start())
        return false;
    // After opening a container: its first member or element, or its end.
    bool fresh = true;
    while (!m_open.empty()) {
        const std::uint32_t top = m_open.back();
        if (!skipSpace())
            return false;
        const bool isObject = (*m_nodes)[top].kind == Kind::Object;
        const char close = isObject ? '}' : ']';
        if (*m_p == close) {
            closeContainer();
            fresh = false;
            continue;
        }
        if (!fresh) {
            if (*m_p != ',')
                return false;
            ++m_p;
            if (!skipSpace())
                return false;
        }
        if (isObject) {
            if (*m_p != '"')
                return false;
            if (!start()) // the key
                return false;
            noteKey(top, std::uint32_t(m_nodes->size() - 1));
            if (!skipSpace() || *m_p != ':')
                return false;
            ++m_p;
            if (!skipSpace())
                return false;
        }
        if (!isObject)
            ++(*m_nodes)[top].elements.count;
        const std::size_t open = m_open.size();
        if (!start())
            return false;
        fresh = m_open.size() > open;
    }
    return true;
}

bool Parser::document(std::vector<Node>* nodes)
{
    if (tooLarge())
        return false;
    // About one node per 12 bytes of typical replies; pages reserved and never touched cost nothing.
    nodes->reserve(std::size_t(m_end - m_p) / 10 + 16);
    skipMark();
    if (!skipSpace() || (*m_p != '{' && *m_p != '['))
        return false;
    if (!value(nodes, 0))
        return false;
    skipSpace();
    return m_p == m_end;
}

std::optional<Document> Document::parse(const QByteArray& bytes)
{
    return parse(bytes, nullptr);
}

std::optional<Document> Document::parse(const QByteArray& bytes, Nodes* reuse)
{
    Document doc;
    doc.m_bytes = bytes;
    if (reuse) {
        doc.m_nodes = std::move(*reuse);
        doc.m_nodes.clear();
    }
    Parser parser(bytes);
    if (!parser.document(&doc.m_nodes)) {
        if (reuse)
            *reuse = doc.takeNodes();
        return std::nullopt;
    }
    return doc;
}

Stream::Stream(const QByteArray& bytes) : m_bytes(bytes), m_parser(std::make_unique<Parser>(bytes))
{
    m_key.m_bytes = bytes;
    m_scratch.m_bytes = bytes;
    m_levels.reserve(8);
    Parser& p = *m_parser;
    p.skipMark();
    if (p.tooLarge() || !p.skipSpace() || p.peek() != '{') {
        fail();
        return;
    }
    p.step();
    m_levels.push_back({true, true});
}

Stream::~Stream() = default;

bool Stream::fail()
{
    m_failed = true;
    m_pending = false;
    m_levels.clear();
    return false;
}

bool Stream::atObject() const
{
    return m_pending && m_parser->peek() == '{';
}

bool Stream::atList() const
{
    return m_pending && m_parser->peek() == '[';
}

void Stream::enter()
{
    if (!m_pending)
        return;
    m_pending = false;
    if (m_levels.size() >= std::size_t(nestingLimit)) {
        fail();
        return;
    }
    m_levels.push_back({m_parser->peek() == '{', true});
    m_parser->step();
}

bool Stream::read(Document* into)
{
    if (!m_pending)
        return false;
    m_pending = false;
    if (into->m_bytes.constData() != m_bytes.constData() || into->m_bytes.size() != m_bytes.size())
        into->m_bytes = m_bytes;
    into->m_nodes.clear();
    if (!m_parser->value(&into->m_nodes, m_levels.size())) {
        into->m_nodes.clear();
        return fail();
    }
    return true;
}

// Objects and lists are walked, so a skipped value holds no more nodes than a scalar.
void Stream::skip()
{
    if (atObject() || atList()) {
        enter();
        while (next()) {
        }
    } else {
        read(&m_scratch);
    }
}

bool Stream::next()
{
    if (m_pending)
        skip();
    if (m_levels.empty())
        return false;
    Parser& p = *m_parser;
    Level& level = m_levels.back();
    if (!p.skipSpace())
        return fail();
    if (p.peek() == (level.object ? '}' : ']')) {
        p.step();
        m_levels.pop_back();
        if (m_levels.empty()) {
            p.skipSpace();
            if (!p.atEnd())
                return fail();
            m_done = true;
        }
        return false;
    }
    if (!level.fresh) {
        if (p.peek() != ',')
            return fail();
        p.step();
        if (!p.skipSpace())
            return fail();
    }
    level.fresh = false;
    if (level.object) {
        m_key.m_nodes.clear();
        if (p.peek() != '"' || !p.value(&m_key.m_nodes, m_levels.size()))
            return fail();
        if (!p.skipSpace() || p.peek() != ':')
            return fail();
        p.step();
        if (!p.skipSpace())
            return fail();
    }
    m_pending = true;
    return true;
}

bool Document::isObject() const
{
    return !m_nodes.empty() && m_nodes[0].kind == Kind::Object;
}

Object Document::object() const
{
    return isObject() ? Object(this, 0) : Object();
}

QString Document::string(std::uint32_t i) const
{
    const Node& n = m_nodes[i];
    const char* s = m_bytes.constData() + n.at;
    if (n.flags & Ascii)
        return QString::fromLatin1(s, n.length);
    if (!(n.flags & Escaped)) {
        // Decoding makes room for one unit per byte: a text mostly of two-byte letters (Cyrillic)
        // would hold twice what it needs for as long as the record lives.
        QString text = QString::fromUtf8(s, n.length);
        if (text.capacity() - text.size() > 16)
            text.squeeze();
        return text;
    }

    // Escapes: UTF-8 runs are decoded as they are, escapes give one UTF-16 unit each. Unlike a
    // text without escapes, a U+FEFF is kept wherever it stands, as QJsonDocument keeps it.
    QString out;
    out.reserve(n.length);
    const char* end = s + n.length;
    while (s < end) {
        const char* run = s;
        while (s < end && *s != '\\')
            ++s;
        if (s > run) {
            QStringDecoder utf8(QStringConverter::Utf8,
                                QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            out.append(utf8.decode(QByteArrayView(run, s - run)));
        }
        if (s >= end)
            break;
        ++s;
        const auto c = static_cast<unsigned char>(*s++);
        switch (c) {
        case 'b':
            out.append(QChar(0x8));
            break;
        case 'f':
            out.append(QChar(0xc));
            break;
        case 'n':
            out.append(QChar(0xa));
            break;
        case 'r':
            out.append(QChar(0xd));
            break;
        case 't':
            out.append(QChar(0x9));
            break;
        case 'u': {
            char16_t unit = 0;
            for (int k = 0; k < 4; ++k)
                unit = char16_t(unit << 4 | hexValue(static_cast<unsigned char>(*s++)));
            out.append(QChar(unit));
            break;
        }
        default:
            out.append(QChar(char16_t(c)));
            break;
        }
    }
    return out;
}

std::uint64_t Document::fingerprint(std::uint32_t i) const
{
    const Node& top = m_nodes[i];
    if (top.kind == Kind::Object) {
        const QByteArrayView bytes = Object(this, i).bytes();
        return bytes.isEmpty() ? 0x243F6A8885A308D3ull : digest(bytes);
    }
    std::uint64_t h = 0x243F6A8885A308D3ull;
    const std::uint32_t end = after(i);
    for (std::uint32_t k = i; k < end; ++k) {
        const Node& n = m_nodes[k];
        switch (n.kind) {
        case Kind::String:
            h = mix(h, std::uint64_t(n.length) << 8 | std::uint64_t(n.kind));
            h = mixBytes(h, m_bytes.constData() + n.at, n.length);
            break;
        case Kind::Integer:
            h = mix(h, std::uint64_t(n.kind));
            h = mix(h, std::uint64_t(n.integer));
            break;
        case Kind::Double: {
            std::uint64_t bits;
            std::memcpy(&bits, &n.real, sizeof bits);
            h = mix(h, std::uint64_t(n.kind));
            h = mix(h, bits);
            break;
        }
        case Kind::Array:
            h = mix(h, std::uint64_t(n.elements.count) << 8 | std::uint64_t(n.kind));
            break;
        case Kind::Object:
            h = mix(h, std::uint64_t(n.members.keys) << 8 | std::uint64_t(n.kind));
            break;
        default:
            h = mix(h, std::uint64_t(n.kind));
            break;
        }
    }
    return h ? h : 1;
}

std::uint64_t digest(QByteArrayView bytes)
{
    // Four independent lanes, so the multiplies overlap.
    std::uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                             0x082EFA98EC4E6C89ull};
    const char* p = bytes.data();
    const auto size = std::size_t(bytes.size());
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            std::memcpy(&word, p + i + 8 * k, 8);
            lane[k] = mix(lane[k], word);
        }
    }
    std::uint64_t h = mix(mix(lane[0], lane[1]), mix(lane[2], lane[3]));
    while (i < size) {
        const auto step = std::uint32_t(std::min<std::size_t>(size - i, 0x40000000));
        h = mixBytes(h, p + i, step);
        i += step;
    }
    h = mix(h, std::uint64_t(size));
    return h ? h : 1;
}

namespace {

bool isAsciiText(QLatin1StringView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// An ASCII text has the same bytes in UTF-8: a string without escapes is compared byte for byte
// (after the mark it drops). Other texts are compared as text.
bool Document::stringIsAscii(std::uint32_t i, QLatin1StringView text) const
{
    const Node& n = m_nodes[i];
    if (n.flags & Escaped)
        return string(i) == text;
    const char* p = m_bytes.constData() + n.at;
    std::uint32_t length = n.length;
    if (startsWithMark(p, length)) {
        p += 3;
        length -= 3;
    }
    return length == std::uint32_t(text.size()) && std::memcmp(p, text.data(), length) == 0;
}

bool Document::stringIs(std::uint32_t i, QLatin1StringView text) const
{
    if (isAsciiText(text))
        return stringIsAscii(i, text);
    return string(i) == text;
}

bool Document::stringIs(std::uint32_t i, QStringView text) const
{
    const Node& n = m_nodes[i];
    if (n.flags & Ascii) {
        if (n.length != std::uint32_t(text.size()))
            return false;
        return QLatin1StringView(m_bytes.constData() + n.at, n.length) == text;
    }
    return string(i) == text;
}

bool Value::toBool(bool def) const
{
    if (!isBool())
        return def;
    return kind() == Kind::True;
}

double Value::toDouble(double def) const
{
    if (!m_doc)
        return def;
    const Node& n = m_doc->node(m_index);
    if (n.kind == Kind::Integer)
        return double(n.integer);
    if (n.kind == Kind::Double)
        return n.real;
    return def;
}

qint64 Value::toInteger(qint64 def) const
{
    if (!m_doc)
        return def;
    const Node& n = m_doc->node(m_index);
    if (n.kind == Kind::Integer)
        return n.integer;
    qint64 whole = 0;
    if (n.kind == Kind::Double && wholeDouble(n.real, &whole))
        return whole;
    return def;
}

QString Value::toString() const
{
    return isString() ? m_doc->string(m_index) : QString();
}

Array Value::toArray() const
{
    return isArray() ? Array(m_doc, m_index) : Array();
}

Object Value::toObject() const
{
    return isObject() ? Object(m_doc, m_index) : Object();
}

QJsonValue Value::toJsonValue() const
{
    if (!m_doc)
        return QJsonValue(QJsonValue::Undefined);
    const Node& n = m_doc->node(m_index);
    switch (n.kind) {
    case Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case Kind::False:
        return QJsonValue(false);
    case Kind::True:
        return QJsonValue(true);
    case Kind::Integer:
        return QJsonValue(n.integer);
    case Kind::Double:
        return QJsonValue(n.real);
    case Kind::String:
        return QJsonValue(m_doc->string(m_index));
    case Kind::Array:
        return Array(m_doc, m_index).toJsonArray();
    case Kind::Object:
        return Object(m_doc, m_index).toJsonObject();
    }
    return QJsonValue();
}

QJsonArray Array::toJsonArray() const
{
    QJsonArray out;
    for (const Value v : *this)
        out.append(v.toJsonValue());
    return out;
}

template <typename Same>
Value Object::find(Same&& same) const
{
    if (!m_doc)
        return Value();
    const Node& o = m_doc->node(m_index);
    const std::uint32_t first = m_index + 1;
    if (o.flags & Document::Duplicates) {
        std::uint32_t found = 0;
        bool any = false;
        for (std::uint32_t k = first; k < o.at;) {
            const std::uint32_t v = k + 1;
            if (same(k)) {
                found = v;
                any = true;
            }
            k = m_doc->after(v);
        }
        return any ? Value(m_doc, found) : Value();
    }
    // Each key stands once, so the first match is the one. Readers mostly ask for keys in the
    // order they stand: the search starts after the member found last and wraps around.
    const std::uint32_t from = m_next > first && m_next < o.at ? m_next : first;
    for (std::uint32_t k = from; k < o.at; k = m_doc->after(k + 1)) {
        if (same(k)) {
            m_next = m_doc->after(k + 1);
            return Value(m_doc, k + 1);
        }
    }
    for (std::uint32_t k = first; k < from; k = m_doc->after(k + 1)) {
        if (same(k)) {
            m_next = m_doc->after(k + 1);
            return Value(m_doc, k + 1);
        }
    }
    return Value();
}

Value Object::value(QLatin1StringView key) const
{
    if (!m_doc)
        return Value();
    if (!isAsciiText(key))
        return find([&](std::uint32_t k) { return m_doc->string(k) == key; });
    const auto size = std::uint32_t(key.size());
    const char* bytes = m_doc->data();
    if (!(m_doc->node(m_index).flags & Document::Duplicates)) {
        // No key here has escapes or a leading mark, so keys equal as text have equal bytes, and
        // a key whose bucket no member fills is not here.
        if (!(m_doc->node(m_index).members.keys & keyBucket(key.data(), size)))
            return Value();
        return find([&](std::uint32_t k) {
            const Node& n = m_doc->node(k);
            return n.length == size && (size == 0 || std::memcmp(bytes + n.at, key.data(), size) == 0);
        });
    }
    // Most keys differ from the one asked for in length or first byte: those are passed over
    // without a call. Keys with escapes or a leading mark are compared as text.
    const char first = size ? key.data()[0] : '\0';
    return find([&](std::uint32_t k) {
        const Node& n = m_doc->node(k);
        if ((n.flags & Document::Escaped) || startsWithMark(bytes + n.at, n.length))
            return m_doc->stringIsAscii(k, key);
        return n.length == size && (size == 0 || (bytes[n.at] == first && std::memcmp(bytes + n.at, key.data(), size) == 0));
    });
}

Value Object::value(const QString& key) const
{
    return find([&](std::uint32_t k) { return m_doc->stringIs(k, QStringView(key)); });
}

QByteArrayView Object::bytes() const
{
    if (!m_doc)
        return {};
    const Node& o = m_doc->node(m_index);
    if (o.at == m_index + 1)
        return {};
    const std::uint32_t from = m_doc->node(m_index + 1).at - 1;
    return QByteArrayView(m_doc->data() + from, o.members.close + 1 - from);
}

QList<std::pair<QString, Value>> Object::members() const
{
    QList<std::pair<QString, Value>> out;
    if (!m_doc)
        return out;
    const Node& o = m_doc->node(m_index);
    for (std::uint32_t k = m_index + 1; k < o.at;) {
        out.append({m_doc->string(k), Value(m_doc, k + 1)});
        k = m_doc->after(k + 1);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of equal keys the last one stays.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (i + 1 < out.size() && out[i + 1].first == out[i].first)
            continue;
        if (kept != i)
            out[kept] = std::move(out[i]);
        ++kept;
    }
    out.resize(kept);
    return out;
}

QJsonObject Object::toJsonObject() const
{
    QJsonObject out;
    for (const auto& [key, v] : members())
        out.insert(key, v.toJsonValue());
    return out;
}

} // namespace jv
