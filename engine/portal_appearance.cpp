#include "portal_appearance.h"

#include "ui/platform/platform_rules.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

using namespace Qt::StringLiterals;

namespace {
const QString service = u"org.freedesktop.portal.Desktop"_s;
const QString path = u"/org/freedesktop/portal/desktop"_s;
const QString settings = u"org.freedesktop.portal.Settings"_s;
const QString appearanceGroup = u"org.freedesktop.appearance"_s;
const QString interfaceGroup = u"org.gnome.desktop.interface"_s;

QVariant readSetting(const QString& group, const QString& key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, settings, u"Read"_s);
    call << group << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first();
}
} // namespace

PortalAppearance::PortalAppearance(QObject* parent) : Appearance(parent)
{
    m_dark = platform_rules::darkFromColorScheme(readSetting(appearanceGroup, u"color-scheme"_s));
    m_reduceMotion =
        platform_rules::reduceMotionFromEnableAnimations(readSetting(interfaceGroup, u"enable-animations"_s));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.connect(service, path, settings, u"SettingChanged"_s, this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }
}

bool PortalAppearance::systemDark() const
{
    return platform_rules::systemDark(m_dark, QGuiApplication::palette().color(QPalette::Window).lightness());
}

bool PortalAppearance::reduceMotion() const
{
    return platform_rules::reduceMotion(qgetenv("ULVO_REDUCE_MOTION"), m_reduceMotion);
}

void PortalAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == appearanceGroup && key == u"color-scheme") {
        const bool before = systemDark();
        m_dark = platform_rules::darkFromColorScheme(value.variant());
        if (before != systemDark())
            Q_EMIT systemDarkChanged();
    } else if (group == interfaceGroup && key == u"enable-animations") {
        const bool before = reduceMotion();
        m_reduceMotion = platform_rules::reduceMotionFromEnableAnimations(value.variant());
        if (before != reduceMotion())
            Q_EMIT reduceMotionChanged();
    }
}
