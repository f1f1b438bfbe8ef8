/*
 * Records, per connection, whether the X server granted the keyboard and pointer grabs: take() and
 * takeFrom() store each answer as the server gave it, release() clears both flags, and GrabEnded()
 * picks out the ungrab-mode focus and crossing events.
 */
#include "common/grabs.h"

namespace xcb {

void Grabs::use(Connection* c, Window root) {
    c_ = c;
    root_ = root;
    keyboard_ = pointer_ = false;
}

bool Grabs::take() {
    if (Broken(c_)) return false;
    keyboard_ = GrabKeyboard(c_, root_);
    pointer_ = GrabPointer(c_, root_);
    return held();
}

bool Grabs::takeFrom(uint32_t token, int ownerPid) {
    if (Broken(c_)) return false;
    TakeGrabsFrom(c_, root_, token, ownerPid, &keyboard_, &pointer_);
    return held();
}

void Grabs::release() {
    if (!Broken(c_)) Ungrab(c_);
    keyboard_ = pointer_ = false;
}

bool GrabEnded(const Event& e) {
    switch (e.kind) {
    case Kind::Enter:
    case Kind::Leave:
    case Kind::FocusIn:
    case Kind::FocusOut:
        return e.ungrab;
    default:
        return false;
    }
}

} // namespace xcb
