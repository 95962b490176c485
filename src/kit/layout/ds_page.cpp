#include "kit/layout/ds_page.h"

#include "kit/ds.h"
#include "kit/ds_accessible.h"
#include "kit/layout/ds_pull_refresh.h"

#include <QtWidgets/QBoxLayout>

namespace {

constexpr int sidePadding = DS::Space::pageSide;
constexpr int topPadding = DS::Space::pageTop;

// Centres a column at most maxWidth wide in a body of the given width.
void placeColumn(QVBoxLayout* layout, int width, int maxWidth, int bottom)
{
    const int side = qMax(sidePadding, (width - maxWidth) / 2);
    layout->setContentsMargins(side, topPadding, side, bottom);
}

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
    // Blocks filled in later (rows that come with the data) are read and reached where they show.
    readInVisualOrder(m_body);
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

bool DSPage::growFoot(int by)
{
    // A raised minimum the body has not taken yet: growing again would not help.
    if (by <= 0 || m_body->minimumHeight() > m_body->height())
        return false;
    m_body->setMinimumHeight(m_body->height() + by);
    return true;
}

void DSPage::setOnRefresh(Refresh onRefresh) { m_pull->setOnRefresh(std::move(onRefresh)); }

void DSPage::refresh() { m_pull->refresh(); }

bool DSPage::isRefreshing() const { return m_pull->isRefreshing(); }

void DSPage::resizeEvent(QResizeEvent* e)
{
    // The body is never narrower than its minimum, which counts the side margins: they follow the
    // new width first, or a page narrowed while hidden would keep the margins of its old width.
    placeColumn(m_layout, viewport()->width(), m_maxWidth, m_bottom);
    m_body->setMinimumHeight(0);
    QScrollArea::resizeEvent(e);
    layoutColumn();
}

void DSPage::layoutColumn()
{
    placeColumn(m_layout, m_body->width(), m_maxWidth, m_bottom);
    m_pull->place();
}

bool DSPage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_body && e->type() == QEvent::Resize)
        layoutColumn();
    return QScrollArea::eventFilter(watched, e);
}
