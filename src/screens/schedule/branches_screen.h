#pragma once

// The network's branches: which one the workspace works in (a tap switches to it), each one's
// menu (hide from search or show again; close into the archive or delete for good, except for the
// home place), the archive with its restore actions, the form that opens a new branch, and the
// last failure under it.

#include "kit/latest.h"
#include "kit/overlays/ds_menu.h"
#include "screens/schedule/schedule_logic.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class AppStore;
class DSAppBar;
class DSButton;
class DSField;
class DSSectionHeader;
class DSText;
class QVBoxLayout;

namespace schedule {
class KeyedColumn;
}

class BranchesScreen final : public QWidget {
    Q_OBJECT
public:
    explicit BranchesScreen(AppStore& store, QWidget* parent = nullptr);

    // The last failure shown (empty for none).
    QString errorText() const;
    bool isAdding() const { return m_adding; }
    // Opens the menu of a branch; the open one (nullptr when closed).
    void openMenu(const QString& branchId, QWidget* anchor);
    DSMenu* menu() const { return m_menu; }
    // What a menu entry does.
    void act(const QString& branchId, schedule::BranchAction action);

public Q_SLOTS:
    // Store and state to widgets; no I/O. The name field keeps its text.
    void refresh();

private:
    QWidget* buildNewBranch();
    void renderBranches(bool ru);
    void renderArchive(bool ru);
    void renderNewBranch(bool ru);
    void setError(const QString& text);

    QCoro::Task<> change(QString branchId, schedule::BranchAction action);
    QCoro::Task<> close(QString branchId);
    QCoro::Task<> open();

    AppStore& m_store;
    bool m_adding = false;
    ui::Latest m_opening;
    QString m_error;
    QPointer<DSMenu> m_menu;

    DSAppBar* m_bar = nullptr;
    DSText* m_caption = nullptr;
    QWidget* m_branchCard = nullptr;
    schedule::KeyedColumn* m_branches = nullptr;
    QWidget* m_archive = nullptr;
    DSSectionHeader* m_archiveHeader = nullptr;
    QVBoxLayout* m_archiveHeaderSlot = nullptr;
    schedule::KeyedColumn* m_archiveCards = nullptr;
    DSButton* m_add = nullptr;
    QWidget* m_form = nullptr;
    DSField* m_name = nullptr;
    DSText* m_later = nullptr;
    DSButton* m_openButton = nullptr;
    DSText* m_errorLine = nullptr;
    bool m_archiveRussian = true;
    bool m_archiveMade = false;
};
