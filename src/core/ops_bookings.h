#pragma once

// Booking, slots, promo codes, rescheduling and status changes: what these operations take and
// give, and a facade over the store that reaches them (store.bookingOps()).

#include "core/booking.h"
#include "core/call_error.h"
#include "core/salon.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

// What a booking submission is made of.
struct BookingOrder {
    bool bySalon = false;
    QList<Service> services;
    QString clientName;
    QString clientPhone;
    std::optional<QString> promoCode;
    std::optional<int> rentalMinutes;
    QString salonId;
    QString salonName;
    QDateTime start;
    bool together = false;
    std::optional<QString> worker;
};

// Rejected with the code "not_saved": the booking was neither accepted nor queued, since the
// device's storage could not be written.
struct BookResult {
    SubmitResult result = SubmitResult::offline;
    std::optional<QString> code;
};

struct RescheduleResult {
    bool ok = false;
    std::optional<QString> code;
};

// What a promo code takes off an amount, or why that could not be learnt.
struct PromoQuote {
    std::optional<CallError> error;
    QString title;
    double discount = 0;
};

// What became of a status change. The booking shows the new status at once in every case but
// notSaved; after a refusal the next synchronisation brings back the server's status.
struct StatusOutcome {
    enum class Kind {
        done,     // the server took it (or a booking still queued changed in the queue)
        queued,   // no connection: it goes with the next synchronisation
        refused,  // the server refused it, with the code of its reply
        notSaved, // neither sent nor queued: the booking shows what it was
    };
    Kind kind = Kind::notSaved;
    std::optional<QString> code;

    // The change stands or will be sent by itself.
    bool taken() const { return kind == Kind::done || kind == Kind::queued; }
};

// Each call returns the store's own task, so the facade may be a temporary.
class BookingOps {
public:
    explicit BookingOps(AppStore& store) : m_store(store) {}

    QCoro::Task<BookResult> book(BookingOrder order) const;
    QCoro::Task<std::optional<QList<SlotsDay>>> loadSlots(Salon salon, QList<Service> services,
                                                          std::optional<int> minutes, bool together = false) const;
    // Asks what the code (sent as given) takes off the amount at the place; never throws.
    QCoro::Task<PromoQuote> quotePromo(QString code, QString providerId, qint64 amount) const;
    QCoro::Task<RescheduleResult> reschedule(QString bookingId, QDateTime time, std::optional<QString> worker) const;
    // Optimistic: the booking changes at once; callers need not await it or read the outcome.
    QCoro::Task<StatusOutcome> setStatus(QString bookingId, BookingStatus status) const;
    // The place applies ("confirm") or declines a booking's promo code, then synchronises;
    // nothing on success, else why the decision was not taken. Never throws.
    QCoro::Task<std::optional<CallError>> decidePromo(QString bookingId, bool apply) const;
    QCoro::Task<bool> postponeVisitQuestion(QString bookingId, bool late) const;
    QCoro::Task<std::optional<QJsonObject>> loadDayCalendar(QString salonId, QDate day) const;

private:
    AppStore& m_store;
};
