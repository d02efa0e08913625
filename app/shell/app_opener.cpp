/*
 * Resolves an application bundle to the executable named in its Contents/Info.plist and starts it
 * through an injected process starter. When resolving or starting fails, it falls back to an
 * injected URL opener. executablePath runs the checks in order and reports the first one that
 * fails as text. open puts that text, or the starter's own error, into one log line before the
 * fallback. Both function members are set at construction and never reassigned, so open can be
 * const.
 */
#include "shell/app_opener.h"

#include "foundation/log.h"
#include "foundation/property_list.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QVariantMap>

namespace {

// Lets every check in executablePath report its reason without testing the pointer; a caller that
// passes no pointer just gets nothing back.
void setError(QString *error, const QString &text)
{
    if (error != nullptr)
        *error = text;
}

} // namespace

// An empty std::function in either argument is replaced by the system implementation, so both
// members are always callable and open needs no checks before calling them.
AppOpener::AppOpener(ProcessStarter starter, URLOpener urlOpener)
    : m_starter(starter ? std::move(starter) : systemStarter()),
      m_urlOpener(urlOpener ? std::move(urlOpener) : systemURLOpener())
{
}

std::optional<QString> AppOpener::executablePath(const QString &bundlePath, QString *error)
{
    const QDir contents(QDir(bundlePath).filePath(QStringLiteral("Contents")));
    const QString plistPath = contents.filePath(QStringLiteral("Info.plist"));
    if (!QFileInfo(plistPath).isFile()) {
        setError(error, QStringLiteral("no Info.plist at %1").arg(plistPath));
        return std::nullopt;
    }
    const std::optional<QVariant> plist = PropertyList::parseFile(plistPath);
    if (!plist || plist->typeId() != QMetaType::QVariantMap) {
        setError(error, QStringLiteral("unreadable Info.plist at %1").arg(plistPath));
        return std::nullopt;
    }
    const QVariant value = plist->toMap().value(QStringLiteral("CFBundleExecutable"));
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) {
        setError(error, QStringLiteral("Info.plist names no CFBundleExecutable"));
        return std::nullopt;
    }
    const QString name = value.toString();
    // Rejects any name that would leave Contents/MacOS once joined below: "../x" and "a/b" contain
    // a separator, "." and ".." name directories, and an embedded NUL would end the path early at
    // the C level.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QChar(0))) {
        setError(error, QStringLiteral("CFBundleExecutable is not a file name: %1").arg(name));
        return std::nullopt;
    }
    // Example: bundle /Apps/Foo.app with CFBundleExecutable "Foo" gives
    // /Apps/Foo.app/Contents/MacOS/Foo.
    const QString executable = contents.filePath(QStringLiteral("MacOS/") + name);
    const QFileInfo info(executable);
    if (!info.exists()) {
        setError(error, QStringLiteral("no executable at %1").arg(executable));
        return std::nullopt;
    }
    if (!info.isFile() || !info.isExecutable()) {
        setError(error, QStringLiteral("not an executable file: %1").arg(executable));
        return std::nullopt;
    }
    return executable;
}

AppOpener::Outcome AppOpener::open(const AppItem &app) const
{
    QString error;
    std::optional<QString> failure;
    if (const std::optional<QString> executable = executablePath(app.path, &error)) {
        // The working directory is the executable's own folder, Contents/MacOS in the example
        // above.
        failure = m_starter(*executable, QFileInfo(*executable).absolutePath());
    } else {
        failure = error;
    }
    if (!failure)
        return Outcome::opened;
    // Written as it is: a percent sign in the name or the reason stays literal.
    Log::writeLine(QStringLiteral("[Tessellon] 启动 ") + app.name + QStringLiteral(" 失败: ") + *failure);
    // The opener is asked even when the bundle is gone, but its answer is then ignored: if no
    // directory remains at app.path, the result is bundleMissing whatever the opener returned.
    const bool handled = m_urlOpener(app.url());
    if (!QFileInfo(app.path).isDir())
        return Outcome::bundleMissing;
    return handled ? Outcome::opened : Outcome::failed;
}

AppOpener::ProcessStarter AppOpener::systemStarter()
{
    return [](const QString &program, const QString &workingDirectory) -> std::optional<QString> {
        QProcess process;
        process.setProgram(program);
        process.setWorkingDirectory(workingDirectory);
        if (process.startDetached())
            return std::nullopt;
        return process.errorString();
    };
}

AppOpener::URLOpener AppOpener::systemURLOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}
