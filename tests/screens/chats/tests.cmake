# The chats list, the conversation, payment receipts and the team chat.
ulvo_add_screen_test(test_chat_logic screens/chats/test_chat_logic.cpp)
ulvo_add_screen_test(test_chat_screen screens/chats/test_chat_screen.cpp screens/chats/chat_fixture.h)
ulvo_add_screen_test(test_chats_screen screens/chats/test_chats_screen.cpp screens/chats/chat_fixture.h)
ulvo_add_screen_test(test_team_chat screens/chats/test_team_chat.cpp screens/chats/chat_fixture.h)
# The demo server's chats and team chat.
ulvo_add_test(test_demo_chats tools/test_demo_chats.cpp)
target_link_libraries(test_demo_chats PRIVATE ulvo_demo_server)
