/*
 * Drives the client's explore screen with a fake server and clock and compares its lists, widgets,
 * accessibility texts and pixels with expected values. A typical test signs in through open(),
 * waits for the catalogue built on a background thread, performs user steps with run() and then
 * reads the results back. Catalogue builds run outside the event loop, so a test either lets them
 * finish with finishCatalogues() or holds them back with CatalogueGate to see the state in
 * between. Language and map opener are global, and init() resets them before the next test.
 */
#include "screens/client/explore_screen.h"
#include "screens/client/salon_cards.h"
#include "screens/client/salon_screen.h"

#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_picker.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_pull_refresh.h"
#include "screens/client/client_screens.h"
#include "screens/screen_fixture.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QAccessible>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// The base catalogue, which many expected values below depend on. p1 to p4 are listed in this
// order and p5 is left out because it has closedAt. Only s3 names an industry. p2 offers both s3
// and s1, so it turns up under dental and under beauty. Changing a title, price, rating or the
// order here changes the expectations of several tests.
const char* const state = R"({
  "services": [
    {"id": "s1", "title": "Маникюр", "price": 1000},
    {"id": "s2", "title": "Стрижка", "price": 800},
    {"id": "s3", "title": "Чистка", "price": 2000, "industry": "dental"}
  ],
  "providers": [
    {"id": "p1", "name": "Лак", "category": "Ногти", "city": "Бишкек", "district": "Центр", "serviceIds": ["s1", "s2"],
     "rating": 4.9},
    {"id": "p2", "name": "Дент", "category": "Стоматология", "city": "Бишкек", "serviceIds": ["s3", "s1"],
     "rating": 3},
    {"id": "p3", "name": "Ош-стиль", "category": "Волосы", "city": "Ош", "serviceIds": ["s2"], "rating": 4},
    {"id": "p4", "name": "Nails Room", "category": "Ногти", "city": "Бишкек", "serviceIds": ["s1"], "rating": 4.5},
    {"id": "p5", "name": "Закрыт", "city": "Талас", "serviceIds": ["s1"], "closedAt": "2025-01-01T00:00:00Z"}
  ]
})";

// A catalogue of n places in Бишкек, each with one service.
QJsonObject bigState(int n)
{
    QJsonArray providers;
    for (int i = 0; i < n; ++i) {
        providers.append(QJsonObject{{u"id"_s, u"x"_s + QString::number(i)},
                                     {u"name"_s, u"Место "_s + QString::number(i)},
                                     {u"city"_s, u"Бишкек"_s},
                                     {u"serviceIds"_s, QJsonArray{u"s1"_s}}});
    }
    // Only the providers are replaced. The services stay, so s1 still resolves to Маникюр at 1000.
    // The places have no rating, category or district, and their ids run from x0 to x(n-1) in list
    // order.
    QJsonObject st = obj(state);
    st.insert(u"providers"_s, providers);
    return st;
}

// The state with one more place of the name, first in the list.
QJsonObject withPlace(QJsonObject st, const QString& id, const QString& name)
{
    // Works on a by-value copy of the state, so the caller's object stays as it was and can be
    // used as a base again. With nested calls the outermost place ends up first.
    QJsonArray providers = st.value(u"providers"_s).toArray();
    providers.prepend(QJsonObject{
        {u"id"_s, id}, {u"name"_s, name}, {u"city"_s, u"Бишкек"_s}, {u"serviceIds"_s, QJsonArray{u"s1"_s}}});
    st.insert(u"providers"_s, providers);
    return st;
}

// Holds the thread catalogues are prepared on until released (at the latest when it goes).
class CatalogueGate {
public:
    CatalogueGate()
    {
        // Occupies the catalogue pool with a job that blocks on the empty semaphore. Builds asked
        // for afterwards queue up behind it, which relies on the pool running one job at a time.
        explore::catalogueThread().start([this] { m_open.acquire(); });
    }
    ~CatalogueGate() { release(); }
    void release()
    {
        // The flag makes a second call harmless, since the destructor calls release() again after
        // an explicit one.
        if (!m_released) {
            m_released = true;
            m_open.release();
        }
        // Waits for the blocked job, which uses m_open, to end before the semaphore can be
        // destroyed. The builds queued behind it finish here as well, but their results still need
        // the event loop, which is why tests call finishCatalogues() afterwards.
        explore::catalogueThread().waitForDone();
    }

private:
    // Starts with no permits, so the job's acquire() blocks until release() adds one.
    QSemaphore m_open;
    bool m_released = false;
};

// Lets the catalogues asked for be made and handed over.
void finishCatalogues()
{
    // The order matters: first the builds end on their thread, then the event loop delivers what
    // they posted. Processing events first could find nothing to deliver.
    explore::catalogueThread().waitForDone();
    // Several rounds, because handling one event may post another that has to be handled too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A picture text of one colour.
QString pictureText(const QColor& color)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so the colour survives the round trip exactly and can be compared with an
    // exact pixel value later.
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64());
}

// The header over the result cards, as read.
QString listTitle(ScreenFrame& s)
{
    // The header may hold several texts of which one is in use, so hidden ones are skipped.
    // isHidden() looks at the explicit hidden flag of one widget, hence the separate check of the
    // direct parent. With no text left the result is an empty string, which matches no expected
    // title.
    const QList<DSText*> texts = s.find<QWidget>(u"listHeader"_s)->findChildren<DSText*>();
    for (DSText* t : texts) {
        if (!t->isHidden() && t->parentWidget() && !t->parentWidget()->isHidden())
            return t->plain();
    }
    return {};
}

bool shown(ScreenFrame& s, const QString& name)
{
    QWidget* w = s.find<QWidget>(name);
    // isVisibleTo() asks whether the widget would be visible if the navigator were, so the answer
    // does not depend on the window being on the screen. A name that finds no widget counts as not
    // shown.
    return w && w->isVisibleTo(s.nav.get());
}

// The pixels where two pictures of one size differ by more than gradient rounding.
int clearlyDifferentPixels(const QImage& a, const QImage& b)
{
    // Both pictures are brought to one format so that the channels can be compared directly. The
    // loops take their size from the first picture, so the caller has to make sure that the sizes
    // are equal.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            // The largest channel difference decides. A red of 100 against 108 gives 8 and is
            // tolerated, while 100 against 109 gives 9 and counts as one pixel.
            n += d > 8 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

// Each test builds its own ScreenFrame, so server, store and navigator state is not carried over
// between tests or data rows. What is global is reset in init().
class TestExploreScreen : public QObject {
    Q_OBJECT

    static ExploreScreen* open(ScreenFrame& s, const QJsonObject& st = obj(state))
    {
        // A null result means that the frame did not load or the first catalogue did not arrive.
        // Callers check it with QVERIFY before using the screen.
        if (!s.load())
            return nullptr;
        // The server's state is set before signing in, and the screen is made after it, so that
        // the first catalogue is built from these lists and the greeting knows the name.
        s.f.state = st;
        s.f.signIn(R"({"phone":"0555123456","name":"Айгуль Ким"})");
        return prepared(s.show(new ExploreScreen(*s.f.store), QSize(420, 820)));
    }

    // The screen once its first catalogue is there.
    static ExploreScreen* prepared(ExploreScreen* screen)
    {
        // Must not be called while a CatalogueGate is held: the wait for the pool would not end.
        finishCatalogues();
        return screen->isLoading() ? nullptr : screen;
    }

    // Runs the user's steps: "type:<text>", "tap:<control>" or "city:<menu entry>".
    static void run(ScreenFrame& s, ExploreScreen* screen, const QStringList& steps)
    {
        for (const QString& step : steps) {
            // Takes what follows the first colon, unchanged. "type:  NAIL " gives "  NAIL " with
            // its spaces, and "type:" gives an empty text, which clears the search.
            const QString arg = step.section(u':', 1);
            if (step.startsWith(u"type:")) {
                QLineEdit* edit = s.find<DSSearchField>(u"search"_s)->lineEdit();
                // Selecting first makes insert() replace the old text, so each type step sets the
                // whole query instead of adding to it.
                edit->selectAll();
                edit->insert(arg);
            } else if (step.startsWith(u"tap:")) {
                // A failed check in this helper marks the test as failed but returns from run()
                // only, and the calling test goes on with its next line.
                QVERIFY2(s.tap(arg), qPrintable(step));
            } else if (step.startsWith(u"city:")) {
                QVERIFY(s.tap(u"cityMenu"_s));
                // The popup is looked up after the tap that opens it, and its entries are matched
                // by their exact visible label, so city steps depend on the current language.
                auto* popup = screen->findChild<DSPickerPopup*>(u"cityPopup"_s);
                QVERIFY(popup);
                bool found = false;
                for (DSPickerOption* o : popup->options()) {
                    if (o->label() == arg) {
                        // The loop ends right after the choice, so no option of the popup is
                        // touched once it has been activated.
                        o->activate();
                        found = true;
                        break;
                    }
                }
                QVERIFY2(found, qPrintable(step));
            }
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fonts and reduced motion are set once, before the first widget is made, because texts
        // are measured and pixels are compared in the tests below.
        DS::loadFonts();
        DS::setReduceMotion(true);
    }
    void init()
    {
        // Runs before each test and each data row. Some tests switch to English, and one installs
        // a map opener that refers to its own local list, so both globals go back to a known value
        // here.
        isRussian = true;
        ExploreScreen::setMapOpener({});
    }

    void filtersNarrowTheList_data()
    {
        // A row gives the steps and what has to follow from them. Text or a category turns the
        // title into "Результаты" and hides the top-rated strip, while a city or an industry
        // narrows the list but still counts as browsing.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("featured");
        QTest::addRow("browsing everything")
            << QStringList() << QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s} << u"Все салоны и мастера"_s << true;
        // The spaces around the word are dropped and case is ignored, so "  NAIL " finds "Nails
        // Room".
        QTest::addRow("text is trimmed and any case") << QStringList{u"type:  NAIL "_s} << QStringList{u"p4"_s}
                                                      << u"Результаты"_s << false;
        QTest::addRow("only spaces: still browsing") << QStringList{u"type:   "_s}
                                                     << QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s}
                                                     << u"Все салоны и мастера"_s << true;
        // The two words come from different fields of p1, its city and its district. p2 and p4 are
        // in the same city but have no district, so they drop out.
        QTest::addRow("city and district typed together") << QStringList{u"type:бишкек центр"_s}
                                                          << QStringList{u"p1"_s} << u"Результаты"_s << false;
        QTest::addRow("one city") << QStringList{u"city:Ош"_s} << QStringList{u"p3"_s} << u"Все салоны и мастера"_s
                                  << true;
        // p2 is the one place offering s3, the service with the dental industry.
        QTest::addRow("one industry") << QStringList{u"tap:industry_dental"_s} << QStringList{u"p2"_s}
                                      << u"Все салоны и мастера"_s << true;
        QTest::addRow("industry tapped again: all") << QStringList{u"tap:industry_dental"_s, u"tap:industry_dental"_s}
                                                    << QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s}
                                                    << u"Все салоны и мастера"_s << true;
        QTest::addRow("a category") << QStringList{u"tap:category_Стрижка"_s} << QStringList{u"p1"_s, u"p3"_s}
                                    << u"Результаты"_s << false;
        // p2 offers Маникюр too, so the ids alone would be the same with the category still set.
        // The browsing title and the visible strip are what show that it was cleared.
        QTest::addRow("another industry clears the category")
            << QStringList{u"tap:category_Маникюр"_s, u"tap:industry_dental"_s} << QStringList{u"p2"_s}
            << u"Все салоны и мастера"_s << true;
        // The one place in Ош offers s2 only, which is not dental. Keeping the industry would
        // leave the list empty instead of showing p3.
        QTest::addRow("a city without the industry drops it")
            << QStringList{u"tap:industry_dental"_s, u"city:Ош"_s} << QStringList{u"p3"_s}
            << u"Все салоны и мастера"_s << true;
        QTest::addRow("nothing matches") << QStringList{u"type:zzz"_s} << QStringList() << u"Результаты"_s << false;
    }

    void filtersNarrowTheList()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, results);
        QFETCH(QString, title);
        QFETCH(bool, featured);
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        run(s, screen, steps);
        QCOMPARE(screen->resultIds(), results);
        QCOMPARE(listTitle(s), title);
        QCOMPARE(shown(s, u"featured"_s), featured);
        // The empty state has to be there exactly when there are no results, so this one line
        // checks both directions.
        QCOMPARE(shown(s, u"emptyState"_s), results.isEmpty());
        // The cards in view are the results, in order, each with its heart.
        for (int i = 0; i < results.size(); ++i) {
            auto* heart = qobject_cast<FavoriteButton*>(screen->list()->widgetForRow(i));
            QVERIFY(heart);
            QCOMPARE(heart->salonId(), results.at(i));
        }
    }

    // The category chips follow the choice through taps and keystrokes; typing keeps the chips
    // that are there (the same widgets), and the language relabels them.
    void categoryChipsFollowTheChoice_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("selected");
        QTest::addRow("chosen, then typed") << QStringList{u"tap:category_Стрижка"_s, u"type:о"_s}
                                            << u"category_Стрижка"_s;
        QTest::addRow("typed, then chosen") << QStringList{u"type:о"_s, u"tap:category_Маникюр"_s, u"type:ос"_s}
                                            << u"category_Маникюр"_s;
        // The second tap on the chosen chip takes the choice back even though text was typed in
        // between, which leaves the "all" chip selected.
        QTest::addRow("chosen twice while typing")
            << QStringList{u"tap:category_Стрижка"_s, u"type:о"_s, u"tap:category_Стрижка"_s, u"type:"_s}
            << u"category_all"_s;
        QTest::addRow("another one chosen")
            << QStringList{u"tap:category_Стрижка"_s, u"type:с"_s, u"tap:category_Маникюр"_s}
            << u"category_Маникюр"_s;
        QTest::addRow("all chosen") << QStringList{u"tap:category_Маникюр"_s, u"type:л"_s, u"tap:category_all"_s}
                                    << u"category_all"_s;
    }
    void categoryChipsFollowTheChoice()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, selected);
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        // The pointers are kept so that the comparison after the steps checks identity and order.
        // Chips that were made anew with the same labels would fail it.
        const QList<DSChip*> before = s.find<QWidget>(u"categoryChips"_s)->findChildren<DSChip*>();
        QCOMPARE(before.size(), 4); // all, and the three titles
        run(s, screen, steps);
        const QList<DSChip*> after = s.find<QWidget>(u"categoryChips"_s)->findChildren<DSChip*>();
        QCOMPARE(after, before);
        for (DSChip* chip : after)
            QCOMPARE(chip->isSelected(), chip->objectName() == selected);
        // Compares the filter with the chip's name after the underscore: "category_Стрижка" gives
        // "Стрижка". No category at all is read as "all", which matches "category_all".
        QCOMPARE(screen->filters().category.value_or(u"all"_s), selected.section(u'_', 1));
        // The switch to English relabels the chips in place. Their object names keep the service
        // title, so the selected chip is still found by the same name.
        s.f.store->setLanguage(false);
        QCOMPARE(s.find<DSChip>(u"category_all"_s)->accessibleText(), u"All"_s);
        QCOMPARE(s.find<DSChip>(selected)->isSelected(), true);
    }

    // The category chips are made a batch at a time, as the row is scrolled towards its end.
    void categoryChipsComeAsTheRowScrolls()
    {
        // A hundred different titles make a hundred chips, and with the one for "all" the full row
        // has 101.
        QJsonArray services;
        QJsonArray ids;
        for (int i = 0; i < 100; ++i) {
            const QString id = u"t"_s + QString::number(i);
            services.append(QJsonObject{{u"id"_s, id}, {u"title"_s, u"Услуга "_s + QString::number(i)}, {u"price"_s, 100}});
            ids.append(id);
        }
        QJsonObject st = obj(state);
        st.insert(u"services"_s, services);
        st.insert(u"providers"_s, QJsonArray{QJsonObject{
                                      {u"id"_s, u"p1"_s}, {u"name"_s, u"Лак"_s}, {u"city"_s, u"Бишкек"_s}, {u"serviceIds"_s, ids}}});
        ScreenFrame s;
        ExploreScreen* screen = open(s, st);
        QVERIFY(screen);
        auto* row = s.find<DSChipRow>(u"categoryChips"_s);
        QVERIFY(row);
        QCoreApplication::processEvents();
        const qsizetype first = row->findChildren<DSChip*>().size();
        // More than one chip shows that a first batch was made, and fewer than 101 shows that the
        // rest was left for later.
        QVERIFY2(first > 1 && first < 101, qPrintable(QString::number(first)));
        // Each jump to the end lets the row add a batch, which moves its end further out, so the
        // offset is read anew in each round. The cap of 50 rounds makes a row that stops growing
        // fail below instead of looping forever.
        for (int i = 0; i < 50 && row->findChildren<DSChip*>().size() < 101; ++i) {
            row->horizontalScrollBar()->setValue(row->maxScrollOffset());
            QCoreApplication::processEvents();
        }
        QCOMPARE(row->findChildren<DSChip*>().size(), 101);
        QVERIFY(s.find<DSChip>(u"category_Услуга 99"_s));
    }

    void headerAndTopRated()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        // Only the first word of the signed-in name "Айгуль Ким" is used, and the time of day
        // comes from the fixture's clock.
        QCOMPARE(s.find<DSText>(u"greeting"_s)->plain(), u"Доброе утро, Айгуль"_s);
        // Highest rated first; the closed place is not in the catalogue.
        QCOMPARE(screen->featuredIds(), (QStringList{u"p1"_s, u"p4"_s, u"p3"_s, u"p2"_s}));
        QVERIFY(s.find<FeaturedCard>(u"featured_p1"_s));
        // The card is read as name, category and rating, joined with commas.
        QCOMPARE(s.find<FeaturedCard>(u"featured_p1"_s)->accessibleText(), u"Лак, Ногти, 4.9"_s);
        // The language changes on the living screen, so both the greeting and the list title have
        // to be rewritten without making it again.
        s.f.store->setLanguage(false);
        QCOMPARE(s.find<DSText>(u"greeting"_s)->plain(), u"Good morning, Айгуль"_s);
        QCOMPARE(listTitle(s), u"All salons"_s);
    }

    // As the tab is wired in the app: a pass that changed nothing still moves the greeting on.
    void greetingFollowsTheClock()
    {
        ScreenFrame s;
        QVERIFY(s.load());
        s.f.state = obj(state);
        s.f.signIn(R"({"phone":"0555123456","name":"Айгуль Ким"})");
        // Builds the tab through the registered client screens and the app instead of open(),
        // because the point is the connection between a finished pass and the greeting.
        ShellScreens screens;
        addClientScreens(screens);
        UlvoApp app(*s.f.store, screens);
        app.resize(420, 820);
        app.show();
        QWidget* tab = screens.explore(app);
        app.navigator()->push(tab);
        QTRY_VERIFY(tab->isVisible());
        auto* greeting = tab->findChild<DSText*>(u"greeting"_s);
        QCOMPARE(greeting->plain(), u"Доброе утро, Айгуль"_s);
        // Only the clock moves; the server's state stays the same. The pass therefore brings no
        // new data, and at 12:00 the greeting has to change from morning to day all the same.
        s.f.clock.set(QDateTime(QDate(2025, 3, 5), QTime(12, 0)));
        s.f.sync();
        QCOMPARE(greeting->plain(), u"Добрый день, Айгуль"_s);
        // The opener is static and would outlive the app of this test, so it is cleared before
        // leaving.
        ExploreScreen::setMapOpener({});
    }

    // Pulling the list down runs one pass; the indicator stays until it has finished.
    void pullRefreshRunsOnePass()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        DSList* list = screen->list();
        // open() has already fetched the state, so requests are counted relative to this number.
        const qsizetype before = s.f.sent("GET", "/state").size();
        // The reply is held back, which keeps the pass running for as long as the test needs to
        // look at the indicator and to pull again.
        s.f.server.on("GET", "/state").reply(FakeReply::json(s.f.state).held());
        // One upward wheel step of exactly the threshold. The list is at its top and cannot scroll
        // further up, so the whole step counts as overscroll and starts a refresh.
        const auto pull = [list] {
            QWheelEvent wheel(QPointF(20, 20), list->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                              QPoint(0, DSPullRefresh::overscrollThreshold), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list->viewport(), &wheel);
        };
        pull();
        QTRY_COMPARE(s.f.server.heldCount(), 1);
        QVERIFY(list->isRefreshing());
        // Neither a second pull nor a direct refresh() may start another request while one is
        // under way.
        pull();
        list->refresh();
        QCOMPARE(s.f.sent("GET", "/state").size(), before + 1);
        s.f.server.releaseHeld();
        QTRY_VERIFY(!list->isRefreshing());
        // The count is taken again once the store is idle, so a pass that had merely been queued
        // behind the first would show up here.
        QTRY_VERIFY(s.f.store->isIdle());
        QCOMPARE(s.f.sent("GET", "/state").size(), before + 1);
    }

    void resetKeepsTheIndustry()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        // Sets a city, an industry, a category and a text together. The industry comes before the
        // category because choosing another industry clears the category.
        run(s, screen, {u"city:Ош"_s, u"tap:industry_beauty"_s, u"tap:category_Стрижка"_s, u"type:zzz"_s});
        QVERIFY(screen->resultIds().isEmpty());
        QVERIFY(shown(s, u"emptyState"_s));
        QVERIFY(s.tap(u"resetFilters"_s));
        QCOMPARE(screen->filters().query, QString());
        QCOMPARE(s.find<DSSearchField>(u"search"_s)->text(), QString());
        QVERIFY(!screen->filters().city);
        QVERIFY(!screen->filters().category);
        // The industry is the one choice that survives the reset. The default Industry() lets a
        // lost choice fail the comparison instead of reading an empty optional.
        QCOMPARE(screen->filters().industry.value_or(Industry()).id, u"beauty"_s);
        // p2 belongs here as well: besides its dental service it offers s1, which names no
        // industry and falls under beauty.
        QCOMPARE(screen->resultIds(), (QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s}));
        QVERIFY(!shown(s, u"emptyState"_s));
    }

    void choicesTheCatalogueDropsFallAway()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        run(s, screen, {u"city:Ош"_s});
        QCOMPARE(screen->resultIds(), QStringList{u"p3"_s});
        QJsonObject st = obj(state);
        QJsonArray providers = st.value(u"providers"_s).toArray();
        // Index 2 is p3, the only place in Ош. With it the city itself leaves the catalogue, and a
        // city filter that stayed on would leave nothing to show.
        providers.removeAt(2);
        st.insert(u"providers"_s, providers);
        s.f.state = st;
        // Fetches the changed lists and starts a new build. The filter and the results change only
        // after finishCatalogues() has handed it over.
        s.f.sync();
        finishCatalogues();
        QVERIFY(!screen->filters().city);
        QCOMPARE(screen->resultIds(), (QStringList{u"p1"_s, u"p2"_s, u"p4"_s}));
    }

    void heartTapDoesNotOpenTheCard()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        DSList* list = screen->list();
        auto* heart = qobject_cast<FavoriteButton*>(list->widgetForRow(1));
        QVERIFY(heart);
        QCOMPARE(heart->salonId(), u"p2"_s);
        // The heart sits on the card's cover, at its top right.
        const QRect row = list->rowRect(1);
        // Both rectangles are in viewport coordinates, so they can be compared directly.
        QVERIFY(row.contains(heart->geometry()));
        QVERIFY(heart->geometry().right() > row.center().x());
        QTest::mouseClick(heart, Qt::LeftButton);
        // The store has the favourite right after the click, while the heart's own look may follow
        // later, hence the retrying check after this one.
        QVERIFY(s.f.store->favorites().contains(u"p2"_s));
        QTRY_VERIFY(heart->isOn());
        QTest::mouseClick(heart, Qt::LeftButton);
        QVERIFY(!s.f.store->favorites().contains(u"p2"_s));
        QTRY_VERIFY(!heart->isOn());
        // No page was pushed and no row became current, so the click stayed with the heart and did
        // not reach the card beneath it.
        QCOMPARE(s.nav->depth(), 0);
        QCOMPARE(list->currentRow(), -1);
    }

    // A click anywhere on a card but its heart, or Enter or Space on the current row, opens the
    // place for a client.
    void rowsOpenThePlace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("opened");
        QTest::addRow("click on the texts") << u"click:bottom"_s << 0 << u"p1"_s;
        QTest::addRow("click on the cover") << u"click:cover"_s << 1 << u"p2"_s;
        QTest::addRow("click on the logo") << u"click:logo"_s << 2 << u"p3"_s;
        QTest::addRow("Enter on the current row") << u"key:enter"_s << 1 << u"p2"_s;
        QTest::addRow("Space on the current row") << u"key:space"_s << 0 << u"p1"_s;
    }
    void rowsOpenThePlace()
    {
        QFETCH(QString, how);
        QFETCH(int, row);
        QFETCH(QString, opened);
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        DSList* list = screen->list();
        // Brings the row to the top first, so that the points computed from its rectangle lie
        // inside the viewport, for the third card too.
        list->scrollToRow(row, DSList::ScrollHint::top);
        QCoreApplication::processEvents();
        const QRect r = list->rowRect(row);
        if (how.startsWith(u"click:")) {
            const QString where = how.section(u':', 1);
            // The height of the card is used instead of that of the row, so the point stays on the
            // card wherever the row's rectangle ends. The points are 20 above the card's bottom,
            // 40 below its top, and 30 in and 100 down for the logo.
            const QPoint at = where == u"bottom" ? QPoint(r.center().x(), r.top() + SalonCard::cardHeight() - 20)
                              : where == u"cover" ? QPoint(r.center().x(), r.top() + 40)
                                                  : QPoint(r.left() + 30, r.top() + 100);
            // The click goes to the viewport because the cards are painted there and are not
            // widgets of their own; the list has to work out the row from the position.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            QApplication::setActiveWindow(s.nav.get());
            list->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(list->hasFocus());
            // Down is pressed row + 1 times, so once to reach row 0 and twice to reach row 1. The
            // checks after it make sure that moving alone opens nothing.
            for (int i = 0; i <= row; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentRow(), row);
            QCOMPARE(s.nav->depth(), 0);
            QTest::keyClick(list, how.endsWith(u"enter") ? Qt::Key_Return : Qt::Key_Space);
        }
        // The cast gives null when no page was pushed or when it is of another kind.
        auto* page = qobject_cast<SalonScreen*>(s.nav->top());
        QVERIFY(page);
        QCOMPARE(page->salonId(), opened);
        QVERIFY(!page->ownerView());
    }

    // For the keyboard the cards are one named stop after the header's controls (a chip row is one
    // stop too): the first card in
    // view is current with its ring, Down moves on and brings the card into view, Right reaches the
    // current card's heart, and Tab leaves the cards; no heart is a Tab stop.
    void cardsAreOneTabStop()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s, bigState(12));
        QVERIFY(screen);
        DSList* list = screen->list();
        QApplication::setActiveWindow(s.nav.get());
        // A fixed starting point in the header, so that the number of Tab presses up to the list
        // is known.
        s.find<QWidget>(u"cityMenu"_s)->setFocus(Qt::OtherFocusReason);
        QList<QWidget*> stops;
        // Records each widget reached, the list included as the last one. The cap ends the loop if
        // Tab never gets to the list.
        for (int i = 0; i < 30 && !list->hasFocus(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        QVERIFY(list->hasFocus());
        for (QWidget* w : std::as_const(stops))
            QVERIFY2(!qobject_cast<FavoriteButton*>(w), qPrintable(w->objectName()));
        // The search, each chip row and the top-rated strip are one stop each, then the cards.
        QCOMPARE(stops.size(), 5);
        QCOMPARE(stops.at(1)->objectName(), u"industry_all"_s);
        QCOMPARE(stops.at(2)->objectName(), u"category_all"_s);
        QVERIFY(!QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name).isEmpty());
        const auto [first, last] = list->visibleRows();
        QCOMPARE(list->currentRow(), first);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), first + 4);
        // The whole row has to be inside the viewport, not just a part of it.
        QVERIFY(list->viewport()->rect().contains(list->rowRect(first + 4)));
        QTest::keyClick(list, Qt::Key_Right);
        auto* heart = qobject_cast<FavoriteButton*>(QApplication::focusWidget());
        QVERIFY(heart);
        QCOMPARE(heart->salonId(), screen->resultIds().at(first + 4));
        QVERIFY(heart->showsFocusRing());
        // Tab is sent from the heart, where the focus is now. It must neither return to the list
        // nor go on to the heart of another card.
        QTest::keyClick(heart, Qt::Key_Tab);
        QVERIFY(!list->hasFocus());
        QVERIFY(!qobject_cast<FavoriteButton*>(QApplication::focusWidget()));
    }

    // A card is read as one item: its name, rating, category and locality, services and price,
    // with its heart inside.
    void rowsReadAsOneItem_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("heart");
        // The price is the lowest of the place's services: p1 has 1000 and 800, so it reads "от
        // 800".
        QTest::addRow("ru, with a district") << true << 0 << u"Лак, 4.9, Ногти · Бишкек · Центр, Маникюр, Стрижка, от 800 сом"_s
                                            << u"p1"_s;
        // Without a district the locality ends with the city and leaves no separator behind. A
        // rating of 4 is read as 4.0. The language changes "от" to "from", while the names from
        // the data stay as they are.
        QTest::addRow("en, without one") << false << 2 << u"Ош-стиль, 4.0, Волосы · Ош, Стрижка, from 800 сом"_s
                                         << u"p3"_s;
    }
    void rowsReadAsOneItem()
    {
        QFETCH(bool, russian);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(QString, heart);
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        s.f.store->setLanguage(russian);
        DSList* list = screen->list();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
        QVERIFY(a);
        // The rows come after the blocks shown above them.
        QAccessibleInterface* item = a->child(a->childCount() - list->count() + row);
        QVERIFY(item && item->isValid());
        QCOMPARE(item->text(QAccessible::Name), text);
        QCOMPARE(item->role(), QAccessible::Button);
        QVERIFY(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QCOMPARE(item->childCount(), 1);
        auto* button = qobject_cast<FavoriteButton*>(item->child(0)->object());
        QVERIFY(button);
        QCOMPARE(button->salonId(), heart);
    }

    // The cards are painted before their pictures arrive; the pictures show once they are there,
    // for the place each card is bound to.
    void picturesShowOnThePaintedCards()
    {
        QJsonObject st = obj(state);
        QJsonArray providers = st.value(u"providers"_s).toArray();
        QJsonObject first = providers.at(0).toObject();
        first.insert(u"photos"_s, QJsonArray{pictureText(Qt::red)});
        first.insert(u"logo"_s, pictureText(Qt::blue));
        // JSON values are copies, so the changed place has to be put back into the array and the
        // array back into the state.
        providers.replace(0, first);
        st.insert(u"providers"_s, providers);
        ScreenFrame s;
        ExploreScreen* screen = open(s, st);
        QVERIFY(screen);
        DSList* list = screen->list();
        // Grabs the viewport anew on each call, so that the retrying checks below see later
        // repaints. The offset is taken from the row's top left corner.
        const auto colourAt = [list](int row, const QPoint& offset) {
            return list->viewport()->grab().toImage().pixelColor(list->rowRect(row).topLeft() + offset);
        };
        // The cover's middle, left of the heart, and the logo's middle.
        const QPoint cover(list->rowRect(0).width() / 2, 30);
        const QPoint logo(DS::Space::m + 26, 130 - DS::Space::m - 26);
        // Retried because the pictures may arrive after the first painting. The exact colours work
        // because each picture is a single colour.
        QTRY_COMPARE(colourAt(0, cover), QColor(Qt::red));
        QTRY_COMPARE(colourAt(0, logo), QColor(Qt::blue));
        // The next place has neither: its generated cover and initials.
        QVERIFY(colourAt(1, cover) != QColor(Qt::red));
        QVERIFY(colourAt(1, logo) != QColor(Qt::blue));
    }

    void cardsOnlyForWhatIsInView()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s, bigState(400));
        QVERIFY(screen);
        DSList* list = screen->list();
        QCOMPARE(list->count(), 400);
        const int few = list->pooledWidgetCount();
        // With 400 places the list may hold only a few widgets. Twenty is a generous bound for one
        // screenful, not an exact count.
        QVERIFY2(few > 0 && few < 20, qPrintable(QString::number(few)));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QVERIFY(list->pooledWidgetCount() < 20);
        // After the jump to the end the last row needs its own binding, so a reused heart still
        // carrying an earlier place would be caught here.
        auto* last = qobject_cast<FavoriteButton*>(list->widgetForRow(399));
        QVERIFY(last);
        QCOMPARE(last->salonId(), u"x399"_s);
        // A keystroke narrows the rows; the cards are taken over, not made anew.
        const int made = list->pooledWidgetCount();
        QLineEdit* edit = s.find<DSSearchField>(u"search"_s)->lineEdit();
        edit->insert(u"место 12"_s);
        QCOMPARE(screen->resultIds().size(), 11); // 12, 120…129
        QVERIFY(list->pooledWidgetCount() <= made);
    }


    // What the window shows of the top-rated strip matches a fresh drawing after each keyboard
    // step: a card's ring comes with the focus and goes with it, even where its cover fills it.
    void featuredRingFollowsTheFocus()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s, bigState(12));
        QVERIFY(screen);
        QApplication::setActiveWindow(s.nav.get());
        // The test reads real screen pixels, so the window has to be on the screen before the
        // first comparison.
        QVERIFY(QTest::qWaitForWindowExposed(s.nav.get()));
        // The row's viewport: what of the strip is in view.
        QWidget* strip = s.find<QWidget>(u"featured_x0"_s)->parentWidget()->parentWidget();
        // Compares the pixels on the screen with a new rendering of the same area. If a focus
        // change did not ask for a repaint of the full ring, the screen would keep old pixels and
        // the two would differ. Pending paints are processed first, and the sizes are compared
        // before the pixels.
        const auto shownAsDrawn = [&] {
            QCoreApplication::processEvents();
            const QRect area(strip->mapTo(s.nav.get(), QPoint(0, 0)), strip->size());
            const QImage shown = s.nav->screen()->grabWindow(s.nav->winId()).toImage().copy(area);
            const QImage drawn = s.nav->grab(area).toImage();
            return shown.size() == drawn.size() && clearlyDifferentPixels(shown, drawn) == 0;
        };
        s.find<QWidget>(u"cityMenu"_s)->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 30 && !qobject_cast<FeaturedCard*>(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* first = qobject_cast<FeaturedCard*>(QApplication::focusWidget());
        QVERIFY(first && first->showsFocusRing());
        QVERIFY2(shownAsDrawn(), "Tab onto the first card");
        QTest::keyClick(first, Qt::Key_Right);
        auto* second = qobject_cast<FeaturedCard*>(QApplication::focusWidget());
        QVERIFY(second && second != first && second->showsFocusRing());
        QVERIFY2(shownAsDrawn(), "Right to the next card");
        QTest::keyClick(second, Qt::Key_Tab);
        QVERIFY(!second->hasFocus());
        QVERIFY2(shownAsDrawn(), "Tab on to the list");
        // Going back lands on the second card, the one that was left, and not on the first one of
        // the strip.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), second);
        QVERIFY2(shownAsDrawn(), "Shift+Tab back to the card");
        QTest::mouseClick(s.find<QWidget>(u"search"_s), Qt::LeftButton);
        QVERIFY(!second->hasFocus());
        QVERIFY2(shownAsDrawn(), "a click on the search");
    }

    // A changed catalogue is made off the event loop: the list shows the last one until the
    // newest is there, a build superseded before it is done never shows, and the choices, the
    // text and the current row (by its place) stay across the swap.
    void catalogueChangesSwapInTheNewest()
    {
        ScreenFrame s;
        const QJsonObject base = bigState(60);
        ExploreScreen* screen = open(s, base);
        QVERIFY(screen);
        run(s, screen, {u"type:место"_s, u"tap:category_Маникюр"_s});
        QCOMPARE(screen->resultIds().size(), 60);
        DSList* list = screen->list();
        // Row 30 holds x30. It also matches "место 3" further down, so it remains among the
        // results through all the typing of this test.
        list->setCurrentRow(30);
        QCOMPARE(list->currentRow(), 30);
        const QString current = screen->resultIds().at(30);
        {
            CatalogueGate gate;
            s.f.state = withPlace(base, u"older"_s, u"Место старое"_s);
            // Asks for a build that waits behind the gate, so the 60 results shown must not change
            // yet.
            s.f.sync();
            QCOMPARE(screen->resultIds().size(), 60);
            // A second change arrives before the first build could run. "other" ends up first in
            // the list and "newer" second.
            s.f.state = withPlace(withPlace(base, u"newer"_s, u"Место новое"_s), u"other"_s, u"Другое"_s);
            s.f.sync();
            QCOMPARE(screen->resultIds().size(), 60);
            // A keystroke meanwhile searches the catalogue shown.
            run(s, screen, {u"type:место 3"_s});
            QCOMPARE(screen->resultIds().size(), 11); // 3, 30…39
            run(s, screen, {u"type:место"_s});
        }
        // The gate is gone at this point, so the builds have run, and here their result is handed
        // to the screen.
        finishCatalogues();
        const QStringList ids = screen->resultIds();
        // The new catalogue has 62 places. "Другое" does not match the text "место", which leaves
        // 61 with "newer" at their head.
        QCOMPARE(ids.size(), 61);
        QCOMPARE(ids.first(), u"newer"_s);
        QVERIFY(!ids.contains(u"older"_s));
        QCOMPARE(screen->filters().query, u"место"_s);
        QCOMPARE(screen->filters().category, u"Маникюр"_s);
        QCOMPARE(s.find<DSSearchField>(u"search"_s)->text(), u"место"_s);
        QVERIFY(s.find<DSChip>(u"category_Маникюр"_s)->isSelected());
        QCOMPARE(list->count(), 61);
        // One place was added above x30, so its row moves from 30 to 31. Keeping the number
        // instead of the place would make x29 current.
        QCOMPARE(list->currentRow(), 31);
        QCOMPARE(ids.at(list->currentRow()), current);
        auto* heart = qobject_cast<FavoriteButton*>(list->widgetForRow(0));
        QVERIFY(heart);
        QCOMPARE(heart->salonId(), u"newer"_s);
        // Narrowing again goes through the new catalogue's own searches.
        run(s, screen, {u"type:место н"_s});
        QCOMPARE(screen->resultIds(), QStringList{u"newer"_s});
    }

    // A new screen prepares its first catalogue off the event loop: placeholders until it is there,
    // then its results in the list, with what was typed meanwhile applied to it.
    void firstCatalogueComesOffTheLoop_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("results");
        QTest::addRow("nothing typed") << QString() << QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s};
        // The word is the category of p1 and p4 and is part of no place's name, so the search
        // covers the category as well.
        QTest::addRow("typed meanwhile") << u"ногти"_s << QStringList{u"p1"_s, u"p4"_s};
        QTest::addRow("nothing matches") << u"ничего такого"_s << QStringList();
    }
    void firstCatalogueComesOffTheLoop()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, results);
        ScreenFrame s;
        // Does the setup by hand, because open() would wait for the first catalogue and leave no
        // loading state to look at.
        QVERIFY(s.load());
        s.f.state = obj(state);
        s.f.signIn(R"({"phone":"0555123456","name":"Айгуль Ким"})");
        ExploreScreen* screen = nullptr;
        {
            // Has to be closed before the screen is made, since a new screen asks for its
            // catalogue straight away.
            CatalogueGate gate;
            screen = s.show(new ExploreScreen(*s.f.store), QSize(420, 820));
            QVERIFY(screen->isLoading());
            QVERIFY(shown(s, u"loading"_s));
            QVERIFY(!shown(s, u"emptyState"_s));
            QVERIFY(!shown(s, u"featured"_s));
            QCOMPARE(screen->list()->count(), 0);
            // Not even "All", once the rows are laid out.
            QCoreApplication::processEvents();
            QCOMPARE(screen->findChildren<DSChip*>().size(), 0);
            if (!typed.isEmpty()) {
                s.find<DSSearchField>(u"search"_s)->lineEdit()->insert(typed);
                QVERIFY(screen->isLoading());
                // While loading there is nothing to search yet, so no match must not be reported
                // as an empty result.
                QVERIFY(!shown(s, u"emptyState"_s));
            }
        }
        // From here on the screen has its catalogue, and the text typed during loading has to be
        // applied without another keystroke.
        finishCatalogues();
        QVERIFY(!screen->isLoading());
        QVERIFY(!shown(s, u"loading"_s));
        QCOMPARE(screen->filters().query, typed);
        QCOMPARE(screen->resultIds(), results);
        QCOMPARE(screen->list()->count(), results.size());
        QCOMPARE(shown(s, u"emptyState"_s), results.isEmpty());
        QCOMPARE(shown(s, u"featured"_s), typed.isEmpty());
        for (int i = 0; i < results.size(); ++i) {
            auto* heart = qobject_cast<FavoriteButton*>(screen->list()->widgetForRow(i));
            QVERIFY(heart);
            QCOMPARE(heart->salonId(), results.at(i));
        }
        // The chips come from the catalogue and not from the results, so they are there even when
        // the text matches nothing.
        QVERIFY(s.find<DSChip>(u"category_Маникюр"_s));
    }

    // The store going back to the lists shown gives up the catalogue being made for others.
    void aChangeUndoneKeepsTheCatalogue()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        const QStringList before = screen->resultIds();
        {
            CatalogueGate gate;
            // p9 would be first in the list, so if this build were shown after all, the comparison
            // with the earlier ids would fail.
            s.f.state = withPlace(obj(state), u"p9"_s, u"Новое"_s);
            s.f.sync();
            s.f.state = obj(state);
            s.f.sync();
        }
        finishCatalogues();
        QCOMPARE(screen->resultIds(), before);
    }

    // The screen may go while its catalogue is being made; the result is dropped.
    void screenGoneWhileTheCatalogueIsMade()
    {
        ScreenFrame s;
        ExploreScreen* screen = open(s, bigState(300));
        QVERIFY(screen);
        QPointer<ExploreScreen> alive(screen);
        {
            CatalogueGate gate;
            s.f.state = withPlace(bigState(300), u"late"_s, u"Поздно"_s);
            s.f.sync();
            // The navigator gets another home first, so that the screen is no longer the one it
            // shows when it is deleted. The deletion happens while the gate is still closed, which
            // means the build finishes for a screen that no longer exists.
            s.nav->setHome(new QWidget);
            delete screen;
            QVERIFY(!alive);
        }
        finishCatalogues();
        // The next screen makes its own from the same lists.
        auto* next = prepared(s.show(new ExploreScreen(*s.f.store)));
        QVERIFY(next);
        // The 300 places and the added one. The store kept the changed lists although the screen
        // that had asked for the build was gone.
        QCOMPARE(next->resultIds().size(), 301);
        QCOMPARE(next->resultIds().first(), u"late"_s);
    }

    void bothMapButtonsPassTheResults()
    {
        QList<QStringList> opened;
        // Records the ids of each call instead of opening a map, so that the number of calls and
        // their contents can both be compared at the end.
        ExploreScreen::setMapOpener([&opened](QWidget*, const QList<Salon>& salons) {
            QStringList ids;
            for (const Salon& salon : salons)
                ids << salon.id;
            opened << ids;
        });
        ScreenFrame s;
        ExploreScreen* screen = open(s);
        QVERIFY(screen);
        // Маникюр leaves out p3, so passing the whole catalogue instead of the results would be
        // noticed.
        run(s, screen, {u"tap:category_Маникюр"_s});
        QVERIFY(s.tap(u"mapButton"_s));
        // The second way to the map is the pressable inside the list's header, found by its type
        // because it is looked up within that header only.
        auto* action = s.find<QWidget>(u"listHeader"_s)->findChild<DSPressable*>();
        QVERIFY(action);
        action->activate();
        const QStringList expected{u"p1"_s, u"p2"_s, u"p4"_s};
        QCOMPARE(opened, (QList<QStringList>{expected, expected}));
    }

    // A card bound again to the place it shows follows what changed of it: the place's data, its
    // rating and reviews, the language; it looks as a card bound to the new values at once.
    void reboundCardFollowsItsPlace_data()
    {
        QTest::addColumn<QString>("change");
        // The "nothing" row is the control: it shows that binding the same values again leaves the
        // picture as it was.
        for (const char* change : {"name", "services", "rating", "reviews", "language", "nothing"})
            QTest::addRow("%s", change) << QString::fromLatin1(change);
    }
    void reboundCardFollowsItsPlace()
    {
        QFETCH(QString, change);
        QWidget owner;
        Salon salon;
        salon.id = u"p1"_s;
        salon.name = u"Aurora"_s;
        salon.city = u"Бишкек"_s;
        salon.services = {Service{}};
        salon.services[0].id = u"s1"_s;
        salon.services[0].title = u"Маникюр"_s;
        salon.services[0].price = 900;
        double rating = 4.5;
        int reviews = 3;
        // Paints on a new white image of fixed size, so two pictures differ only if the card
        // itself painted something else.
        const auto painted = [](SalonCard& card) {
            QImage image(360, SalonCard::cardHeight(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            card.paint(p, image.rect(), {});
            return image;
        };
        SalonCard card(&owner);
        card.bind(salon, rating, reviews);
        const QImage before = painted(card);
        if (change == u"name")
            salon.name = u"Borealis"_s;
        else if (change == u"services")
            salon.services[0].title = u"Педикюр"_s;
        else if (change == u"rating")
            rating = 3.5;
        else if (change == u"reviews")
            reviews = 7;
        else if (change == u"language")
            isRussian = false;
        card.bind(salon, rating, reviews);
        // A card without any earlier binding serves as the reference. If the rebound card kept
        // something from before, such as an old text or layout, the two pictures would differ.
        SalonCard fresh(&owner);
        fresh.bind(salon, rating, reviews);
        const QImage after = painted(card);
        QCOMPARE(after, painted(fresh));
        // Guards against a change that is not visible at all: the picture has to differ from the
        // earlier one in each case but "nothing".
        QCOMPARE(after == before, change == u"nothing");
    }
};

// Supplies main() with an application object and runs the test slots. The include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestExploreScreen)
#include "test_explore_screen.moc"
