#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/un.h>
#include <utility>
#include <vector>

// A later start's hand-over to the running launcher: one line on the
// running launcher's local socket, written only to a listener of the same
// user. The program writes it before any library but the C++ one is loaded;
// the launcher's single instance writes and reads it through the same code.
namespace handover {

// One open descriptor, closed when it goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(Descriptor &&other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_descriptor; }
    explicit operator bool() const { return m_descriptor >= 0; }
    void reset();
    // Hands the descriptor over, open; this object closes nothing then.
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor = -1;
};

// The user at the other end of a connected local socket.
std::optional<unsigned> peerUser(int descriptor);

// The address of the socket file at `path`; nothing (with errno set) when the
// path does not fit.
std::optional<sockaddr_un> addressOf(std::string_view path);

// The one message of the hand-over protocol: "reopen", then for each
// argument a tab and the argument's bytes in base64, then a newline.
inline constexpr std::string_view reopenMessage = "reopen\n";
// The longest line the running launcher takes, its newline included (room
// for a command line of import paths). A line is read only once it is whole,
// so a longer one would have to be kept in memory without bound.
inline constexpr size_t maxMessageBytes = 64 * 1024;
// The running launcher's only answer on the socket: to a line longer than
// maxMessageBytes, written before it closes the connection. A line it takes
// gets no answer, so that no start waits for the launcher's event loop; only
// a start whose line is too long waits for this one.
inline constexpr std::string_view refusalMessage = "refused too-long\n";
std::string reopenMessageWith(const std::vector<std::string> &arguments);
// The arguments of a reopen message; nothing for any other line.
std::optional<std::vector<std::string>> parseReopenMessage(std::string_view line);

// How a hand-over went.
struct HandOverResult
{
    enum class Outcome
    {
        // A listener of the same user took the whole line.
        done,
        // Nothing listens at the path: no file, a file that is no socket (a
        // symbolic link is not followed), or a socket whose connect was
        // refused (a launcher that died, or one not listening yet).
        nobody,
        // A listener is there but took neither the connection nor the line
        // in time, or closed the connection before the line was out: a busy
        // launcher, or one going away.
        unanswered,
        // A listener of the same user answered with refusalMessage: the line
        // is too long.
        refused,
        // The listener is another user's (or of no user known): it is told nothing.
        stranger,
    };
    Outcome outcome = Outcome::nobody;
    // The listener's user, for a stranger.
    std::optional<unsigned> peer;
};
// Connects to the listener at `socketPath` within a second, checks that it
// belongs to user `uid` and writes `message` within another second. Does not
// wait for an answer to a line the launcher takes (a live process accepted the
// connection, and what was written stays readable after the descriptor
// closes). Of a line longer than maxMessageBytes it writes no more than the
// launcher reads before it refuses, and waits a few seconds for the refusal.
HandOverResult handOver(std::string_view socketPath, unsigned uid, std::string_view message);

// Whether the file at `socketPath` is a socket of user `uid` that nobody
// listens on: a connect to it was refused, and it is still the same file
// after. Only such a file is a dead launcher's leftover that a start may
// remove (while it holds the start lock, so that no other start binds one
// in the meantime).
bool isDeadSocket(std::string_view socketPath, unsigned uid);

// The file beside the socket that starts lock (flock) while they decide
// whether to listen: from before the last hand-over try until the socket
// listens, so that no start takes another's file, still bound but not yet
// listening, for a dead launcher's.
std::string startLockPathFor(std::string_view socketPath);

} // namespace handover
