#pragma once

// The kit's full-width button: primary, secondary and destructive kinds, an optional icon, a busy
// state with a spinner, and a label that shrinks or wraps so that words are never broken.

#include "kit/ds_pressable.h"
#include "kit/ds_tokens.h"

#include <QtGui/QColor>

#include <optional>

class QVariantAnimation;

// How a button looks: a strong or a soft fill, red for a destructive action, and its least height.
struct DSButtonStyle {
    bool secondary = false;
    bool destructive = false;
    int height = DS::Height::button;
};

// The kit's button styles.
namespace DS::st {
inline constexpr DSButtonStyle primary{};
inline constexpr DSButtonStyle secondary{true, false};
inline constexpr DSButtonStyle destructive{false, true};
inline constexpr DSButtonStyle secondaryDestructive{true, true};
// The secondary action of an empty state.
inline constexpr DSButtonStyle compact{true, false, DS::Height::compact};
// A secondary button beside an input ("Add", "Check").
inline constexpr DSButtonStyle side{true, false, DS::Height::touch};
} // namespace DS::st

class DSButton : public DSPressable {
    Q_OBJECT
public:
    explicit DSButton(const QString& label, std::function<void()> onPressed = {}, QWidget* parent = nullptr);
    DSButton(const QString& label, const DSButtonStyle& style, std::function<void()> onPressed = {},
             QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setOnPressed(std::function<void()> onPressed) { setOnTap(std::move(onPressed)); }
    void setButtonStyle(const DSButtonStyle& style);
    const DSButtonStyle& buttonStyle() const { return m_style; }
    bool isSecondary() const { return m_style.secondary; }
    bool isDestructive() const { return m_style.destructive; }
    void setIcon(const QString& icon);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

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
    DSButtonStyle m_style;
    bool m_loading = false;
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
    // Only the icon (24 px) over the circle's ink layer, without a fill or a rim (an app bar's or
    // a card's "more" button).
    void setPlain(bool plain);
    bool isPlain() const { return m_plain; }
    // The icon's colour while interactive; none: the look's own.
    void setIconColor(std::optional<QColor> color);
    void setCircleSize(int size);
    int circleSize() const { return m_size; }
    // The tooltip is also the label screen readers read.
    void setTooltip(const QString& tooltip);

    QColor iconColor() const;
    bool isIconOnly() const override { return true; }
    QString accessibleText() const override { return toolTip(); }

    // The tap area: the circle, at least 48 × 48.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_icon;
    bool m_filled = false;
    bool m_plain = false;
    std::optional<QColor> m_iconColor;
    int m_size = 44;
};
