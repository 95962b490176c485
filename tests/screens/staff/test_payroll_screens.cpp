// The payroll month and a master's payout against the fake server: the month's figures and
// steps, who sees whose pay, the payout form filled once, paying with and without new terms,
// already paid, cancelling, and what the page offers without the payroll right.

#include "screens/staff/staff_frame.h"

#include "core/format.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_stepper.h"
#include "kit/controls/ds_tiles.h"
#include "screens/staff/payroll_screen.h"
#include "screens/staff/payroll_worker_screen.h"
#include "support/ui_test_util.h"

#include <QtCore/QJsonArray>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;
using namespace stafftest;
using testutil::json;
using testutil::obj;

namespace {

const QDate march(2025, 3, 1);

QJsonObject withoutPayrolls()
{
    QJsonObject state = obj(staffstate::state);
    state.insert(u"payrolls"_s, QJsonArray{});
    return state;
}

struct Frame {
    ScreenFrame s;
    explicit Frame(const char* me = staffstate::director, const char* account = staffstate::user,
                   const QJsonObject& state = obj(staffstate::state))
    {
        s.f.state = state;
        if (s.load())
            staffstate::signIn(s, me, account);
    }
    PayrollWorkerScreen* payout(const char* workerId)
    {
        return s.show(new PayrollWorkerScreen(*s.f.store, QString::fromLatin1(workerId), march), QSize(420, 2400));
    }
    void idle() { QTRY_VERIFY(s.f.store->isIdle()); }
};

const char* const masterAccount = R"({"phone":"+996 555 000 011","name":"Айгерим","salonRole":"master","providerId":"p1"})";

} // namespace

class TestPayrollScreens : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    // The month's lines, highest revenue first, and the totals: a saved payout counts instead of
    // what is due, in pay and in paid.
    void month()
    {
        Frame f;
        auto* screen = f.s.show(new PayrollScreen(*f.s.f.store), QSize(420, 2400));
        QStringList order;
        for (const PayrollLine& l : screen->lines())
            order << l.worker.id;
        QCOMPARE(order, (QStringList{u"w1"_s, u"w2"_s, u"w3"_s, u"w0"_s}));
        QCOMPARE(screen->totals(), (payroll::Totals{12600, 3320 + 17550 + 650 + 40000, 17550, 3320 + 650 + 40000}));
        QCOMPARE(screen->tile(0)->value(), shortMoney(12600));
        QCOMPARE(screen->tile(0)->label(), u"выручка мастеров"_s);
        QCOMPARE(screen->appBar()->title(), u"Расчёт зарплаты"_s);
        QCOMPARE(screen->list()->delegate()->accessibleText(1),
                 u"Бермет Асанова, 2 визита · 3 000 сом, 35% + оклад 15 000 сом, 17 550 сом, Выплачено"_s);
        screen->list()->activateRow(0);
        auto* payout = qobject_cast<PayrollWorkerScreen*>(f.s.nav->top());
        QVERIFY(payout);
        QCOMPARE(payout->line()->worker.id, u"w1"_s);
    }

    // No future month; January goes back to December.
    void monthSteps()
    {
        Frame f;
        auto* screen = f.s.show(new PayrollScreen(*f.s.f.store), QSize(420, 2400));
        QCOMPARE(screen->month(), march);
        QVERIFY(!screen->hasNextMonth());
        QVERIFY(!f.s.tap(u"nextMonth"_s));
        QVERIFY(f.s.tap(u"previousMonth"_s));
        QCOMPARE(screen->month(), QDate(2025, 2, 1));
        QCOMPARE(screen->totals().revenue, qint64(1300));
        QVERIFY(f.s.tap(u"nextMonth"_s));
        QVERIFY(!screen->hasNextMonth());
        screen->previousMonth();
        screen->previousMonth();
        screen->previousMonth();
        QCOMPARE(f.s.find<DSText>(u"monthTitle"_s)->plain(), u"Декабрь 2024"_s);
        // A month without visits still lists every master, with the fixed pay due.
        QCOMPARE(screen->lines().size(), 4);
        QCOMPARE(screen->totals().pay, qint64(40000 + 15000));
    }

    // A master sees his own pay only, under his own words; so does anyone without the payroll
    // right.
    void ownPayOnly_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addRow("limited master") << QByteArray(R"({"salonRole":"master","providerId":"p1"})");
        QTest::addRow("master with the booking book")
            << QByteArray(R"({"salonRole":"master","providerId":"p1","permissions":{"bookings":true}})");
    }
    void ownPayOnly()
    {
        QFETCH(QByteArray, me);
        Frame f(me.constData(), masterAccount);
        auto* screen = f.s.show(new PayrollScreen(*f.s.f.store), QSize(420, 2400));
        QCOMPARE(screen->lines().size(), 1);
        QCOMPARE(screen->lines().first().worker.id, u"w1"_s);
        QCOMPARE(screen->appBar()->title(), u"Моя зарплата"_s);
        QCOMPARE(screen->tile(0)->label(), u"моя выручка"_s);
        QCOMPARE(screen->tile(1)->label(), u"начислено"_s);
        // The payout shows but changes nothing.
        auto* payout = f.payout("w1");
        QVERIFY(!payout->payButton());
        payout->chips().first()->activate();
        QCOMPARE(payout->percent(), 40);
        QVERIFY(!payout->stepper()->canIncrease());
        QVERIFY(!f.s.field(u"payBonus"_s)->isEnabled());
    }

    // The form takes the master's terms once: 35 % selects no chip, the fixed pay is written out.
    void formFilledOnce()
    {
        Frame f(staffstate::director, staffstate::user, withoutPayrolls());
        auto* payout = f.payout("w2");
        QCOMPARE(payout->percent(), 35);
        for (DSChip* c : payout->chips())
            QVERIFY(!c->isSelected());
        QCOMPARE(f.s.field(u"payFixed"_s)->text(), u"15000"_s);
        payout->chips().at(2)->activate();
        QCOMPARE(payout->percent(), 50);
        // A synchronisation does not overwrite the form.
        f.s.f.sync();
        QCOMPARE(payout->percent(), 50);
        // The stepper stops at 0 and 100.
        payout->setPercent(0);
        QVERIFY(!payout->stepper()->canDecrease());
        payout->setPercent(100);
        QVERIFY(!payout->stepper()->canIncrease());
        QCOMPARE(payout->stepper()->valueText(), u"100%"_s);
    }

    // The summary follows the typing; a penalty beyond the rest pays 0 and reads in red as negative.
    void summary()
    {
        Frame f(staffstate::director, staffstate::user, withoutPayrolls());
        auto* payout = f.payout("w2");
        f.s.type(u"payBonus"_s, u"2000"_s);
        f.s.type(u"payPenalty"_s, u"30000"_s);
        const QList<std::pair<QString, QString>> rows = payout->shownRows();
        QCOMPARE(rows.first(), (std::pair{u"Выручка (2 визита)"_s, money(3000)}));
        QVERIFY(rows.contains(std::pair{u"Штраф / аванс"_s, u"− 30 000 сом"_s}));
        QCOMPARE(rows.last(), (std::pair{u"К выплате"_s, money(0)}));
        QCOMPARE(payout->payButton()->label(), u"Выплатить 0 сом"_s);
    }

    void pay_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("terms");
        QTest::addRow("recorded") << 40 << QByteArray("204") << QString() << false;
        QTest::addRow("recorded with new terms") << 50 << QByteArray("204") << QString() << true;
        QTest::addRow("already paid") << 40 << QByteArray(R"(409 {"error":"already_paid"})")
                                      << u"Этот месяц уже выплачен."_s << false;
        QTest::addRow("no connection") << 40 << QByteArray("drop") << u"Нет связи. Попробуйте ещё раз."_s << false;
    }
    void pay()
    {
        QFETCH(int, percent);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(bool, terms);
        Frame f;
        f.s.f.answer("POST", "/payrolls", reply);
        f.s.f.answer("PATCH", "/workers/w1", "204");
        auto* payout = f.payout("w1");
        payout->setPercent(percent);
        f.s.field(u"payComment"_s)->textEdit()->setPlainText(u"  за март  "_s);
        const qint64 amount = payout->payout();
        payout->payButton()->activate();
        payout->pay(); // a second press while it runs sends nothing more
        QTRY_VERIFY(!payout->isBusy());
        QCOMPARE(payout->error(), error);
        QCOMPARE(f.s.f.sent("PATCH", "/workers/w1").isEmpty(), !terms);
        if (terms)
            QCOMPARE(f.s.f.sent("PATCH", "/workers/w1").first().json, json(R"({"payPercent":50,"payFixed":0})"));
        const QJsonObject body = f.s.f.sent("POST", "/payrolls").first().json.toObject();
        QCOMPARE(body.value("workerId"_L1).toString(), u"w1"_s);
        QCOMPARE(body.value("period"_L1).toString(), u"2025-03"_s);
        QCOMPARE(body.value("revenue"_L1).toInteger(), qint64(8300));
        QCOMPARE(body.value("completedBookings"_L1).toInt(), 3);
        QCOMPARE(body.value("payout"_L1).toInteger(), amount);
        QCOMPARE(body.value("comment"_L1).toString(), u"за март"_s);
        if (error.isEmpty()) {
            QCOMPARE(lastToast(f.s)->message, u"Выплата записана: Айгерим Токтогулова, "_s + money(amount));
        }
        f.idle();
    }

    // A payout recorded with the keyboard alone: the percents one stop, Tab to the bonus field,
    // type it, Tab on to the Pay button and press Enter.
    void payByKeyboard()
    {
        Frame f;
        f.s.f.answer("POST", "/payrolls", "204");
        auto* payout = f.payout("w1");
        QApplication::setActiveWindow(f.s.nav.get());
        f.s.nav->setFocus();
        auto tabTo = [&](QWidget* target) {
            for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            return QApplication::focusWidget() == target;
        };
        // The quick percents are one Tab stop: Right moves along them, Tab goes on past them.
        const auto percentChip = [] {
            QWidget* w = QApplication::focusWidget();
            return w && w->objectName().startsWith(u"percent:"_s) ? w : nullptr;
        };
        for (int i = 0; i < 60 && !percentChip(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* chip = percentChip();
        QVERIFY(chip);
        QTest::keyClick(chip, chip->objectName() == u"percent:60"_s ? Qt::Key_Left : Qt::Key_Right);
        QVERIFY(percentChip() && percentChip() != chip);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!percentChip());
        QVERIFY(tabTo(f.s.field(u"payBonus"_s)->lineEdit()));
        QTest::keyClicks(QApplication::focusWidget(), u"2000"_s);
        QCOMPARE(f.s.field(u"payBonus"_s)->text(), u"2000"_s);
        QVERIFY(tabTo(payout->payButton()));
        QTest::keyClick(payout->payButton(), Qt::Key_Return);
        QTRY_COMPARE(f.s.f.sent("POST", "/payrolls").size(), 1);
        QCOMPARE(f.s.f.sent("POST", "/payrolls").first().json.toObject().value("bonus"_L1).toInteger(), qint64(2000));
        QTRY_VERIFY(!payout->isBusy());
        f.idle();
    }

    // Cancelling asks first; a failed cancel says so and a later one that works clears it.
    void cancelPayout()
    {
        Frame f;
        f.s.f.answer("DELETE", "/payrolls/pay1", "500 {}");
        auto* payout = f.payout("w2");
        QVERIFY(payout->cancelButton()->isVisibleTo(payout));
        QVERIFY(!payout->payButton());
        payout->cancelPayout();
        QVERIFY(pressInSheet(f.s, u"Отмена"_s));
        f.idle();
        QVERIFY(f.s.f.sent("DELETE", "/payrolls/pay1").isEmpty());
        payout->cancelPayout();
        QCOMPARE(openSheet(f.s)->findChildren<DSText*>().value(0)->plain(), u"Отменить выплату?"_s);
        QVERIFY(pressInSheet(f.s, u"Отменить выплату"_s));
        QTRY_COMPARE(payout->error(), u"Не удалось отменить."_s);
        QTRY_VERIFY(!payout->isBusy());
        // The payout is gone from the next state: the form shows again.
        QJsonObject state = f.s.f.state;
        state.insert(u"payrolls"_s, QJsonArray{});
        f.s.f.state = state;
        f.s.f.answer("DELETE", "/payrolls/pay1", "204");
        payout->cancelPayout();
        QVERIFY(pressInSheet(f.s, u"Отменить выплату"_s));
        QTRY_VERIFY(lastToast(f.s) && lastToast(f.s)->kind == ToastKind::info);
        QCOMPARE(lastToast(f.s)->message, u"Выплата отменена: Бермет Асанова"_s);
        QCOMPARE(payout->error(), QString());
        QTRY_VERIFY(payout->payButton());
        f.idle();
    }

    // A line that goes leaves only an empty bar.
    void lineGone()
    {
        Frame f;
        auto* payout = f.payout("w3");
        QCOMPARE(payout->appBar()->title(), u"Март 2025"_s);
        QJsonObject state = f.s.f.state;
        QJsonArray workers = state.value("workers"_L1).toArray();
        workers.removeAt(3);
        state.insert(u"workers"_s, workers);
        f.s.f.state = state;
        f.s.f.sync();
        QCOMPARE(payout->appBar()->title(), QString());
        QVERIFY(!payout->payButton());
        QCOMPARE(payout->list()->count(), 0);
    }

    // The visits fold out under their heading, newest first.
    void visits()
    {
        Frame f;
        auto* payout = f.payout("w1");
        QCOMPARE(payout->list()->count(), 1);
        QCOMPARE(payout->list()->delegate()->accessibleText(0), u"Визиты за месяц: 3"_s);
        payout->list()->activateRow(0);
        QVERIFY(payout->visitsShown());
        QCOMPARE(payout->list()->count(), 4);
        QVERIFY(payout->list()->delegate()->accessibleText(1).startsWith(u"Окрашивание, 4 марта, 14:00, Элина"_s));
    }
};

QTEST_MAIN(TestPayrollScreens)
#include "test_payroll_screens.moc"
