#include "screens/staff/salon_services_chips.h"

#include "kit/controls/ds_chip.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_wrap.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype measuredAtOnce = 200;
constexpr qint64 measureTurnNs = 2'000'000;

// From the top left corner to the far edges of the boxes.
QSize extent(const QList<QRect>& boxes)
{
    QRect all;
    for (const QRect& r : boxes)
        all |= r;
    return {all.right() + 1, all.bottom() + 1};
}

} // namespace

CatalogChips::CatalogChips(int gap, QWidget* parent) : QWidget(parent), m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

CatalogChips::~CatalogChips() = default;

void CatalogChips::setItems(const QList<Item>& items, std::function<void(const QString&)> onTap)
{
    for (DSChip* chip : std::as_const(m_chips))
        ui::retire(chip);
    m_chips.clear();
    m_items = items;
    m_onTap = std::move(onTap);
    m_sizes.clear();
    m_sizes.reserve(m_items.size());
    ++m_generation;
    // The first chips are measured at once, the rest a few milliseconds a turn.
    measure(std::min<qsizetype>(m_items.size(), measuredAtOnce), -1);
    updateGeometry();
    fill();
    if (!measured())
        measureLater();
}

void CatalogChips::measure(qsizetype upTo, qint64 budgetNs)
{
    // One chip measures them all: a chip's size follows its label alone.
    if (!m_probe) {
        m_probe = std::make_unique<DSChip>(QString(), false, std::function<void()>());
        m_probe->setIcon(u"add"_s);
    }
    QElapsedTimer spent;
    spent.start();
    while (m_sizes.size() < upTo && (budgetNs < 0 || spent.nsecsElapsed() < budgetNs)) {
        m_probe->setLabel(m_items.at(m_sizes.size()).title);
        m_sizes.append(m_probe->sizeHint().expandedTo(m_probe->minimumSize()).boundedTo(m_probe->maximumSize()));
    }
    m_rectsWidth = -1;
}

void CatalogChips::measureLater()
{
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation != m_generation)
            return;
        measure(m_items.size(), measureTurnNs);
        fill();
        if (measured())
            updateGeometry();
        else
            measureLater();
    });
}

QList<QSize> CatalogChips::sizes() const
{
    // Those not measured yet as the mean of those that are.
    if (measured() || m_sizes.isEmpty())
        return m_sizes;
    QList<QSize> out = m_sizes;
    qint64 width = 0;
    for (const QSize& s : m_sizes)
        width += s.width();
    const QSize mean(int(width / m_sizes.size()), m_sizes.first().height());
    out.resize(m_items.size(), mean);
    return out;
}

const QList<QRect>& CatalogChips::rectsAt(int width) const
{
    if (width != m_rectsWidth) {
        m_rects = DSWrap::arrange(sizes(), width, m_gap);
        m_rectsWidth = width;
    }
    return m_rects;
}

QRect CatalogChips::rectOf(qsizetype index) const
{
    return rectsAt(width()).value(index);
}

int CatalogChips::heightForWidth(int width) const
{
    return extent(rectsAt(width)).height();
}

QSize CatalogChips::sizeHint() const
{
    // One row of everything; the height for a given width comes from heightForWidth.
    return extent(DSWrap::arrange(sizes(), QWIDGETSIZE_MAX, m_gap));
}

QSize CatalogChips::minimumSizeHint() const
{
    QSize out(0, 0);
    for (const QSize& s : m_sizes)
        out = out.expandedTo(s);
    return out;
}

bool CatalogChips::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        watchScroller();
    return QWidget::event(e);
}

bool CatalogChips::eventFilter(QObject* watched, QEvent* e)
{
    if (m_scroller && watched == m_scroller->viewport() && e->type() == QEvent::Resize)
        fill();
    return QWidget::eventFilter(watched, e);
}

void CatalogChips::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setGeometry(rectOf(it.key()));
    fill();
}

void CatalogChips::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    fill();
}

void CatalogChips::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    watchScroller();
    fill();
}

void CatalogChips::watchScroller()
{
    QAbstractScrollArea* found = nullptr;
    for (QWidget* w = parentWidget(); w && !found; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && area->viewport()->isAncestorOf(this))
            found = area;
    }
    if (found == m_scroller)
        return;
    if (m_scroller) {
        m_scroller->viewport()->removeEventFilter(this);
        disconnect(m_scroller->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_scroller = found;
    if (found) {
        found->viewport()->installEventFilter(this);
        connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
    }
}

void CatalogChips::fill()
{
    // Not before the layout has given the chips their width.
    if (!isVisible() || !testAttribute(Qt::WA_Resized) || m_items.isEmpty())
        return;
    // The view and one view's height above and below it; without a scroller, all of it.
    QRect near = rect();
    if (m_scroller) {
        const QWidget* viewport = m_scroller->viewport();
        const QRect view(mapFrom(viewport, QPoint(0, 0)), viewport->size());
        near = view.adjusted(0, -view.height(), 0, view.height());
    }
    const QList<QRect>& rects = rectsAt(width());
    // Rows go down the list: the chips near the view are one run of it.
    const int tallest = minimumSizeHint().height();
    const auto from = std::partition_point(rects.cbegin(), rects.cend(),
                                           [&](const QRect& r) { return r.top() + tallest <= near.top(); });
    const auto to = std::partition_point(from, rects.cend(), [&](const QRect& r) { return r.top() <= near.bottom(); });
    const qsizetype first = from - rects.cbegin();
    // Only measured chips are placed for good: where a chip goes follows from those before it.
    const qsizetype last = std::min(qsizetype(to - rects.cbegin()), m_sizes.size()); // one past
    const QWidget* focused = QApplication::focusWidget();
    for (auto it = m_chips.begin(); it != m_chips.end();) {
        if ((it.key() < first || it.key() >= last) && it.value() != focused) {
            ui::retire(it.value());
            it = m_chips.erase(it);
        } else {
            ++it;
        }
    }
    for (qsizetype i = first; i < last; ++i) {
        if (!m_chips.contains(i))
            makeChip(i);
    }
}

DSChip* CatalogChips::makeChip(qsizetype index)
{
    const Item& item = m_items.at(index);
    std::function<void()> tap;
    if (m_onTap)
        tap = [this, id = item.id] {
            // A tap may give the chips new items (and a new callback) while it runs.
            const std::function<void(const QString&)> onTap = m_onTap;
            onTap(id);
        };
    auto* chip = new DSChip(item.title, false, std::move(tap), this);
    chip->setObjectName(u"catalog:"_s + item.id);
    chip->setIcon(u"add"_s);
    chip->setGeometry(rectOf(index));
    // The focus goes through the chips in the catalogue's order, however they were made.
    const auto next = m_chips.lowerBound(index);
    if (next != m_chips.cbegin()) {
        QWidget::setTabOrder(std::prev(next).value(), chip);
    } else if (next != m_chips.cend()) {
        QWidget* before = next.value()->previousInFocusChain();
        if (before != chip)
            QWidget::setTabOrder(before, chip);
    }
    m_chips.insert(index, chip);
    chip->show();
    return chip;
}
