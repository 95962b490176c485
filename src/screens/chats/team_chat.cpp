/*
 * Shows an organisation's team conversation and keeps it current by polling. The widget is the
 * delegate of its own list: load replaces m_messages, resets the height table and the list, then
 * refreshes and scrolls to the end, while painting and measuring both work from geometryOf. post
 * sends a text and, if that succeeds, awaits a load, so the new message is shown as the server
 * returns it. Both are coroutines that may resume after the widget is gone, so they test a
 * QPointer after a wait before they touch a member.
 */
#include "screens/chats/team_chat.h"

#include "core/app_store.h"
#include "core/clock.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_field.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/toast.h"
#include "screens/chats/chats_texts.h"
#include "screens/common/platform_errors.h"
#include "ui/launch.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollBar>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal padH = DS::Space::m;
constexpr qreal padV = DS::Space::s;
constexpr qreal radius = DS::Radius::card;
constexpr qreal widthShare = 0.78;

TextStyle nameStyle() { return T::captionBold(); }
TextStyle textStyle() { return T::callout(); }

} // namespace

TeamChat::TeamChat(AppStore& store, QString organizationId, QWidget* parent, std::chrono::milliseconds poll)
    : QWidget(parent), m_store(store), m_organizationId(std::move(organizationId))
{
    setObjectName(u"teamChat"_s);
    QVBoxLayout* column = ui::column(this);

    m_emptyHolder = new QWidget(this);
    m_emptySlot = ui::column(m_emptyHolder);
    m_emptySlot->setContentsMargins(DS::Space::pageSide, 0, DS::Space::pageSide, 0);
    // The lower stretch is twice the upper one, so what is put between them stands above the
    // middle.
    m_emptySlot->addStretch(1);
    m_emptySlot->addStretch(2);
    column->addWidget(m_emptyHolder, 1);

    m_list = new DSList(this);
    m_list->setObjectName(u"teamMessages"_s);
    m_list->setBottomPadding(DS::Space::s);
    column->addWidget(m_list, 1);
    // The bubble starts at the top of its row, so the gap to the next one is part of the row's
    // height. A bubble 50.3 high takes 51 plus the gap.
    m_sizes = std::make_unique<chats::RowSizes>(m_list, [this](int row, int width, bool exact) {
        return int(std::ceil(geometryOf(row, width, exact).bubble.height())) + chats::bubbleGap;
    });
    // m_sizes has to exist by now, because rowHeight dereferences it as soon as the list asks.
    m_list->setDelegate(this);
    // Refining can change heights and with them the scroll range, so it is queued and does not run
    // inside the bar's own signal.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        QMetaObject::invokeMethod(this, [this] { m_sizes->refine(); }, Qt::QueuedConnection);
    });

    auto* composer = new QWidget(this);
    QHBoxLayout* row = ui::row(composer, DS::Space::s);
    m_field = new DSField(QString(), 1, composer);
    m_field->setObjectName(u"teamField"_s);
    row->addWidget(m_field, 1, Qt::AlignBottom);
    m_send = new DSIconButton(u"send"_s, [this] { send(); }, composer);
    m_send->setObjectName(u"teamSend"_s);
    m_send->setFilled(true);
    m_send->setCircleSize(DS::Height::compact);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    column->addWidget(chats::columnBar(composer, DS::Space::s, DS::Space::m, this));

    // The first load after the first frame; then the poll, for as long as the view exists.
    m_timer = m_store.clock().createTimer();
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] { load(); });
    m_timer->start(poll);
    QTimer::singleShot(0, this, [this] { load(); });
    // Puts the texts and the empty state in place at once, before an answer has come.
    refresh();
}

TeamChat::~TeamChat()
{
    m_timer->stop();
    // The list is a child widget and is destroyed by the QWidget base, after this object's own
    // members. Without this line it would still hold a delegate whose messages and heights are
    // gone.
    m_list->setDelegate(nullptr);
}

void TeamChat::refresh()
{
    m_field->setLabel(txt::chats::teamMessageHint());
    m_field->lineEdit()->setAccessibleName(txt::chats::teamMessageHint());
    m_send->setTooltip(txt::chats::send());
    m_list->setAccessibleName(txt::chats::team());
    m_empty.render(m_emptySlot, 1);
    const bool empty = m_messages.isEmpty();
    // Just one of the two is visible at a time, so it gets the whole space above the composer.
    m_emptyHolder->setVisible(empty);
    m_list->setVisible(!empty);
    // The bubbles are painted, not made of widgets, so they need a repaint to follow a change of
    // look.
    m_list->viewport()->update();
}

void TeamChat::send()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty())
        return;
    // Clearing the field before the answer comes means that a second press finds it blank and
    // sends nothing twice.
    m_field->setText(QString());
    post(text);
}

// The text is taken by value, so the coroutine owns it across its waits and can put it back after
// a failure.
QCoro::Task<> TeamChat::post(QString text)
{
    const QPointer<TeamChat> self(this);
    try {
        // The call is made before its task is awaited: GCC 12 mishandles the temporaries of a
        // call inside a co_await.
        QCoro::Task<std::optional<CallError>> posting = m_store.chatOps().sendTeamMessage(m_organizationId, text);
        const std::optional<CallError> error = co_await std::move(posting);
        if (!self)
            co_return;
        if (error) {
            // What was typed since stays; the text comes back only into an empty field.
            if (m_field->text().isEmpty())
                m_field->setText(text);
            showToast(this, platformErrorTextFull(*error, isRussian), ToastKind::error);
            co_return;
        }
        co_await load();
    } catch (...) {
        ui::reportCaught("TeamChat::post");
    }
}

QCoro::Task<> TeamChat::load()
{
    const QPointer<TeamChat> self(this);
    try {
        // The poll and the reload after a post can overlap; the ticket lets take() turn down an
        // answer that a later load has overtaken.
        const quint64 ticket = m_loads.begin();
        QCoro::Task<std::optional<QList<TeamMessage>>> loading = m_store.chatOps().loadTeamMessages(m_organizationId);
        const std::optional<QList<TeamMessage>> got = co_await std::move(loading);
        // The order matters: m_loads may be touched only if the widget still exists, and a failed
        // load leaves without taking its turn.
        if (!self || !got || !m_loads.take(ticket))
            co_return;
        // An equal length passes for nothing new, which spares the reader a reset and a jump to
        // the end at each poll.
        if (got->size() == m_messages.size())
            co_return;
        m_messages = *got;
        m_sizes->reset(int(m_messages.size()));
        m_list->reset();
        refresh();
        scrollToEnd();
    } catch (...) {
        ui::reportCaught("TeamChat::load");
    }
}

void TeamChat::scrollToEnd()
{
    QScrollBar* bar = m_list->verticalScrollBar();
    bar->setValue(bar->maximum());
    // The first jump aims at a maximum that may rest on estimated heights. Once the event loop has
    // run, refining makes the last rows exact, and the second jump follows the maximum wherever
    // that moved it.
    QTimer::singleShot(0, this, [this] {
        QScrollBar* later = m_list->verticalScrollBar();
        later->setValue(later->maximum());
        m_sizes->refine();
        later->setValue(later->maximum());
    });
}

// ---- the bubbles ----

TeamChat::Geometry TeamChat::geometryOf(int row, int width, bool exact) const
{
    const TeamMessage& m = m_messages.at(row);
    // A row 400 wide allows a bubble of floor(400 × 0.78) = 312, padding included. The lower bound
    // of four paddings leaves two for the text, so the inner width stays positive in a very narrow
    // column.
    const qreal maxWidth = std::max<qreal>(4 * padH, std::floor(width * widthShare));
    const qreal inner = maxWidth - 2 * padH;
    const QSizeF text = chats::bubbleTextSize(m.text, inner, exact, textStyle().font);
    Geometry g;
    qreal contentWidth = text.width();
    qreal y = padV;
    if (!m.mine) {
        const QFontMetricsF fm(nameStyle().font);
        // A long name is capped at the inner width, so it cannot push the bubble past its limit,
        // yet a name wider than the text does widen the bubble.
        const qreal nameWidth = std::min(inner, std::ceil(fm.horizontalAdvance(m.name)));
        contentWidth = std::max(contentWidth, nameWidth);
        g.name = QRectF(padH, y, nameWidth, std::ceil(fm.height()));
        y += g.name.height() + DS::Space::xxs;
    }
    const qreal lineHeight = std::ceil(QFontMetricsF(textStyle().font).height());
    // A text that measures lower than one line, such as an empty one, still gets the height of a
    // line.
    g.text = QRectF(padH, y, text.width(), std::max(text.height(), lineHeight));
    y += g.text.height() + padV;
    const qreal bubbleWidth = contentWidth + 2 * padH;
    // Everything is laid out from x = 0 and then moved. An own bubble 150 wide in a row of 400
    // starts at 250, the others at 0.
    const qreal left = m.mine ? width - bubbleWidth : 0;
    g.bubble = QRectF(left, 0, bubbleWidth, y);
    g.name.translate(left, 0);
    g.text.translate(left, 0);
    return g;
}

int TeamChat::count() const { return int(m_messages.size()); }

int TeamChat::rowHeight(int row, int width) const { return m_sizes->rowHeight(row, width); }

void TeamChat::paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState& state) const
{
    const TeamMessage& m = m_messages.at(row);
    // Geometry is worked out anew for each paint; what is kept between paints is the heights in
    // m_sizes.
    const Geometry g = geometryOf(row, rect.width(), true);
    const QPointF origin = rect.topLeft();
    const QRectF bubble = g.bubble.translated(origin);
    QPainterPath shape;
    shape.addRoundedRect(bubble, radius, radius);
    const Palette& c = DS::palette();
    p.fillPath(shape, m.mine ? c.accentStrong : c.surface);
    if (!m.mine)
        paintTextLine(p, g.name.translated(origin), m.name, nameStyle().font, c.accent);
    p.setFont(textStyle().font);
    p.setPen(m.mine ? c.onAccent : c.ink);
    // The extra unit of width is slack against rounding, which could otherwise wrap the last word
    // of a line that fits exactly.
    p.drawText(g.text.translated(origin).adjusted(0, 0, 1, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m.text);
    if (state.focused)
        DS::paintFocusRing(p, bubble, radius);
}

QString TeamChat::accessibleText(int row) const
{
    const TeamMessage& m = m_messages.at(row);
    return (m.mine ? txt::chats::you() : m.name + u": "_s) + m.text;
}

DSListFrame TeamChat::frame(int) const { return DSListFrame::plain; }

bool TeamChat::paintsFocusRing(int) const { return true; }
