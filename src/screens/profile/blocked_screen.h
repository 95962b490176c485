#pragma once

// "Blocked": the parties the user blocked, each with "Unblock". While one row's request runs its
// button waits, so a second tap sends nothing; a failure shows at the top until a later load or
// unblock succeeds.

#include "core/platform_records.h"
#include "kit/latest.h"

#include <QCoro/QCoroTask>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <optional>

class AppStore;
class DSAppBar;
class DSInlineError;
class EmptyState;
class QVBoxLayout;
class SkeletonRow;

class BlockedScreen : public QWidget {
    Q_OBJECT
public:
    explicit BlockedScreen(AppStore& store, QWidget* parent = nullptr);
    static void push(QWidget* context, AppStore& store);

    // The blocks of the last answer (none before the first).
    const std::optional<QList<BlockEntry>>& blocks() const { return m_blocks; }
    QString errorText() const { return m_error; }
    bool isUnblocking(const QString& id) const { return m_unblocking.contains(id); }

    QCoro::Task<> load();
    QCoro::Task<> unblock(QString id);

public Q_SLOTS:
    // State → widgets; no I/O.
    void refresh();

private:
    void renderRows();

    AppStore& m_store;
    std::optional<QList<BlockEntry>> m_blocks;
    QString m_error;
    QSet<QString> m_unblocking;
    ui::Latest m_loads;
    QList<BlockEntry> m_shownRows;
    DSAppBar* m_bar;
    DSInlineError* m_errorLine;
    SkeletonRow* m_placeholder;
    EmptyState* m_empty;
    QVBoxLayout* m_rows;
};
