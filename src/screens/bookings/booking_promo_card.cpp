/*
 * Shows a booking's promo code and sends the place's decision on it through the store. render()
 * turns the raw promo map into a PromoView and sets the widgets from it; runDecision() passes the
 * choice on, then renders again from the store's copy of the booking. m_deciding links the two:
 * while it is busy, the buttons of an open promo stay visible but have no handler. A render() must
 * come first, since it supplies the booking id that a decision is sent for.
 */
#include "screens/bookings/booking_promo_card.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_bookings.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/overlays/toast.h"
#include "screens/bookings/bookings_texts.h"
#include "screens/common/platform_errors.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A JSON number as whole units, halves away from zero; none for anything else.
std::optional<qint64> rounded(const QJsonValue& v)
{
    // NaN has to be turned away before the clamp: std::clamp would let it through, and converting
    // it to an integer is undefined.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    const double r = std::round(v.toDouble());
    // Below 2^53, so whole numbers up to it are exact in a double, and well inside qint64, so the
    // cast cannot overflow: 1e300 becomes 9000000000000000, while 1499.5 becomes 1500.
    constexpr double limit = 9.0e15;
    return qint64(std::clamp(r, -limit, limit));
}

} // namespace

PromoView PromoView::of(const QJsonObject& promo)
{
    PromoView v;
    v.code = promo.value("code"_L1).toString();
    v.discount = rounded(promo.value("discount"_L1));
    v.finalPrice = rounded(promo.value("finalPrice"_L1));
    const QString status = promo.value("status"_L1).toString();
    // A missing or unknown status counts as open; only these two exact words close the decision.
    v.decision = status == u"confirmed" ? Decision::applied : status == u"declined" ? Decision::declined : Decision::open;
    return v;
}

BookingPromoCard::BookingPromoCard(AppStore& store, QWidget* parent) : DSCard(nullptr, parent), m_store(store)
{
    setObjectName(u"promoCard"_s);
    setPadding(QMargins(DS::Space::l, DS::Space::l, DS::Space::l, DS::Space::l));
    setRadius(DS::Radius::card);
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body, DS::Space::xs);
    m_code = ui::wrappedText(T::headline);
    m_code->setObjectName(u"promoCode"_s);
    col->addWidget(m_code);
    m_amounts = ui::secondaryText(T::caption);
    m_amounts->setObjectName(u"promoAmounts"_s);
    col->addWidget(m_amounts);
    // Adds to the column's own spacing of xs, so the badge sits s below the amounts.
    col->addSpacing(DS::Space::s - DS::Space::xs);
    m_badge = new DSBadge(QString(), DS::green());
    m_badge->setObjectName(u"promoBadge"_s);
    col->addWidget(m_badge, 0, Qt::AlignLeft);
    m_buttons = new QWidget;
    QHBoxLayout* row = ui::row(m_buttons, DS::Space::s);
    m_apply = new DSButton(QString(), DS::st::primary);
    m_apply->setObjectName(u"promoApply"_s);
    m_decline = new DSButton(QString(), DS::st::secondary);
    m_decline->setObjectName(u"promoDecline"_s);
    row->addWidget(m_apply, 1);
    row->addWidget(m_decline, 1);
    col->addWidget(m_buttons);
    m_note = ui::secondaryText(T::caption);
    m_note->setObjectName(u"promoNote"_s);
    col->addWidget(m_note);
    setChild(body);
}

void BookingPromoCard::render(const Booking& booking, bool decides)
{
    namespace t = txt::bookings;
    m_bookingId = booking.id;
    m_decides = decides;
    const PromoView v = PromoView::of(booking.promo.value_or(QJsonObject()));
    m_code->setPlain(t::promoCode() + u' ' + v.code);
    QStringList amounts;
    if (v.discount)
        amounts << t::discount() + u' ' + money(*v.discount);
    if (v.finalPrice) {
        // "к оплате" follows the discount; alone it starts the line.
        QString toPay = t::toPay();
        // Without a discount "to pay" becomes "To pay"; only the local copy changes.
        if (amounts.isEmpty())
            toPay[0] = toPay[0].toUpper();
        amounts << toPay + u' ' + money(*v.finalPrice);
    }
    m_amounts->setPlain(amounts.join(u" · "_s));
    m_amounts->setVisible(!amounts.isEmpty());
    const bool open = v.decision == PromoView::Decision::open;
    m_badge->setVisible(!open);
    if (!open) {
        const bool applied = v.decision == PromoView::Decision::applied;
        m_badge->setText(applied ? t::promoApplied() : t::promoDeclined());
        m_badge->setColor(applied ? DS::green() : DS::red());
    }
    // A decision under way keeps its buttons until it ends, whatever the state says meanwhile.
    const bool buttons = open && (decides || m_deciding.busy());
    // An open promo shows either the buttons or the note; a settled one shows neither, only the
    // badge.
    m_buttons->setVisible(buttons);
    m_note->setVisible(open && !buttons);
    m_note->setPlain(t::promoNote());
    m_apply->setLabel(t::apply());
    m_decline->setLabel(t::decline());
    renderButtons();
}

// m_applying matters only while a decision runs: it picks the button that shows the loading state.
void BookingPromoCard::renderButtons()
{
    const bool busy = m_deciding.busy();
    m_apply->setLoading(busy && m_applying);
    m_decline->setLoading(busy && !m_applying);
    // One decision at a time: both wait while one runs.
    m_apply->setOnPressed(busy ? std::function<void()>() : [this] { decide(true); });
    m_decline->setOnPressed(busy ? std::function<void()>() : [this] { decide(false); });
}

// QCoro starts a task at once, so m_deciding is already busy when runDecision() first suspends,
// and a second press stops here. The dropped task still runs to its end.
void BookingPromoCard::decide(bool apply)
{
    if (!m_deciding.busy())
        runDecision(apply);
}

QCoro::Task<> BookingPromoCard::runDecision(bool apply)
{
    const QPointer<BookingPromoCard> self(this);
    // Copied because render() may put another booking into m_bookingId during the wait.
    const QString id = m_bookingId;
    m_applying = apply;
    const quint64 ticket = m_deciding.begin();
    // Comes after m_applying and begin(), since it reads both to show the pressed button loading
    // and take the handlers off.
    renderButtons();
    std::optional<CallError> error;
    try {
        error = co_await m_store.bookingOps().decidePromo(id, apply);
    } catch (...) {
        // An exception would otherwise skip the lines below and leave the buttons without
        // handlers, so it is reported as a lost connection.
        error = CallError::noConnection();
    }
    // The card may be deleted during the wait, so self is tested before any member is touched,
    // m_deciding included.
    if (!self || !m_deciding.end(ticket))
        co_return;
    renderButtons();
    // The decision has ended, so this render chooses badge or buttons from the stored booking
    // alone. If the booking is gone, the card keeps its last content.
    if (const std::optional<Booking> now = m_store.bookingById(id))
        render(*now, m_decides);
    if (error)
        showToast(this, platformErrorTextFull(*error, isRussian), ToastKind::error);
}
