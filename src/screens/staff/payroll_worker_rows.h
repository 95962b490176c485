#pragma once

// The list under a master's payout: the visits heading (a tap folds the month's visits out or
// in), the visits while folded out, and the error of the last payout or cancel. The rows read the
// page's view of them.
//
//     m_rows = std::make_unique<PayrollWorkerRows>(store, m_visits, [this] { toggleVisits(); });
//     m_list->setDelegate(m_rows.get());

#include "core/payroll.h"
#include "kit/list/ds_list.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class AppStore;

namespace payroll {

// What the list shows, kept by the page.
struct VisitRows {
    // The master's line as of the last render; no rows without one.
    std::optional<PayrollLine> line;
    bool shown = false;
    // How far the fold-out arrow has turned: 0 folded, 1 out.
    qreal turn = 0;
    std::optional<QString> error;
};

} // namespace payroll

class PayrollWorkerRows final : public DSListDelegate {
public:
    PayrollWorkerRows(AppStore& store, const payroll::VisitRows& view, std::function<void()> toggle);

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

private:
    // The visits shown (0 while folded).
    int visits() const;

    AppStore& m_store;
    const payroll::VisitRows& m_view;
    std::function<void()> m_toggle;
};
