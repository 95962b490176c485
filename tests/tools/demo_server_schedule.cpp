// The demo server's calls for the schedule, requests, branches and the day board.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

std::optional<FakeReply> DemoServer::scheduleRoute(const Call& call)
{
    (void)call;
    return std::nullopt;
}

void DemoServer::seedSchedule()
{
}
