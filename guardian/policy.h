#pragma once

// What the guardian does when the lock it started has ended. Pure logic: a
// death, what the lock said before it, and what follows.
//
// The rule: once the screen is covered, the guardian never lets go on
// another program's word. Every end of the lock is a crash to recover from,
// whatever caused it (a signal, a crash in the decoder, another X client
// killing its connection), except two that no other client can bring
// about: the lock program cannot be executed at all, or it said, before it
// opened the display, that it cannot start here. Only those give up (a
// broken installation must not lock the owner out), and only before any
// lock has come up: once one has, the installation works, and a later such
// end is something passing (the loader or the toolkit short of memory, an
// upgrade half done), never a reason to uncover a locked screen. Quitting
// from the panel ends the guardian too.
//
// A lock that dies before its lock sequence has run to the end waits a
// growing pause before the next one starts, and after three such deaths the
// next starts without the stored picture, so that a picture that crashes the
// decoder never keeps the owner out.
namespace guardian {

// How one lock ended.
struct LockEnd {
    bool said = false;    // it said anything at all
    bool up = false;      // its toolkit started: it has the display
    bool broken = false;  // before it had the display: it cannot start here
    bool settled = false; // its lock sequence ran to the end
    bool quit = false;    // the user quit from the panel
    bool exited = false;  // it exited (else a signal ended it) ...
    int status = 0;       // ... with this status
};

struct NextStep {
    enum Kind { Restart, GiveUp, Quit } kind = Restart;
    int delayMs = 0;    // Restart: after this long
    bool plain = false; // Restart: without the stored picture
    int exitStatus = 0; // GiveUp, Quit
};

// The status a lock that could not be executed exits with, as a shell says
// it: not there (127) or not a program we may run (126), an installation that
// cannot start. Anything else passes (the file held open for writing, no
// memory, too many processes: another program can bring those about) and is
// told apart, so that it counts as a crash like any other.
int ExecFailureStatus(int error);

class Policy {
public:
    NextStep afterEnd(const LockEnd& end);
    bool plain() const { return earlyDeaths_ >= kPlainAfterDeaths; }

    static constexpr int kPlainAfterDeaths = 3;
    static constexpr int kFirstBackoffMs = 200;
    static constexpr int kMaxBackoffMs = 5000;

private:
    int earlyDeaths_ = 0;
    bool everUp_ = false; // a lock has had the display: this installation works
};

} // namespace guardian
