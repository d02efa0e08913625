#include "single_instance.h"

#include "foundation/log.h"
#include "foundation/native_path.h"
#include "handover/hand_over.h"
#include "handover/socket_path.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <tuple>
#include <utility>
#include <vector>

namespace {
using handover::Descriptor;
using handover::peerUser;
// A peer whose line has not ended after this many bytes is refused.
constexpr qsizetype kMaxMessageBytes = qsizetype(handover::maxMessageBytes);
// A later start writes its whole line at once; a connection that has not
// sent one within this time is someone holding a descriptor open.
constexpr std::chrono::milliseconds kDefaultMessageTimeout{5000};
// Connections waiting for their line at one time. A later start's line comes
// with its connection and is read as it is accepted, so only a silent or slow
// connection ever waits; past this many the oldest is closed, so that no
// burst of connections can take every descriptor the launcher has.
constexpr qsizetype kMaxWaitingConnections = 32;
// Out of descriptors, a pending connection would wake the loop again at once;
// accepting pauses this long instead.
constexpr int kAcceptPauseMs = 1000;
// How long a start waits for another start to finish setting up or handing
// over (each step of which has a deadline of its own, far shorter).
constexpr std::chrono::milliseconds kStartLockTimeout{10000};
constexpr std::chrono::milliseconds kStartLockRetry{10};

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

namespace {

// The files of this process's listeners, for an end that skips their
// destructors: Qt ends the process with exit() when the X server goes away.
// Left allocated, so that it outlives the static destructors exit() runs.
struct ExitCleanup
{
    std::mutex mutex;
    std::vector<std::tuple<QByteArray, dev_t, ino_t>> files;
    bool registered = false;
};

ExitCleanup &exitCleanup()
{
    static ExitCleanup *cleanup = new ExitCleanup;
    return *cleanup;
}

// Removes a socket file only while it is still the one bound: one replaced
// since is not ours.
void removeIfStillBound(const QByteArray &path, dev_t device, ino_t inode)
{
    struct stat status;
    if (::lstat(path.constData(), &status) == 0 && status.st_dev == device && status.st_ino == inode)
        ::unlink(path.constData());
}

extern "C" void removeSocketFilesAtExit()
{
    ExitCleanup &cleanup = exitCleanup();
    const std::lock_guard<std::mutex> lock(cleanup.mutex);
    for (const auto &[path, device, inode] : cleanup.files)
        removeIfStillBound(path, device, inode);
    cleanup.files.clear();
}

void removeAtExit(const QByteArray &path, dev_t device, ino_t inode)
{
    ExitCleanup &cleanup = exitCleanup();
    const std::lock_guard<std::mutex> lock(cleanup.mutex);
    cleanup.files.emplace_back(path, device, inode);
    if (!cleanup.registered)
        cleanup.registered = std::atexit(removeSocketFilesAtExit) == 0;
}

void keepAtExit(const QByteArray &path, dev_t device, ino_t inode)
{
    ExitCleanup &cleanup = exitCleanup();
    const std::lock_guard<std::mutex> lock(cleanup.mutex);
    std::erase(cleanup.files, std::make_tuple(path, device, inode));
}

} // namespace

// The listening socket, watched on the event loop, and the file it is bound to.
struct SingleInstance::Listener
{
    Descriptor socket;
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;

    ~Listener()
    {
        // The notifier goes before the descriptor it watches.
        notifier.reset();
        // A released listener's file belongs to whoever adopted its socket.
        if (path.isEmpty())
            return;
        // The file goes with the listener, so that the next start need not
        // find it refusing; a file that has since been replaced is not ours.
        keepAtExit(path, device, inode);
        removeIfStillBound(path, device, inode);
    }
};

// One connection of a later start, read without blocking as its bytes arrive:
// a peer that connects and says nothing holds up nobody, and is closed when
// its time for a whole line has run out, so that idle connections cannot pile
// up until the launcher has no descriptor left.
class SingleInstance::Peer : public QObject
{
public:
    Peer(Descriptor socket, SingleInstance &owner)
        : QObject(&owner), m_owner(owner), m_socket(std::move(socket)), m_notifier(m_socket.get(), QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
        // From the connection on, not from the last byte: a peer that trickles
        // a byte now and then gets no more time than one that says nothing.
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { finish(); });
        m_deadline.start(owner.m_messageTimeout);
    }

    void read()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(m_socket.get(), chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // What the peer wrote before it left has been read: without a
            // whole line there is nothing to do.
            if (got <= 0) {
                finish();
                return;
            }
            const qsizetype searched = m_pending.size();
            m_pending.append(chunk, got);
            const qsizetype end = m_pending.indexOf('\n', searched);
            if (end >= 0 && end < kMaxMessageBytes) {
                const QByteArray line = m_pending.left(end + 1);
                SingleInstance &owner = m_owner;
                finish();
                owner.handleLine(line);
                return;
            }
            if (m_pending.size() >= kMaxMessageBytes) {
                refuse();
                return;
            }
        }
    }

    // A line too long to take: the later start is told so (it would
    // otherwise take the closed connection for a launcher that went away),
    // and what it still sends is not read.
    void refuse()
    {
        Log::write("[instance] refused message bytes=%d limit=%d", int(m_pending.size()), int(kMaxMessageBytes));
        const std::string_view answer = handover::refusalMessage;
        // The connection's buffer is empty (nothing was written on it
        // before), so the short answer goes out whole or not at all.
        while (::send(m_socket.get(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
               errno == EINTR) {
        }
        finish();
    }

    // One line a connection. The descriptor closes now; the object goes once
    // the notifier's signal has returned.
    void finish()
    {
        m_owner.m_waiting.removeOne(this);
        m_deadline.stop();
        m_notifier.setEnabled(false);
        m_socket.reset();
        deleteLater();
    }

private:
    SingleInstance &m_owner;
    Descriptor m_socket;
    QSocketNotifier m_notifier;
    QTimer m_deadline{this};
    QByteArray m_pending;
};

SingleInstance::SingleInstance(QString socketPath, QObject *parent, std::optional<unsigned> user)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_user(user.value_or(unsigned(::getuid()))),
      m_messageTimeout(kDefaultMessageTimeout)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPathFor(const QString &stateKey, unsigned uid)
{
    return NativePath::decode(handover::socketPathFor(NativePath::encode(stateKey).toStdString(), uid));
}

QString SingleInstance::socketPathFor(const QString &stateKey, const QString &display, unsigned uid)
{
    return NativePath::decode(
        handover::socketPathFor(NativePath::encode(stateKey).toStdString(), display.toStdString(), uid));
}

QString SingleInstance::socketPathFor(const QString &stateKey, const QString &display)
{
    return socketPathFor(stateKey, display, unsigned(::getuid()));
}

QString SingleInstance::displayKey(const QString &display)
{
    return QString::fromStdString(handover::displayKey(display.toStdString()));
}

QString SingleInstance::privateDirectoryFor(unsigned uid)
{
    return NativePath::decode(handover::privateDirectoryFor(uid));
}

QString SingleInstance::socketPathFor(const QString &stateKey)
{
    return socketPathFor(stateKey, unsigned(::getuid()));
}

SingleInstance::Role SingleInstance::acquire()
{
    if (m_listener)
        return Role::primary;
    if (!directoryIsPrivate())
        return Role::standalone;
    // Before the lock: a running launcher takes the start at once, however
    // many starts come together.
    HandOver outcome = handOver();
    if (outcome == HandOver::nobody || outcome == HandOver::unanswered) {
        // Nobody took it. Under the lock that every start takes before it
        // listens, ask once more: a start that was setting up has finished
        // by then, and a launcher that was going away is gone.
        const Descriptor lock = lockStart();
        if (!lock)
            return Role::standalone;
        outcome = handOver();
        if (outcome == HandOver::nobody)
            return listen() ? Role::primary : Role::standalone;
    }
    switch (outcome) {
    case HandOver::done:
        Log::write("[instance] handed over socket=%@", m_socketPath);
        return Role::handedOver;
    case HandOver::refused:
        Log::write("[instance] refused by the running launcher socket=%@ reason=too-long limit=%d",
                   m_socketPath, int(kMaxMessageBytes));
        return Role::refused;
    case HandOver::unanswered:
        Log::write("[instance] running launcher did not answer socket=%@; not starting another", m_socketPath);
        return Role::refused;
    case HandOver::stranger:
    case HandOver::nobody:
        break;
    }
    return Role::standalone;
}

Descriptor SingleInstance::lockStart()
{
    const QByteArray path =
        QByteArray::fromStdString(handover::startLockPathFor(NativePath::encode(m_socketPath).toStdString()));
    // In the socket's private directory, never through a link.
    Descriptor lock(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!lock) {
        Log::write("[instance] listen failed socket=%@ error=cannot open %@: %@; running alone", m_socketPath,
                   NativePath::decode(path), errnoText());
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartLockTimeout;
    bool said = false;
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            Log::write("[instance] listen failed socket=%@ error=cannot lock %@: %@; running alone", m_socketPath,
                       NativePath::decode(path),
                       errno == EWOULDBLOCK ? QStringLiteral("another start holds it") : errnoText());
            return {};
        }
        if (!said) {
            Log::write("[instance] waiting for another start socket=%@", m_socketPath);
            said = true;
        }
        ::poll(nullptr, 0, int(kStartLockRetry.count()));
    }
    return lock;
}

bool SingleInstance::directoryIsPrivate()
{
    const std::string native = handover::directoryOf(NativePath::encode(m_socketPath).toStdString());
    const QString directory = NativePath::decode(native);
    const handover::DirectoryCheck check =
        handover::checkDirectory(native, m_user, handover::isFallbackDirectory(native, m_user));
    const QString error = QString::fromLocal8Bit(std::strerror(check.error));
    switch (check.outcome) {
    case handover::DirectoryCheck::Outcome::isPrivate:
        return true;
    case handover::DirectoryCheck::Outcome::cannotMake:
        Log::write("[instance] listen failed socket=%@ error=cannot make directory: %@; running alone", m_socketPath,
                   error);
        return false;
    case handover::DirectoryCheck::Outcome::cannotRead:
        Log::write("[instance] listen failed socket=%@ error=%@; running alone", m_socketPath, error);
        return false;
    case handover::DirectoryCheck::Outcome::unsafe:
        break;
    }
    Log::write("[instance] unsafe socket directory=%@ owner=%d mode=%@ (wanted a directory of user %d that only "
               "it can enter); running alone",
               directory, int(check.owner), QString::number(check.mode, 8), int(m_user));
    return false;
}

SingleInstance::HandOver SingleInstance::handOver()
{
    const handover::HandOverResult result = handover::handOver(NativePath::encode(m_socketPath).toStdString(), m_user,
                                                               handover::reopenMessageWith(m_handOverArguments));
    switch (result.outcome) {
    case handover::HandOverResult::Outcome::done:
        return HandOver::done;
    case handover::HandOverResult::Outcome::nobody:
        return HandOver::nobody;
    case handover::HandOverResult::Outcome::unanswered:
        return HandOver::unanswered;
    case handover::HandOverResult::Outcome::refused:
        return HandOver::refused;
    case handover::HandOverResult::Outcome::stranger:
        break;
    }
    Log::write("[instance] listener of another user uid=%@ socket=%@ refused; running alone",
               result.peer ? QString::number(*result.peer) : QStringLiteral("unknown"), m_socketPath);
    return HandOver::stranger;
}

bool SingleInstance::listen()
{
    // Nobody answered on the path a moment ago, and this start holds the
    // start lock. A socket of our own user there whose connect is refused is
    // a dead instance's leftover; anything else is not ours to remove.
    const QByteArray native = NativePath::encode(m_socketPath);
    struct stat status;
    if (::lstat(native.constData(), &status) == 0) {
        if (!S_ISSOCK(status.st_mode) || status.st_uid != m_user) {
            Log::write("[instance] socket path taken by a %@ of uid=%d socket=%@; left alone, running alone",
                       S_ISSOCK(status.st_mode) ? QStringLiteral("socket") : QStringLiteral("non-socket"),
                       int(status.st_uid), m_socketPath);
            return false;
        }
        if (!handover::isDeadSocket(native.toStdString(), m_user)) {
            Log::write("[instance] listen failed socket=%@ error=a listener answers there now; running alone",
                       m_socketPath);
            return false;
        }
        ::unlink(native.constData());
    }
    const auto failed = [this](const QString &error) {
        Log::write("[instance] listen failed socket=%@ error=%@", m_socketPath, error);
        return false;
    };
    const std::optional<sockaddr_un> address = handover::addressOf(native.toStdString());
    if (!address)
        return failed(errnoText());
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // bind() gives the file the socket's own mode less the umask: made
    // private first, the file is never open to others, not even for a moment.
    if (!socket || ::fchmod(socket.get(), S_IRWXU) != 0)
        return failed(errnoText());
    if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0)
        return failed(errnoText());
    if (onBoundBeforeListen)
        onBoundBeforeListen();
    // The umask may have taken our own bits too, and without write permission
    // not even our own later start could connect.
    if (::chmod(native.constData(), S_IRWXU) != 0 || ::lstat(native.constData(), &status) != 0 ||
        ::listen(socket.get(), SOMAXCONN) != 0) {
        const QString error = errnoText();
        ::unlink(native.constData());
        return failed(error);
    }
    keepListening(socket.release(), status.st_dev, status.st_ino);
    return true;
}

void SingleInstance::keepListening(int descriptor, dev_t device, ino_t inode)
{
    m_listener = std::make_unique<Listener>();
    m_listener->path = NativePath::encode(m_socketPath);
    m_listener->device = device;
    m_listener->inode = inode;
    removeAtExit(m_listener->path, m_listener->device, m_listener->inode);
    m_listener->socket = Descriptor(descriptor);
    // Before the application object there is no event loop to watch the
    // socket on: the connections wait in its queue until watch().
    if (QCoreApplication::instance())
        watch();
}

void SingleInstance::watch()
{
    if (!m_listener || m_listener->notifier)
        return;
    m_listener->notifier = std::make_unique<QSocketNotifier>(m_listener->socket.get(), QSocketNotifier::Read);
    // Connections that came before the watch are waiting in the queue; the
    // notifier reports them at once.
    connect(m_listener->notifier.get(), &QSocketNotifier::activated, this, [this] { accept(); });
}

void SingleInstance::stopListening()
{
    if (!m_listener)
        return;
    // The file first: no start can reach this socket from now on.
    removeIfStillBound(m_listener->path, m_listener->device, m_listener->inode);
    accept();
    Log::write("[instance] stopped listening socket=%@", m_socketPath);
    m_listener.reset();
}

void SingleInstance::accept()
{
    for (;;) {
        Descriptor connection(::accept4(m_listener->socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            Log::write("[instance] accept failed error=%@; trying again in %d ms", errnoText(), kAcceptPauseMs);
            if (!m_listener->notifier)
                return;
            m_listener->notifier->setEnabled(false);
            QTimer::singleShot(kAcceptPauseMs, this, [this] {
                if (m_listener)
                    m_listener->notifier->setEnabled(true);
            });
            return;
        }
        if (const std::optional<unsigned> peer = peerUser(connection.get()); peer != m_user) {
            Log::write("[instance] refused connection of uid=%@",
                       peer ? QString::number(*peer) : QStringLiteral("unknown"));
            continue;
        }
        if (m_waiting.size() >= kMaxWaitingConnections)
            m_waiting.first()->finish();
        auto *peer = new Peer(std::move(connection), *this);
        m_waiting.append(peer);
        // The line may have arrived with the connection.
        peer->read();
    }
}

void SingleInstance::handleLine(const QByteArray &line)
{
    if (const std::optional<QStringList> arguments = parseReopenMessage(line)) {
        Log::write("[instance] reopen");
        if (onReopenWithArguments)
            onReopenWithArguments(*arguments);
        else if (onReopen)
            onReopen();
    } else {
        Log::write("[instance] ignored message bytes=%d", int(line.size()));
    }
}

namespace {

std::vector<std::string> utf8(const QStringList &arguments)
{
    std::vector<std::string> bytes;
    bytes.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        bytes.push_back(NativePath::encode(argument).toStdString());
    return bytes;
}

} // namespace

void SingleInstance::setHandOverArguments(const QStringList &arguments)
{
    m_handOverArguments = utf8(arguments);
}

QByteArray SingleInstance::reopenMessageWith(const QStringList &arguments)
{
    return QByteArray::fromStdString(handover::reopenMessageWith(utf8(arguments)));
}

std::optional<QStringList> SingleInstance::parseReopenMessage(const QByteArray &line)
{
    const std::optional<std::vector<std::string>> parsed =
        handover::parseReopenMessage(std::string_view(line.constData(), size_t(line.size())));
    if (!parsed)
        return std::nullopt;
    QStringList arguments;
    for (const std::string &argument : *parsed)
        arguments.append(NativePath::decode(argument));
    return arguments;
}
