/*
 * Lists blocked parties and lifts blocks, keeping state apart from widgets. load() and unblock()
 * are coroutines that change m_blocks, m_error and m_unblocking, then call refresh(), which copies
 * that state into the widgets and ends in renderRows(). A successful unblock() runs load() itself,
 * so the list comes from the server's answer and is not edited locally.
 */
#include "screens/profile/blocked_screen.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "kit/controls/ds_skeleton.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/navigator.h"
#include "screens/common/platform_errors.h"
#include "screens/profile/account_page.h"
#include "screens/profile/profile_rows.h"
#include "screens/profile/profile_texts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

BlockedScreen::BlockedScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"BlockedScreen"_s);
    m_placeholder = new SkeletonRow;
    const AccountFrame frame = accountFrame(this, m_placeholder, [this] { load(); });
    m_bar = frame.bar;
    m_errorLine = frame.error;
    // A plain list across the whole width.
    frame.page->setMaxWidth(QWIDGETSIZE_MAX);
    m_empty = new EmptyState(u"block"_s);
    frame.page->addBlock(m_empty);
    auto* rows = new QWidget;
    m_rows = ui::column(rows, DS::Space::s);
    frame.page->addBlock(rows);
    refresh();
}

void BlockedScreen::push(QWidget* context, AppStore& store)
{
    pushAccountPage<BlockedScreen>(context, store, {});
}

void BlockedScreen::refresh()
{
    m_bar->setTitle(t::blocked());
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    // The skeleton stands in only until the first answer. A failed first load hides it too,
    // leaving the error line alone, and m_empty needs an answer that holds no entries.
    m_placeholder->setVisible(!m_blocks && m_error.isEmpty());
    const bool empty = m_blocks && m_blocks->isEmpty();
    if (empty)
        m_empty->setTexts(t::nobodyBlocked(), t::blockHint());
    m_empty->setVisible(empty);
    renderRows();
}

void BlockedScreen::renderRows()
{
    const QList<BlockEntry> shown = m_blocks.value_or(QList<BlockEntry>());
    // Rows are rebuilt only when the entries differ, so a refresh during a request keeps the
    // existing widgets. Before the first answer both lists are empty and nothing is built.
    if (shown != m_shownRows) {
        m_shownRows = shown;
        ui::clearLayout(m_rows);
        auto* group = new DSGroup;
        group->setVisible(!shown.isEmpty());
        m_rows->addWidget(group);
        for (const BlockEntry& b : shown) {
            const QString id = b.id;
            auto* action = new TextAction(QString(), [this, id] { unblock(id); });
            action->setObjectName(u"unblock_"_s + id);
            auto* row = new DSRow(u"block"_s, b.title, QString(), action);
            row->setObjectName(u"block_"_s + id);
            group->addRow(row);
        }
    }
    // Labels and the active state are set on each refresh, outside the rebuild, because the
    // language or m_unblocking can change while the entries stay equal. Buttons are found by the
    // object name given above.
    for (int i = 0; i < m_shownRows.size(); ++i) {
        auto* action = findChild<TextAction*>(u"unblock_"_s + m_shownRows.at(i).id);
        if (!action)
            continue;
        action->setLabel(t::unblock());
        action->setActive(!m_unblocking.contains(m_shownRows.at(i).id));
    }
}

QCoro::Task<> BlockedScreen::load()
{
    const QPointer<BlockedScreen> self(this);
    const quint64 ticket = m_loads.begin();
    const CallResult<QList<BlockEntry>> reply = co_await m_store.accountOps().blocks();
    // The screen may be destroyed during the await, so self is tested before any member is
    // touched. An answer whose ticket m_loads does not accept is dropped.
    if (!self || !m_loads.end(ticket))
        co_return;
    if (reply.ok()) {
        m_blocks = *reply.value;
        m_error.clear();
    } else {
        // m_blocks is left as it was, so a failed reload keeps the earlier rows under the error.
        m_error = platformErrorTextFull(reply.error, isRussian);
    }
    refresh();
}

// The id is taken by value because the coroutine outlives the tap, and load() may rebuild the row
// whose handler held it.
QCoro::Task<> BlockedScreen::unblock(QString id)
{
    if (m_unblocking.contains(id))
        co_return;
    const QPointer<BlockedScreen> self(this);
    m_unblocking.insert(id);
    refresh();
    const std::optional<CallError> error = co_await m_store.accountOps().unblock(id);
    if (!self)
        co_return;
    if (error) {
        m_error = platformErrorTextFull(*error, isRussian);
    } else {
        co_await load();
        if (!self)
            co_return;
        // What the block hid comes back with the next state.
        co_await m_store.sync();
        if (!self)
            co_return;
    }
    // The id stays in the set through the reload and the sync. With A and B listed, unblocking A
    // disables only A's button; after a failure this removal enables it again.
    m_unblocking.remove(id);
    refresh();
}
