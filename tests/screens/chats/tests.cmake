# The chats list, the conversation, payment receipts and the team chat.
