#pragma once

// The figures of the payroll month and of one master's payout, as pure functions: the month's
// totals, the pay terms text, the month steps, reading a money field, and the rows of a payout's
// summary. Every sum saturates; nothing wraps.

#include "core/payroll.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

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

} // namespace payroll
