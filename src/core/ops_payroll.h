#pragma once

// Paying the team: what a payout takes, and a facade over the store that reaches the payroll
// operations (store.payrollOps()).

#include "core/payroll.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

struct PayoutInput {
    qint64 bonus = 0;
    QString comment;
    qint64 fixed = 0;
    qint64 penalty = 0;
    int percent = 0;
};

// Each call returns the store's own task, so the facade may be a temporary.
class PayrollOps {
public:
    explicit PayrollOps(AppStore& store) : m_store(store) {}

    QCoro::Task<std::optional<QString>> pay(PayrollLine line, QDate month, PayoutInput input) const;
    QCoro::Task<bool> cancelPayout(QString payrollId) const;

private:
    AppStore& m_store;
};
