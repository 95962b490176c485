#pragma once

// The desktop's appearance from the freedesktop settings portal over D-Bus: "color-scheme" and
// "enable-animations", followed through SettingChanged. Without a portal: the palette's lightness
// and no reduced motion (ULVO_REDUCE_MOTION overrides). The portal is read on another thread from
// the construction on; the first question waits for the answer, so the first frame is drawn in
// the desktop's appearance.

#include "ui/platform/platform.h"

#include <QtDBus/QDBusConnection>

#include <future>
#include <optional>

class QDBusVariant;

class PortalAppearance final : public Appearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QObject* parent = nullptr);
    ~PortalAppearance() override;
    bool systemDark() const override;
    bool reduceMotion() const override;

    struct Read {
        QDBusConnection bus{QString()};
        QVariant colorScheme;
        QVariant enableAnimations;
    };

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    // Takes the portal's answer (waiting for it when it is still on its way) and follows its changes.
    void settle() const;
    void follow(const QDBusConnection& bus);

    mutable std::future<Read> m_reading;
    mutable std::optional<bool> m_dark;
    mutable std::optional<bool> m_reduceMotion;
};
