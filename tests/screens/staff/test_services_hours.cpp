// Services and prices and the working hours against the fake server: a service saved in a
// network keeps the shared price and sends the place's overrides, new and hourly services, removal
// and the catalogue; the hours saved to the place the page was opened for, the check, presets, the
// time picker and the rights both pages follow; a long catalogue makes its chips near the view.

#include "screens/staff/staff_frame.h"

#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_stepper.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "screens/staff/salon_services_chips.h"
#include "screens/staff/salon_services_screen.h"
#include "screens/staff/service_sheet.h"
#include "screens/staff/working_hours_screen.h"
#include "support/ui_test_util.h"

#include <QtCore/QJsonArray>
#include <QtTest/QTest>
#include <QtGui/QAccessible>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTimeEdit>

using namespace Qt::StringLiterals;
using namespace stafftest;
using testutil::json;
using testutil::obj;

namespace {

template <typename Screen>
struct Page {
    ScreenFrame s;
    Screen* screen = nullptr;

    explicit Page(const char* me = staffstate::director, const QJsonObject& state = obj(staffstate::state))
    {
        s.f.state = state;
        if (!s.load())
            return;
        staffstate::signIn(s, me);
        screen = s.show(new Screen(*s.f.store), QSize(420, 2400));
    }
    void idle() { QTRY_VERIFY(s.f.store->isIdle()); }
};

ServiceSheet* openService(Page<SalonServicesScreen>& p, const char* id)
{
    if (id) {
        p.s.tap(u"service:"_s + QString::fromLatin1(id));
    } else {
        p.s.tap(u"newService"_s);
    }
    BottomSheet* sheet = openSheet(p.s);
    return sheet ? sheet->findChild<ServiceSheet*>() : nullptr;
}

} // namespace

class TestServicesHours : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    // In a network the shared service keeps its catalogue price; the place's own prices, this
    // one's new price among them, go into its overrides.
    void savedInANetwork()
    {
        Page<SalonServicesScreen> p;
        p.s.f.answer("PATCH", "/services/s3", "204");
        p.s.f.answer("PATCH", "/salons/p1", "204");
        ServiceSheet* sheet = openService(p, "s3");
        QVERIFY(sheet);
        p.s.type(u"servicePrice"_s, u"1700"_s);
        sheet->save();
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(p.s.f.sent("PATCH", "/services/s3").first().json,
                 json(R"({"title":"Маникюр с покрытием","duration":90,"price":1500,"hourly":false})"));
        QCOMPARE(p.s.f.sent("PATCH", "/salons/p1").first().json,
                 json(R"({"priceOverrides":{"s1":1300,"s3":1700}})"));
        QCOMPARE(lastToast(p.s)->message, u"Услуга сохранена: Маникюр с покрытием"_s);
        QVERIFY(sheet->sheet()->isFinished());
        p.idle();
    }

    // A new service: the title is asked for; 60 minutes, not hourly, an empty price as 0.
    void newService()
    {
        Page<SalonServicesScreen> p;
        p.s.f.answer("POST", "/services", "204");
        ServiceSheet* sheet = openService(p, nullptr);
        QCOMPARE(sheet->duration(), 60);
        QCOMPARE(sheet->step(), 30);
        sheet->save();
        QCOMPARE(sheet->findChild<DSField*>(u"serviceTitle"_s)->error(), u"Введите название"_s);
        p.idle();
        QVERIFY(p.s.f.sent("POST", "/services").isEmpty());
        // Letters never enter the price.
        p.s.type(u"servicePrice"_s, u"две"_s);
        QCOMPARE(p.s.field(u"servicePrice"_s)->text(), QString());
        p.s.type(u"serviceTitle"_s, u"  Укладка  "_s);
        sheet->save();
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(p.s.f.sent("POST", "/services").first().json,
                 json(R"({"title":"Укладка","duration":60,"price":0,"hourly":false,"providerId":"p1"})"));
        p.idle();
    }

    // An hourly service opens with its minimum, step and maximum; the steppers move by 15 within
    // their bounds; the duration and the minimum keep their own values; switched off only
    // "hourly": false goes out, with the duration as it was.
    void hourlyService()
    {
        // The chair's duration (120) differs from its minimum (60).
        QJsonObject state = obj(staffstate::state);
        QJsonArray services = state.value("services"_L1).toArray();
        QJsonObject chair = services.at(3).toObject();
        QCOMPARE(chair.value("id"_L1).toString(), u"s4"_s);
        chair.insert(u"duration"_s, 120);
        services.replace(3, chair);
        state.insert(u"services"_s, services);

        Page<SalonServicesScreen> p(staffstate::director, state);
        p.s.f.answer("PATCH", "/services/s4", "204");
        p.s.f.answer("PATCH", "/salons/p1", "204");
        ServiceSheet* sheet = openService(p, "s4");
        QVERIFY(sheet->hourly());
        QCOMPARE(sheet->minimum(), 60);
        QCOMPARE(sheet->duration(), 120);
        QCOMPARE(sheet->durationStepper()->valueText(), u"60 мин"_s);
        QCOMPARE(p.s.field(u"serviceMax"_s)->text(), u"480"_s);
        sheet->durationStepper()->pressIncrease();
        QCOMPARE(sheet->minimum(), 75);
        QCOMPARE(sheet->duration(), 120);
        sheet->stepStepper()->pressDecrease();
        sheet->stepStepper()->pressDecrease();
        QCOMPARE(sheet->step(), 15);
        QVERIFY(!sheet->stepStepper()->canDecrease());
        p.s.type(u"serviceMax"_s, QString());
        sheet->save();
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(p.s.f.sent("PATCH", "/services/s4").first().json,
                 json(R"({"title":"Аренда кресла","duration":120,"price":600,"hourly":true,"minMinutes":75,
                          "stepMinutes":15,"maxMinutes":null})"));

        Page<SalonServicesScreen> off(staffstate::director, state);
        off.s.f.answer("PATCH", "/services/s4", "204");
        off.s.f.answer("PATCH", "/salons/p1", "204");
        ServiceSheet* plain = openService(off, "s4");
        // The minimum moved while hourly stays apart from the duration shown once switched off.
        plain->durationStepper()->pressIncrease();
        off.s.find<DSToggleRow>(u"serviceHourly"_s)->activate();
        QCOMPARE(plain->durationStepper()->accessibleText(), u"Длительность"_s);
        QCOMPARE(plain->durationStepper()->valueText(), u"120 мин"_s);
        QVERIFY(!plain->stepStepper()->isVisibleTo(plain));
        plain->durationStepper()->pressDecrease();
        plain->save();
        QTRY_VERIFY(!plain->isBusy());
        QCOMPARE(off.s.f.sent("PATCH", "/services/s4").first().json,
                 json(R"({"title":"Аренда кресла","duration":105,"price":600,"hourly":false})"));
        p.idle();
        off.idle();
    }

    // A failed save or removal keeps the sheet open with what was entered.
    void failuresKeepTheSheet_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addRow("save") << false;
        QTest::addRow("remove") << true;
    }
    void failuresKeepTheSheet()
    {
        QFETCH(bool, remove);
        Page<SalonServicesScreen> p;
        p.s.f.answer("PATCH", "/services/s1", "drop");
        p.s.f.answer("PATCH", "/salons/p1", "400 {}");
        ServiceSheet* sheet = openService(p, "s1");
        p.s.type(u"serviceTitle"_s, u"Стрижка каре"_s);
        remove ? sheet->removeFromSalon() : sheet->save();
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(lastToast(p.s)->message, u"Не удалось сохранить"_s);
        QCOMPARE(lastToast(p.s)->kind, ToastKind::error);
        QVERIFY(!sheet->sheet()->isFinished());
        QCOMPARE(p.s.field(u"serviceTitle"_s)->text(), u"Стрижка каре"_s);
        p.idle();
    }

    // Removing takes the service out of the place's list (no question asked); a catalogue chip
    // adds one.
    void listChanges()
    {
        Page<SalonServicesScreen> p;
        p.s.f.answer("PATCH", "/salons/p1", "204");
        ServiceSheet* sheet = openService(p, "s2");
        sheet->removeFromSalon();
        QTRY_VERIFY(sheet->sheet()->isFinished());
        QCOMPARE(p.s.f.sent("PATCH", "/salons/p1").first().json, json(R"({"serviceIds":["s1","s3","s4"]})"));
        QCOMPARE(lastToast(p.s)->message, u"Услуга убрана: Окрашивание"_s);
        QCOMPARE(lastToast(p.s)->kind, ToastKind::info);
        p.idle();
        // Only the catalogue's services of the place's industry that it lacks.
        QVERIFY(p.s.find<QWidget>(u"catalog:s5"_s) && p.s.find<QWidget>(u"catalog:s6"_s));
        QVERIFY(!p.s.find<QWidget>(u"catalog:s7"_s));
        QVERIFY(p.s.tap(u"catalog:s5"_s));
        p.idle();
        QCOMPARE(p.s.f.sent("PATCH", "/salons/p1").last().json, json(R"({"serviceIds":["s1","s2","s3","s4","s5"]})"));
    }

    // A catalogue of thousands: chips only near the view, made as the page scrolls to them, in the
    // catalogue's focus order; a chip made late adds its service like any other.
    void longCatalogueMadeNearTheView()
    {
        QJsonObject state = obj(staffstate::state);
        QJsonArray services = state.value("services"_L1).toArray();
        constexpr int many = 3000;
        for (int i = 0; i < many; ++i)
            services.append(QJsonObject{{u"id"_s, u"x%1"_s.arg(i)}, {u"title"_s, u"Услуга %1"_s.arg(i)},
                                        {u"duration"_s, 30}, {u"price"_s, 500}});
        state.insert(u"services"_s, services);
        Page<SalonServicesScreen> p(staffstate::director, state);
        p.s.f.answer("PATCH", "/salons/p1", "204");
        const auto chipsMade = [&p] {
            int n = 0;
            for (const DSChip* chip : p.screen->findChildren<DSChip*>())
                n += chip->objectName().startsWith("catalog:"_L1) && !chip->isHidden();
            return n;
        };
        QVERIFY(p.s.find<QWidget>(u"catalog:s5"_s) && p.s.find<QWidget>(u"catalog:x0"_s));
        QVERIFY(!p.s.find<QWidget>(u"catalog:x2999"_s));
        QVERIFY(chipsMade() > 0 && chipsMade() < many / 4);
        auto* page = p.screen->findChild<DSPage*>();
        QScrollBar* bar = page->verticalScrollBar();
        // Once all are measured, the page is as tall as all the chips wrapped.
        auto* chips = p.screen->findChild<CatalogChips*>();
        QTRY_VERIFY(chips->measured());
        const QRect last = chips->rectOf(chips->count() - 1);
        // The new height reaches the widget with the layout's next pass.
        QTRY_COMPARE(chips->height(), last.bottom() + 1);
        bar->setValue(bar->maximum());
        QVERIFY(p.s.find<QWidget>(u"catalog:x2999"_s));
        QVERIFY(!p.s.find<QWidget>(u"catalog:s5"_s));
        QVERIFY(chipsMade() < many / 4);
        // Made again on the way back, before the ones kept: the focus still goes in order.
        bar->setValue(bar->maximum() / 2);
        const auto firstMade = [&p] {
            for (int i = 0; i < many; ++i) {
                if (p.s.find<QWidget>(u"catalog:x%1"_s.arg(i)))
                    return i;
            }
            return -1;
        };
        const int kept = firstMade();
        QVERIFY(kept > 0);
        bar->setValue(bar->value() - page->viewport()->height() / 2);
        const int made = firstMade();
        QVERIFY(made >= 0 && made < kept);
        for (int i = made; i < kept + 3; ++i)
            QCOMPARE(p.s.find<QWidget>(u"catalog:x%1"_s.arg(i))->nextInFocusChain(),
                     p.s.find<QWidget>(u"catalog:x%1"_s.arg(i + 1)));
        bar->setValue(bar->maximum());
        QVERIFY(p.s.tap(u"catalog:x2999"_s));
        p.idle();
        QCOMPARE(p.s.f.sent("PATCH", "/salons/p1").last().json,
                 json(R"({"serviceIds":["s1","s2","s3","s4","x2999"]})"));
    }

    // Without the services right the page only shows.
    void servicesReadOnly()
    {
        Page<SalonServicesScreen> p(R"({"salonRole":"director","providerId":"p1","permissions":{"services":false}})");
        QVERIFY(!p.s.find<QWidget>(u"newService"_s)->isVisibleTo(p.screen));
        QVERIFY(!p.s.find<QWidget>(u"catalog"_s)->isVisibleTo(p.screen));
        QVERIFY(!p.s.tap(u"service:s1"_s));
        QVERIFY(!openSheet(p.s));
    }

    // The week is saved to the place the page was opened for, whatever branch is chosen later.
    void hoursSavedToTheCapturedPlace()
    {
        Page<WorkingHoursScreen> p;
        p.s.f.answer("PATCH", "/salons/p1", "204");
        QCOMPARE(p.screen->placeId(), u"p1"_s);
        p.s.f.store->switchBranch(*p.s.f.store->salonById(u"p2"_s));
        p.screen->applyPreset(hours::Preset::weekend);
        p.screen->save();
        QTRY_VERIFY(!p.screen->isBusy());
        QVERIFY(p.s.f.sent("PATCH", "/salons/p2").isEmpty());
        const QJsonObject schedule = p.s.f.sent("PATCH", "/salons/p1").first().json.toObject().value("schedule"_L1).toObject();
        QCOMPARE(schedule.value("mon"_L1),
                 json(R"({"open":"09:00","close":"20:00","breakStart":"13:00","breakEnd":"14:00"})"));
        QCOMPARE(schedule.value("sat"_L1), QJsonValue(QJsonValue::Null));
        QCOMPARE(lastToast(p.s)->message, u"График сохранён"_s);
        p.idle();
    }

    // A place that is no longer the user's is not written to: the page says it could not save.
    void hoursRefusedForAPlaceGone()
    {
        ScreenFrame s;
        s.f.state = obj(staffstate::state);
        QVERIFY(s.load());
        staffstate::signIn(s);
        s.f.store->switchBranch(*s.f.store->salonById(u"p2"_s));
        auto* screen = s.show(new WorkingHoursScreen(*s.f.store), QSize(420, 2400));
        QCOMPARE(screen->placeId(), u"p2"_s);
        QJsonObject state = obj(staffstate::state);
        QJsonArray providers = state.value("providers"_L1).toArray();
        QJsonObject p2 = providers.at(1).toObject();
        p2.insert(u"closedAt"_s, u"2025-03-05T03:00:00Z"_s);
        providers[1] = p2;
        state.insert(u"providers"_s, providers);
        s.f.state = state;
        s.f.sync();
        s.f.server.clearRequests();
        screen->save();
        QTRY_VERIFY(!screen->isBusy());
        QTRY_VERIFY(s.f.store->isIdle());
        for (const RecordedRequest& r : s.f.server.requests())
            QVERIFY2(r.method != "PATCH", r.rawTarget.constData());
        QCOMPARE(screen->error().value_or(QString()), u"Не удалось сохранить. Проверьте связь."_s);
    }

    // The check names the first wrong day and sends nothing; any edit hides it; a failed save
    // keeps the edits; a synchronisation does not undo them.
    void hoursCheckAndEdits()
    {
        Page<WorkingHoursScreen> p;
        p.s.f.answer("PATCH", "/salons/p1", "drop");
        p.screen->setTime(0, u"close"_s, 9, 0);
        p.screen->setTime(3, u"close"_s, 8, 0);
        p.screen->save();
        QCOMPARE(p.screen->error().value_or(QString()), u"Понедельник: закрытие должно быть позже открытия"_s);
        QVERIFY(p.s.f.sent("PATCH", "/salons/p1").isEmpty());
        p.screen->setTime(0, u"close"_s, 19, 0);
        QVERIFY(!p.screen->error());
        p.screen->setTime(3, u"close"_s, 19, 0);
        p.screen->setDayOpen(6, true);
        p.s.f.sync();
        QVERIFY(p.screen->week()[6].has_value());
        p.screen->save();
        QTRY_VERIFY(!p.screen->isBusy());
        QCOMPARE(p.screen->error().value_or(QString()), u"Не удалось сохранить. Проверьте связь."_s);
        QCOMPARE(p.screen->week()[6], std::optional<DayHours>(hours::standardDay()));
        p.idle();
    }

    // A place without hours shows every day off and saves seven nulls.
    void noScheduleSavesSevenNulls()
    {
        QJsonObject state = obj(staffstate::state);
        QJsonArray providers = state.value("providers"_L1).toArray();
        QJsonObject p1 = providers.at(0).toObject();
        p1.remove(u"schedule"_s);
        providers[0] = p1;
        state.insert(u"providers"_s, providers);
        Page<WorkingHoursScreen> p(staffstate::director, state);
        p.s.f.answer("PATCH", "/salons/p1", "204");
        QCOMPARE(p.s.find<DSToggleRow>(u"mon:works"_s)->accessibleDescription(), u"Выходной"_s);
        p.screen->save();
        QTRY_VERIFY(!p.screen->isBusy());
        QCOMPARE(p.s.f.sent("PATCH", "/salons/p1").first().json,
                 json(R"({"schedule":{"mon":null,"tue":null,"wed":null,"thu":null,"fri":null,"sat":null,"sun":null}})"));
        p.idle();
    }

    // A time button opens the 24-hour picker at its time; the picked time is kept, a cancel changes
    // nothing. A button reads its day and what it sets, the break switch its day; the picker
    // reports the time it holds.
    void timePicker()
    {
        Page<WorkingHoursScreen> p;
        const auto nameOf = [&p](const QString& button) {
            return QAccessible::queryAccessibleInterface(p.s.find<QWidget>(button))->text(QAccessible::Name);
        };
        QCOMPARE(nameOf(u"mon:open"_s), u"Понедельник, Открытие: 09:00"_s);
        QCOMPARE(nameOf(u"tue:close"_s), u"Вторник, Закрытие: 20:00"_s);
        QCOMPARE(nameOf(u"wed:break"_s), u"Среда, Перерыв"_s);
        QVERIFY(p.s.tap(u"mon:open"_s));
        QTRY_VERIFY(openSheet(p.s) && openSheet(p.s)->findChild<QTimeEdit*>(u"timePickerEdit"_s));
        auto* edit = openSheet(p.s)->findChild<QTimeEdit*>(u"timePickerEdit"_s);
        QCOMPARE(edit->time(), QTime(9, 0));
        QCOMPARE(edit->displayFormat(), u"HH:mm"_s);
        QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(spin && spin->valueInterface());
        QCOMPARE(spin->text(QAccessible::Name), u"Понедельник, Открытие"_s);
        QCOMPARE(spin->valueInterface()->currentValue().toInt(), 9 * 60);
        QCOMPARE(spin->valueInterface()->maximumValue().toInt(), 24 * 60 - 1);
        edit->setTime(QTime(8, 30));
        QCOMPARE(spin->valueInterface()->currentValue().toInt(), 8 * 60 + 30);
        QCOMPARE(spin->text(QAccessible::Value), u"08:30"_s);
        QVERIFY(pressInSheet(p.s, u"Готово"_s));
        QTRY_COMPARE(p.screen->week()[0]->open, std::optional<QString>(u"08:30"_s));
        QVERIFY(p.s.tap(u"mon:close"_s));
        QTRY_VERIFY(openSheet(p.s));
        openSheet(p.s)->findChild<QTimeEdit*>(u"timePickerEdit"_s)->setTime(QTime(23, 0));
        QVERIFY(pressInSheet(p.s, u"Отмена"_s));
        QTest::qWait(50);
        QCOMPARE(p.screen->week()[0]->close, std::optional<QString>(u"20:00"_s));

        // By keyboard: Enter on a time opens the picker on its field, Enter there takes the time,
        // and the focus is back on the time it changed.
        QTRY_VERIFY(!openSheet(p.s));
        QApplication::setActiveWindow(p.s.nav.get());
        auto* tuesday = p.s.find<QWidget>(u"tue:open"_s);
        tuesday->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), tuesday);
        QTest::keyClick(tuesday, Qt::Key_Return);
        QTRY_VERIFY(openSheet(p.s) && openSheet(p.s)->findChild<QTimeEdit*>(u"timePickerEdit"_s));
        edit = openSheet(p.s)->findChild<QTimeEdit*>(u"timePickerEdit"_s);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(p.screen->week()[1]->open, std::optional<QString>(u"10:00"_s));
        QTRY_COMPARE(QApplication::focusWidget(), tuesday);
    }

    // Without the page right the hours only show: no Save, no switches.
    void hoursReadOnly()
    {
        Page<WorkingHoursScreen> p(R"({"salonRole":"director","providerId":"p1","permissions":{"page":false}})");
        QVERIFY(!p.s.find<QWidget>(u"saveHours"_s)->isVisibleTo(p.screen));
        QVERIFY(!p.s.find<DSToggleRow>(u"mon:works"_s)->isInteractive());
        QVERIFY(!p.s.tap(u"mon:open"_s));
        p.screen->save();
        p.idle();
        QVERIFY(p.s.f.sent("PATCH", "/salons/p1").isEmpty());
    }
};

QTEST_MAIN(TestServicesHours)
#include "test_services_hours.moc"
