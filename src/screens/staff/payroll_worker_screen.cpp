/*
 * Builds the pay page for one worker and month, and keeps it in step with the store and the form.
 * The constructor makes the widgets once, mostly without texts; refresh() then reads the line,
 * combines it with the typed input into a WorkerView and passes that to the render methods, which
 * set texts, visibility and handlers. Money typing, percent changes, store changes and the steps
 * of paying and cancelling all lead back to refresh(). The list delegate reads m_visits by
 * reference, so a change there counts only once the list is told. m_busy keeps paying and
 * cancelling from overlapping.
 */
#include "screens/staff/payroll_worker_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_payroll.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_stepper.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "screens/staff/digit_field.h"
#include "screens/staff/staff_pages.h"
#include "screens/staff/staff_texts.h"
#include "screens/staff/team_logic.h"
#include "ui/launch.h"
#include "ui/refresh_on.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// The chips are made in this order and renderForm() matches them to these values by index, so both
// must keep the same order and length.
constexpr int quickPercents[] = {30, 40, 50, 60};

// A card with a column of the given spacing (its layout comes back through `column`), opened by a
// heading when one is asked for.
DSCard* cardWith(QVBoxLayout*& column, DSText** heading = nullptr, int spacing = DS::Space::m)
{
    auto* body = new QWidget;
    column = ui::column(body, spacing);
    if (heading) {
        *heading = new DSText(QString(), T::headline);
        (*heading)->setAccessibleRole(QAccessible::Heading);
        column->addWidget(*heading);
    }
    return new DSCard(body);
}

} // namespace

PayrollWorkerScreen::PayrollWorkerScreen(AppStore& store, QString workerId, QDate month, QWidget* parent)
    : QWidget(parent), m_store(store), m_workerId(std::move(workerId)), m_month(payroll::monthOf(month))
{
    setObjectName(u"PayrollWorkerScreen"_s);
    const ListPage page = listPageWithBar(this, u"payoutList"_s);
    m_bar = page.bar;
    m_list = page.list;
    QVBoxLayout* col = page.column;
    // The blocks for the form and for the paid month are all added here, in page order;
    // renderHead() later shows the ones that fit the state.
    m_list->addHeaderBlock(buildHead());
    m_list->addHeaderBlock(buildTerms());
    m_list->addHeaderBlock(buildBonus());
    m_list->addHeaderBlock(buildSummary());
    m_list->addHeaderBlock(buildPaid());
    // The bar under the page, as wide as its column.
    m_actions = new DSActionBar(this);
    m_actions->setContentsMargins(DS::Space::l, DS::Space::s, DS::Space::l, DS::Space::l);
    m_actions->setMaximumWidth(DS::Width::column + 2 * DS::Space::pageSide);
    m_actions->primary()->setObjectName(u"payButton"_s);
    m_actions->primary()->setOnPressed([this] { pay(); });
    auto* bottom = ui::row();
    bottom->addStretch(0);
    bottom->addWidget(m_actions, 1);
    bottom->addStretch(0);
    col->addLayout(bottom);
    m_arrow = new QVariantAnimation(this);
    connect(m_arrow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_visits.turn = v.toReal();
        // Only the heading shows the turn, so only row 0 is renewed on each step. Without a line
        // there is no row 0 to name. The handler may use m_visitRows although it is made further
        // down, because the animation first runs in toggleVisits().
        if (m_visitRows->count() > 0)
            m_list->rowsChanged(0, 0);
    });
    // Has to exist before the first refresh(), which counts its rows in renderVisits().
    m_visitRows = std::make_unique<PayrollWorkerRows>(m_store, m_visits, [this] { toggleVisits(); });
    m_list->setDelegate(m_visitRows.get());
    refresh();
}

PayrollWorkerScreen::~PayrollWorkerScreen()
{
    // m_visitRows is destroyed with the members, before QWidget deletes the child list. Without
    // this the list would hold a dangling delegate in between.
    m_list->setDelegate(nullptr);
}

QWidget* PayrollWorkerScreen::buildHead()
{
    m_head = new QWidget;
    auto* row = ui::row(m_head, DS::Space::m);
    m_avatar = new DSAvatar(QString(), 56, m_head);
    m_avatar->setDecorative(true);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* names = ui::column(DS::Space::xxs);
    m_name = new DSText(QString(), T::title, m_head);
    m_name->setObjectName(u"payoutName"_s);
    m_name->setWordWrap(true);
    names->addWidget(m_name);
    m_role = ui::secondaryText(T::caption, m_head);
    names->addWidget(m_role);
    row->addLayout(names, 1);
    return m_head;
}

QWidget* PayrollWorkerScreen::buildTerms()
{
    QVBoxLayout* col = nullptr;
    DSCard* card = cardWith(col, &m_termsTitle);
    m_terms = card;
    // One Tab stop, the arrows along it, like every chip row.
    QList<QWidget*> row;
    for (const int p : quickPercents) {
        // The gaps are widgets in the row but stay out of m_chips: four percents give seven
        // widgets in the row and four chips, so chip i still belongs to percent i.
        if (!row.isEmpty()) {
            auto* gap = new QWidget;
            gap->setFixedWidth(DS::Space::s);
            row.append(gap);
        }
        auto* chip = new DSChip(QString::number(p) + u"%"_s, false, [this, p] { setPercent(p); });
        chip->setObjectName(u"percent:"_s + QString::number(p));
        row.append(chip);
        m_chips.append(chip);
    }
    auto* chips = new DSChipRow(row);
    chips->setObjectName(u"percentChips"_s);
    col->addWidget(chips);
    // Texts and step handlers come from renderForm(), since they depend on the current percent.
    m_stepper = new DSStepperField(QString(), QString(), QString(), QString());
    m_stepper->setObjectName(u"percentStepper"_s);
    col->addWidget(m_stepper);
    m_fixed = moneyField(u"payFixed"_s);
    col->addWidget(m_fixed);
    m_termsNote = ui::secondaryText(T::micro);
    col->addWidget(m_termsNote);
    return card;
}

QWidget* PayrollWorkerScreen::buildBonus()
{
    QVBoxLayout* col = nullptr;
    DSCard* card = cardWith(col, &m_bonusTitle);
    m_bonusCard = card;
    m_bonus = moneyField(u"payBonus"_s);
    col->addWidget(m_bonus);
    m_penalty = moneyField(u"payPenalty"_s);
    col->addWidget(m_penalty);
    // Unlike the money fields this one gets no change handler, so typing a comment does not
    // refresh the page; input() picks the text up when it is next called.
    m_comment = new DSField(QString(), 3);
    m_comment->setObjectName(u"payComment"_s);
    m_comment->setOptional(true);
    col->addWidget(m_comment);
    return card;
}

DSField* PayrollWorkerScreen::moneyField(const QString& name)
{
    auto* field = new DSField(QString());
    field->setObjectName(name);
    field->setHint(u"0"_s);
    keepDigits(field);
    // The summary and the Pay button follow the typing.
    field->setOnChanged([this](const QString&) { refresh(); });
    return field;
}

QWidget* PayrollWorkerScreen::buildSummary()
{
    QVBoxLayout* col = nullptr;
    DSCard* card = cardWith(col, nullptr, DS::Space::s);
    card->setObjectName(u"paySummary"_s);
    m_summary = card;
    m_summaryRows = col;
    return card;
}

QWidget* PayrollWorkerScreen::buildPaid()
{
    QVBoxLayout* col = nullptr;
    DSCard* card = cardWith(col, nullptr, DS::Space::s);
    card->setObjectName(u"paidCard"_s);
    m_paid = card;
    auto* top = ui::row(DS::Space::s);
    m_paidBadge = new DSBadge(QString(), DS::green());
    m_paidBadge->setIcon(u"check_circle"_s);
    top->addWidget(m_paidBadge);
    top->addStretch(1);
    m_paidDate = ui::secondaryText(T::caption);
    m_paidDate->setWordWrap(false);
    top->addWidget(m_paidDate);
    col->addLayout(top);
    auto* rows = new QWidget;
    m_paidRows = ui::column(rows, DS::Space::s);
    col->addWidget(rows);
    m_paidComment = ui::secondaryText(T::caption);
    m_paidComment->setObjectName(u"paidComment"_s);
    col->addWidget(m_paidComment);
    m_cancel = new DSButton(QString(), DS::st::secondaryDestructive, [this] { cancelPayout(); });
    m_cancel->setObjectName(u"cancelPayout"_s);
    m_cancel->setIcon(u"undo"_s);
    col->addWidget(m_cancel);
    return card;
}

// Searches the month's lines for this worker and returns a copy, which the page can keep while the
// store moves on. Empty when the store lists no such worker.
std::optional<PayrollLine> PayrollWorkerScreen::line() const
{
    for (const PayrollLine& l : m_store.payrollLines(m_month)) {
        if (l.worker.id == m_workerId)
            return l;
    }
    return std::nullopt;
}

// Asked of the store on each call and not cached, so a right that is given or taken away counts
// from the next refresh or tap.
bool PayrollWorkerScreen::editable() const
{
    return m_store.can(u"payroll"_s);
}

void PayrollWorkerScreen::setPercent(int percent)
{
    if (!editable())
        return;
    // The stepper passes m_percent plus or minus one, so a step up from 100 arrives as 101 and is
    // held at 100.
    m_percent = std::clamp(percent, 0, 100);
    refresh();
}

PayoutInput PayrollWorkerScreen::input() const
{
    PayoutInput in;
    in.bonus = payroll::moneyOf(m_bonus->text());
    in.comment = m_comment->text().trimmed();
    in.fixed = payroll::moneyOf(m_fixed->text());
    in.penalty = payroll::moneyOf(m_penalty->text());
    in.percent = m_percent;
    return in;
}

qint64 PayrollWorkerScreen::payout() const
{
    // Uses the line of the last refresh, not a new one from the store, so the figure matches what
    // is on the page; without a line the revenue counts as 0.
    return AppStore::payoutOf(m_visits.line ? m_visits.line->revenue : 0, input());
}

DSButton* PayrollWorkerScreen::payButton() const
{
    // isHidden() is true only when the bar itself was hidden, whereas isVisible() would also be
    // false while the page is not on screen yet.
    return m_actions->isHidden() ? nullptr : m_actions->primary();
}

void PayrollWorkerScreen::renderRows(QVBoxLayout* layout, const QList<payroll::Row>& rows, QList<payroll::Row>& shown)
{
    // refresh() runs on every keystroke in a money field, so widgets are rebuilt only when the
    // rows differ. `shown` must be the list kept for this very layout: with another one the
    // comparison could skip a needed rebuild.
    if (rows == shown)
        return;
    shown = rows;
    ui::clearLayout(layout);
    for (const payroll::Row& r : rows) {
        if (r.divider) {
            layout->addWidget(new DSDivider);
            continue;
        }
        auto* w = new QWidget;
        auto* row = ui::row(w, DS::Space::s);
        auto* label = new DSText(r.label, r.strong ? DSText::StyleFn(T::headline) : DSText::StyleFn(T::callout), w);
        if (!r.strong)
            label->setColorFn([] { return DS::palette().inkSecondary; });
        label->setWordWrap(true);
        row->addWidget(label, 1);
        auto* amount = new DSText(payroll::amountText(r.amount),
                                  r.strong ? DSText::StyleFn([] { return T::numeric(T::title()); })
                                           : DSText::StyleFn([] { return T::numeric(T::callout()); }),
                                  w);
        amount->setObjectName(u"amount"_s);
        // The sign is tested before the emphasis, so a strong row with a negative amount is red
        // and not in the accent colour.
        if (r.amount < 0)
            amount->setColorFn([] { return DS::red(); });
        else if (r.strong)
            amount->setColorFn([] { return DS::palette().accent; });
        row->addWidget(amount, 0, Qt::AlignVCenter);
        layout->addWidget(w);
    }
}

QList<std::pair<QString, QString>> PayrollWorkerScreen::shownRows() const
{
    QList<std::pair<QString, QString>> out;
    // The card not in use keeps the rows of its last render, so the choice follows whether the
    // month has a payout, not which list is filled.
    const QList<payroll::Row>& rows = m_visits.line && m_visits.line->payroll ? m_paidShown : m_summaryShown;
    for (const payroll::Row& r : rows) {
        if (!r.divider)
            out.append({r.label, payroll::amountText(r.amount)});
    }
    return out;
}

void PayrollWorkerScreen::refresh()
{
    const bool mayEdit = editable();
    const bool idle = !m_busy.busy();
    // Taken before the line is replaced, because renderVisits() compares the two to see what
    // changed.
    const std::optional<PayrollLine> was = m_visits.line;
    m_visits.line = line();
    // The master's stored terms, once.
    if (m_visits.line && !m_ready) {
        // Raised before the field is filled: should setText() set off the field's change handler,
        // the nested refresh() does not fill the terms again. It never goes down, so later
        // refreshes leave the typed values alone.
        m_ready = true;
        m_percent = m_visits.line->worker.payPercent;
        // A fixed pay of 0 leaves the field empty, so its hint shows.
        if (m_visits.line->worker.payFixed > 0)
            m_fixed->setText(QString::number(m_visits.line->worker.payFixed));
    }
    // Must follow the filling of the terms, since input() reads them back from the fields and
    // m_percent.
    const payroll::WorkerView v = payroll::workerView(m_visits.line, m_month, input(), mayEdit, isRussian);
    renderHead(v);
    renderForm(v, mayEdit);
    renderPaid(v, idle);
    DSButton* payNow = m_actions->primary();
    payNow->setLabel(v.payLabel);
    payNow->setLoading(!idle);
    renderVisits(was);
}

void PayrollWorkerScreen::renderHead(const payroll::WorkerView& v)
{
    m_bar->setTitle(v.title);
    m_list->setAccessibleName(v.listName);
    m_head->setVisible(v.hasLine);
    m_terms->setVisible(v.formShown);
    m_bonusCard->setVisible(v.formShown);
    m_summary->setVisible(v.formShown);
    m_paid->setVisible(v.saved);
    m_actions->setVisible(v.payShown);
    // The worker is read straight from m_visits.line, so hasLine must be true only when there is
    // one. Otherwise the hidden head keeps its old contents.
    if (v.hasLine) {
        const Worker& w = m_visits.line->worker;
        m_avatar->setName(w.name);
        m_avatar->setPhotoUrl(w.avatar.value_or(QString()));
        m_name->setPlain(w.name);
        m_role->setPlain(team::roleText(w.salonRole, isRussian));
    }
}

void PayrollWorkerScreen::renderForm(const payroll::WorkerView& v, bool mayEdit)
{
    namespace t = txt::payroll;
    const bool ru = isRussian;
    m_termsTitle->setPlain(t::payTerms(ru));
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(quickPercents[i] == m_percent);
    m_stepper->setLabel(t::percentOfRevenue(ru));
    m_stepper->setValueTexts(v.percentText, v.percentUp, v.percentDown);
    // Both handlers are set anew on each refresh, and are empty where the view forbids the step.
    // They read m_percent when tapped, so at 40 the lower one gives 39 and the upper one 41.
    m_stepper->setOnDecrease(v.canDecrease ? std::function<void()>([this] { setPercent(m_percent - 1); })
                                           : std::function<void()>());
    m_stepper->setOnIncrease(v.canIncrease ? std::function<void()>([this] { setPercent(m_percent + 1); })
                                           : std::function<void()>());
    m_fixed->setLabel(t::fixedPerMonth(ru));
    m_termsNote->setPlain(t::termsKept(ru));
    m_bonusTitle->setPlain(t::bonusAndPenalty(ru));
    m_bonus->setLabel(t::bonusField(ru));
    m_penalty->setLabel(t::penaltyField(ru));
    m_comment->setLabel(t::comment(ru));
    m_comment->setHint(t::commentHint(ru));
    for (DSField* f : {m_fixed, m_bonus, m_penalty, m_comment})
        f->setEnabled(mayEdit);
    // v.rows serves both cards: here it fills the summary, and for a saved month renderPaid() puts
    // it in the paid card.
    if (v.formShown)
        renderRows(m_summaryRows, v.rows, m_summaryShown);
}

void PayrollWorkerScreen::renderPaid(const payroll::WorkerView& v, bool idle)
{
    // renderHead() has already hidden the card, so its old contents can stay.
    if (!v.saved)
        return;
    namespace t = txt::payroll;
    const bool ru = isRussian;
    m_paidBadge->setText(t::paid(ru));
    m_paidBadge->setColor(DS::green());
    m_paidDate->setPlain(v.paidDate);
    renderRows(m_paidRows, v.rows, m_paidShown);
    m_paidComment->setPlain(v.paidComment);
    m_paidComment->setVisible(!v.paidComment.isEmpty());
    m_cancel->setLabel(t::cancelPayout(ru));
    m_cancel->setVisible(v.cancelShown);
    // While a payout or cancel runs the button gets an empty handler; cancelPayout() also tests
    // m_busy for callers that do not go through the button.
    m_cancel->setOnPressed(idle ? std::function<void()>([this] { cancelPayout(); }) : std::function<void()>());
}

void PayrollWorkerScreen::renderVisits(const std::optional<PayrollLine>& was)
{
    // The visits list: heading, the visits, the error; none without a line.
    const std::optional<PayrollLine>& line = m_visits.line;
    const int rows = m_visitRows->count();
    // A full reset is for rows that are no longer the same ones: another count, a line that came
    // or went, other bookings or another payout. An error that appears under a folded heading
    // takes the count from 1 to 2 and is caught here. Otherwise, with four rows, rows 0 to 3 are
    // only renewed in place.
    if (rows != m_rows || !was || !line || was->bookings != line->bookings || was->payroll != line->payroll) {
        m_rows = rows;
        m_list->reset();
    } else if (m_rows > 0) {
        m_list->rowsChanged(0, m_rows - 1);
    }
}

// ---- pay and cancel ----

void PayrollWorkerScreen::pay()
{
    // runPay() dereferences the line without a test, so this check has to come first. It also
    // stops a second tap while one operation runs and a second payout for a month that has one.
    if (!editable() || m_busy.busy() || !m_visits.line || m_visits.line->payroll)
        return;
    runPay();
}

QCoro::Task<> PayrollWorkerScreen::runPay()
{
    // The page can be deleted while the coroutine waits, so after each co_await `self` is tested
    // before any member is touched.
    const QPointer<PayrollWorkerScreen> self(this);
    // A copy, since a refresh during the wait replaces m_visits.line.
    const PayrollLine line = *m_visits.line;
    const PayoutInput in = input();
    // What the button showed: the toast names it, whatever is typed meanwhile.
    const qint64 amount = AppStore::payoutOf(line.revenue, in);
    // Begun before refresh(), so that the redraw already shows the button loading and pay() turns
    // further taps away.
    const quint64 ticket = m_busy.begin();
    m_visits.error.reset();
    refresh();
    const std::optional<QString> result = co_await m_store.payrollOps().pay(line, m_month, in);
    // The order matters: m_busy is a member and may be used only once the page is known to live.
    // Ending the ticket before the refresh below also lets the button leave its loading state.
    if (!self || !m_busy.end(ticket))
        co_return;
    const bool ru = isRussian;
    // No value means the payout was recorded; a value is an error code. Only already_paid has its
    // own text, and any other code is shown as a connection problem.
    if (!result)
        m_visits.error.reset();
    else if (*result == u"already_paid")
        m_visits.error = txt::payroll::alreadyPaid(ru);
    else
        m_visits.error = txt::payroll::noConnection(ru);
    refresh();
    if (!result)
        showToast(this, txt::payroll::recorded(ru) + u": "_s + line.worker.name + u", "_s + money(amount));
}

void PayrollWorkerScreen::cancelPayout()
{
    // The opposite of pay(): here a saved payout is required, and runCancel() reads its id without
    // testing again.
    if (!editable() || m_busy.busy() || !m_visits.line || !m_visits.line->payroll)
        return;
    runCancel();
}

QCoro::Task<> PayrollWorkerScreen::runCancel()
{
    const QPointer<PayrollWorkerScreen> self(this);
    // Id and name are copied before the sheet opens, because a refresh while it is open can
    // replace the line or leave none.
    const QString payrollId = m_visits.line->payroll->id;
    const QString name = m_visits.line->worker.name;
    const bool ru = isRussian;
    bool sure = false;
    try {
        sure = co_await confirmAction(this, txt::payroll::cancelPayout(ru), txt::payroll::cancelTitle(ru),
                                      txt::payroll::cancelMessage(ru));
    } catch (...) {
        // A failure of the sheet leaves `sure` false and so counts as a refusal: nothing is
        // cancelled.
        ui::reportCaught("PayrollWorkerScreen::runCancel");
    }
    // Busy is tested again because no ticket is held while the sheet is open, so another operation
    // may have begun since cancelPayout() looked.
    if (!self || !sure || m_busy.busy())
        co_return;
    const quint64 ticket = m_busy.begin();
    m_visits.error.reset();
    refresh();
    const bool cancelled = co_await m_store.payrollOps().cancelPayout(payrollId);
    if (!self || !m_busy.end(ticket))
        co_return;
    // The store reports only success or failure here, so one message covers every failure. The
    // refresh after it brings the error row into the list or takes it out.
    if (cancelled)
        m_visits.error.reset();
    else
        m_visits.error = txt::payroll::couldNotCancel(isRussian);
    refresh();
    if (cancelled)
        showToast(this, txt::payroll::cancelled(isRussian) + u": "_s + name, ToastKind::info);
}

void PayrollWorkerScreen::toggleVisits()
{
    m_visits.shown = !m_visits.shown;
    m_arrow->stop();
    m_arrow->setDuration(DS::motion(220));
    // Starts from the turn reached so far, so a tap halfway reverses smoothly: at 0.6 on the way
    // out the arrow goes from 0.6 back to 0.
    m_arrow->setStartValue(m_visits.turn);
    m_arrow->setEndValue(m_visits.shown ? 1.0 : 0.0);
    m_arrow->start();
    // The new count is noted along with the reset, or the next renderVisits() would see a
    // difference and reset the list again. With three bookings it goes from 1 to 4.
    m_rows = m_visitRows->count();
    m_list->reset();
}

void pushPayrollWorkerScreen(QWidget* context, AppStore& store, QString workerId, QDate month)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    // Made only once a navigator is found, so a missing one leaves no page behind.
    auto* page = new PayrollWorkerScreen(store, std::move(workerId), month);
    // Rights are among the changes because editable() depends on them.
    ui::refreshOn(context, store, page, Change::bookings | Change::staff | Change::payroll | Change::rights,
                  &PayrollWorkerScreen::refresh);
    nav->push(page);
}
