/*
 * Paints a statistic tile and a logo. StatTile holds the value, label and icon and works out how
 * the texts fit; its child StatTileBody reads them both to measure and to paint. Those two have to
 * follow the same steps, since heightForWidth reserves the space that paintEvent fills. BrandLogo
 * draws a picture loaded once per process, from a copy scaled to the screen's pixels.
 */
#include "ui/ds_tiles.h"

#include "ui/ds.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <cmath>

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
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Presses go through to the card under the body.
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
    // The height depends on the text, through the value's scale and the number of label lines, so
    // the layout has to be told as well.
    m_body->updateGeometry();
    m_body->update();
}

void StatTile::setLabel(const QString& label)
{
    m_label = label;
    m_body->updateGeometry();
    m_body->update();
}

// tileWidth includes the padding on both sides. With a natural size of 20, a value 152 wide and a
// tile of 100, the room is 76 and the result is 20 * 76 / 152 = 10.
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
        // The kept lines are still untrimmed here, so their joined length is the offset in m_label
        // where the next line starts. The text from there on is elided as one line. Trimming them
        // earlier would shift that offset.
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
    // The padding is added back because valuePixelSize takes it off again: a body 76 wide asks for
    // a tile of 100.
    const qreal scale = m_tile->valuePixelSize(width + 2 * tilePadding) / qMax<qreal>(1, value.font.pixelSize());
    const qreal valueLine = QFontMetricsF(value.font).height() * scale;
    const qreal labelLine = QFontMetricsF(T::micro().font).height();
    // An empty label still reserves one line.
    const int lines = qMax<int>(1, int(m_tile->labelLines(width).size()));
    // Rounded up so that the last line is not clipped: 18 + 6 + 24.5 + 2 * 13.2 = 74.9 gives 75.
    return int(std::ceil(tileIcon + tileIconGap + valueLine + lines * labelLine));
}

QSize StatTileBody::sizeHint() const
{
    // The label asks for at most 120 and wraps beyond that, while the value asks for its full
    // width. A value of 50 and a label of 200 give 120; two texts of 40 give the floor of 72.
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
    p.translate(left, y);
    p.scale(scale, scale);
    p.setFont(value.font);
    p.setPen(value.color);
    // The ascent is left unscaled because the painter's scale applies to the position as well as
    // to the glyphs.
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

BrandLogo::BrandLogo(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    // The shadow reaches outside the logo's box, as a soft shadow does; the effect paints it there.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(DS::alpha(DS::palette().shadow, 0.12));
    // Offset and blur grow with the logo: size 100 gives 7 and 14.
    shadow->setOffset(0, 0.07 * size);
    shadow->setBlurRadius(0.14 * size);
    setGraphicsEffect(shadow);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage BrandLogo::picture()
{
    // By format: reading without one probes (and loads) every image-format plug-in.
    static const QImage logo(u":/ulvo/assets/logo.png"_s, "PNG");
    return logo;
}

void BrandLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal dpr = devicePixelRatioF();
    const int side = qRound(m_size * dpr);
    // The image's width counts device pixels, so a screen with another ratio brings on a new
    // scaling: size 40 needs a side of 60 at 1.5 and 80 at 2. Otherwise the copy is reused.
    if (m_scaled.width() != side) {
        const QImage logo = picture();
        if (logo.isNull())
            return;
        m_scaled = logo.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(dpr);
    }
    p.drawImage(QRectF(0, 0, m_size, m_size), m_scaled);
}
