#pragma once

// What a store announcement is about. Each flag names a part of the store's state; a screen
// renders on the flags whose state it shows.

#include <QtCore/QFlags>
#include <QtCore/QMetaType>

enum class Change : unsigned {
    session = 1u << 0,   // the account, sign-in and sign-out, work mode, a linked place
    settings = 1u << 1,  // language and theme
    catalogue = 1u << 2, // services, places, industries, reviews, favourites
    bookings = 1u << 3,  // bookings, queued bookings, requests seen or snoozed
    staff = 1u << 4,     // workers
    chats = 1u << 5,     // messages, unread and hidden chats
    payroll = 1u << 6,   // pay records
    notices = 1u << 7,   // in-app and server notices
    rights = 1u << 8,    // permissions, work access, workplaces, the chosen branch
    online = 1u << 9,    // reachability of the server
    // A synchronisation ended that changed none of the above: only what depends on the clock moves.
    timePassed = 1u << 10,
};
Q_DECLARE_FLAGS(Changes, Change)
Q_DECLARE_OPERATORS_FOR_FLAGS(Changes)

// Everything a store announcement can be about except the clock.
inline constexpr Changes anyStateChange = Changes::fromInt((1u << 10) - 1);

Q_DECLARE_METATYPE(Changes)
