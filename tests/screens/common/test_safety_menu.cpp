/*
 * Drives the safety menu by taps and direct choices against a scripted server, and checks what is
 * posted, which toast appears and when the menu is free again. A test calls start() first, which
 * builds a new ScreenFrame with canned answers and shows a Host whose menu takes its settings from
 * the given builder. The lookups sheet(), sheetButton(), sheetTitle() and toasts() then read the
 * outcome from the widgets under the frame's navigator. Sheets and requests finish later than the
 * call that starts them, so such steps are awaited with the QTRY macros. cleanup() drops the frame
 * and restores the global language between tests.
 */
#include "screens/common/safety_menu.h"

#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/ds_menu.h"
#include "screens/common/platform_errors.h"
#include "screens/common/safety.h"
#include "screens/screen_fixture.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// A page holding one menu, as the place page or a review tile would.
// Its settings are made again on every render, in the language in force.
class Host : public QWidget {
public:
    // A Qt child of the host. A test that deletes it early must also set this pointer to null,
    // since refresh() tests for null and could not tell a dangling pointer from a live one.
    SafetyMenu* menu;
    std::function<SafetyMenuSettings()> settings;
    // make has been moved from by the time the body runs, so the first settings come from the
    // member and not from the parameter.
    Host(AppStore& store, std::function<SafetyMenuSettings()> make) : settings(std::move(make))
    {
        menu = new SafetyMenu(store, settings(), this);
        menu->move(300, 20);
    }
    void refresh()
    {
        if (menu)
            menu->setSettings(settings());
    }
};

Service service(const QString& id, const QString& title)
{
    Service s;
    s.id = id;
    s.title = title;
    return s;
}

// The id holds a slash, which has to reach the request body unchanged: the expected JSON has "r/1"
// as its targetId.
SafetyMenuSettings reviewMenu()
{
    Review r;
    r.id = u"r/1"_s;
    return reviewSafety(r);
}

// Two services are needed to show that the chosen one is reported: reportingAService() presses the
// second and expects s2, which a menu that took the first would fail.
SafetyMenuSettings placeMenu()
{
    Salon salon;
    salon.id = u"p1"_s;
    salon.services = {service(u"s1"_s, u"Стрижка"_s), service(u"s2"_s, u"Маникюр"_s)};
    return placeSafety(salon);
}

// The expected wording for three different failures in failedReportsAreWorded_data(): a dropped
// connection, an error page and a refusal that names no code.
QString noConnection() { return platformErrorTextFull(CallError::noConnection(), true); }

} // namespace

class TestSafetyMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenFrame> m_s;
    // Set by start() to the host shown in the current frame and nulled by cleanup() along with
    // that frame, so no pointer is carried over into the next test.
    Host* m_host = nullptr;

    // The sheet now open, or null. A closed sheet can still be in the widget tree, so finished
    // ones are passed over; otherwise the lookups made after a service is picked could land on the
    // old sheet.
    BottomSheet* sheet() const
    {
        for (auto* s : m_s->nav->findChildren<BottomSheet*>())
            if (!s->isFinished())
                return s;
        return nullptr;
    }

    // Matches the visible label, so the result depends on the language in force. Null means either
    // that no sheet is open or that it has no such button, which is why callers wait for it or
    // verify it before activate().
    DSButton* sheetButton(const QString& label) const
    {
        BottomSheet* s = sheet();
        if (!s)
            return nullptr;
        for (auto* b : s->findChildren<DSButton*>())
            if (b->label() == label)
                return b;
        return nullptr;
    }

    // Takes the first text found in the sheet as its title, and blocking() takes the second as the
    // message, so a text put ahead of the title would shift both. With no sheet open the result is
    // empty, which lets QTRY_COMPARE go on polling until one appears.
    QString sheetTitle() const
    {
        BottomSheet* s = sheet();
        return s ? s->findChildren<DSText*>().value(0)->plain() : QString();
    }

    // Gathers the message of each toast bar present, so comparing with a list of one entry also
    // shows that no second toast came up.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : m_s->nav->findChildren<ToastBar*>())
            out << t->message();
        return out;
    }

    // Opens the report sheet, types the reason and presses "Отправить".
    void report(const QString& reason)
    {
        // Waits for the reason field by its object name and not just for a sheet: after a service
        // is chosen, another sheet may still be up when this is called.
        QTRY_VERIFY(sheet() && sheet()->findChild<DSField*>(u"reportReason"_s));
        QCOMPARE(sheetTitle(), u"Что не так?"_s);
        QLineEdit* edit = sheet()->findChild<DSField*>(u"reportReason"_s)->lineEdit();
        edit->insert(reason);
        QVERIFY(sheetButton(u"Отправить"_s));
        sheetButton(u"Отправить"_s)->activate();
    }

    // The default answers are in place before the host exists. A test that wants another reply
    // sets it after start(), and the later answer replaces the default. With signIn false the
    // store stays signed out, as signedOutNothingIsSent() needs.
    void start(std::function<SafetyMenuSettings()> settings, bool signIn = true)
    {
        m_s = std::make_unique<ScreenFrame>();
        QVERIFY(m_s->load());
        m_s->f.answer("POST", "/v2/reports", "201 {}");
        m_s->f.answer("POST", "/v2/blocks", "201 {}");
        if (signIn)
            m_s->f.signIn();
        m_host = m_s->show(new Host(*m_s->f.store, std::move(settings)));
    }

private Q_SLOTS:
    // Runs after each data row as well. isRussian is global and outlives the frame, so without the
    // reset the Russian labels looked up after englishTexts() would not be found.
    void cleanup()
    {
        m_host = nullptr;
        m_s.reset();
        isRussian = true;
    }

    // The rows differ in what the builder fills in: a review has a block target, a place has a
    // block target and services, a master has neither. The order of the labels is part of the
    // check.
    void theMenuOffersItsEntries_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("review") << "review" << QStringList{u"Пожаловаться"_s, u"Скрыть отзывы автора"_s};
        QTest::addRow("place") << "place"
                               << QStringList{u"Пожаловаться"_s, u"Пожаловаться на услугу"_s, u"Заблокировать"_s};
        QTest::addRow("master") << "master" << QStringList{u"Пожаловаться"_s};
    }

    void theMenuOffersItsEntries()
    {
        QFETCH(QString, builder);
        QFETCH(QStringList, labels);
        Worker w;
        w.id = u"w1"_s;
        start([builder, w] {
            return builder == u"review" ? reviewMenu() : builder == u"place" ? placeMenu() : masterSafety(w);
        });
        SafetyMenu* menu = m_host->menu;
        QCOMPARE(menu->toolTip(), u"Ещё"_s);
        // The place's settings bring a white icon colour. The other two leave it unset, and the
        // menu then falls back to the palette's secondary ink.
        QCOMPARE(menu->iconColor(), builder == u"place" ? QColor(Qt::white) : DS::palette().inkSecondary);
        QVERIFY(m_s->tap(u"safetyMenu"_s));
        QVERIFY(menu->menu() && menu->menu()->isVisible());
        QStringList shown;
        for (auto* o : menu->menu()->options())
            shown << o->label();
        QCOMPARE(shown, labels);
        // The first entry starts a report.
        menu->menu()->options().first()->activate();
        QTRY_VERIFY(!menu->menu());
        QTRY_COMPARE(sheetTitle(), u"Что не так?"_s);
        // Busy spans the whole flow and not just the request: nothing has been sent yet, but the
        // open sheet already blocks the button. Dismissing the sheet has to clear it, or the menu
        // would stay unusable.
        QVERIFY(menu->isBusy());
        QVERIFY(!menu->isInteractive());
        sheet()->done(BottomSheet::Dismissed);
        QTRY_VERIFY(!menu->isBusy());
    }

    // The review row types "  Грубит \n" and expects "Грубит" with no providerId key, while the
    // place row carries p1 both as the target and as the provider.
    void reporting_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body"); // "-": nothing sent
        QTest::addRow("a review, trimmed, no place")
            << "review" << "  Грубит \n" << R"({"targetType":"review","targetId":"r/1","reason":"Грубит"})";
        QTest::addRow("a place, with its id")
            << "place" << "Спам" << R"({"targetType":"provider","targetId":"p1","providerId":"p1","reason":"Спам"})";
        QTest::addRow("a reason of spaces") << "review" << "    " << "-";
        QTest::addRow("no reason") << "review" << "" << "-";
    }

    void reporting()
    {
        QFETCH(QString, builder);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        start(builder == u"review" ? reviewMenu : placeMenu);
        m_host->menu->choose(SafetyEntry::report);
        report(typed);
        QTRY_VERIFY(!m_host->menu->isBusy());
        // For the rows that expect nothing, an empty list means something only once the store is
        // idle; checked earlier, a request might simply not have gone out yet.
        QTRY_VERIFY(m_s->f.store->isIdle());
        const QList<RecordedRequest> sent = m_s->f.sent("POST", "/v2/reports");
        if (body == u"-") {
            QVERIFY(sent.isEmpty());
            QVERIFY(toasts().isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        // Compared as parsed JSON, so the order of keys does not matter but an extra or missing
        // key fails the test.
        QCOMPARE(sent.first().json, QJsonValue(obj(body.toUtf8())));
        QCOMPARE(sent.first().header("authorization"), QByteArray("Bearer tok"));
        QTRY_COMPARE(toasts(), QStringList{u"Жалоба отправлена"_s});
        QCOMPARE(m_s->nav->findChild<ToastBar*>()->kind(), ToastKind::success);
    }

    // Only the reply that carries an error code gets a wording of its own. The 403 with an empty
    // body is told in the same words as a lost connection.
    void failedReportsAreWorded_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        QTest::addRow("already reported")
            << QByteArray(R"(409 {"error":"already_reported"})")
            << platformErrorTextFull(CallError::refusal(u"already_reported"_s), true);
        QTest::addRow("a refusal without a code") << QByteArray("403 {}") << noConnection();
        QTest::addRow("no connection") << QByteArray("drop") << noConnection();
        QTest::addRow("an error page") << QByteArray("html 502") << noConnection();
    }

    void failedReportsAreWorded()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        start(reviewMenu);
        m_s->f.answer("POST", "/v2/reports", reply);
        m_host->menu->choose(SafetyEntry::report);
        report(u"Спам"_s);
        QTRY_COMPARE(toasts(), QStringList{toast});
        QCOMPARE(m_s->nav->findChild<ToastBar*>()->kind(), ToastKind::error);
        // Nothing is queued or tried again once the failure is told (the network layer may resend
        // once on a dropped connection before that).
        const qsizetype tried = m_s->f.sent("POST", "/v2/reports").size();
        QVERIFY(tried >= 1);
        // A sync gives a queued report an occasion to go out. The count is compared with `tried`
        // and not with 1, because the dropped connection may already have led to a second request.
        m_s->f.sync();
        QTRY_VERIFY(m_s->f.store->isIdle());
        QCOMPARE(m_s->f.sent("POST", "/v2/reports").size(), tried);
        QVERIFY(!m_host->menu->isBusy());
    }

    // Two sheets follow each other here, the choice of service and then the reason. The chosen
    // service becomes the target, s2, while the place stays in the body as providerId p1.
    void reportingAService()
    {
        start(placeMenu);
        m_host->menu->choose(SafetyEntry::reportService);
        QTRY_COMPARE(sheetTitle(), u"На какую услугу?"_s);
        QVERIFY(sheetButton(u"Стрижка"_s));
        QVERIFY(!sheetButton(u"Стрижка"_s)->isDestructive());
        sheetButton(u"Маникюр"_s)->activate();
        report(u"Плохо"_s);
        QTRY_COMPARE(m_s->f.sent("POST", "/v2/reports").size(), 1);
        QCOMPARE(m_s->f.sent("POST", "/v2/reports").first().json,
                 QJsonValue(obj(R"({"targetType":"service","targetId":"s2","providerId":"p1","reason":"Плохо"})")));
        QTRY_COMPARE(toasts(), QStringList{u"Жалоба отправлена"_s});
    }

    // Dismissing the first sheet must end the flow: the wait for no open sheet would time out if
    // the reason were asked for all the same.
    void noServiceChosenSendsNothing()
    {
        start(placeMenu);
        m_host->menu->choose(SafetyEntry::reportService);
        QTRY_VERIFY(sheet());
        sheet()->done(BottomSheet::Dismissed);
        QTRY_VERIFY(!m_host->menu->isBusy());
        QTRY_VERIFY(!sheet());
        QVERIFY(m_s->f.sent("POST", "/v2/reports").isEmpty());
    }

    // The label serves twice in the check, as the text of the button and, with a question mark
    // added, as the title: "Заблокировать" gives "Заблокировать?".
    void blocking_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("body");
        QTest::addRow("a review's author") << "review" << "Скрыть отзывы автора"
                                           << R"({"targetType":"review","targetId":"r/1"})";
        QTest::addRow("a place") << "place" << "Заблокировать"
                                 << R"({"targetType":"provider","targetId":"p1","providerId":"p1"})";
    }

    void blocking()
    {
        QFETCH(QString, builder);
        QFETCH(QString, label);
        QFETCH(QString, body);
        start(builder == u"review" ? reviewMenu : placeMenu);
        // Passes may have been made before the choice, so the test counts from here and expects
        // exactly one more.
        const int passes = m_s->f.sent("GET", "/state").size();
        m_host->menu->choose(SafetyEntry::block);
        QTRY_COMPARE(sheetTitle(), label + u'?');
        QVERIFY(sheet()->findChildren<DSText*>().value(1)->plain().startsWith(u"Вы больше не увидите"_s));
        DSButton* action = sheetButton(label);
        QVERIFY(action && action->isDestructive());
        action->activate();
        QTRY_COMPARE(toasts(), QStringList{u"Заблокировано"_s});
        // From here on nothing is awaited: once the toast shows, the block and the pass must both
        // be on record, and a retrying check would let a toast that came too early go unnoticed.
        QCOMPARE(m_s->f.sent("POST", "/v2/blocks").size(), 1);
        QCOMPARE(m_s->f.sent("POST", "/v2/blocks").first().json, QJsonValue(obj(body.toUtf8())));
        // The block is followed by a pass, before the toast.
        QCOMPARE(m_s->f.sent("GET", "/state").size(), passes + 1);
        // Counts say nothing about order, so positions in the full log are compared. The loop
        // keeps the last match of each path: for /state, /v2/blocks, /state it ends with blockAt 1
        // and stateAt 2.
        const QList<RecordedRequest> all = m_s->f.server.requests();
        qsizetype blockAt = -1;
        qsizetype stateAt = -1;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].path == u"/v2/blocks")
                blockAt = i;
            if (all[i].path == u"/state")
                stateAt = i;
        }
        QVERIFY(blockAt >= 0 && stateAt > blockAt);
    }

    // The store must be idle before the passes are counted, so that a pass started after the
    // refusal would be seen.
    void aRefusedBlockSyncsNothingAndSaysWhy()
    {
        start(reviewMenu);
        m_s->f.answer("POST", "/v2/blocks", R"(409 {"error":"already_blocked"})");
        const int passes = m_s->f.sent("GET", "/state").size();
        m_host->menu->choose(SafetyEntry::block);
        QTRY_VERIFY(sheetButton(u"Скрыть отзывы автора"_s));
        sheetButton(u"Скрыть отзывы автора"_s)->activate();
        QTRY_COMPARE(toasts(), QStringList{platformErrorTextFull(CallError::refusal(u"already_blocked"_s), true)});
        QTRY_VERIFY(m_s->f.store->isIdle());
        QCOMPARE(m_s->f.sent("GET", "/state").size(), passes);
    }

    void aCancelledBlockSendsNothing()
    {
        start(reviewMenu);
        m_host->menu->choose(SafetyEntry::block);
        QTRY_VERIFY(sheet());
        QVERIFY(sheetButton(u"Отмена"_s));
        sheetButton(u"Отмена"_s)->activate();
        QTRY_VERIFY(!m_host->menu->isBusy());
        QTRY_VERIFY(m_s->f.store->isIdle());
        QVERIFY(m_s->f.sent("POST", "/v2/blocks").isEmpty());
        QVERIFY(toasts().isEmpty());
    }

    void signedOutNothingIsSent_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addRow("report") << int(SafetyEntry::report);
        QTest::addRow("block") << int(SafetyEntry::block);
    }

    // The sheets open for a signed-out user too, and the refusal comes on sending. It is worded as
    // "forbidden", though no request reaches the server.
    void signedOutNothingIsSent()
    {
        QFETCH(int, entry);
        start(reviewMenu, false);
        m_host->menu->choose(SafetyEntry(entry));
        if (SafetyEntry(entry) == SafetyEntry::report) {
            report(u"Спам"_s);
        } else {
            QTRY_VERIFY(sheetButton(u"Скрыть отзывы автора"_s));
            sheetButton(u"Скрыть отзывы автора"_s)->activate();
        }
        QTRY_COMPARE(toasts(), QStringList{platformErrorTextFull(CallError::refusal(u"forbidden"_s), true)});
        QTRY_VERIFY(m_s->f.store->isIdle());
        QVERIFY(m_s->f.sent("POST", "/v2/reports").isEmpty());
        QVERIFY(m_s->f.sent("POST", "/v2/blocks").isEmpty());
    }

    void oneReportAtATime()
    {
        start(reviewMenu);
        // The held reply keeps the report in flight until releaseHeld(), which gives the test a
        // stable moment in which to try a second one.
        m_s->f.server.on("POST", "/v2/reports").always(FakeReply::json(201, obj("{}")).held());
        m_host->menu->choose(SafetyEntry::report);
        report(u"Спам"_s);
        QTRY_COMPARE(m_s->f.server.heldCount(), 1);
        // While it runs the button takes no tap and a second choice starts nothing.
        QVERIFY(!m_s->tap(u"safetyMenu"_s));
        m_host->menu->choose(SafetyEntry::report);
        // One turn of the event loop, so that a sheet wrongly opened by the second choice would
        // have a chance to show before the check.
        QTest::qWait(0);
        QVERIFY(!sheet());
        m_s->f.server.releaseHeld();
        QTRY_COMPARE(toasts(), QStringList{u"Жалоба отправлена"_s});
        QTRY_VERIFY(!m_host->menu->isBusy());
        QCOMPARE(m_s->f.sent("POST", "/v2/reports").size(), 1);
        QVERIFY(m_s->tap(u"safetyMenu"_s));
    }

    void anAnswerAfterTheMenuIsGoneIsDropped()
    {
        start(reviewMenu);
        m_s->f.server.on("POST", "/v2/reports").always(FakeReply::json(201, obj("{}")).held());
        m_host->menu->choose(SafetyEntry::report);
        report(u"Спам"_s);
        QTRY_COMPARE(m_s->f.server.heldCount(), 1);
        // Deleted while its request is held. The store still has to finish the request and become
        // idle, with the receiver gone and no toast raised.
        delete m_host->menu;
        m_host->menu = nullptr;
        m_s->f.server.releaseHeld();
        QTRY_VERIFY(m_s->f.store->isIdle());
        QTest::qWait(0);
        QVERIFY(toasts().isEmpty());
    }

    // The language changes after the menu was built in Russian, so the tooltip "More" proves that
    // the menu took new settings before the sheet is opened from it.
    void englishTexts()
    {
        start(reviewMenu);
        m_s->f.store->setLanguage(false);
        QTRY_COMPARE(m_host->menu->toolTip(), u"More"_s);
        m_host->menu->choose(SafetyEntry::block);
        QTRY_COMPARE(sheetTitle(), u"Hide this author's reviews?"_s);
        QVERIFY(sheetButton(u"Hide this author's reviews"_s));
        sheetButton(u"Hide this author's reviews"_s)->activate();
        QTRY_COMPARE(toasts(), QStringList{u"Blocked"_s});
    }
};

QTEST_MAIN(TestSafetyMenu)
#include "test_safety_menu.moc"
