#include "kit/layout/ds_column.h"

DSColumnLayout::DSColumnLayout(QWidget* parent) : QVBoxLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

const DSColumnLayout::Kept& DSColumnLayout::kept(int width) const
{
    for (const Kept& k : m_kept) {
        if (k.width == width)
            return k;
    }
    ++m_measured;
    Kept& k = m_kept[m_next];
    m_next = (m_next + 1) % m_kept.size();
    // The box layout's minimum asks for the height at the width first: by then that is kept, and
    // the box layout still holds what it measured there.
    k = {width, QVBoxLayout::heightForWidth(width), 0};
    k.minimum = QVBoxLayout::minimumHeightForWidth(width);
    return k;
}

int DSColumnLayout::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return -1;
    return kept(width).height;
}

int DSColumnLayout::minimumHeightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return -1;
    return kept(width).minimum;
}

void DSColumnLayout::invalidate()
{
    m_kept.fill({});
    QVBoxLayout::invalidate();
}
