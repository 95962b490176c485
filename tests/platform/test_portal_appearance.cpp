// The desktop's appearance through the settings portal: a stand-in (portal_stand_in.py) on a
// private session bus answers the first read and later announces changes.

#include "portal_appearance.h"
#include "support/stand_in_bus.h"

#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;

class TestPortalAppearance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qunsetenv("ULVO_REDUCE_MOTION");
        // Dark, animations off.
        const QString failed = m_standIn.start(m_dir.path(), "DBUS_SESSION_BUS_ADDRESS",
                                               QStringLiteral(ULVO_PORTAL_STAND_IN), {u"1"_s, u"0"_s});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() { m_standIn.stop(); }

    // The first answer is the portal's, read once the appearance exists; later changes on the
    // desktop are followed.
    void followsTheDesktop()
    {
        QApplication::setPalette(QPalette(Qt::white)); // a light palette: dark can only come from the portal
        PortalAppearance appearance;
        QSignalSpy dark(&appearance, &Appearance::systemDarkChanged);
        QSignalSpy motion(&appearance, &Appearance::reduceMotionChanged);
        QVERIFY(appearance.systemDark());
        QVERIFY(appearance.reduceMotion());
        QTRY_VERIFY(said().contains(u"read color-scheme"_s));
        QTRY_VERIFY(said().contains(u"read enable-animations"_s));

        set(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 2); // light
        QTRY_COMPARE(dark.count(), 1);
        QVERIFY(!appearance.systemDark());
        set(u"org.gnome.desktop.interface"_s, u"enable-animations"_s, 1);
        QTRY_COMPARE(motion.count(), 1);
        QVERIFY(!appearance.reduceMotion());
    }

private:
    QStringList said() { return m_standIn.said(); }

    void set(const QString& group, const QString& key, uint value)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s,
                                                           u"/org/freedesktop/portal/desktop"_s,
                                                           u"org.ulvo.StandIn"_s, u"Set"_s);
        call << group << key << value;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    }

    QTemporaryDir m_dir;
    StandInBus m_standIn;
};

QTEST_MAIN(TestPortalAppearance)
#include "test_portal_appearance.moc"
