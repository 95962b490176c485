#pragma once

// One tile of an actions row (call, route, message, share): an icon on a soft accent square and
// its label under it. Without a tap callback it draws muted and takes no taps or focus.

#include "kit/ds_pressable.h"

#include <functional>

class ActionTile final : public DSPressable {
    Q_OBJECT
public:
    static constexpr int squareSize = 48;
    static constexpr int iconInset = 12;
    static constexpr int labelGap = 6;

    ActionTile(const QString& icon, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString accessibleText() const override { return m_label; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_icon;
    QString m_label;
};
