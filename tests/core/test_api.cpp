#include <QtTest/QTest>

class TestApi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestApi)
#include "test_api.moc"
