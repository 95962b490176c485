#include "core/chat_message.h"
