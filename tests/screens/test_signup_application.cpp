/*
 * Runs a test object with no test slots, so QtTest performs only its setup and cleanup steps.
 */
#include <QtTest/QTest>
class T : public QObject { Q_OBJECT };
QTEST_MAIN(T)
#include "test_signup_application.moc"
