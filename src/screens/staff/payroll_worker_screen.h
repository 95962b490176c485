#pragma once

// One master's pay for one month, where the payout is recorded or cancelled. Until the month is
// paid the page is a small calculator: the terms (percent of revenue, fixed pay), a bonus, a
// penalty or advance and a comment, with the summary following every keystroke and a Pay button;
// once paid it shows the saved figures and a Cancel button. The form is filled from the master's
// terms once and survives synchronisations and a payout recorded and cancelled again. Without the
// payroll right it only shows. The month's visits fold out under their heading (a virtualised
// list).
//
//     pushPayrollWorkerScreen(this, store, workerId, month);

#include "core/ops_payroll.h"
#include "core/payroll.h"
#include "kit/latest.h"
#include "screens/staff/payroll_logic.h"
#include "screens/staff/payroll_worker_rows.h"

#include <QtCore/QDate>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class AppStore;
class DSActionBar;
class DSAppBar;
class DSAvatar;
class DSBadge;
class DSButton;
class DSChip;
class DSField;
class DSStepperField;
class DSText;
class QVariantAnimation;
class QVBoxLayout;

class PayrollWorkerScreen : public QWidget {
    Q_OBJECT
public:
    PayrollWorkerScreen(AppStore& store, QString workerId, QDate month, QWidget* parent = nullptr);
    ~PayrollWorkerScreen() override;

    // The master's line this month, if the store gives this user one.
    std::optional<PayrollLine> line() const;
    int percent() const { return m_percent; }
    void setPercent(int percent);
    // The payout the form gives now.
    qint64 payout() const;
    bool editable() const;
    bool isBusy() const { return m_busy.busy(); }
    QString error() const { return m_visits.error.value_or(QString()); }
    bool visitsShown() const { return m_visits.shown; }
    void toggleVisits();
    void pay();
    void cancelPayout();

    DSAppBar* appBar() const { return m_bar; }
    DSList* list() const { return m_list; }
    DSButton* payButton() const;
    DSButton* cancelButton() const { return m_cancel; }
    QList<DSChip*> chips() const { return m_chips; }
    DSStepperField* stepper() const { return m_stepper; }
    // The summary's rows as shown (label, amount text).
    QList<std::pair<QString, QString>> shownRows() const;

public Q_SLOTS:
    // Store → widgets; no I/O. The form keeps its values.
    void refresh();

private:
    QWidget* buildHead();
    QWidget* buildTerms();
    QWidget* buildBonus();
    QWidget* buildSummary();
    // A digits-only field of whole som.
    DSField* moneyField(const QString& name);
    QWidget* buildPaid();
    void renderRows(QVBoxLayout* layout, const QList<payroll::Row>& rows, QList<payroll::Row>& shown);
    void renderHead(const payroll::WorkerView& v);
    void renderForm(const payroll::WorkerView& v, bool mayEdit);
    void renderPaid(const payroll::WorkerView& v, bool idle);
    // The list is told of its rows again; all of them are others when the line's visits or payout
    // changed since `was`.
    void renderVisits(const std::optional<PayrollLine>& was);
    PayoutInput input() const;
    QCoro::Task<> runPay();
    QCoro::Task<> runCancel();

    AppStore& m_store;
    QString m_workerId;
    QDate m_month;
    // The line as of the last render, the visits folded out or not, and the error.
    payroll::VisitRows m_visits;
    int m_percent = 40;
    bool m_ready = false;
    ui::Latest m_busy;
    // The rows the list was last told of.
    int m_rows = 0;
    QVariantAnimation* m_arrow = nullptr;

    DSAppBar* m_bar = nullptr;
    DSList* m_list = nullptr;
    std::unique_ptr<PayrollWorkerRows> m_visitRows;
    QWidget* m_head = nullptr;
    DSAvatar* m_avatar = nullptr;
    DSText* m_name = nullptr;
    DSText* m_role = nullptr;
    QWidget* m_terms = nullptr;
    DSText* m_termsTitle = nullptr;
    QList<DSChip*> m_chips;
    DSStepperField* m_stepper = nullptr;
    DSField* m_fixed = nullptr;
    DSText* m_termsNote = nullptr;
    QWidget* m_bonusCard = nullptr;
    DSText* m_bonusTitle = nullptr;
    DSField* m_bonus = nullptr;
    DSField* m_penalty = nullptr;
    DSField* m_comment = nullptr;
    QWidget* m_summary = nullptr;
    QVBoxLayout* m_summaryRows = nullptr;
    QList<payroll::Row> m_summaryShown;
    QWidget* m_paid = nullptr;
    DSBadge* m_paidBadge = nullptr;
    DSText* m_paidDate = nullptr;
    QVBoxLayout* m_paidRows = nullptr;
    QList<payroll::Row> m_paidShown;
    DSText* m_paidComment = nullptr;
    DSButton* m_cancel = nullptr;
    DSActionBar* m_actions = nullptr;
};

// Pushes the page on the context's navigator, renewed on the store's changes.
void pushPayrollWorkerScreen(QWidget* context, AppStore& store, QString workerId, QDate month);
