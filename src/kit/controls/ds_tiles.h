#pragma once

// A figure tile and the application's logo.

#include "kit/layout/ds_layout.h"

#include <QtGui/QImage>

#include <future>

// A figure on a small card: the icon, the value (already formatted) shrunk to fit the width rather
// than wrapped, and a label over at most two lines. Read as one element.
class StatTile : public DSCard {
    Q_OBJECT
public:
    StatTile(const QString& value, const QString& label, const QString& icon, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setLabel(const QString& label);
    QString value() const { return m_value; }
    QString label() const { return m_label; }
    // The pixel size the value is drawn at for the tile's width (22 when it fits).
    qreal valuePixelSize(int tileWidth) const;

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_value + QChar(u'\n') + m_label; }
    bool accessibleMergesChildren() const override { return true; }

private:
    friend class StatTileBody;
    QStringList labelLines(qreal width) const;

    QString m_value;
    QString m_label;
    QString m_icon;
    QWidget* m_body;
};

// The logo picture at size × size (36 in the side navigation, 112 and 132 on the gate and sign-in
// screens) over a soft rounded-square shadow.
class BrandLogo : public QWidget {
    Q_OBJECT
public:
    explicit BrandLogo(int size, QWidget* parent = nullptr);

    int logoSize() const { return m_size; }
    // The bundled logo picture, at least `side` pixels wide where it can be.
    static QImage picture(int side = 512);
    // Decodes on another thread the picture the largest logo (132) is drawn from at this pixel
    // ratio, for the first frame to find it ready.
    static std::future<void> decodeAhead(qreal dpr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_size;
    QImage m_scaled;
};
