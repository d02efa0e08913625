#include "hand_over.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace handover {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kConnectTimeout{1000};
constexpr std::chrono::milliseconds kWriteTimeout{1000};
// How long a start whose line is too long waits for the launcher's refusal
// (its event loop reads the line).
constexpr std::chrono::milliseconds kAnswerTimeout{3000};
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

// What came of knocking at a socket file.
enum class Knock
{
    connected,
    // Nothing listens there (see HandOverResult::Outcome::nobody).
    nobody,
    // A listener is there but did not take the connection in time.
    unanswered,
};

// Whether the file at `path` is a socket, looked at without following a
// symbolic link: connect() would follow one to whatever socket it names.
bool isSocketFile(std::string_view path)
{
    struct stat status;
    return ::lstat(std::string(path).c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// A connection to the listener at `path`, or nothing when none answers by
// `deadline` (`knock` says which). A socket file whose listener is gone
// refuses at once.
Descriptor connectWithin(std::string_view path, Clock::time_point deadline, Knock &knock)
{
    knock = Knock::nobody;
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address || !isSocketFile(path))
        return {};
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return {};
    for (;;) {
        if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) == 0 ||
            errno == EISCONN) {
            knock = Knock::connected;
            return socket;
        }
        switch (errno) {
        case EINTR:
            continue;
        case EAGAIN: {
            // The listener lives but has not taken its earlier connections
            // yet; a local socket does not queue this one, so knock again.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                knock = Knock::unanswered;
                return {};
            }
            ::poll(nullptr, 0, int(std::min(left, kConnectRetry).count()));
            continue;
        }
        case EINPROGRESS:
        case EALREADY: {
            int error = 0;
            socklen_t length = sizeof error;
            if (!waitFor(socket.get(), POLLOUT, deadline) ||
                ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                knock = error == ECONNREFUSED ? Knock::nobody : Knock::unanswered;
                return {};
            }
            knock = Knock::connected;
            return socket;
        }
        default:
            return {};
        }
    }
}

// Whether the listener answered on `socket` with the refusal by `deadline`
// (at once when the deadline has passed: what it wrote before it closed is
// still there to read).
bool refusedOn(int socket, Clock::time_point deadline)
{
    std::string answer;
    while (answer.size() < refusalMessage.size()) {
        char chunk[64];
        const ssize_t got =
            ::recv(socket, chunk, std::min(sizeof chunk, refusalMessage.size() - answer.size()), MSG_DONTWAIT);
        if (got > 0) {
            answer.append(chunk, size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(socket, POLLIN, deadline))
            break;
    }
    return answer == refusalMessage;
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
    using Outcome = HandOverResult::Outcome;
    Knock knock = Knock::nobody;
    const Descriptor socket = connectWithin(socketPath, Clock::now() + kConnectTimeout, knock);
    if (!socket)
        return {knock == Knock::unanswered ? Outcome::unanswered : Outcome::nobody, std::nullopt};
    // Only our own launcher may hear from us, or keep us from starting.
    const std::optional<unsigned> peer = peerUser(socket.get());
    if (peer != uid)
        return {Outcome::stranger, peer};
    // The launcher refuses a line once it has read past the limit without
    // its end: the rest need not be sent (nor wait for the launcher to read
    // it), and what is sent fits in the socket's buffer.
    const bool tooLong = message.size() > maxMessageBytes;
    const std::string_view sent = tooLong ? message.substr(0, maxMessageBytes + 1) : message;
    if (!writeWithin(socket.get(), sent, Clock::now() + kWriteTimeout)) {
        // A launcher that refuses a line answers before it closes; one that
        // went away said nothing.
        return {refusedOn(socket.get(), Clock::now()) ? Outcome::refused : Outcome::unanswered, peer};
    }
    // A line the launcher takes is not answered; one too long is, and may
    // have fitted in the socket's buffer before the launcher read any of it.
    if (tooLong)
        return {refusedOn(socket.get(), Clock::now() + kAnswerTimeout) ? Outcome::refused : Outcome::unanswered, peer};
    return {Outcome::done, peer};
}

bool isDeadSocket(std::string_view socketPath, unsigned uid)
{
    const std::string path(socketPath);
    struct stat before;
    if (::lstat(path.c_str(), &before) != 0 || !S_ISSOCK(before.st_mode) || before.st_uid != uid)
        return false;
    const std::optional<sockaddr_un> address = addressOf(socketPath);
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!address || !socket)
        return false;
    int result;
    do {
        result = ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address);
    } while (result != 0 && errno == EINTR);
    // Anything but a refusal may be a listener: a busy one (EAGAIN), one that
    // took the connection, or one this process may not reach.
    if (result == 0 || errno != ECONNREFUSED)
        return false;
    struct stat after;
    return ::lstat(path.c_str(), &after) == 0 && after.st_dev == before.st_dev && after.st_ino == before.st_ino;
}

std::string startLockPathFor(std::string_view socketPath)
{
    return std::string(socketPath) + ".lock";
}

} // namespace handover
