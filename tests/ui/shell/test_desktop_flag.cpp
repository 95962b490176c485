#include "core/store_fixture.h"
#include "ui/shell/root_key.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Run twice by CTest: as shipped, and with ULVO_CLIENT_MODE=1 set at start-up.
class TestDesktopFlag : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clientReachesClientModeOnlyOutsideTheDesktopBuild()
    {
        const bool client = qEnvironmentVariable("ULVO_CLIENT_MODE") == u"1"_s;
        QCOMPARE(AppStore::isDesktop, !client);

        StoreFixture f;
        f.me = QJsonObject();
        QVERIFY(f.load());
        f.signIn(R"({"phone":"0700777888","name":"Айдай"})");
        QVERIFY(f.store->signedIn());

        const RootState state = RootState::of(*f.store);
        QCOMPARE(state.isDesktop, !client);
        QVERIFY(!f.store->workMode());
        const RootChoice root = chooseRoot(state);
        if (client) {
            // The client build: the client's own tabs, explore first.
            QCOMPARE(root.screen, RootScreen::tabs);
            const QList<SectionInfo> tabs = tabSections(SectionRules::of(*f.store));
            QVERIFY(!tabs.isEmpty());
            QCOMPARE(tabs.first().id, u"explore"_s);
        } else {
            // The desktop build never reaches client mode: an account without a role meets the gate.
            QCOMPARE(root.screen, RootScreen::gate);
        }
    }
};

QTEST_MAIN(TestDesktopFlag)
#include "test_desktop_flag.moc"
