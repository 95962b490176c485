/*
 * Shows the conversations as painted rows, or a team chat in their place. refresh() is the one
 * path from the store to the widgets: it settles the Clients / Team side first and, when no team
 * chat is up, rebuilds m_threads from the store, the clock and the search text. The list then asks
 * this object, its delegate, for heights, painting and spoken text, read by row index from
 * m_threads. Work that waits for a sheet or the server carries a conversation's key, because a
 * refresh in between can move rows and replace the threads.
 */
#include "screens/chats/chats_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_chats.h"
#include "core/values.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_picker.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/chats/chat_bubbles.h"
#include "screens/chats/chats_openers.h"
#include "screens/chats/chats_texts.h"
#include "screens/chats/team_chat.h"
#include "ui/launch.h"

#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int avatarSize = 50;
constexpr int rowPad = DS::Space::m;
constexpr int dotSize = 12;
constexpr int previewLines = 2;

TextStyle previewStyle() { return T::caption(); }

// A text in at most `maxLines` lines of the box's width, the last one ended in an ellipsis when
// the text goes on.
void paintLines(QPainter& p, const QRectF& box, QString text, const QFont& font, const QColor& color, int maxLines)
{
    text.replace(u'\n', u' ');
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    QList<QTextLine> lines;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Setting the width is what breaks the line, so height() and the start of the next line
        // are known only afterwards.
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.append(line);
    }
    layout.endLayout();
    p.setPen(color);
    p.setFont(font);
    for (int i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines.at(i);
        const bool last = i == lines.size() - 1;
        // The last line is drawn as it is when it reaches the end of the text. With 90 characters
        // and a second line covering 40 to 79, 40 + 40 = 80 is below 90, so it is elided.
        if (!last || line.textStart() + line.textLength() >= text.size()) {
            line.draw(&p, box.topLeft());
            continue;
        }
        // Takes all the text from the line's start, since the wrapped line alone would fit the
        // width and get no ellipsis.
        const QString rest = QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, box.width());
        paintTextLine(p, QRectF(box.left(), box.top() + line.y(), box.width(), line.height()), rest, font, color);
    }
}

} // namespace

ChatsScreen::ChatsScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"ChatsScreen"_s);
    auto* backdrop = new DSBackdrop(this);
    ui::column(this)->addWidget(backdrop);
    QVBoxLayout* column = ui::column(backdrop);
    column->addWidget(buildHeader());

    m_listPage = new QWidget(backdrop);
    QVBoxLayout* listColumn = ui::column(m_listPage);
    m_list = new DSList(m_listPage);
    m_list->setObjectName(u"threads"_s);
    m_list->setOnRefresh([this] { return m_store.sync(); });
    m_search = new DSSearchField(txt::chats::searchHint(), [this](const QString& text) {
        m_query = text;
        refresh();
    });
    m_search->setObjectName(u"chatSearch"_s);
    m_list->addHeaderBlock(m_search);
    m_emptyHolder = new QWidget;
    m_emptyHolder->setObjectName(u"chatsEmpty"_s);
    ui::column(m_emptyHolder);
    m_list->addHeaderBlock(m_emptyHolder);
    m_list->setDelegate(this);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    listColumn->addWidget(m_list);
    column->addWidget(m_listPage, 1);

    m_teamPage = new QWidget(backdrop);
    m_teamSlot = ui::column(m_teamPage);
    m_teamPage->hide();
    column->addWidget(m_teamPage, 1);
    refresh();
}

// The list is a child that ~QWidget deletes after m_threads and the delegate base are gone, so it
// must let go of this delegate first.
ChatsScreen::~ChatsScreen() { m_list->setDelegate(nullptr); }

QWidget* ChatsScreen::buildHeader()
{
    auto* header = new QWidget;
    QVBoxLayout* column = ui::column(header, DS::Space::m);
    m_title = new DSText(QString(), T::largeTitle, header);
    m_title->setAccessibleRole(QAccessible::Heading);
    column->addWidget(m_title);
    m_clientsChip = new DSChip(QString(), true, [this] { chooseTeam(false); });
    m_clientsChip->setObjectName(u"clientsChip"_s);
    m_clientsChip->setIcon(u"person_outlined"_s);
    m_teamChip = new DSChip(QString(), false, [this] { chooseTeam(true); });
    m_teamChip->setObjectName(u"teamChip"_s);
    m_teamChip->setIcon(u"groups_outlined"_s);
    auto* gap = new QWidget;
    gap->setFixedWidth(DS::Space::s);
    m_choice = new DSChipRow({m_clientsChip, gap, m_teamChip}, header);
    m_choice->setObjectName(u"chatChoice"_s);
    column->addWidget(m_choice);
    return chats::columnBar(header, DS::Space::pageTop, 0);
}

void ChatsScreen::chooseTeam(bool team)
{
    if (team == m_team)
        return;
    // Holds the wish alone: renderTeam() combines it with m_teamOffered and never clears it, so
    // the Team side comes back if the offer does.
    m_team = team;
    refresh();
}

QStringList ChatsScreen::threadKeys() const
{
    QStringList keys;
    for (const chats::Thread& t : m_threads.threads)
        keys << t.key;
    return keys;
}

void ChatsScreen::refresh()
{
    m_title->setPlain(txt::chats::title());
    m_list->setAccessibleName(txt::chats::title());
    m_clientsChip->setLabel(txt::chats::clients());
    m_teamChip->setLabel(txt::chats::team());
    m_search->setHint(txt::chats::searchHint());
    renderTeam();
    // Under the team chat m_threads and m_shownKeys stay as last rendered; switching back through
    // chooseTeam() runs refresh() and rebuilds them.
    if (m_teamChat)
        return;

    // The new threads are complete before std::exchange puts them in place, and the old ones go to
    // releaseOffLoop(). A Thread pointer taken earlier must not be used past this line.
    chats::releaseOffLoop(std::exchange(m_threads, m_builder.build(chats::threadSourceOf(m_store), m_store.clock().now(), m_query)));
    // Looks at the conversations before the search, so a query without hits leaves the field there
    // to be cleared.
    m_search->setVisible(m_threads.anyBeforeSearch);
    renderEmpty();
    const QStringList keys = threadKeys();
    // Going from keys a, b to b, a resets the list; a new message in a that leaves the order a, b
    // only repaints rows 0 to 1. An empty list that stays empty needs neither.
    if (keys != m_shownKeys) {
        m_shownKeys = keys;
        m_list->reset();
    } else if (!keys.isEmpty()) {
        // The same conversations: their previews, times and marks are painted again.
        m_list->rowsChanged(0, int(keys.size()) - 1);
    }
}

// Leaves m_teamChat set exactly while the Team side is shown, which refresh() relies on when it
// decides whether to render the list.
void ChatsScreen::renderTeam()
{
    const std::optional<QJsonObject> workplace = m_store.workMode() ? m_store.currentWorkplace() : std::nullopt;
    const QString org = m_store.currentOrganizationId();
    // Only a JSON true counts: a missing key, or a value of another type such as a string, leaves
    // the choice hidden.
    m_teamOffered = workplace && workplace->value("teamChat"_L1) == QJsonValue(true) && !org.isEmpty();
    m_choice->setVisible(m_teamOffered);
    m_clientsChip->setSelected(!m_team);
    m_teamChip->setSelected(m_team);
    const bool team = m_teamOffered && m_team;
    if (team && m_teamChat && m_organizationId != org) {
        ui::retire(m_teamChat);
        m_teamChat = nullptr;
    }
    if (team && !m_teamChat) {
        m_organizationId = org;
        m_teamChat = new TeamChat(m_store, m_organizationId, m_teamPage);
        m_teamSlot->addWidget(m_teamChat);
    } else if (!team && m_teamChat) {
        // Leaving the Team side ends its poll.
        QWidget* gone = m_teamChat;
        m_teamChat = nullptr;
        gone->hide();
        delete gone;
    }
    if (m_teamChat)
        m_teamChat->refresh();
    m_teamPage->setVisible(team);
    m_listPage->setVisible(!team);
}

void ChatsScreen::renderEmpty()
{
    m_empty.render(static_cast<QBoxLayout*>(m_emptyHolder->layout()), 0);
    m_emptyHolder->setVisible(m_threads.threads.isEmpty());
}

// The pointer leads into m_threads and lasts until the next refresh(); nullptr means the
// conversation is no longer listed.
const chats::Thread* ChatsScreen::threadByKey(const QString& key) const
{
    for (const chats::Thread& t : m_threads.threads) {
        if (t.key == key)
            return &t;
    }
    return nullptr;
}

// Takes the first there is of the last message, the booking and a fixed phrase. The viewer's own
// photo without text reads "You: Photo" in English.
QString ChatsScreen::previewOf(const chats::Thread& t) const
{
    if (const ChatMessage* last = m_threads.lastOf(t)) {
        const QString text = last->text.isEmpty() && last->photo ? txt::chats::photo() : last->text;
        return (chats::isMine(*last, m_threads.source.workMode) ? txt::chats::you() : QString()) + text;
    }
    if (const Booking* b = m_threads.bookingOf(t))
        return m_store.titleOf(*b) + u" · "_s + dateTimeText(b->startAt, isRussian);
    return txt::chats::noMessages();
}

// ---- hiding and deleting ----

void ChatsScreen::askToRemove(int row)
{
    if (row < 0 || row >= m_threads.threads.size() || !chats::canHideThread(m_threads, m_threads.threads.at(row)))
        return;
    // The task is not awaited: QCoro starts it at once and it goes on after this returns, so
    // runRemove() has to catch its own exceptions.
    runRemove(m_threads.threads.at(row).key);
}

// The screen can be deleted during each co_await, so self is tested before a member is touched,
// and the key is looked up again before a deletion starts or its error is shown.
QCoro::Task<> ChatsScreen::runRemove(QString key)
{
    const QPointer<ChatsScreen> self(this);
    try {
        const chats::Thread* thread = threadByKey(key);
        if (!thread)
            co_return;
        const QString title = chats::threadTitle(m_threads, *thread, isRussian);
        // Copied now, because thread can dangle once the sheet is open and a refresh replaces
        // m_threads.
        const QString placeId = thread->placeId;
        const std::optional<QString> phone = thread->clientPhone;
        QList<ConfirmChoice<int>> choices;
        choices.append({txt::chats::hideChat(), 1, false});
        choices.append({txt::chats::remove(), 2, true});
        const QString heading = txt::chats::deleteTitle();
        const QString text = txt::chats::deleteText(title);
        // Calls are made before their task is awaited: GCC 12 mishandles the temporaries of a call
        // inside a co_await.
        QCoro::Task<std::optional<int>> asking = showConfirmSheet<int>(this, std::move(choices), heading, text);
        const std::optional<int> chosen = co_await std::move(asking);
        if (!self || !chosen)
            co_return;
        if (*chosen == 1) {
            m_store.chatOps().hideChat(placeId, phone);
            co_return;
        }
        if (!threadByKey(key))
            co_return;
        QCoro::Task<std::optional<QString>> deleting = m_store.chatOps().deleteConversation(placeId, phone);
        const std::optional<QString> error = co_await std::move(deleting);
        if (!self || !error || !threadByKey(key))
            co_return;
        showToast(this, *error == u"offline"_s ? txt::chats::noConnection() : txt::chats::notDeleted(),
                  ToastKind::error);
    } catch (...) {
        ui::reportCaught("ChatsScreen::runRemove");
    }
}

bool ChatsScreen::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ContextMenu && (watched == m_list || watched == m_list->viewport())) {
        auto* menu = static_cast<QContextMenuEvent*>(e);
        // The menu key reaches the list itself and means the current row; a click reaches the
        // viewport and means the row under the pointer. Without a row the event takes its usual
        // way.
        const int row = watched == m_list ? m_list->currentRow() : m_list->rowAt(menu->pos());
        if (row >= 0) {
            askToRemove(row);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- the rows ----

int ChatsScreen::count() const { return int(m_threads.threads.size()); }

// The taller of avatar and text sets the height. A title 22 high and two preview lines of 17 make
// 56 before the gap, more than the 50 of the avatar. The headline font is measured for read rows
// too, so the answer fits every row.
std::optional<int> ChatsScreen::uniformRowHeight(int) const
{
    const qreal title = QFontMetricsF(T::headline().font).height();
    const qreal preview = QFontMetricsF(previewStyle().font).lineSpacing() * previewLines;
    return int(std::ceil(std::max<qreal>(avatarSize, title + DS::Space::xxs + preview))) + 2 * rowPad;
}

int ChatsScreen::rowHeight(int, int width) const { return *uniformRowHeight(width); }

void ChatsScreen::paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState&) const
{
    const chats::Thread& t = m_threads.threads.at(row);
    const Palette& c = DS::palette();
    const QString title = chats::threadTitle(m_threads, t, isRussian);
    const QRectF avatar(rect.left() + rowPad, rect.top() + rowPad, avatarSize, avatarSize);
    DSAvatar::paint(p, avatar, title, QPixmap());
    if (t.unread) {
        const QRectF dot(avatar.right() - dotSize + 1, avatar.top() - 1, dotSize, dotSize);
        p.setPen(QPen(c.surface, 2));
        p.setBrush(c.accent);
        p.drawEllipse(dot);
    }
    const qreal left = avatar.right() + rowPad;
    const qreal right = rect.right() - rowPad;
    const TextStyle titleStyle = t.unread ? T::headline() : T::callout();
    const qreal titleHeight = QFontMetricsF(T::headline().font).height();
    const QString when = chats::threadTime(m_threads, t, m_store.clock().now(), isRussian);
    const QFont timeFont = T::micro().font;
    const qreal timeWidth = when.isEmpty() ? 0 : std::ceil(QFontMetricsF(timeFont).horizontalAdvance(when));
    // The time is measured first and the title gets the rest: between 80 and 300 with a time 36
    // wide, 184 less the gap. A row too narrow gives 0, not a negative width.
    const QRectF titleBox(left, avatar.top(), std::max<qreal>(0, right - left - timeWidth - DS::Space::s), titleHeight);
    paintTextLine(p, titleBox, title, titleStyle.font, titleStyle.color);
    if (!when.isEmpty())
        paintTextLine(p, QRectF(right - timeWidth, avatar.top(), timeWidth + 1, titleHeight), when, timeFont,
                      t.unread ? c.accent : c.inkTertiary);
    const QRectF previewBox(left, titleBox.bottom() + DS::Space::xxs, std::max<qreal>(0, right - left),
                            rect.bottom() - titleBox.bottom());
    paintLines(p, previewBox, previewOf(t), previewStyle().font, previewStyle().color, previewLines);
}

// Says in words what the dot shows by colour. An unread conversation without a time reads title,
// unread mark, preview.
QString ChatsScreen::accessibleText(int row) const
{
    const chats::Thread& t = m_threads.threads.at(row);
    QStringList parts{chats::threadTitle(m_threads, t, isRussian)};
    if (t.unread)
        parts << txt::chats::unreadMark();
    const QString when = chats::threadTime(m_threads, t, m_store.clock().now(), isRussian);
    if (!when.isEmpty())
        parts << when;
    parts << previewOf(t);
    return parts.join(u", "_s);
}

// The text column, a little to the right of the avatar.
int ChatsScreen::dividerIndent(int) const { return rowPad + avatarSize + DS::Space::xxs; }

bool ChatsScreen::isActivatable(int) const { return true; }

void ChatsScreen::activate(int row)
{
    if (row < 0 || row >= m_threads.threads.size())
        return;
    const chats::Thread& t = m_threads.threads.at(row);
    const Salon salon = m_threads.salonOf(t);
    const Booking* b = m_threads.bookingOf(t);
    const std::optional<Booking> booking = b ? std::optional<Booking>(*b) : std::nullopt;
    // An absent phone or name travels as an empty string, which openChat() turns back into an
    // absent value.
    openChat(this, m_store, salon, booking, t.clientPhone.value_or(QString()), t.clientName.value_or(QString()));
}

QString ChatsScreen::rowId(int row) const { return m_threads.threads.at(row).key; }
