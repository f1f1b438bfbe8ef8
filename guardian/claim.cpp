#include "guardian/claim.h"

#include "common/clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace claim {
namespace {
constexpr char kRequest[] = "_POMLOCK_LOCK";
constexpr char kAnswer[] = "_POMLOCK_LOCKING";

// The program a process runs; a file replaced since (an upgrade) still names it.
std::string programOf(const std::string& proc) {
    char path[4096];
    const ssize_t n = readlink((proc + "/exe").c_str(), path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string program(path, size_t(n));
    const std::string deleted = " (deleted)";
    if (program.size() > deleted.size() &&
        program.compare(program.size() - deleted.size(), deleted.size(), deleted) == 0)
        program.resize(program.size() - deleted.size());
    return program;
}

// The process's name and whether its real and effective users are ours, as
// /proc/PID/status says (which anyone may read).
std::string statusLine(const std::string& proc, const std::string& field) {
    char text[4096];
    const int fd = open((proc + "/status").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    const ssize_t n = read(fd, text, sizeof text);
    close(fd);
    if (n <= 0) return std::string();
    const std::string status(text, size_t(n));
    const std::string prefix = field + ":\t";
    for (size_t at = 0; at < status.size();) {
        const size_t end = std::min(status.find('\n', at), status.size());
        if (status.compare(at, prefix.size(), prefix) == 0)
            return status.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 1;
    }
    return std::string();
}
std::string nameOf(const std::string& proc) {
    return statusLine(proc, "Name");
}
bool runsAsUs(const std::string& proc) {
    unsigned long real = 0, effective = 0;
    return std::sscanf(statusLine(proc, "Uid").c_str(), "%lu %lu", &real, &effective) == 2 &&
           real == getuid() && effective == geteuid();
}

// The client behind `resource` is a process of ours, as the X server knows it.
bool madeByUs(xcb::Connection* c, uint32_t resource) {
    int pid = 0;
    return xcb::ClientPid(c, resource, &pid) && IsOurProgram(pid);
}

xcb::Atom selectionOf(xcb::Connection* c, int screen) {
    return xcb::Intern(c, ("_POMLOCK_S" + std::to_string(screen)).c_str());
}
} // namespace

bool IsOurProgram(int pid) {
    if (pid <= 0) return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat st;
    if (stat(proc.c_str(), &st) != 0) return false;
    if (st.st_uid != geteuid()) return false;
    const std::string program = programOf(proc);
    if (!program.empty()) return program == programOf("/proc/self");
    // Our programs make themselves undumpable, and the kernel then shows their
    // program file to root alone: to any other user, one of them is a process
    // of that user whose program is hidden so, under our name.
    return errno == EACCES && runsAsUs(proc) && nameOf(proc) == nameOf("/proc/self");
}

bool Take(xcb::Connection* c, int screen, xcb::Window window, xcb::Window* holder) {
    const xcb::Atom selection = selectionOf(c, screen);
    return selection &&
           xcb::Claim(
               c, selection, window, [c](xcb::Window owner) { return madeByUs(c, owner); }, holder);
}

// Asked again every so often: the running lock looks into one request at a
// time, and another client may be sending it requests of its own.
bool AskToLock(xcb::Connection* c, xcb::Window holder, xcb::Window replyTo, int ms) {
    constexpr long long kAgainMs = 200;
    constexpr int kEventsPerTurn = 256;
    const xcb::Atom answer = xcb::Intern(c, kAnswer);
    const xcb::Atom request = xcb::Intern(c, kRequest);
    uint32_t number = 0;
    while (number == 0)
        if (getrandom(&number, sizeof number, 0) != sizeof number)
            number = uint32_t(MonotonicMs()) | 1;
    long long again = 0;
    for (const long long end = MonotonicMs() + ms; MonotonicMs() < end && !xcb::Broken(c);) {
        if (MonotonicMs() >= again) {
            xcb::SendMessage(c, holder, request, replyTo, number);
            again = MonotonicMs() + kAgainMs;
        }
        xcb::Event e;
        for (int read = 0; read < kEventsPerTurn && xcb::NextEvent(c, 0, &e); ++read)
            if (e.kind == xcb::Kind::ClientMessage && e.window == replyTo && e.type == answer &&
                e.value == number)
                return true;
        pollfd p{xcb::Fd(c), POLLIN, 0};
        poll(&p, 1, int(std::max(0LL, std::min(end, again) - MonotonicMs())));
    }
    return false;
}

Request LockRequested(xcb::Connection* c, const xcb::Event& event) {
    static const xcb::Atom request = xcb::Intern(c, kRequest);
    if (event.kind != xcb::Kind::ClientMessage || event.type != request) return {};
    return {event.value, event.value2};
}

// Anyone may send a request, naming any window: it counts when the window it
// names for the answer is another process's of ours, a second start.
bool FromSecondStart(xcb::Connection* c, xcb::Window replyTo) {
    int pid = 0;
    return replyTo && xcb::ClientPid(c, replyTo, &pid) && pid != getpid() && IsOurProgram(pid);
}

void Answer(xcb::Connection* c, const Request& request) {
    static const xcb::Atom answer = xcb::Intern(c, kAnswer);
    if (request.replyTo) xcb::SendMessage(c, request.replyTo, answer, request.number);
}

bool Lost(const xcb::Event& event, xcb::Window window) {
    return event.kind == xcb::Kind::SelectionClear && event.window == window;
}

} // namespace claim
