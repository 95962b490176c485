#pragma once

// The shell of the open work area: the pages the user may reach, above a floating tab bar on
// narrow windows or beside a side navigation on windows at least 900 wide. Pages stay alive while
// the user moves between them; the bottom slot shows the new-requests banner or the front notice.

#include "kit/ds_accessible.h"
#include "ui/shell/root_key.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class AppStore;
class BottomNoticeSlot;
class DSAvatar;
class DSIconView;
class DSText;
class DSPressable;
#include "ui/shell/transition.h"
class UlvoApp;
class QVBoxLayout;

// One entry of the side navigation or the tab bar, as shown.
struct ShellEntry {
    QString id;
    QString icon;
    QString label;
    int badge = 0;
    bool secondary = false;
};

class SideNav : public QWidget {
    Q_OBJECT
public:
    explicit SideNav(std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);

    void setEntries(const QList<ShellEntry>& entries, const QString& selectedId);
    void setHeader(const QString& title, const QString& subtitle);
    void setGroupHeader(const QString& header);
    // A state too large to read says so in place of the offline words.
    void setFooter(const QString& name, bool offline, bool stateTooLarge = false);

    QString selectedId() const { return m_selected; }
    // The rows in order (for tests and screen readers).
    QList<class SideRow*> rows() const { return m_rows; }
    // What screen readers read for each row.
    QStringList rowTexts() const;
    bool offlineShown() const;
    QString offlineText() const;
    QString groupHeader() const;
    // The group screen readers find the rows in.
    QWidget* rowGroup() const;

    static constexpr int navWidth = 240;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::function<void(const QString&)> m_onSelect;
    QString m_selected;
    QStringList m_ids;
    DSText* m_title;
    DSText* m_subtitle;
    QVBoxLayout* m_list;
    DSText* m_group;
    QList<SideRow*> m_rows;
    DSAvatar* m_avatar;
    DSText* m_name;
    QWidget* m_offline;
    DSText* m_offlineText;
};

// The tab bar of narrow windows: one focusable tab per destination (Enter or Space opens it, the
// arrow keys move between tabs), in a named group for screen readers.
class FloatingTabBar : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    explicit FloatingTabBar(std::function<void(int)> onSelect, QWidget* parent = nullptr);

    void setDestinations(const QList<ShellEntry>& destinations, int selected);
    int selectedIndex() const { return m_selected; }
    const QList<ShellEntry>& destinations() const { return m_entries; }
    // The area a destination takes, for taps.
    QRect destinationRect(int index) const;
    // The tab widgets, one per destination.
    QList<DSPressable*> tabs() const { return m_tabs; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleText() const override;

    static constexpr int barHeight = 64;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeTabs();

    std::function<void(int)> m_onSelect;
    QList<ShellEntry> m_entries;
    QList<DSPressable*> m_tabs;
    int m_selected = 0;
};

class RootTabs : public QWidget {
    Q_OBJECT
public:
    explicit RootTabs(UlvoApp& app, QWidget* parent = nullptr);
    ~RootTabs() override;

    bool isWide() const { return isWideLayout(width()); }
    // The section shown now and the page widget of a section (nullptr before its first showing).
    QString currentId() const { return m_shownId; }
    QWidget* pageOf(const QString& id) const { return m_pages.value(id); }
    int rememberedTab() const { return m_tab[m_work]; }
    QString rememberedSection() const { return m_section[m_work]; }

    SideNav* sideNav() const { return m_side; }
    FloatingTabBar* tabBar() const { return m_tabBar; }
    BottomNoticeSlot* slot() const { return m_slot; }
    bool isAnimating() const;
    void finishAnimations();

    void selectTab(int index);
    void selectSection(const QString& id);
    // The request banner's Show: requests seen, then the schedule.
    void showRequests();

public Q_SLOTS:
    void refresh();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Motion { none, slide, fade };
    // A linked place the store knows opens after this frame, above whatever page is on top, once
    // the shell has been shown and no sheet covers the window; the link stays pending until then.
    void openLinkedSalon();
    void openLinkNow();
    void afterFirstFrame();
    void showPage(const QString& id, Motion motion, bool forwards);
    QWidget* ensurePage(const QString& id);
    void layoutParts();
    QRect contentRect() const;
    // Where the floating tab bar starts, 8 above the bottom.
    static constexpr int tabBarGap = 8;
    int tabBarTop() const;
    void updateSlot();
    // Keyboard focus to the page shown (its first control), once the card that held it has gone.
    void focusPage();

    UlvoApp& m_app;
    bool m_work;
    int m_tab[2] = {0, 0};
    QString m_section[2];
    QHash<QString, QWidget*> m_pages;
    QString m_shownId;
    int m_shownIndex = 0;
    bool m_wasWide = false;
    bool m_started = false;
    bool m_linkQueued = false;
    // The sheet a linked place waits for.
    QPointer<QWidget> m_linkBlocker;
    SideNav* m_side;
    QWidget* m_divider;
    FloatingTabBar* m_tabBar;
    BottomNoticeSlot* m_slot;
    QPointer<SnapshotTransition> m_pageTransition;
    QPointer<QObject> m_companion;
};
