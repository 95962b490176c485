#pragma once

// The figures of the payroll month and of one master's payout, as pure functions: the month's
// totals, the pay terms text, the month steps, reading a money field, and the rows of a payout's
// summary. Every sum saturates; nothing wraps.

#include "core/ops_payroll.h"
#include "core/payroll.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace payroll {

struct Totals {
    qint64 revenue = 0;
    // Each line's saved payout, else what it is due.
    qint64 pay = 0;
    qint64 paid = 0;
    // pay - paid within 0 … 2^31.
    qint64 left = 0;
    bool operator==(const Totals&) const = default;
};
Totals totalsOf(const QList<PayrollLine>& lines);

// "40%", or "40% + оклад 20 000 сом" / "40% + fixed 20 000 сом" with a fixed pay.
QString termsText(const Worker& worker, bool ru);

// The first day of the month of a date, and of the months before and after it.
QDate monthOf(const QDate& day);
QDate previousMonth(const QDate& month);
QDate nextMonth(const QDate& month);
// The next month is offered only before the current one: the screen never shows a future month.
bool hasNextMonth(const QDate& month, const QDate& today);

// A money field's whole number: its digits with everything else dropped; 0 without digits or
// for a number too large for 64 bits.
qint64 moneyOf(const QString& text);

// One line of a payout's summary: a label and an amount, or a divider.
struct Row {
    QString label;
    qint64 amount = 0;
    bool strong = false;
    bool divider = false;
    bool operator==(const Row&) const = default;
};
// The terms being filled in: revenue of the visits, the percent row, the fixed, bonus and
// penalty rows when above 0 (the penalty negative), a divider and "To pay" with the payout.
QList<Row> summaryRows(qint64 revenue, qsizetype visits, int percent, qint64 fixed, qint64 bonus, qint64 penalty,
                       bool ru);
// The same from a saved payout, ending in "Paid" with its saved amount.
QList<Row> savedRows(const Payroll& saved, bool ru);
// An amount as a row shows it: money(), or "− " and money of the absolute value when negative.
QString amountText(qint64 amount);

// What one master's payout page shows for the month: worked out from the master's line (none when
// the store gives this user none), the form as filled in and whether the user may edit.
struct WorkerView {
    bool hasLine = false;
    // The payout is recorded: the saved figures in place of the form.
    bool saved = false;
    // The month ("Март 2025"); the master's name and the month for the list; empty without a line.
    QString title;
    QString listName;
    // The terms, bonus and summary cards; the Pay bar; the Cancel button of a saved payout.
    bool formShown = false;
    bool payShown = false;
    bool cancelShown = false;
    // The percent stepper: its value and the values a step up and down would give.
    QString percentText;
    QString percentUp;
    QString percentDown;
    bool canDecrease = false;
    bool canIncrease = false;
    // The summary of the form, or the rows of the saved payout.
    QList<Row> rows;
    // What the form pays, and the Pay button's label that says it.
    qint64 payout = 0;
    QString payLabel;
    // The saved payout's date and comment.
    QString paidDate;
    QString paidComment;
    bool operator==(const WorkerView&) const = default;
};
WorkerView workerView(const std::optional<PayrollLine>& line, const QDate& month, const PayoutInput& form,
                      bool mayEdit, bool ru);

} // namespace payroll
