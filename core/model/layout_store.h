#pragma once

#include "launcher_layout.h"
#include "stored_file.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// Keeps the user's arrangement ("layout.json") and pinned list ("pinned.json")
// in the state directory, which is fixed when the store is made and created on
// the first save. Nothing is cached: every load reads the disk, every save
// writes the whole file atomically.
//
// A file that exists but cannot be decoded is logged, moved aside beside it as
// "<name>.corrupt-<time>" and the load answers the empty value; a save never
// replaces such a file before it has been moved aside. A file read only in part
// (some entries of the wrong kind) keeps every readable entry; the unreadable
// ones are logged and dropped, and the original is copied aside; when that copy
// cannot be made, the file is kept in place and never saved over in this run.
// A file that cannot be read at all (no permission, not a regular file) is not
// corrupt: it is logged, kept in place, and never saved over by this store.
// Nor is a file ever replaced by one larger than a load reads.
class LayoutStore
{
public:
    // An absent or empty directory takes resolveDirectory(); when that is
    // empty too, the store is in memory.
    explicit LayoutStore(const std::optional<QString> &directory = std::nullopt);
    // A store with no place on disk (a run without a home): saves are kept in
    // memory and answered by the loads of this run; nothing is read from or
    // written to any file, and directory() and the file paths are empty.
    static LayoutStore inMemory();
    bool isInMemory() const { return m_inMemory; }

    // The first of: the value after the first "--state-dir" in `arguments`
    // (when there is one and it is not empty), "APP_STATE_DIR" when set and not
    // empty, Tessellon in the user's data folder (UserHome::baseFolder:
    // $XDG_DATA_HOME when absolute, else under a home of the user's); empty
    // when there is none. Relative paths are made absolute against the
    // current directory. Creates nothing.
    static QString resolveDirectory(const QStringList &arguments, const QProcessEnvironment &environment);
    // The same for this process's command line and environment.
    static QString resolveDirectory();

    QString directory() const { return m_directory; }
    // The layout file's path.
    QString fileURL() const;
    QString pinnedFileURL() const;

    // The layout file of `directory` read and decoded on any thread, with no
    // effect on any file and no log line: with thousands of applications,
    // decoding it takes milliseconds a start can spend while the toolkit
    // starts. Nothing when the file is missing, cannot be read, or is not
    // read whole (the load that follows deals with those).
    struct ReadAhead
    {
        QString path;
        StoredFile::Identity identity;
        QByteArray digest;
        LauncherLayout layout;
    };
    static std::optional<ReadAhead> readAhead(const QString &directory);

    // The layout exactly as stored (possibly with no page); the empty layout
    // when the file is missing or cannot be decoded. `ahead` serves instead
    // of a new reading when it is of this store's file and that is still
    // the version it read.
    // Not const: a load learns which version of the file is on disk, and
    // whether it may be saved over, for the saves that follow.
    LauncherLayout load(std::optional<ReadAhead> ahead = std::nullopt);
    // False, with a "[Tessellon] 布局保存失败: <file>: <reason>" log line, when
    // it could not be written.
    bool save(const LauncherLayout &layout);
    // Whether the layout file holds what the last load() read or save() wrote,
    // as far as this store knows: a layout that has not changed since needs no
    // save. False when there was no file, or it could not be read, or was read
    // in part.
    bool holdsLayout() const;

    // The pinned identifiers; empty when the file is missing or undecodable.
    QStringList loadPinned();
    // False, without a log line, when it could not be written.
    bool savePinned(const QStringList &pinned);

    // The file formats. Layout: pretty-printed, keys sorted at every level,
    // slashes plain, "hiddenIDs" sorted so that equal layouts give equal bytes.
    // Pinned: compact, every "/" written as "\/".
    static QByteArray encodeLayout(const LauncherLayout &layout);
    // Nothing only when the bytes are no JSON object. Otherwise entry by entry:
    // an entry, page, hidden mark, rename or source of the wrong kind (a
    // number for a text, NaN, a lone surrogate) is left out and named in
    // `dropped`, as is a missing member; everything else is kept. Unknown
    // members are ignored. A byte that is not part of well-formed UTF-8 is
    // read as U+FFFD, and named in `dropped`, rather than failing the file.
    // The first hundred places are named; one item more ("<count> more")
    // counts the rest.
    static std::optional<LauncherLayout> decodeLayout(const QByteArray &bytes, QStringList *dropped = nullptr);
    static QByteArray encodePinned(const QStringList &pinned);
    // Nothing when the bytes are no JSON array; elements that are not text are
    // left out and named in `dropped`, as are bytes that are not UTF-8 (read
    // as U+FFFD); a hundred at most, as for the layout.
    static std::optional<QStringList> decodePinned(const QByteArray &bytes, QStringList *dropped = nullptr);

    // Removes the temporary files that a save of this store's files (the
    // layout, the pinned list, the layout's backup) interrupted by a kill or a
    // power cut left in the state directory, each with one "[store]" line.
    // For start-up, before anything is saved: a save running at the same time
    // in another process on this directory would fail (logged) and keep the
    // file it was to replace.
    void removeLeftoverTemporaryFiles() const;

    // How saves reach the disk; tests replace it to fail a write.
    void setWriter(StoredFile::Writer writer) { m_writer = std::move(writer); }

private:
    QString m_directory;
    bool m_inMemory = false;
    // The version of a file that this store last read intact or wrote, and
    // the digest of its bytes. A save skips re-checking a file it already
    // knows to be good, and writes nothing when that version holds the very
    // bytes it would write: a start that changes nothing costs no write and
    // no sync. The digest, not the bytes: with thousands of applications the
    // layout's text is over half a megabyte, held for the whole run.
    struct Known
    {
        std::optional<StoredFile::Identity> identity;
        QByteArray digest;
        // The version was read in part: it holds entries the load left out,
        // until a save replaces it.
        bool readInPart = false;
    };
    // What this store knows of one of its two files.
    struct FileState
    {
        // What the saves of an in-memory store hold, encoded as the file would be.
        QByteArray held;
        Known known;
        // A file that could not be read at all, or was read in part and could
        // not be copied aside, is never saved over in this run.
        bool blocked = false;
    };
    FileState m_layoutFile;
    FileState m_pinnedFile;

    // Writes one of the two files (or, in memory, keeps its bytes in
    // `file.held`) unless it already holds `bytes`; `decode` tells whether a
    // file in the way may be replaced. False, with the reason in `error`, when
    // it could not be written.
    template <typename Decode>
    bool writeFile(const QString &path, const QByteArray &bytes, Decode decode, FileState &file, QString *error);
    StoredFile::Writer m_writer = StoredFile::Writer::system();
};
