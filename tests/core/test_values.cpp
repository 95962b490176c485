#include <QtTest/QTest>

class TestValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestValues)
#include "test_values.moc"
