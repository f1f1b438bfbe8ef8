#pragma once

#include "common/grabs.h"
#include "common/intruders.h"
#include "common/stack.h"
#include "common/xcb.h"
#include "guardian/claim.h"

#include <unordered_map>
#include <vector>

// The guardian's hold on the display, on two X connections of its own: one
// for its black window and its claim on the display, one for nothing but the
// keyboard and pointer grabs. A client that kills whichever connection holds
// the grabs (the XF86ClearGrab key does) takes the grabs with it, never the
// black window.
//
// Nothing of anyone else's stands above the black window: while no lock is
// up (starting, restarting) it covers everything, and once the lock has its
// windows, they alone stand above it. When a window of another client comes
// above it, the black window and the lock's windows are raised over it in
// the same turn as the X server reports it, from a model of the stacking
// kept from those reports, with no round trip first; one that keeps coming
// back is unmapped.
namespace guardian {

class Hold {
public:
    Hold() = default;
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Connects to the display DISPLAY names. False when it cannot be opened.
    bool connect();
    // Claims the display; false when a running lock of ours holds it (*holder).
    bool claim(xcb::Window* holder);
    // Asks the lock that holds the display to lock; true when it answered.
    bool askToLock(xcb::Window holder);

    // Maps the black window over the whole screen, above everything.
    void show();
    // Drops a connection another client cut and opens a new one: a new black
    // window (shown) and the claim again, or new grabs (broken() says whether
    // it could).
    void reopen();
    // The grabs' connection brings nothing we need (keys and clicks while we
    // hold them are dropped), but it is read: that is how its end is noticed.
    void readGrabs();
    void close();

    int displayFd() const { return xcb::Fd(display_); }
    int grabsFd() const { return xcb::Fd(grabConnection_); }
    bool broken() const { return xcb::Broken(display_) || xcb::Broken(grabConnection_); }
    xcb::Window window() const { return window_; }

    // Keyboard and pointer, asked for again; true when both are held.
    bool grab() { return grabs_.take(); }
    void ungrab() { grabs_.release(); }
    bool holdsGrabs() const { return grabs_.held(); }
    bool holdsAnyGrab() const { return grabs_.any(); }
    // Names the connection that holds the grabs: the lock ends it to take
    // them over with no gap (handover::Word::Yield); a new one follows. 0
    // once that connection has ended: its name may be another client's now.
    uint32_t grabToken() const { return xcb::Broken(grabConnection_) ? 0 : token_; }

    // The lock's client (the resource base it reported), whose windows stand
    // above the black window; 0 while there is no lock.
    void letAbove(uint32_t lockBase) { lockBase_ = lockBase; }

    // What the X server reported since the last call. `lock` is the lock's
    // window while one stands above the black window, else 0.
    struct Events {
        bool lockDestroyed = false; // `lock` was destroyed (its connection may be gone)
        bool grabEnded = false;     // some grab on the display ended
        bool remade = false;        // the black window was destroyed: a new one stands
        bool askedToLock = false;   // a second start of ours asked us to lock
        claim::Request request;     // ... and waits for the answer to this
        bool more = false;          // more events wait: poll again before sleeping
    };
    Events poll(xcb::Window lock);
    // Tells the second start that asked that it has been heard.
    void answer(const claim::Request& request);

private:
    // What the events of one poll did to the black window.
    struct Harm {
        bool spoiled = false;    // to be put right
        bool reparented = false; // ... out of another window
        bool covered = false;    // something stands above it
        bool restacked = false;  // the root's children came, went or moved
        bool claimLost = false;  // another client took the claim
    };
    bool open();
    void note(const xcb::Event& e, xcb::Window lock, Events* events, Harm* harm);
    void make(xcb::Window above);
    void putRight(xcb::Window lock, bool reparented);
    void keepOnTop();
    void heed(const std::vector<claim::Request>& requests, Events* events);
    bool connectGrabs();

    xcb::Connection* display_ = nullptr;        // the black window and the claim
    xcb::Connection* grabConnection_ = nullptr; // the grabs alone
    int screenNumber_ = 0;
    xcb::Screen screen_;
    uint8_t shapeBase_ = 0;
    xcb::Window window_ = 0;
    xcb::Window claimWindow_ = 0; // owns the claim, receives requests
    uint32_t token_ = 0;
    xcb::Grabs grabs_;
    uint32_t lockBase_ = 0;
    stack::Model stack_;
    stack::IntruderLog intruders_;
    uint32_t seeded_ = 0; // events before this request are in stack_ already
    // Clients whose requests to lock are none of ours, till when not asked about.
    std::unordered_map<uint32_t, long long> notOurs_;
};

} // namespace guardian
