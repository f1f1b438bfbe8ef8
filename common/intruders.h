#pragma once

#include "common/xcb.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace stack {

// Windows of other clients put beneath ours lately, and when. One that
// keeps coming back above the locked screen, faster than anything but a
// client fighting the lock would, is one to unmap. Bounded, but never
// forgotten wholesale: once full, only windows not seen within the last
// while make room, so a client with more windows than that cannot make us
// forget the ones already caught. No X calls here.
class IntruderLog {
public:
    static constexpr int kTimes = 3;
    static constexpr int64_t kWithinMs = 1000;
    static constexpr size_t kMaxWindows = 1024;

    // `window` was just put beneath ours: true when it has come back kTimes
    // within kWithinMs.
    bool cameBack(xcb::Window window, int64_t nowMs);
    void forget(xcb::Window window) { windows_.erase(window); }
    size_t size() const { return windows_.size(); }

private:
    void prune(int64_t nowMs);

    std::unordered_map<xcb::Window, std::vector<int64_t>> windows_;
};

} // namespace stack
