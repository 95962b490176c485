/*
 * Drives the booking page and its reschedule sheet, promo card and history card through taps and
 * keys, against a fake server and a clock that moves only when told. Most tests load the fixture,
 * set the server's reply, show the page, tap by object name, and then compare the page with the
 * requests the server recorded. Replies marked as held let a test look at the page between the
 * request and its answer. Work that finishes in the event loop is awaited with the QTRY macros,
 * while plain checks pin down what must be true at once.
 */
#include "screens/bookings/booking_detail_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/ds_focus.h"
#include "screens/bookings/booking_fixture.h"
#include "screens/bookings/booking_promo_card.h"
#include "screens/bookings/client_history_card.h"
#include "screens/bookings/reschedule_sheet.h"
#include "screens/client/review_sheet.h"
#include "screens/common/platform_errors.h"
#include "support/fake_platform.h"
#include "support/ui_test_util.h"
#include "ui/platform/platform.h"
#include "ui/refresh_on.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;
using bookings::Action;

namespace {

// A frame's home that renders nothing, for pages pushed above it.
class Home : public QWidget {
public:
    void refresh() {}
};

// The badge must exist, as the result of the lookup is used unchecked; call this only with a
// booking page shown.
QString badgeOf(const ScreenFrame& s)
{
    return s.find<DSBadge>(u"statusBadge"_s)->accessibleText();
}

// Reads the latest PATCH. Before any was sent the result is a null value, which equals no status
// name, so QTRY_COMPARE can poll this.
QJsonValue sentStatus(const ScreenFrame& s, const QByteArray& path)
{
    const QList<RecordedRequest> sent = s.f.sent("PATCH", path);
    return sent.isEmpty() ? QJsonValue() : sent.last().json.toObject().value("status"_L1);
}

// Taps Cancel and takes the confirmation's action.
bool confirmCancel(const ScreenFrame& s)
{
    if (!s.tap(u"cancel"_s))
        return false;
    // The sheet comes up through the event loop, so its button is awaited. Qt's default limit of
    // five seconds turns a missing sheet into false.
    if (!QTest::qWaitFor([&] { return bookingfix::sheetButton(s, u"Отменить запись"_s) != nullptr; }))
        return false;
    bookingfix::sheetButton(s, u"Отменить запись"_s)->activate();
    return true;
}

} // namespace

// Lets QtTest carry a ClientHistory in a data column; it has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(ClientHistory)

class TestBookingDetail : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    // QtTest calls this before each data row too, so the rows of one test do not share kit state.
    void init() { resetKit(haptics); }

    // Each business action sends its status and shows it before the server answers.
    void businessActions_data()
    {
        // "startStatus" is served before the page opens and "sent" is the status expected from the
        // tap. "sent" travels as an int and is cast back to BookingStatus in the test.
        QTest::addColumn<QString>("booking");
        QTest::addColumn<QByteArray>("startStatus");
        QTest::addColumn<int>("clockSecs");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("sent");
        QTest::addRow("confirm a request") << "req" << QByteArray("pendingApproval") << 0 << "confirm"
                                           << int(BookingStatus::booked);
        QTest::addRow("client arrived") << "b1" << QByteArray("booked") << 0 << "arrived" << int(BookingStatus::inProgress);
        // The clock starts at 10:00 and "b1" at 12:00, so two hours and 601 seconds lead to
        // 12:10:01, just past the ten minutes after which No-show is offered.
        QTest::addRow("no-show after start + 601 s") << "b1" << QByteArray("moved") << 2 * 3600 + 601 << "noShow"
                                                     << int(BookingStatus::noShow);
        QTest::addRow("finish") << "b1" << QByteArray("inProgress") << 0 << "finish" << int(BookingStatus::readyForPayment);
        QTest::addRow("paid") << "b1" << QByteArray("readyForPayment") << 0 << "paid" << int(BookingStatus::completed);
    }

    void businessActions()
    {
        QFETCH(QString, booking);
        QFETCH(QByteArray, startStatus);
        QFETCH(int, clockSecs);
        QFETCH(QString, button);
        QFETCH(int, sent);
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        // Served before the page is built, so the page opens with the buttons of this status.
        bookingfix::serveStatus(s, booking, startStatus.constData());
        s.f.clock.advance(qint64(clockSecs) * 1000);
        const QByteArray path = "/bookings/" + booking.toUtf8();
        // The reply is held back, so the badge checked after the tap can only come from the local
        // change.
        s.f.server.on("PATCH", path).always(FakeReply::json(QJsonObject()).held());
        s.show(new BookingDetailScreen(*s.f.store, booking));
        QVERIFY(s.tap(button));
        QCOMPARE(haptics.given.count(RecordingHaptics::medium), 1);
        // The local change shows at once, with the next status's buttons.
        QCOMPARE(badgeOf(s), statusText(BookingStatus(sent), true));
        // The request leaves from the event loop, so it is awaited, unlike the badge above.
        QTRY_COMPARE(sentStatus(s, path), QJsonValue(wireName(BookingStatus(sent))));
        // Released only now; the store becomes idle once the answer has been dealt with, and after
        // that no late toast can be missed.
        s.f.server.releaseHeld();
        QTRY_VERIFY(s.f.store->isIdle());
        // No toast for a status change.
        QVERIFY(bookingfix::toasts(s).isEmpty());
    }

    // The cancel asks first; a refusal says why and the next state restores the status.
    void refusedCancel()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        // The state served by the fixture keeps "b1" as booked, so the pass after the refusal has
        // the old status to restore.
        s.f.answer("PATCH", "/bookings/b1", R"(409 {"error":"too_late"})");
        auto* detail = s.show(new BookingDetailScreen(*s.f.store, u"b1"_s));

        // Dismissed: nothing sent, nothing said.
        QVERIFY(s.tap(u"cancel"_s));
        QTRY_VERIFY(bookingfix::openSheet(s));
        bookingfix::openSheet(s)->done(BottomSheet::Dismissed);
        // Waits for the dismissed sheet to go, so that confirmCancel below finds the button of a
        // new one.
        QTRY_VERIFY(!bookingfix::openSheet(s));
        QVERIFY(s.f.sent("PATCH", "/bookings/b1").isEmpty());
        QVERIFY(bookingfix::toasts(s).isEmpty());

        QVERIFY(confirmCancel(s));
        // Built with the same function the page's texts come from, so a change of wording does not
        // break the test, but showing another error does.
        const QString refused = platformErrorText(CallError::refusal(u"too_late"_s), true);
        // Compares the whole list, so a second toast would fail as well.
        QTRY_COMPARE(bookingfix::toasts(s), QStringList{refused});
        QCOMPARE(s.nav->findChild<ToastBar*>()->kind(), ToastKind::error);
        // The status is checked only after the store has settled; before that the badge may still
        // show the local cancel.
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(badgeOf(s), statusText(BookingStatus::booked, true));
        QVERIFY(detail->actions().contains(Action::cancel));
    }

    // By the keyboard: after the cancel the focus is on the page again, in view, and Esc goes back.
    void cancelKeepsTheFocusOnThePage()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        s.f.answer("PATCH", "/bookings/b1", "200 {}");
        // An empty page below, so that Esc on the booking page has somewhere to go back to.
        auto* home = s.show(new Home);
        pushBookingDetail(home, *s.f.store, u"b1"_s);
        // The home page counts as depth 0. Waiting out the animation keeps the key presses from
        // reaching a page still in motion.
        QTRY_VERIFY(s.nav->depth() == 1 && !s.nav->isAnimating());
        // Qt reports a focus widget only in the active window, so the window is activated by hand.
        QApplication::setActiveWindow(s.nav.get());
        auto* cancel = s.find<DSPressable>(u"cancel"_s);
        QVERIFY(cancel);
        cancel->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cancel, Qt::Key_Return);
        QTRY_VERIFY(bookingfix::sheetButton(s, u"Отменить запись"_s));
        bookingfix::sheetButton(s, u"Отменить запись"_s)->activate();
        QTRY_VERIFY(bookingfix::toasts(s).contains(u"Запись отменена"_s));
        // The sheet must be gone before the focus is read, as until then the focus may rightly be
        // inside it.
        QTRY_VERIFY(!bookingfix::openSheet(s));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY(focus->isVisible());
        // The page itself or anything in it will do; which widget takes the focus is left open.
        QVERIFY(s.nav->top()->isAncestorOf(focus) || s.nav->top() == focus);
        // Sent to the focused widget, so it also proves that Esc reaches the page from there.
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_COMPARE(s.nav->depth(), 0);
    }

    // "drop" loses the connection. The cancel then waits in the queue, and the user is told the
    // same as after a success.
    void cancelToastOnlyOnceTaken_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addRow("done") << QByteArray("200 {}");
        QTest::addRow("queued") << QByteArray("drop");
    }

    void cancelToastOnlyOnceTaken()
    {
        QFETCH(QByteArray, reply);
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        s.f.answer("PATCH", "/bookings/b1", reply);
        s.show(new BookingDetailScreen(*s.f.store, u"b1"_s));
        QVERIFY(confirmCancel(s));
        QTRY_VERIFY(bookingfix::toasts(s).contains(u"Запись отменена"_s));
        // Checks the kind as well, since an error toast must not carry this text.
        QCOMPARE(s.nav->findChild<ToastBar*>()->kind(), ToastKind::info);
    }

    // A booking still queued shows so, offers only its cancel, and the cancel drops it locally.
    void queuedBookingCancel()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director, true));
        auto* detail = s.show(new BookingDetailScreen(*s.f.store, u"offline-1"_s));
        QCOMPARE(badgeOf(s), u"Ожидает отправки"_s);
        // Compared as a whole list, so any further action offered on an unsent booking would fail.
        QCOMPARE(detail->actions(), QList<Action>{Action::cancel});
        QVERIFY(confirmCancel(s));
        QTRY_VERIFY(bookingfix::toasts(s).contains(u"Запись отменена"_s));
        QVERIFY(s.f.store->pendingBookings().isEmpty());
        // The server never had this booking, so a request about it would be wrong; removing it
        // from the local queue is enough.
        QVERIFY(s.f.sent("PATCH", "/bookings/offline-1").isEmpty());
        // The booking is gone: the page says so in place.
        QVERIFY(detail->isNotFound());
        QVERIFY(s.find<QWidget>(u"notFound"_s)->isVisible());
    }

    // Moving from the place's sheet: the time and master sent, then the outcome.
    void reschedule_data()
    {
        // An empty "error" marks the row where the move succeeds. A 409 without a code must read
        // the same as "slot_busy", while a lost connection gets a text of its own.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addRow("moved") << QByteArray("200 {}") << "";
        QTest::addRow("taken") << QByteArray(R"(409 {"error":"slot_busy"})") << "Это время уже занято, выберите другое";
        QTest::addRow("refused without a code") << QByteArray("409 {}") << "Это время уже занято, выберите другое";
        QTest::addRow("no connection") << QByteArray("drop") << "Нет связи с сервером";
    }

    void reschedule()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        s.f.answer("PATCH", "/bookings/b1", reply);
        s.show(new BookingDetailScreen(*s.f.store, u"b1"_s));
        QVERIFY(s.tap(u"moveOrChange"_s));
        auto* sheet = s.nav->findChild<RescheduleSheet*>();
        QVERIFY(sheet);
        // The free times come from the server, so nothing about days or times can be checked
        // before they are in.
        QTRY_VERIFY(!sheet->isLoading());
        // Two masters do both services; today opens (the visit is today), 09:00 is past.
        QCOMPARE(sheet->masterChips(), (QStringList{u"Айгерим Токтогулова"_s, u"Нуриза Сыдыкова"_s}));
        QCOMPARE(sheet->day(), QDate(2025, 3, 5));
        // For Айгерим, who has this visit, only 14:00 is left: 15:30 names Нуриза and 16:00 is
        // unavailable.
        QCOMPARE(sheet->shownTimes().size(), 1);
        // No time is chosen yet, so Move must refuse the tap.
        QVERIFY(!s.tap(u"rescheduleMove"_s));
        QVERIFY(s.tap(u"day:2025-03-06"_s));
        QVERIFY(s.tap(u"time:13:00"_s));
        QVERIFY(s.tap(u"rescheduleMove"_s));
        QVERIFY(!s.tap(u"rescheduleMove"_s)); // busy: a second tap sends nothing
        // Saving has ended here with either outcome; the checks up to the request's content hold
        // for all rows.
        QTRY_VERIFY(!sheet->isSaving());
        const QList<RecordedRequest> sent = s.f.sent("PATCH", "/bookings/b1");
        QVERIFY(!sent.isEmpty());
        // 13:00 local is 07:00 UTC. The master goes along though no chip was tapped, because the
        // sheet starts with the booking's own. The first request is used, so a retry after a lost
        // connection does not matter.
        QCOMPARE(sent.first().json, QJsonValue(QJsonObject{{u"startAt"_s, u"2025-03-06T07:00:00.000Z"_s},
                                                           {u"worker"_s, u"Айгерим Токтогулова"_s},
                                                           {u"status"_s, u"moved"_s}}));
        if (error.isEmpty()) {
            QTRY_VERIFY(bookingfix::toasts(s).contains(u"Запись перенесена: 6 марта, 13:00"_s));
            QVERIFY(sheet->sheet()->isFinished());
            return;
        }
        // On failure the message is in the sheet itself, which stays open for another choice.
        QCOMPARE(sheet->error(), error);
        // The choice stays, Move takes a tap again, and the times load again in place.
        QCOMPARE(sheet->time(), std::optional<QDateTime>(QDateTime(QDate(2025, 3, 6), QTime(13, 0))));
        QVERIFY(s.find<DSButton>(u"rescheduleMove"_s)->isInteractive());
        // One load when the sheet opened and one after the failure, which brings in times that
        // others may have taken.
        QTRY_COMPARE(sheet->loadsStarted(), 2);
        QVERIFY(!sheet->isLoading());
        QVERIFY(!sheet->sheet()->isFinished());
    }

    // Choosing another master or day clears the time; one eligible master shows no chips.
    void rescheduleChoices()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        s.show(new BookingDetailScreen(*s.f.store, u"b1"_s));
        // Opened directly instead of through the page's button, since this test is about the
        // sheet's own choices.
        RescheduleSheet* sheet = showRescheduleSheet(s.nav.get(), *s.f.store, *s.f.store->salonById(u"p1"_s),
                                                     *s.f.store->bookingById(u"b1"_s));
        QTRY_VERIFY(!sheet->isLoading());
        sheet->chooseDay(QDate(2025, 3, 6));
        // 10:00, 10:30, 13:00 and 14:30.
        QCOMPARE(sheet->shownTimes().size(), 4); // Айгерим's and the ones naming nobody
        sheet->chooseTime(sheet->shownTimes().first());
        // The time chosen just above, 10:00, is free for Нуриза as well, yet it must be cleared: a
        // change of master always asks for a new time.
        QVERIFY(s.tap(u"master:Нуриза Сыдыкова"_s));
        QCOMPARE(sheet->worker(), std::optional<QString>(u"Нуриза Сыдыкова"_s));
        QVERIFY(!sheet->time());
        // All of the day's times name Нуриза or nobody.
        QCOMPARE(sheet->shownTimes().size(), 6);
        sheet->chooseTime(sheet->shownTimes().first());
        sheet->chooseDay(QDate(2025, 3, 7));
        QVERIFY(!sheet->time());
        // 7 March has no times at all, so the sheet says so and the day's chip is muted, though it
        // can still be chosen.
        QVERIFY(s.find<QWidget>(u"rescheduleNoTimes"_s)->isVisible());
        QVERIFY(s.find<DSDayChip>(u"day:2025-03-07"_s)->isMuted());
        // Closed before the next sheet opens, so that lookups by name do not meet two open sheets.
        sheet->sheet()->done(BottomSheet::Dismissed);

        // A manicure: Бермет and Нуриза do it, but the client's sheet never shows chips.
        RescheduleSheet* one = showRescheduleSheet(s.nav.get(), *s.f.store, *s.f.store->salonById(u"p1"_s),
                                                   *s.f.store->bookingById(u"h2"_s));
        // Two of the three workers list the manicure, so there are two names.
        QCOMPARE(one->masterChips().size(), 2);
        one->sheet()->done(BottomSheet::Dismissed);
    }

    // The sheet opens with the focus on the booking's day, not the strip's first; its day chips
    // read the weekday, the date and the free count, as the wizard's do.
    void rescheduleStripReadsAndFocus()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        s.show(new BookingDetailScreen(*s.f.store, u"req"_s));
        // Without an active window focusWidget would stay null and the focus checks could not
        // pass.
        QApplication::setActiveWindow(s.nav.get());
        DS::setKeyboardInUse(true);
        RescheduleSheet* sheet = showRescheduleSheet(s.nav.get(), *s.f.store, *s.f.store->salonById(u"p1"_s),
                                                     *s.f.store->bookingById(u"req"_s));
        QVERIFY(sheet);
        QTRY_VERIFY(!sheet->isLoading());
        // "req" is on 6 March, while the strip starts a day earlier, so this tells the booking's
        // day from the first one.
        QCOMPARE(sheet->day(), QDate(2025, 3, 6));
        auto* day = s.find<DSDayChip>(u"day:2025-03-06"_s);
        // The focus moves after the times have loaded, so it is awaited.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(day));
        QVERIFY(day->showsFocusRing());
        // Reads the name a screen reader would get, which is not always the text drawn on the
        // chip.
        const auto nameOf = [&s](const QString& chip) {
            return QAccessible::queryAccessibleInterface(s.find<QWidget>(chip))->text(QAccessible::Name);
        };
        // The count is for the booking's master, Бермет. No time names her, so the only one left
        // is 10:30, which names nobody.
        QCOMPARE(nameOf(u"day:2025-03-06"_s), u"Чт, 6 марта, свободных окон: 1"_s);
        QCOMPARE(nameOf(u"day:2025-03-07"_s), u"Пт, 7 марта, всё занято"_s);
        // The strip is one stop: Tab from the chosen day goes on to the day's times.
        QTest::keyClick(day, Qt::Key_Tab);
        // 10:30 is the only time on offer, so it is the next stop. Had each day been a stop, Tab
        // would land on 7 March.
        QTRY_COMPARE(QApplication::focusWidget(), s.find<QWidget>(u"time:10:30"_s));
        sheet->sheet()->done(BottomSheet::Dismissed);
    }

    // The client history's figures read their counts with words that agree with them.
    void historyFigures_data()
    {
        // The first four numbers of a ClientHistory are the bookings, the visits made, the
        // no-shows and the cancels, in the order of the figures.
        QTest::addColumn<ClientHistory>("history");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QStringList>("figures");
        QTest::addRow("ones") << ClientHistory{1, 1, 1, 1, {}} << true
                              << QStringList{u"1 запись"_s, u"1 пришёл"_s, u"1 неявка"_s, u"1 отмена"_s};
        QTest::addRow("few") << ClientHistory{3, 2, 2, 4, {}} << true
                             << QStringList{u"3 записи"_s, u"2 пришёл"_s, u"2 неявки"_s, u"4 отмены"_s};
        // 11 takes the form for many although it ends in 1, and so do 0 and 25. The word after the
        // visits made stays the same for every count.
        QTest::addRow("many") << ClientHistory{11, 5, 0, 25, {}} << true
                              << QStringList{u"11 записей"_s, u"5 пришёл"_s, u"0 неявок"_s, u"25 отмен"_s};
        QTest::addRow("English one") << ClientHistory{1, 1, 1, 1, {}} << false
                                     << QStringList{u"1 booking"_s, u"1 came"_s, u"1 no-show"_s, u"1 canceled"_s};
        QTest::addRow("English many") << ClientHistory{2, 0, 3, 0, {}} << false
                                      << QStringList{u"2 bookings"_s, u"0 came"_s, u"3 no-shows"_s, u"0 canceled"_s};
    }
    void historyFigures()
    {
        QFETCH(ClientHistory, history);
        QFETCH(bool, russian);
        QFETCH(QStringList, figures);
        // A global that the texts are built from, so it has to be set before the card is filled.
        isRussian = russian;
        ClientHistoryCard card;
        card.setHistory(history);
        QStringList read;
        for (int i = 0; i < 4; ++i) {
            // The figures are named historyFigure0 to historyFigure3, from first to last.
            auto* figure = card.findChild<QWidget*>(u"historyFigure%1"_s.arg(i));
            QVERIFY(figure);
            read << QAccessible::queryAccessibleInterface(figure)->text(QAccessible::Name);
        }
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests expect Russian.
        isRussian = true;
        QCOMPARE(read, figures);
    }

    // The amounts line shows the amounts the server sent and leaves out the others; none is 0.
    void promoAmounts_data()
    {
        // An empty "line" means that the amounts must be hidden, not shown as zero.
        QTest::addColumn<QString>("promo");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("line");
        // Rounded to whole som: 179.6 becomes 180 and 1620.4 becomes 1620. Thousands are set apart
        // by a space.
        QTest::addRow("both, rounded") << R"({"code":"A","discount":179.6,"finalPrice":1620.4})" << true
                                       << u"Скидка 180 сом · к оплате 1 620 сом"_s;
        QTest::addRow("both, English") << R"({"code":"A","discount":180,"finalPrice":1620})" << false
                                       << u"Discount 180 сом · to pay 1 620 сом"_s;
        QTest::addRow("no amounts") << R"({"code":"A","status":"pending"})" << true << QString();
        QTest::addRow("discount only") << R"({"code":"A","discount":150})" << true << u"Скидка 150 сом"_s;
        // When the price stands alone it opens the line, so its first letter is a capital, unlike
        // in the rows with both amounts.
        QTest::addRow("final price only") << R"({"code":"A","finalPrice":900})" << true << u"К оплате 900 сом"_s;
        QTest::addRow("final price only, English") << R"({"code":"A","finalPrice":900})" << false
                                                   << u"To pay 900 сом"_s;
        QTest::addRow("a zero sent is shown") << R"({"code":"A","discount":0,"finalPrice":1000})" << true
                                              << u"Скидка 0 сом · к оплате 1 000 сом"_s;
        // A number sent as text does not count as an amount, and neither does null.
        QTest::addRow("not numbers") << R"({"code":"A","discount":"150","finalPrice":null})" << true << QString();
    }

    void promoAmounts()
    {
        QFETCH(QString, promo);
        QFETCH(bool, russian);
        QFETCH(QString, line);
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        isRussian = russian;
        // A booking made by hand with only an id and the promo, so that nothing else can affect
        // the line.
        Booking b;
        b.id = u"x"_s;
        b.promo = testutil::obj(promo.toUtf8());
        BookingPromoCard card(*s.f.store);
        card.render(b, false);
        auto* amounts = card.findChild<DSText*>(u"promoAmounts"_s);
        // The card is never shown, so isVisible would be false for all its parts. isVisibleTo asks
        // whether the text would show if the card did.
        QCOMPARE(amounts->isVisibleTo(&card), !line.isEmpty());
        if (!line.isEmpty())
            QCOMPARE(amounts->plain(), line);
        QCOMPARE(card.findChild<DSText*>(u"promoCode"_s)->plain(), russian ? u"Промокод A"_s : u"Promo code A"_s);
        isRussian = true;
    }

    // Apply against a slow server: both buttons wait, one decision is sent.
    void promoApplyOnce()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        // Holding the answer keeps the decision open for as long as the test needs to try the
        // buttons.
        s.f.server.on("POST", "/v2/bookings/b1/promo").always(FakeReply::json(QJsonObject()).held());
        s.show(new BookingDetailScreen(*s.f.store, u"b1"_s));
        auto* card = s.find<BookingPromoCard>(u"promoCard"_s);
        QCOMPARE(s.find<DSText>(u"promoAmounts"_s)->plain(), u"Скидка 180 сом · к оплате 1 620 сом"_s);
        QVERIFY(s.tap(u"promoApply"_s));
        // True straight after the tap, before the request has even left, so there is no gap in
        // which a second tap could count.
        QVERIFY(card->isDeciding());
        QVERIFY(!s.tap(u"promoApply"_s));
        QVERIFY(!s.tap(u"promoDecline"_s));
        // Awaited because sending needs the event loop; the refused taps above must not have added
        // another.
        QTRY_COMPARE(s.f.sent("POST", "/v2/bookings/b1/promo").size(), 1);
        // A pass meanwhile keeps the buttons waiting.
        s.f.sync();
        QVERIFY(!s.tap(u"promoDecline"_s));
        // The state is changed while the answer is still held, so the pass that follows the
        // release already brings the confirmed promo. "b1" is the first booking in the list.
        QJsonArray list = s.f.state.value("bookings"_L1).toArray();
        QJsonObject b1 = list.at(0).toObject();
        QJsonObject promo = b1.value("promo"_L1).toObject();
        promo.insert(u"status"_s, u"confirmed"_s);
        b1.insert(u"promo"_s, promo);
        list.replace(0, b1);
        s.f.state.insert(u"bookings"_s, list);
        s.f.server.releaseHeld();
        QTRY_VERIFY(!card->isDeciding());
        QTRY_VERIFY(s.f.store->isIdle());
        // Counted again at the very end, to catch a second request sent late.
        QCOMPARE(s.f.sent("POST", "/v2/bookings/b1/promo").size(), 1);
        QVERIFY(s.find<QWidget>(u"promoBadge"_s)->isVisible());
        // Once the promo is confirmed the badge takes the place of the buttons.
        QVERIFY(!s.find<QWidget>(u"promoApply"_s)->isVisible());
        QCOMPARE(s.find<DSBadge>(u"promoBadge"_s)->accessibleText(), u"Применён салоном"_s);
    }

    // Read-only for a master on another's visit: no actions, the promo's client line.
    void readOnlyWithoutTheRight()
    {
        ScreenFrame s;
        s.f.me = testutil::obj(R"({"salonRole":"master","providerId":"p1"})");
        // The phone is that of Бермет, while "b1" belongs to Айгерим, so this master is looking at
        // a colleague's visit.
        QVERIFY(bookingfix::load(s, R"({"phone":"0555000012","salonRole":"master","providerId":"p1"})"));
        auto* detail = s.show(new BookingDetailScreen(*s.f.store, u"b1"_s));
        QVERIFY(detail->actions().isEmpty());
        QVERIFY(!s.find<QWidget>(u"actions"_s)->isVisible());
        // The note stands in for the buttons: the promo is still shown, but it cannot be decided
        // here.
        QVERIFY(s.find<QWidget>(u"promoNote"_s)->isVisible());
        QVERIFY(!s.find<QWidget>(u"promoApply"_s)->isVisible());
    }

    // The clock alone brings No-show: an unchanged pass renders the page's clock part only.
    void noShowFollowsTheClock()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        // An empty home renders nothing on a pass, so it adds nothing to the render count checked
        // below.
        auto* home = s.show(new Home);
        pushBookingDetail(home, *s.f.store, u"b1"_s);
        auto* detail = s.nav->findChild<BookingDetailScreen*>();
        QVERIFY(detail);
        QTRY_VERIFY(detail->isVisible());
        // Exactly 12:10:00, 600 seconds after the start: the limit itself does not yet allow
        // No-show.
        s.f.clock.advance(qint64(2 * 3600 + 600) * 1000);
        s.f.sync();
        QVERIFY(!detail->actions().contains(Action::noShow));
        // One second more crosses the limit.
        s.f.clock.advance(1000);
        // Taken just before the pass, so the difference belongs to that pass alone. The data is
        // unchanged, so a single render has to be enough to bring the new button.
        const quint64 before = ui::refreshRenders();
        s.f.sync();
        QCOMPARE(ui::refreshRenders() - before, 1u);
        QVERIFY(detail->actions().contains(Action::noShow));
    }

    // Call and SMS dial the digits; without digits they take no tap.
    void contactTiles()
    {
        FakeUrlLauncher launcher;
        // Both schemes are declared as supported, so a refused tap below can only be due to the
        // phone number.
        launcher.handlers = {u"tel"_s, u"sms"_s};
        // The launcher is a local object that Platform only points to, so it is taken out again at
        // the end of the test.
        Platform::setUrlLauncher(&launcher);
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::director));
        QJsonArray list = s.f.state.value("bookings"_L1).toArray();
        QJsonObject req = list.last().toObject();
        // A dash in place of the number leaves no digits to dial. "req" is the last booking in the
        // list.
        req.insert(u"clientPhone"_s, u"—"_s);
        list.replace(list.size() - 1, req);
        s.f.state.insert(u"bookings"_s, list);
        s.f.sync();
        auto* detail = s.show(new BookingDetailScreen(*s.f.store, u"b1"_s));
        QVERIFY(s.tap(u"call"_s));
        QVERIFY(s.tap(u"sms"_s));
        // Both links use the international form: the leading 0 of 0700111222 gives way to +996.
        QCOMPARE(launcher.opened, (QList<QUrl>{QUrl(u"tel:+996700111222"_s), QUrl(u"sms:+996700111222"_s)}));
        // The first page is removed so that the lookups by name below find the tiles of the new
        // one.
        delete detail;
        s.show(new BookingDetailScreen(*s.f.store, u"req"_s));
        QVERIFY(!s.tap(u"call"_s));
        QVERIFY(!s.tap(u"sms"_s));
        // The message tile is still there, as it does not depend on a phone number.
        QVERIFY(s.find<QWidget>(u"message"_s));
        Platform::setUrlLauncher(nullptr);
    }

    // The client's side: the place, the route, the review of a past visit; a vanished booking.
    void clientSideAndNotFound()
    {
        ScreenFrame s;
        QVERIFY(bookingfix::load(s, bookingfix::client));
        // "h1" is completed, paid and marked as reviewable, so the paid row and the review button
        // both apply to it.
        auto* detail = s.show(new BookingDetailScreen(*s.f.store, u"h1"_s));
        // The client sees the salon's name in the place where staff see the client's.
        QCOMPARE(s.find<DSText>(u"displayName"_s)->plain(), u"Салон «Айсулуу»"_s);
        QVERIFY(s.find<QWidget>(u"route"_s));
        QVERIFY(!s.find<QWidget>(u"clientHistory"_s)->isVisible());
        QVERIFY(s.find<QWidget>(u"paidRow"_s));
        QVERIFY(detail->actions().isEmpty());
        QVERIFY(s.tap(u"leaveReview"_s));
        QTRY_VERIFY(s.nav->findChild<ReviewSheet*>());
        // Closed before the booking disappears, so that only the page itself has to react.
        s.nav->findChild<ReviewSheet*>()->sheet()->done(BottomSheet::Dismissed);

        QJsonArray list = s.f.state.value("bookings"_L1).toArray();
        // Index 1 is "h1", the booking on the page; after the next pass the store no longer has
        // it.
        list.removeAt(1);
        s.f.state.insert(u"bookings"_s, list);
        s.f.sync();
        QVERIFY(detail->isNotFound());
        QVERIFY(s.find<QWidget>(u"notFound"_s)->isVisible());
        // The header is hidden too, so no details of the vanished booking stay on the page.
        QVERIFY(!s.find<QWidget>(u"header"_s)->isVisible());
    }
};

// Provides main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestBookingDetail)
#include "test_booking_detail.moc"
