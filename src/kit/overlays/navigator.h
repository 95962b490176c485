#pragma once

// The page stack of a frame. The home widget (the root switch) sits at the bottom; pages and
// full-screen dialogs are pushed above it and pop with an optional result. Back comes from Esc,
// Alt+Left, the mouse back button and the app-bar arrow; a page may veto a back.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

enum class RouteKind {
    page,             // fades forwards over the previous page; an arrow goes back
    fullscreenDialog, // rises from below; a close cross goes back
};

using RouteResult = std::optional<QVariant>;

class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that holds the context (or is its nearest ancestor), else nullptr.
    static Navigator* of(const QWidget* context);

    // The bottom widget, shown when no page is pushed; the navigator owns it.
    void setHome(QWidget* home);
    QWidget* home() const { return m_home; }

    // Pushes a page above the top one and returns at once; the navigator owns the page.
    void push(QWidget* page, RouteKind kind = RouteKind::page);
    // Pushes a page and completes when it leaves the stack: its result, or nothing.
    QCoro::Task<RouteResult> pushForResult(QWidget* page, RouteKind kind = RouteKind::page);

    // A back request for the top page: asks its guard first. False when nothing was popped.
    bool maybePop();
    // Pops the top page with a result, without asking its guard.
    void pop(RouteResult result = std::nullopt);
    // Removes the given page (and every page above it) with a result for the given page.
    void popPage(QWidget* page, RouteResult result = std::nullopt);
    // Pops every page (no guards asked; each completes with nothing).
    void popToHome();

    int depth() const { return int(m_routes.size()); }
    QWidget* top() const;
    // The kind of route the page was pushed as (page for the home widget and strangers).
    RouteKind kindOf(const QWidget* page) const;
    bool isAnimating() const;

    // The modal overlay open on the navigator's window (a sheet, the photo pager), else nullptr.
    // Pages pushed now would open beneath it.
    QWidget* openOverlay() const;

    // A page's guard: called on a back request; return false to stay.
    static void setPopGuard(QWidget* page, std::function<bool()> allowPop);

Q_SIGNALS:
    // After a push or pop has changed the stack (the animation may still run).
    void stackChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    struct Route;
    void layoutChildren();
    void finishRoute(Route& route, RouteResult result);
    void animate(QWidget* incoming, QWidget* outgoing, RouteKind kind, bool forwards);
    void settle();
    bool overlayOpen() const { return openOverlay() != nullptr; }

    QPointer<QWidget> m_home;
    QList<Route*> m_routes;
    QVariantAnimation* m_transition;
    QPointer<QWidget> m_incoming;
    QPointer<QWidget> m_outgoing;
    QList<QPointer<QWidget>> m_leaving;
};

// A page's top bar: the back arrow (or the close cross of a full-screen dialog) that asks the
// navigator to go back, a title, and trailing actions.
class DSAppBar : public QWidget {
    Q_OBJECT
public:
    explicit DSAppBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // Adds a trailing widget (an icon button, a text button).
    void addAction(QWidget* action);
    // Hides the leading button (pages that cannot go back).
    void setShowsBack(bool shows);
    QWidget* backButton() const { return m_back; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void place();
    void updateLeading();

    QString m_title;
    QWidget* m_back;
    QList<QWidget*> m_actions;
    bool m_showsBack = true;
};
