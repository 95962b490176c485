/*
 * Draws loading placeholders: a rounded box whose opacity pulses, and widgets that arrange such
 * boxes as a list row or a wrapping grid. Showing a box starts its animation and hiding it stops
 * it; each tick stores a value from 0 to 1 and repaints. A change of the reduced-motion setting
 * runs through the same method as showing, so a visible box switches at once.
 */
#include "kit/controls/ds_skeleton.h"

#include "kit/ds.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

DSSkeleton::DSSkeleton(int width, int height, qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    installKitAccessibility();
    setFixedSize(width, height);
    connect(DS::Notifier::instance(), &DS::Notifier::reduceMotionChanged, this, &DSSkeleton::followMotion);
}

bool DSSkeleton::isPulsing() const { return m_pulse && m_pulse->state() == QAbstractAnimation::Running; }

QString DSSkeleton::accessibleText() const { return tr2(QStringLiteral(u"Загрузка"), QStringLiteral("Loading")); }

void DSSkeleton::followMotion()
{
    // The setting's signal can arrive before the first show, so the animation is created here,
    // whichever comes first.
    if (!m_pulse) {
        m_pulse = new QVariantAnimation(this);
        // 0 → 1 → 0, linearly, 900 ms each way.
        m_pulse->setDuration(1800);
        m_pulse->setStartValue(0.0);
        m_pulse->setKeyValueAt(0.5, 1.0);
        m_pulse->setEndValue(0.0);
        // Loops until stopped; equal start and end values keep the restart from jumping.
        m_pulse->setLoopCount(-1);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_value = v.toReal();
            update();
        });
    }
    // The halfway value gives 0.45 + 0.45 × 0.5 = 0.675.
    if (DS::reduceMotion()) {
        m_pulse->stop();
        m_value = 0.5;
        update();
    } else if (isVisible() && m_pulse->state() != QAbstractAnimation::Running) {
        m_pulse->start();
    }
}

void DSSkeleton::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    followMotion();
}

void DSSkeleton::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (m_pulse)
        m_pulse->stop();
}

void DSSkeleton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().surfaceAlt);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

SkeletonRow::SkeletonRow(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    row->addWidget(new DSSkeleton(44, 44, 22, this), 0, Qt::AlignVCenter);
    auto* bars = new QVBoxLayout;
    bars->setSpacing(8);
    bars->addWidget(new DSSkeleton(180, 12, 6, this));
    bars->addWidget(new DSSkeleton(120, 10, 6, this));
    row->addLayout(bars);
    row->addStretch(1);
}

QList<QWidget*> skeletonRows(int count)
{
    QList<QWidget*> rows;
    for (int i = 0; i < count; ++i)
        rows << new SkeletonRow;
    // The rows have no parent yet, so the caller must give them one or delete them.
    return rows;
}

namespace {
constexpr int boxW = 78;
constexpr int boxH = 44;
constexpr int gap = 8;
constexpr int boxes = 8;

// n boxes need n × 78 + (n − 1) × 8 px, so adding one gap lets the width divide evenly: 336 gives
// 344 / 86 = 4, while 335 gives 3. The minimum of 1 keeps callers from dividing by zero.
int perLine(int width) { return qMax(1, (width + gap) / (boxW + gap)); }
} // namespace

DSTimeGridSkeleton::DSTimeGridSkeleton(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (int i = 0; i < boxes; ++i)
        m_boxes << new DSSkeleton(boxW, boxH, 8, this);
}

int DSTimeGridSkeleton::heightForWidth(int width) const
{
    // Rounds up: three per line gives (8 + 2) / 3 = 3 lines, 3 × 44 + 2 × 8 = 148 px high.
    const int lines = (boxes + perLine(width) - 1) / perLine(width);
    return lines * boxH + (lines - 1) * gap;
}

QSize DSTimeGridSkeleton::sizeHint() const
{
    const int w = 4 * boxW + 3 * gap;
    return {w, heightForWidth(w)};
}

void DSTimeGridSkeleton::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int n = perLine(width());
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->move((i % n) * (boxW + gap), (i / n) * (boxH + gap));
}
