/*
 * Drives a stack of pictures from one linear clock that counts milliseconds up to the longest
 * layer. Each tick stores the elapsed time and repaints, and paintEvent works out every layer's
 * progress, opacity and offset from it. Layers and background are to be set before start(), which
 * reads the durations once; finish() is the common end, whether the clock runs out or a caller
 * cuts it short.
 */
#include "ui/shell/transition.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

#include <algorithm>

SnapshotTransition::SnapshotTransition(QWidget* host) : QWidget(host), m_clock(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(host->rect());
    // Watches the host so that the overlay keeps covering it when it is resized during the run.
    host->installEventFilter(this);
    m_clock->setStartValue(0);
    m_clock->setEasingCurve(QEasingCurve::Linear);
    connect(m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_elapsed = v.toInt();
        update();
    });
    connect(m_clock, &QVariantAnimation::finished, this, &SnapshotTransition::finish);
}

void SnapshotTransition::addLayer(const Layer& layer) { m_layers.append(layer); }

void SnapshotTransition::setBackground(std::function<QColor()> fill)
{
    m_fill = std::move(fill);
    setAttribute(Qt::WA_OpaquePaintEvent, bool(m_fill));
}

void SnapshotTransition::start()
{
    int longest = 0;
    for (const Layer& l : m_layers)
        longest = std::max(longest, l.durationMs);
    if (longest <= 0) {
        finish();
        return;
    }
    m_clock->setEndValue(longest);
    m_clock->setDuration(longest);
    raise();
    show();
    m_clock->start();
}

void SnapshotTransition::finish()
{
    if (m_done)
        return;
    // Set before the rest, so a second call arriving from stop() or from a slot of finished()
    // returns at the check above. Deletion is deferred because the call may come from the clock, a
    // child of this object.
    m_done = true;
    m_clock->stop();
    hide();
    Q_EMIT finished();
    deleteLater();
}

bool SnapshotTransition::isRunning() const { return !m_done; }

QPixmap SnapshotTransition::snapshot(QWidget* w)
{
    if (!w)
        return {};
    if (w->layout())
        w->layout()->activate();
    return w->grab();
}

void SnapshotTransition::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_fill)
        p.fillRect(rect(), m_fill());
    for (const Layer& l : m_layers) {
        // Each layer has its own pace: at 50 ms a linear 200 ms fade from 1 to 0 has raw 0.25 and
        // opacity 0.75. A layer shorter than the longest one stays at its end values, and one with
        // no duration starts there.
        const qreal raw = l.durationMs > 0 ? std::clamp(qreal(m_elapsed) / l.durationMs, 0.0, 1.0) : 1.0;
        const qreal t = l.curve.valueForProgress(raw);
        const qreal opacity = l.opacityFrom + (l.opacityTo - l.opacityFrom) * t;
        if (opacity <= 0)
            continue;
        const QPointF offset = l.offsetFrom + (l.offsetTo - l.offsetFrom) * t;
        p.setOpacity(std::min<qreal>(opacity, 1));
        if (l.pixmap.isNull() && l.fill)
            p.fillRect(rect(), l.fill());
        else
            p.drawPixmap(l.at + offset, l.pixmap);
    }
}

void SnapshotTransition::mousePressEvent(QMouseEvent* e) { e->accept(); }

bool SnapshotTransition::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parent() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, e);
}
