// The chat composer's input and the action sheet: the input grows with its lines up to its cap,
// keeps Enter for new lines and Tab for moving on; the sheet answers with the row chosen.

#include "kit/controls/ds_message_field.h"
#include "kit/overlays/action_sheet.h"
#include "kit/overlays/confirm_sheet.h"
#include "support/test_util.h"
#include "support/ui_test_util.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Drives the message field and the action sheet through real widgets and simulated input, checking
// what a user or a screen reader would get. The field test types, presses Enter and Tab, and
// compares text, line count and height. The sheet test runs this coroutine, which stores the
// answer through references to the caller's locals, so those must outlive it. It sets the flag
// after the answer, so a test that sees the flag true can read the answer at once.
QCoro::Task<void> choose(QWidget* context, QList<ActionSheetEntry> entries, std::optional<int>& chosen, bool& done)
{
    QCoro::Task<std::optional<int>> asking = showActionSheet(context, std::move(entries));
    chosen = co_await std::move(asking);
    done = true;
}

} // namespace

class TestDsMessageField : public QObject {
    Q_OBJECT

    RecordingHaptics m_haptics;

private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }
    void init() { resetKit(m_haptics); }

    void growsToItsCap()
    {
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* field = new DSMessageField(u"Сообщение"_s, 3, &host);
        // A second widget that takes focus, so that Tab has somewhere to go.
        auto* after = new QPlainTextEdit(&host);
        column->addWidget(field);
        column->addWidget(after);
        host.resize(320, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(field->shownLines(), 1);
        // Baseline for the later check that a second line makes the field taller.
        const int one = field->height();
        QStringList texts;
        field->setOnChanged([&](const QString& t) { texts << t; });
        field->editor()->setFocus();
        QTest::keyClicks(field->editor(), u"yes"_s);
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QTest::keyClicks(field->editor(), u"no"_s);
        QCOMPARE(field->text(), u"yes\nno"_s); // Enter starts a line
        QCOMPARE(texts.last(), u"yes\nno"_s);
        QTRY_COMPARE(field->shownLines(), 2);
        QTRY_VERIFY(field->height() > one);
        // Six lines against a cap of 3, so shownLines() must stop at 3 while text() still returns
        // all six.
        field->setText(u"1\n2\n3\n4\n5\n6"_s);
        QTRY_COMPARE(field->shownLines(), 3);
        QCOMPARE(QAccessible::queryAccessibleInterface(field->editor())->text(QAccessible::Name), u"Сообщение"_s);
        QTest::keyClick(field->editor(), Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QCOMPARE(field->text(), u"1\n2\n3\n4\n5\n6"_s); // Tab moved on, typed nothing
    }

    void actionSheet()
    {
        QWidget window;
        window.resize(420, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::optional<int> chosen;
        bool done = false;
        QCoro::Task<void> run = choose(&window, {{u"push_pin"_s, u"Закрепить"_s, false, u"pin"_s},
                                                 {u"delete_outlined"_s, u"Удалить"_s, true, u"delete"_s}},
                                       chosen, done);
        // Rows are found by object name, the fourth value of each entry. The lookup follows the
        // call directly, so the sheet must be built before the coroutine first suspends.
        auto* row = window.findChild<ActionSheetRow*>(u"delete"_s);
        QVERIFY(row);
        QCOMPARE(row->accessibleText(), u"Удалить"_s);
        row->activate();
        QTRY_VERIFY(done);
        // Answers count from zero: the delete row is the second entry, so 1.
        QCOMPARE(chosen, std::optional<int>(1));

        // Left true, the flag would let the next wait pass at once. The answer still holds 1, so
        // the final comparison also proves that dismissal overwrites it with an empty optional.
        done = false;
        QCoro::Task<void> again = choose(&window, {{u"push_pin"_s, u"Закрепить"_s, false, u"pin"_s}}, chosen, done);
        BottomSheet* sheet = nullptr;
        // The first sheet may still be a child of the window, so finished ones are passed over.
        for (auto* s : window.findChildren<BottomSheet*>())
            sheet = s->isFinished() ? sheet : s;
        QVERIFY(sheet);
        sheet->done(BottomSheet::Dismissed);
        QTRY_VERIFY(done);
        QCOMPARE(chosen, std::optional<int>());
    }
};

QTEST_MAIN(TestDsMessageField)
#include "test_ds_message_field.moc"
