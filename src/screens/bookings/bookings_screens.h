#pragma once

// What the bookings feature adds to the shell: its pages and what other screens open of it.

struct ShellScreens;

void addBookingScreens(ShellScreens& screens);
