#include "common/intruders.h"

#include <algorithm>

namespace stack {

bool IntruderLog::cameBack(xcb::Window window, int64_t nowMs) {
    auto it = windows_.find(window);
    if (it == windows_.end()) {
        if (windows_.size() >= kMaxWindows) prune(nowMs);
        if (windows_.size() >= kMaxWindows) return false; // the ones we know stay known
        it = windows_.emplace(window, std::vector<int64_t>()).first;
    }
    std::vector<int64_t>& times = it->second;
    times.erase(std::remove_if(times.begin(), times.end(),
                               [nowMs](int64_t t) { return nowMs - t > kWithinMs; }),
                times.end());
    times.push_back(nowMs);
    return int(times.size()) >= kTimes;
}

// Windows not seen within kWithinMs have nothing left to count.
void IntruderLog::prune(int64_t nowMs) {
    for (auto it = windows_.begin(); it != windows_.end();)
        it = nowMs - it->second.back() > kWithinMs ? windows_.erase(it) : std::next(it);
}

} // namespace stack
