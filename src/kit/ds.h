#pragma once

// The design kit's vocabulary: colour roles, status colours, text styles, motion, the decorations
// derived from a name, icons and fonts. Every colour the kit and the screens draw with lives here.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QLinearGradient>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>

#include "kit/ds_tokens.h"

#include <functional>
#include <initializer_list>
#include <optional>

class QAbstractScrollArea;
class QScrollBar;
class QPainter;
class QRectF;

// App-wide flags, set by the root frame before any screen of a frame builds.
extern bool isDark;
extern bool isRussian;

// The text of the language in force.
inline QString tr2(const QString& ru, const QString& en) { return isRussian ? ru : en; }

// Base address put before picture paths that begin with "/uploads/"; "" until the store replaces it.
extern std::function<QString()> imageBaseUrl;

// The eleven colour roles of a theme, and three the kit derives for itself.
struct Palette {
    QColor accent;
    QColor accentStrong;
    QColor accentSoft;
    QColor background;
    QColor surface;
    QColor surfaceAlt;
    QColor hairline;
    QColor outline;
    QColor ink;
    QColor inkSecondary;
    QColor inkTertiary;
    // Content drawn on the strong accent and other saturated fills.
    QColor onAccent;
    // What dims the content under a sheet or a dialog; drawn at the opacity of the layer.
    QColor scrim;
    // Card and logo shadows; drawn at the opacity of the elevation.
    QColor shadow;

    static const Palette& light();
    static const Palette& dark();
};

// A font with the colour it is drawn in.
struct TextStyle {
    QFont font;
    QColor color;

    TextStyle withColor(const QColor& c) const { return {font, c}; }
    TextStyle withWeight(int weight) const;
    TextStyle withSize(qreal px) const;
};

// The kit's eight text styles, coloured from the palette in force, and three for one kind of use
// each.
namespace T {
TextStyle largeTitle();
TextStyle title();
TextStyle headline();
TextStyle body();
TextStyle callout();
TextStyle caption();
TextStyle captionBold();
TextStyle micro();
// A count on a small pill of a saturated fill (10 px, bold, in onAccent).
TextStyle badge();
// What is typed into a one-line field that leads its form (20 px, medium).
TextStyle largeEntry();
// The digits of a one-time code as typed: tabular, bold, spaced (26 px).
TextStyle codeEntry();
// The same style with tabular figures, so digits keep their width.
TextStyle numeric(const TextStyle& style);
} // namespace T

struct Gradient {
    QColor from; // top-left corner
    QColor to;   // bottom-right corner
    QLinearGradient over(const QRectF& rect) const;
};

namespace DS {

// The palette of the theme in force (by isDark).
const Palette& palette();

// Fixed status colours; each picks its light or dark value by isDark.
QColor red();
QColor green();
QColor blue();
QColor orange();
QColor star();
// The value of a status colour for the given brightness, whatever the theme in force.
QColor red(bool dark);
QColor green(bool dark);
QColor blue(bool dark);
// A primary destructive button fills with this in both themes.
QColor destructiveFill();
// The brand's diagonal, the same in both themes (the user's own chat bubbles, under onAccent text).
Gradient brandGradient();

// Widget palette for the few stock widgets, built from the same roles.
QPalette qtPalette(bool dark);
// Sets isDark and the application palette together.
void applyTheme(bool dark);

// The family names of the bundled fonts. loadFonts() registers them from the resources (false when
// one of them could not be) and returns once they are, making the caption style the application's
// default font when called on its thread. startLoadingFonts() has that work begin on another
// thread instead, for the caller to do other things until it needs text; that thread goes on with
// work that spares later text drawing, and finishFontWork() waits for its end (before the
// application object goes).
QString fontFamily();
QString numericFontFamily();
void startLoadingFonts();
bool loadFonts();
void finishFontWork();
// Loads these fonts' engines for the scripts the app writes in (Cyrillic, Latin, digits) on this
// thread, whose font cache keeps them: a font's first text otherwise pays milliseconds for that.
void prepareFonts(std::initializer_list<QFont> fonts);

// Motion: the given duration, or 100 ms while the platform asks to reduce motion.
int motion(int ms);
bool reduceMotion();
// The platform's request as detected (ULVO_REDUCE_MOTION=1/0 overrides; false when unknown).
// Tests and the platform layer set it; skeletons and other animations follow the change.
void setReduceMotion(std::optional<bool> request);

// Emits when reduce-motion or the theme changes, so long-lived animations can adapt.
class Notifier : public QObject {
    Q_OBJECT
public:
    static Notifier* instance();
Q_SIGNALS:
    void reduceMotionChanged();
    void themeChanged();
};

// Deterministic decorations from a name.
quint32 seedHash(const QString& text);
QColor toneFor(const QString& text);
Gradient gradientFor(const QString& text);
QString iconFor(const QString& text);

// Icons by their Material name ("check_circle", "spa_outlined"); empty when unknown.
bool hasIcon(const QString& name);
void paintIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
QPixmap iconPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
// The same from the kit's icon cache (bounded in bytes), which paintIcon draws from.
QPixmap cachedIconPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);

// Colour with the given opacity (0..1).
QColor alpha(const QColor& c, qreal opacity);
// Colour blended the given fraction toward another.
QColor blend(const QColor& c, const QColor& toward, qreal fraction);

// Draws the keyboard focus ring around a shape of the given radius: an accent ring with a line in
// the surface colour inside it, so that it shows on an accent fill as well as beside one.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius);

// The soft ends of a strip that runs on past its left or right edge: the background fading in
// over `width` px at each edge given.
void paintEdgeFades(QPainter& painter, const QRect& rect, Qt::Edges edges, int width);

// A soft shadow under a disc: the palette's shadow colour at `opacity`, `dy` down, spread over
// `blur` around the disc.
void paintSoftShadow(QPainter& painter, const QRectF& disc, qreal opacity, qreal dy, qreal blur);

// Thin scroll bars in the palette's colours on a scroll area, following theme changes.
void styleScrollBars(QAbstractScrollArea* area);
// The same for one bar of its own (one that floats over a page, say).
void styleScrollBar(QScrollBar* bar);

} // namespace DS
