#pragma once

// The rows of a conversation on its list: the day labels and the message bubbles, painted for the
// rows in view, with the photo and decision controls pooled for them. The rows read the page's
// view of the conversation and keep the bubbles' geometry (worked out once per width) and the
// row heights (estimated far from the view, exact near it).
//
//     m_rows = std::make_unique<chats::ConversationRows>(store, m_list, this, m_view, decide);
//     m_list->setDelegate(m_rows.get());
//     … the page changes m_view, then: m_rows->appended(first, n) / changed(row) / reset();

#include "core/chat_message.h"
#include "kit/list/ds_list.h"
#include "screens/chats/chat_bubbles.h"
#include "screens/chats/chat_logic.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <functional>
#include <vector>

class AppStore;

namespace chats {

// What the conversation shows, kept by its page.
struct Conversation {
    // Oldest first.
    QList<ChatMessage> messages;
    QList<ConversationItem> items;
    // The viewer speaks for the place.
    bool workMode = false;
};

class ConversationRows final : public DSListDelegate {
public:
    // A receipt bubble's decision button was pressed.
    using Decide = std::function<void(const QString& messageId, bool accept)>;

    // `context` is the page photos open over.
    ConversationRows(AppStore& store, DSList* list, QWidget* context, const Conversation& view, Decide decide);

    // The view's rows changed: `count` rows added from `first` on, one row's message changed, or
    // all of them are other rows.
    void appended(int first, int count);
    void changed(int row);
    void reset();
    // Measures the rows about to show that hold an estimate.
    void refine();
    // Places the controls of the prepared rows again (the column's width changed).
    void rebindPrepared();
    // The row of a message, or -1.
    int rowOf(const QString& messageId) const;

    int count() const override;
    int rowHeight(int row, int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    DSListFrame frame(int row) const override;
    bool paintsFocusRing(int row) const override;
    bool isFocusable(int row) const override;
    bool isActivatable(int row) const override;
    void activate(int row) override;
    QString rowId(int row) const override;
    int widgetKind(int row) const override;
    QWidget* createWidget(int kind, QWidget* parent) override;
    void bindWidget(int row, QWidget* widget) override;
    QRect widgetRect(int row, const QRect& rowRect) const override;

private:
    BubbleInput bubbleInput(int message) const;
    bool photoBroken(const ChatMessage& m) const;
    const BubbleGeometry& geometryOf(int row, int width, bool exact) const;
    int heightOf(int row, int width, bool exact) const;

    AppStore& m_store;
    DSList* m_list;
    QWidget* m_context;
    const Conversation& m_view;
    Decide m_decide;
    // Photos found not to be pictures, by message id (their rows shrink to the broken box).
    QSet<QString> m_brokenPhotos;
    struct CachedGeometry {
        int width = -1;
        bool exact = false;
        BubbleGeometry geometry;
    };
    mutable std::vector<CachedGeometry> m_geometry;
    // Mutable: the list asks for heights through const calls.
    mutable RowSizes m_sizes;
};

} // namespace chats
