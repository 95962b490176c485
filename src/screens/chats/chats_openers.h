#pragma once

// What other features open of the chats feature.

#include "core/booking.h"

#include <QtCore/QString>

#include <optional>

class AppStore;
class QWidget;
struct Salon;

// Pushes the conversation of a place with one client: the place alone opens the signed-in client's
// own conversation; the booking detail adds the booking; in work mode the peer is the client.
void openChat(QWidget* context, AppStore& store, const Salon& salon, std::optional<Booking> booking = std::nullopt,
              QString peerPhone = {}, QString peerName = {});
