/*
 * Paints a statistic tile and a logo with a soft shadow. The tile is a card that holds the texts
 * and computes the value's scaled size and the label's lines; its inner body widget uses these
 * both to report its height and to paint, so the two agree. The logo scales a decoded source
 * picture to device pixels and keeps the result until that size changes. Decoded sources are
 * shared by all logos behind a mutex, because decoding can be started early on another thread.
 */
#include "kit/controls/ds_tiles.h"

#include "kit/ds.h"

#include <QtCore/QMutex>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QGraphicsEffect>

#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {
constexpr int tilePadding = 12;
constexpr int tileIcon = 18;
constexpr int tileIconGap = 6;
constexpr int labelLinesMax = 2;

TextStyle valueStyle() { return T::numeric(T::title()); }
} // namespace

// The painted column of a tile: icon, value, label. Its height follows its width.
class StatTileBody : public QWidget {
public:
    explicit StatTileBody(StatTile* tile) : QWidget(tile), m_tile(tile)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Wrapping and scaling make the height depend on the width, so layouts must ask for it.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Lets clicks pass through to the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {tileIcon, heightForWidth(tileIcon)}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    StatTile* m_tile;
};

// The base card starts with no child because the body needs this tile as its parent; setChild
// hands it over afterwards.
StatTile::StatTile(const QString& value, const QString& label, const QString& icon, QWidget* parent)
    : DSCard(nullptr, parent), m_value(value), m_label(label), m_icon(icon), m_body(new StatTileBody(this))
{
    setPadding(QMargins(tilePadding, tilePadding, tilePadding, tilePadding));
    setRadius(12);
    setChild(m_body);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StatTile::setValue(const QString& value)
{
    m_value = value;
    // A new value can change the scale and so the height. The explicit repaint covers the case
    // where the size stays the same.
    m_body->updateGeometry();
    m_body->update();
}

void StatTile::setLabel(const QString& label)
{
    m_label = label;
    m_body->updateGeometry();
    m_body->update();
}

// Takes the width of the whole tile, padding included. With a 124 px tile the room is 100 px, so a
// value 200 px wide at a natural size of 20 comes out at 10. A value that fits, or an empty one,
// keeps its natural size, which also avoids dividing by zero.
qreal StatTile::valuePixelSize(int tileWidth) const
{
    const TextStyle style = valueStyle();
    const qreal natural = style.font.pixelSize();
    const qreal room = qMax(1, tileWidth - 2 * tilePadding);
    const qreal advance = QFontMetricsF(style.font).horizontalAdvance(m_value);
    if (advance <= room || advance <= 0)
        return natural;
    return natural * room / advance;
}

QStringList StatTile::labelLines(qreal width) const
{
    const QFont font = T::micro().font;
    QTextLayout layout(m_label, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax<qreal>(1, width));
        lines.append(m_label.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (lines.size() > labelLinesMax) {
        // The remainder starts after the characters of the kept line. Lines are still untrimmed
        // here, since a wrapped line's trailing space counts: after "ab " the rest begins at index
        // 3. It is then elided into the last line.
        const QString rest = m_label.mid(lines.mid(0, labelLinesMax - 1).join(QString()).size());
        lines = lines.mid(0, labelLinesMax - 1);
        lines.append(QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width));
    }
    for (QString& l : lines)
        l = l.trimmed();
    return lines;
}

int StatTileBody::heightForWidth(int width) const
{
    const TextStyle value = valueStyle();
    // The body's width excludes the padding, while valuePixelSize expects it, so it is added back.
    const qreal scale = m_tile->valuePixelSize(width + 2 * tilePadding) / qMax<qreal>(1, value.font.pixelSize());
    const qreal valueLine = QFontMetricsF(value.font).height() * scale;
    const qreal labelLine = QFontMetricsF(T::micro().font).height();
    // Reserves at least one label line, and rounding up below keeps the last line from being
    // clipped.
    const int lines = qMax<int>(1, int(m_tile->labelLines(width).size()));
    return int(std::ceil(tileIcon + tileIconGap + valueLine + lines * labelLine));
}

QSize StatTileBody::sizeHint() const
{
    // The label counts for up to 120 px, since a longer one can wrap: a 40 px value with a 200 px
    // label asks for 120, and two short texts get the minimum of 72.
    const int w = int(std::ceil(qMax(QFontMetricsF(valueStyle().font).horizontalAdvance(m_tile->m_value),
                                     qMin<qreal>(120, QFontMetricsF(T::micro().font).horizontalAdvance(m_tile->m_label)))));
    const int width = qMax(72, w);
    return {width, heightForWidth(width)};
}

void StatTileBody::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal left = 0;
    const qreal room = width();
    qreal y = 0;
    const QString& m_icon = m_tile->m_icon;
    const QString& m_value = m_tile->m_value;
    DS::paintIcon(p, QRectF(left, y, tileIcon, tileIcon), m_icon, DS::palette().accent);
    y += tileIcon + tileIconGap;

    // A value wider than the tile is scaled down as a whole, never wrapped or cut.
    const TextStyle value = valueStyle();
    const qreal scale = m_tile->valuePixelSize(width() + 2 * tilePadding) / qMax(1, value.font.pixelSize());
    const QFontMetricsF vm(value.font);
    const qreal lineHeight = vm.height() * scale;
    p.save();
    // Moving before scaling keeps the offset in unscaled pixels. The baseline uses the full-size
    // ascent because the painter shrinks it along with the text.
    p.translate(left, y);
    p.scale(scale, scale);
    p.setFont(value.font);
    p.setPen(value.color);
    p.drawText(QPointF(0, vm.ascent()), m_value);
    p.restore();
    y += lineHeight;

    const TextStyle label = T::micro();
    const QFontMetricsF lm(label.font);
    p.setFont(label.font);
    p.setPen(label.color);
    for (const QString& line : m_tile->labelLines(room)) {
        p.drawText(QPointF(left, y + lm.ascent()), line);
        y += lm.height();
    }
}

namespace {

// A soft shadow under a rounded square, painted as layers that fade outward; it reaches outside the
// widget's box, which an effect may paint. Nothing is rendered off screen.
class RoundedSquareShadow final : public QGraphicsEffect {
public:
    // Everything scales with the side: 100 px gives a radius of 24, a drop of 7 and a blur of 14.
    RoundedSquareShadow(qreal side, QObject* parent)
        : QGraphicsEffect(parent), m_radius(0.24 * side), m_dy(0.07 * side), m_blur(0.14 * side)
    {
    }

    // Has to cover all that draw paints, or the shadow would be clipped. The widest layer grows by
    // half the blur, so a full blur leaves room to spare.
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        return rect.united(rect.translated(0, m_dy).adjusted(-m_blur, -m_blur, m_blur, m_blur));
    }

protected:
    void draw(QPainter* painter) override
    {
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        constexpr int layers = 6;
        constexpr qreal opacity = 0.12;
        // Each layer has an opacity of 0.02; where all six overlap they add up to roughly 0.11,
        // and fewer overlap towards the rim.
        painter->setBrush(DS::alpha(DS::palette().shadow, opacity / layers));
        // From half the blur inside the square's edge to half outside it, as a blur spreads an edge.
        for (int i = layers; i >= 1; --i) {
            // With a blur of 12, this runs from 6 for the widest layer down to −4 for the
            // narrowest.
            const qreal grow = m_blur * (qreal(i) / layers - 0.5);
            const qreal radius = qMax<qreal>(0, m_radius + grow);
            painter->drawRoundedRect(box.translated(0, m_dy).adjusted(-grow, -grow, grow, grow), radius, radius);
        }
        painter->restore();
        // The widget itself is drawn last, on top of its shadow.
        drawSource(painter);
    }

private:
    qreal m_radius;
    qreal m_dy;
    qreal m_blur;
};

} // namespace

BrandLogo::BrandLogo(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setGraphicsEffect(new RoundedSquareShadow(size, this));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

namespace {

// A bundled PNG read by its format alone: a reader free to detect the format first asks, and so
// loads, every image-format plug-in.
QImage bundledPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QImage BrandLogo::picture(int side)
{
    // Sources of 144, 288 and 512 px: the smallest as wide as `side` is decoded, once (from any thread).
    static constexpr int widths[] = {144, 288, 512};
    static QImage sources[std::size(widths)];
    static QMutex decoding;
    size_t i = 0;
    // A side of 200 picks the 288 px source; anything above 512 stays with the last one and is
    // scaled up.
    while (i + 1 < std::size(widths) && widths[i] < side)
        ++i;
    // Held while decoding, so a second thread asking for the same picture waits instead of
    // decoding it again. The returned copy is made before the lock is released.
    const QMutexLocker lock(&decoding);
    // A failed read leaves the entry null, so the next call tries again.
    if (sources[i].isNull()) {
        const int width = widths[i];
        sources[i] = bundledPng(width == 512 ? u":/ulvo/assets/logo.png"_s : u":/ulvo/assets/logo_%1.png"_s.arg(width));
    }
    return sources[i];
}

std::future<void> BrandLogo::decodeAhead(qreal dpr)
{
    // Fills the shared source for a 132 px logo: at a ratio of 2 that is 264 px, hence the 288 px
    // picture. The caller must keep the future, because destroying it waits for the decoding to
    // end.
    return std::async(std::launch::async, [side = qRound(132 * dpr)] { picture(side); });
}

void BrandLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal dpr = devicePixelRatioF();
    const int side = qRound(m_size * dpr);
    // Compares device pixels, so moving to a screen with another ratio rescales. An empty image
    // has width 0, which makes the first paint load it.
    if (m_scaled.width() != side) {
        const QImage logo = picture(side);
        // Draws nothing and keeps m_scaled as it was, so a later paint tries again.
        if (logo.isNull())
            return;
        m_scaled = logo.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(dpr);
    }
    p.drawImage(QRectF(0, 0, m_size, m_size), m_scaled);
}
