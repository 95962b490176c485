#pragma once

// The states of a booking. The records' wire names live with the records (core/booking.h); the
// kit's status marks paint them.

#include <array>

enum class BookingStatus {
    pendingApproval,
    booked,
    pendingMove,
    moved,
    inProgress,
    readyForPayment,
    completed,
    canceled,
    noShow,
};

inline constexpr std::array<BookingStatus, 9> allBookingStatuses = {
    BookingStatus::pendingApproval, BookingStatus::booked,          BookingStatus::pendingMove,
    BookingStatus::moved,           BookingStatus::inProgress,      BookingStatus::readyForPayment,
    BookingStatus::completed,       BookingStatus::canceled,        BookingStatus::noShow,
};
