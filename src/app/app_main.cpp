// The application library's entry: opens the store, then builds the root frame into the view the
// engine hands over. Nothing but the preferences, the account and the token is read before the
// first frame; the first synchronisation and the cached state come once it is on the screen.

#include "ulvo_app_entry.h"

#include "core/app_store.h"
#include "core/clock.h"
#include "core/prefs.h"
#include "core/secure_store.h"
#include "core/values.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds.h"
#include "kit/ds_fonts.h"
#include "screens/feature_screens.h"
#include "screens/login/login_screen.h"
#include "screens/login/sign_up_screen.h"
#include "screens/login/work_locked_screen.h"
#include "ui/map/map_settings.h"
#include "ui/platform/platform.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"
#include "ui/travel/late_watcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The platform's key store, which the engine owns, handed to the store without ownership.
class BorrowedSecureStore final : public SecureStore {
public:
    explicit BorrowedSecureStore(SecureStore& store) : m_store(store) {}
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_store.read(std::move(key)); }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        return m_store.write(std::move(key), std::move(value));
    }
    QCoro::Task<bool> remove(QString key) override { return m_store.remove(std::move(key)); }

private:
    SecureStore& m_store;
};

// Without any key store the token lasts for the run only.
class RunOnlySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = m_values.constFind(key);
        co_return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        m_values.remove(key);
        co_return true;
    }

private:
    QHash<QString, QString> m_values;
};

// Keeps the store and the clock for as long as the view lives; the frame goes first, since it
// listens to the store.
class AppHolder final : public QObject {
public:
    using QObject::QObject;
    ~AppHolder() override
    {
        delete frame.data();
        DS::finishFontWork(); // the font thread ends before the application can
    }
    SystemClock clock;
    std::unique_ptr<AppStore> store;
    QPointer<QWidget> frame;
    std::future<void> logo;
};

ShellScreens screens(Clock& clock)
{
    ShellScreens s;
    s.signIn = [&clock](UlvoApp& app) -> QWidget* {
        auto* w = new LoginScreen(app.store(), clock);
        ui::refreshOn(app, w, Change::settings, &LoginScreen::refresh);
        // The sign-in options are asked again at every announcement, passes included.
        ui::refreshOn(app, w, anyStateChange | Change::timePassed, &LoginScreen::checkOptions);
        return w;
    };
    s.signUp = [](UlvoApp& app) -> QWidget* {
        auto* w = new SignUpScreen(app.store());
        ui::refreshOn(app, w, Change::session, &SignUpScreen::refresh);
        return w;
    };
    s.locked = [&clock](UlvoApp& app, const QString& access) -> QWidget* {
        auto* w = new WorkLockedScreen(app.store(), clock, access);
        ui::refreshOn(app, w, Change::session | Change::rights, &WorkLockedScreen::refresh);
        return w;
    };
    s.shellCompanion = &LateWatcher::startInShell;
    addFeatureScreens(s);
    return s;
}

// Calls `then` once, after the window holding `view` has first been painted (its first expose has
// been handled), or after a second at the latest: a window that starts hidden gets no expose.
class AfterFirstFrame final : public QObject {
public:
    AfterFirstFrame(QWidget* view, std::function<void()> then) : QObject(view), m_view(view), m_then(std::move(then))
    {
        view->installEventFilter(this);
        watchWindow();
        QTimer::singleShot(1000, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::Show)
            watchWindow();
        else if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            QTimer::singleShot(0, this, [this] { fire(); }); // once the paint the expose brings is over
        return false;
    }

private:
    void watchWindow()
    {
        QWindow* window = m_view->window()->windowHandle();
        if (window && window != m_window) {
            m_window = window;
            window->installEventFilter(this);
        }
    }

    void fire()
    {
        if (!m_then)
            return;
        const std::function<void()> then = std::exchange(m_then, {});
        then();
        deleteLater();
    }

    QWidget* m_view;
    QPointer<QWindow> m_window;
    std::function<void()> m_then;
};

QString prefsPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + u"/.local/share/ulvo"_s;
    makePrivateFolder(dir);
    return dir + u"/prefs.sqlite"_s;
}

QCoro::Task<> start(QPointer<QWidget> view, AppHolder* holder)
{
    try {
        AppStoreDeps deps;
        std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(prefsPath());
        if (prefs)
            deps.prefs = std::move(prefs);
        else {
            std::fputs("ulvo: the preferences database cannot be opened; settings last for this run\n", stderr);
            deps.prefs = std::make_unique<MemoryPrefs>();
        }
        if (SecureStore* secure = Platform::secureStore())
            deps.secure = std::make_unique<BorrowedSecureStore>(*secure);
        else
            deps.secure = std::make_unique<RunOnlySecureStore>();
        deps.clock = &holder->clock;
        auto loading = AppStore::load(std::move(deps));
        std::unique_ptr<AppStore> store = co_await std::move(loading);
        if (!view)
            co_return;
        holder->store = std::move(store);
        AppStore& s = *holder->store;
        MapSettings::use(MapSettings::read(s.prefs()));

        DS::loadFonts();
        ShellPlatform platform;
        if (Appearance* appearance = Platform::appearance())
            platform.systemDark = [appearance] { return appearance->systemDark(); };
        auto* app = new UlvoApp(s, screens(holder->clock), platform, view);
        holder->frame = app;
        view->layout()->addWidget(app);
        app->show();
        if (Appearance* appearance = Platform::appearance()) {
            followAppearance(appearance);
            QObject::connect(appearance, &Appearance::systemDarkChanged, app, &UlvoApp::systemAppearanceChanged);
        }
        if (LinkSource* links = Platform::linkSource()) {
            QObject::connect(links, &LinkSource::linkReceived, app, &UlvoApp::incomingLink);
            // The link the program was started with is kept by the store until its place is known.
            if (const std::optional<QUrl> first = links->initialLink())
                s.openLink(*first);
        }
        // The first synchronisation and the faces the first frame does not use wait for it to be
        // on the screen.
        new AfterFirstFrame(view, [store = QPointer<AppStore>(&s)] {
            DS::loadLaterFonts();
            if (store)
                store->start();
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ulvo: the app could not start: %s\n", e.what());
        QCoreApplication::exit(1);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ulvo_app_main(const UlvoAppHost* host)
{
    if (!host || host->structSize < sizeof(UlvoAppHost) || !host->view)
        return 1;
    auto* view = static_cast<QWidget*>(host->view);
    pinLocalTimeZone();
    if (host->lookupService)
        Platform::installFrom(host->lookupService, host->serviceContext);
    // The first frame's fonts are registered on another thread while the store opens; the frame
    // waits for them.
    DS::startLoadingFonts();
    if (!view->layout()) {
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto* holder = new AppHolder(view);
    holder->logo = BrandLogo::decodeAhead(view->devicePixelRatioF());
    start(QPointer<QWidget>(view), holder);
    return 0;
}
