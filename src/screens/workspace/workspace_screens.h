#pragma once

// What the workspace feature adds to the shell: its pages and what other screens open of it.

struct ShellScreens;

void addWorkspaceScreens(ShellScreens& screens);
