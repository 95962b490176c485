#pragma once

// Selectable pills and small status badges.

#include "kit/ds_pressable.h"

class QPainter;
class QRectF;

class DSChip : public DSPressable {
    Q_OBJECT
public:
    DSChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setIcon(const QString& icon);

    QString accessibleText() const override { return m_label; }
    void addAccessibleState(QAccessible::State& state) const override;

    // The visible pill inside the taller tap area.
    QRectF pillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_label;
    QString m_icon;
    bool m_selected;
};

class DSBadge : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    DSBadge(const QString& text, QColor color, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    void setIcon(const QString& icon);

    // The colour of the text and icon: the colour itself in the dark theme, 15 % toward black in
    // the light one.
    QColor contentColor() const;
    QColor fillColor() const;

    // The badge without a widget (rows that paint their content): its size, and what it paints
    // over box.
    static QSize sizeFor(const QString& text, const QString& icon = {});
    static void paint(QPainter& painter, const QRectF& box, const QString& text, const QColor& color,
                      const QString& icon = {});
    static QColor contentColorOf(const QColor& color);

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_text;
    QColor m_color;
    QString m_icon;
};
