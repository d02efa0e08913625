#pragma once

#include "session/folder_scan.h"
#include "session/session_environment.h"

#include "model/app_item.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

// A reading of the application folders on worker threads, begun before the
// rescan that takes it. The future's destructor waits for the worker, so
// whoever drops a reading leaves no thread reading behind it.
struct FolderReading
{
    // What a reading has found so far, shared with its worker.
    struct Progress;

    QStringList directories;
    QStringList customSources;
    // When the reading began: a folder it listed that was modified since
    // may have changed after the walk listed it.
    QDateTime began;
    std::shared_ptr<Progress> progress;
    std::future<FolderScan> result;
};

// The readings of the application folders behind a session's scans. With
// thousands of bundles, a reading takes long enough that the start begins it
// early, from the start of the process or before the session's own start,
// and shows the stored first page as soon as the reading has found its
// applications. This class begins readings on workers, holds the one the
// next scan is to take, sets aside those no scan can use (their workers are
// never waited for on the main thread while they read, and what they found
// is let go once they are done), tells
// whether the held reading still says what the folders hold, and waits for
// the first page. The session owns it and asks it for every reading; what a
// reading found is the session's to keep. Main thread only, but for the
// workers it starts.
class FolderReadings : public QObject
{
    Q_OBJECT

public:
    using Reader = SessionEnvironment::FolderReader;

    // Begins reading `directories`, then `customSources`, on workers, with
    // `reader` (unset: as a session without a reader of its own reads them):
    // from the start of the process, before any session exists, so that the
    // reading overlaps the toolkit's own start. Its search keys are made by
    // the bundles' own names; the rescan that takes it brings them up to the
    // layout's.
    // `hintFile`: where the last whole reading found the first page's
    // bundles (FirstPageHint), read first; none: no hint.
    static FolderReading readAhead(const QStringList &directories, const QStringList &customSources,
                                   const Reader &reader = {}, const QString &hintFile = {});

    // Readings of `directories`, then of a scan's custom sources, with
    // `reader` (unset: an AppScanner of the directories).
    FolderReadings(Reader reader, QStringList directories, QObject *parent = nullptr);
    // Waits for the workers of the held reading and of those set aside.
    ~FolderReadings() override;

    // Begins a reading of the folders and `customSources` on a worker and
    // holds it for the next scan(); nothing when a reading is held already.
    // `hintFile` as for readAhead().
    void begin(const QStringList &customSources, const QHash<QString, QString> &nameOverrides, const QString &hintFile);
    // Holds `reading` (readAhead()) for the next scan() when it is of the
    // folders and `customSources` and no reading is held yet. Otherwise it is
    // set aside, and false says that the right reading is still to begin.
    bool hold(FolderReading reading, const QStringList &customSources);
    // A reading is held, not taken by a scan yet.
    bool holdsReading() const { return m_held.has_value(); }
    // The held reading is of the folders and `customSources`.
    bool holdsReadingOf(const QStringList &customSources) const;

    // Waits until the held reading has found every application of `wanted`
    // (by stable identifier), and gives what it found so far in its order,
    // with the bundles read where the hint said after them: all it found,
    // when it is done already. Nothing when the reading was done without
    // finding them all, or when, since it began, a folder a wanted bundle
    // lies in changed or went, or one of the folders it reads changed: the
    // walk may have listed that folder before, so the reading is set aside
    // and the next scan() reads again.
    std::optional<QList<AppItem>> waitForFirstPage(const QSet<QString> &wanted);
    // The held reading is done: its heldReadingDone() may have come already.
    bool heldReadingIsDone() const;

    // The applications in the folders and `customSources`: the held reading
    // when it is of these and none of the folders it listed changed since it
    // began, a new reading on this thread otherwise. The held reading is
    // taken either way.
    FolderScan scan(const QStringList &customSources, const QHash<QString, QString> &nameOverrides);
    // A reading of the folders and `customSources` to run on a worker; it
    // holds copies of all it needs.
    std::function<FolderScan()> readingOf(const QStringList &customSources,
                                          const QHash<QString, QString> &nameOverrides) const;

signals:
    // The held reading is done; on the main thread, and not for a reading
    // taken or set aside before that.
    void heldReadingDone();

private:
    static FolderReading beginReading(const Reader &reader, const QStringList &directories,
                                      const QStringList &customSources, const QHash<QString, QString> &nameOverrides,
                                      const QString &hintFile);
    static FolderScan readFolders(const Reader &reader, const QStringList &directories,
                                  const QStringList &customSources, const QHash<QString, QString> &nameOverrides,
                                  FolderReading::Progress *progress = nullptr);
    bool isOfTheseFolders(const FolderReading &reading, const QStringList &customSources) const;
    void holdReading(FolderReading reading);
    // Keeps `reading` from calling back and lets its worker finish unwaited
    // for; it is let go once done, or when this object goes.
    void setAside(FolderReading reading);
    // Lets go of the readings set aside that are done, and of all they found.
    void letGoOfDoneReadings();

    Reader m_reader;
    QStringList m_directories;
    // Begun by begin() or taken from readAhead(), not taken by a scan yet.
    std::optional<FolderReading> m_held;
    // Readings of other folders than the scans read, or older than the
    // folders, set aside rather than waited for on the main thread, until
    // they are done.
    std::vector<FolderReading> m_setAside;
};
