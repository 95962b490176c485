#pragma once

// A text button: a label in the accent colour that reacts to taps, with no fill of its own.

#include "kit/ds.h"
#include "kit/ds_pressable.h"

#include <functional>

class TextAction : public DSPressable {
    Q_OBJECT
public:
    using StyleFn = std::function<TextStyle()>;

    TextAction(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    // The text style (callout at weight 600 unless told otherwise); the colour is the accent.
    void setStyle(StyleFn style);
    // Another colour than the accent, read at paint (a red action, say).
    void setInk(std::function<QColor()> ink)
    {
        m_ink = std::move(ink);
        update();
    }
    // A disabled action is drawn in inkTertiary and ignores taps.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    bool isInteractive() const override;
    QString accessibleText() const override { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_label;
    StyleFn m_style;
    std::function<QColor()> m_ink;
    bool m_active = true;
};
