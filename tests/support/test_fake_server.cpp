#include <QtTest/QTest>

class TestFakeServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestFakeServer)
#include "test_fake_server.moc"
