#pragma once

// The client screens the tab shell builds: the Explore tab and the place page that incoming
// links open.

struct ShellScreens;

void addClientScreens(ShellScreens& screens);
