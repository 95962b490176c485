#pragma once

// Chips laid out in rows (a wrap) taken as one Tab stop: the selected chip, else the one last
// focused, else the first. Left and Right step along the chips, Up and Down go to the nearest chip
// of the row above or below, Home and End to the first and last; Up past the top row and Down past
// the bottom one go on to the page.

#include "kit/ds_focus.h"
#include "kit/layout/ds_wrap.h"

#include <QtCore/QPointer>

class DSChipGrid : public DSWrap, public DS::FocusGroup {
    Q_OBJECT
public:
    explicit DSChipGrid(int gap = DS::Space::s, QWidget* parent = nullptr);
    ~DSChipGrid() override;

    QList<QWidget*> tabStops(const QList<QWidget*>& inside) const override;
    QWidget* stopFor(QWidget* inside) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The shown chips that take the focus, in order.
    QList<QWidget*> chips() const;
    QWidget* chipOf(QWidget* w) const;

    QPointer<QWidget> m_current;
    QMetaObject::Connection m_focusWatch;
};
