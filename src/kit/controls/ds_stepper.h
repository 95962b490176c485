#pragma once

// Adjustable controls: a value changed by minus and plus, and a score of one to five stars. Each is
// one element for screen readers, with increase and decrease actions.

#include "kit/ds_accessible.h"

#include <QtWidgets/QWidget>

#include <functional>

// The label line, then a box with a minus button, the value text and a plus button. A button whose
// callback is absent is disabled. The increased and decreased texts are what screen readers
// announce for the increase and decrease actions.
class DSStepperField : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    DSStepperField(const QString& label, const QString& valueText, const QString& increasedValueText,
                   const QString& decreasedValueText, std::function<void()> onDecrease = {},
                   std::function<void()> onIncrease = {}, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // The value shown and the values one step up and down.
    void setValueTexts(const QString& valueText, const QString& increasedValueText, const QString& decreasedValueText);
    QString valueText() const { return m_value; }
    void setOnDecrease(std::function<void()> onDecrease);
    void setOnIncrease(std::function<void()> onIncrease);
    bool canDecrease() const { return bool(m_onDecrease); }
    bool canIncrease() const { return bool(m_onIncrease); }

    // A press of a button: a selection click, then its callback (nothing when it is disabled).
    void pressDecrease();
    void pressIncrease();

    // The box and the 48 × 48 tap areas of the two buttons, in the field's coordinates.
    QRectF boxRect() const;
    QRectF minusArea() const;
    QRectF plusArea() const;
    QColor minusColor() const;
    QColor plusColor() const;
    // The tooltip of each button.
    static QString lessText();
    static QString moreText();

    QAccessible::Role accessibleRole() const override { return QAccessible::SpinBox; }
    QString accessibleText() const override { return m_label; }
    QString accessibleValueText() const override { return m_value; }
    void addAccessibleState(QAccessible::State& state) const override;
    QStringList accessibleActionNames() const override;
    void doAccessibleAction(const QString& name) override;
    QString accessibleActionDescription(const QString& name) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    enum Zone { none, minus, plus };
    Zone zoneAt(const QPointF& pos) const;
    bool zoneEnabled(Zone zone) const;
    void press(Zone zone, bool haptic);
    void refreshInteractivity();
    qreal labelHeight() const;

    QString m_label;
    QString m_value;
    QString m_increased;
    QString m_decreased;
    std::function<void()> m_onDecrease;
    std::function<void()> m_onIncrease;
    Zone m_hovered = none;
    Zone m_pressed = none;
    bool m_keyboardFocus = false;
};

// Five tappable stars setting a score from 1 to 5; arrow keys move the score by one.
class DSStarPicker : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    DSStarPicker(int stars, std::function<void(int)> onChanged, QWidget* parent = nullptr);

    void setStars(int stars);
    int stars() const { return m_stars; }
    void setOnChanged(std::function<void(int)> onChanged);
    // The stars' size (32 unless told); each keeps a tap area of at least 48 × 48.
    void setStarSize(int size);
    int starSize() const { return m_starSize; }

    // The tap area of star i (1 to 5): a square of max(star size, 48).
    QRectF starArea(int i) const;
    bool starFilled(int i) const { return i <= m_stars; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    QString accessibleText() const override;
    QString accessibleValueText() const override { return scoreText(m_stars); }
    void addAccessibleState(QAccessible::State& state) const override;
    QStringList accessibleActionNames() const override;
    void doAccessibleAction(const QString& name) override;
    QString accessibleActionDescription(const QString& name) const override;
    std::optional<AccessibleRange> accessibleRange() const override;
    void setAccessibleValue(double value) override;

    // "4 из 5" / "4 of 5".
    static QString scoreText(int stars);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int starAt(const QPointF& pos) const;
    // Asks for score n: with a selection click for a press, without one for a screen reader.
    void choose(int n, bool haptic);

    qreal tapSide() const;

    int m_stars;
    int m_starSize = 32;
    std::function<void(int)> m_onChanged;
    int m_hovered = 0;
    int m_pressed = 0;
    bool m_keyboardFocus = false;
};
