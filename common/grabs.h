#pragma once

#include "common/xcb.h"

// The keyboard and pointer grabs a program holds on one connection, kept by
// both programs the same way: held is what the X server last answered, and
// every take() asks for both again, so a grab the server broke (the
// grab-breaking keys, XF86Ungrab) is never taken for one still held. The
// server tells when a grab of the display ends (GrabEnded); that is when to
// take them again.
namespace xcb {

class Grabs {
public:
    // The connection the grabs are held on (a new one holds none yet).
    void use(Connection* c, Window root);

    // Asks for both. True when the server granted both.
    bool take();
    // Ends the connection that made `token` and takes both in one go, with
    // no other client served in between; `token` must be a resource of the
    // process `ownerPid` (the guardian), or nothing is ended.
    bool takeFrom(uint32_t token, int ownerPid);
    void release();

    bool held() const { return keyboard_ && pointer_ && !Broken(c_); }
    bool any() const { return (keyboard_ || pointer_) && !Broken(c_); }

private:
    Connection* c_ = nullptr;
    Window root_ = 0;
    bool keyboard_ = false;
    bool pointer_ = false;
};

// A focus or crossing event in the ungrab mode: a grab of the display ended
// (ours broken, or another client's let go, which frees the keyboard for us).
bool GrabEnded(const Event& e);

} // namespace xcb
