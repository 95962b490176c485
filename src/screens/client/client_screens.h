#pragma once

// The client screens the tab shell builds: the Explore tab and the place page that incoming
// links open. Also wires what the place page opens and the wizard's drive estimate.

struct ShellScreens;

void addClientScreens(ShellScreens& screens);
