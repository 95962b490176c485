#include <QtTest/QTest>

class TestIndustry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestIndustry)
#include "test_industry.moc"
