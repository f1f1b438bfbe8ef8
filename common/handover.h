#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the guardian and the lock say to each other: one short message per
// packet, on a socket pair the guardian makes and the lock inherits as
// descriptor 3. Both programs send and read them only through this.
namespace handover {

constexpr int kLockFd = 3;
// The program the guardian starts, beside its own.
constexpr char kLockProgram[] = "pomlock-screen";

enum class Word {
    // guardian -> lock
    Cover, // "cover <window>": the guardian's black window, to keep beneath ours
    Plain, // start without the stored picture
    // "yield <token>": the keyboard and pointer are the lock's to take. The
    // guardian holds them on a connection of their own, which `token` (a
    // resource of it) names: the lock ends that connection and grabs in one
    // go, so that no other client can take them in between.
    Yield,
    Lock, // lock the screen if the owner is in (a second start asked)
    // both ways: "refused <ms>": a wrong password was compared that long
    // ago. The guardian keeps the time, so that a lock started after the
    // last one ended (however it ended) keeps the pause after it.
    Refused,
    // lock -> guardian
    Up,      // "up <base>": the toolkit started, with the display; its windows are those of <base>
    Broken,  // the lock cannot start here (said before it has the display, or never)
    Ready,   // "ready <window>": the lock window is on screen, painted
    Settled, // the lock sequence ran to its end
    Quit,    // the program ends as the user asked
    // "release": the lock could not end the connection a yield named (the X
    // server does not say whose the token is): it grabs once we let go.
    Release,
};

struct Message {
    Word word = Word::Up;
    uint32_t value = 0; // the window, token, client base or milliseconds the word carries
    bool operator==(const Message& o) const { return word == o.word && value == o.value; }
};

std::string Encode(const Message& message);
// False for anything that is not one of the messages above.
bool Decode(const std::string& packet, Message* message);

// One end of the socket. Never blocks and never raises SIGPIPE. What the
// other side is not ready to take yet (it reads late) waits here, in order,
// until it can go: no message is lost. Of each word only the latest waits:
// a newer one says all an older one did.
class Channel {
public:
    Channel() = default;
    explicit Channel(int fd) : fd_(fd) {}
    ~Channel() { close(); }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    Channel& operator=(Channel&& other) noexcept;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    // False once the other side has gone (nothing waits then).
    bool send(const Message& message);
    // Sends what waits, as far as the socket takes it (when it is writable).
    bool flush();
    bool waiting() const { return !outbox_.empty(); }

    // Reads every message waiting. False once the other side has ended: what
    // it said before it ended is still read first, even when it ended with
    // words of ours unread (the kernel then reports a reset before the rest).
    bool receive(std::vector<Message>* messages);
    void close();

private:
    int fd_ = -1;
    std::vector<Message> outbox_;
};

} // namespace handover
