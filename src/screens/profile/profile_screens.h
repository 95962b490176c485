#pragma once

// What the profile feature adds to the shell: its pages and what other screens open of it.

struct ShellScreens;

void addProfileScreens(ShellScreens& screens);
