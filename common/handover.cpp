/*
 * Turns messages into short text packets and back through one name table, and keeps a queue of
 * outgoing messages on each socket end. send() merges a message into the queue and calls flush(),
 * which writes packets in order until the socket is full. receive() reads every packet waiting,
 * without blocking.
 */
#include "common/handover.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace handover {
namespace {
// The receive buffer; the longest message, a word and a ten-digit number, takes 18 bytes.
constexpr size_t kMaxPacket = 64;

struct Name {
    Word word;
    const char* text;
    bool withValue;
};
// clang-format off
constexpr Name kNames[] = {
    {Word::Cover, "cover", true},
    {Word::Plain, "plain", false},
    {Word::Yield, "yield", true},
    {Word::Lock, "lock", false},
    {Word::Refused, "refused", true},
    {Word::Up, "up", true},
    {Word::Broken, "broken", false},
    {Word::Ready, "ready", true},
    {Word::Settled, "settled", false},
    {Word::Quit, "quit", false},
    {Word::Release, "release", false},
};
// clang-format on
} // namespace

// Looks the word up in the table: {Yield, 42} becomes "yield 42", and a word not in the table
// becomes an empty string.
std::string Encode(const Message& message) {
    for (const Name& n : kNames)
        if (n.word == message.word)
            return n.withValue ? std::string(n.text) + ' ' + std::to_string(message.value)
                               : std::string(n.text);
    return std::string();
}

bool Decode(const std::string& packet, Message* message) {
    const size_t space = packet.find(' ');
    const std::string word = packet.substr(0, space);
    for (const Name& n : kNames) {
        if (word != n.text) continue;
        if (!n.withValue) {
            // A word without a value must stand alone: "plain 1" fails.
            if (space != std::string::npos) return false;
            *message = {n.word, 0};
            return true;
        }
        if (space == std::string::npos || space + 1 >= packet.size()) return false;
        const std::string number = packet.substr(space + 1);
        char* end = nullptr;
        const unsigned long value = std::strtoul(number.c_str(), &end, 10);
        // strtoul alone would take a sign or a leading space, so the first character must be a
        // digit: "cover -1", "cover 12x" and "cover 4294967296" all fail, and "cover 17" gives 17.
        if (*end != '\0' || number[0] < '0' || number[0] > '9' || value > 0xFFFFFFFFul)
            return false;
        *message = {n.word, uint32_t(value)};
        return true;
    }
    return false;
}

// Closes its own descriptor first so it is not leaked, and leaves the source closed at -1.
Channel& Channel::operator=(Channel&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        outbox_ = std::move(other.outbox_);
    }
    return *this;
}

bool Channel::send(const Message& message) {
    if (fd_ < 0) return false;
    // A waiting message of the same word is overwritten in place and keeps its turn: with [ready
    // 5, refused 100] waiting, sending refused 300 gives [ready 5, refused 300].
    const auto same = std::find_if(outbox_.begin(), outbox_.end(),
                                   [&](const Message& m) { return m.word == message.word; });
    if (same != outbox_.end())
        *same = message;
    else
        outbox_.push_back(message);
    return flush();
}

bool Channel::flush() {
    while (fd_ >= 0 && !outbox_.empty()) {
        const std::string packet = Encode(outbox_.front());
        const ssize_t n = ::send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == ssize_t(packet.size())) {
            outbox_.erase(outbox_.begin());
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
            return true; // full: it goes when the socket is writable again
        // Any other result, a short send included, counts as the other side gone.
        outbox_.clear(); // the other side has gone
        return false;
    }
    return fd_ >= 0;
}

bool Channel::receive(std::vector<Message>* messages) {
    if (fd_ < 0) return false;
    char buffer[kMaxPacket];
    bool reset = false;
    for (;;) {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            Message m;
            if (Decode(std::string(buffer, size_t(n)), &m)) messages->push_back(m);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Only one reset is read past; once one was seen, the final answer is false even when the
        // socket then reports nothing more to read.
        if (n < 0 && errno == ECONNRESET && !reset) {
            reset = true; // the rest of what it sent is still to be read
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !reset;
    }
}

void Channel::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    outbox_.clear();
}

} // namespace handover
