/*
 * Holds the decisions of the platform layer as plain functions: which links come in, which go out,
 * which desktop entry handles a scheme, where a window fits and how desktop settings become
 * booleans. An incoming link is checked as bytes, then as text, then as a parsed URL, each step
 * relying on the one before. An outgoing link is sorted by scheme, and the caller supplies the
 * test for a handler. Most results depend on the arguments alone; the handler search also reads
 * files, and the directory lists read the environment.
 */
#include "ui/platform/platform_rules.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#if __has_include(<QtDBus/QDBusVariant>)
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusVariant>
// Without the QtDBus headers this stays undefined and unwrapPortalValue() returns its input
// unchanged.
#define ULVO_HAVE_DBUS 1
#endif

using namespace Qt::StringLiterals;

namespace platform_rules {

namespace {

// Expects a decoded segment, so "%2e%2e" is refused as ".." and "a%2Fb" for its slash.
bool safeSegment(const QString& s)
{
    return !s.isEmpty() && s != u"."_s && s != u".."_s && !s.contains(u'/') && !s.contains(u'\\')
        && !s.contains(QChar(0));
}

bool safePath(const QUrl& url)
{
    // Segments are split on the encoded path so that "%2F" stays inside its segment.
    const QStringList encoded = url.path(QUrl::FullyEncoded).split(u'/');
    // A path that starts with a slash splits into an empty first element, hence the start at 1.
    // "/s/12/" gives "", "s", "12", "" and passes; "/s//12" fails on the empty element in the
    // middle.
    for (qsizetype i = 1; i < encoded.size(); ++i) {
        const QString& e = encoded.at(i);
        if (e.isEmpty() && i == encoded.size() - 1)
            continue; // one trailing slash
        if (!safeSegment(QUrl::fromPercentEncoding(e.toUtf8())))
            return false;
    }
    // The first element is empty only for an absolute or an empty path; a relative one is refused.
    return encoded.first().isEmpty();
}

} // namespace

// Checked by hand because QString::fromUtf8 replaces malformed bytes instead of reporting them.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and has to lie inside the data; a sequence
        // cut short is refused before it is read.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29
            // = 0xE9.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The smallest code point for each count of extra bytes, which refuses overlong forms: C0
        // AF decodes to 0x2F, below 0x80. Surrogates and values above 0x10FFFF are refused too.
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<QUrl> incomingLink(QByteArrayView raw)
{
    // The limit counts bytes and comes first, so oversized input is never decoded.
    if (raw.isEmpty() || raw.size() > maxLinkBytes)
        return std::nullopt;
    if (!isValidUtf8(raw))
        return std::nullopt;
    const QString text = QString::fromUtf8(raw);
    for (const QChar c : text) {
        // Catches characters written as they are; percent-encoded ones pass here and are tested
        // again on the decoded path below.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSpace())
            return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.userInfo().isEmpty() || !url.fragment().isEmpty() || !safePath(url))
        return std::nullopt;
    // Decoded, the path (the place id) holds no control, format or bidi character, no separator of
    // lines and no space: it could reorder or break the text it is shown or logged in.
    for (const QChar c : url.path(QUrl::FullyDecoded)) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph || c.isSpace())
            return std::nullopt;
    }
    // Splitting the decoded path adds no segments, because safePath() has already refused an
    // encoded slash.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (url.scheme() == u"ulvo") {
        if (url.host() != u"salon" || url.port() != -1 || segments.isEmpty())
            return std::nullopt;
        return url;
    }
    if (url.scheme() == u"https" && !url.host().isEmpty()) {
        // The segment after the first "s" must exist: "/ru/s/12" passes with s = 1 of 3 segments,
        // while "/s" alone does not.
        const qsizetype s = segments.indexOf(u"s"_s);
        if (s < 0 || s + 1 >= segments.size())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

QRect fittedWindow(const QSize& wanted, const QRect& available)
{
    // Without a usable screen area the wanted size is kept at the origin.
    if (available.isEmpty())
        return QRect(QPoint(0, 0), wanted);
    const QSize size = wanted.boundedTo(available.size());
    // A wanted 1200 x 800 in a 1000 x 900 area at (0, 25) shrinks to 1000 x 800, gets the offset
    // (0, 50) and lands at (0, 75).
    const QPoint offset((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
    return QRect(available.topLeft() + offset, size);
}

SchemeKind schemeKind(const QString& scheme)
{
    const QString s = scheme.toLower();
    if (s == u"https" || s == u"http")
        return SchemeKind::web;
    // The last four are the app schemes MapApp::urls() produces; a new app link needs its scheme
    // here too, or it counts as refused.
    static const QStringList needsHandler{u"tel"_s,  u"sms"_s,        u"mailto"_s,       u"dgis"_s,
                                          u"yandexmaps"_s, u"comgooglemaps"_s, u"yandextaxi"_s};
    return needsHandler.contains(s) ? SchemeKind::needsHandler : SchemeKind::refused;
}

bool mayOpen(const QUrl& url, const std::function<bool(const QString&)>& hasHandler)
{
    if (!url.isValid())
        return false;
    switch (schemeKind(url.scheme())) {
    case SchemeKind::web:
        return !url.host().isEmpty();
    case SchemeKind::needsHandler:
        // A missing handler test counts as "no handler". The scheme is passed in lower case.
        return hasHandler && hasHandler(url.scheme().toLower());
    case SchemeKind::refused:
        break;
    }
    return false;
}

namespace {

// The desktop ids listed for `key` in the [sections] of an ini-like file.
QStringList entriesFor(const QString& file, const QString& key, const QStringList& sections)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList out;
    bool inSection = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine(64 * 1024)).trimmed();
        if (line.startsWith(u'[')) {
            // The whole line is compared, so the section names are given with their brackets.
            inSection = sections.contains(line);
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=" or with nothing before it. For the key "x-scheme-handler/tel",
        // the value "a.desktop;b.desktop;" yields two ids, the empty end being dropped.
        if (eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        for (const QString& id : line.mid(eq + 1).split(u';', Qt::SkipEmptyParts))
            out.append(id.trimmed());
    }
    return out;
}

bool desktopFileExists(const QString& id, const QStringList& dataDirs)
{
    // An id is a bare file name; a slash would let it point outside the applications directory.
    if (id.isEmpty() || id.contains(u'/') || !id.endsWith(u".desktop"))
        return false;
    for (const QString& d : dataDirs) {
        if (QFile::exists(d + u"/applications/"_s + id))
            return true;
    }
    return false;
}

} // namespace

// Returns the first listed id whose desktop file exists, so entries left by removed programs are
// passed over. Configuration directories come before data directories, each in the given order,
// and an empty string means no handler.
QString schemeHandler(const QString& scheme, const QStringList& configDirs, const QStringList& dataDirs)
{
    const QString key = u"x-scheme-handler/"_s + scheme.toLower();
    QStringList files;
    for (const QString& d : configDirs)
        files.append(d + u"/mimeapps.list"_s);
    for (const QString& d : dataDirs)
        files.append(d + u"/applications/mimeapps.list"_s);
    const QStringList sections{u"[Default Applications]"_s, u"[Added Associations]"_s};
    for (const QString& file : files) {
        for (const QString& id : entriesFor(file, key, sections)) {
            if (desktopFileExists(id, dataDirs))
                return id;
        }
    }
    // The cache is asked only after no mimeapps.list named an installed handler, so explicit
    // choices win.
    for (const QString& d : dataDirs) {
        for (const QString& id : entriesFor(d + u"/applications/mimeinfo.cache"_s, key, {u"[MIME Cache]"_s})) {
            if (desktopFileExists(id, dataDirs))
                return id;
        }
    }
    return {};
}

namespace {
// The first variable holds a single directory, with a default below the home directory; the second
// holds a list split at colons. "/a::/b" adds "/a" and "/b" after the first directory.
QStringList envDirs(const char* one, const QString& oneDefault, const char* many, const QString& manyDefault)
{
    QStringList out;
    const QString first = qEnvironmentVariable(one);
    out.append(first.isEmpty() ? QDir::homePath() + oneDefault : first);
    const QString rest = qEnvironmentVariable(many);
    out.append((rest.isEmpty() ? manyDefault : rest).split(u':', Qt::SkipEmptyParts));
    return out;
}
} // namespace

QStringList xdgConfigDirs()
{
    return envDirs("XDG_CONFIG_HOME", u"/.config"_s, "XDG_CONFIG_DIRS", u"/etc/xdg"_s);
}

QStringList xdgDataDirs()
{
    return envDirs("XDG_DATA_HOME", u"/.local/share"_s, "XDG_DATA_DIRS", u"/usr/local/share:/usr/share"_s);
}

QVariant unwrapPortalValue(const QVariant& value)
{
    QVariant v = value;
#ifdef ULVO_HAVE_DBUS
    // Peels off one wrapper per round and stops at the first plain value. The bound of four ends
    // the loop on deeper nesting, whose value is returned still wrapped.
    for (int depth = 0; depth < 4; ++depth) {
        if (v.metaType() == QMetaType::fromType<QDBusVariant>())
            v = qvariant_cast<QDBusVariant>(v).variant();
        else if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument arg = qvariant_cast<QDBusArgument>(v);
            // Only an argument holding a variant can be read into QDBusVariant; another kind is
            // left as it is, and the callers' type checks turn it away.
            if (arg.currentType() != QDBusArgument::VariantType)
                break;
            QDBusVariant inner;
            arg >> inner;
            v = inner.variant();
        } else
            break;
    }
#endif
    return v;
}

std::optional<bool> darkFromColorScheme(const QVariant& value)
{
    const QVariant v = unwrapPortalValue(value);
    const int type = v.metaType().id();
    // The type is checked first because toUInt() would also convert text and gives 0 on failure.
    if (type != QMetaType::UInt && type != QMetaType::Int && type != QMetaType::UChar)
        return std::nullopt;
    const uint scheme = v.toUInt();
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    // Any other number states no preference, which lets systemDark() fall back to the window's
    // lightness.
    return std::nullopt;
}

std::optional<bool> reduceMotionFromEnableAnimations(const QVariant& value)
{
    const QVariant v = unwrapPortalValue(value);
    if (v.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    // Inverted, since the setting says whether animations are on: false means reduce motion.
    return !v.toBool();
}

bool systemDark(std::optional<bool> portal, int windowLightness)
{
    // The portal's answer wins. Without one, a lightness of 127 counts as dark and 128 as light.
    return portal.value_or(windowLightness < 128);
}

bool reduceMotion(const QByteArray& env, std::optional<bool> portal)
{
    // Only exactly "1" or "0" overrides the desktop; an empty or different text falls through to
    // the portal, and without its answer motion stays on.
    if (env == "1")
        return true;
    if (env == "0")
        return false;
    return portal.value_or(false);
}

} // namespace platform_rules
