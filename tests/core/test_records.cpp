#include <QtTest/QTest>

class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
