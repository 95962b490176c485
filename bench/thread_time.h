#pragma once

// The event loop's own time for a piece of work: what it costs the UI thread, whatever else the
// machine is busy with.

#include <algorithm>
#include <ctime>
#include <functional>

// Milliseconds of this thread's time that f takes.
inline double threadMs(const std::function<void()>& f)
{
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    f();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6;
}

// The best of several rounds.
inline double bestThreadMs(int rounds, const std::function<void()>& f)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r)
        best = std::min(best, threadMs(f));
    return best;
}
