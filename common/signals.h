#pragma once

// Signals that end a process unless it says otherwise, but that nobody sends
// to end a screen lock: the terminal hanging up, a pipe closing, the
// terminal's quit and stop keys, and the ones programs use among
// themselves (SIGUSR1, SIGALRM and the like). Both programs ignore them, so
// that none ends or stops one of them alone; SIGTERM and SIGINT still end
// the lock. Ignored signals stay ignored across exec.
void IgnoreStraySignals();
