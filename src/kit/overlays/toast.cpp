/*
 * Shows short message bars over a frame, one at a time. showToast walks up from its context to a
 * host, plays the feedback for the kind and hands the message over; the host makes a bar and
 * either lets it enter or parks it until the current one reports gone. A bar runs its own life:
 * fade in, timer, fade out, gone, deletion. The host holds its bars through QPointer, so a deleted
 * one reads as null.
 */
#include "kit/overlays/toast.h"

#include "kit/ds.h"
#include "kit/haptics.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>

namespace {

constexpr int sideMargin = 16;
constexpr int bottomMargin = 96;
constexpr qreal padH = 16;
constexpr qreal padV = 14;
constexpr qreal iconSize = 20;
constexpr qreal iconGap = 10;

QFont barFont()
{
    QFont f = T::callout().font; // 15 px
    f.setWeight(QFont::DemiBold);
    return f;
}

// Lays the text out line by line at the given width and adds up the line heights; a word wider
// than the line is broken.
qreal textHeight(const QString& text, qreal width)
{
    QTextLayout layout(text, barFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal h = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        h += line.height();
    }
    layout.endLayout();
    return h;
}

} // namespace

ToastBar::ToastBar(const QString& message, ToastKind kind, QWidget* parent)
    : QWidget(parent), m_message(message), m_kind(kind), m_timer(new QTimer(this)), m_fade(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(message);
    m_timer->setSingleShot(true);
    m_timer->setInterval(lifetimeMs);
    connect(m_timer, &QTimer::timeout, this, &ToastBar::leave);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toReal();
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // Both fades end here, but only the one out finishes the bar. Deletion is deferred because
        // the animation now emitting is the bar's own child.
        if (m_leaving) {
            hide();
            Q_EMIT gone();
            deleteLater();
        }
    });
    // Hidden explicitly, so a bar still waiting does not appear when its frame is shown.
    hide();
}

QString ToastBar::iconName() const
{
    switch (m_kind) {
    case ToastKind::success:
        return QStringLiteral("check_circle");
    case ToastKind::error:
        return QStringLiteral("error");
    case ToastKind::info:
        break;
    }
    return QStringLiteral("info");
}

QColor ToastBar::iconColor() const
{
    const bool barIsDark = !isDark;
    switch (m_kind) {
    case ToastKind::success:
        return DS::green(barIsDark);
    case ToastKind::error:
        return DS::red(barIsDark);
    case ToastKind::info:
        break;
    }
    return DS::blue(barIsDark);
}

void ToastBar::enter()
{
    show();
    raise();
    m_fade->setDuration(DS::motion(200));
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(1.0);
    m_fade->start();
    // The lifetime starts here and not at construction, so time spent waiting does not shorten it.
    m_timer->start();
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void ToastBar::leave()
{
    // Both the timer and the host may ask; a second request must not restart the fade.
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer->stop();
    // With nothing on screen to fade, the bar finishes at once, so gone can fire before this call
    // returns.
    if (!isVisible()) {
        Q_EMIT gone();
        deleteLater();
        return;
    }
    m_fade->stop();
    m_fade->setDuration(DS::motion(150));
    // Starts from the present opacity: a bar sent away at 0.4 during its fade in goes from 0.4 to
    // 0 without a jump.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(0.0);
    m_fade->start();
}

int ToastBar::heightForWidth(int width) const
{
    // A width of 360 leaves 298 for the text; one line lower than the icon then gives 20 + 28 =
    // 48.
    const qreal textW = width - 2 * padH - iconSize - iconGap;
    return int(std::ceil(qMax(iconSize, textHeight(m_message, qMax<qreal>(1, textW))) + 2 * padV));
}

void ToastBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const Palette& c = DS::palette();
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    const qreal textW = width() - 2 * padH - iconSize - iconGap;
    const qreal textH = textHeight(m_message, textW);
    // The taller of icon and text is centred in the bar, and the text is centred within that: 18
    // px of text in a 48 px bar starts at 14 + 1 = 15.
    const qreal top = (height() - qMax(iconSize, textH)) / 2;
    DS::paintIcon(p, QRectF(padH, height() / 2.0 - iconSize / 2, iconSize, iconSize), iconName(), iconColor());
    p.setFont(barFont());
    p.setPen(c.background);
    p.drawText(QRectF(padH + iconSize + iconGap, top + (qMax(iconSize, textH) - textH) / 2, textW, textH),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_message);
}

ToastHost::ToastHost(QWidget* frame) : QObject(frame), m_frame(frame) { frame->installEventFilter(this); }

ToastHost* ToastHost::install(QWidget* frame)
{
    // Direct children only, so the host of a frame nested inside this one is not taken for its
    // own.
    if (auto* existing = frame->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ToastHost(frame);
}

ToastHost* ToastHost::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

void ToastHost::show(const QString& message, ToastKind kind)
{
    // Only one bar can wait: if A is showing and B waits, C replaces B, which is never shown.
    if (m_pending)
        m_pending->deleteLater();
    auto* bar = new ToastBar(message, kind, m_frame);
    place(bar);
    if (m_current) {
        // Set before leave(), which may emit gone at once and run showPending.
        m_pending = bar;
        ToastBar* leaving = m_current;
        // Several toasts can arrive while the same bar leaves. A doubled connection would run
        // showPending twice, and the second run would clear m_current.
        connect(leaving, &ToastBar::gone, this, &ToastHost::showPending, Qt::UniqueConnection);
        leaving->leave();
        return;
    }
    m_current = bar;
    bar->enter();
}

void ToastHost::showPending()
{
    m_current = m_pending;
    m_pending = nullptr;
    if (m_current)
        m_current->enter();
}

void ToastHost::place(ToastBar* bar)
{
    const int w = qMax(1, m_frame->width() - 2 * sideMargin);
    const int h = bar->heightForWidth(w);
    // The bottom edge stays fixed and longer messages grow upwards: in a 400 by 800 frame a 48 px
    // bar is 368 wide at y = 656.
    bar->setGeometry(sideMargin, m_frame->height() - bottomMargin - h, w, h);
}

bool ToastHost::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_frame && e->type() == QEvent::Resize) {
        // The waiting bar is placed again too, so that it enters at the frame's new size.
        for (ToastBar* bar : {m_current.data(), m_pending.data()}) {
            if (bar)
                place(bar);
        }
    }
    if (watched == m_frame && e->type() == QEvent::ChildAdded && m_current)
        QTimer::singleShot(0, m_current, [bar = m_current] {
            if (bar)
                bar->raise();
        }); // toasts stay on top
    return QObject::eventFilter(watched, e);
}

void showToast(QWidget* context, const QString& message, ToastKind kind)
{
    ToastHost* host = ToastHost::of(context);
    // Without a host there is neither a bar nor haptic feedback.
    if (!host)
        return;
    switch (kind) {
    case ToastKind::success:
        Haptics::instance().lightImpact();
        break;
    case ToastKind::error:
        Haptics::instance().heavyImpact();
        break;
    case ToastKind::info:
        break;
    }
    host->show(message, kind);
}
