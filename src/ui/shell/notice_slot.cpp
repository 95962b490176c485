/*
 * Builds a dismissible message card, a version of it for pending requests, and the slot that keeps
 * one card near the bottom of its parent. Dismissing a card only runs its callback; nothing here
 * takes the card away until the slot is given other content. To switch cards the slot hands
 * pictures of the old and the new one to a SnapshotTransition over the parent, hides the live
 * widgets and shows the new card when the transition reports its end. The request banner fills the
 * card's action area with two rows of buttons that take turns.
 */
#include "ui/shell/notice_slot.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_button.h"
#include "kit/ds.h"
#include "kit/ds_focus.h"
#include "kit/ds_text.h"
#include "ui/shell/transition.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

QColor noticeColor(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::success:
        return DS::green();
    case NoticeKind::warning:
        return DS::red();
    case NoticeKind::info:
        break;
    }
    // Reached for info, and for a value outside the enum.
    return DS::palette().accent;
}

namespace {

// The 40 × 40 square in the card's colour with the icon in white.
class IconSquare : public QWidget {
public:
    // Both pointers are borrowed from the card's own members, so a changed icon or colour shows at
    // the next paint without a call to the square. They must stay valid as long as the square
    // paints.
    IconSquare(const QString* icon, const QColor* color, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(40, 40);
        // A press on the square falls through to the card, so a drag can start here too.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(*m_color);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        DS::paintIcon(p, QRectF(10, 10, 20, 20), *m_icon, DS::palette().onAccent);
    }

private:
    const QString* m_icon;
    const QColor* m_color;
};

// The compact close cross in the tertiary ink.
class CloseCross : public DSPressable {
public:
    explicit CloseCross(QWidget* parent) : DSPressable(parent)
    {
        setFixedSize(32, 32);
        refreshInteractivity();
    }
    QString accessibleText() const override { return tr2(u"Закрыть"_s, u"Close"_s); }
    bool isIconOnly() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addEllipse(QRectF(rect()));
        paintInkLayer(p, shape, DS::palette().ink);
        DS::paintIcon(p, QRectF(7, 7, 18, 18), u"close"_s, DS::palette().inkTertiary);
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 15);
    }
};

// The small grab handle at the top of a card.
class GrabHandle : public QWidget {
public:
    explicit GrabHandle(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::palette().outline);
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, 0, 36, 4), 2, 2);
    }
};

// Buttons may come without a parent: adding them to the layout makes the row their owner. The
// equal stretch gives them equal shares of the width.
QWidget* buttonRow(const QList<DSButton*>& buttons, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (DSButton* b : buttons)
        layout->addWidget(b, 1);
    return row;
}

} // namespace

// ---- NoticeCard ----

NoticeCard::NoticeCard(const QString& icon, QColor color, const QString& title, const QString& text,
                       std::function<void()> onDismiss, QWidget* actionArea, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_texts{title, text},
      m_onDismiss(std::move(onDismiss)), m_action(actionArea)
{
    // Records the first texts, so that a later setTexts with the same ones is no change and leaves
    // a dismissal in force.
    m_swipe.changed(m_texts);
    installKitAccessibility();
    auto* column = new QVBoxLayout(this);
    // The visible card lies `shadow` inside the widget on each side, so each margin adds that to
    // the inner padding: 12 + 16 = 28 at the left.
    column->setContentsMargins(shadow + 16, shadow + 8, shadow + 10, shadow + 16);
    column->setSpacing(0);
    column->addWidget(new GrabHandle(this));
    column->addSpacing(10);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_square = new IconSquare(&m_icon, &m_color, this);
    row->addWidget(m_square, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new DSText(title, T::headline, this);
    m_title->setWordWrap(true);
    m_text = new DSText(text, T::caption, this);
    m_text->setWordWrap(true);
    m_text->setMaxLines(3);
    m_text->setVisible(!text.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    row->addLayout(texts, 1);
    auto* close = new CloseCross(this);
    close->setOnTap([this] { dismiss(); });
    m_close = close;
    row->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(row);
    if (m_action) {
        column->addSpacing(12);
        // From here the card owns the action area and deletes it with itself.
        m_action->setParent(this);
        column->addWidget(m_action);
    }
    setAttribute(Qt::WA_TranslucentBackground);
}

void NoticeCard::setIcon(const QString& icon)
{
    m_icon = icon;
    // Repainting the card repaints the icon square over it as well.
    update();
}

void NoticeCard::setColor(QColor color)
{
    m_color = color;
    update();
}

void NoticeCard::setTexts(const QString& title, const QString& text)
{
    m_title->setPlain(title);
    m_text->setPlain(text);
    m_text->setVisible(!text.isEmpty());
    m_texts = {title, text};
    if (m_swipe.changed(m_texts))
        m_dismissed = false;
    // A hidden card stays silent here; showEvent announces the texts later.
    if (isVisible())
        announce();
}

void NoticeCard::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The slot may show the same card twice during one switch; the memo in announce() keeps the
    // second show from being read out again.
    announce();
}

void NoticeCard::announce()
{
    // The title is tested first, so a card that has none yet does not use up its announcement.
    if (m_title->plain().isEmpty() || !m_announced.changed(m_texts))
        return;
    QAccessibleEvent alert(this, QAccessible::Alert);
    notifyAccessibility(alert);
}

QString NoticeCard::title() const { return m_title->plain(); }
QString NoticeCard::text() const { return m_text->plain(); }

void NoticeCard::dismiss()
{
    if (m_dismissed)
        return;
    // Set before the callback runs, so that new texts given from inside it can clear the flag
    // again.
    m_dismissed = true;
    if (m_onDismiss)
        m_onDismiss();
}

void NoticeCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    const QRectF card = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    // A soft shadow: widening rings, each fainter.
    p.setPen(Qt::NoPen);
    // The shapes are filled and overlap, so the tint builds up towards the card. With a shadow of
    // 12, i runs 12, 10 … 2 and fade from 0 to about 0.83. The shift downwards makes the shape for
    // i = 10 reach 6 above the card and 12 below, just within the widget; the one for 12 would
    // reach further but is fully transparent.
    for (int i = shadow; i > 0; i -= 2) {
        const qreal fade = 1.0 - qreal(i) / shadow;
        p.setBrush(DS::alpha(c.ink, (isDark ? 0.05 : 0.025) * fade));
        p.drawRoundedRect(card.adjusted(-i, -i + 4, i, i + 2), 20 + i, 20 + i);
    }
    p.setBrush(c.surface);
    p.setPen(QPen(c.hairline, 0.6));
    p.drawRoundedRect(card, 20, 20);
}

void NoticeCard::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // Global coordinates, because the card moves under the pointer and local ones would move with
    // it.
    m_pressY = int(e->globalPosition().y());
    m_restY = y();
    e->accept();
}

void NoticeCard::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressY)
        return QWidget::mouseMoveEvent(e);
    // Only downward travel moves the card: pressed at 500, a pointer at 530 puts it 30 lower, one
    // at 480 leaves it at rest.
    const int dy = std::max(0, int(e->globalPosition().y()) - *m_pressY);
    move(x(), m_restY + dy);
}

void NoticeCard::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_pressY)
        return QWidget::mouseReleaseEvent(e);
    const int dy = int(e->globalPosition().y()) - *m_pressY;
    // The drag is over and the card back in its place before dismiss() runs the callback. A drag
    // of 48 dismisses, one of 47 just springs back.
    m_pressY.reset();
    move(x(), m_restY);
    if (dy >= dismissDrag)
        dismiss();
}

// ---- RequestBanner ----

RequestBanner::RequestBanner(AppStore& store, std::function<void()> onShow, QWidget* parent)
    : NoticeCard(u"notifications_active"_s, DS::palette().accent, QString(), QString(),
                 [&store] { store.snoozeRequests(15); }, new QWidget, parent),
      m_store(store)
{
    // The empty widget passed to the base card is filled here. Closing the banner by cross or drag
    // snoozes for 15 minutes, the same as the shortest delay choice.
    QWidget* area = actionArea();
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    m_later = new DSButton(QString(), DS::st::secondary, [this] { showDelayChoices(); });
    m_later->setIcon(u"schedule"_s);
    m_show = new DSButton(QString(), std::move(onShow));
    m_mainRow = buttonRow({m_later, m_show}, area);
    // refresh() labels these buttons by position, so the order here and the labels there must
    // change together.
    const int minutes[] = {15, 60, 180};
    for (int m : minutes) {
        auto* b = new DSButton(QString(), DS::st::secondary, [this, m] { m_store.snoozeRequests(m); });
        m_delays.append(b);
    }
    m_delayRow = buttonRow(m_delays, area);
    m_delayRow->hide();
    stack->addWidget(m_mainRow);
    stack->addWidget(m_delayRow);
    // Needs all the buttons above to exist. There are no requests yet, so the texts stay empty and
    // nothing is announced.
    refresh();
}

// One request gives "New request", three give "New requests: 3".
QString RequestBanner::titleFor(int count)
{
    if (count == 1)
        return tr2(u"Новая заявка"_s, u"New request"_s);
    return tr2(u"Новые заявки"_s, u"New requests"_s) + u": "_s + QString::number(count);
}

QString RequestBanner::textFor(const AppStore& store, const Booking& first)
{
    return first.clientName + u" · "_s + store.titleOf(first) + u" · "_s + dateTimeText(first.startAt, isRussian);
}

void RequestBanner::setRequests(const QList<Booking>& requests)
{
    m_requests = requests;
    refresh();
}

void RequestBanner::refresh()
{
    // Read again each time, since the accent may differ after a change of theme.
    setColor(DS::palette().accent);
    // An empty list leaves the former texts standing.
    if (!m_requests.isEmpty())
        setTexts(titleFor(int(m_requests.size())), textFor(m_store, m_requests.first()));
    m_later->setLabel(tr2(u"Отложить"_s, u"Later"_s));
    m_show->setLabel(tr2(u"Посмотреть"_s, u"Show"_s));
    m_delays.at(0)->setLabel(tr2(u"15 мин"_s, u"15 min"_s));
    m_delays.at(1)->setLabel(tr2(u"1 час"_s, u"1 hour"_s));
    m_delays.at(2)->setLabel(tr2(u"3 часа"_s, u"3 hours"_s));
}

void RequestBanner::showDelayChoices()
{
    if (m_delayShown)
        return;
    m_delayShown = true;
    QWidget* area = actionArea();
    // The focus follows "Later" to the first choice, ringed when it came by the keyboard.
    const bool keyboard = m_later->showsFocusRing();
    const bool focused = m_later->hasFocus();
    // The order matters: a hidden row cannot take the focus, so the choices are shown first, and
    // the focus moves before the old row hides, or Qt would pass it on by itself.
    m_delayRow->show();
    if (focused)
        m_delays.first()->setFocus(keyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    m_mainRow->hide();
    // Off screen the rows are simply swapped, with no animation.
    if (!area->isVisible())
        return;
    // The new row rises from 40 % of its height below and fades in.
    if (area->layout())
        area->layout()->activate();
    // The row has its final size and place by now, which both the picture and the start offset
    // rely on: a row 40 high starts 16 lower. With reduced motion it only fades.
    auto* t = new SnapshotTransition(area);
    t->setBackground([] { return DS::palette().surface; });
    SnapshotTransition::Layer in;
    in.pixmap = SnapshotTransition::snapshot(m_delayRow);
    in.at = m_delayRow->pos();
    in.opacityFrom = 0;
    in.offsetFrom = DS::reduceMotion() ? QPointF() : QPointF(0, 0.4 * m_delayRow->height());
    in.durationMs = DS::motion(220);
    in.curve = QEasingCurve::OutCubic;
    t->addLayer(in);
    t->start();
}

void RequestBanner::hideDelayChoices()
{
    if (!m_delayShown)
        return;
    m_delayShown = false;
    bool focused = false;
    bool keyboard = false;
    // Focus and ring are read before anything is hidden, since hiding the row would lose them.
    for (DSButton* b : std::as_const(m_delays)) {
        focused = focused || b->hasFocus();
        keyboard = keyboard || b->showsFocusRing();
    }
    m_mainRow->show();
    if (focused)
        m_later->setFocus(keyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    m_delayRow->hide();
}

void RequestBanner::keyPressEvent(QKeyEvent* e)
{
    // Escape is used up only while the choices are open; otherwise it takes the card's usual way.
    if (e->key() == Qt::Key_Escape && m_delayShown) {
        e->accept();
        hideDelayChoices();
        return;
    }
    NoticeCard::keyPressEvent(e);
}

// ---- BottomNoticeSlot ----

BottomNoticeSlot::BottomNoticeSlot(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The parent must not be null: its resizes drive place(), and contentRect() measures against
    // it.
    parent->installEventFilter(this);
    // Controls the keyboard reaches on the page scroll into view above the card.
    DS::setFloatsOverPages(this);
    hide();
}

// Places the widget so that the visible card, not its shadow, keeps the distance from the bottom.
// In a host of 400 × 800 with an offset of 16 and content 144 high, the card is 368 wide and the
// widget 392, at x = 4 and y = 652; the widget ends at 796, the card 12 higher at 784.
QRect BottomNoticeSlot::contentRect(QWidget* content) const
{
    QWidget* host = parentWidget();
    const int cardWidth = std::max(0, std::min(NoticeCard::maxCardWidth, host->width() - 32));
    const int w = cardWidth + 2 * NoticeCard::shadow;
    // Wrapped texts make the height depend on the width, so the width is settled first.
    const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
    const int x = (host->width() - w) / 2;
    const int y = host->height() - m_bottom - h + NoticeCard::shadow;
    return QRect(x, y, w, h);
}

void BottomNoticeSlot::place()
{
    // Also true when the content was deleted elsewhere, as the QPointer then reads null.
    if (!m_content) {
        hide();
        return;
    }
    setGeometry(contentRect(m_content));
    m_content->setGeometry(rect());
    show();
    raise();
}

void BottomNoticeSlot::setBottomOffset(int offset)
{
    if (m_bottom == offset)
        return;
    m_bottom = offset;
    place();
}

void BottomNoticeSlot::finishAnimation()
{
    if (m_transition)
        m_transition->finish();
}

void BottomNoticeSlot::setContent(QWidget* content, const QString& identity)
{
    // The slot owns what it is passed, so the caller must not use the pointer after this call: a
    // duplicate is deleted at once.
    if (content && identity == m_identity && m_content) {
        delete content;
        return;
    }
    if (!content && !m_content)
        return;
    // A switch still running is ended before the new one takes its pictures.
    finishAnimation();
    QWidget* host = parentWidget();
    const bool animate = host->isVisible();
    SnapshotTransition* t = animate ? new SnapshotTransition(host) : nullptr;
    if (t)
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
    const bool reduced = DS::reduceMotion();
    QWidget* focus = QApplication::focusWidget();
    // Noted before the old card hides, because hiding it moves the focus away.
    const bool hadFocus = m_content && focus && (focus == m_content || m_content->isAncestorOf(focus));
    if (m_content) {
        QWidget* old = m_content;
        if (t) {
            SnapshotTransition::Layer out;
            // Taken while the old card is still laid out and the slot still has its old place and
            // height; place() below changes both. A slot 150 high slides 180 down.
            out.pixmap = SnapshotTransition::snapshot(old);
            out.at = pos();
            out.opacityTo = 0;
            out.offsetTo = reduced ? QPointF() : QPointF(0, 1.2 * height());
            out.durationMs = DS::motion(leaveMs);
            out.curve = QEasingCurve::InCubic;
            t->addLayer(out);
        }
        old->hide();
        // Deleted later, not now: this call may come from the card's own dismiss callback, with
        // its code still running.
        old->deleteLater();
    }
    m_content = content;
    m_identity = content ? identity : QString();
    if (content) {
        // Changing the parent hides a widget, hence the show() below. The geometry is set before
        // the picture is taken.
        content->setParent(this);
        place();
        content->show();
        if (t) {
            SnapshotTransition::Layer in;
            in.pixmap = SnapshotTransition::snapshot(content);
            in.at = pos();
            in.opacityFrom = 0;
            in.offsetFrom = reduced ? QPointF() : QPointF(0, 1.2 * height());
            in.durationMs = DS::motion(enterMs);
            in.curve = QEasingCurve::OutCubic;
            t->addLayer(in);
            // The live card shows once the switch has ended.
            setVisible(false);
            // The content may have gone by the time the switch ends, so it is checked again.
            connect(t, &SnapshotTransition::finished, this, [this] {
                if (m_content)
                    show();
            });
        }
    } else {
        hide();
    }
    if (t) {
        // Stored before the start, so that isAnimating() and finishAnimation() already know of it.
        m_transition = t;
        t->start();
    }
    // Sent last, when content() already gives the new card or null.
    if (hadFocus)
        Q_EMIT focusLeft();
}

bool BottomNoticeSlot::eventFilter(QObject* watched, QEvent* e)
{
    // The parent has its new size when this event arrives, so the slot can measure it at once.
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, e);
}
