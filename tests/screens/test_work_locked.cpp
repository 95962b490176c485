/*
 * Gives QtTest an object that declares no test functions, leaving just its setup and cleanup to
 * run.
 */
#include <QtTest/QTest>
class T : public QObject { Q_OBJECT };
QTEST_MAIN(T)
#include "test_work_locked.moc"
