#include "guard/guardianlink.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace guard {
namespace {
// How long the hand-over waits for the guardian to let go.
constexpr int kHandOverMs = 250;

// A stray descriptor 3 (left open by whatever started us) must never be taken
// for the guardian: it has to be a packet socket whose other end our parent,
// of our own user, made.
bool fromOurParent(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET)
        return false;
    ucred peer{};
    length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == getppid() &&
           peer.uid == getuid();
}
} // namespace

void GuardianLink::CannotStart() {
    if (!fromOurParent(handover::kLockFd)) return;
    handover::Channel guardian(handover::kLockFd);
    guardian.send({handover::Word::Broken});
}

GuardianLink::GuardianLink() {
    if (!fromOurParent(handover::kLockFd)) return;
    channel_ = handover::Channel(handover::kLockFd);
    fcntl(handover::kLockFd, F_SETFD, FD_CLOEXEC);
    receive(); // what was said before we started
    if (!present()) return;
    reader_ = new QSocketNotifier(channel_.fd(), QSocketNotifier::Read, this);
    connect(reader_, &QSocketNotifier::activated, this, &GuardianLink::receive);
    writer_ = new QSocketNotifier(channel_.fd(), QSocketNotifier::Write, this);
    writer_->setEnabled(false);
    connect(writer_, &QSocketNotifier::activated, this, [this] {
        channel_.flush();
        writer_->setEnabled(channel_.waiting());
    });
}

bool GuardianLink::skipStoredPicture() {
    return std::exchange(plain_, false);
}

void GuardianLink::send(handover::Word word, uint32_t value) {
    channel_.send({word, value});
    // The guardian reads late: the rest goes once the socket takes it.
    if (writer_) writer_->setEnabled(channel_.waiting());
}

void GuardianLink::up(uint32_t base) {
    send(handover::Word::Up, base);
}

void GuardianLink::settled() {
    send(handover::Word::Settled);
}

void GuardianLink::quitting() {
    send(handover::Word::Quit);
}

void GuardianLink::release() {
    send(handover::Word::Release);
}

void GuardianLink::refused() {
    send(handover::Word::Refused, 0);
}

void GuardianLink::receive() {
    std::vector<handover::Message> messages;
    const bool open = channel_.receive(&messages);
    for (const handover::Message& m : messages) {
        switch (m.word) {
        case handover::Word::Cover:
            cover_ = m.value;
            emit coverChanged(cover_);
            break;
        case handover::Word::Plain:
            plain_ = true;
            break;
        case handover::Word::Refused:
            refusedAgoMs_ = m.value;
            break;
        case handover::Word::Yield:
            token_ = m.value;
            answered_ = true;
            if (!waiting_) emit yielded(token_);
            break;
        case handover::Word::Lock:
            emit lockAsked();
            break;
        default:
            break;
        }
    }
    if (!open && present()) { // the guardian is gone: carry on alone
        if (reader_) reader_->setEnabled(false);
        if (writer_) writer_->setEnabled(false);
        channel_.close();
    }
}

uint32_t GuardianLink::ready(xcb::Window window) {
    if (!present()) return 0;
    send(handover::Word::Ready, window);
    // Wait here for the guardian's answer: the grabs are taken over at once,
    // with nothing slow in between.
    token_ = 0;
    answered_ = false;
    waiting_ = true;
    for (QDeadlineTimer deadline(kHandOverMs); !answered_ && present() && !deadline.hasExpired();) {
        pollfd pfd{channel_.fd(), short(POLLIN | (channel_.waiting() ? POLLOUT : 0)), 0};
        if (poll(&pfd, 1, int(deadline.remainingTime())) <= 0) continue;
        if (pfd.revents & POLLOUT) channel_.flush();
        if (pfd.revents & ~POLLOUT) receive();
    }
    waiting_ = false;
    return std::exchange(token_, 0);
}

} // namespace guard
