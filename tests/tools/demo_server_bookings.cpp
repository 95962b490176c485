// The demo server's calls for booking detail, the promo decision, my bookings.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

std::optional<FakeReply> DemoServer::bookingsRoute(const Call& call)
{
    (void)call;
    return std::nullopt;
}

void DemoServer::seedBookings()
{
}
