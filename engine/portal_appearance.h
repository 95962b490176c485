#pragma once

// The desktop's appearance from the freedesktop settings portal over D-Bus: "color-scheme" and
// "enable-animations", followed through SettingChanged. Without a portal: the palette's lightness
// and no reduced motion (ULVO_REDUCE_MOTION overrides).

#include "ui/platform/platform.h"

#include <optional>

class QDBusVariant;

class PortalAppearance final : public Appearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QObject* parent = nullptr);
    bool systemDark() const override;
    bool reduceMotion() const override;

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<bool> m_dark;
    std::optional<bool> m_reduceMotion;
};
