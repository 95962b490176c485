/*
 * Runs a scroll area's refresh callback one call at a time and shows a turning ring while the call
 * is awaited. The shortcuts and the upward wheel turns seen at the viewport both end in refresh(),
 * which starts the coroutine run(). m_refreshing is raised before the callback is called and
 * lowered once it has ended, so requests in between are dropped. Wheel events are watched, not
 * consumed: the area still scrolls by them.
 */
#include "kit/layout/ds_pull_refresh.h"

#include "kit/ds.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

class RefreshSpinner : public QWidget {
public:
    explicit RefreshSpinner(QWidget* parent) : QWidget(parent), m_anim(new QVariantAnimation(this))
    {
        setFixedSize(40, 40);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(360.0);
        m_anim->setDuration(1000);
        m_anim->setLoopCount(-1);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_angle = v.toReal();
            update();
        });
        hide();
    }
    void setSpinning(bool on)
    {
        setVisible(on);
        if (on) {
            raise();
            m_anim->start();
        } else {
            m_anim->stop();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(DS::palette().hairline, 0.6));
        p.setBrush(DS::palette().surface);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QPen pen(DS::palette().accent, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // drawArc counts in sixteenths of a degree, anticlockwise, so the minus turns the ring
        // clockwise; the arc covers 280 of 360 degrees. The 18 px square at 11 has its centre at
        // 20, the middle of the 40 px widget.
        p.drawArc(QRectF(11, 11, 18, 18), int(-m_angle * 16), 280 * 16);
    }

private:
    QVariantAnimation* m_anim;
    qreal m_angle = 0;
};

} // namespace

DSPullRefresh::DSPullRefresh(QAbstractScrollArea* area)
    : QObject(area), m_area(area), m_spinner(new RefreshSpinner(area))
{
    area->viewport()->installEventFilter(this);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), area);
    auto* ctrlR = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), area);
    for (QShortcut* s : {f5, ctrlR}) {
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, &DSPullRefresh::refresh);
    }
    place();
}

void DSPullRefresh::refresh()
{
    if (!m_onRefresh || m_refreshing)
        return;
    run();
}

QCoro::Task<> DSPullRefresh::run()
{
    // The area, and this object with it, can be deleted while the callback is awaited, so self is
    // checked before a member is touched again.
    QPointer<DSPullRefresh> self(this);
    m_refreshing = true;
    static_cast<RefreshSpinner*>(m_spinner)->setSpinning(true);
    try {
        // The copy lives in the coroutine's frame. A lambda coroutine reads its captures from the
        // callable, which has to outlive the wait even if setOnRefresh() replaces m_onRefresh
        // meanwhile.
        const Refresh onRefresh = m_onRefresh;
        co_await onRefresh();
    } catch (...) {
        // A failed refresh ends like a finished one; the screen shows its own error.
    }
    if (!self)
        co_return;
    m_refreshing = false;
    static_cast<RefreshSpinner*>(m_spinner)->setSpinning(false);
}

void DSPullRefresh::place()
{
    m_spinner->move((m_area->width() - m_spinner->width()) / 2, DS::Space::m);
}

bool DSPullRefresh::eventFilter(QObject* watched, QEvent* e)
{
    // The type first: the viewport's last events come while the area is being destroyed.
    if (e->type() == QEvent::Wheel && m_onRefresh && watched == m_area->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Turns add up while they come within 400 ms of each other: two of 120 reach the threshold
        // of 240. A longer pause, a turn down or a view away from its top starts again from zero.
        if (now - m_lastWheel > 400)
            m_overscroll = 0;
        m_lastWheel = now;
        const int dy = wheel->angleDelta().y();
        const QScrollBar* bar = m_area->verticalScrollBar();
        if (dy > 0 && bar->value() == bar->minimum()) {
            m_overscroll += dy;
            if (m_overscroll >= overscrollThreshold) {
                m_overscroll = 0;
                refresh();
            }
        } else {
            m_overscroll = 0;
        }
    }
    return QObject::eventFilter(watched, e);
}
