#pragma once

// The root frame: applies the theme and the language flags, switches the root screen by the
// store's state (sign-in, sign-up, locked workspace, business-only gate, tab shell) and tells the
// screens what changed. It is the only direct listener of AppStore::changed.

#include "core/changes.h"
#include "core/salon.h"
#include "ui/shell/root_key.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

class AppStore;
class Navigator;

#include "ui/shell/transition.h"
class UlvoApp;

// The screens the shell shows, built on demand. Each factory returns a new widget (the shell owns
// it) and may subscribe it to UlvoApp::uiRefresh (ui::refreshOn); an empty factory gives an
// empty page.
struct ShellScreens {
    using Make = std::function<QWidget*(UlvoApp& app)>;

    Make signIn;
    Make signUp;
    // The locked workspace, with the work access value.
    std::function<QWidget*(UlvoApp& app, const QString& workAccess)> locked;
    // The business-only gate's card about the user's work.
    Make workSection;
    // Pushed from the gate's invitations row.
    Make workAccount;

    // The pages of the tab shell.
    Make schedule;
    Make clients;
    Make reports;
    Make payroll;
    Make services;
    Make team;
    Make chats;
    Make profile;
    Make explore;
    Make bookings;

    // Opens a place's page above the shell (incoming links); none: links to places open nothing.
    std::function<void(UlvoApp& app, const Salon& salon)> openSalon;
    // Started after the shell's first frame and owned by it (the late-arrival watcher); none when empty.
    std::function<QObject*(UlvoApp& app, QObject* owner)> shellCompanion;

    // The page factory of a tab section id (empty for an unknown id or an unset factory).
    Make pageFor(const QString& sectionId) const;
};

// Desktop facts the frame reads.
struct ShellPlatform {
    // Whether the system asks for a dark look (read under the "system" theme mode).
    std::function<bool()> systemDark;
};

class UlvoApp : public QWidget {
    Q_OBJECT
public:
    UlvoApp(AppStore& store, ShellScreens screens = {}, ShellPlatform platform = {}, QWidget* parent = nullptr);
    ~UlvoApp() override;

    // The frame that holds the context, else nullptr.
    static UlvoApp* of(const QWidget* context);

    AppStore& store() const { return m_store; }
    const ShellScreens& screens() const { return m_screens; }
    Navigator* navigator() const { return m_navigator; }
    // The root screen in force and its key.
    QWidget* root() const { return m_root; }
    QString rootKey() const { return m_rootKey; }
    RootScreen rootScreen() const { return m_rootScreen; }
    bool isSwitching() const;
    // Ends a running root switch or theme change at once.
    void finishAnimations();

    // The brightness in force for the store's theme mode and the system's look.
    static bool darkFor(int themeMode, bool systemDark);

    // The least size of the frame (and so of its window): the sign-in card fits whole. A screen
    // with less room (in logical pixels, a large scale factor) cuts it to its available area.
    static constexpr QSize minimumFrameSize{360, 560};

public Q_SLOTS:
    // Re-reads the store: flags first, then the root, then uiRefresh with what changed.
    void rebuild(Changes what = anyStateChange);
    // A link from the platform; the tab shell passes it to the store once it is on screen.
    void incomingLink(const QUrl& link);
    // The system's look changed.
    void systemAppearanceChanged();

Q_SIGNALS:
    // After every store notification, once the flags and the root are settled.
    void uiRefresh(Changes what);
    void linkArrived(const QUrl& link);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyFlags();
    void switchRoot();
    QWidget* buildRoot(const RootChoice& choice);
    void watchWindow();
    void fitLeastSize();

    AppStore& m_store;
    ShellScreens m_screens;
    ShellPlatform m_platform;
    Navigator* m_navigator;
    QWidget* m_switcher;
    QPointer<QWidget> m_root;
    QString m_rootKey;
    RootScreen m_rootScreen = RootScreen::signIn;
    QPointer<SnapshotTransition> m_switch;
    QPointer<SnapshotTransition> m_themeFade;
    QPointer<QWindow> m_window;
    bool m_first = true;
};

