#pragma once

// One conversation between a place and a client. Outside work mode the viewer is the client and
// sees their whole chat with the place; in work mode the viewer speaks for the place to one
// client, matched by the digits of the client's phone (a conversation without them is read-only:
// nothing could say whom a reply goes to).
//
// Under the header (title, call, report and block) the pinned message stays in view; the list
// holds the booking card, the empty state, the day labels and the bubbles, painted by the list
// for the rows in view; the composer sends text at once (queued offline by the store), photos and,
// for a client, payment receipts. A right click or the menu key on a bubble offers pin, edit,
// copy and delete; staff decide a client's pending receipt from its bubble.
//
//     openChat(context, store, salon, booking, peerPhone, peerName);   // chats_openers.h

#include "core/booking.h"
#include "core/chat_message.h"
#include "core/ops_chats.h"
#include "core/salon.h"
#include "screens/chats/chat_bubbles.h"
#include "screens/chats/chat_logic.h"
#include "screens/chats/chats_texts.h"
#include "screens/chats/conversation_rows.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppStore;
class DSAppBar;
class DSCard;
class DSEmpty;
class DSIconButton;
class DSMessageField;
class DSText;
class SafetyMenu;

class ChatScreen : public QWidget {
    Q_OBJECT
public:
    ChatScreen(AppStore& store, Salon salon, std::optional<Booking> booking = std::nullopt,
               std::optional<QString> clientPhone = std::nullopt, std::optional<QString> clientName = std::nullopt,
               QWidget* parent = nullptr);
    ~ChatScreen() override;

    const Salon& salon() const { return m_salon; }
    // The conversation's messages, oldest first, as last rendered.
    const QList<ChatMessage>& messages() const { return m_view.messages; }
    std::optional<QString> peerPhoneOf() const { return m_peerPhone; }
    QString draftKey() const;
    // In work mode without the client's phone digits nothing can be sent.
    bool isReadOnly() const;
    bool isSending() const { return m_sending; }

    DSAppBar* appBar() const { return m_bar; }
    DSList* list() const { return m_list; }
    DSMessageField* composer() const { return m_composer; }
    DSIconButton* sendButton() const { return m_send; }
    DSIconButton* photoButton() const { return m_photo; }
    DSIconButton* receiptButton() const { return m_receipt; }
    SafetyMenu* safetyMenu() const;
    QWidget* pinnedBanner() const { return m_pinned; }
    // The list row of a message, or -1.
    int rowOf(const QString& messageId) const;

    // What a long press on a bubble does: the message's actions (none for a local message).
    void openActions(const QString& messageId);
    // The send button.
    void sendText();
    // The photo and receipt buttons.
    void attachPhoto(bool receipt);
    // A decision button of a receipt bubble.
    void decideReceipt(const QString& messageId, bool accept);

public Q_SLOTS:
    // Store → widgets; no I/O. The composer, the scroll and the focus survive; the list then goes
    // to its end.
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildPinned();
    QWidget* buildBookingCard();
    QWidget* buildComposer();
    void renderHeader();
    void renderPinned();
    void renderComposer();
    void renderList(QList<ChatMessage> messages);
    void appendMessages(const QList<ChatMessage>& added);
    void open();
    void toBottom();
    void typed(const QString& text);
    std::optional<ChatMessage> messageById(const QString& id) const;

    QCoro::Task<> runPhoto(bool receipt);
    QCoro::Task<> runActions(ChatMessage message);
    QCoro::Task<> runChange(QString messageId, MessageChange change);
    QCoro::Task<> runEdit(ChatMessage message);
    QCoro::Task<> runDecide(ChatMessage message, bool accept);

    AppStore& m_store;
    Salon m_salon;
    std::optional<Booking> m_booking;
    std::optional<QString> m_clientPhone;
    std::optional<QString> m_clientName;
    std::optional<QString> m_peerPhone;

    // The conversation as last rendered.
    chats::Conversation m_view;
    // The place's messages as last rendered (none before the first render).
    std::optional<QList<ChatMessage>> m_placeMessages;
    bool m_opened = false;
    bool m_sending = false;
    bool m_toBottomQueued = false;
    bool m_picking = false;
    bool m_restoring = false;
    bool m_renderedRussian = true;

    DSAppBar* m_bar = nullptr;
    DSIconButton* m_call = nullptr;
    SafetyMenu* m_safety = nullptr;
    QWidget* m_pinned = nullptr;
    DSText* m_pinnedText = nullptr;
    DSText* m_pinnedLabel = nullptr;
    DSIconButton* m_unpin = nullptr;
    DSList* m_list = nullptr;
    std::unique_ptr<chats::ConversationRows> m_rows;
    QWidget* m_bookingCard = nullptr;
    DSText* m_cardTitle = nullptr;
    DSText* m_cardWhen = nullptr;
    class DSBadge* m_cardBadge = nullptr;
    QWidget* m_emptyHolder = nullptr;
    chats::EmptyState m_empty{QStringLiteral("waving_hand"), &txt::chats::startTitle, &txt::chats::startText};
    DSText* m_readOnly = nullptr;
    DSIconButton* m_photo = nullptr;
    DSIconButton* m_receipt = nullptr;
    DSMessageField* m_composer = nullptr;
    DSIconButton* m_send = nullptr;
};
