/*
 * Shows one conversation between a client and a salon, seen from either side depending on the
 * store's work mode. The constructor builds the widgets once with little text, and refresh() fills
 * them: it compares the salon's messages with those last rendered, picks the cheapest row update,
 * then redraws the header, pinned banner, booking card and composer from m_view. Since those parts
 * read m_view, the messages must be updated before them. User actions run as coroutines that
 * outlive the tap, so each holds a QPointer to the screen and stops if the screen was destroyed
 * during a wait.
 */
#include "screens/chats/chat_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/values.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_marks.h"
#include "kit/controls/ds_message_field.h"
#include "kit/ds.h"
#include "kit/ds_focus.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/action_sheet.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "kit/pictures/photo_picking.h"
#include "screens/chats/chats_texts.h"
#include "screens/chats/receipt_form.h"
#include "screens/common/safety_menu.h"
#include "ui/launch.h"
#include "ui/platform/platform.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int photoSide = 1280;

// A strip in the surface colour with a hairline on its edge towards the list: the pinned banner
// above it, the composer below it.
class SurfaceBar : public QWidget {
public:
    // With lineAbove set, the hairline is drawn on the top edge, otherwise on the bottom edge.
    SurfaceBar(bool lineAbove, QWidget* parent = nullptr) : QWidget(parent), m_lineAbove(lineAbove) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), DS::palette().surface);
        p.setPen(QPen(DS::palette().hairline, 0.6));
        // The 0.3 inset is half of the 0.6 pen width, so the whole stroke falls inside the widget
        // instead of being half clipped at the edge.
        const qreal y = m_lineAbove ? 0.3 : height() - 0.3;
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }

private:
    bool m_lineAbove;
};

// Whether `later` holds `earlier` unchanged at its start.
bool holdsAtStart(const QList<ChatMessage>& later, const QList<ChatMessage>& earlier)
{
    // Besides giving the answer for a shorter list, this keeps later.at(i) in range below. An
    // empty `earlier` passes both checks and counts as held.
    if (later.size() < earlier.size())
        return false;
    // Walking from the end meets a difference in the newest messages first; the result is the same
    // in either direction.
    for (qsizetype i = earlier.size() - 1; i >= 0; --i) {
        if (!(later.at(i) == earlier.at(i)))
            return false;
    }
    return true;
}

// Replaces the handler only when the button has to switch between on and off. While it stays on,
// the first closure remains installed, so `tap` must not capture values that can go stale: the
// callers here capture only `this` and read the state when tapped.
void setTap(DSIconButton* button, bool on, std::function<void()> tap)
{
    if (on != button->isInteractive())
        button->setOnTap(on ? std::move(tap) : std::function<void()>());
}

} // namespace

// The order matters: the peer's phone is worked out before anything is rendered, and the rows
// exist before the scroll bar is connected and before refresh() uses them.
ChatScreen::ChatScreen(AppStore& store, Salon salon, std::optional<Booking> booking, std::optional<QString> clientPhone,
                       std::optional<QString> clientName, QWidget* parent)
    : QWidget(parent), m_store(store), m_salon(std::move(salon)), m_booking(std::move(booking)),
      m_clientPhone(chats::phoneOrNone(clientPhone)), m_clientName(std::move(clientName))
{
    setObjectName(u"ChatScreen"_s);
    // In work mode this phone selects the client's thread, and it also goes into the draft key, so
    // it has to be set before the first refresh().
    m_peerPhone = chats::peerPhone(m_clientPhone, m_booking);
    QVBoxLayout* column = ui::column(this);
    m_bar = new DSAppBar(this);
    m_call = new DSIconButton(u"phone_outlined"_s, {}, m_bar);
    m_call->setObjectName(u"callButton"_s);
    m_call->setPlain(true);
    m_call->setCircleSize(40);
    // The number is chosen at the moment of the tap, so one handler serves both modes: the
    // client's phone in work mode, the salon's otherwise.
    m_call->setOnTap([this] {
        const QString phone = m_view.workMode ? m_peerPhone.value_or(QString()) : m_salon.phone;
        if (UrlLauncher* launcher = Platform::urlLauncher())
            launcher->open(QUrl(u"tel:+"_s + digitsOf(phone), QUrl::StrictMode));
    });
    m_bar->addAction(m_call);
    column->addWidget(m_bar);
    column->addWidget(buildPinned());

    auto* backdrop = new DSBackdrop(this);
    QVBoxLayout* inner = ui::column(backdrop);
    m_list = new DSList(backdrop);
    m_list->setObjectName(u"messages"_s);
    m_list->setBottomPadding(DS::Space::l);
    inner->addWidget(m_list);
    column->addWidget(backdrop, 1);
    // The card's labels are created only with a booking, and refresh() guards their use with the
    // same m_booking test.
    if (m_booking)
        m_list->addHeaderBlock(buildBookingCard());
    m_emptyHolder = new QWidget;
    m_emptyHolder->setObjectName(u"chatEmpty"_s);
    ui::column(m_emptyHolder);
    m_list->addHeaderBlock(m_emptyHolder);
    // The rows are later told only row numbers, so m_view has to hold the new content before any
    // call that announces a change to them.
    m_rows = std::make_unique<chats::ConversationRows>(
        m_store, m_list, this, m_view, [this](const QString& id, bool accept) { decideReceipt(id, accept); });
    m_list->setDelegate(m_rows.get());
    m_list->installEventFilter(this);
    // Both objects are watched because context menu events are handled from either one, while the
    // resize that matters is the viewport's.
    m_list->viewport()->installEventFilter(this);
    // The queued call lets the scroll bar finish its own change first, so rows are not remeasured
    // from inside its signal.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        QMetaObject::invokeMethod(this, [this] { m_rows->refine(); }, Qt::QueuedConnection);
    });

    column->addWidget(buildComposer());
    refresh();
}

// Members are destroyed before QWidget deletes its children, so m_rows dies while the list is
// still alive. Detaching it first keeps the list from holding a dangling delegate.
ChatScreen::~ChatScreen() { m_list->setDelegate(nullptr); }

// Builds the banner hidden and with no text or tap handler; renderPinned() supplies those once
// there is a pinned message, because the handler needs that message's id.
QWidget* ChatScreen::buildPinned()
{
    auto* bar = new SurfaceBar(false, this);
    m_pinned = bar;
    bar->setObjectName(u"pinnedBanner"_s);
    auto* content = new QWidget(bar);
    QHBoxLayout* row = ui::row(content, DS::Space::m);
    row->addWidget(new DSIconView(u"push_pin"_s, 20, [] { return DS::palette().accent; }, content), 0,
                   Qt::AlignVCenter);
    QVBoxLayout* texts = ui::column(0);
    m_pinnedLabel = new DSText(QString(), [] { return T::micro().withColor(DS::palette().accent); }, content);
    m_pinnedText = new DSText(QString(), [] { return T::caption().withColor(DS::palette().ink); }, content);
    m_pinnedText->setObjectName(u"pinnedText"_s);
    m_pinnedText->setMaxLines(1);
    texts->addWidget(m_pinnedLabel);
    texts->addWidget(m_pinnedText);
    row->addLayout(texts, 1);
    m_unpin = new DSIconButton(u"close"_s, {}, content);
    m_unpin->setObjectName(u"unpin"_s);
    m_unpin->setPlain(true);
    m_unpin->setCircleSize(40);
    row->addWidget(m_unpin, 0, Qt::AlignVCenter);
    ui::column(bar)->addWidget(chats::columnBar(content, DS::Space::xxs, DS::Space::xxs, bar));
    bar->hide();
    return bar;
}

// Lays out the card with blank title, time and badge. refresh() fills them each time, so a changed
// status or language shows without rebuilding the card.
QWidget* ChatScreen::buildBookingCard()
{
    auto* body = new QWidget;
    QHBoxLayout* row = ui::row(body, DS::Space::m);
    row->addWidget(new DSIconTile(u"event"_s, 40, body), 0, Qt::AlignVCenter);
    QVBoxLayout* texts = ui::column(DS::Space::xxs);
    m_cardTitle = new DSText(QString(), T::captionBold, body);
    m_cardTitle->setWordWrap(true);
    m_cardWhen = new DSText(QString(), T::caption, body);
    texts->addWidget(m_cardTitle);
    texts->addWidget(m_cardWhen);
    row->addLayout(texts, 1);
    m_cardBadge = new DSBadge(QString(), QColor(), body);
    row->addWidget(m_cardBadge, 0, Qt::AlignVCenter);
    auto* card = new DSCard(body);
    card->setObjectName(u"bookingCard"_s);
    m_bookingCard = card;
    return card;
}

// Stacks the read-only hint above the row of controls. Everything that depends on state, such as
// hints, tooltips, visibility and tap handlers, is left to renderComposer().
QWidget* ChatScreen::buildComposer()
{
    auto* bar = new SurfaceBar(true, this);
    QVBoxLayout* column = ui::column(bar);
    m_readOnly = ui::secondaryText(T::caption, bar);
    m_readOnly->setObjectName(u"readOnlyHint"_s);
    column->addWidget(chats::columnBar(m_readOnly, DS::Space::s, 0, bar));
    auto* controls = new QWidget(bar);
    QHBoxLayout* row = ui::row(controls, DS::Space::xs);
    m_photo = new DSIconButton(u"image_outlined"_s, {}, controls);
    m_photo->setObjectName(u"attachPhoto"_s);
    m_photo->setPlain(true);
    m_photo->setCircleSize(40);
    row->addWidget(m_photo, 0, Qt::AlignBottom);
    m_receipt = new DSIconButton(u"receipt_long_outlined"_s, {}, controls);
    m_receipt->setObjectName(u"attachReceipt"_s);
    m_receipt->setPlain(true);
    m_receipt->setCircleSize(40);
    row->addWidget(m_receipt, 0, Qt::AlignBottom);
    m_composer = new DSMessageField(QString(), 5, controls);
    m_composer->setObjectName(u"composer"_s);
    // This also fires when the code itself sets the text, which is why typed() has to look at
    // m_restoring.
    m_composer->setOnChanged([this](const QString& text) { typed(text); });
    row->addWidget(m_composer, 1, Qt::AlignBottom);
    m_send = new DSIconButton(u"arrow_upward"_s, {}, controls);
    m_send->setObjectName(u"sendMessage"_s);
    m_send->setFilled(true);
    m_send->setCircleSize(DS::Height::compact);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    column->addWidget(chats::columnBar(controls, DS::Space::s, DS::Space::s, bar));
    return bar;
}

// ---- rendering ----

QString ChatScreen::draftKey() const { return chats::draftKey(m_salon.id, m_peerPhone); }

// In work mode a message needs a client to go to, so a peer phone that is absent or yields no
// digits blocks writing. On the client's side the salon is the recipient and the phone does not
// matter.
bool ChatScreen::isReadOnly() const { return m_view.workMode && digitsOf(m_peerPhone.value_or(QString())).isEmpty(); }

// isHidden() reports explicit hiding, so the menu is still returned when it is merely not on
// screen because its window is not shown.
SafetyMenu* ChatScreen::safetyMenu() const { return m_safety && !m_safety->isHidden() ? m_safety : nullptr; }

// Brings the whole screen in line with the store and ends at the bottom of the list. Row work
// falls into three cases: nothing changed, messages were only added at the end, or anything else,
// which goes to renderList().
void ChatScreen::refresh()
{
    const bool workMode = m_store.workMode();
    const QList<ChatMessage> place = m_store.chats().value(m_salon.id);
    // Emptying the items and m_placeMessages makes both shortcuts below fail, and the one in
    // renderList() too, so the rows are certain to be rebuilt.
    if (m_renderedRussian != isRussian || workMode != m_view.workMode) {
        // Every bubble's words (or sides) change: the rows are laid out again.
        m_renderedRussian = isRussian;
        m_view.workMode = workMode;
        m_view.messages.clear();
        m_view.items.clear();
        m_placeMessages.reset();
    }
    // The thread is narrowed by phone only in work mode, where one salon's list can hold several
    // clients' messages.
    const std::optional<QString> phone = m_view.workMode ? m_peerPhone : std::nullopt;
    // Keeping a copy in m_placeMessages means the store's list must detach before it is modified,
    // so a buffer that is still shared proves nothing changed without comparing messages.
    if (m_placeMessages && place.isSharedWith(*m_placeMessages) && !m_view.items.isEmpty()) {
        // The same messages: the day labels and the clock are read as the rows paint.
        m_list->viewport()->update();
    } else if (m_placeMessages && !m_view.items.isEmpty() && holdsAtStart(place, *m_placeMessages)) {
        // Only the tail is filtered: with 40 messages before and 42 now, threadMessages() sees the
        // last 2. This is right as long as it judges each message without looking at the earlier
        // ones.
        appendMessages(chats::threadMessages(place.mid(m_placeMessages->size()), m_view.workMode, phone));
    } else {
        renderList(chats::threadMessages(place, m_view.workMode, phone));
    }
    // The unfiltered list is kept, since the next refresh() compares against what the store holds
    // rather than against the filtered thread.
    m_placeMessages = place;
    renderHeader();
    renderPinned();
    if (m_booking) {
        m_cardTitle->setPlain(m_store.titleOf(*m_booking));
        m_cardWhen->setPlain(dateTimeText(m_booking->startAt, isRussian));
        // A queued booking is recognised by its id and gets its own text, colour and icon in place
        // of those of its status.
        const bool queued = isQueuedBookingId(m_booking->id);
        m_cardBadge->setText(queued ? queuedBookingText(isRussian) : statusText(m_booking->status, isRussian));
        m_cardBadge->setColor(queued ? DS::orange() : statusColor(m_booking->status));
        m_cardBadge->setIcon(queued ? u"hourglass_empty"_s : statusIcon(m_booking->status));
    }
    m_empty.render(static_cast<QBoxLayout*>(m_emptyHolder->layout()), 0);
    // This follows the filtered thread, so a salon with messages from other clients still shows
    // the empty state for this one.
    m_emptyHolder->setVisible(m_view.messages.isEmpty());
    renderComposer();
    toBottom();
}

// The title goes in first because the list's accessible name is copied from it. The safety menu
// follows, and depends on sign-in and on which side is looking.
void ChatScreen::renderHeader()
{
    const std::optional<QString> name = chats::peerName(m_view.messages, m_peerPhone, m_clientName, m_booking);
    m_bar->setTitle(m_view.workMode ? chats::clientTitle(name, m_peerPhone.value_or(QString()), isRussian)
                                    : m_salon.name);
    m_list->setAccessibleName(m_bar->title());
    m_call->setTooltip(txt::chats::call());
    m_call->setIconColor(DS::palette().accent);

    std::optional<SafetyMenuSettings> settings;
    if (m_store.signedIn()) {
        if (m_view.workMode) {
            // In work mode the client is reported through a message of theirs. If they have
            // written nothing the index is negative, the settings stay empty and the menu is
            // hidden.
            const int from = chats::lastFromClient(m_view.messages);
            if (from >= 0) {
                const QString id = m_view.messages.at(from).id;
                settings = SafetyMenuSettings{{u"message"_s, id}, SafetyTarget{u"client"_s, id}, m_salon.id,
                                              txt::chats::blockClient(), std::nullopt, {}};
            }
        } else {
            settings = SafetyMenuSettings{{u"provider"_s, m_salon.id}, SafetyTarget{u"provider"_s, m_salon.id},
                                          std::nullopt, txt::chats::block(), std::nullopt, {}};
        }
    }
    // The menu is created the first time there is something to act on, then kept: later calls swap
    // its settings or hide it, so the app bar never gets a second one.
    if (settings && !m_safety) {
        m_safety = new SafetyMenu(m_store, *settings, m_bar);
        m_bar->addAction(m_safety);
    } else if (settings) {
        m_safety->setSettings(*settings);
    }
    if (m_safety)
        m_safety->setVisible(bool(settings));
}

void ChatScreen::renderPinned()
{
    const int pinned = chats::pinnedIndex(m_view.messages);
    m_pinned->setVisible(pinned >= 0);
    if (pinned < 0)
        return;
    const ChatMessage& m = m_view.messages.at(pinned);
    m_pinnedLabel->setPlain(txt::chats::pinned());
    // A pinned message without text is announced with the word for a photo, so the banner is not
    // blank.
    m_pinnedText->setPlain(m.text.isEmpty() ? txt::chats::photo() : m.text);
    m_unpin->setTooltip(txt::chats::unpin());
    // The id is copied because `m` refers into m_view.messages, which may be replaced before the
    // button is tapped.
    const QString id = m.id;
    // The handler is set on every render, not through setTap(), because the pinned message can
    // change while the button stays on. With no text and both flags false, the change means unpin.
    m_unpin->setOnTap([this, id] { runChange(id, MessageChange{std::nullopt, false, false}); });
}

// Recomputes what can be tapped after each keystroke, refresh and sending step. It must run
// whenever m_sending changes, or the attachment buttons keep their old state.
void ChatScreen::renderComposer()
{
    const bool readOnly = isReadOnly();
    m_readOnly->setPlain(txt::chats::noRecipient());
    // This toggles the label's parent so that the padding disappears with it, and depends on
    // columnBar() having wrapped the label in a widget of its own.
    m_readOnly->parentWidget()->setVisible(readOnly);
    m_composer->setHint(txt::chats::messageHint());
    m_composer->setAccessibleName(txt::chats::messageHint());
    m_composer->setEnabled(!readOnly);
    m_photo->setTooltip(txt::chats::attachPhoto());
    m_receipt->setTooltip(txt::chats::sendReceipt());
    m_send->setTooltip(txt::chats::send());
    m_receipt->setVisible(!m_view.workMode);
    // m_sending covers photos only: while one is on its way the attachment buttons are off, but
    // text can still be sent.
    const bool attach = !readOnly && !m_sending;
    setTap(m_photo, attach, [this] { attachPhoto(false); });
    setTap(m_receipt, attach && !m_view.workMode, [this] { attachPhoto(true); });
    setTap(m_send, !readOnly && !m_composer->text().trimmed().isEmpty(), [this] { sendText(); });
}

// Adds rows without touching the existing ones. Say there are 10 messages in 12 rows, and two
// arrive, the first on the last message's day and the second on the next day: row 12 is message
// 10, row 13 a day label, row 14 message 11, and the rows are told (12, 3).
void ChatScreen::appendMessages(const QList<ChatMessage>& added)
{
    if (added.isEmpty()) {
        m_list->viewport()->update();
        return;
    }
    // Rows for the new messages alone: a day label where the day changes.
    const int firstRow = int(m_view.items.size());
    for (const ChatMessage& m : added) {
        const qsizetype i = m_view.messages.size();
        // The date is compared before the new message is appended, while last() is still the
        // previous one. A day row stores the index of the first message of its day.
        if (i == 0 || m.time.date() != m_view.messages.last().time.date())
            m_view.items.append({chats::ConversationItem::Kind::day, int(i)});
        m_view.items.append({chats::ConversationItem::Kind::message, int(i)});
        m_view.messages.append(m);
    }
    m_rows->appended(firstRow, int(m_view.items.size()) - firstRow);
}

// Tries the cheaper updates before a full reset, because a change somewhere in the salon's list
// may leave this thread untouched or merely longer.
void ChatScreen::renderList(QList<ChatMessage> messages)
{
    const qsizetype old = m_view.messages.size();
    // If the thread itself is unchanged, for example when only another client's message was
    // edited, mid(old) is empty and appendMessages() just repaints.
    if (!m_view.items.isEmpty() && holdsAtStart(messages, m_view.messages)) {
        appendMessages(messages.mid(old));
        return;
    }
    bool sameIds = messages.size() == old && old > 0;
    // Equal ids and equal days at every position mean the same rows in the same order, since day
    // labels depend only on the dates. m_view.items can then stay as it is.
    for (qsizetype i = 0; sameIds && i < old; ++i)
        sameIds = messages.at(i).id == m_view.messages.at(i).id
                  && messages.at(i).time.date() == m_view.messages.at(i).time.date();
    if (sameIds) {
        // Edits, pins and decisions: only the rows of the messages that changed.
        QList<int> changed;
        for (qsizetype i = 0; i < old; ++i) {
            if (!(messages.at(i) == m_view.messages.at(i)))
                changed.append(int(i));
        }
        // The new messages go in before changed() is called, so a row that is bound again reads
        // the new content. If message 1 of three was edited, `changed` holds 1 and only its row is
        // updated.
        m_view.messages = std::move(messages);
        for (int row = 0; row < m_view.items.size(); ++row) {
            const chats::ConversationItem& item = m_view.items.at(row);
            if (item.kind == chats::ConversationItem::Kind::message && changed.contains(item.message))
                m_rows->changed(row);
        }
        return;
    }
    // Removed, inserted or reordered messages shift the indexes stored in the items, so the items
    // are rebuilt from scratch.
    m_view.messages = std::move(messages);
    m_view.items = chats::conversationItems(m_view.messages);
    m_rows->reset();
}

// Scrolls at once and again from the event loop. The flag keeps one pending pass however often
// this is called, and the timer is dropped if the screen is destroyed first.
void ChatScreen::toBottom()
{
    QScrollBar* bar = m_list->verticalScrollBar();
    bar->setValue(bar->maximum());
    if (m_toBottomQueued)
        return;
    m_toBottomQueued = true;
    // Once more after the frame, when the rows about to show are measured.
    QTimer::singleShot(0, this, [this] {
        m_toBottomQueued = false;
        QScrollBar* later = m_list->verticalScrollBar();
        later->setValue(later->maximum());
        // Measuring can change row heights and with them the scroll range, so the bar is moved
        // before it, to bring the last rows into view, and again after it.
        m_rows->refine();
        later->setValue(later->maximum());
    });
}

void ChatScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Opening waits for the event loop. Several show events may queue it more than once, and the
    // check in open() lets only the first one through.
    if (!m_opened)
        QTimer::singleShot(0, this, [this] { open(); });
}

// Does the work of the first showing: marks the salon's messages read and restores the draft.
void ChatScreen::open()
{
    if (m_opened)
        return;
    m_opened = true;
    m_store.markRead(m_salon.id);
    // Text already in the field wins over the stored draft.
    if (m_composer->text().isEmpty()) {
        const QString draft = m_store.chatDraft(draftKey());
        if (!draft.isEmpty()) {
            // Setting the text calls typed(); the flag stops it from writing the draft straight
            // back, while the send button is still updated.
            m_restoring = true;
            m_composer->setText(draft);
            m_restoring = false;
            refresh();
        }
    }
    toBottom();
}

// Saves the draft on each edit by the user, including an edit that empties the field, so deleted
// text does not come back the next time.
void ChatScreen::typed(const QString& text)
{
    if (!m_restoring)
        m_store.saveChatDraft(draftKey(), text);
    renderComposer();
    toBottom();
}

// ---- actions ----

std::optional<ChatMessage> ChatScreen::messageById(const QString& id) const
{
    for (const ChatMessage& m : m_view.messages) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

int ChatScreen::rowOf(const QString& messageId) const { return m_rows->rowOf(messageId); }

// Checks the conditions again instead of relying on the button's state. The text goes out
// untrimmed, and the field is cleared without waiting for the outcome.
void ChatScreen::sendText()
{
    const QString text = m_composer->text();
    if (isReadOnly() || text.trimmed().isEmpty())
        return;
    ChatPeer peer{m_booking, chats::peerName(m_view.messages, m_peerPhone, m_clientName, m_booking), m_peerPhone};
    m_store.chatOps().sendMessage(m_salon, text, std::move(peer));
    // The draft has to be cleared explicitly, because m_restoring keeps typed() from saving while
    // the field is emptied below.
    m_store.saveChatDraft(draftKey(), QString());
    m_restoring = true;
    m_composer->setText(QString());
    m_restoring = false;
    // The send button turns off with the text: the keyboard goes back to the field.
    const bool fromButton = m_send->hasFocus();
    refresh();
    if (fromButton)
        DS::giveFocus(m_composer->editor());
}

// A QCoro task starts running at once, so m_picking is set before this returns and a second tap
// cannot open another picker.
void ChatScreen::attachPhoto(bool receipt)
{
    if (!m_sending && !m_picking && !isReadOnly())
        runPhoto(receipt);
}

// Runs in two stages: m_picking covers choosing the photo and filling in the receipt form,
// m_sending covers the upload. Each must be cleared on every path where the screen survives, or
// attaching stays blocked.
QCoro::Task<> ChatScreen::runPhoto(bool receipt)
{
    const QPointer<ChatScreen> self(this);
    m_picking = true;
    try {
        // Every awaited call is made first and its task awaited after: GCC 12 mishandles the
        // temporaries of a call inside a co_await.
        QCoro::Task<QStringList> picking = pickPhotos(1, photoSide);
        const QStringList picked = co_await std::move(picking);
        if (!self)
            co_return;
        std::optional<QJsonObject> form;
        // The form is asked for only once a photo has been picked. For a plain photo `form` stays
        // empty and is passed on like that.
        if (!picked.isEmpty() && receipt) {
            const auto& account = m_store.account();
            const QList<Booking> visits =
                chats::offeredVisits(m_store.bookings(), m_salon.id, account ? std::optional<QString>(account->phone)
                                                                              : std::nullopt,
                                     m_store.clock().now());
            // The title callback captures the store rather than the screen, so it does not depend
            // on the screen being alive.
            AppStore* store = &m_store;
            QCoro::Task<std::optional<QJsonObject>> asking =
                askReceipt(this, visits, [store](const Booking& b) { return store->titleOf(b); });
            form = co_await std::move(asking);
            if (!self)
                co_return;
        }
        m_picking = false;
        // Nothing is sent if the picker gave no photo, if the receipt form was dismissed, or if
        // another photo is already being sent.
        if (picked.isEmpty() || (receipt && !form) || m_sending)
            co_return;
        m_sending = true;
        renderComposer();
        ChatPeer peer{m_booking, chats::peerName(m_view.messages, m_peerPhone, m_clientName, m_booking), m_peerPhone};
        QCoro::Task<bool> sending = m_store.chatOps().sendPhoto(m_salon, picked.first(), std::move(peer), form);
        const bool sent = co_await std::move(sending);
        if (!self)
            co_return;
        m_sending = false;
        renderComposer();
        if (!sent)
            showToast(this, txt::chats::photoNotSent(), ToastKind::error);
    } catch (...) {
        // The exception may come from either stage, so both flags are cleared and the buttons come
        // back on.
        if (self) {
            m_picking = false;
            m_sending = false;
            renderComposer();
        }
    }
}

// Looks the message up afresh, so an id that has left the thread does nothing. Local messages have
// no actions.
void ChatScreen::openActions(const QString& messageId)
{
    const std::optional<ChatMessage> m = messageById(messageId);
    if (m && !chats::isLocal(*m))
        runActions(*m);
}

// Takes the message by value because the coroutine outlives the caller, and the list may be
// replaced while the sheet is open.
QCoro::Task<> ChatScreen::runActions(ChatMessage message)
{
    const QPointer<ChatScreen> self(this);
    try {
        // This is decided when the sheet opens, so the time allowed for a change can run out
        // before the user chooses; runChange() reports that case.
        const bool changeable = chats::canChange(message, m_view.workMode, m_store.clock().now());
        const bool hasText = !message.text.isEmpty();
        QList<ActionSheetEntry> entries;
        // `keys` runs parallel to `entries`, so every entry needs its key at the same position. A
        // text that can no longer be changed gives pin and copy, and choosing index 1 copies; one
        // that can be changed gives pin, edit, copy and delete.
        QStringList keys;
        if (message.pinnedAt)
            entries.append({u"push_pin"_s, txt::chats::unpin(), false, u"action_pin"_s});
        else
            entries.append({u"push_pin_outlined"_s, txt::chats::pin(), false, u"action_pin"_s});
        keys << u"pin"_s;
        if (changeable && hasText) {
            entries.append({u"edit"_s, txt::chats::edit(), false, u"action_edit"_s});
            keys << u"edit"_s;
        }
        if (hasText) {
            entries.append({u"content_copy"_s, txt::chats::copy(), false, u"action_copy"_s});
            keys << u"copy"_s;
        }
        if (changeable) {
            entries.append({u"delete_outlined"_s, txt::chats::remove(), true, u"action_delete"_s});
            keys << u"delete"_s;
        }
        QCoro::Task<std::optional<int>> choosing = showActionSheet(this, entries);
        const std::optional<int> chosen = co_await std::move(choosing);
        if (!self || !chosen)
            co_return;
        const QString key = keys.at(*chosen);
        if (key == u"copy"_s) {
            QGuiApplication::clipboard()->setText(message.text);
            co_return;
        }
        // Only the chosen branch creates its coroutine, which matters because QCoro tasks start
        // immediately. In MessageChange the first flag removes and the second is the wanted pin
        // state, so `!message.pinnedAt` toggles it.
        QCoro::Task<> next = key == u"edit"_s ? runEdit(message)
                             : key == u"delete"_s
                                 ? runChange(message.id, MessageChange{std::nullopt, true, false})
                                 : runChange(message.id, MessageChange{std::nullopt, false, !message.pinnedAt});
        co_await std::move(next);
    } catch (...) {
        ui::reportCaught("ChatScreen::runActions");
    }
}

QCoro::Task<> ChatScreen::runEdit(ChatMessage message)
{
    const QPointer<ChatScreen> self(this);
    // The text is shared between the sheet's field and this coroutine, so it can still be read
    // after the field is gone.
    auto typed = std::make_shared<QString>(message.text);
    SheetBody body = [typed](QWidget* sheet, std::function<void()>) -> QWidget* {
        auto* field = new DSField(QString(), 5, sheet);
        field->setObjectName(u"editMessage"_s);
        field->setText(*typed);
        field->textEdit()->setAccessibleName(txt::chats::editTitle());
        field->setAutofocus(true);
        field->setOnChanged([typed](const QString& text) { *typed = text; });
        return field;
    };
    QList<ConfirmChoice<bool>> choices;
    choices.append({txt::chats::save(), true, false});
    QCoro::Task<std::optional<bool>> asking =
        showConfirmSheet<bool>(this, std::move(choices), txt::chats::editTitle(), QString(), body);
    const std::optional<bool> save = co_await std::move(asking);
    if (!self || !save.value_or(false))
        co_return;
    const QString text = typed->trimmed();
    // Empty text is not taken as a deletion, and an edit that trims back to the old text is
    // dropped: "Hi " for "Hi" sends nothing.
    if (text.isEmpty() || text == message.text)
        co_return;
    QCoro::Task<> changing = runChange(message.id, MessageChange{text, false, false});
    co_await std::move(changing);
}

// The common end of edits, pins and deletions. An empty result means success; otherwise it holds
// an error code, and one code has a message of its own.
QCoro::Task<> ChatScreen::runChange(QString messageId, MessageChange change)
{
    const QPointer<ChatScreen> self(this);
    try {
        // A change that carries text counts as an edit even if the remove flag is set. Only
        // deletions get a success toast; edits and pins succeed silently.
        const bool removing = !change.text && change.remove;
        QCoro::Task<std::optional<QString>> changing = m_store.chatOps().changeMessage(m_salon.id, messageId, change);
        const std::optional<QString> result = co_await std::move(changing);
        if (!self)
            co_return;
        if (result == u"edit_window_passed"_s)
            showToast(this, txt::chats::editWindowPassed(), ToastKind::error);
        else if (result)
            showToast(this, txt::chats::couldNotDo(), ToastKind::error);
        else if (removing)
            showToast(this, txt::chats::messageDeleted(), ToastKind::success);
    } catch (...) {
        ui::reportCaught("ChatScreen::runChange");
    }
}

// Checks against the current messages, because the receipt may have been decided since the row
// with the buttons was drawn.
void ChatScreen::decideReceipt(const QString& messageId, bool accept)
{
    if (const std::optional<ChatMessage> m = messageById(messageId); m && chats::canDecide(*m, m_view.workMode))
        runDecide(*m, accept);
}

QCoro::Task<> ChatScreen::runDecide(ChatMessage message, bool accept)
{
    const QPointer<ChatScreen> self(this);
    try {
        // Accepting starts from a suggested amount, rejecting from an empty reason. The pointer is
        // shared with the field, as in runEdit().
        auto typed = std::make_shared<QString>(accept ? chats::acceptPrefill(message) : QString());
        SheetBody body = [typed, accept](QWidget* sheet, std::function<void()>) -> QWidget* {
            auto* field = new DSField(accept ? txt::chats::amountLabel() : txt::chats::reasonLabel(), 1, sheet);
            field->setObjectName(accept ? u"acceptAmount"_s : u"rejectReason"_s);
            field->setText(*typed);
            if (accept)
                field->setKeyboardType(Qt::ImhDigitsOnly);
            field->setAutofocus(true);
            field->setOnChanged([typed](const QString& text) { *typed = text; });
            return field;
        };
        QList<ConfirmChoice<bool>> choices;
        choices.append({accept ? txt::chats::accept() : txt::chats::send(), true, false});
        const QString title = accept ? txt::chats::acceptPrepayment() : txt::chats::rejectTitle();
        const QString text = accept ? txt::chats::acceptText() : txt::chats::rejectText();
        QCoro::Task<std::optional<bool>> asking = showConfirmSheet<bool>(this, std::move(choices), title, text, body);
        const std::optional<bool> sure = co_await std::move(asking);
        if (!self || !sure.value_or(false))
            co_return;
        ReceiptDecision decision;
        decision.accept = accept;
        if (accept) {
            decision.amount = chats::acceptAmount(*typed);
            // The sheet has already closed by now, so without a usable amount the decision is
            // abandoned with a toast and nothing is sent. A rejection has no such check and may go
            // out with an empty note.
            if (!decision.amount) {
                showToast(this, txt::chats::enterAmount(), ToastKind::error);
                co_return;
            }
        } else {
            decision.note = typed->trimmed();
        }
        QCoro::Task<bool> deciding = m_store.chatOps().decideReceipt(m_salon.id, message.id, decision);
        const bool saved = co_await std::move(deciding);
        if (!self)
            co_return;
        if (!saved)
            showToast(this, txt::chats::notSaved(), ToastKind::error);
        else
            showToast(this, accept ? txt::chats::accepted() : txt::chats::sentToClient(), ToastKind::success);
    } catch (...) {
        ui::reportCaught("ChatScreen::runDecide");
    }
}

bool ChatScreen::eventFilter(QObject* watched, QEvent* e)
{
    // The work is queued so that the list finishes its own handling of the resize first; the event
    // itself is passed on.
    if (e->type() == QEvent::Resize && watched == m_list->viewport()) {
        // The bubbles' controls were placed for the old width.
        QMetaObject::invokeMethod(this, [this] { m_rows->rebindPrepared(); }, Qt::QueuedConnection);
    }
    if (e->type() == QEvent::ContextMenu && (watched == m_list || watched == m_list->viewport())) {
        auto* menu = static_cast<QContextMenuEvent*>(e);
        // A keyboard request has no meaningful pointer position, and one delivered to the list is
        // not in viewport coordinates, so both use the current row. Only a pointer event on the
        // viewport is looked up by position.
        const int row = menu->reason() == QContextMenuEvent::Keyboard || watched == m_list
                            ? m_list->currentRow()
                            : m_list->rowAt(menu->pos());
        // No row, or a day label, falls through to the default handling. For a message row the
        // event is consumed, even when openActions() finds nothing to offer.
        if (row >= 0 && row < m_view.items.size()
            && m_view.items.at(row).kind == chats::ConversationItem::Kind::message) {
            openActions(m_view.messages.at(m_view.items.at(row).message).id);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
