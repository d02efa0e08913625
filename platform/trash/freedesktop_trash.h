#pragma once

#include "trash_service.h"

#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The freedesktop.org Trash: each item is renamed into a "files" folder and
// described by a "<name>.trashinfo" record in the "info" folder beside it
// (original path, deletion time). Items on the home trash's device go to the
// home trash; items on another device go to that volume's own trash at its
// top folder (".Trash/$uid" when an administrator prepared ".Trash", else
// ".Trash-$uid"). A move is always a rename on one device, of the entry
// relative to its folder opened beforehand, into the trash folder opened
// the same way. An item with a file system mounted at or below it stays.
// The home Trash at a call, and each other Trash before a move into it,
// loses the records of ours that a move killed half-way left without their
// item: each Trash at most once per kOrphanAgeSeconds, as a record only
// counts once that old.
class FreedesktopTrash : public TrashService
{
public:
    using Clock = std::function<QDateTime()>;
    using MountPoints = std::function<QStringList()>;

    // A record younger than this may belong to a move still under way (ours
    // or another program's: the record is written just before its item
    // arrives), so it is never taken for one left without its item.
    static constexpr qint64 kOrphanAgeSeconds = 60;

    // `homeTrash`: the home trash folder, created when missing; empty for
    // none. `now`: the local time written as the deletion date, and against
    // which records left without their item are aged (the system clock when
    // empty).
    // `mountPoints`: read before each move (this process's mount table when
    // empty).
    explicit FreedesktopTrash(QString homeTrash = defaultHomeTrash(), Clock now = {}, MountPoints mountPoints = {});

    // $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when XDG_DATA_HOME is
    // unset, empty or relative; empty when that needs a home and there is
    // none (UserHome). Without a home Trash only the Trashes of other
    // volumes than the root file system's are used.
    static QString defaultHomeTrash();

    const QString &homeTrash() const { return m_homeTrash; }

    // Called right before each item is renamed into a Trash, with that
    // Trash's "files" folder and the name the item is to take there: the
    // moment another program could take the name (tests plant one).
    using BeforeRename = std::function<void(const QString &filesFolder, const QString &name)>;
    void setBeforeRename(BeforeRename hook) { m_beforeRename = std::move(hook); }

    // The top folder of the root file system: "/", or a scratch folder that
    // tests stand in for it, so that what must never happen at the system's
    // top can be tried where it harms nothing. The walk up to a volume's top
    // folder stops there.
    void setSystemRoot(QString folder) { m_systemRoot = QDir::cleanPath(folder); }

    QList<TrashOutcome> moveToTrash(const QStringList &paths) override;
    QList<TrashOutcome> moveToTrashWithin(const QString &root, const QStringList &paths) override;

private:
    // Forgets which Trashes were cleaned once kOrphanAgeSeconds have passed
    // since, then removes the home Trash's records left without their item
    // unless done already.
    void cleanHomeTrash();
    // `root`: empty, or the folder the item must lie below.
    TrashOutcome moveOne(const QString &path, const QString &root) const;

    QString m_homeTrash;
    Clock m_now;
    MountPoints m_mountPoints;
    BeforeRename m_beforeRename;
    QString m_systemRoot = QStringLiteral("/");
    // The Trashes whose records without an item were removed since
    // m_cleanedSince: each is looked at once in that time, before its first
    // move.
    mutable QSet<QString> m_cleanedTrashes;
    QDateTime m_cleanedSince;
};
