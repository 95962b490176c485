/*
 * Turns the page's view of one month into list rows that can be painted, read out and identified.
 * Row 0 is the heading, rows 1 to visits() are the bookings, so booking i sits at row i + 1, and a
 * row past those is the error. The methods that depend on the row split on this order, so a change
 * to it has to reach them together. The view is held by reference and read on each call; whoever
 * changes it must tell the list, as nothing here announces a change.
 */
#include "screens/staff/payroll_worker_rows.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_layout.h"
#include "screens/staff/staff_pages.h"
#include "screens/staff/staff_texts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int pad = DS::Space::l;

TextStyle visitTitleStyle() { return T::body().withWeight(QFont::Medium); }
TextStyle visitMetaStyle() { return T::caption().withColor(DS::palette().inkSecondary); }
TextStyle visitPriceStyle() { return T::numeric(T::caption()).withWeight(QFont::DemiBold); }

} // namespace

PayrollWorkerRows::PayrollWorkerRows(AppStore& store, const payroll::VisitRows& view, std::function<void()> toggle)
    : m_store(store), m_view(view), m_toggle(std::move(toggle))
{
}

// Reads the line without a test, so there must be one; count() tests for it first and reports no
// rows otherwise.
int PayrollWorkerRows::visits() const { return m_view.shown ? int(m_view.line->bookings.size()) : 0; }

int PayrollWorkerRows::count() const
{
    if (!m_view.line)
        return 0;
    // With three bookings folded out and an error this gives 1 + 3 + 1 = 5 and the error is row 4;
    // folded in it gives 2 and the error is row 1.
    return 1 + visits() + (m_view.error ? 1 : 0);
}

int PayrollWorkerRows::rowHeight(int row, int) const
{
    if (row == 0)
        return 2 * DS::Space::m + std::max(lineHeight(T::callout()), 24);
    // Title, gap and meta line, stacked the way paintRow() places them; the two have to change
    // together.
    if (row <= visits())
        return 2 * DS::Space::m + lineHeight(visitTitleStyle()) + DS::Space::xxs + lineHeight(visitMetaStyle());
    return DS::Space::m + DS::Height::touch;
}

void PayrollWorkerRows::paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState&) const
{
    const Palette& c = DS::palette();
    const bool ru = isRussian;
    const PayrollLine& line = *m_view.line;
    if (row == 0) {
        const QRectF inner = QRectF(rect).adjusted(pad, 0, -pad, 0);
        const qreal arrow = 24;
        paintTextLine(p, inner.adjusted(0, 0, -arrow - DS::Space::s, 0),
                      txt::payroll::visitsThisMonth(ru, line.bookings.size()),
                      T::callout().withWeight(QFont::DemiBold).font, c.ink);
        p.save();
        const QPointF centre(inner.right() - arrow / 2, inner.center().y());
        p.translate(centre);
        // The origin is already at the arrow's centre, so it spins in place: a turn of 0 points
        // down, 0.5 gives 90 degrees, 1 gives 180 and points up.
        p.rotate(180 * m_view.turn);
        DS::paintIcon(p, QRectF(-arrow / 2, -arrow / 2, arrow, arrow), u"keyboard_arrow_down"_s, c.inkSecondary);
        p.restore();
        return;
    }
    if (row > visits())
        return; // the error's own widget
    const Booking& b = line.bookings.at(row - 1);
    const QRectF inner = QRectF(rect).adjusted(pad, DS::Space::m, -pad, -DS::Space::m);
    const TextStyle price = visitPriceStyle();
    const QString priceText = money(m_store.priceOf(b));
    // The price is measured first because the title and meta line get only the width it leaves;
    // max() below keeps that from going negative in a narrow row.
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

QString PayrollWorkerRows::accessibleText(int row) const
{
    const bool ru = isRussian;
    if (row == 0)
        return txt::payroll::visitsThisMonth(ru, m_view.line->bookings.size());
    if (row > visits())
        return m_view.error.value_or(QString());
    const Booking& b = m_view.line->bookings.at(row - 1);
    return m_store.titleOf(b) + u", "_s + dateText(b.startAt, ru) + u", "_s + timeText(b.startAt) + u", "_s +
           b.clientName + u", "_s + money(m_store.priceOf(b));
}

DSListFrame PayrollWorkerRows::frame(int row) const { return row <= visits() ? DSListFrame::card : DSListFrame::plain; }

int PayrollWorkerRows::dividerIndent(int) const { return pad; }

bool PayrollWorkerRows::isFocusable(int row) const { return row <= visits(); }

bool PayrollWorkerRows::isActivatable(int row) const { return row == 0; }

void PayrollWorkerRows::activate(int row)
{
    if (row == 0)
        m_toggle();
}

// Ids follow the content and not the position: the error keeps its id when folding moves it from
// row 4 to row 1.
QString PayrollWorkerRows::rowId(int row) const
{
    if (row == 0)
        return u"visits"_s;
    if (row > visits())
        return u"error"_s;
    return m_view.line->bookings.at(row - 1).id;
}

int PayrollWorkerRows::widgetKind(int row) const { return row > visits() ? 0 : -1; }

QWidget* PayrollWorkerRows::createWidget(int, QWidget* parent)
{
    auto* error = new DSInlineError(QString(), parent);
    error->setObjectName(u"payoutError"_s);
    return error;
}

QRect PayrollWorkerRows::widgetRect(int, const QRect& rowRect) const { return rowRect.adjusted(0, DS::Space::m, 0, 0); }

void PayrollWorkerRows::bindWidget(int, QWidget* widget)
{
    // The cast relies on createWidget() making nothing but DSInlineError, which starts empty and
    // gets its text here.
    static_cast<DSInlineError*>(widget)->setText(m_view.error.value_or(QString()));
}
