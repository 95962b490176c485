#pragma once

// What other features open of the client pages: a place's page, a master's page, the booking
// wizard and the review sheet of a visit.

#include "core/booking.h"
#include "core/salon.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <optional>

class AppStore;
class MasterScreen;
class QWidget;
class ReviewSheet;
class SalonScreen;

// Pushes the page of the place on the context's navigator, renewed on every store change; the
// owner's preview when asked.
SalonScreen* pushSalonScreen(AppStore& store, QWidget* context, const Salon& salon, bool ownerView);

// Pushes the master's page on the context's navigator, renewed on every store change. onChoose
// set: the button reads "Choose", calls it and closes the page; canBook false: no button. Returns
// the page, or nullptr without a navigator.
MasterScreen* pushMasterScreen(AppStore& store, QWidget* context, Worker worker, Salon salon,
                               std::function<void()> onChoose = {}, bool canBook = true);

// What the wizard opens with besides the place.
struct BookingArgs {
    // The place books one of its clients; honoured only in work mode for one of the user's places.
    bool bySalon = false;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<Service> preselected;
    std::optional<QDateTime> start;
    // The master to start with, by name.
    std::optional<QString> worker;
};

// Pushes a new wizard as a full-screen dialog on the navigator of the context. Returns at once.
void openBooking(QWidget* context, AppStore& store, const Salon& salon, BookingArgs args = {});

// Opens the review sheet for a visit over the window of `context` and returns at once; nullptr
// without a window.
ReviewSheet* showReviewSheet(QWidget* context, AppStore& store, Booking booking);
