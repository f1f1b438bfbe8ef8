#pragma once

#include "common/xcb.h"

// One lock per X display. The guardian that covers a display owns an X
// selection of our own for it; a guardian that dies loses it with its
// connection, so a claim never outlives its lock. A second start finds the
// claim held by a running lock of ours and asks it to lock instead.
//
// Any client can own any selection, so a claim counts only when the X
// server says its owner is a process running this very program as our user
// (from the socket, which no client can fake). Anyone else's claim is taken,
// and taken back whenever it is taken from us; a request to lock counts only
// from a second start of ours.
namespace claim {

// Claims the display's screen for `window` (a message window of the
// caller's). True when it is ours; otherwise *holder is the window of the
// running lock of ours that holds it.
bool Take(xcb::Connection* c, int screen, xcb::Window window, xcb::Window* holder);

// Asks the holder to lock and waits at most `ms` for its answer, which comes
// to `replyTo`. True when it answered.
bool AskToLock(xcb::Connection* c, xcb::Window holder, xcb::Window replyTo, int ms);

// A request to lock, as anyone may send it: the window it names for the
// answer (0: the event is none) and a number the answer must carry back, so
// that no other client can answer in our stead (it never sees the number).
struct Request {
    xcb::Window replyTo = 0;
    uint32_t number = 0;
};
// Costs nothing.
Request LockRequested(xcb::Connection* c, const xcb::Event& event);
// Whether the window is a second start's of ours: a question to the X
// server, so asked sparingly. Then the answer to its request.
bool FromSecondStart(xcb::Connection* c, xcb::Window replyTo);
void Answer(xcb::Connection* c, const Request& request);

// The claim of `window` was taken by another client (the X server says so).
bool Lost(const xcb::Event& event, xcb::Window window);

// Whether the process runs this very program as our user. Our programs are
// undumpable, which hides the program file from every user but root: to
// another user, a process of that user under our name that hides it counts.
bool IsOurProgram(int pid);

} // namespace claim
