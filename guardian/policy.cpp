#include "guardian/policy.h"

#include <algorithm>
#include <cerrno>

namespace guardian {
namespace {
// The statuses of a program that could not be executed at all: not found,
// not executable, or its libraries missing (the dynamic loader's).
bool neverRan(const LockEnd& end) {
    return end.exited && !end.said && (end.status == 126 || end.status == 127);
}
} // namespace

int ExecFailureStatus(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return 127;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case EISDIR:
        return 126;
    default:
        return 125;
    }
}

NextStep Policy::afterEnd(const LockEnd& end) {
    if (end.quit && end.exited && end.status == 0) return {NextStep::Quit, 0, false, 0};
    everUp_ = everUp_ || end.up;
    if (!everUp_ && (neverRan(end) || end.broken))
        return {NextStep::GiveUp, 0, false, end.exited ? std::max(1, end.status) : 1};
    if (end.settled) {
        earlyDeaths_ = 0;
        return {NextStep::Restart, 0, false, 0};
    }
    ++earlyDeaths_;
    const int delay = std::min(kMaxBackoffMs, kFirstBackoffMs << std::min(earlyDeaths_ - 1, 8));
    return {NextStep::Restart, delay, plain(), 0};
}

} // namespace guardian
