#include <QtTest/QTest>

class TestFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
