#pragma once

// The parts of a wizard: the header with "Step N of M", the step's title and bars that fill up to
// the current step, and the stack of step pages that cross-fades from one to the next.

#include "kit/ds_accessible.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DSText;
class QVariantAnimation;

// Bars of equal width that take the accent colour up to the current step; a change animates.
class DSStepBars : public QWidget {
    Q_OBJECT
public:
    explicit DSStepBars(int count, QWidget* parent = nullptr);

    void setIndex(int index);
    int index() const { return m_index; }
    // How far each bar is filled (0 to 1), bar by bar.
    qreal fill(int bar) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_count;
    int m_index = 0;
    double m_progress = 0;
    QVariantAnimation* m_anim;
};

// "Шаг N из M" / "Step N of M", the step's title and the bars, read as one heading.
class DSStepHeader : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    explicit DSStepHeader(int count, QWidget* parent = nullptr);

    void set(int index, const QString& title);
    QString lineText() const;
    int count() const { return m_count; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
    QString accessibleText() const override { return accessibleName(); }
    bool accessibleMergesChildren() const override { return true; }

private:
    int m_count;
    DSText* m_line;
    DSText* m_title;
    DSStepBars* m_bars;
};

// The step pages, one shown at a time: a change cross-fades, the incoming page sliding in from
// 6 % of the width to the right unless motion is reduced.
class DSStepStack : public QWidget {
    Q_OBJECT
public:
    explicit DSStepStack(QWidget* parent = nullptr);

    void add(QWidget* page);
    int current() const { return m_current; }
    void showStep(int index);
    bool isAnimating() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void step(double t);
    void settle();

    QList<QWidget*> m_pages;
    int m_current = 0;
    QPointer<QWidget> m_outgoing;
    QVariantAnimation* m_anim;
};
