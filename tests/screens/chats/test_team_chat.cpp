#include "screens/chats/team_chat.h"

#include "kit/controls/ds_button.h"
#include "kit/controls/ds_field.h"
#include "screens/chats/chat_fixture.h"
#include "screens/common/platform_errors.h"
#include "support/ui_test_util.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;
using namespace chatfix;
using testutil::json;
using testutil::obj;

namespace {

constexpr const char* path = "/v2/organizations/org-1/team-messages";

QByteArray messages(int n)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(QJsonObject{{u"mine"_s, i % 2 == 0}, {u"name"_s, u"Анна"_s}, {u"text"_s, u"№"_s + QString::number(i)}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// The team chat alone on a frame, signed in as the place's director.
struct Team {
    ScreenFrame s;
    TeamChat* chat = nullptr;

    Team()
    {
        QVERIFY(s.load());
        s.f.signIn(chatfix::director);
    }

    void open() { chat = s.show(new TeamChat(*s.f.store, u"org-1"_s)); }
    int loads() const { return int(s.f.sent("GET", path).size()); }
    void type(const QString& text)
    {
        chat->field()->lineEdit()->selectAll();
        chat->field()->lineEdit()->insert(text);
    }
};

} // namespace

class TestTeamChat : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init() { resetKit(haptics); }

    // The first load follows the first frame; then one every 6 seconds, hidden too; an answer of
    // the same length changes nothing (an edit stays unseen until the count changes).
    void poll()
    {
        Team t;
        t.s.f.server.on("GET", path).reply(FakeReply::json(json(messages(2))));
        t.open();
        QVERIFY(t.s.find<QWidget>(u"teamEmpty"_s)->isVisible());
        QTRY_COMPARE(t.chat->messages().size(), 2);
        QCOMPARE(t.loads(), 1);
        QVERIFY(!t.s.find<QWidget>(u"teamEmpty"_s)->isVisible());
        t.s.f.server.on("GET", path).reply(FakeReply::json(json(R"([{"text":"правка"},{"text":"b"}])")));
        t.chat->hide();
        t.s.f.clock.advance(6000);
        QTRY_COMPARE(t.loads(), 2);
        QTRY_VERIFY(t.s.f.store->isIdle());
        QCOMPARE(t.chat->messages().first().text, u"№0"_s);
        t.s.f.server.on("GET", path).reply(FakeReply::json(json(messages(3))));
        t.s.f.clock.advance(6000);
        QTRY_COMPARE(t.chat->messages().size(), 3);
        // Failures keep the list.
        t.s.f.server.on("GET", path).reply(FakeReply::dropConnection());
        t.s.f.clock.advance(6000);
        QTRY_VERIFY(t.loads() >= 4);
        QTRY_VERIFY(t.s.f.store->isIdle());
        QCOMPARE(t.chat->messages().size(), 3);
        // The poll ends with the view.
        const int before = t.loads();
        delete t.chat;
        t.s.f.clock.advance(12000);
        QTest::qWait(20);
        QCOMPARE(t.loads(), before);
    }

    // A send clears the field at once; the list shows the message through the reload that follows.
    void send()
    {
        Team t;
        t.s.f.server.on("GET", path).reply(FakeReply::json(json("[]")));
        t.open();
        QTRY_COMPARE(t.loads(), 1);
        t.type(u"   "_s);
        t.chat->send();
        QCOMPARE(t.s.f.sent("POST", path).size(), 0); // blanks are never sent
        t.s.f.answer("POST", path, "201 {}");
        t.s.f.server.on("GET", path).reply(FakeReply::json(json(R"([{"mine":true,"text":"Завтра поставка"}])")));
        t.type(u"  Завтра поставка "_s);
        QVERIFY(t.s.tap(u"teamSend"_s));
        QCOMPARE(t.chat->field()->text(), QString());
        QTRY_COMPARE(t.chat->messages().size(), 1);
        QCOMPARE(t.s.f.sent("POST", path).first().json, json(R"({"text":"Завтра поставка"})"));
        QVERIFY(toasts(t.s).isEmpty());
    }

    // A failed post gives the text back, into an empty field only, with the toast; a failed
    // reload after a good post says nothing and gives nothing back.
    void sendFailures_data()
    {
        QTest::addColumn<QByteArray>("post");
        QTest::addColumn<bool>("reloadFails");
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::addColumn<QString>("fieldAfter");
        QTest::addColumn<bool>("toast");
        QTest::addRow("post fails") << QByteArray("drop") << false << QString() << u"Привет всем"_s << true;
        QTest::addRow("post fails, typed since") << QByteArray(R"(403 {"error":"forbidden"})") << false << u"Новое"_s
                                                 << u"Новое"_s << true;
        QTest::addRow("post goes, reload fails") << QByteArray("201 {}") << true << QString() << QString() << false;
    }
    void sendFailures()
    {
        QFETCH(QByteArray, post);
        QFETCH(bool, reloadFails);
        QFETCH(QString, typedMeanwhile);
        QFETCH(QString, fieldAfter);
        QFETCH(bool, toast);
        Team t;
        t.s.f.server.on("GET", path).reply(FakeReply::json(json("[]")));
        t.open();
        QTRY_COMPARE(t.loads(), 1);
        // A dropped connection may be tried again by the transport: every attempt is dropped.
        if (post == "drop")
            t.s.f.server.on("POST", path).always(FakeReply::dropConnection());
        else
            t.s.f.server.on("POST", path).reply(StoreFixture::scripted(post).held());
        if (reloadFails)
            t.s.f.server.on("GET", path).always(FakeReply::dropConnection());
        t.type(u"Привет всем"_s);
        t.chat->send();
        if (post != "drop") {
            QTRY_COMPARE(t.s.f.server.heldCount(), 1);
            if (!typedMeanwhile.isEmpty())
                t.type(typedMeanwhile);
            t.s.f.server.releaseHeld();
        }
        QTRY_VERIFY(t.s.f.store->isIdle());
        QCOMPARE(t.chat->field()->text(), fieldAfter);
        const QString expected = platformErrorTextFull(
            post == "drop" ? CallError::noConnection() : CallError::refusal(u"forbidden"_s), true);
        QCOMPARE(toasts(t.s), toast ? QStringList{expected} : QStringList{});
    }

    // A slow poll started before a send answers after the reload that followed it: the newer
    // list stays.
    void slowAnswerAfterNewer()
    {
        Team t;
        t.s.f.server.on("GET", path).reply(FakeReply::json(json(messages(1))));
        t.open();
        QTRY_COMPARE(t.chat->messages().size(), 1);
        t.s.f.server.on("GET", path).reply(FakeReply::json(json(messages(2))).held());
        t.s.f.clock.advance(6000);
        QTRY_COMPARE(t.s.f.server.heldCount(), 1);
        t.s.f.answer("POST", path, "201 {}");
        t.s.f.server.on("GET", path).reply(FakeReply::json(json(messages(3))));
        t.type(u"ещё"_s);
        t.chat->send();
        QTRY_COMPARE(t.chat->messages().size(), 3);
        t.s.f.server.releaseHeld();
        QTRY_VERIFY(t.s.f.store->isIdle());
        QCOMPARE(t.chat->messages().size(), 3);
    }

    // The view goes while a load is held: the late answer touches nothing.
    void answerAfterTheViewIsGone()
    {
        Team t;
        t.s.f.server.on("GET", path).reply(FakeReply::json(json(messages(2))).held());
        t.open();
        QTRY_COMPARE(t.s.f.server.heldCount(), 1);
        delete t.chat;
        t.s.f.server.releaseHeld();
        QTRY_VERIFY(t.s.f.store->isIdle());
    }
};

QTEST_MAIN(TestTeamChat)
#include "test_team_chat.moc"
