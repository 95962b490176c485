/*
 * Turns payroll data into the figures and texts that the payroll pages show, without keeping any
 * state between calls. Month steps go through monthOf(), so they land on the first day of a month.
 * workerView() puts a worker's page together: it picks savedRows() for a recorded payout or
 * summaryRows() for the form, then sets the flags that say which controls appear. Money is added
 * through the sums helpers and the payout total comes from AppStore::payoutOf().
 */
#include "screens/staff/payroll_logic.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_payroll.h"
#include "core/sums.h"
#include "screens/staff/staff_texts.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace payroll {

Totals totalsOf(const QList<PayrollLine>& lines)
{
    Totals t;
    for (const PayrollLine& line : lines) {
        t.revenue = sums::add(t.revenue, line.revenue);
        // A recorded payout replaces the computed due amount, so lines with payout 30 000 and due
        // 20 000 give pay 50 000, paid 30 000 and left 20 000.
        t.pay = sums::add(t.pay, line.payroll ? line.payroll->payout : line.due);
        if (line.payroll)
            t.paid = sums::add(t.paid, line.payroll->payout);
    }
    t.left = sums::clampPayout(sums::sub(t.pay, t.paid));
    return t;
}

QString termsText(const Worker& worker, bool ru)
{
    QString text = QString::number(worker.payPercent) + u"%"_s;
    if (worker.payFixed > 0)
        text += u" + "_s + txt::payroll::fixedWord(ru) + u" "_s + money(worker.payFixed);
    return text;
}

QDate monthOf(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate previousMonth(const QDate& month)
{
    // Snapping to the first day before stepping avoids month-end clamping: 31 March becomes 1
    // March, then 1 February.
    return monthOf(month).addMonths(-1);
}

QDate nextMonth(const QDate& month)
{
    return monthOf(month).addMonths(1);
}

bool hasNextMonth(const QDate& month, const QDate& today)
{
    return monthOf(month) < monthOf(today);
}

qint64 moneyOf(const QString& text)
{
    // "20 000 сом" builds up as 2, 20, 200, 2000, 20000; the space and letters are skipped.
    qint64 value = 0;
    bool any = false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            continue;
        any = true;
        // On overflow the builtins leave a wrapped number in value, so the function returns at
        // once instead of reading on.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c.unicode() - u'0', &value))
            return 0;
    }
    return any ? value : 0;
}

QList<Row> summaryRows(qint64 revenue, qsizetype visits, int percent, qint64 fixed, qint64 bonus, qint64 penalty,
                       bool ru)
{
    namespace t = txt::payroll;
    QList<Row> rows{{t::revenueRow(ru, visits), revenue},
                    {t::percentRow(ru, percent), sums::percentOf(percent, revenue)}};
    if (fixed > 0)
        rows.append({t::fixedRow(ru), fixed});
    if (bonus > 0)
        rows.append({t::bonusRow(ru), bonus});
    // Only the displayed row is negated; the payout input below receives the penalty as it was
    // passed.
    if (penalty > 0)
        rows.append({t::penaltyRow(ru), -penalty});
    rows.append(Row{{}, 0, false, true});
    PayoutInput input;
    input.bonus = bonus;
    input.fixed = fixed;
    input.penalty = penalty;
    input.percent = percent;
    rows.append({t::toPay(ru), AppStore::payoutOf(revenue, input), true});
    return rows;
}

QList<Row> savedRows(const Payroll& saved, bool ru)
{
    namespace t = txt::payroll;
    QList<Row> rows{{t::revenueRow(ru, saved.completedBookings), saved.revenue},
                    {t::percentRow(ru, saved.percent), sums::percentOf(saved.percent, saved.revenue)}};
    if (saved.fixed > 0)
        rows.append({t::fixedRow(ru), saved.fixed});
    if (saved.bonus > 0)
        rows.append({t::bonusRow(ru), saved.bonus});
    if (saved.penalty > 0)
        rows.append({t::penaltyRow(ru), -saved.penalty});
    rows.append(Row{{}, 0, false, true});
    // The total is the recorded payout, not a sum of the rows above, so it stays as saved.
    rows.append({t::paid(ru), saved.payout, true});
    return rows;
}

QString amountText(qint64 amount)
{
    if (amount >= 0)
        return money(amount);
    // The absolute value of the smallest qint64 does not fit: it reads as the largest.
    const qint64 magnitude = amount == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -amount;
    return u"− "_s + money(magnitude);
}

WorkerView workerView(const std::optional<PayrollLine>& line, const QDate& month, const PayoutInput& form,
                      bool mayEdit, bool ru)
{
    namespace t = txt::payroll;
    WorkerView v;
    v.hasLine = line.has_value();
    v.saved = v.hasLine && line->payroll.has_value();
    if (v.hasLine) {
        v.title = monthYearText(QDateTime(month, QTime(0, 0)), ru);
        v.listName = line->worker.name + u", "_s + v.title;
    }
    v.formShown = v.hasLine && !v.saved;
    v.payShown = v.formShown && mayEdit;
    v.cancelShown = v.saved && mayEdit;
    const int percent = form.percent;
    v.percentText = QString::number(percent) + u"%"_s;
    // At 100 this reads "101%" while canIncrease is false; the flags hold the 0 to 100 limits, not
    // the texts.
    v.percentUp = QString::number(percent + 1) + u"%"_s;
    v.percentDown = QString::number(percent - 1) + u"%"_s;
    v.canDecrease = mayEdit && percent > 0;
    v.canIncrease = mayEdit && percent < 100;
    if (v.saved) {
        const Payroll& p = *line->payroll;
        v.rows = savedRows(p, ru);
        v.paidDate = dateText(p.createdAt, ru);
        v.paidComment = p.comment;
    } else if (v.hasLine) {
        v.rows = summaryRows(line->revenue, line->bookings.size(), percent, form.fixed, form.bonus, form.penalty, ru);
    }
    // Filled in even when payShown is false; without a line the revenue counts as 0 and only the
    // form decides.
    v.payout = AppStore::payoutOf(v.hasLine ? line->revenue : 0, form);
    v.payLabel = t::pay(ru) + u" "_s + money(v.payout);
    return v;
}

} // namespace payroll
