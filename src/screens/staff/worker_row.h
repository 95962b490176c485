#pragma once

// One staff member's row of the team list: the avatar, the name (in the accent colour when the
// member's page can be opened), the phone or the role, the services, the reviews and works, the
// work-photos and move links, and on the right what the viewer may do: message and call, the role
// and More menus, or the role alone. The list lends it to the rows in view and binds it again as
// it moves to another member; it keeps no member of its own beyond the one bound.

#include "core/salon.h"
#include "kit/overlays/ds_menu.h"
#include "screens/staff/team_logic.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DSAvatar;
class DSBadge;
class DSChip;
class DSIconButton;
class DSText;
class TextAction;

// What a row shows of its member.
struct WorkerRowData {
    Worker worker;
    team::RowForm form;
    // The phone or the role.
    QString second;
    QString services;
    QString stats;
    // The member's page can be opened (its place is known).
    bool opens = false;
    qsizetype photos = 0;
    QList<Salon> moveTargets;
};

class WorkerRow : public QWidget {
    Q_OBJECT
public:
    // What the row's controls ask for, by the member's id.
    struct Actions {
        std::function<void(QString workerId, SalonRole role)> role;
        std::function<void(QString workerId, QString branchId)> move;
        std::function<void(QString workerId)> remove;
        std::function<void(QString workerId)> toggleAccess;
        std::function<void(QString workerId)> photos;
        std::function<void(QString workerId, bool call)> contact;
    };

    explicit WorkerRow(Actions actions, QWidget* parent = nullptr);

    void bind(const WorkerRowData& data);
    const WorkerRowData& data() const { return m_data; }
    // The row's height for what it shows (the same at any width: its lines do not wrap).
    static int heightFor(const WorkerRowData& data);

    void openRoleMenu();
    void openMoreMenu();
    void openMoveMenu();
    // The menu open now, else nullptr.
    DSMenu* menu() const { return m_menu; }

    DSText* nameLabel() const { return m_name; }
    DSText* secondLine() const { return m_second; }
    TextAction* photosLink() const { return m_photosLink; }
    TextAction* moveLink() const { return m_moveLink; }
    DSIconButton* messageButton() const { return m_message; }
    DSIconButton* callButton() const { return m_call; }
    DSChip* roleButton() const { return m_roleButton; }
    DSIconButton* moreButton() const { return m_more; }
    DSBadge* roleBadge() const { return m_badge; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();
    void popup(DSMenu* menu);

    Actions m_actions;
    WorkerRowData m_data;
    DSAvatar* m_avatar;
    DSText* m_name;
    DSText* m_second;
    DSText* m_services;
    DSText* m_stats;
    TextAction* m_photosLink;
    TextAction* m_moveLink;
    DSIconButton* m_message;
    DSIconButton* m_call;
    DSChip* m_roleButton;
    DSIconButton* m_more;
    DSBadge* m_badge;
    QPointer<DSMenu> m_menu;
};
