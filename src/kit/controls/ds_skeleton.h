#pragma once

// Loading placeholders: a pulsing box, a list-row placeholder and the time-grid placeholder.

#include "kit/ds_accessible.h"

#include <QtWidgets/QWidget>

class QVariantAnimation;

class DSSkeleton : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    DSSkeleton(int width, int height, qreal radius, QWidget* parent = nullptr);

    // Opacity now: 0.45 + 0.45 × pulse; a steady 0.675 under reduced motion.
    qreal opacity() const { return 0.45 + 0.45 * m_value; }
    bool isPulsing() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void followMotion();

    qreal m_radius;
    qreal m_value = 0;
    QVariantAnimation* m_pulse = nullptr; // created on first use
};

// One list row being loaded: a 44 px circle and two bars.
class SkeletonRow : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonRow(QWidget* parent = nullptr);
};

// `count` row placeholders for a list's first load.
QList<QWidget*> skeletonRows(int count);

// Eight 78 × 44 boxes in a wrapping flow, 8 px apart, where a day's time chips will be.
class DSTimeGridSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit DSTimeGridSkeleton(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QList<DSSkeleton*> m_boxes;
};
