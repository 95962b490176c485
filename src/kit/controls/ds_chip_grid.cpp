/*
 * Lets the keyboard treat a wrap of chips as one stop, with arrow keys moving inside it. A watch
 * on the application's focus records the chip last entered in m_current; tabStops() falls back on
 * it when no chip is selected, and each move made by keyPressEvent() updates it in turn. The chip
 * list is built anew at each call, so hidden or disabled chips drop out at once.
 */
#include "kit/controls/ds_chip_grid.h"

#include "kit/controls/ds_choice.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <limits>

DSChipGrid::DSChipGrid(int gap, QWidget* parent) : DSWrap(gap, parent)
{
    DS::installKeyboardFocus();
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus that leaves the grid gives no chip here, so m_current keeps the last one for the
        // next Tab into the grid.
        if (QWidget* chip = now ? chipOf(now) : nullptr)
            m_current = chip;
    });
}

// The chips go after this part of the grid has gone: their focus changes are not watched then.
DSChipGrid::~DSChipGrid() { disconnect(m_focusWatch); }

QList<QWidget*> DSChipGrid::chips() const
{
    QList<QWidget*> out;
    for (QWidget* w : widgets()) {
        // isHidden() rather than isVisible(), so that chips also count while the grid itself is
        // not on screen.
        if (!w->isHidden() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            out.append(w);
    }
    return out;
}

// Climbs from w to the grid and returns the first chip met, so focus on a part inside a chip
// counts as the chip; null for a widget elsewhere.
QWidget* DSChipGrid::chipOf(QWidget* w) const
{
    const QList<QWidget*> all = chips();
    for (QWidget* a = w; a && a != this; a = a->parentWidget()) {
        if (all.contains(a))
            return a;
    }
    return nullptr;
}

QList<QWidget*> DSChipGrid::tabStops(const QList<QWidget*>& inside) const
{
    if (inside.isEmpty())
        return {};
    for (QWidget* w : inside) {
        if (DS::isSelectedChip(w))
            return {w};
    }
    if (m_current && inside.contains(m_current.data()))
        return {m_current.data()};
    return {inside.first()};
}

QWidget* DSChipGrid::stopFor(QWidget* inside) const { return chipOf(inside); }

void DSChipGrid::keyPressEvent(QKeyEvent* e)
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* at = focus ? chipOf(focus) : nullptr;
    const int key = e->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
                       key == Qt::Key_Home || key == Qt::Key_End;
    if (!at || !arrow || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        DSWrap::keyPressEvent(e);
        return;
    }
    const QList<QWidget*> all = chips();
    const qsizetype i = all.indexOf(at);
    QWidget* to = nullptr;
    if (key == Qt::Key_Home) {
        to = all.first();
    } else if (key == Qt::Key_End) {
        to = all.last();
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Clamping stops at the ends without going round: Right on the last chip stays there, and
        // the key is still taken.
        to = all.at(std::clamp<qsizetype>(i + (key == Qt::Key_Right ? 1 : -1), 0, all.size() - 1));
    } else {
        // The nearest chip of the next row up or down, by the middle of the chip.
        const QRect from = at->geometry();
        const bool down = key == Qt::Key_Down;
        int rowY = down ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
        // This pass finds the closest row, where equal tops make one row: from top 0 with rows at
        // 44 and 88, Down finds 44. The next picks the chip there whose middle is nearest, the
        // earlier one on a tie.
        for (QWidget* w : all) {
            const int y = w->geometry().top();
            if (down ? (y > from.top() && y < rowY) : (y < from.top() && y > rowY))
                rowY = y;
        }
        int best = std::numeric_limits<int>::max();
        for (QWidget* w : all) {
            if (w->geometry().top() != rowY)
                continue;
            const int distance = std::abs(w->geometry().center().x() - from.center().x());
            if (distance < best) {
                best = distance;
                to = w;
            }
        }
        if (!to) {
            // Past the top or bottom row: the page takes the key (it may scroll).
            e->ignore();
            return;
        }
    }
    e->accept();
    if (to && to != at)
        to->setFocus(Qt::TabFocusReason);
}
