#include "kit/layout/ds_page.h"

#include "kit/ds.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollBar>

namespace {

constexpr int sidePadding = DS::Space::pageSide;
constexpr int topPadding = DS::Space::pageTop;
constexpr int overscrollThreshold = 240;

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
        p.drawArc(QRectF(11, 11, 18, 18), int(-m_angle * 16), 280 * 16);
    }

private:
    QVariantAnimation* m_anim;
    qreal m_angle = 0;
};

} // namespace

DSPage::DSPage(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page is a container: Tab goes to its controls, never to the page itself.
    setFocusPolicy(Qt::NoFocus);
    DS::styleScrollBars(this);
    m_body = new QWidget;
    m_body->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(m_body);
    m_layout->setSpacing(DS::Space::block);
    m_layout->addStretch(1);
    m_column = m_body;
    setWidget(m_body);
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
    m_body->installEventFilter(this);
    m_spinner = new RefreshSpinner(this);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    auto* ctrlR = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    for (QShortcut* s : {f5, ctrlR}) {
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, &DSPage::refresh);
    }
    layoutColumn();
}

void DSPage::addBlock(QWidget* block)
{
    m_layout->insertWidget(m_layout->count() - 1, block);
    m_blocks << block;
}

void DSPage::setMaxWidth(int maxWidth)
{
    m_maxWidth = maxWidth;
    layoutColumn();
}

void DSPage::setBottomPadding(int padding)
{
    m_bottom = padding;
    layoutColumn();
}

void DSPage::setOnRefresh(Refresh onRefresh) { m_onRefresh = std::move(onRefresh); }

void DSPage::refresh()
{
    if (!m_onRefresh || m_refreshing)
        return;
    runRefresh();
}

QCoro::Task<> DSPage::runRefresh()
{
    QPointer<DSPage> self(this);
    m_refreshing = true;
    static_cast<RefreshSpinner*>(m_spinner)->setSpinning(true);
    try {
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

void DSPage::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    layoutColumn();
}

void DSPage::layoutColumn()
{
    const int w = m_body->width();
    const int side = qMax(sidePadding, (w - m_maxWidth) / 2);
    m_layout->setContentsMargins(side, topPadding, side, m_bottom);
    m_spinner->move((width() - m_spinner->width()) / 2, 12);
}

bool DSPage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_body && e->type() == QEvent::Resize)
        layoutColumn();
    if (watched == viewport() && e->type() == QEvent::Wheel && m_onRefresh) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - m_lastWheel > 400)
            m_overscroll = 0;
        m_lastWheel = now;
        const int dy = wheel->angleDelta().y();
        if (dy > 0 && verticalScrollBar()->value() == verticalScrollBar()->minimum()) {
            m_overscroll += dy;
            if (m_overscroll >= overscrollThreshold) {
                m_overscroll = 0;
                refresh();
            }
        } else {
            m_overscroll = 0;
        }
    }
    return QScrollArea::eventFilter(watched, e);
}
