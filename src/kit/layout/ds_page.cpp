#include "kit/layout/ds_page.h"

#include "kit/ds.h"
#include "kit/layout/ds_pull_refresh.h"

#include <QtWidgets/QBoxLayout>

namespace {

constexpr int sidePadding = DS::Space::pageSide;
constexpr int topPadding = DS::Space::pageTop;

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
    m_body->installEventFilter(this);
    m_pull = new DSPullRefresh(this);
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

void DSPage::setOnRefresh(Refresh onRefresh) { m_pull->setOnRefresh(std::move(onRefresh)); }

void DSPage::refresh() { m_pull->refresh(); }

bool DSPage::isRefreshing() const { return m_pull->isRefreshing(); }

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
    m_pull->place();
}

bool DSPage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_body && e->type() == QEvent::Resize)
        layoutColumn();
    return QScrollArea::eventFilter(watched, e);
}
