// The demo server's calls for the profile, verification, profiles, reviews and blocked users.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

std::optional<FakeReply> DemoServer::profileRoute(const Call& call)
{
    (void)call;
    return std::nullopt;
}

void DemoServer::seedProfile()
{
}
