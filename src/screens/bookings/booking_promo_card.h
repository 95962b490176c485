#pragma once

// A booking's promo code on its detail: the code, the discount and the price to pay (those the
// server sent), then the place's decision as a badge, or, while it is open, Apply and Decline for a
// user who may act on the booking (the client's line for everyone else). Both buttons wait while a
// decision and the synchronisation after it run.

#include "core/booking.h"
#include "kit/latest.h"
#include "kit/layout/ds_layout.h"

#include <QtCore/QJsonObject>

#include <optional>

#include <qcoro/qcorotask.h>

class AppStore;
class DSBadge;
class DSButton;
class DSText;

// What the card shows of a promo map; an amount the server did not send as a number is none.
struct PromoView {
    enum class Decision { applied, declined, open };
    QString code;
    std::optional<qint64> discount;
    std::optional<qint64> finalPrice;
    Decision decision = Decision::open;

    static PromoView of(const QJsonObject& promo);
};

class BookingPromoCard : public DSCard {
    Q_OBJECT
public:
    BookingPromoCard(AppStore& store, QWidget* parent = nullptr);

    // The booking's promo; `decides`: the user may take the place's decision on it.
    void render(const Booking& booking, bool decides);

    bool isDeciding() const { return m_deciding.busy(); }
    DSButton* applyButton() const { return m_apply; }
    DSButton* declineButton() const { return m_decline; }

private:
    void decide(bool apply);
    QCoro::Task<> runDecision(bool apply);
    void renderButtons();

    AppStore& m_store;
    QString m_bookingId;
    ui::Latest m_deciding;
    bool m_applying = false;
    bool m_decides = false;
    DSText* m_code;
    DSText* m_amounts;
    DSBadge* m_badge;
    QWidget* m_buttons;
    DSButton* m_apply;
    DSButton* m_decline;
    DSText* m_note;
};
