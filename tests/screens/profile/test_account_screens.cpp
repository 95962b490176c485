// The account screens against the fake server: business verification, profiles and workplaces,
// the master profile and portfolio, both review lists, notifications and blocked users.

#include "screens/profile/blocked_screen.h"
#include "screens/profile/business_verification_screen.h"
#include "screens/profile/notifications_screen.h"
#include "screens/profile/professional_profile_screen.h"
#include "screens/profile/reviews_screens.h"
#include "screens/profile/work_account_screen.h"

#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_picker.h"
#include "kit/controls/ds_stepper.h"
#include "kit/controls/text_action.h"
#include "kit/layout/ds_page.h"
#include "profile_test_util.h"
#include "support/fake_platform.h"
#include "support/ui_test_util.h"
#include "ui/platform/platform.h"

#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;
using namespace profiletest;
using testutil::obj;

namespace {

// open() signs in with this session. masterProfile() relies on its name: with no profile on the
// server, the display name field is expected to start as "Айгуль".
const char* const user = R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})";

// A signed-in director with the given platform profile.
bool open(ScreenFrame& s, const char* platform = R"({"workplaces":[]})")
{
    // Set before load(). The two ids matter later: myReviewEditAndDelete() lists a review for the
    // provider "gone", which matches neither p1 nor p3, and so expects an empty place name.
    s.f.state = obj(R"({"providers":[{"id":"p1","name":"Айсулуу"},{"id":"p3","name":"Эрлан"}]})");
    // QVERIFY returns without a value and cannot be used in a function that returns bool, so a
    // failure is handed back and each test wraps the call as QVERIFY(open(s)).
    if (!s.load())
        return false;
    // The reply is put in place before signing in, and it is a standing one because tests such as
    // invitationAnswers() make the screen ask for /v2/me again. Waiting for loadPlatformMe() means
    // a test starts with the platform profile already asked for, so request counts taken
    // afterwards have a firm base.
    s.f.server.on("GET", "/v2/me").always(FakeReply::json(obj(platform)));
    s.f.signIn(user);
    testutil::await(s.f.store->loadPlatformMe());
    return true;
}

// A scripted reply is the status followed by the body. The two requirements are opposites on
// purpose: the passport is required and has no document, the lease is optional and has d1. The
// upload button for the passport is therefore the one the test can tap, and the one for the lease
// must be absent.
const char* const organization = R"(200 {"name":"Айсулуу","verificationStatus":"draft",
  "verification":{"status":"draft","profileType":"legal_entity","fields":{"legalName":"ОсОО Айсулуу","taxId":"01"},
                  "requirements":[{"id":"passport","title":"Паспорт","required":true},
                                  {"id":"lease","title":"Аренда","required":false}],
                  "documents":[{"id":"d1","requirement":"lease","name":"lease.jpg"}]}})";

} // namespace

// Each test builds its own ScreenFrame, so server answers and recorded requests do not carry over
// between tests. The two members below are shared by all of them and are put back to a known state
// in init().
class TestAccountScreens : public QObject {
    Q_OBJECT

    RecordingHaptics haptics;
    // The platform is given the address of this member, so the object itself stays in place for
    // the whole run and init() assigns a fresh value to it instead of creating another picker.
    FakePhotoPicker picker;

private Q_SLOTS:
    void initTestCase() { setUpKit(&haptics); }
    void init()
    {
        // Qt Test runs init() before every test and before every data row. Replacing the picker
        // empties its record of calls, which is why a test may read picker.calls.first() or expect
        // exactly three calls without allowing for earlier tests.
        resetKit(haptics);
        picker = FakePhotoPicker();
        // The picked file is a PNG called doc.png, while verificationUpload() expects passport.jpg
        // with JPEG data. The name and format sent therefore come from the requirement and the
        // screen's own encoding, not from the file.
        picker.next = {{u"doc.png"_s, png()}};
        Platform::setPhotoPicker(&picker);
    }
    // Qt Test calls cleanup() even when a check in the test has failed, so the platform is not
    // left pointing at this object's picker after any test.
    void cleanup() { Platform::setPhotoPicker(nullptr); }

    // ---- business verification ----

    // An upload saves the form, posts the document and tries to send the application; only a
    // failed upload is an error, and only an accepted send says the application went.
    void verificationUpload_data()
    {
        QTest::addColumn<QByteArray>("uploadReply");
        QTest::addColumn<QByteArray>("submitReply");
        // Kept apart from "done" because a send can be made and still be refused: in the second
        // row submitSent is true and done is false.
        QTest::addColumn<bool>("submitSent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("done");
        QTest::addRow("the last document: sent for review") << QByteArray("201 {}") << QByteArray("204") << true
                                                              << QString() << true;
        QTest::addRow("documents still missing: the failed send is ignored")
            << QByteArray("201 {}") << QByteArray(R"(409 {"error":"documents_missing"})") << true << QString() << false;
        // The submit reply here is a success that should go unused. If the screen sent the
        // application after a refused upload, the send would succeed and the count of submit
        // requests would be 1 instead of 0.
        QTest::addRow("a refused upload is not sent on")
            << QByteArray(R"(413 {"error":"document_too_large"})") << QByteArray("204") << false << u"Файл больше 10 МБ."_s
            << false;
    }
    void verificationUpload()
    {
        QFETCH(QByteArray, uploadReply);
        QFETCH(QByteArray, submitReply);
        QFETCH(bool, submitSent);
        QFETCH(QString, error);
        QFETCH(bool, done);
        ScreenFrame s;
        QVERIFY(open(s));
        // The id "o/1" contains a slash, so it must reach the server as o%2F1. Unescaped it would
        // split into two path segments and match none of these four routes.
        s.f.answer("GET", "/v2/organizations/o%2F1", organization);
        s.f.answer("PUT", "/v2/organizations/o%2F1/verification", "204");
        s.f.answer("POST", "/v2/organizations/o%2F1/verification/documents", uploadReply);
        s.f.answer("POST", "/v2/organizations/o%2F1/verification/submit", submitReply);
        auto* screen = s.show(new BusinessVerificationScreen(*s.f.store, u"o/1"_s));
        QTRY_VERIFY(screen->organization());
        // A requirement with a document offers no upload, optional or not.
        QVERIFY(!s.find<QWidget>(u"upload_lease"_s));
        // Counted before the tap, so that synchronisations made while opening are left out and the
        // last check looks at the difference alone.
        const int passes = int(s.f.sent("GET", "/state").size());
        QVERIFY(s.tap(u"upload_passport"_s));
        // The wait for the POST comes first because isBusy() by itself could be false simply since
        // the work has not begun. Once the document has been posted, not being busy means that the
        // whole chain of save, upload and send has ended.
        QTRY_VERIFY(!s.f.sent("POST", "/v2/organizations/o%2F1/verification/documents").isEmpty());
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(picker.calls.first().maxSide, 2400.0);
        // The form was not touched, so the save repeats what the server gave: the profile type and
        // both fields, and nothing about requirements or documents.
        QCOMPARE(bodies(s.f, "PUT", "/v2/organizations/o%2F1/verification"),
                 QList<QJsonValue>{obj(R"({"profileType":"legal_entity","fields":{"legalName":"ОсОО Айсулуу","taxId":"01"}})")});
        const QJsonObject doc = s.f.sent("POST", "/v2/organizations/o%2F1/verification/documents").first().json.toObject();
        QCOMPARE(doc.value("requirement"_L1).toString(), u"passport"_s);
        QCOMPARE(doc.value("name"_L1).toString(), u"passport.jpg"_s);
        QVERIFY(doc.value("data"_L1).toString().startsWith(u"data:image/jpeg;base64,"_s));
        // The row decides the count: 1 for the first two rows, where the upload was accepted, and
        // 0 for the refused one.
        QCOMPARE(s.f.sent("POST", "/v2/organizations/o%2F1/verification/submit").size(), submitSent ? 1 : 0);
        QCOMPARE(screen->errorText(), error);
        QCOMPARE(screen->doneText().isEmpty(), !done);
        // A reload follows only an accepted upload; a sent application brings a synchronisation.
        QCOMPARE(s.f.sent("GET", "/v2/organizations/o%2F1").size(), error.isEmpty() ? 2 : 1);
        QTRY_COMPARE(int(s.f.sent("GET", "/state").size()), passes + (done ? 1 : 0));
    }

    void verificationForm()
    {
        // The save is answered with a held reply, which freezes the screen in the middle of
        // saving. That gives the test time to look at the disabled controls and to change what the
        // following reload will return.
        ScreenFrame s;
        QVERIFY(open(s));
        s.f.answer("GET", "/v2/organizations/o1", R"(200 {"name":"Айсулуу"})");
        s.f.server.on("PUT", "/v2/organizations/o1/verification").reply(FakeReply::empty(204).held());
        auto* screen = s.show(new BusinessVerificationScreen(*s.f.store, u"o1"_s));
        QTRY_VERIFY(screen->organization());
        // No application yet: editable, no requirement cards, and no send until a kind is chosen.
        QVERIFY(screen->isEditable());
        QVERIFY(!s.button(u"submitApplication"_s)->isInteractive());
        QVERIFY(s.button(u"saveApplication"_s)->isInteractive());
        // The trailing space is deliberate. It is expected both in the saved body and in the field
        // afterwards, so this form passes on typed text without trimming, unlike the master
        // profile, where " Бишкек " is sent as "Бишкек".
        s.type(u"legalName"_s, u"ИП Касымова "_s);
        auto* type = s.find<DSPickerField<QString>>(u"profileType"_s);
        type->openPopup();
        QTRY_VERIFY(type->isPopupOpen());
        // The third option is the one whose choice is saved as "independent_master" in the body
        // checked below.
        type->popup()->options().at(2)->activate();
        // The choice saves the whole form at once, and nothing can be changed while it is saved.
        QTRY_COMPARE(s.f.server.heldCount(), 1);
        QVERIFY(screen->isBusy());
        QVERIFY(!type->isInteractive());
        QVERIFY(!s.button(u"saveApplication"_s)->isInteractive());
        QVERIFY(!s.button(u"submitApplication"_s)->isInteractive());
        // The reload brings other texts: what was typed stays.
        s.f.answer("GET", "/v2/organizations/o1", R"(200 {"name":"Айсулуу","verification":{"status":"draft",
            "profileType":"independent_master","fields":{"legalName":"Другое","taxId":"777"}}})");
        // The new GET answer has to be in place before this release, because the reload starts as
        // soon as the save is answered.
        s.f.server.releaseHeld();
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(bodies(s.f, "PUT", "/v2/organizations/o1/verification"),
                 QList<QJsonValue>{obj(R"({"profileType":"independent_master","fields":{"legalName":"ИП Касымова ","taxId":""}})")});
        // Only legalName was typed into, so it keeps its text against the server's "Другое". The
        // tax id was left alone, so it takes the server's 777 although the save had just sent it
        // empty.
        QCOMPARE(s.field(u"legalName"_s)->text(), u"ИП Касымова "_s);
        QCOMPARE(s.field(u"taxId"_s)->text(), u"777"_s);
        QVERIFY(s.button(u"submitApplication"_s)->isInteractive());
    }

    void verificationStates_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Whether the form is shown at all, as opposed to whether it can be edited: under review
        // it is shown and locked, once approved it is hidden.
        QTest::addColumn<bool>("application");
        QTest::addColumn<bool>("editable");
        QTest::addRow("under review: read-only")
            << QByteArray(R"(200 {"name":"А","verificationStatus":"pending_review","verification":{"status":"pending_review",
                 "requirements":[{"id":"passport","title":"Паспорт","required":true}],
                 "documents":[{"id":"d1","requirement":"passport","name":"p.jpg"}]}})")
            << true << false;
        QTest::addRow("approved: no application")
            << QByteArray(R"(200 {"name":"А","verificationStatus":"approved","verification":{"status":"approved"}})") << false
            << false;
    }
    void verificationStates()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, application);
        QFETCH(bool, editable);
        ScreenFrame s;
        QVERIFY(open(s));
        s.f.answer("GET", "/v2/organizations/o1", reply);
        auto* screen = s.show(new BusinessVerificationScreen(*s.f.store, u"o1"_s));
        QTRY_VERIFY(screen->organization());
        QCOMPARE(screen->isEditable(), editable);
        // isVisibleTo(screen) asks whether the field would show if the screen did, so the answer
        // does not depend on the state of the window around it. In the approved row the field
        // still exists and is merely hidden, which is why it can be looked up in both rows.
        QCOMPARE(s.field(u"legalName"_s)->isVisibleTo(screen), application);
        QVERIFY(!s.field(u"legalName"_s)->isEnabled());
        QVERIFY(!s.button(u"submitApplication"_s)->isVisibleTo(screen));
        // The first row has document d1 for the passport, so a delete button would have something
        // to act on; it is missing because the application is under review.
        QVERIFY(!s.find<QWidget>(u"deleteDocument_d1"_s));
        QVERIFY(!s.find<QWidget>(u"upload_passport"_s));
    }

    // ---- profiles and workplaces ----

    void invitationAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addRow("accepted") << QByteArray("204") << QString();
        QTest::addRow("expired") << QByteArray(R"(409 {"error":"invitation_expired"})")
                                 << u"Срок приглашения истёк. Попросите прислать новое."_s;
        // "drop" stands in place of a status and leaves the request without an answer, which the
        // screen must report as a lost connection and not as a refusal.
        QTest::addRow("no connection") << QByteArray("drop")
                                       << u"Нет связи с сервером. Это доступно только при подключении к серверу Ulvo."_s;
    }
    void invitationAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        ScreenFrame s;
        QVERIFY(open(s, R"({"workplaces":[],"invitations":[{"id":"i/1","organizationName":"Нур","role":"manager",
                             "branchNames":["Центр"]}]})"));
        s.f.answer("POST", "/v2/invitations/i%2F1/accept", reply);
        // open() has already asked for the profile, so the count does not start at zero. The
        // screen's own request is measured as one more than this.
        const int before = int(s.f.sent("GET", "/v2/me").size());
        auto* screen = s.show(new WorkAccountScreen(*s.f.store));
        // After the first frame the screen asks for the platform profile again.
        QTRY_COMPARE(int(s.f.sent("GET", "/v2/me").size()), before + 1);
        // The screen's own profile request must be over before the answer is tapped, or it could
        // be mistaken for the refresh that an accepted invitation brings.
        QTRY_VERIFY(s.f.store->isIdle());
        const int profiles = before + 1;
        QVERIFY(s.tap(u"accept_i/1"_s));
        QVERIFY(screen->isBusy());
        // One answer at a time.
        QVERIFY(!s.tap(u"decline_i/1"_s));
        QTRY_VERIFY(!screen->isBusy());
        // Accepting sends an empty JSON object, not an empty body; unblock() checks the opposite
        // for its DELETE.
        QCOMPARE(s.f.sent("POST", "/v2/invitations/i%2F1/accept").first().json, QJsonValue(QJsonObject()));
        QCOMPARE(screen->errorText(), error);
        // Only an accepted answer refreshes the access.
        QTRY_VERIFY(s.f.store->isIdle());
        // After success the test asks for more than the earlier count, without fixing how many
        // requests a refresh takes. After a failure the count must be exactly the same. The wait
        // for an idle store above gives a wrong refresh time to show up.
        if (error.isEmpty())
            QVERIFY(int(s.f.sent("GET", "/v2/me").size()) > profiles);
        else
            QCOMPARE(int(s.f.sent("GET", "/v2/me").size()), profiles);
    }

    // Ids that come as numbers aim where the store would aim them: by their digits.
    void numericIds()
    {
        ScreenFrame s;
        // Seven digits are needed for this test to bite. QString::number() on a double keeps six
        // significant digits by default, so 1234567 would turn into 1.23457e+06 and both the
        // button name and the request path would be wrong.
        QVERIFY(open(s, R"({"invitations":[{"id":1234567,"organizationName":"Нур","role":"staff"}],
                             "workplaces":[{"organizationId":7654321,"name":"Нур","role":"staff"},
                                           {"organizationId":"o1","name":"Айсулуу","role":"owner","current":true}]})"));
        s.f.answer("POST", "/v2/invitations/1234567/accept", "204");
        s.f.answer("POST", "/v2/me/workplace", "204");
        auto* screen = s.show(new WorkAccountScreen(*s.f.store));
        QTRY_VERIFY(s.f.store->isIdle());
        QVERIFY(s.tap(u"accept_1234567"_s));
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(s.f.sent("POST", "/v2/invitations/1234567/accept").size(), 1);
        // An accepted invitation refreshes the profile from which the workplaces are shown, so the
        // switch is tapped after that has settled.
        QTRY_VERIFY(s.f.store->isIdle());
        QVERIFY(s.tap(u"switch_7654321"_s));
        QTRY_VERIFY(!screen->isBusy());
        // The id arrived as the number 7654321 and is sent back as a string with the same digits.
        QCOMPARE(s.f.sent("POST", "/v2/me/workplace").first().json, QJsonValue(obj(R"({"organizationId":"7654321"})")));
        QTRY_VERIFY(s.f.store->isIdle());
    }

    void profileDeletion_data()
    {
        QTest::addColumn<QByteArray>("preview");
        QTest::addColumn<QByteArray>("codeReply");
        QTest::addColumn<QString>("typed"); // "-": no code sheet expected
        QTest::addColumn<QString>("sentCode"); // "-": nothing deleted
        QTest::addColumn<QString>("toast");
        QTest::addRow("visits ahead block it")
            << QByteArray(R"(200 {"futureBookings":3,"blockers":["has_future_bookings"]})") << QByteArray("200 {}") << u"-"_s
            << u"-"_s << u"Впереди записи клиентов: 3. Завершите или отмените их."_s;
        // The code is typed with a leading space and must be sent without it. The preview's 14
        // restore days come back in the final toast.
        QTest::addRow("with the e-mailed code") << QByteArray(R"(200 {"restoreDays":14})") << QByteArray("200 {}")
                                                << u" 4321"_s << u"4321"_s
                                                << u"Удалено. Восстановить можно в течение 14 дней."_s;
        // The number decides the form of the Russian word: 1 gives "дня", where 14 and 30 give
        // "дней".
        QTest::addRow("a day left") << QByteArray(R"(200 {"restoreDays":1})") << QByteArray("200 {}") << u"5"_s
                                    << u"5"_s << u"Удалено. Восстановить можно в течение 1 дня."_s;
        // An empty sentCode differs from "-": the deletion is sent, with the body {"code":""}. The
        // preview names no restore period, so the toast falls back to 30 days.
        QTest::addRow("no e-mail: no code") << QByteArray("200 {}") << QByteArray(R"(409 {"error":"no_email"})") << u"-"_s
                                            << QString() << u"Удалено. Восстановить можно в течение 30 дней."_s;
        // Contrast with the row above: the server saying that there is no e-mail lets the deletion
        // go on without a code, while no answer at all stops it before anything is deleted.
        QTest::addRow("no code and no answer") << QByteArray("200 {}") << QByteArray("drop") << u"-"_s << u"-"_s
                                               << u"Проверьте интернет и попробуйте снова."_s;
    }
    void profileDeletion()
    {
        QFETCH(QByteArray, preview);
        QFETCH(QByteArray, codeReply);
        QFETCH(QString, typed);
        QFETCH(QString, sentCode);
        QFETCH(QString, toast);
        ScreenFrame s;
        QVERIFY(open(s, R"({"workplaces":[],"profiles":[{"id":"m1","type":"master","status":"approved"}]})"));
        // Holding the preview keeps the deletion at its first step, so the test can see
        // isDeleting() and a refused second tap before any sheet is open.
        s.f.server.on("GET", "/v2/me/profiles/master/m1/deletion").reply(StoreFixture::scripted(preview).held());
        s.f.answer("POST", "/auth/request-code", codeReply);
        s.f.answer("POST", "/v2/me/profiles/master/m1/delete", "204");
        auto* screen = s.show(new WorkAccountScreen(*s.f.store));
        QVERIFY(s.tap(u"deleteProfile_master_m1"_s));
        // From the first step on, a second tap starts nothing.
        QTRY_COMPARE(s.f.server.heldCount(), 1);
        QVERIFY(screen->isDeleting());
        QVERIFY(!s.tap(u"deleteProfile_master_m1"_s));
        s.f.server.releaseHeld();
        // The blocked row is recognised by the start of its toast. It ends after the preview with
        // no sheet to answer; the other rows go on to the confirmation.
        if (toast.startsWith(u"Впереди"_s)) {
            QTRY_VERIFY(!screen->isDeleting());
        } else {
            QTRY_COMPARE(sheetTitle(s), u"Удалить профиль?"_s);
            QVERIFY(press(s, u"Удалить"_s));
            if (typed != u"-") {
                // Both sheets have a button labelled "Удалить", and press() takes whichever sheet
                // is open. Waiting for the second title makes sure the code is typed into the code
                // sheet and not looked for in the confirmation.
                QTRY_COMPARE(sheetTitle(s), u"Код подтверждения"_s);
                typeInSheet(s, u"deletionCode"_s, typed);
                QVERIFY(press(s, u"Удалить"_s));
            }
            QTRY_VERIFY(!screen->isDeleting());
        }
        // One preview request proves that the second tap did nothing at all, rather than starting
        // a deletion that was dropped later.
        QCOMPARE(s.f.sent("GET", "/v2/me/profiles/master/m1/deletion").size(), 1);
        const QList<QJsonValue> sent = bodies(s.f, "POST", "/v2/me/profiles/master/m1/delete");
        if (sentCode == u"-")
            QVERIFY(sent.isEmpty());
        else
            QCOMPARE(sent, (QList<QJsonValue>{QJsonObject{{u"code"_s, sentCode}}}));
        // The whole list is compared, so exactly one toast may appear, with no extra one from an
        // earlier step.
        QTRY_COMPARE(toasts(s), QStringList{toast});
    }

    // ---- the master profile ----

    void masterProfile()
    {
        ScreenFrame s;
        QVERIFY(open(s));
        // A 204 has no body and stands for an account without a master profile. It is replaced
        // further down, before the profile is sent, so that the reload finds a pending one.
        s.f.answer("GET", "/v2/me/professional", "204");
        s.f.answer("POST", "/v2/me/professional/submit", "204");
        auto* screen = s.show(new ProfessionalProfileScreen(*s.f.store));
        QTRY_VERIFY(!s.f.sent("GET", "/v2/me/professional").isEmpty());
        // No profile yet: a draft under the account's name, with both buttons.
        QTRY_COMPARE(s.field(u"displayName"_s)->text(), u"Айгуль"_s);
        QCOMPARE(screen->status(), u"draft"_s);
        QVERIFY(s.button(u"sendForCheck"_s)->isVisibleTo(screen));
        QCOMPARE(s.button(u"saveProfile"_s)->label(), u"Сохранить черновик"_s);
        // The checks, first failure wins; nothing is sent.
        s.type(u"displayName"_s, u" "_s);
        // The tap succeeds even though the name is blank: the button stays active and the check
        // runs after the tap, showing its message instead of sending.
        QVERIFY(s.tap(u"saveProfile"_s));
        QTRY_COMPARE(screen->errorText(), u"Введите имя для клиентов."_s);
        s.type(u"displayName"_s, u"Айгуль Т."_s);
        s.type(u"categories"_s, u" , ,"_s);
        // " , ," consists of blank parts alone, so after splitting and trimming no category is
        // left and the check fails as if the field were empty.
        QVERIFY(s.tap(u"sendForCheck"_s));
        QTRY_COMPARE(screen->errorText(), u"Укажите хотя бы одну специализацию."_s);
        s.type(u"categories"_s, u"Стрижка, окрашивание"_s);
        QVERIFY(s.tap(u"sendForCheck"_s));
        QTRY_COMPARE(screen->errorText(), u"Укажите город."_s);
        QVERIFY(s.f.sent("POST", "/v2/me/professional/submit").isEmpty());
        // Sent for a check: the toast, the reload, and a pending profile offers only Save.
        s.type(u"city"_s, u" Бишкек "_s);
        s.f.answer("GET", "/v2/me/professional", R"(200 {"displayName":"Айгуль Т.","status":"pending"})");
        QVERIFY(s.tap(u"sendForCheck"_s));
        QTRY_COMPARE(screen->status(), u"pending"_s);
        // The body shows how the fields are prepared: "Стрижка, окрашивание" becomes a list of two
        // trimmed items, the city loses its outer spaces, and the untouched bio is still sent as
        // an empty string.
        QCOMPARE(bodies(s.f, "POST", "/v2/me/professional/submit"),
                 QList<QJsonValue>{obj(R"({"displayName":"Айгуль Т.","bio":"","categories":["Стрижка","окрашивание"],"city":"Бишкек"})")});
        QCOMPARE(screen->errorText(), QString());
        QTRY_VERIFY(toasts(s).contains(u"Профиль отправлен на проверку"_s));
        QVERIFY(!s.button(u"sendForCheck"_s)->isVisibleTo(screen));
        QCOMPARE(s.button(u"saveProfile"_s)->label(), u"Сохранить"_s);
    }

    // A work carries the client's consent only while a client is in the photo, and the consent is
    // asked again for the next work.
    void portfolioConsent()
    {
        ScreenFrame s;
        QVERIFY(open(s));
        // The one work is hidden from others by its flag, yet it must count in portfolio() and
        // keep its delete button.
        s.f.answer("GET", "/v2/me/professional", R"(200 {"status":"approved","portfolio":[{"id":"w1","url":"","hidden":true}]})");
        s.f.answer("POST", "/v2/me/portfolio", "201 {}");
        auto* screen = s.show(new ProfessionalProfileScreen(*s.f.store));
        QTRY_COMPARE(screen->portfolio().size(), 1);
        QVERIFY(s.find<QWidget>(u"deleteWork_w1"_s));
        QVERIFY(!s.find<DSToggleRow>(u"clientConsent"_s)->isVisibleTo(screen));
        s.find<DSToggleRow>(u"showsClient"_s)->activate();
        QVERIFY(s.find<DSToggleRow>(u"clientConsent"_s)->isVisibleTo(screen));
        s.find<DSToggleRow>(u"clientConsent"_s)->activate();
        s.type(u"caption"_s, u"Каре"_s);
        QVERIFY(s.tap(u"addWork"_s));
        QTRY_COMPARE(s.f.sent("POST", "/v2/me/portfolio").size(), 1);
        QTRY_VERIFY(!screen->isBusy());
        // Portfolio pictures are asked for with a longest side of 1600, against 2400 for
        // verification documents.
        QCOMPARE(picker.calls.first().maxSide, 1600.0);
        QJsonObject body = s.f.sent("POST", "/v2/me/portfolio").first().json.toObject();
        QCOMPARE(body.value("caption"_L1).toString(), u"Каре"_s);
        QVERIFY(body.value("showsClient"_L1).toBool());
        QVERIFY(body.value("clientConsent"_L1).toBool());
        // After a successful upload the caption is cleared and the consent withdrawn, but the
        // client toggle stays on, so the next work of the same kind needs a new consent before it
        // can carry one.
        QCOMPARE(s.field(u"caption"_s)->text(), QString());
        QVERIFY(screen->clientInPhoto());
        QVERIFY(!screen->clientAgreed());
        // Consent given, then the client toggle off: the consent stays shown as given but is not sent.
        s.find<DSToggleRow>(u"clientConsent"_s)->activate();
        s.find<DSToggleRow>(u"showsClient"_s)->activate();
        QVERIFY(!s.find<DSToggleRow>(u"clientConsent"_s)->isVisibleTo(screen));
        QVERIFY(screen->clientAgreed());
        picker.next = {{u"b.png"_s, png()}};
        QVERIFY(s.tap(u"addWork"_s));
        QTRY_COMPARE(s.f.sent("POST", "/v2/me/portfolio").size(), 2);
        // clientAgreed() is still true at this point, so the false consent in the body shows that
        // the request combines both toggles instead of copying the second.
        body = s.f.sent("POST", "/v2/me/portfolio").last().json.toObject();
        QVERIFY(!body.value("showsClient"_L1).toBool());
        QVERIFY(!body.value("clientConsent"_L1).toBool());
        // Nothing picked: nothing sent.
        QTRY_VERIFY(!screen->isBusy());
        picker.next = {};
        QVERIFY(s.tap(u"addWork"_s));
        // A request that must not happen cannot be waited for. The test waits for the third call
        // to the picker, then for an idle store, and only then checks that the count is still 2.
        QTRY_COMPARE(picker.calls.size(), 3);
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.sent("POST", "/v2/me/portfolio").size(), 2);
    }

    // ---- reviews ----

    void myReviewEditAndDelete()
    {
        ScreenFrame s;
        QVERIFY(open(s));
        // The first review has 0 stars, below the picker's range, and an id with a slash, which
        // must appear as r%2F1 in the paths. The second belongs to a place missing from the store
        // and has no comment.
        s.f.answer("GET", "/v2/me/reviews",
                   R"(200 [{"id":"r/1","providerId":"p1","stars":0,"comment":"Было","anonymous":false,"status":"hidden"},
                           {"id":"r2","providerId":"gone","stars":4}])");
        auto* screen = s.show(new MyReviewsScreen(*s.f.store));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->reviews().size(), 2);
        // A place the store does not know: an empty name, the score and the buttons still there.
        QCOMPARE(s.find<QWidget>(u"review_r2"_s)->findChild<DSText*>(u"placeName"_s)->plain(), QString());
        QVERIFY(s.find<DSButton>(u"edit_r2"_s));
        // Dismissing the sheet sends nothing, even after the stars moved.
        QVERIFY(s.tap(u"edit_r/1"_s));
        // The condition is evaluated again and again while waiting, and sheet() returns nullptr
        // until the sheet opens, so the pointer is tested before it is used.
        QTRY_VERIFY(sheet(s) && sheet(s)->findChild<DSStarPicker*>(u"editStars"_s));
        auto* stars = sheet(s)->findChild<DSStarPicker*>(u"editStars"_s);
        // A score out of the picker's range starts within it.
        QCOMPARE(stars->stars(), 1);
        sheet(s)->done(BottomSheet::Dismissed);
        QTRY_VERIFY(!sheet(s));
        QVERIFY(s.f.sent("PATCH", "/v2/ratings/r%2F1").isEmpty());
        // Saved: the trimmed text, the new score, the sync, the toast and the reload.
        s.f.answer("PATCH", "/v2/ratings/r%2F1", "200 {}");
        QVERIFY(s.tap(u"edit_r/1"_s));
        QTRY_VERIFY(sheet(s) && sheet(s)->findChild<DSStarPicker*>(u"editStars"_s));
        // The picker starts at 1, since the stored 0 is raised into its range. One step up gives
        // the 2 expected in the request below.
        sheet(s)->findChild<DSStarPicker*>(u"editStars"_s)->doAccessibleAction(QAccessibleActionInterface::increaseAction());
        sheet(s)->findChild<DSToggleRow*>(u"editAnonymous"_s)->activate();
        QPlainTextEdit* text = sheet(s)->findChild<DSField*>(u"editComment"_s)->textEdit();
        text->setPlainText(u"  Стало лучше \n"_s);
        QVERIFY(press(s, u"Сохранить"_s));
        QTRY_VERIFY(toasts(s).contains(u"Отзыв сохранён"_s));
        QCOMPARE(bodies(s.f, "PATCH", "/v2/ratings/r%2F1"),
                 QList<QJsonValue>{obj(R"({"stars":2,"comment":"Стало лучше","anonymous":true})")});
        QTRY_COMPARE(s.f.sent("GET", "/v2/me/reviews").size(), 2);
        // A refused deletion: its text stays through the reload that follows.
        s.f.answer("DELETE", "/v2/ratings/r2", R"(403 {"error":"forbidden"})");
        QVERIFY(s.tap(u"delete_r2"_s));
        QTRY_COMPARE(sheetTitle(s), u"Удалить отзыв?"_s);
        QVERIFY(press(s, u"Удалить"_s));
        // The first load, the reload after the save and this one make three: the list is read
        // again even though the deletion was refused.
        QTRY_COMPARE(s.f.sent("GET", "/v2/me/reviews").size(), 3);
        // The error is checked after the store has gone idle, so that a reload wiping the message
        // would be caught.
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(screen->errorText(), u"Недостаточно прав."_s);
        QCOMPARE(s.f.sent("DELETE", "/v2/ratings/r2").first().json, QJsonValue(QJsonObject()));
        // A later success clears it.
        s.f.answer("DELETE", "/v2/ratings/r2", "204");
        // The list without r2 must be ready before the deletion is confirmed, because the reload
        // follows it straight away.
        s.f.answer("GET", "/v2/me/reviews", R"(200 [{"id":"r/1","providerId":"p1","stars":2}])");
        QVERIFY(s.tap(u"delete_r2"_s));
        QTRY_VERIFY(sheet(s));
        QVERIFY(press(s, u"Удалить"_s));
        QTRY_COMPARE(screen->reviews().size(), 1);
        QCOMPARE(screen->errorText(), QString());
        QTRY_VERIFY(toasts(s).contains(u"Отзыв удалён"_s));
    }

    void workReviews()
    {
        ScreenFrame s;
        QVERIFY(open(s));
        s.f.answer("GET", "/v2/work/reviews", R"(200 {"summary":{"count":2,"mineCount":1,"average":4.5,"mineAverage":5},
            "reviews":[{"clientName":"Азамат","stars":5,"mine":true},{"clientName":"Бермет","stars":4,"comment":"Ок"},
                       {"clientName":"Ким","stars":5,"createdAt":1741082400}]})");
        auto* screen = s.show(new WorkReviewsScreen(*s.f.store));
        QTRY_VERIFY(screen->reply());
        // A time that is not text leaves its card without a date; the rest stand.
        QCOMPARE(screen->list()->count(), 3);
        QVERIFY(screen->list()->delegate()->accessibleText(2).contains(u"—"_s));
        s.f.answer("GET", "/v2/work/reviews", R"(200 {"summary":{"count":2,"mineCount":1,"average":4.5,"mineAverage":5},
            "reviews":[{"clientName":"Азамат","stars":5,"mine":true},{"clientName":"Бермет","stars":4,"comment":"Ок"}]})");
        // Loading directly and waiting for the end replaces the three reviews by two, so the
        // checks below can run without polling.
        testutil::await(screen->load());
        QVERIFY(s.find<QWidget>(u"summary"_s)->isVisibleTo(screen));
        // Averages are shown with a decimal comma and one decimal place: 4.5 becomes "4,5" and the
        // whole number 5 becomes "5,0". The 1 after the dot is mineCount.
        QCOMPARE(s.find<DSText>(u"average"_s)->plain(), u"4,5"_s);
        QCOMPARE(s.find<DSText>(u"aboutMe"_s)->plain(), u"Обо мне: 5,0 · 1"_s);
        QCOMPARE(screen->list()->count(), 2);
        QVERIFY(screen->list()->delegate()->accessibleText(0).contains(u"Без текста, только оценка."_s));
        auto* filter = s.find<DSToggleRow>(u"onlyMine"_s);
        QVERIFY(filter->isVisibleTo(screen));
        filter->activate();
        // Of the two reviews only the first has "mine": true, so a missing flag counts as not
        // mine.
        QCOMPARE(screen->shownReviews().size(), 1);
        QCOMPARE(screen->shownReviews().first().clientName, u"Азамат"_s);
        // The pull-down asks again; nothing about the work yet: no summary, no filter, the card.
        s.f.answer("GET", "/v2/work/reviews", R"(200 {"summary":{"count":0},"reviews":[]})");
        screen->list()->refresh();
        QTRY_VERIFY(!screen->list()->isRefreshing());
        // Three requests so far: the screen's first load, the direct load() and this pull-down.
        QCOMPARE(s.f.sent("GET", "/v2/work/reviews").size(), 3);
        QVERIFY(!s.find<QWidget>(u"summary"_s)->isVisibleTo(screen));
        // The filter was switched on above and is now hidden, since the summary reports no
        // reviews.
        QVERIFY(!filter->isVisibleTo(screen));
        QVERIFY(s.find<QWidget>(u"noReviews"_s)->isVisibleTo(screen));
        // A reply of the wrong shape is a failed load: the old one stays under the error.
        s.f.answer("GET", "/v2/work/reviews", "200 []");
        testutil::await(screen->load());
        QVERIFY(screen->reply());
        QCOMPARE(screen->errorText(), u"Нет связи с сервером. Это доступно только при подключении к серверу Ulvo."_s);
    }

    // A load answered after a later one has landed is dropped: the newer list stays.
    void olderLoadNeverLandsLast()
    {
        // Each screen's first load is held; a second one answers at once, then the first comes.
        {
            ScreenFrame s;
            QVERIFY(open(s));
            s.f.server.on("GET", "/v2/work/reviews")
                .reply(FakeReply::json(obj(R"({"summary":{"count":1},"reviews":[{"clientName":"Старый","stars":3}]})"))
                           .held());
            auto* work = s.show(new WorkReviewsScreen(*s.f.store));
            // The first request must already have taken the held reply before the answer is
            // changed, otherwise it would receive the newer list and there would be nothing out of
            // order to test.
            QTRY_COMPARE(s.f.server.heldCount(), 1);
            s.f.answer("GET", "/v2/work/reviews", R"(200 {"summary":{"count":0},"reviews":[]})");
            testutil::await(work->load());
            // Released only after the second load has fully landed, which makes the older reply
            // arrive last.
            s.f.server.releaseHeld();
            QTRY_VERIFY(s.f.store->isIdle());
            // One more round of events after the store goes idle lets a late reply reach the
            // screen. Without it the check could pass before the old list had a chance to
            // overwrite the new one.
            QCoreApplication::processEvents();
            QVERIFY(work->reply());
            QCOMPARE(work->reply()->reviews.size(), 0);
        }
        {
            ScreenFrame s;
            QVERIFY(open(s));
            // The same order of steps as above, here with a plain JSON array as the held reply.
            s.f.server.on("GET", "/v2/me/reviews")
                .reply(FakeReply::json(testutil::json(R"([{"id":"old","providerId":"p1","stars":2}])")).held());
            auto* mine = s.show(new MyReviewsScreen(*s.f.store));
            QTRY_COMPARE(s.f.server.heldCount(), 1);
            s.f.answer("GET", "/v2/me/reviews", "200 []");
            testutil::await(mine->load());
            s.f.server.releaseHeld();
            QTRY_VERIFY(s.f.store->isIdle());
            QCoreApplication::processEvents();
            QVERIFY(mine->reviews().isEmpty());
        }
        {
            ScreenFrame s;
            QVERIFY(open(s));
            s.f.server.on("GET", "/v2/blocks").reply(FakeReply::json(testutil::json(R"([{"id":"old"}])")).held());
            auto* blocked = s.show(new BlockedScreen(*s.f.store));
            QTRY_COMPARE(s.f.server.heldCount(), 1);
            s.f.answer("GET", "/v2/blocks", "200 []");
            testutil::await(blocked->load());
            s.f.server.releaseHeld();
            QTRY_VERIFY(s.f.store->isIdle());
            QCoreApplication::processEvents();
            // blocks() tells "not loaded" from "loaded and empty", so both are checked: first that
            // there is a list, then that it has nothing in it.
            QVERIFY(blocked->blocks());
            QVERIFY(blocked->blocks()->isEmpty());
        }
    }

    // ---- notifications and blocked users ----

    void notifications()
    {
        ScreenFrame s;
        QVERIFY(open(s));
        auto* screen = s.show(new NotificationsScreen(*s.f.store));
        // Taken right after show(), before the event loop has run, so the request made after the
        // first frame is not yet counted.
        const int before = int(s.f.sent("GET", "/v2/me/notices").size());
        // After the first frame the notices are asked for; none is the empty state.
        QTRY_COMPARE(int(s.f.sent("GET", "/v2/me/notices").size()), before + 1);
        // A refresh during that load would join it: let it end first (this asks again if it has ended).
        testutil::await(s.f.store->loadNotices());
        // Counted again after the wait, since loadNotices() may have joined the running load or
        // made a request of its own.
        const int asked = int(s.f.sent("GET", "/v2/me/notices").size());
        s.f.answer("GET", "/v2/me/notices", R"(200 [{"id":"n1","kind":"canceled","title":"Отменено","text":"Визит отменён",
                                                   "at":"2025-03-04T06:00:00Z"},{"id":"n2","kind":"other","title":"Инфо"}])");
        screen->page()->refresh();
        QTRY_VERIFY(!screen->page()->isRefreshing());
        QCOMPARE(int(s.f.sent("GET", "/v2/me/notices").size()), asked + 1);
        QVERIFY(s.find<QWidget>(u"notice_n1"_s));
        QVERIFY(s.find<QWidget>(u"notice_n2"_s));
        // The icon is chosen from the kind alone. "canceled" and "move" have their own, and
        // "other" gets the general calendar icon.
        QCOMPARE(NotificationsScreen::iconOf(u"canceled"_s), u"event_busy"_s);
        QCOMPARE(NotificationsScreen::iconOf(u"move"_s), u"update"_s);
        QCOMPARE(NotificationsScreen::iconOf(u"other"_s), u"event_available"_s);
    }

    // Two quick taps send one request; a failure shows until a later success.
    void unblock()
    {
        ScreenFrame s;
        QVERIFY(open(s));
        s.f.answer("GET", "/v2/blocks", R"(200 [{"id":"b1","title":"Эрлан"},{"id":"b2"}])");
        auto* screen = s.show(new BlockedScreen(*s.f.store));
        QTRY_VERIFY(screen->blocks());
        // The refusal is held so that the first request is still open when the second tap comes.
        // The code "gone" must end up as the general failure text.
        s.f.server.on("DELETE", "/v2/blocks/b1").reply(FakeReply::json(409, obj(R"({"error":"gone"})")).held());
        QVERIFY(s.tap(u"unblock_b1"_s));
        QVERIFY(!s.tap(u"unblock_b1"_s));
        QTRY_COMPARE(s.f.server.heldCount(), 1);
        s.f.server.releaseHeld();
        // The busy state is asked for by id, so the test follows the one user it tapped.
        QTRY_VERIFY(!screen->isUnblocking(u"b1"_s));
        QCOMPARE(s.f.sent("DELETE", "/v2/blocks/b1").size(), 1);
        QVERIFY(s.f.sent("DELETE", "/v2/blocks/b1").first().body.isEmpty());
        QCOMPARE(screen->errorText(), u"Не удалось. Попробуйте ещё раз."_s);
        // The other one goes: the list again, the store again, the error gone.
        s.f.answer("DELETE", "/v2/blocks/b2", "204");
        s.f.answer("GET", "/v2/blocks", R"(200 [{"id":"b1","title":"Эрлан"}])");
        const int passes = int(s.f.sent("GET", "/state").size());
        QVERIFY(s.tap(u"unblock_b2"_s));
        // The three checks after this do not wait, so by the time b2 stops being marked as in
        // progress the list must have been reloaded, the error cleared and the synchronisation
        // already requested.
        QTRY_VERIFY(!screen->isUnblocking(u"b2"_s));
        QCOMPARE(screen->blocks()->size(), 1);
        QCOMPARE(screen->errorText(), QString());
        QCOMPARE(int(s.f.sent("GET", "/state").size()), passes + 1);
        // The last one lifted: the empty state.
        s.f.answer("DELETE", "/v2/blocks/b1", "204");
        s.f.answer("GET", "/v2/blocks", "200 []");
        QVERIFY(s.tap(u"unblock_b1"_s));
        QTRY_VERIFY(screen->blocks()->isEmpty());
        // The list can be empty a moment before its card is gone, so the card's removal is waited
        // for separately.
        QTRY_VERIFY(!s.find<QWidget>(u"block_b1"_s));
    }
};

// QTEST_MAIN creates the application object that widgets need and runs the slots. The .moc include
// after it is required because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestAccountScreens)
#include "test_account_screens.moc"
