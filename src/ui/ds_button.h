#pragma once

// The kit's full-width button: primary, secondary and destructive kinds, an optional icon, a busy
// state with a spinner, and a label that shrinks or wraps so that words are never broken.

#include "ui/ds_pressable.h"

class QVariantAnimation;

class DSButton : public DSPressable {
    Q_OBJECT
public:
    explicit DSButton(const QString& label, std::function<void()> onPressed = {}, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setOnPressed(std::function<void()> onPressed) { setOnTap(std::move(onPressed)); }
    void setSecondary(bool secondary);
    bool isSecondary() const { return m_secondary; }
    void setDestructive(bool destructive);
    bool isDestructive() const { return m_destructive; }
    void setIcon(const QString& icon);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setButtonHeight(int height);

    // Enabled exactly when a callback is set and the button is not loading.
    bool isInteractive() const override;

    // The colours in force (fill, then text and icon).
    QColor fillColor() const;
    QColor contentColor() const;

    QString accessibleText() const override;
    void addAccessibleState(QAccessible::State& state) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // How the label fits a width: the lines shown and the font (shrunk when one word is too wide).
    struct TitleLayout {
        QStringList lines;
        QFont font;
    };
    TitleLayout titleLayout(qreal width) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    qreal contentWidth(qreal width) const;

    QString m_label;
    QString m_icon;
    bool m_secondary = false;
    bool m_destructive = false;
    bool m_loading = false;
    int m_height = 52;
    qreal m_busy = 0; // 0 shows the label, 1 the spinner
    qreal m_spin = 0;
    QVariantAnimation* m_fade;
    QVariantAnimation* m_spinner;
};

// A round icon button. The tap area is a square of max(size, 48) centred on the circle.
class DSIconButton : public DSPressable {
    Q_OBJECT
public:
    DSIconButton(const QString& icon, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    void setFilled(bool filled);
    void setCircleSize(int size);
    int circleSize() const { return m_size; }
    // The tooltip is also the label screen readers read.
    void setTooltip(const QString& tooltip);

    QColor iconColor() const;
    QString accessibleText() const override { return toolTip(); }

    // The tap area: the circle, at least 48 × 48.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_icon;
    bool m_filled = false;
    int m_size = 44;
};
