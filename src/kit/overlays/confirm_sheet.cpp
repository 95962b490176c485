/*
 * Runs a modal sheet from opening to answer and builds the confirmation dialog on top of it. One
 * number, m_shown, drives both the panel's position and the scrim's strength: the slide animation
 * changes it and place() turns it into geometry, with any drag added. Every way of closing goes
 * through done(), which gives the focus back, emits the result once and then slides the sheet out
 * and deletes it; the destructor answers if that never happened. openConfirmSheet() fills and
 * opens a sheet, and awaitSheet() turns its signal into a value for a coroutine.
 */
#include "kit/overlays/confirm_sheet.h"

#include "kit/controls/ds_button.h"
#include "kit/ds.h"
#include "kit/ds_accessible.h"
#include "kit/ds_focus.h"
#include "kit/ds_text.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPromise>
#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <algorithm>

namespace {

constexpr int maxPanelWidth = 640;
constexpr qreal topRadius = 28;
// Height kept free above the scroll area for the handle. The panel layout uses it as its top
// margin and place() adds it to the content's height; if the two differed, the content would
// scroll too early or leave a gap.
constexpr int handleArea = 28;

// Paints only; the sheet handles the panel's mouse events through its event filter, since the drag
// state lives there.
class SheetPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QPainterPath shape;
        // The outline runs one pixel past the bottom edge, where the widget clips it, so
        // antialiasing softens only the visible top corners.
        shape.moveTo(r.left(), r.bottom() + 1);
        shape.lineTo(r.left(), r.top() + topRadius);
        shape.arcTo(QRectF(r.left(), r.top(), 2 * topRadius, 2 * topRadius), 180, -90);
        shape.lineTo(r.right() - topRadius, r.top());
        shape.arcTo(QRectF(r.right() - 2 * topRadius, r.top(), 2 * topRadius, 2 * topRadius), 90, -90);
        shape.lineTo(r.right(), r.bottom() + 1);
        shape.closeSubpath();
        p.fillPath(shape, DS::palette().surface);
        // Drag handle: 32 × 4, centred near the top.
        p.setPen(Qt::NoPen);
        p.setBrush(DS::alpha(DS::palette().outline, 0.5));
        p.drawRoundedRect(QRectF(r.center().x() - 16, 12, 32, 4), 2, 2);
    }
};

} // namespace

BottomSheet::BottomSheet(QWidget* window) : QWidget(window), m_slide(new QVariantAnimation(this))
{
    // A press the sheet does not accept stops here instead of reaching the window under it.
    setAttribute(Qt::WA_NoMousePropagation);
    // Holds the focus only while it has no control of its own; Tab goes round the controls.
    setFocusPolicy(Qt::ClickFocus);
    // The navigator leaves back keys to an open modal overlay.
    setProperty("modalOverlay", true);
    m_panel = new SheetPanel(this);
    m_panel->installEventFilter(this);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, handleArea, 0, 0);
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    DS::styleScrollBars(m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The scroll area, its viewport and the body stay transparent, so the surface painted by the
    // panel shows through.
    QPalette clear = m_scroll->palette();
    for (auto role : {QPalette::Window, QPalette::Base})
        clear.setColor(role, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->viewport()->setPalette(clear);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    m_content = new QVBoxLayout(body);
    m_content->setContentsMargins(20, 0, 20, 20);
    m_content->setSpacing(0);
    m_scroll->setWidget(body);
    panelLayout->addWidget(m_scroll);
    // No layout manages the sheet, so it watches the window to follow its size.
    window->installEventFilter(this);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toReal();
        place();
        update();
    });
    hide();
}

BottomSheet::~BottomSheet()
{
    // A sheet that goes away with its window still answers whoever awaits it.
    if (!m_finished) {
        // Set before the signal, so a handler that calls done() returns at once and cannot cause a
        // second answer.
        m_finished = true;
        Q_EMIT finished(Dismissed);
    }
}

void BottomSheet::open()
{
    DS::installKeyboardFocus();
    // Read before the sheet is shown and takes the focus, or the way back would be lost. A focus
    // already inside the sheet is no opener and is not recorded.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && !isAncestorOf(focus))
        m_opener = DS::chainOf(focus);
    setGeometry(parentWidget()->rect());
    show();
    raise();
    if (QWidget* first = DS::firstStopIn(m_panel))
        DS::giveFocus(first);
    else
        setFocus(Qt::OtherFocusReason);
    m_slide->stop();
    m_slide->setDuration(DS::motion(250));
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // Starts from the present position, not from 0, so the panel does not jump if it is already
    // partly up.
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(1.0);
    m_slide->start();
    place();
}

void BottomSheet::done(int result)
{
    if (m_finished)
        return;
    // Set first, because the focus changes and the signal below can run code that calls done()
    // again.
    m_finished = true;
    // Back keys and Tab are the page's again while the sheet slides away; a lost focus is not
    // given back to it.
    setProperty("modalOverlay", false);
    setProperty("overlayLeaving", true);
    // The focus is moved only when the sheet holds it or nobody does; a control elsewhere that has
    // already taken it keeps it.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == this || isAncestorOf(focus)) {
        if (QWidget* back = DS::returnTarget(window(), m_opener))
            DS::giveFocus(back);
        else if (focus)
            focus->clearFocus(); // the sheet's own clearFocus() leaves a focused child as it is
    }
    // The answer goes out before the closing slide, so whoever waits is not held up by the
    // animation.
    Q_EMIT finished(result);
    m_slide->stop();
    m_slide->setDuration(DS::motion(200));
    m_slide->setEasingCurve(QEasingCurve::InCubic);
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(0.0);
    // Connected only now, so the end of the opening slide does not delete the sheet. The deletion
    // is deferred because the animation emitting this signal is itself a child of the sheet.
    connect(m_slide, &QVariantAnimation::finished, this, &QObject::deleteLater);
    m_slide->start();
    // While it slides away, clicks pass through to the page below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Derives all geometry from the window's size, m_shown and m_drag, so it can be called at any time
// and in any order with the events that change them.
void BottomSheet::place()
{
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    if (geometry() != area)
        setGeometry(area);
    // In a window of 800 × 600 with content 400 high, w is 640, natural and h are 428 and the left
    // edge is at 80. Half shown, y is 600 - 214 = 386; fully shown it is 172. An upward drag is
    // negative and counts as 0, so the panel never leaves the bottom edge. Content taller than the
    // window is cut to its height and scrolls.
    const int w = qMin(maxPanelWidth, area.width());
    const int natural = m_content->sizeHint().height() + handleArea;
    const int h = qMin(area.height(), natural);
    const int y = area.height() - int(h * m_shown) + int(qMax<qreal>(0, m_drag));
    m_panel->setGeometry((area.width() - w) / 2, y, w, h);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::alpha(DS::palette().scrim, 0.5 * m_shown));
}

void BottomSheet::mousePressEvent(QMouseEvent* e)
{
    // The back button dismisses wherever it is pressed; other buttons only outside the panel.
    if (e->button() == Qt::BackButton || !m_panel->geometry().contains(e->position().toPoint())) {
        e->accept();
        done(Dismissed);
        return;
    }
    QWidget::mousePressEvent(e);
}

void BottomSheet::keyPressEvent(QKeyEvent* e)
{
    // Keys arrive here when the focused control inside the sheet left them unhandled.
    if (e->key() == Qt::Key_Escape || (e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier)
        || e->key() == Qt::Key_Back) {
        e->accept();
        done(Dismissed);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        place();
    if (watched == m_panel) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::BackButton) {
                done(Dismissed);
                return true;
            }
            if (me->button() == Qt::LeftButton) {
                // Global coordinates, because the panel moves under the pointer and local ones
                // would shift with it. Taking the press also starts the drag: m_dragStart is -1
                // whenever no drag is running.
                m_dragStart = me->globalPosition().y();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragStart >= 0) {
                m_drag = static_cast<QMouseEvent*>(e)->globalPosition().y() - m_dragStart;
                place();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragStart >= 0) {
                // A quarter of the panel's height, at most 100 px, must be passed: a panel 300
                // high goes after 75 px, one 600 high after 100. A shorter drag springs back
                // through place().
                const bool away = m_drag > qMin(100.0, m_panel->height() * 0.25);
                m_dragStart = -1;
                m_drag = 0;
                if (away)
                    done(Dismissed);
                else
                    place();
                return true;
            }
            break;
        // The content's size may have changed, for example after a rebuild, so the panel's height
        // is worked out again.
        case QEvent::LayoutRequest:
            place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

namespace detail {

BottomSheet* openConfirmSheet(QWidget* context, const QList<ChoiceButton>& choices, const QString& title,
                              const QString& message, const SheetBody& body)
{
    // Without a window there is no sheet; awaitSheet() takes the null pointer and answers
    // Dismissed.
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto* sheet = new BottomSheet(window);
    QVBoxLayout* column = sheet->content();

    sheet->setAccessibleName(title);
    auto* heading = new DSText(title, T::title, sheet);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setAccessibleRole(QAccessible::Heading);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    if (!message.isEmpty()) {
        column->addSpacing(8);
        auto* text = new DSText(message, [] { return T::callout().withWeight(400).withColor(DS::palette().inkSecondary); },
                                sheet);
        text->setAlignment(Qt::AlignHCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    if (body) {
        column->addSpacing(16);
        auto* holder = new QWidget(sheet);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        // Both are shared because the rebuild function outlives this call: it must find the widget
        // it built last time and be able to hand itself on to the next one.
        auto current = std::make_shared<QPointer<QWidget>>();
        auto rebuild = std::make_shared<std::function<void()>>();
        QPointer<QWidget> holderGuard(holder);
        // Enter in the sheet's one field chooses the first choice, unless that one is destructive.
        const bool enterChooses = !choices.isEmpty() && !choices.first().destructive;
        *rebuild = [holderGuard, holderLayout, current, body, rebuild, sheet, enterChooses] {
            if (!holderGuard)
                return;
            // Hidden at once but deleted later, since the rebuild may have been asked for by a
            // signal from inside this very widget.
            if (*current) {
                (*current)->hide();
                (*current)->deleteLater();
            }
            // The body gets only a weak reference, so a callback it stores does not keep the
            // function alive, and calling it after the sheet is gone does nothing.
            std::weak_ptr<std::function<void()>> weak = rebuild;
            QWidget* built = body(sheet, [weak] {
                if (auto f = weak.lock())
                    (*f)();
            });
            *current = built;
            if (!built)
                return;
            holderLayout->addWidget(built);
            // With two or more fields Enter chooses nothing. The search is repeated on each
            // rebuild because the fields are new.
            const QList<QLineEdit*> fields = built->findChildren<QLineEdit*>();
            if (enterChooses && fields.size() == 1)
                QObject::connect(fields.first(), &QLineEdit::returnPressed, sheet, [sheet] { sheet->done(0); });
        };
        (*rebuild)();
        // The holder keeps the rebuild function alive for as long as the sheet is open.
        QObject::connect(holder, &QObject::destroyed, [rebuild]() mutable { *rebuild = {}; });
        column->addWidget(holder);
    }
    column->addSpacing(20);
    QPointer<BottomSheet> guard(sheet);
    // The number passed to done() is the position in `choices`; showConfirmSheet() looks up the
    // value by it, so the order must stay the same in both lists.
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new DSButton(choices[i].label, choices[i].destructive ? DS::st::destructive : DS::st::primary,
                                    [guard, i] {
                                        if (guard)
                                            guard->done(i);
                                    },
                                    sheet);
        column->addWidget(button);
        column->addSpacing(DS::Space::s);
    }
    const bool notice = choices.isEmpty();
    auto* last = new DSButton(notice ? tr2(QStringLiteral(u"Понятно"), QStringLiteral("OK"))
                                     : tr2(QStringLiteral(u"Отмена"), QStringLiteral("Cancel")),
                              notice ? DS::st::primary : DS::st::secondary,
                              [guard] {
                                  if (guard)
                                      guard->done(BottomSheet::Dismissed);
                              },
                              sheet);
    column->addWidget(last);
    sheet->open();
    // Enter must not take a destructive choice by default: then the focus starts on the safe one.
    const bool risky = std::any_of(choices.begin(), choices.end(), [](const ChoiceButton& c) { return c.destructive; });
    // Must follow open(), which gives the focus to the first control itself and would undo this.
    if (risky)
        DS::giveFocus(last);
    // The focus is on a button: the title is announced with the sheet.
    QAccessibleEvent alert(heading, QAccessible::Alert);
    notifyAccessibility(alert);
    return sheet;
}

QCoro::Task<int> awaitSheet(BottomSheet* sheet)
{
    // A finished sheet has already sent its signal, so waiting for it would never end.
    if (!sheet || sheet->isFinished())
        co_return BottomSheet::Dismissed;
    // A promise rather than a signal awaiter: a sheet destroyed with its window answers from its
    // destructor, where a queued signal delivery would be lost.
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    QFuture<int> future = promise->future();
    // Connected without a receiver object, so the lambda runs directly within the emit, even from
    // the destructor. It keeps the promise alive, and m_finished ensures the promise is completed
    // only once.
    QObject::connect(sheet, &BottomSheet::finished, [promise](int result) {
        promise->addResult(result);
        promise->finish();
    });
    const int result = co_await future;
    co_return result;
}

} // namespace detail

QCoro::Task<bool> confirmAction(QWidget* context, QString actionLabel, QString title, QString message)
{
    QList<ConfirmChoice<bool>> choices;
    // The first `true` is the value returned when the button is pressed, the second marks it
    // destructive. Cancelling, dismissing or having no window gives no value, which becomes false
    // below.
    choices.append(ConfirmChoice<bool>{actionLabel, true, true});
    const std::optional<bool> answer = co_await showConfirmSheet<bool>(context, choices, title, message);
    co_return answer.value_or(false);
}
