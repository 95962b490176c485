#pragma once

// What the chats feature adds to the shell: its pages and what other screens open of it.

struct ShellScreens;

void addChatScreens(ShellScreens& screens);
