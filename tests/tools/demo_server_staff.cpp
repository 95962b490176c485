// The demo server's calls for team, organisation, services, hours and payroll.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

std::optional<FakeReply> DemoServer::staffRoute(const Call& call)
{
    (void)call;
    return std::nullopt;
}

void DemoServer::seedStaff()
{
}
