/*
 * A sideways list whose tiles take the keyboard focus themselves, with one tile at a time as the
 * Tab stop. A focus watch remembers the last focused tile by row id, which still finds it when its
 * row number changes; tabStops() prefers that tile, then the first one in view. The arrow keys,
 * Home and End move the focus between tiles.
 */
#include "kit/list/ds_tile_strip.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

DSTileStrip::DSTileStrip(QWidget* parent) : DSList(parent)
{
    setOrientation(Qt::Horizontal);
    // The tiles take the focus, one by one.
    setFocusPolicy(Qt::NoFocus);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (const int row = now ? rowOfWidget(now) : -1; row >= 0)
            m_focusedKey = rowKey(row);
    });
}

DSTileStrip::~DSTileStrip()
{
    // QObject would drop this connection only in its own destructor, so a focus change during
    // DSList's teardown could still run the lambda on a strip already partly destroyed.
    disconnect(m_focusWatch);
}

QString DSTileStrip::rowKey(int row) const
{
    return delegate() ? delegate()->rowId(row) : QString();
}

QList<QWidget*> DSTileStrip::tabStops(const QList<QWidget*>& inside) const
{
    if (inside.isEmpty())
        return {};
    if (!m_focusedKey.isEmpty()) {
        const auto [first, end] = preparedRows();
        for (int row = first; row < end; ++row) {
            if (QWidget* tile = widgetForRow(row); tile && inside.contains(tile) && rowKey(row) == m_focusedKey)
                return {tile};
        }
    }
    const auto [first, end] = visibleRows();
    for (int row = first; row < end; ++row) {
        if (QWidget* tile = widgetForRow(row); tile && inside.contains(tile))
            return {tile};
    }
    return {inside.first()};
}

QWidget* DSTileStrip::stopFor(QWidget* inside) const
{
    return widgetForRow(rowOfWidget(inside));
}

void DSTileStrip::keyPressEvent(QKeyEvent* e)
{
    QWidget* focus = QApplication::focusWidget();
    const int row = focus ? rowOfWidget(focus) : -1;
    const int key = e->key();
    if (row < 0 || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)
        || (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End)) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
    int to = row;
    if (key == Qt::Key_Home)
        to = 0;
    else if (key == Qt::Key_End)
        to = count() - 1;
    else
        to = std::clamp(row + (key == Qt::Key_Right ? 1 : -1), 0, count() - 1);
    // At either end the key is already accepted, so it goes no further and the focus stays put.
    if (to == row)
        return;
    // Scrolling comes before the lookup because a row outside the prepared range holds no widget
    // to focus.
    bringIntoView(to);
    if (QWidget* tile = widgetForRow(to))
        tile->setFocus(Qt::TabFocusReason);
}
