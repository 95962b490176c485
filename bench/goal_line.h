#pragma once

// One goal line of a benchmark: "<what>: <value> <unit> (goal: at most <limit>)".

#include <cstdio>

inline void goal(const char* what, double value, const char* unit, double limit, int decimals = 2)
{
    std::printf("%s: %.*f %s (goal: at most %.2f)\n", what, decimals, value, unit, limit);
}
