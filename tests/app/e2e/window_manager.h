// A window manager (openbox, or xfwm4) on a test's own virtual display, and
// what the tests read back from it: the active window and the window that
// has the keyboard. Users run the launcher under one; a bare server neither
// frames, stacks by layers nor moves the focus, so what a manager does to
// the launcher's windows is only seen with one running. Managers differ in
// what focus requests they grant, so the focus is tested under two.
#pragma once

#include "app/e2e/e2e_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace e2e {

// The X server a test runs on: bare, or with a window manager.
enum class Desktop { bare, openbox, xfwm4 };

inline const char *desktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::openbox:
        return "openbox";
    case Desktop::xfwm4:
        return "xfwm4";
    case Desktop::bare:
        break;
    }
    return "bare";
}

// The window id an `xprop` line names ("... window id # 0x400007"), as a
// number; none when the property is not set.
inline std::optional<qulonglong> windowInXprop(const QString &output)
{
    static const QRegularExpression id(QStringLiteral("# (0x[0-9a-fA-F]+)"));
    const QRegularExpressionMatch match = id.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = match.captured(1).toULongLong(&ok, 16);
    return ok ? std::optional<qulonglong>(value) : std::nullopt;
}

// The root window's property `name` that holds one window (the active
// window, the manager's check window); none when the property is not set.
inline std::optional<qulonglong> rootWindowProperty(const QProcessEnvironment &environment, const char *name)
{
    const Outcome outcome =
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(name)}, environment);
    if (outcome.exitCode != 0)
        return std::nullopt;
    const std::optional<qulonglong> window = windowInXprop(outcome.output);
    return window && *window != 0 ? window : std::nullopt;
}

// A window manager on the display, with a configuration of its own (the
// user's is never read) and no session manager. start() returns once the
// manager manages windows: it has announced itself on the root window
// (_NET_SUPPORTING_WM_CHECK naming a window that names itself, as the
// EWMH has it), which it does after it has taken the screen. xfwm4 reads its
// settings from a settings service on the session bus and manages nothing
// without one: it gets a bus of its own.
class WindowManager
{
public:
    ~WindowManager() { stop(); }

    std::optional<QString> start(const QString &display, Desktop desktop = Desktop::openbox)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        environment.remove(QStringLiteral("XDG_CONFIG_DIRS"));
        // No accessibility bus to start for the manager's toolkit.
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        QString program = QStringLiteral("openbox");
        QStringList arguments{QStringLiteral("--sm-disable")};
        if (desktop == Desktop::xfwm4) {
            const std::optional<QString> bus = startBus(environment);
            if (!bus)
                return QStringLiteral("no session bus for xfwm4: ") + QString::fromLocal8Bit(m_bus.readAll());
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), *bus);
            program = QStringLiteral("xfwm4");
            arguments = {QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable")};
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(testCeilingMs(5000)))
            return program + QStringLiteral(" could not be started: ") + m_process.errorString();
        const bool managing = eventually(
            [&] {
                if (m_process.state() == QProcess::NotRunning)
                    return true;
                const std::optional<qulonglong> check = rootWindowProperty(environment, "_NET_SUPPORTING_WM_CHECK");
                if (!check)
                    return false;
                const Outcome own =
                    runTool(QStringLiteral("xprop"),
                            {QStringLiteral("-id"), QString::number(*check), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                            environment);
                return own.exitCode == 0 && windowInXprop(own.output) == check;
            },
            30000);
        if (m_process.state() == QProcess::NotRunning)
            return program + QStringLiteral(" ended at start: ") + QString::fromLocal8Bit(m_process.readAll());
        if (!managing)
            return program + QStringLiteral(" did not announce itself on ") + display;
        return std::nullopt;
    }

    void stop()
    {
        for (QProcess *process : {&m_process, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(testCeilingMs(5000))) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

private:
    // A session bus of the manager's own; its address once it listens
    // (the daemon prints it then).
    std::optional<QString> startBus(const QProcessEnvironment &environment)
    {
        m_bus.setProcessEnvironment(environment);
        m_bus.setProcessChannelMode(QProcess::SeparateChannels);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(testCeilingMs(5000)))
            return std::nullopt;
        QByteArray address;
        QElapsedTimer clock;
        clock.start();
        const int ceiling = testCeilingMs(15000);
        while (!address.contains('\n')) {
            const int left = ceiling - int(clock.elapsed());
            if (left <= 0 || !m_bus.waitForReadyRead(left))
                return std::nullopt;
            address += m_bus.readAllStandardOutput();
        }
        return QString::fromLocal8Bit(address.trimmed());
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_process;
};

// Three bundles on a display of the test's own, bare or with a window
// manager, as the test's parameter says.
class DesktopTest : public ThreeAppTest, public testing::WithParamInterface<Desktop>
{
public:
    void SetUp() override
    {
        ThreeAppTest::SetUp();
        if (HasFatalFailure())
            return;
        if (GetParam() != Desktop::bare) {
            const std::optional<QString> failure = m_windowManager.start(m_display.display(), GetParam());
            ASSERT_FALSE(failure) << failure->toStdString();
        }
    }

    void TearDown() override { m_windowManager.stop(); }

    // The window the server gives the keystrokes to (xdotool getwindowfocus).
    std::optional<qulonglong> focusedWindow() const
    {
        const Outcome outcome =
            runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, environment());
        bool ok = false;
        const qulonglong id = outcome.output.trimmed().toULongLong(&ok);
        return outcome.exitCode == 0 && ok ? std::optional<qulonglong>(id) : std::nullopt;
    }

    // The visible windows titled exactly `title`.
    QList<qulonglong> windowsNamed(const QString &title) const
    {
        return viewableWindowsNamed(m_display.display(), title);
    }

    WindowManager m_windowManager;
};

inline std::string desktopTestName(const testing::TestParamInfo<Desktop> &info)
{
    return desktopName(info.param);
}

} // namespace e2e
