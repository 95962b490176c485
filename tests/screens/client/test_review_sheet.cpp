/*
 * Drives the sheet on which a client rates a visit, and the tile that shows one review, against a
 * store fed by a fake server. Each test calls start(), which loads a small set of places, visits
 * and reviews and puts up a bare page; open() then raises the sheet over that page, or tile() adds
 * a tile to it. Taps and typed text go in through the widgets, and results are read back from the
 * widgets and from the requests the server recorded. The frame, the page and the photo picker are
 * shared members renewed around each test, so the store may not be used before start().
 */
#include "screens/client/review_sheet.h"
#include "screens/client/review_tile.h"

#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_marks.h"
#include "kit/controls/ds_segmented.h"
#include "kit/controls/ds_stepper.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_wrap.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_gallery_editor.h"
#include "kit/pictures/photo_pager.h"
#include "screens/common/safety_menu.h"
#include "screens/screen_fixture.h"
#include "support/fake_platform.h"
#include "ui/refresh_on.h"
#include "ui/platform/platform.h"

#include <QtCore/QBuffer>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// The data decides what the sheet may offer. Review r1 is tied to the visit placeDone and has no
// workerId, so the place is done there and only the master is left. No review names the visit
// fresh, so both are open, and noMaster has no worker to review. Visits carry the master's name
// while reviews carry an id, so Анна Ким has to be matched to w1. Review r3 points at a worker id
// that is not in the list.
const char* const state = R"({
  "providers": [{"id": "p1", "name": "Клиника", "industry": "dental"},
                {"id": "p2", "name": "Салон"}],
  "workers": [{"id": "w1", "name": "Анна Ким", "providerId": "p1"}],
  "ratings": [{"id": "r1", "providerId": "p1", "appointmentId": "placeDone", "clientName": "Жанна",
               "stars": 4, "comment": "Хорошо", "createdAt": "2025-03-01T05:00:00Z"},
              {"id": "r2", "providerId": "p1", "appointmentId": "x", "workerId": "w1", "clientName": "Олег Ли",
               "stars": 2, "comment": "", "createdAt": "2025-03-02T05:00:00Z"},
              {"id": "r3", "providerId": "p2", "appointmentId": "y", "workerId": "nobody", "clientName": "Ая",
               "stars": 5, "comment": "<b>Супер</b>", "createdAt": "2025-03-03T05:00:00Z"}],
  "bookings": [
    {"id": "fresh", "providerId": "p1", "startAt": "2025-03-01T05:00:00Z", "status": "completed", "worker": "Анна Ким"},
    {"id": "placeDone", "providerId": "p1", "startAt": "2025-03-01T05:00:00Z", "status": "completed", "worker": "Анна Ким"},
    {"id": "noMaster", "providerId": "p2", "startAt": "2025-03-01T05:00:00Z", "status": "completed"}
  ]
})";

// A client of the service: signed in, no role in a workspace.
const char* const client = R"({"phone":"0555000111","name":"Айгуль"})";

// Encodes a plain picture in memory for the fake picker to hand over. The buffer writes into bytes
// and has to be open for writing before save().
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// The page that opens the sheet or holds the tiles.
class Page : public QWidget {
public:
    // Filled by tile(). These are plain pointers, so a listed tile has to live as long as
    // refresh() may run.
    QList<ReviewTile*> tiles;
    void refresh()
    {
        for (ReviewTile* t : tiles)
            t->render();
    }
};

} // namespace

class TestReviewSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenFrame> m_s;
    // Set between start() and cleanup(), which nulls it before the frame is destroyed. Both open()
    // and tile() need it.
    Page* m_page = nullptr;
    // Registered by address in init(), so it has to stay in place while a test runs.
    FakePhotoPicker m_picker;

    AppStore& store() { return *m_s->f.store; }

    // Puts the data on the fake server before load(), and a default 201 for a sent review before
    // any sheet can send one; a test that needs another reply sets it after this call. The empty
    // me object gives the user no workspace role. With a null user there is no sign-in, only a
    // pass, so the client stays signed out.
    void start(const char* user = client)
    {
        m_s = std::make_unique<ScreenFrame>();
        m_s->f.state = obj(state);
        m_s->f.me = QJsonObject();
        QVERIFY(m_s->load());
        m_s->f.answer("POST", "/ratings", "201 {}");
        if (user)
            m_s->f.signIn(user);
        else
            m_s->f.sync();
        m_page = m_s->show(new Page);
    }

    // Looks the visit up in the store, so start() has to come first. An id the store does not hold
    // gives null and opens nothing.
    ReviewSheet* open(const QString& bookingId)
    {
        const std::optional<Booking> b = store().bookingById(bookingId);
        if (!b)
            return nullptr;
        return showReviewSheet(m_page, store(), *b);
    }

    // Finds a part by type and object name. It gives null when the sheet did not build that part,
    // which whatTheSheetOffers() uses to tell whether there is a choice.
    template <typename W>
    static W* part(ReviewSheet* sheet, const char* name)
    {
        return sheet->findChild<W*>(QString::fromLatin1(name));
    }

    ReviewTile* tile(const QString& id)
    {
        auto* t = new ReviewTile(store(), id, m_page);
        m_page->tiles << t;
        // A widget whose height does not depend on its width reports no positive value here; it
        // then gets a height of 200, so that it still has an area to lay out.
        t->resize(380, t->heightForWidth(380) > 0 ? t->heightForWidth(380) : 200);
        t->show();
        return t;
    }

private Q_SLOTS:
    void init()
    {
        // A new picker drops the photos and the recorded calls left by the test before.
        m_picker = FakePhotoPicker();
        Platform::setPhotoPicker(&m_picker);
    }

    void cleanup()
    {
        // The frame, with its store and widgets, goes while the picker is still registered. The
        // language flag is put back because tests here switch to English, while the other expected
        // texts are Russian.
        m_page = nullptr;
        m_s.reset();
        Platform::setPhotoPicker(nullptr);
        isRussian = true;
    }

    void whatTheSheetOffers_data()
    {
        // An empty choice means the control is not built at all, since only one side can still be
        // reviewed. The subject then follows from the visit: 1 when the place has its review, 0
        // when there is no master.
        QTest::addColumn<QString>("booking");
        QTest::addColumn<QStringList>("choice"); // empty: none
        QTest::addColumn<int>("subject");        // 0 place, 1 master
        QTest::addRow("both open: Salon or the master's first name, Salon chosen")
            << "fresh" << QStringList{u"Салон"_s, u"Анна"_s} << 0;
        QTest::addRow("the place reviewed: the master, no choice") << "placeDone" << QStringList{} << 1;
        QTest::addRow("no master: the place, no choice") << "noMaster" << QStringList{} << 0;
    }

    void whatTheSheetOffers()
    {
        QFETCH(QString, booking);
        QFETCH(QStringList, choice);
        QFETCH(int, subject);
        start();
        ReviewSheet* sheet = open(booking);
        QVERIFY(sheet);
        QCOMPARE(int(sheet->subject()), subject);
        auto* segmented = part<DSSegmented>(sheet, "reviewChoice");
        // The presence of the control is itself compared with the row, before its labels are read.
        QCOMPARE(bool(segmented), !choice.isEmpty());
        if (segmented) {
            // The list needs its own parentheses, or the macro would split it at the comma between
            // the labels.
            QCOMPARE((QStringList{segmented->part(0)->label(), segmented->part(1)->label()}), choice);
            QCOMPARE(segmented->selected(), 0);
        }
        // The title is taken as the first text found in the sheet, so a text created ahead of it
        // would fail this check.
        QCOMPARE(sheet->findChildren<DSText*>().first()->plain(), u"Оцените визит"_s);
        // Five stars are set before the client touches anything; the untouched row of
        // sending_data() expects the same 5 in the request.
        QCOMPARE(part<DSStarPicker>(sheet, "reviewStars")->stars(), 5);
        QCOMPARE(part<DSStarPicker>(sheet, "reviewStars")->starSize(), 36);
        QCOMPARE(part<DSField>(sheet, "reviewComment")->maxLines(), 3);
        QCOMPARE(part<PhotoGalleryEditor>(sheet, "reviewPhotos")->max(), 6);
        // Asks whether the label itself was hidden, which does not depend on whether the sheet is
        // on screen yet.
        QVERIFY(part<DSText>(sheet, "reviewError")->isHidden());
        QCOMPARE(part<DSButton>(sheet, "reviewSend")->label(), u"Отправить"_s);
    }

    void sending_data()
    {
        // Each row gives what the client does and the exact request body that must follow. A
        // review of the place sends a null workerId, one of the master sends w1. An anonymous
        // review still carries the client's name and only sets the flag. The spaces and the line
        // break around the comment are cut before sending.
        QTest::addColumn<QString>("booking");
        QTest::addColumn<bool>("chooseMaster");
        QTest::addColumn<int>("stars"); // 0: untouched
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<QString>("body");
        QTest::addRow("untouched: five stars for the place")
            << "fresh" << false << 0 << "" << false
            << R"({"anonymous":false,"appointmentId":"fresh","providerId":"p1","workerId":null,
                   "clientName":"Айгуль","stars":5,"comment":"","photos":[]})";
        QTest::addRow("the master chosen, three stars, trimmed, anonymous")
            << "fresh" << true << 3 << "  Отлично \n" << true
            << R"({"anonymous":true,"appointmentId":"fresh","providerId":"p1","workerId":"w1",
                   "clientName":"Айгуль","stars":3,"comment":"Отлично","photos":[]})";
        QTest::addRow("only the master's review left")
            << "placeDone" << false << 1 << "Ок" << false
            << R"({"anonymous":false,"appointmentId":"placeDone","providerId":"p1","workerId":"w1",
                   "clientName":"Айгуль","stars":1,"comment":"Ок","photos":[]})";
    }

    void sending()
    {
        QFETCH(QString, booking);
        QFETCH(bool, chooseMaster);
        QFETCH(int, stars);
        QFETCH(QString, comment);
        QFETCH(bool, anonymous);
        QFETCH(QString, body);
        start();
        ReviewSheet* sheet = open(booking);
        // Once the review is accepted, the bottom sheet may be finished or already deleted. The
        // guarded pointer lets the wait below take either as closed.
        const QPointer<BottomSheet> bottom(sheet->sheet());
        if (chooseMaster)
            part<DSSegmented>(sheet, "reviewChoice")->part(1)->activate();
        if (stars > 0) {
            auto* picker = part<DSStarPicker>(sheet, "reviewStars");
            // The stars' areas depend on the picker's size, so it gets its natural size before the
            // click is aimed at the centre of one star.
            picker->resize(picker->sizeHint());
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->starArea(stars).center().toPoint());
        }
        part<DSField>(sheet, "reviewComment")->textEdit()->insertPlainText(comment);
        if (anonymous)
            part<DSToggleRow>(sheet, "reviewAnonymous")->activate();
        // Counted before the tap, so that the passes made by start() are not taken for the one
        // that follows the sending.
        const int passes = m_s->f.sent("GET", "/state").size();
        part<DSButton>(sheet, "reviewSend")->activate();
        QTRY_VERIFY(!bottom || bottom->isFinished());
        QCOMPARE(m_s->f.sent("POST", "/ratings").size(), 1);
        // Compared as JSON objects, so the order of the keys in the expected text does not matter.
        QCOMPARE(m_s->f.sent("POST", "/ratings").first().json, QJsonValue(obj(body.toUtf8())));
        // The store synchronised before the sheet closed; no toast.
        QVERIFY(m_s->f.sent("GET", "/state").size() > passes);
        QVERIFY(m_s->nav->findChildren<ToastBar*>().isEmpty());
    }

    void refusalsKeepTheSheetOpen_data()
    {
        // Two refusal codes have a message of their own. Any other reply tried here, a 400 with
        // another code or a dropped connection, ends in the general message about the connection.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addRow("already reviewed")
            << QByteArray(R"(409 {"error":"already_reviewed"})") << "Вы уже оставили этот отзыв.";
        QTest::addRow("before the visit")
            << QByteArray(R"(409 {"error":"review_needs_visit"})") << "Отзыв можно оставить только после визита.";
        QTest::addRow("another code") << QByteArray(R"(400 {"error":"bad_stars"})") << "Нет связи. Попробуйте ещё раз.";
        QTest::addRow("no connection") << QByteArray("drop") << "Нет связи. Попробуйте ещё раз.";
    }

    void refusalsKeepTheSheetOpen()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        start();
        // Takes the place of the 201 that start() set for the same request.
        m_s->f.answer("POST", "/ratings", reply);
        ReviewSheet* sheet = open(u"fresh"_s);
        const QPointer<ReviewSheet> guard(sheet);
        part<DSField>(sheet, "reviewComment")->textEdit()->insertPlainText(u"Текст"_s);
        part<DSStarPicker>(sheet, "reviewStars")->setStars(2);
        part<DSButton>(sheet, "reviewSend")->activate();
        // Checked right after the tap, before the event loop has run: the sheet must turn busy and
        // lock its button at once, not when the reply comes.
        QVERIFY(sheet->isBusy());
        QVERIFY(!part<DSButton>(sheet, "reviewSend")->isInteractive());
        QTRY_VERIFY(!sheet->isBusy());
        // The guard shows that the sheet object still exists, the second part that it was not
        // closed.
        QVERIFY(guard && !sheet->sheet()->isFinished());
        QCOMPARE(part<DSText>(sheet, "reviewError")->plain(), error);
        QVERIFY(!part<DSText>(sheet, "reviewError")->isHidden());
        // Everything entered stays, and the button takes a retry.
        QCOMPARE(part<DSField>(sheet, "reviewComment")->text(), u"Текст"_s);
        QVERIFY(part<DSButton>(sheet, "reviewSend")->isInteractive());
    }

    void aSecondTapWhileSendingSendsOnce()
    {
        start();
        // The held reply keeps the request under way for as long as the test needs, so the second
        // attempt surely falls within the first.
        m_s->f.server.on("POST", "/ratings").always(FakeReply::json(201, obj("{}")).held());
        ReviewSheet* sheet = open(u"fresh"_s);
        const QPointer<BottomSheet> bottom(sheet->sheet());
        part<DSButton>(sheet, "reviewSend")->activate();
        // Goes around the button, which takes no taps while busy, so the check inside send()
        // itself has to stop the second request.
        sheet->send();
        QTRY_COMPARE(m_s->f.server.heldCount(), 1);
        QVERIFY(part<DSButton>(sheet, "reviewSend")->isLoading());
        m_s->f.server.releaseHeld();
        QTRY_VERIFY(!bottom || bottom->isFinished());
        // Waits until the store has nothing under way; a late second request would then be in the
        // count below.
        QTRY_VERIFY(store().isIdle());
        QCOMPARE(m_s->f.sent("POST", "/ratings").size(), 1);
    }

    void anAnswerAfterTheSheetIsClosedIsDropped()
    {
        start();
        // A refusal is used because it would have to write its message into the sheet, which is
        // gone by the time it arrives.
        m_s->f.server.on("POST", "/ratings").always(FakeReply::json(409, obj(R"({"error":"already_reviewed"})")).held());
        ReviewSheet* sheet = open(u"fresh"_s);
        const QPointer<BottomSheet> bottom(sheet->sheet());
        part<DSButton>(sheet, "reviewSend")->activate();
        QTRY_COMPARE(m_s->f.server.heldCount(), 1);
        bottom->done(BottomSheet::Dismissed);
        // The sheet has to be really deleted, not just finished, before the reply is let go;
        // otherwise the late answer would still find it.
        QTRY_VERIFY(!bottom);
        m_s->f.server.releaseHeld();
        QTRY_VERIFY(store().isIdle());
        // Lets events that are still queued run. The test passes when handling the late reply
        // touches nothing of the deleted sheet.
        QTest::qWait(0);
    }

    void photosGoThroughTheGallery()
    {
        start();
        // Two pictures wait in the picker. One is removed again below, so a single photo has to
        // reach the server.
        m_picker.next = {{u"a.png"_s, png(40, 30)}, {u"b.png"_s, png(20, 20)}};
        ReviewSheet* sheet = open(u"fresh"_s);
        auto* gallery = part<PhotoGalleryEditor>(sheet, "reviewPhotos");
        gallery->addTile()->activate();
        QTRY_COMPARE(gallery->thumbnails().size(), 2);
        // The picker is asked for 6, the gallery's full limit, as no photo has been added yet.
        QCOMPARE(m_picker.calls.first().limit, 6);
        gallery->removeButton(1)->activate();
        QCOMPARE(sheet->photos().size(), 1);
        part<DSButton>(sheet, "reviewSend")->activate();
        QTRY_COMPARE(m_s->f.sent("POST", "/ratings").size(), 1);
        const QJsonArray photos = m_s->f.sent("POST", "/ratings").first().json[u"photos"_s].toArray();
        QCOMPARE(photos.size(), 1);
        // The picker supplied PNG data, yet the request carries a JPEG data URL: the photo is
        // encoded again on its way out.
        QVERIFY(photos.first().toString().startsWith(u"data:image/jpeg;base64,"_s));
    }

    void englishSheet()
    {
        start();
        // Switched before the sheet is opened, so this covers its first drawing;
        // openSheetFollowsTheLanguage() covers a switch while it is open.
        store().setLanguage(false);
        ReviewSheet* sheet = open(u"fresh"_s);
        QCOMPARE(sheet->findChildren<DSText*>().first()->plain(), u"Rate your visit"_s);
        QCOMPARE(part<DSSegmented>(sheet, "reviewChoice")->part(0)->label(), u"Salon"_s);
        QCOMPARE(part<DSToggleRow>(sheet, "reviewAnonymous")->accessibleText(), u"Post anonymously"_s);
        QCOMPARE(part<DSButton>(sheet, "reviewSend")->label(), u"Send"_s);
    }

    // The open sheet renders on a change of language, never on a pass that changed nothing.
    void openSheetFollowsTheLanguage()
    {
        start();
        ReviewSheet* sheet = open(u"fresh"_s);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        // The counter keeps growing, so only differences count: the unchanged pass must add 0 and
        // the language switch exactly 1. It is read once the sheet is visible, so the opening is
        // not counted.
        const quint64 before = ui::refreshRenders();
        m_s->f.sync();
        QCOMPARE(ui::refreshRenders(), before);
        store().setLanguage(false);
        QCOMPARE(ui::refreshRenders(), before + 1);
        QCOMPARE(part<DSButton>(sheet, "reviewSend")->label(), u"Send"_s);
    }

    // ---- the tile

    void tileShowsTheReview_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("author");
        QTest::addColumn<int>("stars");
        QTest::addColumn<QString>("comment"); // "-": none shown
        QTest::addRow("a place review") << "r1" << "Жанна" << 4 << "Хорошо";
        QTest::addRow("of a known master, no comment") << "r2" << "Олег Ли" << 2 << "-";
        QTest::addRow("of a master the store does not know; markup stays text") << "r3" << "Ая" << 5 << "<b>Супер</b>";
    }

    void tileShowsTheReview()
    {
        QFETCH(QString, id);
        QFETCH(QString, author);
        QFETCH(int, stars);
        QFETCH(QString, comment);
        start();
        ReviewTile* t = tile(id);
        QCOMPARE(t->nameLabel()->plain(), author);
        // The expected line comes from the same function the tile is held to; tileMetaLines()
        // checks what that line contains.
        QCOMPARE(t->metaLabel()->plain(), reviewMetaLine(store(), t->review(), true));
        QCOMPARE(t->starsMark()->stars(), stars);
        QCOMPARE(t->starsMark()->starSize(), 14);
        QCOMPARE(t->commentLabel()->isHidden(), comment == u"-");
        if (comment != u"-") {
            QCOMPARE(t->commentLabel()->plain(), comment);
            // Plain text format is what makes the tags of r3 appear as typed instead of turning
            // the word bold.
            QCOMPARE(t->commentLabel()->textFormat(), Qt::PlainText);
        }
        QCOMPARE(t->nameLabel()->textFormat(), Qt::PlainText);
        const QList<DSAvatar*> avatars = t->findChildren<DSAvatar*>();
        QCOMPARE(avatars.size(), 1);
        QCOMPARE(avatars.first()->width(), 34);
    }

    void tileMetaLines()
    {
        start();
        // A known master: the date, then the industry's specialist word and the name.
        const QString known = tile(u"r2"_s)->metaLabel()->plain();
        QVERIFY(known.contains(u" · "_s));
        QVERIFY(known.endsWith(u" Анна Ким"_s));
        // A master the store does not know: the date alone.
        QVERIFY(!tile(u"r3"_s)->metaLabel()->plain().contains(u" · "_s));
    }

    void tileMenu_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("menu");
        QTest::addRow("a signed-in client") << "client" << true;
        QTest::addRow("signed out") << "none" << false;
        QTest::addRow("work mode") << "work" << false;
    }

    void tileMenu()
    {
        QFETCH(QString, who);
        QFETCH(bool, menu);
        // A null pointer stands for signed out, as start() reads it.
        start(who == u"client" ? client
              : who == u"work" ? R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})"
                               : nullptr);
        if (who == u"work") {
            // start() left the me object empty, so the role has to be put on the server and
            // brought in by another pass before the store is in work mode.
            m_s->f.me = obj(R"({"salonRole":"director","providerId":"p1"})");
            m_s->f.sync();
            QVERIFY(store().workMode());
        }
        ReviewTile* t = tile(u"r1"_s);
        QCOMPARE(bool(t->menu()), menu);
        if (!menu)
            return;
        const SafetyMenuSettings& s = t->menu()->settings();
        QCOMPARE(s.reportTarget.type, u"review"_s);
        QCOMPARE(s.reportTarget.id, u"r1"_s);
        // The block target carries the review's id, not an id of its author, to go with the label
        // about hiding the author's reviews.
        QVERIFY(s.blockTarget && s.blockTarget->id == u"r1");
        QCOMPARE(s.blockLabel, u"Скрыть отзывы автора"_s);
        QVERIFY(!s.providerId && s.services.isEmpty());
        // Signing out takes the menu away at the next render.
        store().signOut();
        QTRY_VERIFY(!t->menu());
    }

    void tilePhotos()
    {
        start();
        const QString a = u"/uploads/a.jpg"_s;
        const QString b = u"/uploads/b.jpg"_s;
        QJsonObject s = obj(state);
        QJsonArray ratings = s[u"ratings"_s].toArray();
        QJsonObject r1 = ratings[0].toObject();
        // Qt's JSON types are values, so r1 is a copy: it has to be put back into the array, and
        // the array into the state, for the change to reach the server.
        r1[u"photos"_s] = QJsonArray{a, b};
        ratings[0] = r1;
        s[u"ratings"_s] = ratings;
        m_s->f.state = s;
        m_s->f.sync();
        ReviewTile* t = tile(u"r1"_s);
        QCOMPARE(t->photos().size(), 2);
        QCOMPARE(t->photos()[1]->photoSize(), 72);
        QCOMPARE(t->photos()[1]->url(), b);
        QCOMPARE(t->findChild<DSWrap*>()->gap(), 6);
        // Opens the second photo, so the pager has to hold both and start at index 1, not at the
        // first.
        t->photos()[1]->activate();
        auto* pager = m_s->nav->window()->findChild<PhotoPager*>();
        QVERIFY(pager);
        QCOMPARE(pager->count(), 2);
        QCOMPARE(pager->currentIndex(), 1);
        // A review without photos shows no strip.
        QVERIFY(tile(u"r2"_s)->findChild<DSWrap*>()->isHidden());
    }

    void tileFollowsTheStoreById()
    {
        start();
        ReviewTile* t = tile(u"r1"_s);
        QCOMPARE(t->commentLabel()->plain(), u"Хорошо"_s);
        QJsonObject s = obj(state);
        QJsonArray ratings = s[u"ratings"_s].toArray();
        QJsonObject r1 = ratings[0].toObject();
        r1[u"comment"_s] = u"Стало лучше"_s;
        r1[u"stars"_s] = 5;
        ratings[0] = r1;
        s[u"ratings"_s] = ratings;
        m_s->f.state = s;
        m_s->f.sync();
        QTRY_COMPARE(t->commentLabel()->plain(), u"Стало лучше"_s);
        QCOMPARE(t->starsMark()->stars(), 5);
        // Gone from the store: the tile keeps the last record it read.
        s[u"ratings"_s] = QJsonArray();
        m_s->f.state = s;
        m_s->f.sync();
        // Drawn once more by hand, so that a render with the record missing has surely happened.
        // The edited comment must remain, not the text of the first record.
        t->render();
        QCOMPARE(t->commentLabel()->plain(), u"Стало лучше"_s);
    }
};

// The class with Q_OBJECT lives in this .cpp, so the moc output has to be included here; without
// it the meta-object and the test slots would be missing.
QTEST_MAIN(TestReviewSheet)
#include "test_review_sheet.moc"
