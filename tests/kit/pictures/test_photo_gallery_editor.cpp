/*
 * Drives PhotoGalleryEditor by activating its tiles and buttons, with a fake picker in place of
 * the platform's, and checks both the list it reports and the tiles it then shows. Owner closes
 * the loop: a reported list is recorded, stored and handed back through setPhotos(). The picker is
 * a global pointer, so init() installs the fixture's fake before each test and cleanup() clears
 * it. Tests that need the answer held back install a HeldPicker over it and release it by signal.
 */
#include "kit/pictures/photo_gallery_editor.h"

#include "kit/ds_pressable.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_pager.h"
#include "kit/pictures/photo_picking.h"
#include "support/fake_platform.h"
#include "support/ui_test_util.h"

#include <QtCore/QBuffer>
#include <QtTest/QTest>

#include <qcoro/qcorosignal.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray png(int w, int h, QColor color = Qt::darkCyan)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the PNG is complete there once save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// A picture text as the picker gives it.
QString photoText(int w)
{
    // A refused picture gives an empty string here, not a read of an empty optional.
    return photo::jpegDataText(png(w, 10), 1080).value_or(QString());
}

// A picker whose answer waits until the test releases it.
class HeldPicker final : public QObject, public PhotoPicker {
    Q_OBJECT
public:
    QList<PickedFile> next;
    QList<PhotoRequest> calls;

    QCoro::Task<QList<PickedFile>> pickImages(PhotoRequest request) override
    {
        calls.append(request);
        // The call is recorded before this wait, so a test can count open pickers while none has
        // answered. The signal is not remembered: it must be emitted after the wait has begun.
        co_await qCoro(this, &HeldPicker::released);
        co_return next;
    }

Q_SIGNALS:
    void released();
};

// The editor as its owner uses it: every change is taken and handed back.
struct Owner {
    QStringList photos;
    QList<QStringList> changes;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Created with window as its parent, so it goes with the window unless a test deletes it
    // first.
    PhotoGalleryEditor* editor = nullptr;

    Owner(QStringList start, int max) : photos(std::move(start))
    {
        // The callback reads editor, which is assigned only once the constructor has returned, so
        // it must not run during construction.
        editor = new PhotoGalleryEditor(photos, [this](QStringList next) {
            changes.append(next);
            photos = next;
            editor->setPhotos(photos);
        }, max, window.get());
        // No layout ties the two together, so each gets its size by hand; a test that changes the
        // width has to resize both.
        window->resize(360, 400);
        editor->resize(360, 400);
        window->show();
    }
};

// Widths 10, 11, 12 and so on make the texts differ, so comparing two lists also checks their
// order. Equal calls give equal texts, which lets a test call names(2) again for its expected
// value.
QStringList names(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << photoText(10 + i);
    return out;
}

} // namespace

class TestPhotoGalleryEditor : public QObject {
    Q_OBJECT

    RecordingHaptics m_haptics;
    FakePhotoPicker m_picker;

private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }

    void init()
    {
        resetKit(m_haptics);
        // Drops the files, calls and failure flag left by the test before.
        m_picker = FakePhotoPicker();
        photo::setPicker(&m_picker);
    }

    // Also clears a pointer to a HeldPicker that lived on a test's stack, before the next test can
    // use it.
    void cleanup() { photo::setPicker(nullptr); }

    void addAsksForTheRoomLeftAndKeepsTheFirstPicked()
    {
        // Four of six places are taken, so the request must ask for 2. The fake offers five files
        // all the same, and only those 30 and 31 wide may join, behind the four already there.
        const QStringList start = names(4);
        Owner o(start, 6);
        for (int w : {30, 31, 32, 33, 34})
            m_picker.next.append({u"p%1.png"_s.arg(w), png(w, 8)});
        QVERIFY(o.editor->addTile());
        o.editor->addTile()->activate();
        QTRY_COMPARE(o.changes.size(), 1);
        QCOMPARE(m_picker.calls.size(), 1);
        QCOMPARE(m_picker.calls.first().limit, 2);
        QCOMPARE(m_picker.calls.first().maxSide, 1080.0);
        const QStringList got = o.changes.first();
        QCOMPARE(got.size(), 6);
        QCOMPARE(got.mid(0, 4), start);
        QCOMPARE(got[4], *photo::jpegDataText(png(30, 8), 1080));
        QCOMPARE(got[5], *photo::jpegDataText(png(31, 8), 1080));
        // Full now: no add tile.
        QVERIFY(!o.editor->addTile());
        QCOMPARE(o.editor->thumbnails().size(), 6);
    }

    void removing_data()
    {
        // left holds the indexes of the starting list that must remain: removing 1 from 0, 1, 2
        // leaves 0 and 2.
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("left");
        QTest::addRow("the first of three") << 0 << QList<int>{1, 2};
        QTest::addRow("the middle one") << 1 << QList<int>{0, 2};
        QTest::addRow("the last one") << 2 << QList<int>{0, 1};
    }

    void removing()
    {
        QFETCH(int, index);
        QFETCH(QList<int>, left);
        const QStringList start = names(3);
        Owner o(start, 3);
        QVERIFY(!o.editor->addTile());
        QVERIFY(o.editor->removeButton(index)->isInteractive());
        o.editor->removeButton(index)->activate();
        // A removal asks no picker and is reported within activate(), so nothing is waited for.
        QCOMPARE(o.changes.size(), 1);
        QStringList expected;
        for (int i : left)
            expected << start[i];
        QCOMPARE(o.changes.first(), expected);
        // Removing one from a full list brings the add tile back; the tiles show what is left.
        QVERIFY(o.editor->addTile());
        QCOMPARE(o.editor->thumbnails().size(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(o.editor->thumbnails()[i]->url(), expected[i]);
        QVERIFY(m_picker.calls.isEmpty());
    }

    void nothingPickedChangesNothing_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addRow("cancelled") << false;
        QTest::addRow("the picker fails") << true;
    }

    void nothingPickedChangesNothing()
    {
        QFETCH(bool, fails);
        m_picker.fails = fails;
        Owner o(names(1), 6);
        o.editor->addTile()->activate();
        // The call is awaited first, because isPicking() would also be false if the pick had not
        // begun.
        QTRY_COMPARE(m_picker.calls.size(), 1);
        QTRY_VERIFY(!o.editor->isPicking());
        QVERIFY(o.changes.isEmpty());
        QCOMPARE(o.editor->thumbnails().size(), 1);
    }

    void aSecondTapWhilePickingOpensNoSecondPicker()
    {
        HeldPicker held;
        held.next = {{u"a.png"_s, png(12, 12)}};
        photo::setPicker(&held);
        // Declared after held, so the editor is destroyed before the picker it may be waiting on.
        Owner o({}, 6);
        o.editor->addTile()->activate();
        o.editor->addTile()->activate();
        QCOMPARE(held.calls.size(), 1);
        QVERIFY(o.editor->isPicking());
        // A removal while the picker is open: the picked photos join the list as it is then.
        o.editor->setPhotos(names(2));
        // setPhotos() was called directly, past the callback, so the owner's own copy is brought
        // in line by hand.
        o.photos = names(2);
        Q_EMIT held.released();
        QTRY_COMPARE(o.changes.size(), 1);
        // The list was empty when the picker opened and holds two by now; with the one picked
        // photo that makes three.
        QCOMPARE(o.changes.first().size(), 3);
        QCOMPARE(o.changes.first().mid(0, 2), names(2));
    }

    void anEditorGoneBeforeThePickerAnswersIsLeftAlone()
    {
        HeldPicker held;
        held.next = {{u"a.png"_s, png(12, 12)}};
        photo::setPicker(&held);
        auto o = std::make_unique<Owner>(QStringList{}, 6);
        o->editor->addTile()->activate();
        QCOMPARE(held.calls.size(), 1);
        QList<QStringList>* changes = &o->changes;
        // The pick is still waiting here. Its answer must neither touch the deleted editor nor
        // reach the owner's callback.
        delete o->editor;
        Q_EMIT held.released();
        // One pass of the event loop lets a resumption that was queued run before the check.
        QTest::qWait(0);
        QVERIFY(changes->isEmpty());
    }

    void aPhotoOpensTheViewerThereAndShowsItsPicture()
    {
        Owner o(names(3), 6);
        DSPhoto* second = o.editor->thumbnails().at(1);
        QCOMPARE(second->photoSize(), PhotoGalleryEditor::tileSize);
        // The picture comes through the kit's pipeline.
        QTRY_VERIFY(second->showsPicture());
        second->activate();
        auto* pager = o.window->findChild<PhotoPager*>();
        QVERIFY(pager);
        // The tile at index 1 was activated, so the pager holds all three photos and starts at
        // that one.
        QCOMPARE(pager->count(), 3);
        QCOMPARE(pager->currentIndex(), 1);
    }

    void tilesWrapEightApart()
    {
        Owner o(names(4), 6);
        o.editor->resize(250, 400);
        o.window->resize(250, 400);
        // The parent widget is what gets placed in the row, so its position is compared, not the
        // photo's own. The wait gives the new width time to reach the layout.
        QTRY_COMPARE(o.editor->thumbnails().at(1)->parentWidget()->x(), 96 + 8);
        // Two tiles of 96 fit in 250; the third starts the next row, 8 below.
        QWidget* third = o.editor->thumbnails().at(2)->parentWidget();
        QCOMPARE(third->pos(), QPoint(0, 96 + 8));
        // The add tile is the fifth, after rows of two and two, so it opens the third row at y =
        // 208.
        QCOMPARE(o.editor->addTile()->pos(), QPoint(0, 2 * (96 + 8)));
        // Three rows of 96 and two gaps of 8 make 304.
        QCOMPARE(o.editor->heightForWidth(250), 3 * 96 + 2 * 8);
    }
};

QTEST_MAIN(TestPhotoGalleryEditor)
#include "test_photo_gallery_editor.moc"
