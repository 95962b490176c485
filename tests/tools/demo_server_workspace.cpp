// The demo server's calls for team, organisation, services, hours, payroll, the place editor, clients and reports.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

std::optional<FakeReply> DemoServer::workspaceRoute(const Call& call)
{
    (void)call;
    return std::nullopt;
}

void DemoServer::seedWorkspace()
{
}
