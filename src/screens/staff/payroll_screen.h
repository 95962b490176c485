#pragma once

// One calendar month of pay: the month row (never a future month), the revenue, pay and left
// tiles, a card per master with their visits, revenue, terms and what is paid or still to pay
// (painted by a virtualised list), and the caption. Tapping a card opens that master's payout for
// the month. Pulling down synchronises.
//
//     auto* w = new PayrollScreen(store);   // refresh() on bookings, staff, payroll and rights

#include "core/payroll.h"
#include "kit/list/ds_list.h"
#include "kit/memo.h"
#include "screens/staff/payroll_logic.h"

#include <QtCore/QDate>
#include <QtWidgets/QWidget>

#include <memory>
#include <unordered_map>

class AppStore;
class DSAppBar;
class DSIconButton;
class DSText;
class PictureLink;
class StatTile;

class PayrollScreen : public QWidget, private DSListDelegate {
    Q_OBJECT
public:
    explicit PayrollScreen(AppStore& store, QWidget* parent = nullptr);
    ~PayrollScreen() override;

    QDate month() const { return m_month; }
    void previousMonth();
    void nextMonth();
    bool hasNextMonth() const;
    const QList<PayrollLine>& lines() const { return m_lines; }
    const payroll::Totals& totals() const { return m_totals; }
    // The page shows only the user's own pay (limited to own bookings, or no payroll right).
    bool ownOnly() const;
    DSAppBar* appBar() const { return m_bar; }
    DSList* list() const { return m_list; }
    StatTile* tile(int index) const { return m_tiles[index]; }
    void openLine(int index);

public Q_SLOTS:
    // Store → widgets; no I/O.
    void refresh();

private:
    QWidget* buildMonthRow();
    QWidget* buildTiles();
    QPixmap avatarOf(const Worker& worker, int size) const;

    // DSListDelegate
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

    AppStore& m_store;
    QDate m_month;
    QList<PayrollLine> m_lines;
    payroll::Totals m_totals;
    QString m_placeName;
    bool m_russian = true;
    // The avatars of the cards painted so far, by picture text.
    mutable std::unordered_map<QString, std::unique_ptr<PictureLink>> m_avatars;

    DSAppBar* m_bar = nullptr;
    DSList* m_list = nullptr;
    DSIconButton* m_previous = nullptr;
    DSText* m_monthTitle = nullptr;
    DSIconButton* m_next = nullptr;
    StatTile* m_tiles[3] = {};
    QWidget* m_empty = nullptr;
    // The empty state as last made (its title).
    ui::Memo<QString> m_emptyMemo;
};
