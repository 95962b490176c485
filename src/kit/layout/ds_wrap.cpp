/*
 * Lays out its child widgets in wrapping rows without a QLayout. arrange() is the one place where
 * positions are computed: place() applies its result and heightForWidth() measures it, so the
 * reported height matches what is laid out. Hidden widgets are left out of both, and a layout
 * request from a child places everything anew and tells the parent layout.
 */
#include "kit/layout/ds_wrap.h"

#include <QtCore/QEvent>

DSWrap::DSWrap(int gap, QWidget* parent) : QWidget(parent), m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DSWrap::setWidgets(const QList<QWidget*>& widgets)
{
    m_widgets = widgets;
    for (QWidget* w : m_widgets) {
        if (w->parentWidget() != this) {
            w->setParent(this);
            w->show();
        }
        w->raise();
    }
    place();
    updateGeometry();
}

QList<QRect> DSWrap::arrange(const QList<QSize>& sizes, int width, int gap)
{
    QList<QRect> out;
    out.reserve(sizes.size());
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        // The x > 0 test keeps a box wider than the width from wrapping for ever onto new rows.
        // With width 100 and gap 8, boxes of 40x20, 40x30 and 40x20 go to x 0 and 48; the third
        // would end at 136, so it starts a row at y = 30 + 8 = 38.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        out.append(QRect(QPoint(x, y), size));
        x += size.width() + gap;
        rowHeight = qMax(rowHeight, size.height());
    }
    return out;
}

QList<QWidget*> DSWrap::shown() const
{
    QList<QWidget*> out;
    for (QWidget* w : m_widgets)
        if (!w->isHidden())
            out.append(w);
    return out;
}

QList<QSize> DSWrap::sizes() const
{
    QList<QSize> out;
    for (QWidget* w : shown())
        out.append(w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize()));
    return out;
}

int DSWrap::heightForWidth(int width) const
{
    int bottom = 0;
    for (const QRect& r : arrange(sizes(), width, m_gap))
        bottom = qMax(bottom, r.bottom() + 1);
    return bottom;
}

QSize DSWrap::sizeHint() const
{
    // One row of everything; the height for a given width comes from heightForWidth.
    int width = 0;
    int height = 0;
    for (const QSize& s : sizes()) {
        width += (width > 0 ? m_gap : 0) + s.width();
        height = qMax(height, s.height());
    }
    return {width, height};
}

QSize DSWrap::minimumSizeHint() const
{
    // As narrow as its widest widget; the height at a width comes from heightForWidth.
    QSize out(0, 0);
    for (const QSize& s : sizes())
        out = out.expandedTo(s);
    return out;
}

void DSWrap::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    place();
}

bool DSWrap::event(QEvent* e)
{
    // A tile shown, hidden or resized moves the others.
    if (e->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    return QWidget::event(e);
}

void DSWrap::place()
{
    // shown() and sizes() walk the same widgets in the same order, so index i means one widget in
    // both lists.
    const QList<QWidget*> widgets = shown();
    const QList<QRect> rects = arrange(sizes(), width(), m_gap);
    for (int i = 0; i < widgets.size(); ++i)
        widgets.at(i)->setGeometry(rects.at(i));
}
