#pragma once

// A short-lived overlay that paints snapshots of widgets while they fade and slide, then goes
// away. The live widgets stay in place underneath; input is held off until it ends.

#include <QtCore/QEasingCurve>
#include <QtCore/QPointF>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

class QVariantAnimation;

class SnapshotTransition : public QWidget {
    Q_OBJECT
public:
    struct Layer {
        QPixmap pixmap;
        // A layer without a picture covers the overlay in this colour (a veil over the live widgets).
        std::function<QColor()> fill;
        // Where the pixmap sits at rest, in the overlay's coordinates.
        QPointF at;
        qreal opacityFrom = 1;
        qreal opacityTo = 1;
        // Offsets from the resting place, in logical pixels.
        QPointF offsetFrom;
        QPointF offsetTo;
        int durationMs = 0;
        QEasingCurve curve = QEasingCurve::Linear;
    };

    // Covers `host` entirely; layers paint in order (later ones on top) over an optional fill.
    explicit SnapshotTransition(QWidget* host);

    void addLayer(const Layer& layer);
    // With a fill the overlay is opaque: the widgets underneath are not painted while it runs.
    void setBackground(std::function<QColor()> fill);
    // Starts; the overlay deletes itself when the longest layer ends (or at once without layers).
    void start();
    // Jumps to the end.
    void finish();
    bool isRunning() const;

    // The widget's current look (its layout settled first).
    static QPixmap snapshot(QWidget* w);

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(class QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QList<Layer> m_layers;
    std::function<QColor()> m_fill;
    QVariantAnimation* m_clock;
    int m_elapsed = 0;
    bool m_done = false;
};
