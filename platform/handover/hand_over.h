#pragma once

#include <chrono>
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
        // No listener answered in time, or it went away before the line was out.
        nobody,
        // The listener is another user's (or of no user known): it is told nothing.
        stranger,
    };
    Outcome outcome = Outcome::nobody;
    // The listener's user, for a stranger.
    std::optional<unsigned> peer;
};
// Connects to the listener at `socketPath` within a second, checks that it
// belongs to user `uid` and writes `message` within another second. Does not
// wait for an answer: a live process accepted the connection, and what was
// written stays readable after the descriptor closes.
HandOverResult handOver(std::string_view socketPath, unsigned uid, std::string_view message);

} // namespace handover
