// The kit seen through the keyboard and screen readers: focus rings, tab stops, field errors, busy
// buttons, tooltips of icon-only controls; and the pixels behind them (icons, scroll bars).

#include "kit/controls/ds_button.h"
#include "kit/controls/ds_field.h"
#include "kit/ds.h"
#include "kit/ds_focus.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/list/ds_list.h"
#include "kit/pictures/photo_pager.h"
#include "support/focus_kinds.h"
#include "support/ui_test_util.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface* acc(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

void noop() {}

// Accessibility events as the platform bridge would get them.
struct Heard {
    QObject* object;
    QAccessible::Event type;
    QAccessible::State changed;
};
QList<Heard> heard;

void record(QAccessibleEvent* e)
{
    QAccessible::State changed;
    if (e->type() == QAccessible::StateChanged)
        changed = static_cast<QAccessibleStateChangeEvent*>(e)->changedStates();
    heard.append({e->object(), e->type(), changed});
}

int countHeard(QObject* object, QAccessible::Event type)
{
    int n = 0;
    for (const Heard& h : std::as_const(heard))
        n += h.object == object && h.type == type;
    return n;
}

// A window in the theme's background around one control, room for its ring.
struct Frame {
    QWidget window;
    explicit Frame(QWidget* control, int width = 360)
    {
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, DS::palette().background);
        window.setPalette(p);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(12, 12, 12, 12);
        column->addWidget(control);
        window.resize(width, window.sizeHint().height());
        window.show();
    }
};

// The colour under most of an icon's ink, and the width its ink covers, in device pixels.
std::pair<QRgb, int> inkOf(const QImage& image)
{
    int best = 0;
    QRgb colour = 0;
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
            if (qAlpha(px) > best) {
                best = qAlpha(px);
                colour = px;
            }
        }
    }
    return {colour, right - left + 1};
}

QImage canvas(int logical, qreal dpr)
{
    QImage image(qRound(logical * dpr), qRound(logical * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

struct IconLook {
    QColor color;
    int size;
    qreal dpr;
};

} // namespace

Q_DECLARE_METATYPE(IconLook)

class TestDsAccess : public QObject {
    Q_OBJECT

    RecordingHaptics m_haptics;

private Q_SLOTS:
    void initTestCase()
    {
        setUpKit(&m_haptics);
        setAccessibilityWatcher(record);
    }
    void cleanupTestCase() { setAccessibilityWatcher(nullptr); }
    void init()
    {
        resetKit(m_haptics);
        heard.clear();
    }

    // Keyboard focus shows on every focusable control in both themes: the picture changes.
    void focusShowsOnEveryControl_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dark");
        for (int i = 0; i < focuskit::kinds().size(); ++i) {
            for (bool dark : {false, true})
                QTest::addRow("%s, %s", focuskit::kinds().at(i).name, dark ? "dark" : "light") << i << dark;
        }
    }
    void focusShowsOnEveryControl()
    {
        QFETCH(int, kind);
        QFETCH(bool, dark);
        DS::applyTheme(dark);
        const auto [control, target] = focuskit::kinds().at(kind).make();
        Frame f(control);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QApplication::setActiveWindow(&f.window);
        QTRY_VERIFY(f.window.isActiveWindow());
        // The window's activation hands the focus to its first control, with no ring: take it back.
        f.window.setFocus();
        QVERIFY(!target->hasFocus());
        // Let the control settle (entry animations) before the unfocused picture.
        QImage before = f.window.grab().toImage();
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(50);
            const QImage again = f.window.grab().toImage();
            if (again == before)
                break;
            before = again;
        }
        QCOMPARE(f.window.grab().toImage(), before);
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QCoreApplication::processEvents();
        QVERIFY2(f.window.grab().toImage() != before, "focused and unfocused look the same");
        DS::applyTheme(false);
    }

    // Painted icons come from a cache; each of name, size, colour and pixel ratio makes its own entry.
    void iconCacheKeepsEachLookApart_data()
    {
        QTest::addColumn<IconLook>("first");
        QTest::addColumn<IconLook>("second");
        QTest::addRow("colour") << IconLook{Qt::red, 24, 1} << IconLook{Qt::blue, 24, 1};
        QTest::addRow("size") << IconLook{Qt::red, 24, 1} << IconLook{Qt::red, 14, 1};
        QTest::addRow("pixel ratio") << IconLook{Qt::red, 20, 1} << IconLook{Qt::red, 20, 2};
        QTest::addRow("same look") << IconLook{Qt::red, 20, 2} << IconLook{Qt::red, 20, 2};
    }
    void iconCacheKeepsEachLookApart()
    {
        QFETCH(IconLook, first);
        QFETCH(IconLook, second);
        const QString icon = u"check_circle"_s;
        for (const IconLook& look : {first, second}) {
            QImage painted = canvas(24, look.dpr);
            {
                QPainter p(&painted);
                DS::paintIcon(p, QRectF(0, 0, look.size, look.size), icon, look.color);
            }
            QImage reference = canvas(24, look.dpr);
            {
                QPainter p(&reference);
                const QPixmap pm = DS::iconPixmap(icon, look.size, look.color, look.dpr);
                p.drawPixmap(QRectF(0, 0, look.size, look.size), pm, QRectF(pm.rect()));
            }
            QCOMPARE(inkOf(painted), inkOf(reference));
            QCOMPARE(painted, reference);
        }
    }

    // A section's title is read as a heading.
    void sectionTitlesAreHeadings()
    {
        DSSectionHeader header(u"Услуги"_s, u"Все"_s, noop);
        auto* title = header.findChild<DSText*>();
        QVERIFY(title);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(title);
        QCOMPARE(a->role(), QAccessible::Heading);
        QCOMPARE(a->text(QAccessible::Name), u"Услуги"_s);
    }

    // Pages are containers: Tab goes from control to control, never to the page or its scroll area.
    void containersTakeNoTabStop()
    {
        auto* page = new DSPage;
        auto* a = new DSButton(u"Первая"_s, noop);
        auto* b = new DSButton(u"Вторая"_s, noop);
        a->setObjectName(u"a"_s);
        b->setObjectName(u"b"_s);
        page->addBlock(a);
        page->addBlock(b);
        Frame f(page);
        f.window.resize(360, 400);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QApplication::setActiveWindow(&f.window);
        QTRY_VERIFY(f.window.isActiveWindow());
        a->setFocus(Qt::TabFocusReason);
        QStringList stops;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            QVERIFY(w);
            QVERIFY2(!qobject_cast<QAbstractScrollArea*>(w), w->metaObject()->className());
            stops << w->objectName();
        }
        QCOMPARE(stops, (QStringList{u"b"_s, u"a"_s, u"b"_s, u"a"_s}));
    }

    // A page's blocks are reached as they show, whenever their controls were made: rows a block
    // gets with the data come before the blocks below it (the profile's rows before its settings).
    void lateBlockControlsAreReachedInPlace()
    {
        auto* page = new DSPage;
        auto* rows = new QWidget;
        auto* rowsColumn = new QVBoxLayout(rows);
        auto* settings = new DSButton(u"Язык"_s, noop);
        page->addBlock(rows);
        page->addBlock(settings);
        Frame f(page);
        f.window.resize(360, 500);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        auto* row = new DSButton(u"Мои записи"_s, noop);
        rowsColumn->addWidget(row); // made after the settings button
        row->show();
        QTRY_VERIFY(row->geometry().height() > 0 && settings->y() > rows->y());
        QCOMPARE(DS::tabStops(&f.window), (QList<QWidget*>{row, settings}));
        QApplication::setActiveWindow(&f.window);
        QTRY_VERIFY(f.window.isActiveWindow());
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(settings));
        QTest::keyClick(settings, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(row));
        QAccessibleInterface* body = acc(page->column());
        QCOMPARE(body->child(0)->object(), rows);
    }

    // A focus lost with its control (the control deleted or hidden as the page renders anew, or
    // the window coming back from a dialog after its control went) lands on the first named
    // control near where it was, so Esc and the keys keep working without a Tab first.
    void lostFocusLandsNearWhereItWas_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("the control deleted") << u"delete"_s;
        QTest::addRow("the control's block deleted") << u"block"_s;
        QTest::addRow("back from a dialog, the control gone") << u"dialog"_s;
    }
    void lostFocusLandsNearWhereItWas()
    {
        QFETCH(QString, how);
        DS::installKeyboardFocus();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* unnamed = new QPlainTextEdit;
        auto* kept = new DSButton(u"Написать"_s, noop);
        auto* block = new QWidget;
        auto* inner = new QVBoxLayout(block);
        auto* gone = new DSButton(u"Отменить запись"_s, noop);
        auto* sibling = new DSButton(u"Перенести"_s, noop);
        inner->addWidget(gone);
        inner->addWidget(sibling);
        column->addWidget(unnamed);
        column->addWidget(kept);
        column->addWidget(block);
        Frame f(content);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QApplication::setActiveWindow(&f.window);
        QTRY_VERIFY(f.window.isActiveWindow());
        gone->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(gone->hasFocus());
        QWidget* expected = sibling;
        if (how == u"delete") {
            delete gone;
        } else if (how == u"block") {
            delete block;
            expected = kept; // the page's first named control, past the unnamed field
        } else {
            QWidget dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QApplication::setActiveWindow(&dialog);
            QTRY_VERIFY(dialog.isActiveWindow());
            delete gone;
            dialog.hide();
            QApplication::setActiveWindow(&f.window);
            QTRY_VERIFY(f.window.isActiveWindow());
        }
        QTRY_COMPARE(QApplication::focusWidget(), expected);
    }

    // A control that takes the focus below or above the view of a page or a list (by Tab, or
    // given by the app) is scrolled into view.
    // A control that takes the focus below or above the view of a page or a list (by Tab, or
    // given by the app) is scrolled into view, clear of a notice floating over the foot.
    void focusedControlsScrollIntoView_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("byTab");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("blockAboveGoes");
        QTest::addColumn<bool>("pageEnd");
        QTest::addRow("page, Tab") << false << true << false << false << false;
        QTest::addRow("page, given") << false << false << false << false << false;
        QTest::addRow("list header, Shift+Tab") << true << true << false << false << false;
        QTest::addRow("list header, given") << true << false << false << false << false;
        QTest::addRow("page, Tab, under a notice") << false << true << true << false << false;
        QTest::addRow("list rows, Down, under a notice") << true << false << true << false << false;
        // The answered card above goes as the focus moves on: the page lays out again after the
        // focus was scrolled to.
        QTest::addRow("page, given, the block above going") << false << false << false << true << false;
        // The page's last control where the notice floats: the page gains room at its foot.
        QTest::addRow("page's last control, Tab, under a notice") << false << true << true << false << true;
    }
    void focusedControlsScrollIntoView()
    {
        QFETCH(bool, list);
        QFETCH(bool, byTab);
        QFETCH(bool, covered);
        QFETCH(bool, blockAboveGoes);
        QFETCH(bool, pageEnd);
        QList<DSButton*> buttons;
        for (int i = 0; i < 12; ++i) {
            buttons << new DSButton(u"Кнопка "_s + QString::number(i), noop);
            buttons.last()->setObjectName(u"b"_s + QString::number(i));
        }
        // A list whose rows fill many views, under one block of buttons.
        struct Rows : DSListDelegate {
            int count() const override { return 60; }
            int rowHeight(int, int) const override { return 50; }
            void paintRow(QPainter&, int, const QRect&, const DSListRowState&) const override {}
            QString accessibleText(int row) const override { return QString::number(row); }
        } rows;
        QWidget* body = nullptr;
        DSList* shownList = nullptr;
        if (list) {
            auto* l = new DSList;
            l->setAccessibleName(u"Строки"_s);
            auto* block = new QWidget;
            auto* col = new QVBoxLayout(block);
            for (DSButton* b : buttons)
                col->addWidget(b);
            l->addHeaderBlock(block);
            l->setDelegate(&rows);
            shownList = l;
            body = l;
        } else {
            auto* page = new DSPage;
            for (DSButton* b : buttons)
                page->addBlock(b);
            body = page;
        }
        Frame f(body);
        f.window.resize(360, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QApplication::setActiveWindow(&f.window);
        QTRY_VERIFY(f.window.isActiveWindow());
        auto* area = static_cast<QAbstractScrollArea*>(body);
        QWidget* target = nullptr;
        std::unique_ptr<QWidget> notice;
        int room = area->viewport()->height();
        if (covered) {
            notice = std::make_unique<QWidget>(&f.window);
            const QPoint foot = area->viewport()->mapTo(&f.window, QPoint(0, area->viewport()->height() - 80));
            notice->setGeometry(foot.x(), foot.y(), area->viewport()->width(), 80);
            notice->show();
            notice->raise();
            DS::setFloatsOverPages(notice.get());
            room -= 80;
        }
        if (list && covered) {
            // Down through the rows from the middle, past the foot of the view.
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
            shownList->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(shownList, Qt::Key_Down);
            const QRect row = shownList->rowRect(shownList->currentRow());
            QVERIFY2(row.top() >= 0 && row.bottom() < room, qPrintable(QString::number(row.bottom())));
            return;
        }
        if (list) {
            // From the rows at the end, back to the last button at the top.
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            target = buttons.last();
            if (byTab) {
                shownList->setFocus(Qt::TabFocusReason);
                QTest::keyClick(shownList, Qt::Key_Backtab);
            } else {
                target->setFocus(Qt::OtherFocusReason);
            }
        } else if (blockAboveGoes) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            target = buttons.at(4);
            buttons.at(2)->hide();
            buttons.at(3)->hide();
            target->setFocus(Qt::OtherFocusReason);
        } else {
            const int at = pageEnd ? int(buttons.size()) - 1 : 8;
            target = buttons.at(at);
            if (byTab) {
                buttons.at(at - 1)->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(buttons.at(at - 1), Qt::Key_Tab);
            } else {
                target->setFocus(Qt::OtherFocusReason);
            }
        }
        QCOMPARE(QApplication::focusWidget(), target);
        const auto shown = [&] { return QRect(target->mapTo(area->viewport(), QPoint(0, 0)), target->size()); };
        if (blockAboveGoes || pageEnd) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QTRY_VERIFY2(QRect(0, 0, area->viewport()->width(), room).contains(shown()), qPrintable(QString::number(shown().top())));
        }
        QVERIFY2(QRect(0, 0, area->viewport()->width(), room).contains(shown()), qPrintable(QString::number(shown().top())));
    }

    // An error is the editor's description while it shows, and a new error is announced once.
    void fieldErrorIsToldToScreenReaders_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addRow("one line") << 1;
        QTest::addRow("several lines") << 3;
    }
    void fieldErrorIsToldToScreenReaders()
    {
        QFETCH(int, lines);
        auto* field = new DSField(u"Почта"_s, lines);
        Frame f(field);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QWidget* editor = field->input()->editor();
        QAccessibleInterface* a = acc(editor);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), u"Почта"_s);
        QCOMPARE(a->text(QAccessible::Description), QString());

        DSText* errorLine = nullptr;
        for (DSText* t : field->findChildren<DSText*>()) {
            if (acc(t)->role() == QAccessible::AlertMessage)
                errorLine = t;
        }
        QVERIFY(errorLine);

        const QString wrong = u"Проверьте адрес"_s;
        field->setError(wrong);
        QCOMPARE(a->text(QAccessible::Description), wrong);
        QCOMPARE(countHeard(errorLine, QAccessible::Alert), 1);
        QCOMPARE(acc(errorLine)->text(QAccessible::Name), wrong);
        // The same error again is not news.
        field->setError(wrong);
        QCOMPARE(countHeard(errorLine, QAccessible::Alert), 1);
        // Another one is.
        field->setError(u"Такого адреса нет"_s);
        QCOMPARE(countHeard(errorLine, QAccessible::Alert), 2);
        // Cleared: no description, nothing announced.
        field->setError(QString());
        QCOMPARE(a->text(QAccessible::Description), QString());
        QCOMPARE(countHeard(errorLine, QAccessible::Alert), 2);
    }

    // A busy button says so while its request runs, and tells when that changes.
    void busyButtonIsExposed()
    {
        auto* button = new DSButton(u"Получить код"_s, noop);
        Frame f(button);
        QAccessibleInterface* a = acc(button);
        QVERIFY(!a->state().busy);
        button->setLoading(true);
        QVERIFY(a->state().busy);
        QVERIFY(a->state().disabled);
        bool told = false;
        for (const Heard& h : std::as_const(heard))
            told = told || (h.object == button && h.type == QAccessible::StateChanged && h.changed.busy);
        QVERIFY(told);
        heard.clear();
        button->setLoading(false);
        QVERIFY(!a->state().busy);
        QCOMPARE(countHeard(button, QAccessible::StateChanged), 1);
    }

    // Icon-only controls show their accessible name as a tooltip.
    void iconOnlyControlsShowTheirName()
    {
        auto* frame = new QWidget;
        frame->resize(420, 600);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        PhotoPager* pager = showPhotos(frame, {u"none"_s, u"none"_s}, 0);
        QTRY_VERIFY(pager->isVisible());
        QStringList names;
        for (DSPressable* b : pager->findChildren<DSPressable*>()) {
            if (!b->isIconOnly())
                continue;
            const QString name = acc(b)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), "an icon-only control without a name");
            QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), b->mapToGlobal(QPoint(4, 4)));
            QCoreApplication::sendEvent(b, &help);
            QTRY_COMPARE(QToolTip::text(), name);
            QToolTip::hideText();
            names << name;
        }
        QVERIFY(names.contains(u"Закрыть"_s));
        QVERIFY(names.contains(u"Следующее фото"_s));
        pager->close();
        delete frame;
    }

    // The kit's scroll bars are drawn in the palette's colours in both themes.
    void scrollBarsFollowThePalette_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addRow("light") << false;
        QTest::addRow("dark") << true;
    }
    void scrollBarsFollowThePalette()
    {
        QFETCH(bool, dark);
        DS::applyTheme(!dark);
        auto* page = new DSPage;
        for (int i = 0; i < 12; ++i)
            page->addBlock(new DSRow(u"content_cut"_s, u"Стрижка %1"_s.arg(i), u"12:30"_s));
        Frame f(page);
        // The theme changes under a live page.
        DS::applyTheme(dark);
        QPalette p = f.window.palette();
        p.setColor(QPalette::Window, DS::palette().background);
        f.window.setPalette(p);
        f.window.resize(360, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QScrollBar* bar = page->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->width() <= 12);
        const QImage image = f.window.grab(QRect(bar->mapTo(&f.window, QPoint(0, 0)), bar->size())).toImage();
        const QColor handle = DS::blend(DS::palette().background, DS::palette().outline, dark ? 0.7 : 0.55);
        int near = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                near += std::abs(c.red() - handle.red()) + std::abs(c.green() - handle.green())
                            + std::abs(c.blue() - handle.blue())
                        <= 12;
            }
        }
        QVERIFY2(near >= 40, qPrintable(u"handle pixels: %1"_s.arg(near)));
        DS::applyTheme(false);
    }
};

QTEST_MAIN(TestDsAccess)
#include "test_ds_access.moc"
