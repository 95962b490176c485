#pragma once

// The team chat of an organisation, on the Team side of the chats tab: one conversation of
// everybody who works in the business, read from the server after the first frame and every six
// seconds while the view exists (hidden too), and written there. Nothing is kept on the device.
//
// A load's answer is taken only while no later-started load has been taken, and only when its
// length differs from the list shown (an edit alone stays unseen until the count changes). A send
// clears the field at once; only a failed post gives the text back (into an empty field) with a
// toast; the reload after a good post fails silently, as the poll does.

#include "core/ops_chats.h"
#include "kit/latest.h"
#include "kit/list/ds_list.h"
#include "screens/chats/chat_bubbles.h"
#include "screens/chats/chat_logic.h"
#include "screens/chats/chats_texts.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class AppStore;
class ClockTimer;
class DSEmpty;
class DSField;
class DSIconButton;

class TeamChat : public QWidget, private DSListDelegate {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultPoll{6000};

    TeamChat(AppStore& store, QString organizationId, QWidget* parent = nullptr,
             std::chrono::milliseconds poll = defaultPoll);
    ~TeamChat() override;

    QString organizationId() const { return m_organizationId; }
    const QList<TeamMessage>& messages() const { return m_messages; }
    DSList* list() const { return m_list; }
    DSField* field() const { return m_field; }
    DSIconButton* sendButton() const { return m_send; }

    // What the send button does: the field's trimmed text goes out; a blank one does nothing.
    void send();

public Q_SLOTS:
    // Texts in the language in force; the list as loaded.
    void refresh();

private:
    QCoro::Task<> load();
    QCoro::Task<> post(QString text);
    void scrollToEnd();

    // DSListDelegate
    int count() const override;
    int rowHeight(int row, int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    DSListFrame frame(int row) const override;
    bool paintsFocusRing(int row) const override;

    struct Geometry {
        QRectF bubble;
        QRectF name;
        QRectF text;
    };
    Geometry geometryOf(int row, int width, bool exact) const;

    AppStore& m_store;
    QString m_organizationId;
    QList<TeamMessage> m_messages;
    ui::LoadOrder m_loads;
    std::unique_ptr<ClockTimer> m_timer;
    DSList* m_list;
    chats::EmptyState m_empty{QStringLiteral("groups_outlined"), &txt::chats::teamEmptyTitle, &txt::chats::teamEmptyText,
                              u"teamEmpty"_qs};
    QWidget* m_emptyHolder;
    class QVBoxLayout* m_emptySlot;
    DSField* m_field;
    DSIconButton* m_send;
    std::unique_ptr<chats::RowSizes> m_sizes;
};
