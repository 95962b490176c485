#pragma once

// What the schedule feature adds to the shell: its pages and what other screens open of it.

struct ShellScreens;

void addScheduleScreens(ShellScreens& screens);
