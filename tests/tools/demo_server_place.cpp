// The demo server's calls for the place editor, geocoding, the client base and reports.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

std::optional<FakeReply> DemoServer::placeRoute(const Call& call)
{
    (void)call;
    return std::nullopt;
}

void DemoServer::seedPlace()
{
}
