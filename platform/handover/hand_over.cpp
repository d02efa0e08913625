#include "hand_over.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace handover {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kConnectTimeout{1000};
constexpr std::chrono::milliseconds kWriteTimeout{1000};
// A busy listener's queue of connections is full; how long to wait before
// knocking again.
constexpr std::chrono::milliseconds kConnectRetry{10};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = std::min<size_t>(3, bytes.size() - i);
        unsigned group = 0;
        for (size_t j = 0; j < 3; ++j)
            group = (group << 8) | (j < left ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        for (size_t j = 0; j < 4; ++j)
            text += j <= left ? kBase64[(group >> (18 - 6 * j)) & 0x3f] : '=';
    }
    return text;
}

// Strict: whole groups of four, the alphabet only, padding only at the end.
std::optional<std::string> fromBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        unsigned group = 0;
        size_t padding = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            unsigned value = 0;
            if (c == '=' && last && j >= 2) {
                ++padding;
            } else {
                const char *found = c ? std::strchr(kBase64, c) : nullptr;
                if (!found || padding > 0)
                    return std::nullopt;
                value = unsigned(found - kBase64);
            }
            group = (group << 6) | value;
        }
        for (size_t j = 0; j < 3 - padding; ++j)
            bytes += char((group >> (16 - 8 * j)) & 0xff);
    }
    return bytes;
}

// Whether `descriptor` became ready for `events` (or failed, for the next call
// to say how) before `deadline`.
bool waitFor(int descriptor, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, int(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// A connection to the listener at `path`, or nothing when none answers by
// `deadline`. A socket file whose listener is gone refuses at once.
Descriptor connectWithin(std::string_view path, Clock::time_point deadline)
{
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return {};
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return {};
    for (;;) {
        if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) == 0 ||
            errno == EISCONN)
            return socket;
        switch (errno) {
        case EINTR:
            continue;
        case EAGAIN: {
            // The listener lives but has not taken its earlier connections
            // yet; a local socket does not queue this one, so knock again.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return {};
            ::poll(nullptr, 0, int(std::min(left, kConnectRetry).count()));
            continue;
        }
        case EINPROGRESS:
        case EALREADY: {
            int error = 0;
            socklen_t length = sizeof error;
            if (!waitFor(socket.get(), POLLOUT, deadline) ||
                ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                return {};
            return socket;
        }
        default:
            return {};
        }
    }
}

// Whether all of `data` went out on `socket` before `deadline`.
bool writeWithin(int socket, std::string_view data, Clock::time_point deadline)
{
    size_t written = 0;
    while (written < data.size()) {
        // MSG_NOSIGNAL: a listener that went away is a failed hand-over, not
        // a SIGPIPE that ends this start.
        const ssize_t sent = ::send(socket, data.data() + written, data.size() - written, MSG_NOSIGNAL);
        if (sent >= 0)
            written += size_t(sent);
        else if (errno == EINTR)
            continue;
        else if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(socket, POLLOUT, deadline))
            return false;
    }
    return true;
}

} // namespace

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        reset();
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

// Not retried on EINTR: Linux frees the descriptor even then, and a retry
// could close one that another thread has just opened.
void Descriptor::reset()
{
    if (m_descriptor >= 0)
        ::close(std::exchange(m_descriptor, -1));
}

std::optional<unsigned> peerUser(int descriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return unsigned(credentials.uid);
}

std::optional<sockaddr_un> addressOf(std::string_view path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = path.empty() ? ENOENT : ENAMETOOLONG;
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

std::string reopenMessageWith(const std::vector<std::string> &arguments)
{
    std::string message(reopenMessage.substr(0, reopenMessage.size() - 1));
    for (const std::string &argument : arguments) {
        message += '\t';
        message += base64(argument);
    }
    message += '\n';
    return message;
}

std::optional<std::vector<std::string>> parseReopenMessage(std::string_view line)
{
    if (line.empty() || line.back() != '\n')
        return std::nullopt;
    line.remove_suffix(1);
    const std::string_view command = reopenMessage.substr(0, reopenMessage.size() - 1);
    const size_t tab = line.find('\t');
    if (line.substr(0, tab) != command)
        return std::nullopt;
    std::vector<std::string> arguments;
    size_t start = tab;
    while (start != std::string_view::npos) {
        const size_t next = line.find('\t', start + 1);
        const size_t length = next == std::string_view::npos ? std::string_view::npos : next - start - 1;
        std::optional<std::string> argument = fromBase64(line.substr(start + 1, length));
        if (!argument)
            return std::nullopt;
        arguments.push_back(std::move(*argument));
        start = next;
    }
    return arguments;
}

HandOverResult handOver(std::string_view socketPath, unsigned uid, std::string_view message)
{
    const Descriptor socket = connectWithin(socketPath, Clock::now() + kConnectTimeout);
    if (!socket)
        return {};
    // Only our own launcher may hear from us, or keep us from starting.
    const std::optional<unsigned> peer = peerUser(socket.get());
    if (peer != uid)
        return {HandOverResult::Outcome::stranger, peer};
    if (!writeWithin(socket.get(), message, Clock::now() + kWriteTimeout))
        return {};
    return {HandOverResult::Outcome::done, peer};
}

} // namespace handover
