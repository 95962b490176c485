// The screen gallery's sets of the staff half of the workspace: the team, the add-staff sheet, the
// organisation's roles and access, services and the service sheet, working hours, the payroll
// month and a master's payout (to pay and paid), and the work photos.

#include "tools/gallery/gallery.h"

#include "kit/layout/ds_page.h"
#include "kit/pictures/photo_picking.h"
#include "screens/staff/add_staff_sheet.h"
#include "screens/staff/organization_team_screen.h"
#include "screens/staff/payroll_screen.h"
#include "screens/staff/payroll_worker_screen.h"
#include "screens/staff/salon_services_screen.h"
#include "screens/staff/service_sheet.h"
#include "screens/staff/team_screen.h"
#include "screens/staff/worker_photos_screen.h"
#include "screens/staff/working_hours_screen.h"
#include "screens/staff/staff_state.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;
using gallery::prepare;
using gallery::save;

namespace {

// Paints a square gradient running from the top left corner to the bottom right and passes it as
// PNG bytes through photo::jpegDataText, the route that turns picture bytes into data text. An
// empty string comes back when that call yields no value.
QString gradientPhoto(QColor from, QColor to)
{
    QImage image(480, 480, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 480, 480);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    // The painter has to finish before the image is encoded below, as it is still at work on it
    // until then.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return photo::jpegDataText(bytes, 1080).value_or(QString());
}

// The common start of the sets here. The state goes in ahead of the sign-in, so what is loaded on
// signing in comes from it. A caller that needs other data passes its own object, as photosSet
// does.
void frame(ScreenFrame& s, bool dark, bool russian, const QJsonObject& state = testutil::obj(staffstate::state))
{
    s.load();
    prepare(s, dark, russian);
    s.f.state = state;
    staffstate::signIn(s);
}

// Waits until the store has no request running and the page change has ended. The result is
// dropped, so after 3 seconds the set goes on and takes its picture as things stand.
void settle(ScreenFrame& s)
{
    (void)QTest::qWaitFor([&s] { return s.f.store->isIdle() && !s.nav->isAnimating(); }, 3000);
}

void teamSet(bool dark, bool russian, int width)
{
    {
        ScreenFrame s;
        frame(s, dark, russian);
        s.show(new TeamScreen(*s.f.store), QSize(width, 820));
        save(s, u"team"_s, dark, russian, width);
    }
    {
        // By the keyboard: the first member's row, then Right to its role button.
        ScreenFrame s;
        frame(s, dark, russian);
        auto* team = s.show(new TeamScreen(*s.f.store), QSize(width, 820));
        // Qt gives the keyboard focus to widgets of the active window, so
        // QApplication::focusWidget() below depends on this call.
        QApplication::setActiveWindow(s.nav.get());
        team->list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(team->list(), Qt::Key_Down);
        // Right may have to pass other controls before the role button. The walk also ends when
        // the focus is lost, or when a key press leaves it on the same widget, so a row without
        // that button cannot loop for ever.
        while (QApplication::focusWidget() && QApplication::focusWidget()->objectName() != u"roleButton") {
            QWidget* before = QApplication::focusWidget();
            QTest::keyClick(before, Qt::Key_Right);
            if (QApplication::focusWidget() == before)
                break;
        }
        save(s, u"team_focus_row"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        frame(s, dark, russian);
        auto* team = s.show(new TeamScreen(*s.f.store), QSize(width, 820));
        AddStaffSheet* sheet = showAddStaffSheet(team, *s.f.store);
        s.type(u"staffName"_s, u"Жылдыз Абдыкадырова"_s);
        s.type(u"staffPhone"_s, u"+996 555 000 011"_s);
        sheet->render();
        save(s, u"add_staff"_s, dark, russian, width);
    }
}

void orgSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    frame(s, dark, russian);
    auto* page = s.show(new OrganizationTeamScreen(*s.f.store, u"o1"_s), QSize(width, 820));
    (void)QTest::qWaitFor([page] { return page->members().has_value() && !page->isBusy(); }, 3000);
    // The access part is opened when m2 has a card. Without one the picture is still saved, with
    // the part closed.
    if (MemberCard* card = page->cardOf(u"m2"_s))
        card->accessHeader()->activate();
    save(s, u"org_roles"_s, dark, russian, width);
}

void servicesSet(bool dark, bool russian, int width)
{
    {
        ScreenFrame s;
        frame(s, dark, russian);
        s.show(new SalonServicesScreen(*s.f.store), QSize(width, 820));
        save(s, u"services"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        frame(s, dark, russian);
        auto* page = s.show(new SalonServicesScreen(*s.f.store), QSize(width, 820));
        // A copy of the signed-in user's salon. The state must give one with at least one service,
        // since last() needs a list that is not empty.
        const Salon own = *s.f.store->ownSalon();
        showServiceSheet(page, *s.f.store, own.services.last());
        save(s, u"service_sheet"_s, dark, russian, width);
    }
}

void hoursSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    frame(s, dark, russian);
    s.show(new WorkingHoursScreen(*s.f.store), QSize(width, 820));
    save(s, u"working_hours"_s, dark, russian, width);
}

void payrollSet(bool dark, bool russian, int width)
{
    {
        ScreenFrame s;
        frame(s, dark, russian);
        s.show(new PayrollScreen(*s.f.store), QSize(width, 820));
        save(s, u"payroll"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        frame(s, dark, russian);
        auto* page = s.show(new PayrollWorkerScreen(*s.f.store, u"w1"_s, QDate(2025, 3, 1)), QSize(width, 820));
        s.type(u"payBonus"_s, u"2000"_s);
        s.type(u"payPenalty"_s, u"500"_s);
        page->toggleVisits();
        // The summary and the visits, at the end of the page.
        QTest::qWait(100);
        // The maximum is read after the wait, because the opened visits lengthen the page once its
        // layout has run.
        page->list()->verticalScrollBar()->setValue(page->list()->verticalScrollBar()->maximum());
        save(s, u"payout"_s, dark, russian, width);
    }
    {
        ScreenFrame s;
        frame(s, dark, russian);
        s.show(new PayrollWorkerScreen(*s.f.store, u"w2"_s, QDate(2025, 3, 1)), QSize(width, 820));
        save(s, u"payout_paid"_s, dark, russian, width);
    }
}

void photosSet(bool dark, bool russian, int width)
{
    // The JSON values are copies, so a change travels back by hand: the photos into w1, w1 into
    // slot 1 of the workers, the workers into the state. Slot 1 has to be the worker opened below
    // as w1.
    QJsonObject state = testutil::obj(staffstate::state);
    QJsonArray workers = state.value("workers"_L1).toArray();
    QJsonObject w1 = workers.at(1).toObject();
    w1.insert(u"photos"_s, QJsonArray{gradientPhoto(QColor(230, 120, 150), QColor(120, 80, 200)),
                                      gradientPhoto(QColor(60, 170, 160), QColor(240, 200, 90)),
                                      gradientPhoto(QColor(250, 180, 120), QColor(200, 60, 90))});
    workers[1] = w1;
    state.insert(u"workers"_s, workers);
    ScreenFrame s;
    frame(s, dark, russian, state);
    auto* page = s.show(new WorkerPhotosScreen(*s.f.store, u"w1"_s), QSize(width, 820));
    (void)page;
    settle(s);
    // An idle store says nothing of pictures still being decoded, hence the further wait.
    QTest::qWait(300);
    save(s, u"work_photos"_s, dark, russian, width);
}

} // namespace

// A set's name need not match its files: "team" alone saves team, team_focus_row and add_staff.
QList<gallery::Set> staffGallery()
{
    return {
        {"team", teamSet},          {"org_roles", orgSet},       {"services", servicesSet},
        {"working_hours", hoursSet}, {"payroll", payrollSet},    {"work_photos", photosSet},
    };
}
