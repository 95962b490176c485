#pragma once

// Widgets in rows that wrap at the width, a gap apart both ways, each at its size hint (photo
// thumbnails, say). Its height follows its width.

#include "kit/ds_tokens.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

class DSWrap : public QWidget {
    Q_OBJECT
public:
    explicit DSWrap(int gap = DS::Space::s, QWidget* parent = nullptr);

    // Takes the widgets in order (the wrap becomes their parent); those no longer listed stay
    // children until their owner deletes them.
    void setWidgets(const QList<QWidget*>& widgets);
    QList<QWidget*> widgets() const { return m_widgets; }
    int gap() const { return m_gap; }

    // Where boxes of the given sizes go in a width: left to right, a new row when the next box
    // would cross the right edge (a box wider than the width gets a row of its own), each row as
    // tall as its tallest box, boxes at its top.
    static QList<QRect> arrange(const QList<QSize>& sizes, int width, int gap);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    QList<QWidget*> shown() const;
    QList<QSize> sizes() const;
    void place();

    int m_gap;
    QList<QWidget*> m_widgets;
};
