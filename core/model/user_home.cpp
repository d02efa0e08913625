#include "user_home.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool UserHome::isPlausible(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QDir::cleanPath(path) != QLatin1String("/");
}

std::optional<QString> UserHome::refusal(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("HOME is not set");
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("HOME is not an absolute path: ") + path;
    if (QDir::cleanPath(path) == QLatin1String("/"))
        return QStringLiteral("HOME is the root folder");
    struct stat info = {};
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
