/*
 * Every store change runs through rebuild(): applyFlags() sets the language and theme,
 * switchRoot() replaces the root screen if its key changed, and uiRefresh then lets the screens
 * re-read the store. That order matters, because factories and listeners read the global flags and
 * palette. The root lives in a RootSwitcher, the navigator's home, so pushed pages lie above it.
 * Root and theme changes are both animated with SnapshotTransition overlays while the new state is
 * already in place underneath. Window visibility is reported back to the store.
 */
#include "ui/shell/ulvo_app.h"

#include "core/app_store.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "ui/refresh_on.h"
#include "ui/shell/root_tabs.h"
#include "ui/shell/salon_only_gate.h"
#include "ui/shell/transition.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The navigator's home: holds the root screen, filling it.
class RootSwitcher : public QWidget {
public:
    using QWidget::QWidget;
    // Set by switchRoot(). Only the current root follows the size, and the pointer clears itself
    // if that widget is destroyed.
    QPointer<QWidget> child;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (child)
            child->setGeometry(rect());
    }
    void paintEvent(QPaintEvent* e) override
    {
        // Only what is exposed: the pages over the backdrop cover most of it.
        QPainter p(this);
        for (const QRect& r : e->region())
            p.fillRect(r, DS::palette().background);
    }
};

} // namespace

ShellScreens::Make ShellScreens::pageFor(const QString& id) const
{
    if (id == u"schedule")
        return schedule;
    if (id == u"clients")
        return clients;
    if (id == u"reports")
        return reports;
    if (id == u"payroll")
        return payroll;
    if (id == u"services")
        return services;
    if (id == u"team")
        return team;
    if (id == u"chats")
        return chats;
    if (id == u"profile")
        return profile;
    if (id == u"explore")
        return explore;
    if (id == u"bookings")
        return bookings;
    // An empty function, the same result as for a known id whose factory was not set, so callers
    // need only one check.
    return {};
}

UlvoApp::UlvoApp(AppStore& store, ShellScreens screens, ShellPlatform platform, QWidget* parent)
    : QWidget(parent), m_store(store), m_screens(std::move(screens)), m_platform(std::move(platform))
{
    setWindowTitle(u"Ulvo"_s);
    fitLeastSize();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(this);
    layout->addWidget(m_navigator);
    m_switcher = new RootSwitcher;
    m_navigator->setHome(m_switcher);
    ToastHost::install(this);
    connect(&store, &AppStore::changed, this, &UlvoApp::rebuild);
    // The first root is built here, which needs the navigator and its home from above. The frame
    // is not visible yet, so nothing is animated.
    rebuild();
}

UlvoApp::~UlvoApp()
{
    // Child widgets are destroyed later, in the base destructor; a store change in that time must
    // not reach rebuild().
    disconnect(&m_store, nullptr, this, nullptr);
    // Closing the window as it goes reports a visibility change to a frame that is half gone.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
}

UlvoApp* UlvoApp::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* app = qobject_cast<UlvoApp*>(const_cast<QWidget*>(w)))
            return app;
    }
    return nullptr;
}

bool UlvoApp::darkFor(int themeMode, bool systemDark)
{
    switch (ThemeMode(themeMode)) {
    case ThemeMode::dark:
        return true;
    case ThemeMode::light:
        return false;
    case ThemeMode::system:
        break;
    }
    return systemDark;
}

bool UlvoApp::isSwitching() const { return bool(m_switch) || bool(m_themeFade); }

void UlvoApp::finishAnimations()
{
    if (m_switch)
        m_switch->finish();
    if (m_themeFade)
        m_themeFade->finish();
    if (auto* tabs = qobject_cast<RootTabs*>(m_root.data()))
        tabs->finishAnimations();
}

void UlvoApp::applyFlags()
{
    const bool system = m_platform.systemDark ? m_platform.systemDark() : false;
    const bool dark = darkFor(int(m_store.themeMode()), system);
    // Assigned before the early return below, so a language change takes effect even when the
    // brightness stays the same.
    isRussian = m_store.isRussian();
    // The first pass goes on even if the brightness already matches, so that the theme is applied
    // at least once; it does so without a fade.
    if (dark == isDark && !m_first)
        return;
    // The old look fades out over the new one in 200 ms.
    if (!m_first && isVisible()) {
        // Ends a running fade first, which hides its overlay and keeps it out of the picture
        // grabbed below.
        if (m_themeFade)
            m_themeFade->finish();
        auto* t = new SnapshotTransition(this);
        SnapshotTransition::Layer old;
        // Must be grabbed before applyTheme() changes the palette. The new overlay is not in the
        // picture, as it stays hidden until start().
        old.pixmap = grab();
        old.opacityTo = 0;
        old.durationMs = 200;
        t->addLayer(old);
        m_themeFade = t;
        t->start();
    }
    DS::applyTheme(dark);
}

void UlvoApp::rebuild(Changes what)
{
    applyFlags();
    switchRoot();
    m_first = false;
    Q_EMIT uiRefresh(what);
}

void UlvoApp::systemAppearanceChanged() { rebuild(Change::settings); }

void UlvoApp::incomingLink(const QUrl& link) { Q_EMIT linkArrived(link); }

QWidget* UlvoApp::buildRoot(const RootChoice& choice)
{
    QWidget* w = nullptr;
    switch (choice.screen) {
    case RootScreen::signIn:
        w = m_screens.signIn ? m_screens.signIn(*this) : nullptr;
        break;
    case RootScreen::signUp:
        w = m_screens.signUp ? m_screens.signUp(*this) : nullptr;
        break;
    case RootScreen::locked:
        // A missing work access value reaches the factory as an empty string.
        w = m_screens.locked ? m_screens.locked(*this, m_store.workAccess().value_or(QString())) : nullptr;
        break;
    case RootScreen::gate:
        w = new SalonOnlyGate(*this);
        break;
    case RootScreen::tabs:
        w = new RootTabs(*this);
        break;
    }
    // A frame given no factory for the screen (an embedding or a test) shows an empty page.
    return w ? w : new QWidget;
}

void UlvoApp::switchRoot()
{
    const RootChoice choice = chooseRoot(RootState::of(m_store));
    // An unchanged key keeps the existing root, and with it the state of its pages; most store
    // changes should end here. To force a new root for some state, its key has to differ.
    if (m_root && choice.key == m_rootKey)
        return;
    if (m_switch)
        m_switch->finish();
    // Worked out while m_root still is the old screen: on the first build there is none, and
    // nothing needs popping.
    const bool toSignIn = choice.screen == RootScreen::signIn && m_root;
    auto* switcher = static_cast<RootSwitcher*>(m_switcher);
    const bool animate = m_root && switcher->isVisible();
    // The old root has to be pictured now, before it is hidden below.
    const QPixmap before = animate ? SnapshotTransition::snapshot(m_root) : QPixmap();

    QWidget* old = m_root;
    m_rootKey = choice.key;
    m_rootScreen = choice.screen;
    QWidget* next = buildRoot(choice);
    next->setParent(switcher);
    next->setGeometry(switcher->rect());
    next->show();
    switcher->child = next;
    m_root = next;
    if (old) {
        old->hide();
        // Deferred because the store change may have been started by a control inside the old
        // root, whose code is still running. Until the event loop deletes it, the old root stays
        // connected and still receives the uiRefresh that follows this switch.
        old->deleteLater();
    }
    // A signed-out account's pages never stay on top of sign-in.
    if (toSignIn)
        m_navigator->popToHome();
    if (!animate)
        return;
    auto* t = new SnapshotTransition(switcher);
    // An opaque fill keeps the live new root from showing through while both pictures are partly
    // transparent.
    t->setBackground([] { return DS::palette().background; });
    const int ms = DS::motion(320);
    SnapshotTransition::Layer out;
    out.pixmap = before;
    out.opacityTo = 0;
    out.durationMs = ms;
    out.curve = QEasingCurve::OutQuad;
    SnapshotTransition::Layer in;
    // Taken after the new root got its size and was shown, so the picture matches what appears
    // when the overlay goes.
    in.pixmap = SnapshotTransition::snapshot(next);
    in.opacityFrom = 0;
    // The new screen rises by 2% of the height: in a switcher 700 high it starts 14 lower. With
    // reduced motion it only fades.
    in.offsetFrom = DS::reduceMotion() ? QPointF() : QPointF(0, 0.02 * switcher->height());
    in.durationMs = ms;
    in.curve = QEasingCurve::OutCubic;
    t->addLayer(out);
    t->addLayer(in);
    m_switch = t;
    t->start();
}

void UlvoApp::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

void UlvoApp::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    watchWindow();
}

void UlvoApp::watchWindow()
{
    QWindow* window = this->window()->windowHandle();
    // There may be no native window yet, and show events repeat for the same one; connecting again
    // would report each change twice.
    if (!window || window == m_window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    connect(window, &QWindow::screenChanged, this, &UlvoApp::fitLeastSize);
    fitLeastSize();
    connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        m_store.setWindowShown(v != QWindow::Hidden && v != QWindow::Minimized);
    });
    // The signal reports only later changes, so the present state is passed on once here. A
    // minimized window counts as not shown.
    m_store.setWindowShown(window->visibility() != QWindow::Hidden && window->visibility() != QWindow::Minimized);
}

void UlvoApp::fitLeastSize()
{
    const QScreen* s = screen();
    // Width and height are cut separately: with 1024 by 500 available, the minimum becomes 360 by
    // 500. Called again when the window is found or moves to another screen, since the limit
    // depends on the screen.
    setMinimumSize(s ? minimumFrameSize.boundedTo(s->availableSize()) : minimumFrameSize);
}

bool UlvoApp::eventFilter(QObject* watched, QEvent* e) { return QWidget::eventFilter(watched, e); }

