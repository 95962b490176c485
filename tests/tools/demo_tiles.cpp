/*
 * Stands in for a map tile server and a routing server, so a map can be shown without a network.
 * answer() takes a recorded GET request and sends it either to png(), which draws a labelled
 * square and keeps it in a cache, or to route(), which estimates a drive from two coordinates.
 * Drawing goes from render() through text() down to fill(), where the clipping happens. Requests
 * of other kinds come back as nullopt for the caller to handle.
 */
#include "tools/demo_tiles.h"

#include <QtCore/QBuffer>
#include <QtCore/QCache>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>
#include <QtCore/QtMath>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Tile width and height in pixels. fill clips against it, so images passed to fill must have this
// size.
constexpr int side = 256;

// A 5 × 7 dot font for the digits and the slash, one row per byte (high bit on the left).
const std::array<std::array<quint8, 7>, 11> glyphs{{
    {0x70, 0x88, 0x98, 0xA8, 0xC8, 0x88, 0x70}, // 0
    {0x20, 0x60, 0x20, 0x20, 0x20, 0x20, 0x70}, // 1
    {0x70, 0x88, 0x08, 0x10, 0x20, 0x40, 0xF8}, // 2
    {0xF8, 0x10, 0x20, 0x10, 0x08, 0x88, 0x70}, // 3
    {0x10, 0x30, 0x50, 0x90, 0xF8, 0x10, 0x10}, // 4
    {0xF8, 0x80, 0xF0, 0x08, 0x08, 0x88, 0x70}, // 5
    {0x30, 0x40, 0x80, 0xF0, 0x88, 0x88, 0x70}, // 6
    {0xF8, 0x08, 0x10, 0x20, 0x40, 0x40, 0x40}, // 7
    {0x70, 0x88, 0x88, 0x70, 0x88, 0x88, 0x70}, // 8
    {0x70, 0x88, 0x88, 0x78, 0x08, 0x10, 0x60}, // 9
    {0x08, 0x08, 0x10, 0x20, 0x40, 0x80, 0x80}, // /
}};

// Clips the rectangle to the tile, so callers may pass parts that lie outside. Writing through
// QRgb pointers needs a format of 32 bits per pixel, which render provides.
void fill(QImage& image, int x, int y, int w, int h, QRgb colour)
{
    for (int row = std::max(0, y); row < std::min(side, y + h); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = std::max(0, x); col < std::min(side, x + w); ++col)
            line[col] = colour;
    }
}

void text(QImage& image, const QString& s, int dot, QRgb colour)
{
    // A character takes five dots and a gap of one; the gap after the last is subtracted from the
    // width. "3/5/2" at dot 3 is 5 * 18 - 3 = 87 pixels wide and starts at x = 84.
    const int advance = 6 * dot;
    const int width = int(s.size()) * advance - dot;
    int x = (side - width) / 2;
    const int y = (side - 7 * dot) / 2;
    for (const QChar c : s) {
        // The slash sits after the ten digits in glyphs. Another character has digitValue -1 and
        // leaves a blank of normal width.
        const int g = c == u'/' ? 10 : c.digitValue();
        if (g >= 0) {
            // Column 0 is the high bit, so 0x80 >> col walks from left to right through the top
            // five bits; the low three are unused.
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyphs[g][row] & (0x80 >> col))
                        fill(image, x + col * dot, y + row * dot, dot, dot, colour);
        }
        x += advance;
    }
}

QByteArray render(int z, int x, int y)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xEF, 0xE9));
    const QRgb grid = qRgb(0xDD, 0xD8, 0xCF);
    for (int i = 32; i < side; i += 32) {
        fill(image, i, 0, 1, side, grid);
        fill(image, 0, i, side, 1, grid);
    }
    const QRgb edge = qRgb(0xB8, 0xB0, 0xA2);
    // Just the top and left edges are drawn. The neighbouring tiles supply the other two, which
    // keeps the border one pixel wide.
    fill(image, 0, 0, side, 1, edge);
    fill(image, 0, 0, 1, side, edge);
    const QString label = QString::number(z) + u'/' + QString::number(x) + u'/' + QString::number(y);
    // The longest label, such as "19/524287/524287", has 16 characters: 285 pixels at dot 3, too
    // wide for the tile, but 190 at dot 2.
    const int dot = label.size() > 12 ? 2 : 3;
    text(image, label, dot, qRgb(0x8A, 0x80, 0x70));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A route the way an OSRM server answers one: an estimate from the straight distance on a flat
// map near the points.
FakeReply route(const QString& points)
{
    const QStringList pair = points.split(u';');
    QList<double> v;
    // Numbers that can't be read are not appended, so the various malformed inputs all end in the
    // one size test below. v holds longitude, latitude, longitude, latitude.
    if (pair.size() == 2) {
        for (const QString& p : pair) {
            const QStringList lonLat = p.split(u',');
            if (lonLat.size() != 2)
                break;
            for (const QString& n : lonLat) {
                bool ok = false;
                const double d = n.toDouble(&ok);
                if (ok && std::isfinite(d))
                    v.append(d);
            }
        }
    }
    if (v.size() != 4 || std::abs(v[1]) > 90 || std::abs(v[3]) > 90)
        return FakeReply::json(400, QJsonObject{{u"code"_s, u"InvalidQuery"_s},
                                                {u"message"_s, u"Query string malformed"_s}});
    const double metresPerDegree = 111320.0;
    // A degree of longitude shrinks towards the poles, so it is scaled by the cosine of the mean
    // latitude.
    const double dx = (v[2] - v[0]) * metresPerDegree * std::cos(qDegreesToRadians((v[1] + v[3]) / 2));
    const double dy = (v[3] - v[1]) * metresPerDegree;
    // The straight line is lengthened by 1.3 to resemble roads, and the time assumes 32 km/h.
    // Points 0.1 degree of latitude apart give 11132 * 1.3 = 14471.6 m and 1628.1 s.
    const double distance = std::round(std::hypot(dx, dy) * 1.3 * 10) / 10;
    const double duration = std::round(distance / (32000.0 / 3600.0) * 10) / 10;
    const QJsonObject leg{{u"distance"_s, distance}, {u"duration"_s, duration}, {u"summary"_s, QString()},
                          {u"weight"_s, duration}, {u"steps"_s, QJsonArray()}};
    const QJsonObject r{{u"distance"_s, distance}, {u"duration"_s, duration}, {u"weight"_s, duration},
                        {u"weight_name"_s, u"routability"_s}, {u"legs"_s, QJsonArray{leg}}};
    return FakeReply::json(QJsonObject{{u"code"_s, u"Ok"_s}, {u"routes"_s, QJsonArray{r}}, {u"waypoints"_s, QJsonArray()}});
}

} // namespace

namespace DemoTiles {

QByteArray png(int z, int x, int y)
{
    // Zoom z has 2^z tiles a side. z is tested first, which keeps the shifts in range. An empty
    // result means no such tile.
    if (z < 0 || z > 19 || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z))
        return {};
    static QCache<quint64, QByteArray> made(512);
    // x and y stay below 2^19 and fit their 24 bits, so different tiles can't share a key.
    const quint64 key = (quint64(z) << 48) | (quint64(x) << 24) | quint64(y);
    if (const QByteArray* known = made.object(key))
        return *known;
    const QByteArray bytes = render(z, x, y);
    // The cache owns the new copy and may drop it later, which is why callers get a value and not
    // a pointer.
    made.insert(key, new QByteArray(bytes));
    return bytes;
}

std::optional<FakeReply> answer(const RecordedRequest& request)
{
    if (request.method != "GET")
        return std::nullopt;
    const QByteArray& path = request.rawPath;
    if (path.startsWith(tilePrefix) && path.endsWith(".png")) {
        // After the prefix and ".png" are cut off, three numbers must remain. The loop stops at
        // the first bad one, and a malformed path gets the same 404 as a tile out of range.
        const QList<QByteArray> parts = path.mid(qsizetype(qstrlen(tilePrefix))).chopped(4).split('/');
        bool ok = parts.size() == 3;
        int n[3] = {0, 0, 0};
        for (int i = 0; ok && i < 3; ++i)
            n[i] = parts[i].toInt(&ok);
        const QByteArray bytes = ok ? png(n[0], n[1], n[2]) : QByteArray();
        if (bytes.isEmpty())
            return FakeReply::raw(404, "no such tile", "text/plain");
        return FakeReply::raw(200, bytes, "image/png").withHeader("Cache-Control", "max-age=86400");
    }
    const QByteArray routePrefix = "/route/v1/driving/";
    // Decoded first, because the ";" and "," that route splits on may arrive percent-encoded.
    if (path.startsWith(routePrefix))
        return route(QUrl::fromPercentEncoding(path.mid(routePrefix.size())));
    return std::nullopt;
}

} // namespace DemoTiles
