#pragma once

// The Chats tab, in both modes: one row per conversation, newest activity first, with the search,
// the unread marks and, on a right click or the menu key, hiding or deleting a conversation; a
// row opens the conversation. Outside work mode a conversation is a place the user booked with or
// wrote to; in work mode a client of the place the workspace works in. When the workplace has a
// team chat, a Clients / Team choice shows the team chat in place of the list.
//
// The list is derived from the store's state on every render (chat_logic.h); the screen keeps
// only the search text and the choice.

#include "kit/list/ds_list.h"
#include "screens/chats/chat_bubbles.h"
#include "screens/chats/chat_logic.h"
#include "screens/chats/chats_texts.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppStore;
class DSChip;
class DSChipRow;
class DSEmpty;
class DSSearchField;
class DSText;
class TeamChat;
class QVBoxLayout;

class ChatsScreen : public QWidget, private DSListDelegate {
    Q_OBJECT
public:
    explicit ChatsScreen(AppStore& store, QWidget* parent = nullptr);
    ~ChatsScreen() override;

    // The conversations shown, in order (after the last render).
    const chats::ThreadList& threads() const { return m_threads; }
    QStringList threadKeys() const;
    DSList* list() const { return m_list; }
    DSSearchField* search() const { return m_search; }
    // The team chat while the Team side is shown, else nullptr.
    TeamChat* teamChat() const { return m_teamChat; }
    bool teamOffered() const { return m_teamOffered; }
    // The Clients / Team choice.
    void chooseTeam(bool team);

    // What a long press on a row does: the dialog that hides or deletes its conversation (nothing
    // for a row without messages).
    void askToRemove(int row);

public Q_SLOTS:
    // Store → widgets; no I/O. The search text, the scroll and the focus survive.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildHeader();
    void renderTeam();
    void renderEmpty();
    QCoro::Task<> runRemove(QString key);
    const chats::Thread* threadByKey(const QString& key) const;
    QString previewOf(const chats::Thread& t) const;

    // DSListDelegate
    int count() const override;
    int rowHeight(int row, int width) const override;
    std::optional<int> uniformRowHeight(int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    int dividerIndent(int row) const override;
    bool isActivatable(int row) const override;
    void activate(int row) override;
    QString rowId(int row) const override;

    AppStore& m_store;
    QString m_query;
    bool m_team = false;
    bool m_teamOffered = false;
    QString m_organizationId;
    chats::ThreadBuilder m_builder;
    chats::ThreadList m_threads;
    QStringList m_shownKeys;

    DSText* m_title = nullptr;
    DSChipRow* m_choice = nullptr;
    DSChip* m_clientsChip = nullptr;
    DSChip* m_teamChip = nullptr;
    QWidget* m_listPage = nullptr;
    DSList* m_list = nullptr;
    DSSearchField* m_search = nullptr;
    QWidget* m_emptyHolder = nullptr;
    chats::EmptyState m_empty{QStringLiteral("forum"), &txt::chats::noThreadsTitle, &txt::chats::noThreadsText};
    QWidget* m_teamPage = nullptr;
    QVBoxLayout* m_teamSlot = nullptr;
    TeamChat* m_teamChat = nullptr;
};
