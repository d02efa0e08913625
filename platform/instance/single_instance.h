#pragma once

#include "handover/hand_over.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

// One running launcher per user, state directory and display. The first start listens
// on a local socket; a later start finds it there, asks it to bring the
// launcher forward (as a click on the Dock icon would) and then exits.
//
// Nobody else may stand in for the running launcher: the socket lives in a
// directory only its user can enter (checked, never trusted by name), a later
// start hands over only to a listener of the same user, and the running one
// takes messages only from its own user. Anything at the socket's path that is
// not a stale socket of the same user is left alone; the launcher then runs
// alone and says so in one line.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role
    {
        // This process is the running instance and now listens.
        primary,
        // Another instance runs and has been asked to come forward.
        handedOver,
        // Neither: the socket could not be set up; run on alone.
        standalone,
        // Another instance runs but did not take this start: its line is too
        // long, or it did not answer in time. Said in one "[instance]" line;
        // this start ends rather than run beside it.
        refused,
    };

    // `socketPath`: the local socket's full path, see socketPathFor(). `user`:
    // whose launcher this is; this process's user when none.
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr, std::optional<unsigned> user = std::nullopt);
    ~SingleInstance() override;

    // The socket of user `uid` for the state kept under `stateKey` (the state
    // directory, or the home directory when there is none): in
    // $XDG_RUNTIME_DIR when set, else in the private directory
    // "<temporary directory>/tessellon-<uid>" (made on acquire()), named
    // "tessellon-<uid>-<hash of stateKey>".
    static QString socketPathFor(const QString &stateKey, unsigned uid);
    // The same for this process's user.
    static QString socketPathFor(const QString &stateKey);
    // The socket of user `uid` for that state on the X display `display` (as
    // DISPLAY names it): a launcher on another X server, or on another screen
    // of the same server, is a launcher of its own. `display` goes through
    // displayKey() first.
    static QString socketPathFor(const QString &stateKey, const QString &display, unsigned uid);
    static QString socketPathFor(const QString &stateKey, const QString &display);
    // The server and screen that a display name means, in one spelling:
    // "host:server.screen", with the host empty for the local server (none,
    // "unix") and the screen 0 when none is named. A name that is not a
    // display name is kept as it is.
    static QString displayKey(const QString &display);
    // The private fallback directory of user `uid`.
    static QString privateDirectoryFor(unsigned uid);

    // Hands over to a running instance when one answers, else becomes the
    // running instance. A socket left behind by an instance that died is
    // replaced. Main thread; does not wait for the other instance's loop.
    // Needs no application object: a later start hands over before it builds
    // one. The running instance listens from then on, and takes the starts
    // that came in the meantime once an event loop can be watched (see
    // watch()).
    Role acquire();
    // Starts taking later starts' messages on the event loop. Called once the
    // application object exists; acquire() does it itself when one exists
    // already.
    void watch();
    // The first step of shutting down: the socket file goes, so that a start
    // from now on becomes the next launcher instead of handing over to one
    // that is ending; the starts already queued are taken (their lines
    // handled now), then the socket closes. Nothing for an instance that
    // does not listen.
    void stopListening();

    QString socketPath() const { return m_socketPath; }

    // Called on the main thread each time a later start hands over.
    std::function<void()> onReopen;
    // When set, called instead of onReopen, with what the later start was
    // given on its command line (without the executable; empty for none).
    std::function<void(const QStringList &arguments)> onReopenWithArguments;

    // What a later start hands over besides the reopen itself.
    void setHandOverArguments(const QStringList &arguments);
    // The same as the bytes the process was given: a path that is not UTF-8
    // reaches the running launcher as it is.
    void setHandOverArguments(std::vector<std::string> arguments) { m_handOverArguments = std::move(arguments); }

    // How long a connection may take to send its whole line before it is
    // closed (a few seconds unless set); for connections accepted afterwards.
    void setMessageTimeout(std::chrono::milliseconds timeout) { m_messageTimeout = timeout; }

    // Called, when set, while this start's socket file is bound but does not
    // listen yet: a start that comes then has to wait for it, not take the
    // file for a dead launcher's (for tests).
    std::function<void()> onBoundBeforeListen;

    // The one message of the hand-over protocol (handover::reopenMessage),
    // with each argument's bytes: a path that is not UTF-8 is sent, and read
    // back, as NativePath keeps it.
    static inline const QByteArray reopenMessage =
        QByteArray(handover::reopenMessage.data(), qsizetype(handover::reopenMessage.size()));
    static QByteArray reopenMessageWith(const QStringList &arguments);
    // The arguments of a reopen message; nothing for any other line.
    static std::optional<QStringList> parseReopenMessage(const QByteArray &line);

private:
    enum class HandOver { done, nobody, unanswered, refused, stranger };
    HandOver handOver();
    // The start lock (see handover::startLockPathFor()), held while the
    // descriptor is open; nothing when it cannot be had (said in one line).
    handover::Descriptor lockStart();
    // Whether the socket's directory is one only our user can enter; makes
    // the private fallback directory when it is missing.
    bool directoryIsPrivate();
    bool listen();
    void keepListening(int descriptor, dev_t device, ino_t inode);
    void accept();
    void handleLine(const QByteArray &line);

    // The listening socket and its file; a connection of a later start.
    struct Listener;
    class Peer;

    QString m_socketPath;
    unsigned m_user = 0;
    std::vector<std::string> m_handOverArguments;
    std::chrono::milliseconds m_messageTimeout;
    std::unique_ptr<Listener> m_listener;
    // Accepted connections still waiting for their line, oldest first.
    QList<Peer *> m_waiting;
};
