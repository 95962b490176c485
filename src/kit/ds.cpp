/*
 * Turns the theme flag, the reduce-motion setting and the bundled resources into colours, text
 * styles, icons and painted effects. Fonts are registered in two batches, each started once by
 * whichever caller comes first; building a text style blocks only when it needs a face of the
 * later batch. Icons go from an SVG renderer to a tinted pixmap, then through a bounded cache to
 * the painter. The flags are plain globals read at each call, so a widget sees a new theme when it
 * next asks for a colour, while Notifier tells those that hold on to colours or run animations.
 */
#include "kit/ds.h"
#include "kit/ds_fonts.h"

#include <QtCore/QCache>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QResource>
#include <QtCore/QThread>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>

bool isDark = false;
bool isRussian = true;
std::function<QString()> imageBaseUrl = [] { return QString(); };

namespace {

// Takes 0xRRGGBB and gives an opaque colour; translucency is added afterwards with alpha().
QColor hex(quint32 rgb) { return QColor::fromRgb(QRgb(0xFF000000u | rgb)); }

// Empty means that nothing was requested, and reduceMotion() goes on to the environment and then
// to the detected value. A value set here wins over both.
std::optional<bool> reduceMotionRequest;
bool reduceMotionDetected = false;

} // namespace

namespace DS {
namespace {
// Declared ahead because the text styles below call it, while the face table it searches comes
// later.
void needFace(const QFont& font);
} // namespace
} // namespace DS

const Palette& Palette::light()
{
    // The values are matched to the fields of Palette by position, here and in dark(), so a field
    // added or moved there needs the same change in both lists.
    static const Palette p{hex(0xC2255C), hex(0xC2255C), hex(0xFCE8EF), hex(0xF7F6F9), hex(0xFFFFFF), hex(0xF1EFF4),
                           hex(0xDDD9E3), hex(0x8E8999), hex(0x16141F), hex(0x625E6C), hex(0x6F6B7B),
                           hex(0xFFFFFF), hex(0x000000), hex(0x000000)};
    return p;
}

const Palette& Palette::dark()
{
    static const Palette p{hex(0xF06595), hex(0xD6336C), hex(0x3A1D29), hex(0x111015), hex(0x1C1A21), hex(0x26232D),
                           hex(0x34303C), hex(0x6A6575), hex(0xF4F2F7), hex(0xABA6B6), hex(0x8D8899),
                           hex(0xFFFFFF), hex(0x000000), hex(0x000000)};
    return p;
}

TextStyle TextStyle::withWeight(int weight) const
{
    TextStyle s = *this;
    s.font.setWeight(QFont::Weight(weight));
    // The new weight may belong to a tabular face that is still loading, so the wait happens here,
    // before the copy can be measured.
    DS::needFace(s.font);
    return s;
}

TextStyle TextStyle::withSize(qreal px) const
{
    TextStyle s = *this;
    // A pixel size has to be above zero: 0.3 rounds to 0 and is raised to 1. Size plays no part in
    // choosing a face, so no needFace() call is needed.
    s.font.setPixelSize(qMax(1, qRound(px)));
    return s;
}

namespace {

TextStyle style(int px, int weight, qreal spacing, const QColor& color)
{
    QFont f(DS::fontFamily());
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    DS::needFace(f);
    return {f, color};
}

} // namespace

namespace T {
TextStyle largeTitle() { return style(30, 800, -0.5, DS::palette().ink); }
TextStyle title() { return style(22, 800, -0.3, DS::palette().ink); }
TextStyle headline() { return style(17, 600, 0, DS::palette().ink); }
TextStyle body() { return style(16, 400, 0, DS::palette().ink); }
TextStyle callout() { return style(15, 500, 0, DS::palette().ink); }
TextStyle caption() { return style(13, 400, 0, DS::palette().inkSecondary); }
TextStyle captionBold() { return style(13, 600, 0, DS::palette().ink); }
TextStyle micro() { return style(11, 600, 0, DS::palette().inkSecondary); }
TextStyle badge() { return style(10, 700, 0, DS::palette().onAccent); }
TextStyle largeEntry() { return style(20, 500, 0, DS::palette().ink); }
// numeric() changes only the families, so the size, the weight and the 10 px between digits set by
// style() carry over.
TextStyle codeEntry() { return numeric(style(26, 700, 10, DS::palette().ink)); }

TextStyle numeric(const TextStyle& s)
{
    TextStyle out = s;
    // Qt 6.4 cannot switch "tnum" on, so a face whose digits are the tabular forms stands in;
    // everything it lacks falls back to the main family.
    out.font.setFamilies({DS::numericFontFamily(), DS::fontFamily()});
    // This has to follow setFamilies(): needFace() recognises a tabular font by its first family.
    DS::needFace(out.font);
    return out;
}
} // namespace T

QLinearGradient Gradient::over(const QRectF& rect) const
{
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

namespace DS {

const Palette& palette() { return isDark ? Palette::dark() : Palette::light(); }

QColor red(bool dark) { return dark ? hex(0xFF8787) : hex(0xC92A2A); }
QColor green(bool dark) { return dark ? hex(0x51CF66) : hex(0x237A35); }
QColor blue(bool dark) { return dark ? hex(0x74C0FC) : hex(0x1971C2); }
QColor red() { return red(isDark); }
QColor green() { return green(isDark); }
QColor blue() { return blue(isDark); }
QColor orange() { return isDark ? hex(0xFFA94D) : hex(0xA35100); }
QColor star() { return isDark ? hex(0xFCC419) : hex(0xB07800); }
// Pinned to the light red. onAccent is white in both palettes, so text on this fill keeps the same
// contrast in either theme.
QColor destructiveFill() { return red(false); }
Gradient brandGradient() { return {hex(0xC2255C), hex(0x8C5A2B)}; }

QPalette qtPalette(bool dark)
{
    const Palette& p = dark ? Palette::dark() : Palette::light();
    QPalette q;
    // Each group is filled separately because disabled widgets differ: tertiary ink for text, the
    // alternate surface for fields and buttons, and no accent in the selection.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        q.setColor(group, QPalette::Window, p.background);
        q.setColor(group, QPalette::WindowText, disabled ? p.inkTertiary : p.ink);
        q.setColor(group, QPalette::Base, disabled ? p.surfaceAlt : p.surface);
        q.setColor(group, QPalette::AlternateBase, p.surfaceAlt);
        q.setColor(group, QPalette::Text, disabled ? p.inkTertiary : p.ink);
        q.setColor(group, QPalette::PlaceholderText, p.inkTertiary);
        q.setColor(group, QPalette::Button, disabled ? p.surfaceAlt : p.surface);
        q.setColor(group, QPalette::ButtonText, disabled ? p.inkTertiary : p.ink);
        q.setColor(group, QPalette::BrightText, p.onAccent);
        q.setColor(group, QPalette::Highlight, disabled ? p.surfaceAlt : p.accentStrong);
        q.setColor(group, QPalette::HighlightedText, p.onAccent);
        // Tooltips are inverted, with ink as the fill and the background colour as text, so they
        // stand out from the page in both themes.
        q.setColor(group, QPalette::ToolTipBase, p.ink);
        q.setColor(group, QPalette::ToolTipText, p.background);
        q.setColor(group, QPalette::Link, p.accent);
        q.setColor(group, QPalette::LinkVisited, p.accent);
        q.setColor(group, QPalette::Light, p.surface);
        q.setColor(group, QPalette::Midlight, p.surfaceAlt);
        q.setColor(group, QPalette::Mid, p.hairline);
        q.setColor(group, QPalette::Dark, p.outline);
        q.setColor(group, QPalette::Shadow, p.shadow);
    }
    return q;
}

void applyTheme(bool dark)
{
    // Compared before the flag is overwritten. The signal goes out last, so that slots calling
    // palette() already get the new colours. A call that changes nothing still installs the
    // application palette, which a first call with the default theme relies on, but sends no
    // signal.
    const bool changed = isDark != dark;
    isDark = dark;
    // Without a QApplication only the flag and the signal are handled.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(qtPalette(dark));
    if (changed)
        Q_EMIT Notifier::instance()->themeChanged();
}

QString fontFamily() { return QStringLiteral("Inter"); }
QString numericFontFamily() { return QStringLiteral("Inter Tabular"); }

void prepareFonts(std::initializer_list<QFont> fonts)
{
    // The width is thrown away: asking for it makes Qt shape the sample and open the font's engine
    // without painting anything.
    for (const QFont& font : fonts)
        (void)QFontMetricsF(font).horizontalAdvance(QStringLiteral("ПН Mo 0123456789"));
}

namespace {

struct Face {
    // The resource name without its folder and the .otf ending, which registerFaces() adds.
    const char* file;
    // needFace() compares this with QFont::weight() for equality, so a weight without a row here
    // is never waited for.
    int weight;
    bool numeric;   // the tabular-figures family
    bool firstFrame; // registered before the first frame; the others once it is shown
};

// The first frames (sign-in, explore) draw in the main family only.
constexpr std::array<Face, 10> faces{{
    {"Inter-Regular", 400, false, true},
    {"Inter-Medium", 500, false, true},
    {"Inter-SemiBold", 600, false, true},
    {"Inter-Bold", 700, false, true},
    {"Inter-ExtraBold", 800, false, true},
    {"InterTabular-Regular", 400, true, false},
    {"InterTabular-Medium", 500, true, false},
    {"InterTabular-SemiBold", 600, true, false},
    {"InterTabular-Bold", 700, true, false},
    {"InterTabular-ExtraBold", 800, true, false},
}};

// Registers one batch of the bundled faces, then fills the font database once for all of them
// (each registration empties it). Font database calls are thread-safe. The faces go in as data,
// read in place from the resources when they are stored uncompressed: every thread that draws
// text opens the faces it uses from that data.
bool registerFaces(bool firstFrame)
{
    bool ok = true;
    for (const Face& face : faces) {
        if (face.firstFrame != firstFrame)
            continue;
        const QResource resource(QStringLiteral(":/ulvo/fonts/%1.otf").arg(QLatin1StringView(face.file)));
        // fromRawData() makes no copy: the bytes remain the resource's own and must stay available
        // for as long as the fonts are in use. A compressed resource is unpacked into an array
        // that owns its data.
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                                    ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                              qsizetype(resource.size()))
                                    : resource.uncompressedData();
        // With ok at the end of the chain, a face that failed does not keep the following ones
        // from being registered. The validity test comes first, so a missing resource is never
        // handed to the font database.
        ok = resource.isValid() && QFontDatabase::addApplicationFontFromData(data) >= 0 && ok;
    }
    QFontDatabase::families();
    return ok;
}

// The fallback fonts of a family are worked out once for all threads: measuring text in the
// scripts of the app's texts here spares the thread that draws the first frame that work.
void findFallbacks(const QString& family)
{
    QFont font(family);
    font.setPixelSize(15);
    QFontMetricsF(font).horizontalAdvance(QStringLiteral("Aa \u042F\u044F 0"));
}

// One registration run and its result. A promise accepts a value only once, so every path that
// sets it runs under call_once on `started`. The order of the members matters: `done` is made from
// `registered`, and `thread` is destroyed before both, waiting for an async task that may still
// use them. `thread` stays invalid when the work ran on the caller's own thread.
struct FontBatch {
    std::promise<bool> registered;
    // Shared because the result is read repeatedly and by several callers; a plain future gives it
    // up once.
    std::shared_future<bool> done = registered.get_future().share();
    std::future<void> thread;
    std::once_flag started;
};

FontBatch& firstBatch()
{
    // Built at first use, and once even when several threads get here together.
    static FontBatch batch;
    return batch;
}

FontBatch& laterBatch()
{
    static FontBatch batch;
    return batch;
}

// A quick way past the later batch's future. It turns true only after the promise has its value,
// so whoever reads true can call done.get() without waiting.
std::atomic<bool> laterRegistered{false};

void registerLater()
{
    laterBatch().registered.set_value(registerFaces(false));
    laterRegistered = true;
}

// A style in a face of the later batch waits for it (and starts it when nothing has yet): text
// is never measured in a stand-in face.
void needFace(const QFont& font)
{
    // Once the later batch is in, this check is all that a new style pays.
    if (laterRegistered.load(std::memory_order_acquire))
        return;
    const bool numeric = font.families().value(0) == numericFontFamily();
    // A tabular font at 700 matches InterTabular-Bold and has to wait; the main family at 700 is
    // in the first batch and returns at once.
    const bool later = std::any_of(faces.cbegin(), faces.cend(), [&](const Face& f) {
        return !f.firstFrame && f.numeric == numeric && f.weight == font.weight();
    });
    if (!later)
        return;
    // If nobody has begun, the registration runs right here. If loadLaterFonts() came first,
    // call_once returns while its thread may still be working, which is why the wait below is
    // separate.
    std::call_once(laterBatch().started, [] { registerLater(); });
    laterBatch().done.wait();
}

} // namespace

void startLoadingFonts()
{
    std::call_once(firstBatch().started, [] {
        firstBatch().thread = std::async(std::launch::async, [] {
            // The promise is kept before the fallback search, so loadFonts() can return while this
            // thread is still measuring.
            firstBatch().registered.set_value(registerFaces(true));
            findFallbacks(fontFamily());
        });
    });
}

void loadLaterFonts()
{
    // When needFace() or loadFonts() has already begun this batch, the flag is spent and no thread
    // is started.
    std::call_once(laterBatch().started, [] {
        laterBatch().thread = std::async(std::launch::async, [] {
            registerLater();
            findFallbacks(numericFontFamily());
        });
    });
}

bool loadFonts()
{
    // Without an earlier start, every face is registered here, on this thread.
    std::call_once(firstBatch().started, [] {
        firstBatch().registered.set_value(registerFaces(true));
        std::call_once(laterBatch().started, [] { registerLater(); });
    });
    bool loaded = firstBatch().done.get();
    // The later batch counts only once it is in; waiting for it here would hold back the first
    // text. After startLoadingFonts() the result may therefore speak for the first batch alone.
    if (laterRegistered)
        loaded = laterBatch().done.get() && loaded;
    // Text outside the kit's styles (tooltips, context menus, dialogs, a field before its style)
    // is in the caption style: measuring it needs no font of the system's.
    static bool defaultSet = false;
    // The application font is set on the application's thread only. A call from another thread, or
    // before the application exists, leaves defaultSet false, so a later call can still do it.
    if (!defaultSet && qApp && QThread::currentThread() == qApp->thread()) {
        defaultSet = true;
        QApplication::setFont(T::caption().font);
    }
    return loaded;
}

bool laterFontsLoaded()
{
    // Testing the flag first keeps get() from blocking. False means either not registered yet or
    // registered with a failure.
    return laterRegistered && laterBatch().done.get();
}

void finishFontWork()
{
    // The future is invalid when no thread was launched, and waiting on an invalid one is
    // undefined. wait() leaves it valid, so this function may be called again.
    if (firstBatch().thread.valid())
        firstBatch().thread.wait();
    if (laterBatch().thread.valid())
        laterBatch().thread.wait();
}

bool reduceMotion()
{
    if (reduceMotionRequest)
        return *reduceMotionRequest;
    // Read once, at the first call that gets this far; later changes to the variable have no
    // effect. Anything but exactly "1" or "0" counts as unset.
    static const std::optional<bool> fromEnv = []() -> std::optional<bool> {
        const QByteArray v = qgetenv("ULVO_REDUCE_MOTION");
        if (v == "1")
            return true;
        if (v == "0")
            return false;
        return std::nullopt;
    }();
    return fromEnv.value_or(reduceMotionDetected);
}

void setReduceMotion(std::optional<bool> request)
{
    // Effective values are compared rather than requests: going from no request to false, with
    // nothing else asking for less motion, changes nothing and sends no signal.
    const bool before = reduceMotion();
    reduceMotionRequest = request;
    if (before != reduceMotion())
        Q_EMIT Notifier::instance()->reduceMotionChanged();
}

int motion(int ms) { return reduceMotion() ? 100 : ms; }

Notifier* Notifier::instance()
{
    // Never deleted, so it outlives every object connected to it, whatever the order of
    // destruction at exit.
    static Notifier* n = new Notifier;
    return n;
}

quint32 seedHash(const QString& text)
{
    // This is 32-bit FNV-1a over the UTF-8 bytes. Unlike a hash seeded per process it gives the
    // same number in every run, so a name keeps its colour. The product wraps modulo 2^32, as
    // unsigned arithmetic does.
    quint32 h = 0x811C9DC5u;
    for (const char byte : text.toUtf8()) {
        // char may be signed: without the quint8 step the byte 0xD0 could widen to 0xFFFFFFD0, and
        // the hash would depend on the platform.
        h ^= quint32(quint8(byte));
        h *= 0x01000193u;
    }
    return h;
}

QColor toneFor(const QString& text)
{
    static const std::array<quint32, 6> tones = {0xC2255C, 0x3B5B92, 0x2B7A6B, 0x8C5A2B, 0x6B4E8C, 0x4A5568};
    // For "a" the hash is 0xE40C292C, which leaves 4 when divided by 6 and picks 0x6B4E8C.
    return hex(tones[seedHash(text) % 6]);
}

Gradient gradientFor(const QString& text)
{
    // Each pair begins with the tone at the same index in toneFor(), and both use the same hash,
    // so a name's flat colour and its gradient match. Keep the two tables in step.
    static const std::array<std::pair<quint32, quint32>, 6> pairs = {{{0xC2255C, 0x8C5A2B},
                                                                      {0x3B5B92, 0x5C7CAF},
                                                                      {0x2B7A6B, 0x4E9C8B},
                                                                      {0x8C5A2B, 0xB07D4F},
                                                                      {0x6B4E8C, 0x8D6FAD},
                                                                      {0x4A5568, 0x718096}}};
    const auto& pair = pairs[seedHash(text) % 6];
    return {hex(pair.first), hex(pair.second)};
}

QString iconFor(const QString& text)
{
    struct Rule {
        const char16_t* keyword;
        const char* icon;
    };
    // The first match wins, so the order decides for texts that fit several rows: "Мужская
    // стрижка" meets "мужск" before "стриж". Keywords must be in lower case, as the text is
    // lowered before the search.
    static const Rule rules[] = {
        {u"маник", "back_hand_outlined"}, {u"ногт", "back_hand_outlined"},  {u"nail", "back_hand_outlined"},
        {u"бров", "visibility_outlined"}, {u"ресниц", "visibility_outlined"}, {u"массаж", "spa_outlined"},
        {u"барбер", "face_retouching_natural"}, {u"мужск", "face_retouching_natural"},
        {u"макияж", "brush_outlined"},    {u"стриж", "content_cut"},          {u"волос", "content_cut"},
        {u"депил", "water_drop_outlined"},
    };
    const QString lower = text.toLower();
    for (const Rule& r : rules) {
        if (lower.contains(QString::fromUtf16(r.keyword)))
            return QLatin1StringView(r.icon).toString();
    }
    return QStringLiteral("auto_awesome");
}

namespace {

QString iconPath(const QString& name) { return QStringLiteral(":/ulvo/icons/%1.svg").arg(name); }

QSvgRenderer* renderer(const QString& name)
{
    // Names without a usable icon are kept as null, so their file is looked for only once. Entries
    // are never removed, which keeps the returned pointers valid. There is no lock: calls have to
    // stay on one thread.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        std::shared_ptr<QSvgRenderer> r;
        if (!name.isEmpty() && QFile::exists(iconPath(name)))
            r = std::make_shared<QSvgRenderer>(iconPath(name));
        it = cache.insert(name, r && r->isValid() ? r : nullptr);
    }
    return it->get();
}

} // namespace

bool hasIcon(const QString& name) { return renderer(name) != nullptr; }

QPixmap iconPixmap(const QString& name, int size, const QColor& color, qreal dpr)
{
    QSvgRenderer* r = renderer(name);
    if (!r || size <= 0)
        return {};
    // The image is in device pixels: size 20 at ratio 1.5 gives 30 × 30.
    const int px = qMax(1, qRound(size * dpr));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, QRectF(0, 0, px, px));
        // SourceIn keeps the coverage of what is already drawn and replaces its colour, so the
        // fill tints the icon's shape and leaves the empty pixels transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(dpr);
    return pm;
}

namespace {

// Rendered icons by name, size, colour and pixel ratio, bounded in bytes.
QCache<QString, QPixmap>& iconCache()
{
    static QCache<QString, QPixmap> cache(4 * 1024 * 1024);
    return cache;
}

} // namespace

QPixmap cachedIconPixmap(const QString& name, int size, const QColor& color, qreal dpr)
{
    // The colour with its alpha is part of the key, so a theme change needs no flush: new colours
    // make new keys, and the old entries are dropped as the cache fills.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(size).arg(color.rgba(), 0, 16).arg(dpr);
    if (const QPixmap* cached = iconCache().object(key))
        return *cached;
    const QPixmap pm = iconPixmap(name, size, color, dpr);
    if (!pm.isNull()) {
        // The cost is the pixmap's size at four bytes a pixel: a 24 px icon at ratio 2 costs 48 ×
        // 48 × 4 = 9216.
        const qint64 bytes = qint64(pm.width()) * pm.height() * 4;
        // The cache owns what is inserted and may delete it at once if it costs too much, so it
        // gets a copy of its own and `pm` is what the caller receives.
        iconCache().insert(key, new QPixmap(pm), qMax<qint64>(1, bytes));
    }
    return pm;
}

void paintIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int size = qRound(qMin(rect.width(), rect.height()));
    if (size <= 0)
        return;
    const QPixmap pm = cachedIconPixmap(name, size, color, dpr);
    if (pm.isNull())
        return;
    // A centred square: in a 40 × 24 rectangle at the origin the size is 24, and the icon starts
    // at x = 20 − 12 = 8.
    const QRectF target(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0, size, size);
    painter.drawPixmap(target, pm, QRectF(pm.rect()));
}

QColor alpha(const QColor& c, qreal opacity)
{
    QColor out = c;
    // Multiplies the alpha the colour already has: half of a colour at 0.5 gives 0.25.
    out.setAlphaF(float(c.alphaF() * opacity));
    return out;
}

QColor blend(const QColor& c, const QColor& toward, qreal f)
{
    // A fraction of 0 gives `c` and 1 gives `toward`; a channel going from 0.2 to 0.6 at 0.25
    // lands on 0.3. The alpha is always that of `c`.
    return QColor::fromRgbF(float(c.redF() + (toward.redF() - c.redF()) * f),
                            float(c.greenF() + (toward.greenF() - c.greenF()) * f),
                            float(c.blueF() + (toward.blueF() - c.blueF()) * f), c.alphaF());
}

void paintSoftShadow(QPainter& painter, const QRectF& disc, qreal opacity, qreal dy, qreal blur)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    constexpr int steps = 4;
    // Stacked ellipses stand in for a blur. With a blur of 16 they grow by 8, 6, 4 and 2 px, each
    // at a quarter of the opacity, so only the middle, where all four overlap, comes near the full
    // value.
    for (int i = steps; i >= 1; --i) {
        const qreal grow = blur * i / steps / 2;
        painter.setBrush(alpha(palette().shadow, opacity / steps));
        painter.drawEllipse(disc.translated(0, dy).adjusted(-grow, -grow, grow, grow));
    }
    painter.restore();
}

void paintEdgeFades(QPainter& painter, const QRect& rect, Qt::Edges edges, int width)
{
    const QColor solid = palette().background;
    QColor clear = solid;
    // The far end is the same colour at alpha 0, so only the opacity changes along the fade.
    clear.setAlpha(0);
    // Capped at half the strip so that the two fades cannot overlap: a strip 50 px wide takes at
    // most 25 at each end.
    const int w = std::min(width, rect.width() / 2);
    if (edges & Qt::LeftEdge) {
        QLinearGradient g(rect.left(), 0, rect.left() + w, 0);
        g.setColorAt(0, solid);
        g.setColorAt(1, clear);
        painter.fillRect(QRect(rect.left(), rect.top(), w, rect.height()), g);
    }
    if (edges & Qt::RightEdge) {
        // QRect::right() is the last pixel inside, hence the + 1: a strip 100 px wide from 0 with
        // a 20 px fade runs from 80 to 100.
        QLinearGradient g(rect.right() + 1 - w, 0, rect.right() + 1, 0);
        g.setColorAt(0, clear);
        g.setColorAt(1, solid);
        painter.fillRect(QRect(rect.right() + 1 - w, rect.top(), w, rect.height()), g);
    }
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path. This line, inset by 1, covers 0 to 2 px from the edge; the next,
    // 1.5 px wide and inset by 2.75, covers 2 to 3.5, so they touch without overlapping and stay
    // inside the rectangle.
    painter.setPen(QPen(palette().accent, 2));
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.setPen(QPen(palette().surface, 1.5));
    const qreal inset = 2.75;
    // Taking the inset off the radius keeps the two curves concentric: 8 becomes 5.25. Small radii
    // stop at 0.
    const qreal inner = qMax<qreal>(0, radius - inset);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), inner, inner);
    painter.restore();
}

namespace {

QString scrollBarSheet()
{
    const Palette& c = palette();
    // HexArgb writes the alpha into the colour's name; the default format would drop it and make
    // the handle opaque. The finished sheet holds fixed colours, so a theme change needs a new
    // one.
    const QString handle = alpha(c.outline, isDark ? 0.7 : 0.55).name(QColor::HexArgb);
    const QString hover = c.inkSecondary.name(QColor::HexArgb);
    return QStringLiteral("QScrollBar { background: transparent; border: none; margin: 2px; }"
                          "QScrollBar:vertical { width: 10px; }"
                          "QScrollBar:horizontal { height: 10px; }"
                          "QScrollBar::handle { background: %1; border-radius: 3px; }"
                          "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
                          "QScrollBar::handle:vertical { min-height: 32px; }"
                          "QScrollBar::handle:horizontal { min-width: 32px; }"
                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(handle, hover);
}

} // namespace

namespace {

// Styles a bar when it is first shown, and again at theme changes once styled: most bars never show
// (their content fits), and a style sheet costs its widget a polish.
class BarStyler final : public QObject {
public:
    // The bar is the parent, so the styler is deleted with it, and its event filter and connection
    // end then too.
    explicit BarStyler(QScrollBar* bar) : QObject(bar), m_bar(bar)
    {
        if (bar->isVisible())
            apply();
        else
            bar->installEventFilter(this);
        connect(Notifier::instance(), &Notifier::themeChanged, this, [this] {
            // A bar not shown yet is skipped, as its first show picks up the colours in force at
            // that time.
            if (m_styled)
                apply();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_styled) {
            m_bar->removeEventFilter(this);
            apply();
        }
        // The event is only watched, so the bar still handles its own show.
        return false;
    }

private:
    void apply()
    {
        m_styled = true;
        m_bar->setStyleSheet(scrollBarSheet());
    }

    QScrollBar* m_bar;
    bool m_styled = false;
};

} // namespace

void styleScrollBars(QAbstractScrollArea* area)
{
    if (!area)
        return;
    // The stylers belong to the bars. Each call adds another pair, so one call per area is enough.
    new BarStyler(area->verticalScrollBar());
    new BarStyler(area->horizontalScrollBar());
}

void styleScrollBar(QScrollBar* bar)
{
    if (bar)
        new BarStyler(bar);
}

} // namespace DS
