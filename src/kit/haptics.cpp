/*
 * Routes feedback to one installed object, or a no-op without one.
 */
#include "kit/haptics.h"

namespace {
Haptics noHaptics;
Haptics* current = &noHaptics;
} // namespace

Haptics& Haptics::instance() { return *current; }

void Haptics::set(Haptics* h) { current = h ? h : &noHaptics; }
