#include "kit/overlays/ds_menu.h"

#include <QtGui/QScreen>

QRect popupGeometry(const QRect& anchor, const QSize& size, const QRect& area, bool alignRight, int gap)
{
    QPoint at(alignRight ? anchor.right() + 1 - size.width() : anchor.left(), anchor.bottom() + 1 + gap);
    if (area.isValid()) {
        const int above = anchor.top() - gap - size.height();
        if (at.y() + size.height() - 1 > area.bottom() && above >= area.top())
            at.setY(above);
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - size.width())));
    }
    return {at, size};
}

DSMenu::DSMenu(const QList<DSPickerEntry>& entries, const QString& label, QWidget* anchor)
    : DSPickerPopup(entries, -1, label, anchor), m_anchor(anchor)
{
    int checked = -1;
    for (int i = 0; i < entries.size() && checked < 0; ++i) {
        if (entries.at(i).icon == QLatin1StringView("check"))
            checked = i;
    }
    for (int i = 0; i < options().size(); ++i)
        options().at(i)->setReadAs(QAccessible::MenuItem, checked >= 0, i == checked);
    setStartIndex(checked);
}

QSize DSMenu::sizeHint() const
{
    int width = minWidth;
    int height = 8; // the list's margins
    for (const DSPickerOption* o : options()) {
        width = qMax(width, o->sizeHint().width() + 2);
        height += o->sizeHint().height();
    }
    return {qMin(width, maxWidth), height};
}

void DSMenu::popup()
{
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen* screen = m_anchor->screen();
    setGeometry(popupGeometry(anchor, sizeHint(), screen ? screen->availableGeometry() : QRect(), true));
    show();
}
