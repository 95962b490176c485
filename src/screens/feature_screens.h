#pragma once

// Every feature's pages and openers, registered in the shell's screen table. The app and the
// screen gallery call it once at start.

struct ShellScreens;

void addFeatureScreens(ShellScreens& screens);
