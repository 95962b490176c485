#include "screens/staff/payroll_worker_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_payroll.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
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
#include "ui/refresh_on.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPlainTextEdit>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int pad = DS::Space::l;
constexpr int quickPercents[] = {30, 40, 50, 60};

TextStyle visitTitleStyle() { return T::body().withWeight(QFont::Medium); }
TextStyle visitMetaStyle() { return T::caption().withColor(DS::palette().inkSecondary); }
TextStyle visitPriceStyle() { return T::numeric(T::caption()).withWeight(QFont::DemiBold); }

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
        m_turn = v.toReal();
        if (count() > 0)
            m_list->rowsChanged(0, 0);
    });
    m_list->setDelegate(this);
    refresh();
}

PayrollWorkerScreen::~PayrollWorkerScreen()
{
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
    auto* chips = new QWidget;
    auto* chipRow = ui::row(chips, DS::Space::s);
    for (const int p : quickPercents) {
        auto* chip = new DSChip(QString::number(p) + u"%"_s, false, [this, p] { setPercent(p); }, chips);
        chip->setObjectName(u"percent:"_s + QString::number(p));
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    chipRow->addStretch(1);
    col->addWidget(chips);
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

std::optional<PayrollLine> PayrollWorkerScreen::line() const
{
    for (const PayrollLine& l : m_store.payrollLines(m_month)) {
        if (l.worker.id == m_workerId)
            return l;
    }
    return std::nullopt;
}

bool PayrollWorkerScreen::editable() const
{
    return m_store.can(u"payroll"_s);
}

void PayrollWorkerScreen::setPercent(int percent)
{
    if (!editable())
        return;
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
    return AppStore::payoutOf(m_line ? m_line->revenue : 0, input());
}

DSButton* PayrollWorkerScreen::payButton() const
{
    return m_actions->isHidden() ? nullptr : m_actions->primary();
}

void PayrollWorkerScreen::renderRows(QVBoxLayout* layout, const QList<payroll::Row>& rows, QList<payroll::Row>& shown)
{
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
    const QList<payroll::Row>& rows = m_line && m_line->payroll ? m_paidShown : m_summaryShown;
    for (const payroll::Row& r : rows) {
        if (!r.divider)
            out.append({r.label, payroll::amountText(r.amount)});
    }
    return out;
}

void PayrollWorkerScreen::refresh()
{
    namespace t = txt::payroll;
    const bool ru = isRussian;
    const bool mayEdit = editable();
    const bool idle = !m_busy.busy();
    const std::optional<PayrollLine> was = m_line;
    m_line = line();
    const bool hasLine = m_line.has_value();
    // The master's stored terms, once.
    if (hasLine && !m_ready) {
        m_ready = true;
        m_percent = m_line->worker.payPercent;
        if (m_line->worker.payFixed > 0)
            m_fixed->setText(QString::number(m_line->worker.payFixed));
    }
    const bool saved = hasLine && m_line->payroll.has_value();
    m_bar->setTitle(hasLine ? monthYearText(QDateTime(m_month, QTime(0, 0)), ru) : QString());
    m_list->setAccessibleName(hasLine ? m_line->worker.name + u", "_s + m_bar->title() : QString());
    m_head->setVisible(hasLine);
    m_terms->setVisible(hasLine && !saved);
    m_bonusCard->setVisible(hasLine && !saved);
    m_summary->setVisible(hasLine && !saved);
    m_paid->setVisible(saved);
    m_actions->setVisible(hasLine && !saved && mayEdit);
    if (hasLine) {
        const Worker& w = m_line->worker;
        m_avatar->setName(w.name);
        m_avatar->setPhotoUrl(w.avatar.value_or(QString()));
        m_name->setPlain(w.name);
        m_role->setPlain(team::roleText(w.salonRole, ru));
    }

    m_termsTitle->setPlain(t::payTerms(ru));
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(quickPercents[i] == m_percent);
    m_stepper->setLabel(t::percentOfRevenue(ru));
    m_stepper->setValueTexts(QString::number(m_percent) + u"%"_s, QString::number(m_percent + 1) + u"%"_s,
                             QString::number(m_percent - 1) + u"%"_s);
    m_stepper->setOnDecrease(mayEdit && m_percent > 0 ? std::function<void()>([this] { setPercent(m_percent - 1); })
                                                      : std::function<void()>());
    m_stepper->setOnIncrease(mayEdit && m_percent < 100 ? std::function<void()>([this] { setPercent(m_percent + 1); })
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

    if (hasLine && !saved) {
        const PayoutInput in = input();
        renderRows(m_summaryRows,
                   payroll::summaryRows(m_line->revenue, m_line->bookings.size(), in.percent, in.fixed, in.bonus,
                                        in.penalty, ru),
                   m_summaryShown);
    }
    if (saved) {
        const Payroll& p = *m_line->payroll;
        m_paidBadge->setText(t::paid(ru));
        m_paidBadge->setColor(DS::green());
        m_paidDate->setPlain(dateText(p.createdAt, ru));
        renderRows(m_paidRows, payroll::savedRows(p, ru), m_paidShown);
        m_paidComment->setPlain(p.comment);
        m_paidComment->setVisible(!p.comment.isEmpty());
        m_cancel->setLabel(t::cancelPayout(ru));
        m_cancel->setVisible(mayEdit);
        m_cancel->setOnPressed(idle ? std::function<void()>([this] { cancelPayout(); }) : std::function<void()>());
    }
    DSButton* payNow = m_actions->primary();
    payNow->setLabel(t::pay(ru) + u" "_s + money(payout()));
    payNow->setLoading(!idle);

    // The visits list: heading, the visits, the error; none without a line.
    if (count() != m_rows || !was.has_value() || !hasLine || was->bookings != m_line->bookings ||
        was->payroll != m_line->payroll) {
        m_rows = count();
        m_list->reset();
    } else if (m_rows > 0) {
        m_list->rowsChanged(0, m_rows - 1);
    }
}

// ---- pay and cancel ----

void PayrollWorkerScreen::pay()
{
    if (!editable() || m_busy.busy() || !m_line || m_line->payroll)
        return;
    runPay();
}

QCoro::Task<> PayrollWorkerScreen::runPay()
{
    const QPointer<PayrollWorkerScreen> self(this);
    const PayrollLine line = *m_line;
    const PayoutInput in = input();
    // What the button showed: the toast names it, whatever is typed meanwhile.
    const qint64 amount = AppStore::payoutOf(line.revenue, in);
    const quint64 ticket = m_busy.begin();
    m_error.reset();
    refresh();
    const std::optional<QString> result = co_await m_store.payrollOps().pay(line, m_month, in);
    if (!self || !m_busy.end(ticket))
        co_return;
    const bool ru = isRussian;
    if (!result)
        m_error.reset();
    else if (*result == u"already_paid")
        m_error = txt::payroll::alreadyPaid(ru);
    else
        m_error = txt::payroll::noConnection(ru);
    refresh();
    if (!result)
        showToast(this, txt::payroll::recorded(ru) + u": "_s + line.worker.name + u", "_s + money(amount));
}

void PayrollWorkerScreen::cancelPayout()
{
    if (!editable() || m_busy.busy() || !m_line || !m_line->payroll)
        return;
    runCancel();
}

QCoro::Task<> PayrollWorkerScreen::runCancel()
{
    const QPointer<PayrollWorkerScreen> self(this);
    const QString payrollId = m_line->payroll->id;
    const QString name = m_line->worker.name;
    const bool ru = isRussian;
    bool sure = false;
    try {
        sure = co_await confirmAction(this, txt::payroll::cancelPayout(ru), txt::payroll::cancelTitle(ru),
                                      txt::payroll::cancelMessage(ru));
    } catch (...) {
    }
    if (!self || !sure || m_busy.busy())
        co_return;
    const quint64 ticket = m_busy.begin();
    m_error.reset();
    refresh();
    const bool cancelled = co_await m_store.payrollOps().cancelPayout(payrollId);
    if (!self || !m_busy.end(ticket))
        co_return;
    if (cancelled)
        m_error.reset();
    else
        m_error = txt::payroll::couldNotCancel(isRussian);
    refresh();
    if (cancelled)
        showToast(this, txt::payroll::cancelled(isRussian) + u": "_s + name, ToastKind::info);
}

void PayrollWorkerScreen::toggleVisits()
{
    m_showVisits = !m_showVisits;
    m_arrow->stop();
    m_arrow->setDuration(DS::motion(220));
    m_arrow->setStartValue(m_turn);
    m_arrow->setEndValue(m_showVisits ? 1.0 : 0.0);
    m_arrow->start();
    m_rows = count();
    m_list->reset();
}

// ---- the visits ----

int PayrollWorkerScreen::count() const
{
    if (!m_line)
        return 0;
    return 1 + (m_showVisits ? int(m_line->bookings.size()) : 0) + (m_error ? 1 : 0);
}

int PayrollWorkerScreen::rowHeight(int row, int) const
{
    const int visits = m_showVisits ? int(m_line->bookings.size()) : 0;
    if (row == 0)
        return 2 * DS::Space::m + std::max(lineHeight(T::callout()), 24);
    if (row <= visits)
        return 2 * DS::Space::m + lineHeight(visitTitleStyle()) + DS::Space::xxs + lineHeight(visitMetaStyle());
    return DS::Space::m + DS::Height::touch;
}

void PayrollWorkerScreen::paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState&) const
{
    const Palette& c = DS::palette();
    const bool ru = isRussian;
    const int visits = m_showVisits ? int(m_line->bookings.size()) : 0;
    if (row == 0) {
        const QRectF inner = QRectF(rect).adjusted(pad, 0, -pad, 0);
        const qreal arrow = 24;
        paintTextLine(p, inner.adjusted(0, 0, -arrow - DS::Space::s, 0),
                      txt::payroll::visitsThisMonth(ru, m_line->bookings.size()), T::callout().withWeight(QFont::DemiBold).font,
                      c.ink);
        p.save();
        const QPointF centre(inner.right() - arrow / 2, inner.center().y());
        p.translate(centre);
        p.rotate(180 * m_turn);
        DS::paintIcon(p, QRectF(-arrow / 2, -arrow / 2, arrow, arrow), u"keyboard_arrow_down"_s, c.inkSecondary);
        p.restore();
        return;
    }
    if (row > visits)
        return; // the error's own widget
    const Booking& b = m_line->bookings.at(row - 1);
    const QRectF inner = QRectF(rect).adjusted(pad, DS::Space::m, -pad, -DS::Space::m);
    const TextStyle price = visitPriceStyle();
    const QString priceText = money(m_store.priceOf(b));
    const qreal priceWidth = QFontMetricsF(price.font).horizontalAdvance(priceText);
    p.setFont(price.font);
    p.setPen(c.ink);
    p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, priceText);
    const qreal w = std::max<qreal>(0, inner.width() - priceWidth - DS::Space::m);
    const TextStyle title = visitTitleStyle();
    const TextStyle meta = visitMetaStyle();
    paintTextLine(p, QRectF(inner.left(), inner.top(), w, lineHeight(title)), m_store.titleOf(b), title.font, c.ink);
    const QString when = dateText(b.startAt, ru) + u", "_s + timeText(b.startAt) + u" · "_s + b.clientName;
    paintTextLine(p, QRectF(inner.left(), inner.top() + lineHeight(title) + DS::Space::xxs, w, lineHeight(meta)), when,
                  meta.font, meta.color);
}

QString PayrollWorkerScreen::accessibleText(int row) const
{
    const bool ru = isRussian;
    const int visits = m_showVisits ? int(m_line->bookings.size()) : 0;
    if (row == 0)
        return txt::payroll::visitsThisMonth(ru, m_line->bookings.size());
    if (row > visits)
        return m_error.value_or(QString());
    const Booking& b = m_line->bookings.at(row - 1);
    return m_store.titleOf(b) + u", "_s + dateText(b.startAt, ru) + u", "_s + timeText(b.startAt) + u", "_s +
           b.clientName + u", "_s + money(m_store.priceOf(b));
}

DSListFrame PayrollWorkerScreen::frame(int row) const
{
    const int visits = m_showVisits ? int(m_line->bookings.size()) : 0;
    return row <= visits ? DSListFrame::card : DSListFrame::plain;
}

int PayrollWorkerScreen::dividerIndent(int) const { return pad; }

bool PayrollWorkerScreen::isFocusable(int row) const
{
    return row <= (m_showVisits ? int(m_line->bookings.size()) : 0);
}

bool PayrollWorkerScreen::isActivatable(int row) const { return row == 0; }

void PayrollWorkerScreen::activate(int row)
{
    if (row == 0)
        toggleVisits();
}

QString PayrollWorkerScreen::rowId(int row) const
{
    const int visits = m_showVisits ? int(m_line->bookings.size()) : 0;
    if (row == 0)
        return u"visits"_s;
    if (row > visits)
        return u"error"_s;
    return m_line->bookings.at(row - 1).id;
}

int PayrollWorkerScreen::widgetKind(int row) const
{
    return row > (m_showVisits ? int(m_line->bookings.size()) : 0) ? 0 : -1;
}

QWidget* PayrollWorkerScreen::createWidget(int, QWidget* parent)
{
    auto* error = new DSInlineError(QString(), parent);
    error->setObjectName(u"payoutError"_s);
    return error;
}

QRect PayrollWorkerScreen::widgetRect(int, const QRect& rowRect) const
{
    return rowRect.adjusted(0, DS::Space::m, 0, 0);
}

void PayrollWorkerScreen::bindWidget(int, QWidget* widget)
{
    static_cast<DSInlineError*>(widget)->setText(m_error.value_or(QString()));
}

void pushPayrollWorkerScreen(QWidget* context, AppStore& store, QString workerId, QDate month)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    auto* page = new PayrollWorkerScreen(store, std::move(workerId), month);
    ui::refreshOn(context, store, page, Change::bookings | Change::staff | Change::payroll | Change::rights,
                  &PayrollWorkerScreen::refresh);
    nav->push(page);
}
