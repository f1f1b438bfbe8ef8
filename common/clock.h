#pragma once

#include <ctime>

// Milliseconds of the monotonic clock, for the toolkit-free programs' timers.
inline long long MonotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}
