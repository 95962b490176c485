#pragma once

// What the demo server answers in place of the map tile service and the routing service: plain
// generated tiles (a grid with the tile's level, column and row) and small OSRM-protocol routes.

#include "support/fake_server.h"

#include <QtCore/QByteArray>

#include <optional>

namespace DemoTiles {

// "/tiles/<z>/<x>/<y>.png" under the server's base.
inline constexpr const char* tilePrefix = "/tiles/";

// The PNG of a generated tile (remembered for the next ask), or empty outside the world.
QByteArray png(int z, int x, int y);

// The answer to a tile or route request, or none for any other path.
std::optional<FakeReply> answer(const RecordedRequest& request);

} // namespace DemoTiles
