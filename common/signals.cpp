/*
 * Sets a fixed list of stray signals, then every real-time signal from SIGRTMIN to SIGRTMAX, to
 * SIG_IGN.
 */
#include "common/signals.h"

#include <csignal>
#include <initializer_list>

void IgnoreStraySignals() {
    for (int s : {SIGHUP, SIGPIPE, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGUSR1, SIGUSR2, SIGALRM,
                  SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXFSZ})
        std::signal(s, SIG_IGN);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        std::signal(s, SIG_IGN);
}
