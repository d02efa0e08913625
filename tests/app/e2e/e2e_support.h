// Helpers of the end-to-end tests that run the real tessellon binary: its own
// virtual X display, a private home with generated application bundles, and
// the running launcher with its log collected line by line.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include "app/e2e/x_windows.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#ifndef TESSELLON_BINARY
#error "TESSELLON_BINARY must name the tessellon executable"
#endif

namespace e2e {

// Ceilings of waits that end on the launcher's own signal (a log line, a
// window, a file); every wait below scales them by testCeilingMs().
inline constexpr int kStartTimeoutMs = 60000;
inline constexpr int kStepTimeoutMs = 20000;

struct Outcome
{
    int exitCode = -1;
    QString output;
};

inline Outcome runTool(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                       int timeoutMs = 10000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Outcome outcome;
    timeoutMs = testCeilingMs(timeoutMs);
    if (!process.waitForStarted(timeoutMs)) {
        outcome.output = process.errorString();
        return outcome;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        outcome.output = QStringLiteral("timed out");
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.output = QString::fromUtf8(process.readAll());
    return outcome;
}

// Polls `condition` every 50 ms until it holds or the ceiling of `timeoutMs`
// passes.
template <typename Condition>
bool eventually(Condition condition, int timeoutMs = kStepTimeoutMs)
{
    timeoutMs = testCeilingMs(timeoutMs);
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (condition())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
}

// An X server of the test's own: Xvfb picks a free display itself and writes
// its number on its output once it is ready for clients, so parallel tests
// never collide and no test polls for the server.
// -noreset keeps the server as it is when its last client leaves, so a client
// that connects at that moment still finds a display.
class VirtualDisplay
{
public:
    static constexpr int width = 1280;
    static constexpr int height = 800;

    ~VirtualDisplay() { stop(); }

    // A screen of `screenWidth` x `screenHeight` pixels (the usual size
    // unless given).
    std::optional<QString> start(int screenWidth = width, int screenHeight = height)
    {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Without GLX: the launcher draws with the raster engine, and the
        // extension's software renderer doubles the server's start.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screenWidth).arg(screenHeight),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                        QStringLiteral("-extension"), QStringLiteral("GLX")});
        if (!m_server.waitForStarted(testCeilingMs(5000)))
            return QStringLiteral("Xvfb could not be started: ") + m_server.errorString();
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        const int ceiling = testCeilingMs(15000);
        while (!number.contains('\n')) {
            const int left = ceiling - int(clock.elapsed());
            if (left <= 0 || !m_server.waitForReadyRead(left))
                return QStringLiteral("Xvfb announced no display");
            number += m_server.readAllStandardOutput();
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        return std::nullopt;
    }

    void stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(testCeilingMs(5000))) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
        }
    }

    // The server goes away at once, as a crashed one does.
    void kill()
    {
        m_server.kill();
        m_server.waitForFinished(testCeilingMs(5000));
    }

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// A private home with generated application bundles in ~/Applications.
class Home
{
public:
    Home()
    {
        QDir root(m_dir.path());
        for (const char *sub : {"config", "data", "cache", "runtime", "state"})
            root.mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    QString stateDirectory() const { return m_dir.filePath(QStringLiteral("state")); }

    // A bundle named `name` with identifier "org.tessellon.e2e." plus the
    // lower-cased name. With a script, the bundle's executable is that shell
    // script; without one the bundle has no executable.
    void addBundle(const QString &name, const QByteArray &script = QByteArray())
    {
        const QString contents = m_dir.filePath(QStringLiteral("Applications/") + name + QStringLiteral(".app/Contents"));
        QDir().mkpath(contents + QStringLiteral("/MacOS"));
        QFile plist(contents + QStringLiteral("/Info.plist"));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write(QStringLiteral(
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                        "<plist version=\"1.0\"><dict>\n"
                        "<key>CFBundleIdentifier</key><string>org.tessellon.e2e.%1</string>\n"
                        "<key>CFBundleName</key><string>%2</string>\n"
                        "<key>CFBundleExecutable</key><string>%2</string>\n"
                        "<key>CFBundlePackageType</key><string>APPL</string>\n"
                        "</dict></plist>\n")
                        .arg(name.toLower(), name)
                        .toUtf8());
        if (script.isEmpty())
            return;
        QFile executable(contents + QStringLiteral("/MacOS/") + name);
        ASSERT_TRUE(executable.open(QIODevice::WriteOnly));
        executable.write(script);
        executable.close();
        ASSERT_TRUE(executable.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void addFile(const QString &relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    }

    QProcessEnvironment environment(const QString &display) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("LANGUAGE"), QString());
        environment.remove(QStringLiteral("APP_STATE_DIR"));
        // No session bus: the desktop's lock and sleep services are absent,
        // as on a build machine. An address where nothing listens, not none:
        // without one, the bus library forks a helper to start a bus for
        // the display, and a child forked while another thread holds the
        // address sanitizer's allocator lock spins for ever on its first
        // free(), outliving the launcher it came from.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-session-bus")));
        // X client libraries keep caches for the process's life. The suite's
        // other sanitizer options hold for the launcher too.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer.isEmpty() ? QStringLiteral("detect_leaks=0")
                                               : sanitizer + QStringLiteral(":detect_leaks=0"));
        return environment;
    }

private:
    QTemporaryDir m_dir;
};

// One running launcher with its merged output collected line by line.
class Launcher
{
public:
    explicit Launcher(QProcessEnvironment environment) { m_process.setProcessEnvironment(std::move(environment)); }

    ~Launcher()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    Launcher(const Launcher &) = delete;
    Launcher &operator=(const Launcher &) = delete;

    // The folder the launcher starts in (the test's own unless set).
    void setWorkingDirectory(const QString &directory) { m_process.setWorkingDirectory(directory); }

    bool start(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(TESSELLON_BINARY), arguments);
        return m_process.waitForStarted(testCeilingMs(10000));
    }

    // The same with arguments as bytes: a name that is not UTF-8 cannot pass
    // through QProcess, which encodes its texts as UTF-8. A shell gets them
    // written in ASCII ("\0377" for the byte 0xff), turns them back into
    // their bytes with printf and then becomes the program itself (same
    // process, so terminate() and the rest still reach it).
    bool startWithBytes(const QList<QByteArray> &arguments)
    {
        QStringList escaped{QStringLiteral("-c"),
                            QStringLiteral("for a do shift; b=$(printf '%bx' \"$a\"); set -- \"$@\" \"${b%x}\"; done; "
                                           "exec \"$0\" \"$@\""),
                            QStringLiteral(TESSELLON_BINARY)};
        for (const QByteArray &argument : arguments) {
            QString text;
            for (const char c : argument) {
                const uchar byte = uchar(c);
                if (byte >= 0x80 || c == '\\')
                    text += QStringLiteral("\\0%1").arg(uint(byte), 3, 8, QLatin1Char('0'));
                else
                    text += QLatin1Char(c);
            }
            escaped.append(text);
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/bin/sh"), escaped);
        return m_process.waitForStarted(testCeilingMs(10000));
    }

    QStringList lines()
    {
        // Without an event loop the process's output is only taken in while
        // waiting for it: take in what is there without blocking.
        while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(0)) {
        }
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    int count(const QString &fragment)
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(fragment) ? 1 : 0;
        return n;
    }

    // Waits, polling the output, until `fragment` has appeared `times` times.
    bool waitFor(const QString &fragment, int times = 1, int timeoutMs = kStepTimeoutMs)
    {
        timeoutMs = testCeilingMs(timeoutMs);
        QElapsedTimer clock;
        clock.start();
        while (count(fragment) < times) {
            if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return count(fragment) >= times;
            m_process.waitForReadyRead(100);
        }
        return true;
    }

    // Waits, polling the output, until exactly this line has appeared.
    bool waitForLine(const QString &line, int timeoutMs = kStepTimeoutMs)
    {
        timeoutMs = testCeilingMs(timeoutMs);
        QElapsedTimer clock;
        clock.start();
        while (!lines().contains(line)) {
            if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return lines().contains(line);
            m_process.waitForReadyRead(100);
        }
        return true;
    }

    // The first line that starts with `prefix` (empty when there is none).
    QString line(const QString &prefix)
    {
        for (const QString &candidate : lines()) {
            if (candidate.startsWith(prefix))
                return candidate;
        }
        return QString();
    }

    // Every line that starts with `prefix`, in order.
    QStringList linesStartingWith(const QString &prefix)
    {
        QStringList result;
        for (const QString &candidate : lines()) {
            if (candidate.startsWith(prefix))
                result.append(candidate);
        }
        return result;
    }

    // SIGTERM, then the exit code of a normal end (-1 otherwise).
    int terminate(int timeoutMs = kStepTimeoutMs) { return endWith(SIGTERM, timeoutMs); }

    // `signal`, then the exit code of a normal end (-1 otherwise).
    int endWith(int signal, int timeoutMs = kStepTimeoutMs)
    {
        // A launcher that has ended on its own has no process id: kill() with
        // 0 would signal this test's own process group, the test runner
        // with it, and every output would be lost.
        const pid_t process = pid_t(m_process.processId());
        if (process <= 0) {
            lines();
            return -1;
        }
        ::kill(process, signal);
        if (!m_process.waitForFinished(testCeilingMs(timeoutMs)))
            return -1;
        lines();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // The exit code of a normal end on its own (-1 otherwise).
    int waitForExit(int timeoutMs = kStepTimeoutMs)
    {
        // waitForFinished() says false for a process that has already ended.
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(testCeilingMs(timeoutMs)))
            return -1;
        lines();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }
    QString output()
    {
        lines();
        return m_output;
    }

private:
    QProcess m_process;
    QString m_output;
};

// A display of its own and a home with three bundles: the start of most
// end-to-end tests of the launcher.
// The identifier of the bundle that Home::addBundle made under `name`.
inline QString id(const char *name)
{
    return QStringLiteral("org.tessellon.e2e.") + QString::fromLatin1(name);
}

class ThreeAppTest : public testing::Test
{
public:
    void SetUp() override
    {
        const std::optional<QString> failure = m_display.start();
        ASSERT_FALSE(failure) << failure->toStdString();
        for (const char *name : {"Atlas", "Beacon", "Canvas"})
            m_home.addBundle(QString::fromLatin1(name));
    }

    QProcessEnvironment environment() const { return m_home.environment(m_display.display()); }

    QStringList arguments(const QStringList &extra) const
    {
        return QStringList{QStringLiteral("--state-dir"), m_home.stateDirectory()} + extra;
    }

    // Runs xdotool on this display; fails the test when it fails.
    void xdotool(const QStringList &arguments) const
    {
        const Outcome outcome = runTool(QStringLiteral("xdotool"), arguments, environment());
        ASSERT_EQ(outcome.exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                       << outcome.output.toStdString();
    }

    // The launcher window is mapped and viewable.
    bool launcherVisible() const
    {
        return !viewableWindowsNamed(m_display.display(), QStringLiteral("Tessellon")).isEmpty();
    }

    VirtualDisplay m_display;
    Home m_home;
};

} // namespace e2e
