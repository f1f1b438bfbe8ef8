// pomlock: the program the user starts. It needs no toolkit, so the screen is
// covered before the lock (pomlock-screen, beside it) has even been loaded.
#include "guardian/guardian.h"

#include <sys/prctl.h>

int main() {
    // No core file, and no other process of the user may trace us or read
    // our memory.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    return guardian::Run();
}
