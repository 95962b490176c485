#include "kit/overlays/navigator.h"

#include "kit/controls/ds_button.h"
#include "kit/ds.h"
#include "kit/ds_focus.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QCoreApplication>
#include <QtCore/QPromise>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int pageMs = 300;
constexpr int dialogMs = 320;
constexpr qreal pageShift = 0.06; // of the width, for the page transition

// Holds a page's pop guard as a child object, so it goes away with the page.
class PopGuardHolder : public QObject {
public:
    PopGuardHolder(QObject* page, std::function<bool()> guard) : QObject(page), allow(std::move(guard)) {}
    std::function<bool()> allow;
};

PopGuardHolder* guardOf(const QWidget* page)
{
    if (!page)
        return nullptr;
    for (QObject* child : page->children()) {
        if (auto* holder = dynamic_cast<PopGuardHolder*>(child))
            return holder;
    }
    return nullptr;
}

bool isBackKey(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back
        || (e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier);
}

// Paints the two snapshots of a transition over the navigator while it runs.
class TransitionOverlay : public QWidget {
public:
    explicit TransitionOverlay(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

    QPixmap below; // the page that stays underneath (outgoing on push, incoming on pop)
    QPixmap above; // the page that moves
    RouteKind kind = RouteKind::page;
    bool forwards = true;
    qreal t = 0; // 0 at the start, 1 at the end

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), DS::palette().background);
        const qreal w = width();
        const qreal h = height();
        // On a push the moving page comes in; on a pop it leaves. `in` runs 0→1 as it arrives.
        const qreal in = forwards ? t : 1 - t;
        if (kind == RouteKind::page) {
            // The lower page fades and shifts left as the upper one fades in from the right.
            p.setOpacity(1 - 0.6 * in);
            p.drawPixmap(QPointF(-pageShift * w * in, 0), below);
            p.setOpacity(in);
            p.drawPixmap(QPointF(pageShift * w * (1 - in), 0), above);
        } else {
            p.drawPixmap(QPointF(0, 0), below);
            // A lighter dim than a sheet's while a dialog rises.
            p.fillRect(rect(), DS::alpha(DS::palette().scrim, 0.235 * in));
            p.drawPixmap(QPointF(0, h * (1 - in)), above);
        }
    }
};

QPixmap snapshot(QWidget* w)
{
    if (!w)
        return {};
    if (w->layout())
        w->layout()->activate();
    return w->grab();
}

} // namespace

struct Navigator::Route {
    QPointer<QWidget> page;
    RouteKind kind = RouteKind::page;
    std::function<void(RouteResult)> onDone;
    QPointer<QWidget> coveredFocus; // the focus of the route below when this one was pushed
    bool done = false;
};

Navigator::Navigator(QWidget* parent) : QWidget(parent), m_transition(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::NoFocus);
    auto* overlay = new TransitionOverlay(this);
    overlay->setObjectName(u"navigatorTransition"_s);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    connect(m_transition, &QVariantAnimation::valueChanged, this, [overlay](const QVariant& v) {
        overlay->t = v.toReal();
        overlay->update();
    });
    connect(m_transition, &QVariantAnimation::finished, this, &Navigator::settle);
    qApp->installEventFilter(this);
    DS::installKeyboardFocus();
}

Navigator::~Navigator()
{
    qApp->removeEventFilter(this);
    m_transition->stop();
    // Whoever awaits a page still gets an answer.
    const auto routes = m_routes;
    m_routes.clear();
    for (Route* r : routes) {
        if (r->page)
            disconnect(r->page, &QObject::destroyed, this, nullptr);
        finishRoute(*r, std::nullopt);
        delete r;
    }
}

Navigator* Navigator::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            return nav;
    }
    return nullptr;
}

void Navigator::setHome(QWidget* home)
{
    if (m_home == home)
        return;
    if (m_home)
        m_home->deleteLater();
    m_home = home;
    if (home) {
        home->setParent(this);
        home->setGeometry(rect());
        home->setVisible(m_routes.isEmpty());
        home->lower();
    }
}

QWidget* Navigator::top() const
{
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        if ((*it)->page)
            return (*it)->page;
    }
    return m_home;
}

RouteKind Navigator::kindOf(const QWidget* page) const
{
    for (const Route* r : m_routes) {
        if (r->page == page)
            return r->kind;
    }
    return RouteKind::page;
}

bool Navigator::isAnimating() const { return m_transition->state() == QAbstractAnimation::Running; }

void Navigator::setPopGuard(QWidget* page, std::function<bool()> allowPop)
{
    delete guardOf(page);
    if (page && allowPop)
        new PopGuardHolder(page, std::move(allowPop));
}

void Navigator::push(QWidget* page, RouteKind kind)
{
    if (!page)
        return;
    auto* route = new Route;
    route->page = page;
    route->kind = kind;
    QWidget* below = top();
    if (below) {
        QWidget* focus = QApplication::focusWidget();
        route->coveredFocus = (focus && below->isAncestorOf(focus)) ? focus : nullptr;
    }
    m_routes.append(route);
    page->setParent(this);
    page->setGeometry(rect());
    // A page deleted by someone else leaves the stack, answering nothing.
    connect(page, &QObject::destroyed, this, [this, route] {
        const qsizetype i = m_routes.indexOf(route);
        if (i < 0)
            return;
        m_routes.removeAt(i);
        finishRoute(*route, std::nullopt);
        delete route;
        if (QWidget* t = top())
            t->show();
        Q_EMIT stackChanged();
    });
    animate(page, below, kind, true);
    // A reader names where the focus lands: the page's first named control (its back arrow at
    // least), unless the page gave a named control the focus itself as it was shown.
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* focused = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    if (!focused || !page->isAncestorOf(focus) || focused->text(QAccessible::Name).isEmpty()) {
        if (QWidget* first = DS::firstNamedStopIn(page))
            DS::giveFocus(first);
        else
            page->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT stackChanged();
}

QCoro::Task<RouteResult> Navigator::pushForResult(QWidget* page, RouteKind kind)
{
    // A promise, not a signal awaiter: a page popped from a destructor still answers.
    auto promise = std::make_shared<QPromise<RouteResult>>();
    promise->start();
    QFuture<RouteResult> future = promise->future();
    push(page, kind);
    if (m_routes.isEmpty() || m_routes.last()->page != page) {
        promise->addResult(RouteResult{});
        promise->finish();
    } else {
        m_routes.last()->onDone = [promise](RouteResult r) {
            promise->addResult(std::move(r));
            promise->finish();
        };
    }
    const RouteResult result = co_await future;
    co_return result;
}

bool Navigator::maybePop()
{
    if (m_routes.isEmpty())
        return false;
    QWidget* page = m_routes.last()->page;
    if (PopGuardHolder* guard = guardOf(page); guard && guard->allow && !guard->allow())
        return false;
    // The guard may have popped or replaced the page itself.
    if (m_routes.isEmpty() || m_routes.last()->page != page)
        return false;
    pop();
    return true;
}

void Navigator::pop(RouteResult result)
{
    if (m_routes.isEmpty())
        return;
    Route* route = m_routes.takeLast();
    QWidget* leaving = route->page;
    QWidget* below = top();
    if (leaving) {
        disconnect(leaving, &QObject::destroyed, this, nullptr);
        m_leaving.append(leaving);
    }
    const QPointer<QWidget> focus = route->coveredFocus;
    const RouteKind kind = route->kind;
    finishRoute(*route, std::move(result));
    delete route;
    animate(below, leaving, kind, false);
    // Back where it was, with its ring when the keyboard is in use.
    if (focus && focus->isEnabled())
        DS::giveFocus(focus);
    else if (QWidget* first = DS::firstNamedStopIn(below))
        DS::giveFocus(first);
    else if (below)
        below->setFocus(Qt::OtherFocusReason);
    Q_EMIT stackChanged();
}

void Navigator::popPage(QWidget* page, RouteResult result)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        if (m_routes[i]->page == page)
            at = i;
    }
    if (at < 0)
        return;
    while (m_routes.size() > at + 1)
        pop();
    pop(std::move(result));
}

void Navigator::popToHome()
{
    while (!m_routes.isEmpty())
        pop();
}

void Navigator::finishRoute(Route& route, RouteResult result)
{
    if (route.done)
        return;
    route.done = true;
    if (auto done = std::move(route.onDone))
        done(std::move(result));
}

void Navigator::animate(QWidget* incoming, QWidget* outgoing, RouteKind kind, bool forwards)
{
    auto* overlay = findChild<TransitionOverlay*>(u"navigatorTransition"_s, Qt::FindDirectChildrenOnly);
    // A new change first completes the one in flight.
    if (isAnimating()) {
        m_transition->stop();
        settle();
    }
    if (incoming) {
        incoming->setGeometry(rect());
        incoming->show();
        incoming->raise();
    }
    const bool animated = isVisible() && outgoing && incoming && width() > 0 && height() > 0;
    if (!animated) {
        if (outgoing && outgoing != incoming)
            outgoing->hide();
        settle();
        return;
    }
    // On a push the incoming page moves above the outgoing one; on a pop the outgoing one moves.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    overlay->kind = kind;
    overlay->forwards = forwards;
    overlay->above = snapshot(forwards ? incoming : outgoing);
    overlay->below = snapshot(forwards ? outgoing : incoming);
    overlay->t = 0;
    outgoing->hide();
    overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
    m_transition->setDuration(DS::motion(kind == RouteKind::page ? pageMs : dialogMs));
    m_transition->setEasingCurve(forwards ? QEasingCurve::OutCubic : QEasingCurve::InOutCubic);
    m_transition->start();
}

void Navigator::settle()
{
    if (auto* overlay = findChild<TransitionOverlay*>(u"navigatorTransition"_s, Qt::FindDirectChildrenOnly)) {
        overlay->hide();
        overlay->above = {};
        overlay->below = {};
    }
    for (const QPointer<QWidget>& w : std::as_const(m_leaving)) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
    m_leaving.clear();
    // Only the top route stays visible.
    QWidget* t = top();
    if (m_home)
        m_home->setVisible(t == m_home);
    for (Route* r : std::as_const(m_routes)) {
        if (r->page)
            r->page->setVisible(r->page == t);
    }
}

void Navigator::layoutChildren()
{
    if (m_home)
        m_home->setGeometry(rect());
    for (Route* r : std::as_const(m_routes)) {
        if (r->page)
            r->page->setGeometry(rect());
    }
    if (auto* overlay = findChild<TransitionOverlay*>(u"navigatorTransition"_s, Qt::FindDirectChildrenOnly))
        overlay->setGeometry(rect());
}

void Navigator::resizeEvent(QResizeEvent*) { layoutChildren(); }

QWidget* Navigator::openOverlay() const
{
    // A modal overlay (a sheet, the photo pager) on the window takes back keys first.
    if (!window())
        return nullptr;
    const auto children = window()->children();
    for (QObject* o : children) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w != this && !w->isAncestorOf(this) && w->isVisible() && w->property("modalOverlay").toBool())
            return w;
    }
    return nullptr;
}

void Navigator::keyPressEvent(QKeyEvent* e)
{
    // Keys nobody below handled arrive here.
    if (isBackKey(e) && !m_routes.isEmpty() && !overlayOpen()) {
        e->accept();
        maybePop();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Navigator::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::BackButton && !m_routes.isEmpty()) {
        e->accept();
        DS::setKeyboardInUse(false);
        maybePop();
        return;
    }
    QWidget::mousePressEvent(e);
}

bool Navigator::eventFilter(QObject* watched, QEvent* e)
{
    // Alt+Left goes back whatever control on a page has the focus: scroll areas and lists take
    // Left for themselves before it would reach here.
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        auto* w = qobject_cast<QWidget*>(watched);
        if (k->key() == Qt::Key_Left && k->modifiers() == Qt::AltModifier && w && w == QApplication::focusWidget()
            && isAncestorOf(w) && !m_routes.isEmpty() && !overlayOpen()) {
            maybePop();
            return true;
        }
    }
    // The mouse back button goes back wherever it is pressed on a page, even over a control
    // that takes every press.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::BackButton) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != this && isAncestorOf(w) && !m_routes.isEmpty() && !overlayOpen()) {
            DS::setKeyboardInUse(false);
            maybePop();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- DSAppBar

namespace {
constexpr int barHeight = 56;
}

DSAppBar::DSAppBar(QWidget* parent) : QWidget(parent)
{
    m_back = new DSIconButton(u"arrow_back"_s, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->maybePop();
    }, this);
    static_cast<DSIconButton*>(m_back)->setCircleSize(40);
    updateLeading();
}

void DSAppBar::setTitle(const QString& title)
{
    m_title = title;
    setAccessibleName(title);
    update();
}

void DSAppBar::addAction(QWidget* action)
{
    if (!action)
        return;
    action->setParent(this);
    action->show();
    m_actions.append(action);
    place();
}

void DSAppBar::setShowsBack(bool shows)
{
    m_showsBack = shows;
    updateLeading();
    place();
}

QSize DSAppBar::sizeHint() const { return {320, barHeight}; }

void DSAppBar::updateLeading()
{
    // The page this bar belongs to: the navigator's direct child that holds it.
    const QWidget* page = this;
    Navigator* nav = Navigator::of(this);
    while (page && page->parentWidget() != nav)
        page = page->parentWidget();
    const bool dialog = nav && page && nav->kindOf(page) == RouteKind::fullscreenDialog;
    auto* back = static_cast<DSIconButton*>(m_back);
    back->setIcon(dialog ? u"close"_s : u"arrow_back"_s);
    back->setTooltip(dialog ? tr2(u"Закрыть"_s, u"Close"_s) : tr2(u"Назад"_s, u"Back"_s));
    back->setVisible(m_showsBack);
}

void DSAppBar::place()
{
    int x = 8;
    if (m_showsBack) {
        const QSize s = m_back->sizeHint();
        m_back->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
        x += s.width() + 4;
    }
    int right = width() - 8;
    for (auto it = m_actions.crbegin(); it != m_actions.crend(); ++it) {
        const QSize s = (*it)->sizeHint();
        right -= s.width();
        (*it)->setGeometry(right, (height() - s.height()) / 2, s.width(), s.height());
        right -= 4;
    }
    update();
}

void DSAppBar::resizeEvent(QResizeEvent*) { place(); }

void DSAppBar::showEvent(QShowEvent*)
{
    updateLeading();
    place();
}

void DSAppBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), DS::palette().background);
    const TextStyle style = T::headline();
    p.setFont(style.font);
    p.setPen(style.color);
    const int left = m_showsBack ? m_back->geometry().right() + 8 : 20;
    int right = width() - 20;
    if (!m_actions.isEmpty())
        right = m_actions.first()->geometry().left() - 8;
    const QRect textRect(left, 0, qMax(0, right - left), height());
    const QString shown = p.fontMetrics().elidedText(m_title, Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
}
