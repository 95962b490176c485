// Renders the app shell (tabs with the side navigation or the tab bar, the request banner, a
// notice, the business-only gate) in light and dark, Russian and English, at widths 420 and 1280,
// to PNG files: shell_gallery <out dir>. Runs against the fake server under QT_QPA_PLATFORM=offscreen.

#include "core/store_fixture.h"

#include "core/values.h"
#include "kit/ds.h"
#include "kit/ds_pressable.h"
#include "ui/shell/root_tabs.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Spins a nested event loop for ms milliseconds, so timers, queued events and replies of the fake
// server run while the caller waits. Without it render() would grab the window before its pending
// work was done.
void settle(int ms = 450)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// focusTab: the destination of the narrow layout's tab bar that holds the keyboard focus (-1: none).
void render(const QString& dir, const QString& name, bool work, bool dark, bool russian, int width, int focusTab = -1)
{
    StoreFixture f;
    // The two bookings are dated from the fixture's clock, one and two days ahead, so they stay
    // upcoming whatever time that clock shows.
    const QDateTime now = f.clock.now();
    f.state = testutil::obj(R"({"services":[{"id":"s1","title":"Стрижка","duration":60,"price":1000}],
                               "providers":[{"id":"p1","name":"Салон Айгуль"}]})");
    f.state.insert(u"bookings"_s,
                   QJsonArray{QJsonObject{{u"id"_s, u"a"_s}, {u"providerId"_s, u"p1"_s}, {u"clientName"_s, u"Аня"_s},
                                          {u"serviceIds"_s, QJsonArray{u"s1"_s}},
                                          {u"startAt"_s, toUtcIso(now.addDays(1))},
                                          {u"status"_s, u"pendingApproval"_s}},
                              QJsonObject{{u"id"_s, u"b"_s}, {u"providerId"_s, u"p1"_s}, {u"clientName"_s, u"Вика"_s},
                                          {u"serviceIds"_s, QJsonArray{u"s1"_s}},
                                          {u"startAt"_s, toUtcIso(now.addDays(2))},
                                          {u"status"_s, u"pendingApproval"_s}}});
    // Whether the gate shows rests on two inputs that change together: here the fixture's me
    // object, set before load(), and below the signed-in account, which has no salonRole.
    if (!work)
        f.me = testutil::obj(R"({"providerId":"p1"})");
    // A fixture that fails to load gives no picture and no printed path, and the run goes on with
    // the next look.
    if (!f.load())
        return;
    f.store->setLanguage(russian);
    f.store->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
    f.signIn(work ? R"({"phone":"0555123456","name":"Айгуль Асанова","salonRole":"director","providerId":"p1"})"
                  : R"({"phone":"0555123456","name":"Айгуль Асанова"})");
    // Declared after the fixture, so the window is destroyed before the store it refers to.
    UlvoApp app(*f.store);
    app.resize(width, 820);
    app.show();
    settle();
    // Ends whatever still moves after the wait, so the picture doesn't depend on how far an
    // animation got.
    app.finishAnimations();
    // With any other root the cast gives null and the focus step is skipped.
    if (auto* tabs = qobject_cast<RootTabs*>(app.root()); tabs && focusTab >= 0) {
        QApplication::setActiveWindow(&app);
        // value() gives null for an index past the last tab, where at() would assert. The reason
        // marks the focus as coming from the keyboard.
        if (DSPressable* tab = tabs->tabBar()->tabs().value(focusTab))
            tab->setFocus(Qt::TabFocusReason);
    }
    // Gives the focus change time to be painted before the grab.
    settle(100);
    const QString file = QDir(dir).filePath(name + u".png"_s);
    app.grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // Fonts can be registered only once the application object exists, and they must be there
    // before the first window is laid out.
    DS::loadFonts();
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"shell_gallery"_s;
    QDir().mkpath(dir);
    for (int width : {420, 1280}) {
        for (bool dark : {false, true}) {
            for (bool russian : {true, false}) {
                // `<screen>[_<variant>]_<light|dark>_<ru|en>_<width>.png`, as the screen gallery names them.
                const QString look = u"_%1_%2_%3"_s.arg(dark ? u"dark"_s : u"light"_s, russian ? u"ru"_s : u"en"_s)
                                         .arg(width);
                render(dir, u"tabs"_s + look, true, dark, russian, width);
                // Only 420 passes, so each of the four looks at that width gets a third picture: 8
                // tabs, 8 gate and 4 tabs_focus files, 20 in all.
                if (width < 900)
                    render(dir, u"tabs_focus"_s + look, true, dark, russian, width, 1);
                render(dir, u"gate"_s + look, false, dark, russian, width);
            }
        }
    }
    return 0;
}
