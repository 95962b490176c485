#pragma once

// A sideways list whose rows are tiles that take the focus themselves (a strip of masters, of
// nearby places). For the keyboard the strip is one Tab stop: the tile focused last while it is
// still made, else the first tile in view. Left and Right step from tile to tile, Home and End go
// to the ends, each bringing the tile into view first.

#include "kit/list/ds_list.h"

#include <QtCore/QMetaObject>

class DSTileStrip : public DSList {
    Q_OBJECT
public:
    explicit DSTileStrip(QWidget* parent = nullptr);
    ~DSTileStrip() override;

    QList<QWidget*> tabStops(const QList<QWidget*>& inside) const override;
    QWidget* stopFor(QWidget* inside) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Scrolls the row's tile into view; a strip with room beside its tiles says how much.
    virtual void bringIntoView(int row) { scrollToRow(row); }

private:
    QString rowKey(int row) const;
    QString m_focusedKey; // the row id of the tile focused last
    QMetaObject::Connection m_focusWatch;
};
