#pragma once

// The workspace's team: the invitation caption, the roles-and-access card, the staff of the place
// (or of every branch, section by section, for a director of a network) on a virtualised list,
// the add-staff button and the roles caption. Rows offer what the viewer may do with each member:
// message and call, change the role, move to another branch, block or restore the access, remove.
// A tap on a member opens the member's page.
//
//     auto* w = new TeamScreen(store);   // refresh() on staff, rights and catalogue changes

#include "kit/list/ds_list.h"
#include "kit/memo.h"
#include "screens/staff/team_logic.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppStore;
class DSAppBar;
class DSButton;
class DSEmpty;
class DSText;
class WorkerRow;
struct WorkerRowData;

class TeamScreen : public QWidget, private DSListDelegate {
    Q_OBJECT
public:
    explicit TeamScreen(AppStore& store, QWidget* parent = nullptr);
    ~TeamScreen() override;

    DSAppBar* appBar() const { return m_bar; }
    DSList* list() const { return m_list; }
    const team::View& view() const { return m_view; }
    // The row of a member while it is in view, else nullptr.
    WorkerRow* rowOf(const QString& workerId) const;
    // How many list renders made a new layout (for benchmarks: an unchanged store makes none).
    int resets() const { return m_resets; }

    // What the rows' controls do.
    void openMaster(const QString& workerId);
    void openPhotos(const QString& workerId);
    void contact(const QString& workerId, bool call);
    void changeRole(const QString& workerId, SalonRole role);
    void move(const QString& workerId, const QString& branchId);
    void remove(const QString& workerId);
    void toggleAccess(const QString& workerId);
    void addStaff();

public Q_SLOTS:
    // Store → widgets; no I/O. The rows in view keep their widgets.
    void refresh();

private:
    QWidget* buildRolesCard();
    void renderTexts(const team::View& view);
    team::Inputs inputs() const;
    std::optional<Worker> workerById(const QString& id) const;
    WorkerRowData rowData(const Worker& worker) const;
    std::optional<Salon> placeOf(const Worker& worker) const;
    QCoro::Task<> runRole(QString workerId, SalonRole role);
    QCoro::Task<> runMove(QString workerId, QString branchId);
    QCoro::Task<> runRemove(QString workerId);
    QCoro::Task<> runToggle(QString workerId);

    // DSListDelegate
    int count() const override;
    int rowHeight(int row, int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    DSListFrame frame(int row) const override;
    int dividerIndent(int row) const override;
    bool isFocusable(int row) const override;
    bool isActivatable(int row) const override;
    void activate(int row) override;
    QString rowId(int row) const override;
    int widgetKind(int row) const override;
    QWidget* createWidget(int kind, QWidget* parent) override;
    void bindWidget(int row, QWidget* widget) override;
    QRect widgetRect(int row, const QRect& rowRect) const override;

    AppStore& m_store;
    team::View m_view;
    team::Viewer m_viewer;
    QHash<QString, team::Stars> m_stars;
    QList<Review> m_starsFrom;
    bool m_russian = true;
    bool m_dark = false;
    int m_resets = 0;
    // Members with an action under way: a second one waits for the first.
    QSet<QString> m_busy;

    DSAppBar* m_bar = nullptr;
    DSList* m_list = nullptr;
    DSText* m_inviteCaption = nullptr;
    QWidget* m_rolesCard = nullptr;
    class DSRow* m_rolesRow = nullptr;
    QWidget* m_empty = nullptr;
    // The language the empty state was made in.
    ui::Memo<bool> m_emptyShown;
};
