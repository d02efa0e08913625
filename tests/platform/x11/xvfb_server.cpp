/*
 * Starts a virtual X server as a child process in the constructor and learns its display number
 * from what the server writes to standard output (`-displayfd 1`). When the server fails to start
 * or report, `m_error` holds the reason and `m_display` is not set. `run()` starts a tool against
 * that display by putting `DISPLAY` into a copy of the system environment. The destructor stops
 * the server.
 */
#include "xvfb_server.h"

#include "support/test_files.h"

#include <QProcessEnvironment>

XvfbServer::XvfbServer() : m_process(std::make_unique<QProcess>())
{
    m_process->setProgram(QStringLiteral("Xvfb"));
    // Without GLX: the launcher draws with the raster engine, and the
    // extension's software renderer doubles the server's start.
    m_process->setArguments(
        {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset", "-extension", "GLX"});
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start();
    if (!m_process->waitForStarted(testCeilingMs(10000))) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_process->errorString();
        return;
    }
    // Xvfb writes the display number once it is ready for clients.
    QByteArray out;
    // The display number may arrive in pieces, so reading goes on until a whole line is in. Each
    // wait has its own ceiling.
    while (!out.contains('\n')) {
        if (!m_process->waitForReadyRead(testCeilingMs(20000))) {
            m_error = QStringLiteral("Xvfb did not report a display");
            return;
        }
        out += m_process->readAllStandardOutput();
    }
    // `trimmed()` drops the newline, so output "42\n" gives ":42".
    m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
}

XvfbServer::~XvfbServer()
{
    if (m_process->state() != QProcess::NotRunning) {
        // `terminate()` only asks the server to stop. If it is still running after the ceiling, it
        // is killed.
        m_process->terminate();
        if (!m_process->waitForFinished(testCeilingMs(5000))) {
            m_process->kill();
            m_process->waitForFinished(testCeilingMs(5000));
        }
    }
}

bool XvfbServer::run(const QString &program, const QStringList &arguments) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(env);
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    // A tool still running at the ceiling is killed and counts as a failure. A crash or a nonzero
    // exit code also gives false.
    if (!tool.waitForFinished(testCeilingMs(10000))) {
        tool.kill();
        tool.waitForFinished(testCeilingMs(1000));
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
