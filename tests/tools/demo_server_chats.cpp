// The demo server's calls for chats and the team chat.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

std::optional<FakeReply> DemoServer::chatsRoute(const Call& call)
{
    (void)call;
    return std::nullopt;
}

void DemoServer::seedChats()
{
}
