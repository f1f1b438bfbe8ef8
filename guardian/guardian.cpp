#include "guardian/guardian.h"

#include "common/clock.h"
#include "common/handover.h"
#include "common/signals.h"
#include "guardian/hold.h"
#include "guardian/policy.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace guardian {
namespace {

// Grabs wanted but not held are tried again on every X event that may free
// them; this is only the backstop between those, while they are wanted.
constexpr int kGrabRetryMs = 50;
constexpr int kReconnectMs = 100;
constexpr int kTermWaitMs = 2000;

// The lock program beside this one (the build directory, an install of
// one's own), or where a package keeps it out of the search path:
// <prefix>/libexec/pomlock/ for this program in <prefix>/bin/.
std::string lockPath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return handover::kLockProgram;
    const std::string path(self, size_t(n));
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    const std::string beside = dir + handover::kLockProgram;
    const std::string packaged = dir + "../libexec/pomlock/" + handover::kLockProgram;
    if (access(beside.c_str(), X_OK) != 0 && access(packaged.c_str(), X_OK) == 0) return packaged;
    return beside; // also what a failure to start it names
}

// The suspend delay an idle watcher hands over (xss-lock -l): a descriptor
// the machine waits on before it sleeps. Kept from the lock, closed as soon
// as the screen is covered and held. The only thing read from the
// environment: it is the watcher's hand-over, not a setting.
int takeSleepLock() {
    const char* value = std::getenv("XSS_SLEEP_LOCK_FD");
    if (!value || !*value) return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    if (*end != '\0' || fd <= 2 || fd > 65535 || fcntl(int(fd), F_GETFD) < 0) return -1;
    fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    return int(fd);
}

class Guardian {
public:
    int run();

private:
    int handOverToRunning(xcb::Window holder);
    void startLock();
    void readLock();
    void heard(const handover::Message& m);
    void lockGone();
    void childExited(int status);
    void lockEnded(const LockEnd& end);
    void cover();
    void takeGrabs();
    void offerGrabs();
    void takeBack();
    void handleX();
    void reconnect();
    void releaseSleepLock();
    void waitForEvents();
    int terminate(int sig);
    int timeout() const;

    Hold hold_;
    Policy policy_;
    handover::Channel lock_; // to the lock that runs now
    LockEnd said_;           // what it has said so far
    sigset_t oldMask_{};
    int signals_ = -1;
    int sleepLock_ = -1;
    pid_t child_ = -1;
    bool wantGrabs_ = true; // no lock holds the keyboard and pointer
    xcb::Window lockWindow_ = 0;
    long long refusedAt_ = -1; // a lock compared a wrong password
    long long restartAt_ = -1;
    long long reconnectAt_ = -1;
    long long grabRetryAt_ = -1;
    bool moreX_ = false;  // X events wait that the last turn did not read
    int exitStatus_ = -1; // set when it is time to go
};

int Guardian::run() {
    IgnoreStraySignals();
    sleepLock_ = takeSleepLock();
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : {SIGCHLD, SIGTERM, SIGINT})
        sigaddset(&mask, s);
    sigprocmask(SIG_BLOCK, &mask, &oldMask_);
    signals_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals_ < 0) { // without it a crashed lock would never be restarted
        std::fprintf(stderr, "pomlock: cannot watch the lock: %s\n", std::strerror(errno));
        return 1;
    }
    if (!hold_.connect()) {
        std::fprintf(stderr, "pomlock: cannot open the X display '%s'\n",
                     xcb::DisplayName().c_str());
        return 1;
    }
    xcb::Window holder = 0;
    if (!hold_.claim(&holder)) return handOverToRunning(holder);
    fcntl(hold_.displayFd(), F_SETFD, FD_CLOEXEC);
    fcntl(hold_.grabsFd(), F_SETFD, FD_CLOEXEC);
    cover();
    startLock();

    while (exitStatus_ < 0) {
        waitForEvents();
        const long long now = MonotonicMs();
        if (lock_.isOpen()) readLock();
        handleX();
        if (wantGrabs_ && !hold_.holdsGrabs() && grabRetryAt_ >= 0 && now >= grabRetryAt_)
            takeGrabs();
        if (restartAt_ >= 0 && now >= restartAt_ && exitStatus_ < 0) {
            restartAt_ = -1;
            startLock();
        }
    }
    hold_.close();
    return exitStatus_;
}

// Until something happens: a signal, the X server, the lock, a timer.
void Guardian::waitForEvents() {
    pollfd fds[4] = {{signals_, POLLIN, 0},
                     {hold_.displayFd(), POLLIN, 0},
                     {hold_.grabsFd(), POLLIN, 0},
                     {lock_.fd(), short(POLLIN | (lock_.waiting() ? POLLOUT : 0)), 0}};
    poll(fds, 4, moreX_ ? 0 : timeout());
    if (fds[3].revents & POLLOUT) lock_.flush();
    if (!fds[0].revents) return;
    signalfd_siginfo info;
    while (read(signals_, &info, sizeof info) == sizeof info) {
        if (info.ssi_signo != SIGCHLD) {
            exitStatus_ = terminate(int(info.ssi_signo));
            return;
        }
        int status = 0;
        if (child_ > 0 && waitpid(child_, &status, WNOHANG) == child_) childExited(status);
    }
}

// A lock of ours holds the display: it locks, this start ends without
// having shown or grabbed anything.
int Guardian::handOverToRunning(xcb::Window holder) {
    const bool answered = hold_.askToLock(holder);
    releaseSleepLock();
    hold_.close();
    if (!answered) {
        std::fprintf(stderr, "pomlock: the lock already running on '%s' does not answer\n",
                     xcb::DisplayName().c_str());
        return 1;
    }
    std::fprintf(stderr, "pomlock: already running on '%s'; it locks the screen\n",
                 xcb::DisplayName().c_str());
    return 2;
}

int Guardian::timeout() const {
    long long next = -1;
    for (long long t : {restartAt_, reconnectAt_, wantGrabs_ ? grabRetryAt_ : -1LL})
        if (t >= 0 && (next < 0 || t < next)) next = t;
    return next < 0 ? -1 : int(std::max(0LL, next - MonotonicMs()));
}

// A lock that cannot be started now (no descriptor, no process to spare)
// ends as one that died at once: tried again after a pause, the screen
// covered meanwhile.
void Guardian::startLock() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        std::fprintf(stderr, "pomlock: cannot talk to the lock: %s\n", std::strerror(errno));
        lockEnded(LockEnd());
        return;
    }
    lock_ = handover::Channel(pair[0]);
    // Waiting for the lock when it starts reading.
    lock_.send({handover::Word::Cover, hold_.window()});
    if (policy_.plain()) lock_.send({handover::Word::Plain});
    if (refusedAt_ >= 0)
        lock_.send(
            {handover::Word::Refused, uint32_t(std::min(MonotonicMs() - refusedAt_, 1LL << 31))});

    const std::string path = lockPath();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0); // the terminal's keys and hang-up are the guardian's to hear
        if (pair[1] == handover::kLockFd)
            fcntl(pair[1], F_SETFD, 0);
        else
            dup2(pair[1], handover::kLockFd); // the copy is kept across exec
        sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        const int error = errno;
        std::fprintf(stderr, "pomlock: cannot start %s: %s\n", path.c_str(), std::strerror(error));
        _exit(ExecFailureStatus(error));
    }
    close(pair[1]);
    if (pid < 0) {
        lock_.close();
        std::fprintf(stderr, "pomlock: cannot start the lock: %s\n", std::strerror(errno));
        lockEnded(LockEnd());
        return;
    }
    child_ = pid;
    said_ = LockEnd();
}

void Guardian::readLock() {
    std::vector<handover::Message> messages;
    const bool open = lock_.receive(&messages);
    for (const handover::Message& m : messages)
        heard(m);
    if (!open) lockGone();
}

void Guardian::heard(const handover::Message& m) {
    said_.said = true;
    switch (m.word) {
    case handover::Word::Up:
        said_.up = true;
        hold_.letAbove(m.value); // its windows stand above ours
        break;
    case handover::Word::Broken:
        said_.broken = !said_.up; // once it has the display, no longer believed
        break;
    case handover::Word::Ready:
        // On screen and painted: the screen is the lock's now. Our cover
        // stays beneath it, for the moment it might go. The lock ends our
        // grabs' connection as it grabs (a new one follows), so that nobody
        // can grab in between; until it does, we keep them.
        lockWindow_ = m.value;
        wantGrabs_ = false;
        offerGrabs();
        break;
    case handover::Word::Release:
        // The lock could not end our grabs' connection (the X server does
        // not say whose the token is): it grabs as soon as we let go.
        if (!wantGrabs_) hold_.ungrab();
        break;
    case handover::Word::Settled:
        said_.settled = true;
        break;
    case handover::Word::Quit:
        said_.quit = true;
        break;
    case handover::Word::Refused:
        refusedAt_ = MonotonicMs();
        break;
    default:
        break;
    }
}

// The lock's end of the socket closed: it has ended, or is ending. Whatever
// it was doing, the screen is ours again.
void Guardian::lockGone() {
    lock_.close();
    lockWindow_ = 0;
    hold_.letAbove(0);
    if (!said_.quit) cover(); // quitting, the user is done; the lock lets go itself
}

void Guardian::childExited(int status) {
    child_ = -1;
    if (lock_.isOpen()) readLock(); // what it said before it ended counts
    if (lock_.isOpen()) lockGone();
    LockEnd end = said_;
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : 0;
    lockEnded(end);
}

void Guardian::lockEnded(const LockEnd& end) {
    const NextStep next = policy_.afterEnd(end);
    switch (next.kind) {
    case NextStep::Quit:
        exitStatus_ = 0;
        break;
    case NextStep::GiveUp:
        // The lock has said why on stderr (or the start of it did).
        std::fprintf(stderr, "pomlock: the lock cannot start\n");
        exitStatus_ = next.exitStatus;
        break;
    case NextStep::Restart:
        if (end.quit) cover(); // it said the user quit, yet did not end cleanly
        restartAt_ = MonotonicMs() + next.delayMs;
        break;
    }
}

// The black window over everything and the grabs: nothing of the desktop
// shows and nothing reaches it while no lock is up.
void Guardian::cover() {
    wantGrabs_ = true;
    hold_.show();
    takeGrabs();
}

void Guardian::takeGrabs() {
    grabRetryAt_ = hold_.grab() ? -1 : MonotonicMs() + kGrabRetryMs;
    if (hold_.holdsGrabs()) releaseSleepLock(); // covered and held: the machine may sleep
}

// The keyboard and pointer are the lock's to take, from the connection that
// holds ours: it ends that connection and grabs in one go.
void Guardian::offerGrabs() {
    hold_.readGrabs(); // an end not yet noticed: no token
    lock_.send({handover::Word::Yield, hold_.grabToken()});
}

// A grab of the display ended while the lock should hold the keyboard and
// pointer: its own, broken (a grab-breaking key), or only another client's.
// We ask for both at once: if the lock still has them this fails; if not
// (it is slow to take them again, flooded, stopped), nobody else gets them
// meanwhile, and they are the lock's to take over as at the hand-over.
void Guardian::takeBack() {
    hold_.grab();
    if (hold_.holdsAnyGrab()) offerGrabs();
}

void Guardian::releaseSleepLock() {
    if (sleepLock_ >= 0) close(sleepLock_);
    sleepLock_ = -1;
}

// Another client cut a connection of ours: a new one, with a new black
// window or new grabs.
void Guardian::reconnect() {
    const long long now = MonotonicMs();
    if (reconnectAt_ >= 0 && now < reconnectAt_) return;
    const xcb::Window before = hold_.window();
    hold_.reopen();
    if (hold_.broken()) {
        reconnectAt_ = now + kReconnectMs;
        return;
    }
    reconnectAt_ = -1;
    fcntl(hold_.displayFd(), F_SETFD, FD_CLOEXEC);
    fcntl(hold_.grabsFd(), F_SETFD, FD_CLOEXEC);
    if (hold_.window() != before) lock_.send({handover::Word::Cover, hold_.window()});
    if (wantGrabs_) takeGrabs();
}

void Guardian::handleX() {
    hold_.readGrabs();
    if (hold_.broken()) reconnect();
    if (hold_.broken()) return;
    const Hold::Events events = hold_.poll(lock_.isOpen() ? lockWindow_ : 0);
    moreX_ = events.more;
    if (events.remade) lock_.send({handover::Word::Cover, hold_.window()});
    // The lock's window destroyed: if its whole connection went, its grabs
    // went with it and are free to take; if the lock still holds them (only
    // its window was destroyed), this fails; if it got them, the lock's new
    // window says "ready" again and they are handed back.
    if (events.lockDestroyed && !wantGrabs_) hold_.grab();
    if (events.grabEnded && wantGrabs_) takeGrabs();
    if (events.grabEnded && !wantGrabs_ && lock_.isOpen()) takeBack();
    if (events.askedToLock) {
        // The lock locks, if the owner is in; a lock still on its way up
        // comes up locked anyway.
        lock_.send({handover::Word::Lock});
        hold_.answer(events.request);
    }
}

int Guardian::terminate(int sig) {
    // Asked to end: the whole lock ends, as when it ran on its own.
    if (child_ > 0) {
        kill(child_, SIGTERM);
        const long long deadline = MonotonicMs() + kTermWaitMs;
        int status = 0;
        while (waitpid(child_, &status, WNOHANG) == 0) {
            if (MonotonicMs() >= deadline) {
                kill(child_, SIGKILL);
                waitpid(child_, &status, 0);
                break;
            }
            pollfd pfd{signals_, POLLIN, 0};
            poll(&pfd, 1, 10);
            signalfd_siginfo info;
            while (read(signals_, &info, sizeof info) == sizeof info) {
            }
        }
    }
    hold_.close();
    std::signal(sig, SIG_DFL);
    sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    std::raise(sig);
    return 128 + sig;
}

} // namespace

int Run() {
    Guardian guardian;
    return guardian.run();
}

} // namespace guardian
