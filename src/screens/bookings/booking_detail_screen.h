#pragma once

// The one view of a booking, for both sides: the header with the status, the client's history at
// the place (work mode), the promo code, the drive to the place (client mode), the contact tiles,
// the details and the actions of the mode. It keeps the booking's id and looks the booking up at
// every refresh; a booking the store no longer has shows the not-found state in place.
//
//     openBookingDetail(this, m_store, booking);

#include "core/booking.h"
#include "kit/latest.h"
#include "kit/memo.h"
#include "screens/bookings/booking_rules.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <tuple>

class AppStore;
class BookingPromoCard;
class ClientHistoryCard;
class DSAppBar;
class DSAvatar;
class DSBadge;
class DSButton;
class DSCard;
class DSPage;
class DSText;
class QHBoxLayout;
class TravelToSalonCard;

class BookingDetailScreen : public QWidget {
    Q_OBJECT
public:
    BookingDetailScreen(AppStore& store, QString bookingId, QWidget* parent = nullptr);

    QString bookingId() const { return m_bookingId; }
    // The actions offered now, in order (none while the booking is not found).
    QList<bookings::Action> actions() const { return m_actions; }
    bool isNotFound() const { return !m_shown; }
    // Runs an action as its button would.
    void runAction(bookings::Action action);

public Q_SLOTS:
    // Store → widgets: the booking looked up again, everything it shows. No I/O.
    void refresh();
    // What follows the clock alone (No-show, the drive card), from the booking last looked up.
    void renderClock();

private:
    QWidget* buildHeader();
    QWidget* buildContacts();
    void renderHeader(const Booking& b);
    void renderContacts(const Booking& b);
    void renderDetails(const Booking& b);
    void renderTravel(const Booking& b, const QDateTime& now);
    void renderActions(const QDateTime& now);
    // Gives the keyboard focus back to the page after the buttons it was on went.
    void refocus();
    void renderReview(const Booking& b);
    void openReschedule();
    QCoro::Task<> cancel();

    AppStore& m_store;
    QString m_bookingId;
    // The booking as last looked up, and what was worked out from it.
    std::optional<Booking> m_shown;
    std::optional<Salon> m_place;
    bool m_workMode = false;
    bool m_mayAct = false;
    QList<bookings::Action> m_actions;
    // The language and the actions the buttons were made for.
    ui::Memo<std::pair<bool, QList<bookings::Action>>> m_actionsShown;
    // Work mode, the call button's label, whether a phone dials, whether the place is known.
    ui::Memo<std::tuple<bool, QString, bool, bool>> m_contactsShown;
    // One line of the details group: its object name, icon, texts and the price on its right.
    struct DetailLine {
        QString name;
        QString icon;
        QString title;
        QString subtitle;
        QString trailing;
        bool operator==(const DetailLine&) const = default;
    };
    // The group's title and its lines.
    ui::Memo<std::pair<QString, QList<DetailLine>>> m_detailsShown;
    ui::Latest m_canceling;

    DSAppBar* m_bar;
    DSPage* m_page;
    DSCard* m_header = nullptr;
    DSAvatar* m_avatar = nullptr;
    DSText* m_name = nullptr;
    DSText* m_second = nullptr;
    QWidget* m_headerRow = nullptr;
    DSBadge* m_badge = nullptr;
    ClientHistoryCard* m_history = nullptr;
    BookingPromoCard* m_promo = nullptr;
    QWidget* m_travelHolder = nullptr;
    TravelToSalonCard* m_travel = nullptr;
    QWidget* m_contacts = nullptr;
    QWidget* m_details = nullptr;
    QWidget* m_actionsBlock = nullptr;
    DSButton* m_review = nullptr;
    QHBoxLayout* m_contactsRow = nullptr;
    QWidget* m_empty = nullptr;
    ui::Memo<QString> m_emptyShown;
};

// Pushes the detail of the booking on the navigator of `context` (nothing without one).
void pushBookingDetail(QWidget* context, AppStore& store, const QString& bookingId);
