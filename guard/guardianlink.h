#pragma once

#include "common/handover.h"
#include "common/xcb.h"

#include <QObject>

class QSocketNotifier;

namespace guard {

// The lock's side of the talk with the guardian that started it (see
// common/handover.h). Started on its own, there is no guardian and all of
// this does nothing: the lock works as it always did.
class GuardianLink : public QObject {
    Q_OBJECT
public:
    // Takes descriptor 3 if, and only if, it is the socket our parent made
    // for us, and reads what it said before we started.
    GuardianLink();
    bool present() const { return channel_.isOpen(); }

    // Before the toolkit has the display: the lock cannot start here, and
    // the guardian may give up. Needs no toolkit.
    static void CannotStart();

    // The toolkit started, with the display; our windows are the client's
    // whose resources share `base`.
    void up(uint32_t base);
    // The guardian's black window, kept beneath ours.
    xcb::Window cover() const { return cover_; }
    // True once, for the first lock sequence, when the stored picture made
    // the locks before this one die: it is not loaded.
    bool skipStoredPicture();
    // How long ago a lock before this one compared a wrong password; -1: none.
    qint64 refusedAgoMs() const { return refusedAgoMs_; }

    // The lock window is on screen and painted: the guardian yields the
    // keyboard and pointer. Waits a moment for its answer and returns the
    // token to take them over with (KeyGuard::takeOver), or 0.
    uint32_t ready(xcb::Window window);
    void settled();
    void quitting();
    void refused();
    // The grabs a yield named could not be taken over: the guardian lets go.
    void release();

signals:
    void yielded(uint32_t token); // an answer that came after ready() stopped waiting
    void coverChanged(xcb::Window window);
    void lockAsked();

private:
    void send(handover::Word word, uint32_t value = 0);
    void receive();

    handover::Channel channel_;
    QSocketNotifier* reader_ = nullptr;
    QSocketNotifier* writer_ = nullptr; // only while something waits to go
    xcb::Window cover_ = 0;
    bool plain_ = false;
    qint64 refusedAgoMs_ = -1;
    uint32_t token_ = 0;
    bool answered_ = false;
    bool waiting_ = false;
};

} // namespace guard
