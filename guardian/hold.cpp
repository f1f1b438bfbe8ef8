#include "guardian/hold.h"

#include "guardian/claim.h"

#include "common/clock.h"

#include <algorithm>

namespace guardian {
namespace {
constexpr int kAnswerWaitMs = 2000;
// However many events another client makes us read, the loop gets back to
// the lock and to signals after this many.
constexpr int kEventsPerTurn = 256;
// Who sent a request to lock costs a question to the X server: a few a
// turn, and a client found to be none of ours is not asked about again for
// a second (a flood of requests from one costs a question a second), or
// until a window of it goes: the server gives a client that has gone the
// same names for its windows as the next one.
constexpr int kQuestionsPerTurn = 4;
constexpr long long kNotOursForMs = 1000;
constexpr size_t kMaxNotOurs = 1024;

} // namespace

Hold::~Hold() {
    close();
}

bool Hold::connect() {
    display_ = xcb::Connect(&screenNumber_);
    if (!open()) {
        close();
        return false;
    }
    return connectGrabs();
}

// The display connection's part: the screen, the claim's window, and what
// the root window reports (a top-level window comes, goes or moves, a grab
// ends, the screen changes its size), with the stacking as it stands now.
bool Hold::open() {
    if (!display_ || !xcb::ScreenOf(display_, screenNumber_, &screen_)) return false;
    shapeBase_ = xcb::ShapeEventBase(display_);
    claimWindow_ = xcb::CreateMessageWindow(display_, screen_.root);
    xcb::WatchRoot(display_, screen_.root);
    xcb::Stack stack;
    if (xcb::QueryStack(display_, screen_.root, &stack)) {
        stack_.reset(stack);
        seeded_ = stack.sequence;
    }
    xcb::Flush(display_);
    return true;
}

bool Hold::connectGrabs() {
    int number = 0;
    grabConnection_ = xcb::Connect(&number);
    grabs_.use(grabConnection_, screen_.root);
    token_ = grabConnection_ ? xcb::CreateToken(grabConnection_, screen_.root) : 0;
    return grabConnection_ != nullptr;
}

bool Hold::claim(xcb::Window* holder) {
    return claim::Take(display_, screenNumber_, claimWindow_, holder);
}

bool Hold::askToLock(xcb::Window holder) {
    return claim::AskToLock(display_, holder, claimWindow_, kAnswerWaitMs);
}

void Hold::answer(const claim::Request& request) {
    if (display_) claim::Answer(display_, request);
}

// (Nothing to show on while the display cannot be reached again: reopen()
// shows it once it can.)
void Hold::show() {
    if (!display_) return;
    if (!window_) make(0);
    xcb::Map(display_, window_);
    xcb::RaiseToTop(display_, {window_});
    xcb::Flush(display_);
}

// Black, above everything (or right beneath `above`), and nobody's to
// manage: the same as the lock's own windows, so that nothing shows while the
// lock is not there.
void Hold::make(xcb::Window above) {
    window_ = xcb::CreateCover(display_, screen_, {0, 0, screen_.width, screen_.height}, "pomlock");
    if (above) {
        xcb::PlaceBeneath(display_, {window_}, above);
        xcb::Map(display_, window_);
    }
    xcb::Flush(display_);
}

void Hold::reopen() {
    if (xcb::Broken(display_)) {
        xcb::Disconnect(display_); // the server destroyed the window and ended the claim
        window_ = claimWindow_ = 0;
        display_ = xcb::Connect(&screenNumber_);
        if (!open()) return;
        xcb::Window holder = 0;
        claim(&holder); // taken back from anyone but a lock of ours
        show();
    }
    if (xcb::Broken(grabConnection_)) {
        xcb::Disconnect(grabConnection_);
        grabConnection_ = nullptr;
        connectGrabs();
    }
}

void Hold::close() {
    xcb::Disconnect(grabConnection_);
    xcb::Disconnect(display_);
    grabConnection_ = display_ = nullptr;
    grabs_.use(nullptr, 0);
    window_ = claimWindow_ = token_ = 0;
}

// Whole, mapped and over the whole screen, right beneath the lock (or on top
// without one), at the root: whatever another client did to it.
void Hold::putRight(xcb::Window lock, bool reparented) {
    if (!display_) return;
    if (!window_) {
        make(lock);
        if (!lock) show();
        return;
    }
    // (Reparenting unmaps and maps again: only when it is not the root's.)
    if (reparented) xcb::Reparent(display_, window_, screen_.root, 0, 0);
    xcb::MakeWhole(display_, window_);
    xcb::Place(display_, window_, {0, 0, screen_.width, screen_.height});
    if (lock) xcb::PlaceBeneath(display_, {window_}, lock);
    xcb::Map(display_, window_);
    if (!lock) xcb::RaiseToTop(display_, {window_});
    xcb::Flush(display_);
}

// Another client's window above the black window: the black window and the
// lock's windows over it are raised, in the order they stand, rather than
// the newcomer pushed down. The server carries the raise out above whatever
// stands on top by the time it comes to it; pushing down the window we were
// told of would always be one behind a client that maps one window after
// another.
void Hold::keepOnTop() {
    if (!window_ || !stack_.contains(window_)) return;
    std::vector<xcb::Window> ours{window_}; // bottom to top
    std::vector<xcb::Window> intruders;
    const std::vector<xcb::Window>& order = stack_.bottomToTop();
    for (auto it = std::find(order.begin(), order.end(), window_) + 1; it != order.end(); ++it) {
        if (!stack_.isMapped(*it) || xcb::IsOurs(display_, *it)) continue;
        if (xcb::SameClient(display_, *it, lockBase_))
            ours.push_back(*it);
        else
            intruders.push_back(*it);
    }
    if (intruders.empty()) return;
    const long long now = MonotonicMs();
    for (const xcb::Window w : intruders)
        if (intruders_.cameBack(w, now)) xcb::Unmap(display_, w);
    xcb::RaiseToTop(display_, ours);
}

// The requests to lock of a turn: heard when they come from a second start
// of ours.
void Hold::heed(const std::vector<claim::Request>& requests, Events* events) {
    const long long now = MonotonicMs();
    int questions = 0;
    for (const claim::Request& r : requests) {
        const uint32_t client = xcb::ClientOf(display_, r.replyTo);
        const auto known = notOurs_.find(client);
        if (known != notOurs_.end() && now < known->second) continue;
        if (questions++ >= kQuestionsPerTurn) continue;
        if (claim::FromSecondStart(display_, r.replyTo)) {
            events->askedToLock = true;
            events->request = r;
            continue;
        }
        if (notOurs_.size() >= kMaxNotOurs) notOurs_.clear(); // a memo, nothing more
        notOurs_[client] = now + kNotOursForMs;
    }
}

void Hold::readGrabs() {
    xcb::Event dropped;
    for (int read = 0; read < kEventsPerTurn && !xcb::Broken(grabConnection_) &&
                       xcb::NextEvent(grabConnection_, 0, &dropped);
         ++read) {
    }
}

// One event's share in what poll() reports and puts right.
void Hold::note(const xcb::Event& e, xcb::Window lock, Events* events, Harm* harm) {
    if (xcb::IsStructure(e.kind) && e.event == screen_.root) {
        if (int32_t(e.sequence - seeded_) >= 0) stack_.apply(e, screen_.root);
        if (e.kind == xcb::Kind::Destroy) {
            intruders_.forget(e.window);
            if (!notOurs_.empty()) notOurs_.erase(xcb::ClientOf(display_, e.window));
        }
        harm->restacked = true;
    }
    events->grabEnded = events->grabEnded || xcb::GrabEnded(e);
    const bool ours = window_ && e.window == window_;
    // Another client's window made inside ours, or put there, would show
    // above it: nothing of anyone else's lives in it.
    const bool inside =
        window_ && e.event == window_ && e.window != window_ &&
        ((e.kind == xcb::Kind::Create) || (e.kind == xcb::Kind::Reparent && e.parent == window_));
    if (inside && !xcb::IsOurs(display_, e.window)) xcb::Destroy(display_, e.window);
    switch (e.kind) {
    case xcb::Kind::Destroy:
        events->lockDestroyed = events->lockDestroyed || (lock && e.window == lock);
        if (ours) {
            window_ = 0;
            events->remade = harm->spoiled = true;
        }
        break;
    case xcb::Kind::Unmap:
        harm->spoiled = harm->spoiled || (ours && e.event == window_);
        break;
    case xcb::Kind::Reparent:
        if (ours) harm->reparented = e.parent != screen_.root;
        harm->spoiled = harm->spoiled || harm->reparented;
        break;
    case xcb::Kind::Configure:
        if (e.window == screen_.root &&
            (e.rect.width != screen_.width || e.rect.height != screen_.height)) {
            screen_.width = e.rect.width; // a new resolution: the cover follows
            screen_.height = e.rect.height;
            harm->spoiled = true;
        }
        harm->spoiled = harm->spoiled || (ours && e.event == window_ &&
                                          e.rect != xcb::Rect{0, 0, screen_.width, screen_.height});
        break;
    case xcb::Kind::Visibility:
        harm->covered = harm->covered || (ours && e.obscured);
        break;
    case xcb::Kind::Shape:
        harm->spoiled = harm->spoiled || (ours && e.shaped);
        break;
    default:
        break;
    }
}

Hold::Events Hold::poll(xcb::Window lock) {
    Events events;
    if (xcb::Broken(display_)) return events;
    Harm harm;
    xcb::Event e;
    std::vector<claim::Request> requests;
    int read = 0;
    while (read < kEventsPerTurn && xcb::NextEvent(display_, shapeBase_, &e)) {
        ++read;
        if (!xcb::Believable(e)) continue;
        if (const claim::Request r = claim::LockRequested(display_, e); r.replyTo) {
            requests.push_back(r);
            continue;
        }
        harm.claimLost = harm.claimLost || claim::Lost(e, claimWindow_);
        note(e, lock, &events, &harm);
    }
    events.more = read == kEventsPerTurn;
    heed(requests, &events);
    if (harm.claimLost) {
        xcb::Window holder = 0;
        claim(&holder); // back from anyone but a lock of ours
    }
    if (harm.spoiled) putRight(lock, harm.reparented);
    if (harm.restacked || harm.covered) keepOnTop();
    // Without the model (its query failed), nothing may stand above the
    // black window while there is no lock.
    if (harm.covered && !lockBase_ && !stack_.contains(window_))
        xcb::RaiseToTop(display_, {window_});
    xcb::Flush(display_);
    return events;
}

} // namespace guardian
