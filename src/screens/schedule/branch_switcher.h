#pragma once

// The branch the workspace works in, above the schedule's day title: the own place's name (or
// "My salon" without one), plain when the user has one branch; with two or more, in the accent
// with an arrow, and a tap lists the branches with a check mark at the current one.

#include "kit/ds_pressable.h"
#include "kit/overlays/ds_menu.h"

#include <QtCore/QPointer>

class AppStore;

class BranchSwitcher final : public DSPressable {
    Q_OBJECT
public:
    explicit BranchSwitcher(AppStore& store, QWidget* parent = nullptr);

    // Store → face; no I/O.
    void refresh();
    QString label() const { return m_label; }
    bool switches() const { return m_switches; }
    void openMenu();
    DSMenu* menu() const { return m_menu; }

    QAccessible::Role accessibleRole() const override
    {
        return m_switches ? QAccessible::ButtonMenu : QAccessible::StaticText;
    }
    QString accessibleText() const override { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    AppStore& m_store;
    QString m_label;
    bool m_switches = false;
    bool m_shown = false;
    QPointer<DSMenu> m_menu;
};
