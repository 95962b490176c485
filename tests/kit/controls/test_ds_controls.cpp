/*
 * Drives the kit's controls and page with synthetic mouse, key and accessibility calls, then
 * compares callback counts, colours, sizes and spoken names with fixed expectations. Qt Test runs
 * a test once per row of its matching _data function, and calls init before each such run. One
 * haptics recorder is shared by the tests: it is handed to the kit at the start and passed to the
 * reset before each run, so counts of recorded haptics are taken from there. Theme and language
 * are global too, so tests that depend on them set them before reading colours or labels.
 */
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_field.h"
#include "kit/ds.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "support/ui_test_util.h"

#include <QCoro/QCoroSignal>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

// Lets a style travel inside a QVariant, which is how the test data table stores its cells.
// Without it addColumn and QFETCH in the style test would not accept the type. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DSButtonStyle)

namespace {

// The interface belongs to Qt's accessibility cache and lasts as long as the widget, so callers
// keep the pointer but never delete it. Qt answers with null when it has no interface for the
// object.
QAccessibleInterface* acc(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

} // namespace

// Holds a refresh until opened.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // A coroutine waiting on this signal resumes at the next emission. An emission that comes
    // before the wait starts is not remembered, so a test has to start the refresh first and emit
    // afterwards.
    void opened();
};

class TestDsControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test. The recorder is passed by address and is a member, so it
    // lives through the whole run.
    void initTestCase() { setUpKit(&m_haptics); }
    void init() { resetKit(m_haptics); }

    // Mouse, Space and Enter press a button once each; without a callback or while loading nothing happens.
    void buttonPressesOnlyWhenEnabled_data()
    {
        QTest::addColumn<bool>("withCallback");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("calls");
        // Three calls come from one click, one Space and one Return, each counted once.
        QTest::addRow("enabled") << true << false << 3;
        QTest::addRow("no callback") << false << false << 0;
        QTest::addRow("loading") << true << true << 0;
    }
    void buttonPressesOnlyWhenEnabled()
    {
        QFETCH(bool, withCallback);
        QFETCH(bool, loading);
        QFETCH(int, calls);
        int pressed = 0;
        // An empty std::function is how a button is told it has no callback.
        DSButton button(QStringLiteral(u"Сохранить"),
                        withCallback ? std::function<void()>([&] { ++pressed; }) : std::function<void()>());
        button.setLoading(loading);
        button.resize(300, 52);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // The keys are sent straight to the button, so they reach it even in the rows where it is
        // expected to ignore them.
        button.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return);
        QCOMPARE(pressed, calls);
        // Compares two truths, so it checks both directions: a working button must accept focus,
        // and one that ignores presses must have no focus policy at all, which keeps it out of the
        // Tab order.
        QCOMPARE(button.focusPolicy() == Qt::NoFocus, calls == 0);
        QCOMPARE(m_haptics.given.size(), 0); // the button gives no haptic of its own
    }

    void buttonStates()
    {
        DSButton button(QStringLiteral(u"Сохранить"), [] {});
        // Taken before loading starts, as the reference for the busy state below.
        const QColor normalFill = button.fillColor();
        // The same interface is asked again after every change, so its name and state have to
        // follow the live button and not a copy made here.
        QAccessibleInterface* a = acc(&button);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral(u"Сохранить"));
        QVERIFY(!a->state().disabled);

        button.setLoading(true); // busy: keeps its colours, reads with an ellipsis, ignores presses
        QCOMPARE(button.fillColor(), normalFill);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral(u"Сохранить…"));
        QVERIFY(a->state().busy);
        QVERIFY(a->state().disabled);
        // A busy button offers no action at all, so assistive tools cannot press it where the
        // mouse cannot.
        QVERIFY(a->actionInterface()->actionNames().isEmpty());

        // Loading ends before the callback goes, so the grey colours and the disabled state below
        // come from the missing callback alone.
        button.setLoading(false);
        button.setOnPressed({}); // disabled: grey
        QCOMPARE(button.fillColor(), DS::palette().surfaceAlt);
        QCOMPARE(button.contentColor(), DS::palette().inkTertiary);
        QVERIFY(a->state().disabled);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral(u"Сохранить"));
    }

    // Presses through the accessibility interface with no input events. The button is never shown,
    // so this path has to work without a visible window.
    void buttonAccessiblePressAction()
    {
        int pressed = 0;
        DSButton button(QStringLiteral("Go"), [&] { ++pressed; });
        QAccessibleActionInterface* actions = acc(&button)->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pressed, 1);
    }

    // A destructive primary button fills with the light red in both themes; a destructive secondary
    // one follows the theme's red.
    void destructiveColours()
    {
        DSButton primary(QStringLiteral("x"), DS::st::destructive, [] {});
        DSButton secondary(QStringLiteral("x"), DS::st::secondaryDestructive, [] {});
        // The light theme is applied first to take reference colours. The same two buttons are
        // then asked again after the switch, so colours must be worked out from the current theme
        // and not fixed when a button is built.
        DS::applyTheme(false);
        const QColor lightFill = primary.fillColor();
        const QColor lightText = secondary.contentColor();
        DS::applyTheme(true);
        QCOMPARE(primary.fillColor(), lightFill);
        QCOMPARE(secondary.contentColor(), DS::red(true));
        QVERIFY(secondary.contentColor() != lightText);
        QCOMPARE(secondary.fillColor(), DS::alpha(DS::red(true), 0.12));
    }

    // Each named style: its fill and content colours, and the least height it keeps.
    void buttonStyles_data()
    {
        QTest::addColumn<DSButtonStyle>("style");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("content");
        QTest::addColumn<int>("height");
        // The expected colours are those of the light palette, so these rows hold only while the
        // test starts in the light theme.
        const Palette& p = Palette::light();
        QTest::addRow("primary") << DS::st::primary << p.accentStrong << p.onAccent << 52;
        QTest::addRow("secondary") << DS::st::secondary << p.accentSoft << p.accent << 52;
        QTest::addRow("destructive") << DS::st::destructive << DS::destructiveFill() << p.onAccent << 52;
        QTest::addRow("secondary destructive")
            << DS::st::secondaryDestructive << DS::alpha(DS::red(false), 0.12) << DS::red(false) << 52;
        // The compact and side styles go below the 52 of the others, to 44 and 48, while sharing
        // the secondary colours.
        QTest::addRow("compact") << DS::st::compact << p.accentSoft << p.accent << 44;
        QTest::addRow("side") << DS::st::side << p.accentSoft << p.accent << 48;
    }
    void buttonStyles()
    {
        QFETCH(DSButtonStyle, style);
        QFETCH(QColor, fill);
        QFETCH(QColor, content);
        QFETCH(int, height);
        DSButton button(QStringLiteral("Go"), style, [] {});
        QCOMPARE(button.fillColor(), fill);
        QCOMPARE(button.contentColor(), content);
        // A short title leaves the style's least height as the result. The height is checked both
        // for a given width and in the minimum size hint, since a layout may use either.
        QCOMPARE(button.heightForWidth(300), height);
        QCOMPARE(button.minimumSizeHint().height(), height);
        // A style set later takes over, colours and height alike.
        DSButton later(QStringLiteral("Go"), [] {});
        later.setButtonStyle(style);
        QCOMPARE(later.fillColor(), fill);
        QCOMPARE(later.heightForWidth(300), height);
    }

    // Covers the two ways a title is made to fit: a single long word shrinks its font, while
    // several words keep the font at 17 px and wrap, with the last line shortened if needed.
    void buttonTitleFits()
    {
        DSButton word(QStringLiteral(u"Сверхдлиннющеепредлинноеслово"));
        const DSButton::TitleLayout oneWord = word.titleLayout(120);
        QCOMPARE(oneWord.lines.size(), 1);
        QCOMPARE(oneWord.lines.first(), word.label()); // never broken, never cut
        // Measured with the font that the layout returned, because the width only fits at that
        // reduced size.
        QVERIFY(QFontMetricsF(oneWord.font).horizontalAdvance(word.label()) <= 120);
        QVERIFY(oneWord.font.pixelSize() < 17);

        DSButton many(QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen"));
        const DSButton::TitleLayout wrapped = many.titleLayout(90);
        // Thirteen words do not fit in 90 px at this size, so the layout stops at three lines and
        // marks the cut with an ellipsis, the character U+2026.
        QCOMPARE(wrapped.lines.size(), 3);
        QCOMPARE(wrapped.font.pixelSize(), 17);
        QVERIFY(wrapped.lines.last().endsWith(QChar(0x2026)));
        // Each line is measured separately, the ellipsis included. The extra half pixel allows for
        // fractional font metrics.
        for (const QString& line : wrapped.lines)
            QVERIFY(QFontMetricsF(wrapped.font).horizontalAdvance(line) <= 90.5);
        // The button is 122 wide for a text width of 90, and 232 for 200 further down: 32 more in
        // both cases, which leaves room beside the title.
        QVERIFY(many.heightForWidth(122) > 52); // three lines make the button taller

        DSButton shortLabel(QStringLiteral("OK"));
        QCOMPARE(shortLabel.titleLayout(200).lines, QStringList{QStringLiteral("OK")});
        QCOMPARE(shortLabel.heightForWidth(232), 52);
    }

    // The tap area is at least 48 × 48 around the circle.
    void iconButtonTapArea_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("area");
        // The area is the larger of the circle size and 48, so 44 and 32 grow to 48 while 56 stays
        // as it is.
        QTest::addRow("44") << 44 << 48;
        QTest::addRow("56") << 56 << 56;
        QTest::addRow("32") << 32 << 48;
    }
    void iconButtonTapArea()
    {
        QFETCH(int, size);
        QFETCH(int, area);
        int taps = 0;
        DSIconButton button(QStringLiteral("close"), [&] { ++taps; });
        button.setCircleSize(size);
        button.setTooltip(QStringLiteral(u"Закрыть"));
        button.show();
        QCOMPARE(button.size(), QSize(area, area));
        // A point just outside the circle, inside the square.
        const int outside = (area - size) / 2 - 1;
        // For a 44 circle in a 48 square the gap is 2, so x is 1; for 32 the gap is 8 and x is 7.
        // For 56 there is no gap and the formula gives -1, which qMax turns into 0 to keep the
        // click inside the button.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(qMax(0, outside), area / 2));
        // The last pixel of the bottom right corner lies outside the circle at every size, yet
        // must still count as a tap.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(area - 1, area - 1));
        QCOMPARE(taps, 2);
        // An icon has no text of its own, so the tooltip serves as the spoken name.
        QCOMPARE(acc(&button)->text(QAccessible::Name), QStringLiteral(u"Закрыть"));
        QCOMPARE(acc(&button)->role(), QAccessible::Button);
        // Removing the callback while the button is on screen takes effect at once: the next click
        // leaves the count at 2 and the icon turns grey.
        button.setOnTap({});
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(taps, 2);
        QCOMPARE(button.iconColor(), DS::palette().inkTertiary);
    }

    // Haptics: only a new, different error after the field has appeared.
    void fieldErrorHaptics()
    {
        DSField field(QStringLiteral(u"Телефон"));
        field.setError(QStringLiteral(u"Неверный номер")); // the first appearance, even with an error: none
        field.show();
        QVERIFY(field.errorShown());
        QCOMPARE(m_haptics.given.size(), 0);
        field.setError(QStringLiteral(u"Неверный номер")); // same again: none
        QCOMPARE(m_haptics.given.size(), 0);
        field.setError(QStringLiteral(u"Номер занят")); // another: one heavy
        QCOMPARE(m_haptics.given, QList<RecordingHaptics::Kind>{RecordingHaptics::heavy});
        // Clearing is silent, so the count stays at 1, and the error look must also leave the
        // inner input.
        field.setError(QString()); // cleared: none
        QVERIFY(!field.errorShown());
        QCOMPARE(m_haptics.given.size(), 1);
        QVERIFY(!field.input()->showsError());
        // This is the same text as the last error shown, yet it counts as new, because the
        // comparison is with the present state, which is empty after clearing.
        field.setError(QStringLiteral(u"Номер занят")); // back after clearing: a new error
        QCOMPARE(m_haptics.given.size(), 2);
        QVERIFY(field.input()->showsError());
        QCOMPARE(field.input()->borderColor(), DS::red());
    }

    void fieldHelpGivesWayToTheError()
    {
        DSField field(QStringLiteral("Name"));
        field.setHelpText(QStringLiteral("Shown to the master"));
        field.show();
        // Gathers the label texts afresh on each call, so it can be used before and after the
        // error. Hidden labels are left out, since a help label may still exist as a child while
        // the error takes its place.
        const auto texts = [&] {
            QStringList out;
            for (auto* label : field.findChildren<QLabel*>())
                if (label->isVisibleTo(&field))
                    out << label->text();
            return out;
        };
        QVERIFY(texts().contains(QStringLiteral("Shown to the master")));
        field.setError(QStringLiteral("Too short"));
        QVERIFY(texts().contains(QStringLiteral("Too short")));
        QVERIFY(!texts().contains(QStringLiteral("Shown to the master")));
    }

    void fieldOptionalMark_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("mark");
        QTest::addRow("ru") << true << QStringLiteral(u"необязательно");
        QTest::addRow("en") << false << QStringLiteral("optional");
    }
    void fieldOptionalMark()
    {
        QFETCH(bool, russian);
        QFETCH(QString, mark);
        // The language is a global flag and is set before the field is built, so the mark is made
        // in the right language whenever the field picks its text.
        isRussian = russian;
        DSField field(QStringLiteral("Promo"));
        QVERIFY(!field.optionalMarkShown());
        field.setOptional(true);
        field.show();
        QVERIFY(field.optionalMarkShown());
        bool found = false;
        // The caption is a label too, so one match among all of them is enough. isVisible is true
        // only when the parents are shown as well, which is why the field is shown first.
        for (auto* label : field.findChildren<QLabel*>())
            found = found || (label->text() == mark && label->isVisible());
        QVERIFY(found);
    }

    void fieldKeyboardAndEditor()
    {
        DSField one(QStringLiteral(u"Имя"));
        QVERIFY(one.lineEdit());
        QCOMPARE(one.keyboardHints(), Qt::ImhNone);
        QCOMPARE(one.lineEdit()->accessibleName(), QStringLiteral(u"Имя"));
        // With 3 as the second argument the field offers a text edit in place of a line edit, and
        // its default keyboard hint becomes multi-line.
        DSField three(QStringLiteral(u"Комментарий"), 3);
        QVERIFY(three.textEdit());
        QCOMPARE(three.keyboardHints(), Qt::ImhMultiLine);
        // The new hint replaces the default and is not added to it: the editor ends with digits
        // only and no multi-line flag.
        three.setKeyboardType(Qt::ImhDigitsOnly);
        QCOMPARE(three.textEdit()->inputMethodHints(), Qt::ImhDigitsOnly);

        QStringList changes, submitted;
        one.setOnChanged([&](const QString& t) { changes << t; });
        one.setOnSubmitted([&](const QString& t) { submitted << t; });
        one.show();
        QTest::keyClicks(one.lineEdit(), QStringLiteral("ab"));
        QTest::keyClick(one.lineEdit(), Qt::Key_Return);
        // Each keystroke reports the whole text so far, not just the new character, and Return
        // adds no further change. It reports the final text once, through the submit callback.
        QCOMPARE(changes, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
        QCOMPARE(submitted, QStringList{QStringLiteral("ab")});
        QCOMPARE(one.text(), QStringLiteral("ab"));
    }

    // A field's own text style (the sign-in code's tabular figures, say) survives theme switches;
    // a field without one is in the body style.
    void fieldTextStyleSurvivesThemeSwitch()
    {
        DSField plain(QStringLiteral("Name"));
        DSField code(QStringLiteral("Code"));
        TextStyle style = T::numeric(T::title().withSize(28).withWeight(QFont::Bold));
        code.setTextStyle(style);
        // Dark comes first and light last, so the theme changes between the two checks. The custom
        // font is compared with the one saved above, while the plain field is compared with the
        // body style as it stands after each switch.
        for (const bool dark : {true, false}) {
            DS::applyTheme(dark);
            QCOMPARE(code.lineEdit()->font(), style.font);
            QCOMPARE(plain.lineEdit()->font(), T::body().font);
        }
    }

    void fieldFocusBorder()
    {
        DSField field(QStringLiteral("x"));
        field.show();
        // Qt gives keyboard focus only within the active window. Focus is then cleared, because
        // showing a window may already have focused the editor, and the thin border has to be
        // measured without it.
        QApplication::setActiveWindow(&field);
        field.lineEdit()->clearFocus();
        QCOMPARE(field.input()->borderWidth(), 1.0);
        field.lineEdit()->setFocus();
        // Some platforms do not activate windows in a test run. The unfocused border has been
        // checked by now, so only the focused half is skipped.
        if (!field.lineEdit()->hasFocus())
            QSKIP("no focus on this platform");
        QCOMPARE(field.input()->borderWidth(), 2.0);
        QCOMPARE(field.input()->borderColor(), DS::palette().accent);
    }

    void chipTapsAndSelection()
    {
        int taps = 0;
        DSChip chip(QStringLiteral(u"Маникюр"), false, [&] { ++taps; });
        chip.resize(chip.sizeHint());
        chip.show();
        // The tap area reaches 5.5 px above and below the pill.
        QCOMPARE(chip.height() - chip.pillRect().height(), 11.0);
        // At y = 2 the click lands in the 5.5 px strip above the pill, so it proves that the
        // margin takes taps too.
        QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(chip.width() / 2, 2));
        QCOMPARE(taps, 1);
        QAccessibleInterface* a = acc(&chip);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral(u"Маникюр"));
        QVERIFY(!a->state().selected);
        // Selection is reported both as selected and as checked while the role stays a button. The
        // interface was fetched before the change, so it has to read the chip's current state.
        chip.setSelected(true);
        QVERIFY(a->state().selected);
        QVERIFY(a->state().checked);
    }

    void badgeContentColour()
    {
        DSBadge badge(QStringLiteral("OK"), DS::green(false));
        DS::applyTheme(false);
        // In the light theme the text is the badge colour mixed with 15% black, which makes it
        // darker; in the dark theme below the given colour is used unchanged.
        QCOMPARE(badge.contentColor(), DS::blend(DS::green(false), Qt::black, 0.15));
        QVERIFY(badge.contentColor().lightness() < DS::green(false).lightness());
        // The alpha is compared with a tolerance, since it may be rounded to a whole step: 31 of
        // 255 is about 0.1216, within 0.005 of 0.12.
        QVERIFY(qAbs(badge.fillColor().alphaF() - 0.12) < 0.005);
        DS::applyTheme(true);
        QCOMPARE(badge.contentColor(), DS::green(false));
    }

    void rowChevronOnlyWithCallback()
    {
        // A badge at the end of the row does not make it tappable: without a callback there is no
        // chevron and no focus.
        DSRow plain(QStringLiteral("people"), QStringLiteral("Team"), {}, new DSBadge(QStringLiteral("3"), Qt::blue));
        plain.show();
        QVERIFY(!plain.chevronShown());
        QCOMPARE(plain.focusPolicy(), Qt::NoFocus);
        int taps = 0;
        DSRow tappable(QStringLiteral("people"), QStringLiteral("Team"), QStringLiteral("3 people"), nullptr,
                       [&] { ++taps; });
        tappable.show();
        QVERIFY(tappable.chevronShown());
        QTest::mouseClick(&tappable, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // The spoken name joins the title and the subtitle with a comma, so both are read as one
        // item.
        QCOMPARE(acc(&tappable)->text(QAccessible::Name), QStringLiteral("Team, 3 people"));
    }

    void groupDividers_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dividers");
        QTest::addRow("one") << 1 << 0;
        // Dividers stand between rows only, so there is one fewer than the rows: three rows give
        // two, and a single row gives none.
        QTest::addRow("three") << 3 << 2;
    }
    void groupDividers()
    {
        QFETCH(int, rows);
        QFETCH(int, dividers);
        DSGroup group;
        for (int i = 0; i < rows; ++i)
            group.addRow(new DSRow(QStringLiteral("people"), QString::number(i)));
        QCOMPARE(group.dividerCount(), dividers);
    }

    void groupHeaderIsAnUpperCaseHeading()
    {
        DSGroup group(QStringLiteral(u"Настройки"));
        QLabel* header = nullptr;
        // The search takes direct children only, so labels nested deeper in the group cannot be
        // mistaken for the header.
        for (auto* label : group.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            header = label;
        QVERIFY(header);
        // The capitals are in the label's text itself and not just in its font, and the conversion
        // covers Cyrillic letters.
        QCOMPARE(header->text(), QStringLiteral(u"НАСТРОЙКИ"));
        QCOMPARE(acc(header)->role(), QAccessible::Heading);
    }

    void cardReactsOnlyWithCallback()
    {
        DSCard card(new QLabel(QStringLiteral("x")));
        card.show();
        QCOMPARE(card.focusPolicy(), Qt::NoFocus);
        QCOMPARE(card.borderWidth(), 0.6);
        int taps = 0;
        card.setOnTap([&] { ++taps; });
        card.setBorderColor(DS::palette().accent);
        // The wider border is measured with both a callback and a border colour set; the plain
        // card above has neither.
        QCOMPARE(card.borderWidth(), 1.5);
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void emptyActionButton()
    {
        DSEmpty none(QStringLiteral("event_busy"), QStringLiteral("No bookings"), QStringLiteral("Book one"));
        // Without an action label no button is made, so callers have to expect null here.
        QVERIFY(!none.actionButton());
        DSEmpty noAction(QStringLiteral("event_busy"), QStringLiteral("No bookings"), QStringLiteral("Book one"),
                         QStringLiteral("Find"));
        QVERIFY(noAction.actionButton());
        QVERIFY(!noAction.actionButton()->isInteractive()); // a label without a callback: disabled
        QVERIFY(noAction.actionButton()->isSecondary());
        int taps = 0;
        DSEmpty withAction(QStringLiteral("event_busy"), QStringLiteral("No bookings"), QStringLiteral("Book one"),
                           QStringLiteral("Find"), [&] { ++taps; });
        // Activates the button directly, with nothing shown, to prove that the callback given to
        // the empty state reaches its button.
        withAction.actionButton()->activate();
        QCOMPARE(taps, 1);
    }

    // The inline error is read as an alert carrying its current text.
    void inlineErrorIsAnAlert()
    {
        DSInlineError error(QStringLiteral(u"Нет связи"));
        error.show();
        QCOMPARE(acc(&error)->role(), QAccessible::AlertMessage);
        error.setText(QStringLiteral(u"Сервер не отвечает"));
        QCOMPARE(acc(&error)->text(QAccessible::Name), QStringLiteral(u"Сервер не отвечает"));
    }

    void avatarInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Takes the first letters of the first two words and makes them capitals, so the third
        // word is ignored. The double space between words does not count as an empty word.
        QTest::addRow("blanks around") << QStringLiteral(u"  анна  мария петрова ") << QStringLiteral(u"АМ");
        QTest::addRow("one word") << QStringLiteral("Ivan") << QStringLiteral("I");
        // A name with no letters to take, empty or only spaces, gives a bullet so that the avatar
        // is never blank.
        QTest::addRow("empty") << QString() << QStringLiteral(u"•");
        QTest::addRow("blank") << QStringLiteral("   ") << QStringLiteral(u"•");
        // A tab and a newline separate words just as a space does: a, b and c give AB.
        QTest::addRow("tab and newline") << QStringLiteral("a\tb\nc") << QStringLiteral("AB");
    }
    void avatarInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(DSAvatar::initials(name), initials);
    }

    void pageGapsAndColumn()
    {
        DSPage page;
        page.resize(1200, 800);
        auto* a = new QLabel(QStringLiteral("a"));
        auto* b = new QLabel(QStringLiteral("b"));
        auto* c = new QLabel(QStringLiteral("c"));
        page.addBlock(a);
        page.addBlock(b);
        page.addBlock(c);
        page.show();
        // The layout runs when events are processed, so positions read before this could be stale.
        QApplication::processEvents();
        QCOMPARE(page.blockCount(), 3);
        // QRect::bottom is the last row inside the rectangle, hence the extra 1. If one block
        // ended at 27 and the next began at 48, the gap would be 48 - 27 - 1 = 20.
        QCOMPARE(b->geometry().top() - a->geometry().bottom() - 1, 20);
        QCOMPARE(c->geometry().top() - b->geometry().bottom() - 1, 20);
        QCOMPARE(a->width(), 760);
        // The column stops growing at 760 and is centred: a viewport of 1200 leaves 220 on each
        // side. The viewport is measured, not the page, because a scroll bar may take some of the
        // width.
        QCOMPARE(a->geometry().left(), (page.viewport()->width() - 760) / 2);
        QCOMPARE(a->geometry().top(), 12);
        page.resize(390, 800);
        QApplication::processEvents();
        // Below the column limit the block fills the width less 16 on each side, so a viewport of
        // 390 gives 358.
        QCOMPARE(a->geometry().left(), 16);
        QCOMPARE(a->width(), page.viewport()->width() - 32);
    }

    // A page narrowed while another one is on screen fits its new width once it shows again.
    void pageNarrowedWhileHidden()
    {
        QWidget window;
        window.resize(1200, 800);
        auto* page = new DSPage(&window);
        // The window has no layout, so the page keeps exactly the size set here and can be resized
        // while hidden.
        page->setGeometry(0, 0, 1200, 800);
        auto* a = new QLabel(QStringLiteral("a"));
        a->setMinimumWidth(200);
        page->addBlock(a);
        window.show();
        QApplication::processEvents();
        // Confirms that the wide layout is really in place, so the narrow result below cannot come
        // from a first layout.
        QCOMPARE(a->width(), 760);
        page->hide();
        QApplication::processEvents();
        // Resized while hidden, when Qt may put off resize and layout work. Showing the page must
        // then bring the content down to the new width and not leave it at the old one.
        page->setGeometry(0, 0, 390, 800);
        QApplication::processEvents();
        page->show();
        QApplication::processEvents();
        QCOMPARE(page->widget()->width(), page->viewport()->width());
        QCOMPARE(a->geometry().left(), 16);
        QCOMPARE(a->width(), page->viewport()->width() - 32);
    }

    // F5 and Ctrl+R start a refresh; a second request while it runs does not re-enter.
    void pageRefreshDoesNotReenter()
    {
        DSPage page;
        Gate gate;
        int runs = 0;
        // The callback counts its start and then waits at the gate, so the test decides how long a
        // refresh lasts.
        page.setOnRefresh([&]() -> QCoro::Task<> {
            ++runs;
            co_await qCoro(&gate, &Gate::opened);
        });
        page.resize(400, 600);
        page.show();
        QApplication::setActiveWindow(&page);
        page.setFocus();
        page.refresh();
        // Checked with no event processing in between, so the flag has to be set within the
        // refresh call itself. That is what lets the next requests be turned away.
        QVERIFY(page.isRefreshing());
        page.refresh();
        // The key takes the same guard as the direct call: after three requests the callback has
        // still run only once.
        QTest::keyClick(&page, Qt::Key_F5);
        QCOMPARE(runs, 1);
        Q_EMIT gate.opened();
        // The end of the refresh may need a turn of the event loop after the signal, so the check
        // is retried for a while.
        QTRY_VERIFY(!page.isRefreshing());
        QTest::keyClick(&page, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(runs, 2);
        // The second run waits for an emission of its own. Letting it finish leaves no coroutine
        // waiting on the gate when the local objects are destroyed.
        Q_EMIT gate.opened();
        QTRY_VERIFY(!page.isRefreshing());
    }

    void pageWithoutRefreshIgnoresIt()
    {
        DSPage page;
        // With no refresh callback the request does nothing, and the page must not be left marked
        // as refreshing.
        page.refresh();
        QVERIFY(!page.isRefreshing());
    }

private:
    // Its list of given haptics is read for both count and kind, so a test can tell silence from a
    // heavy tap.
    RecordingHaptics m_haptics;
};

// Creates the application object, which must exist before any widget, and runs the tests. The moc
// output is included after it because classes with Q_OBJECT are defined in this source and not in
// a header.
QTEST_MAIN(TestDsControls)
#include "test_ds_controls.moc"
