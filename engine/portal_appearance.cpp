/*
 * Answers whether the desktop is dark and whether motion is reduced, from two portal settings read
 * once in the background and then kept current by a D-Bus signal. The constructor starts the read,
 * and settle() moves its result into the cached members, called by whichever comes first: the
 * queued call or a getter. Later changes reach onSettingChanged(), which updates the cache and
 * emits only when the resulting answer differs.
 */
#include "portal_appearance.h"

#include "ui/platform/platform_rules.h"

#include <QtCore/QMetaObject>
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
// The group names serve both the reads and the filter in onSettingChanged().
const QString appearanceGroup = u"org.freedesktop.appearance"_s;
const QString interfaceGroup = u"org.gnome.desktop.interface"_s;

// An invalid QVariant means no answer: no bus, an error reply or an empty one. Each call waits 500
// ms at most, so two silent reads hold up a waiting getter for about a second.
QVariant readSetting(QDBusConnection& bus, const QString& group, const QString& key)
{
    if (!bus.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, settings, u"Read"_s);
    call << group << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first();
}

PortalAppearance::Read readPortal()
{
    PortalAppearance::Read read;
    read.bus = QDBusConnection::sessionBus();
    read.colorScheme = readSetting(read.bus, appearanceGroup, u"color-scheme"_s);
    read.enableAnimations = readSetting(read.bus, interfaceGroup, u"enable-animations"_s);
    return read;
}
} // namespace

PortalAppearance::PortalAppearance(QObject* parent) : Appearance(parent)
{
    // Once read, its changes are followed even before anyone asks.
    m_reading = std::async(std::launch::async, [this] {
        Read read = readPortal();
        // Queued, so settle() runs on the object's thread. It may start before this lambda has
        // returned, in which case get() waits for the result.
        QMetaObject::invokeMethod(this, [this] { settle(); }, Qt::QueuedConnection);
        return read;
    });
}

PortalAppearance::~PortalAppearance()
{
    // The background task uses this object, so destruction waits for it to finish.
    if (m_reading.valid())
        m_reading.wait();
}

void PortalAppearance::settle() const
{
    if (!m_reading.valid())
        return;
    // get() leaves the future invalid, which makes later calls return at once and follow() run a
    // single time. No lock guards this, so the getters belong on the object's thread.
    const Read read = m_reading.get();
    m_dark = platform_rules::darkFromColorScheme(read.colorScheme);
    m_reduceMotion = platform_rules::reduceMotionFromEnableAnimations(read.enableAnimations);
    const_cast<PortalAppearance*>(this)->follow(read.bus);
}

void PortalAppearance::follow(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return;
    // connect() is not const, hence the copy, which refers to the same connection.
    QDBusConnection(bus).connect(service, path, settings, u"SettingChanged"_s, this,
                                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

bool PortalAppearance::systemDark() const
{
    settle();
    return platform_rules::systemDark(m_dark, QGuiApplication::palette().color(QPalette::Window).lightness());
}

bool PortalAppearance::reduceMotion() const
{
    settle();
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
        // Compares final answers, not raw settings: while ULVO_REDUCE_MOTION decides, a portal
        // change emits nothing.
        const bool before = reduceMotion();
        m_reduceMotion = platform_rules::reduceMotionFromEnableAnimations(value.variant());
        if (before != reduceMotion())
            Q_EMIT reduceMotionChanged();
    }
}
