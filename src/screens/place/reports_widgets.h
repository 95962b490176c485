#pragma once

// The painted parts of the reports page: the daily revenue chart, a master's share bar and the
// place mark of a top service.

#include "kit/ds_accessible.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class DSText;

// One bar per day, oldest at the left, in the accent colour; read as one element with a name and
// a value the owner gives.
class RevenueChart : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    static constexpr int chartHeight = 120;
    static constexpr qreal barRadius = 3;
    // The space on each side of a bar.
    static constexpr qreal barSpace = 1;

    explicit RevenueChart(QWidget* parent = nullptr);

    void setAmounts(const QList<qint64>& amounts);
    const QList<qint64>& amounts() const { return m_amounts; }
    void setAccessibleTexts(const QString& name, const QString& value);
    // The bar of a day in widget coordinates.
    QRectF barRect(int day) const;

    QAccessible::Role accessibleRole() const override { return QAccessible::Chart; }
    QString accessibleText() const override { return m_name; }
    QString accessibleValueText() const override { return m_value; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QList<qint64> m_amounts;
    qint64 m_best = 0;
    QString m_name;
    QString m_value;
};

// A thin bar filled to a share (0 to 1) in the accent colour over the soft accent.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 6;

    explicit ShareBar(double share, QWidget* parent = nullptr);
    double share() const { return m_share; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double m_share;
};

// A small circle with a place number in it.
class RankMark : public QWidget {
    Q_OBJECT
public:
    static constexpr int markSize = 28;

    explicit RankMark(int place, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_place;
};

// The quiet box that stands where the chart would, with a caption in the middle.
class QuietBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxHeight = 80;

    explicit QuietBox(QWidget* parent = nullptr);
    DSText* caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DSText* m_caption;
};
