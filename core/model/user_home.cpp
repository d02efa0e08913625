/*
 * Decides whether $HOME can serve as this user's home and derives the XDG base folders from it.
 * current() reads $HOME and passes it through refusal(). baseFolder() prefers its XDG variable and
 * otherwise falls back to current(), so it yields nothing when the home is refused. isPlausible()
 * checks only the shape of the path, without touching the disk.
 */
#include "user_home.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The root folder's ".." is the root folder itself, yet QDir::cleanPath()
// leaves a leading "/.." as it is: "/.." and "/../.." name the root folder.
bool namesRootFolder(const QString &path)
{
    QString clean = QDir::cleanPath(path);
    // Each pass drops one leading "/..", so "/../.." becomes "/.." and then empty. "/..x" is left
    // alone because its fourth character is not a slash.
    while (clean.startsWith(QLatin1String("/..")) && (clean.size() == 3 || clean.at(3) == QLatin1Char('/')))
        clean = clean.mid(3);
    return clean.isEmpty() || clean == QLatin1String("/");
}

} // namespace

bool UserHome::isPlausible(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !namesRootFolder(path);
}

std::optional<QString> UserHome::refusal(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("HOME is not set");
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("HOME is not an absolute path: ") + path;
    if (namesRootFolder(path))
        return QStringLiteral("HOME is the root folder");
    struct stat info = {};
    // stat() follows symbolic links, so a link to a folder passes when that folder is owned by the
    // effective user.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QStringLiteral("HOME is not an existing folder: ") + path;
    if (info.st_uid != ::geteuid())
        return QStringLiteral("HOME does not belong to this user: ") + path;
    return std::nullopt;
}

QString UserHome::baseFolder(Base base)
{
    const char *variable = nullptr;
    QString underHome;
    switch (base) {
    case Base::cache:
        variable = "XDG_CACHE_HOME";
        underHome = QStringLiteral("/.cache");
        break;
    case Base::config:
        variable = "XDG_CONFIG_HOME";
        underHome = QStringLiteral("/.config");
        break;
    case Base::data:
        variable = "XDG_DATA_HOME";
        underHome = QStringLiteral("/.local/share");
        break;
    }
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    const QString home = current();
    // current() is already cleaned, so a home of "/home/u/" gives "/home/u/.config" with a single
    // slash.
    return home.isEmpty() ? QString() : home + underHome;
}

QString UserHome::current(QString *why)
{
    const QString home = qEnvironmentVariable("HOME");
    if (const std::optional<QString> reason = refusal(home)) {
        if (why)
            *why = *reason;
        return {};
    }
    return QDir::cleanPath(home);
}
