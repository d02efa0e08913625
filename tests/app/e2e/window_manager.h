// A window manager (openbox) on a test's own virtual display, and what the
// tests read back from it: the active window and the window that has the
// keyboard. Users run the launcher under one; a bare server neither frames,
// stacks by layers nor moves the focus, so what a manager does to the
// launcher's windows is only seen with one running.
#pragma once

#include "app/e2e/e2e_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace e2e {

// The X server a test runs on: bare, or with a window manager.
enum class Desktop { bare, openbox };

inline const char *desktopName(Desktop desktop)
{
    return desktop == Desktop::openbox ? "openbox" : "bare";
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

// Openbox on the display, with a configuration of its own (the user's
// is never read) and no session manager. start() returns once the manager
// manages windows: it has announced itself on the root window
// (_NET_SUPPORTING_WM_CHECK naming a window that names itself, as the
// EWMH has it), which it does after it has taken
// the screen.
class WindowManager
{
public:
    ~WindowManager() { stop(); }

    std::optional<QString> start(const QString &display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        environment.remove(QStringLiteral("XDG_CONFIG_DIRS"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(testCeilingMs(5000)))
            return QStringLiteral("openbox could not be started: ") + m_process.errorString();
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
            15000);
        if (m_process.state() == QProcess::NotRunning)
            return QStringLiteral("openbox ended at start: ") + QString::fromLocal8Bit(m_process.readAll());
        if (!managing)
            return QStringLiteral("openbox did not announce itself on ") + display;
        return std::nullopt;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(testCeilingMs(5000))) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Three bundles on a display of the test's own, bare or with openbox, as the
// test's parameter says.
class DesktopTest : public ThreeAppTest, public testing::WithParamInterface<Desktop>
{
public:
    void SetUp() override
    {
        ThreeAppTest::SetUp();
        if (HasFatalFailure())
            return;
        if (GetParam() == Desktop::openbox) {
            const std::optional<QString> failure = m_windowManager.start(m_display.display());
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
