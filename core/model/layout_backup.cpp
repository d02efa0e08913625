#include "layout_backup.h"

#include "foundation/log.h"
#include "foundation/native_path.h"
#include "stored_file.h"

#include <sys/stat.h>
#include <unistd.h>

// Text only, never the disk: a folder named with bytes that are not UTF-8
// stays the folder NativePath names.
QString LayoutBackup::pathFor(const QString &layoutPath)
{
    const qsizetype slash = layoutPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : layoutPath.left(slash + 1);
    const QString name = layoutPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return folder + name + QStringLiteral(".previous.");
    return folder + name.left(dot) + QStringLiteral(".previous") + name.mid(dot);
}

bool LayoutBackup::keep(const QString &layoutPath)
{
    // A layout kept in memory only has no file to keep a copy of.
    if (layoutPath.isEmpty())
        return true;
    const StoredFile::Contents contents = StoredFile::read(layoutPath);
    if (contents.status == StoredFile::Status::missing)
        return true;
    if (contents.status != StoredFile::Status::ok) {
        Log::write("[store] layout backup skipped path=%@ error=%@", layoutPath, contents.error);
        return false;
    }
    // A link at the backup's place is removed, never written through.
    QString error;
    const QString backup = pathFor(layoutPath);
    const QByteArray backupName = NativePath::encode(backup);
    struct stat status;
    if (::lstat(backupName.constData(), &status) == 0 && S_ISLNK(status.st_mode) && ::unlink(backupName.constData()) != 0) {
        Log::write("[store] layout backup failed path=%@ error=%@", backup, QStringLiteral("cannot remove link"));
        return false;
    }
    if (!StoredFile::writeAtomically(backup, contents.bytes, &error)) {
        Log::write("[store] layout backup failed path=%@ error=%@", backup, error);
        return false;
    }
    return true;
}
