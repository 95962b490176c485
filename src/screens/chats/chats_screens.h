#pragma once

// What the chats feature adds to the shell: its pages and what other screens open of it.

#include "core/changes.h"

struct ShellScreens;

void addChatScreens(ShellScreens& screens);
// The announcements the chat pages render on.
Changes chatPageChanges();
