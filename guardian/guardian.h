#pragma once

// The program the user starts. Without any toolkit it covers the screen and
// takes the keyboard and pointer at once, then starts the lock (the Qt
// program beside it) and hands the screen over once the lock is on screen.
// It keeps its black window beneath the lock's, so that if the lock ends in
// any way but the user quitting (a crash, a signal, its X connection cut) the
// screen is still covered; it takes the grabs back and starts a fresh lock,
// which comes up locked. When it gives up, and what it does after each end
// of the lock, is guardian/policy.h: once covered, never on another
// program's word.
//
// One lock per display: the guardian claims it with a selection of its own
// (guardian/claim.h). A second start finds the claim held by a running lock
// of ours, asks it to lock (the owner may be in), and ends.
//
// No signal from the terminal ends it (hang-up, a closed pipe, the quit and
// stop keys); SIGTERM and SIGINT end the whole lock. The lock runs in a
// process group of its own, so the terminal's signals reach the guardian
// alone.
//
// The suspend delay an idle watcher hands over (XSS_SLEEP_LOCK_FD) is closed
// once the screen is covered and both grabs are held; the lock never gets it.
//
// Returns the exit status: 0 once the user quit; 2 when a lock of ours
// already runs on the display and has locked it; 1, with the reason on
// stderr, when the display cannot be opened, the running lock does not
// answer, or the lock cannot start at all (a broken installation locks
// nobody out).
namespace guardian {

int Run();

} // namespace guardian
