// Every page and sheet of the staff feature is reachable by keyboard: Tab goes through its controls,
// and each stop has a name for screen readers.

#include "screens/staff/staff_frame.h"

#include "screens/staff/add_staff_sheet.h"
#include "screens/staff/organization_team_screen.h"
#include "screens/staff/payroll_screen.h"
#include "screens/staff/payroll_worker_screen.h"
#include "screens/staff/salon_services_screen.h"
#include "screens/staff/service_sheet.h"
#include "screens/staff/team_screen.h"
#include "screens/staff/worker_photos_screen.h"
#include "screens/staff/working_hours_screen.h"
#include "support/ui_test_util.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;
using namespace stafftest;

namespace {

using Open = std::function<QWidget*(ScreenFrame&)>;

// The returned pointer is the plain widget base, so lambdas that open screens of different types
// all fit the one Open signature. The height of 820 leaves the longer pages to scroll.
template <typename Screen>
QWidget* page(ScreenFrame& s, Screen* screen)
{
    return s.show(screen, QSize(420, 820));
}

} // namespace

// QTest keeps table values in QVariant, so the std::function type has to be registered before
// addColumn and QFETCH can use it. The macro specialises a Qt template, which is why it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Open)

class TestStaffAccess : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    // The number in a row is the least count of distinct stops wanted inside the opened page or
    // sheet. More stops pass, fewer fail.
    void everyStopNamed_data()
    {
        QTest::addColumn<Open>("open");
        QTest::addColumn<int>("stops");
        // The staff list is one stop; its rows' controls are reached from their row.
        QTest::addRow("team") << Open([](ScreenFrame& s) { return page(s, new TeamScreen(*s.f.store)); }) << 3;
        // The team page only hosts the sheet. The sheet itself is returned as the root, so stops
        // on the page behind it add nothing to the count.
        QTest::addRow("add staff") << Open([](ScreenFrame& s) -> QWidget* {
            auto* team = page(s, new TeamScreen(*s.f.store));
            return showAddStaffSheet(team, *s.f.store)->sheet();
        }) << 8;
        // The members arrive from the server after the page is shown, and their controls exist
        // only then. The wait's result is dropped, so a timeout would show later as too few stops.
        QTest::addRow("roles and access") << Open([](ScreenFrame& s) -> QWidget* {
            auto* org = s.show(new OrganizationTeamScreen(*s.f.store, u"o1"_s), QSize(420, 820));
            (void)QTest::qWaitFor([org] { return org->members().has_value() && !org->isBusy(); }, 3000);
            return org;
        }) << 16;
        QTest::addRow("services") << Open([](ScreenFrame& s) { return page(s, new SalonServicesScreen(*s.f.store)); })
                                  << 8;
        QTest::addRow("service sheet") << Open([](ScreenFrame& s) -> QWidget* {
            auto* services = page(s, new SalonServicesScreen(*s.f.store));
            return showServiceSheet(services, *s.f.store, s.f.store->ownSalon()->services.last())->sheet();
        }) << 8;
        QTest::addRow("working hours") << Open([](ScreenFrame& s) { return page(s, new WorkingHoursScreen(*s.f.store)); })
                                       << 16;
        QTest::addRow("payroll") << Open([](ScreenFrame& s) { return page(s, new PayrollScreen(*s.f.store)); }) << 2;
        QTest::addRow("payout") << Open([](ScreenFrame& s) {
            return page(s, new PayrollWorkerScreen(*s.f.store, u"w1"_s, QDate(2025, 3, 1)));
        }) << 9; // the four quick percents are one stop
        QTest::addRow("payout paid") << Open([](ScreenFrame& s) {
            return page(s, new PayrollWorkerScreen(*s.f.store, u"w2"_s, QDate(2025, 3, 1)));
        }) << 3;
        QTest::addRow("work photos") << Open([](ScreenFrame& s) {
            return page(s, new WorkerPhotosScreen(*s.f.store, u"w1"_s));
        }) << 4;
    }
    void everyStopNamed()
    {
        QFETCH(Open, open);
        QFETCH(int, stops);
        ScreenFrame s;
        s.f.state = testutil::obj(staffstate::state);
        QVERIFY(s.load());
        staffstate::signIn(s);
        QWidget* root = open(s);
        QVERIFY(root);
        QVERIFY(QTest::qWaitForWindowExposed(s.nav.get()));
        QApplication::setActiveWindow(s.nav.get());
        // Tabbing has to start inside the root, because the first key goes to whatever holds the
        // focus.
        root->setFocus();
        QSet<QWidget*> inside;
        // Three rounds' worth of Tab leaves room for stops outside the root and for wrapping
        // round: 8 wanted stops give 24 presses. The set counts a stop visited twice once.
        for (int i = 0; i < 3 * stops; ++i) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            const QString name = QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), stop->metaObject()->className());
            // isAncestorOf is false for the widget itself, so a root that takes the focus needs
            // its own test. Stops elsewhere in the window still had their names checked above.
            if (root->isAncestorOf(stop) || stop == root)
                inside.insert(stop);
        }
        QVERIFY2(inside.size() >= stops, qPrintable(QString::number(inside.size())));
        // The frame lives on this function's stack, so requests still running are let finish
        // before it is destroyed.
        QTRY_VERIFY(s.f.store->isIdle());
    }
};

QTEST_MAIN(TestStaffAccess)
#include "test_staff_access.moc"
