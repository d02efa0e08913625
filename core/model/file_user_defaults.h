#pragma once

#include "memory_user_defaults.h"
#include "stored_file.h"

#include <QSet>

#include <optional>

// User defaults that persist across runs in one JSON file, by default
// $XDG_CONFIG_HOME/Tessellon/defaults.json. The file is read once, when the
// store is made; every change rewrites it atomically (or once at the end of a
// Batch). Stores of several processes may share the file: a save writes the
// keys this store changed since its last save over what the file holds then,
// under a lock (flock) on a file beside it ("defaults.json.lock", which
// stays), and takes the others' values in. A value set again as this store
// last read or set it is no change, though another store's value was taken in
// since: a record saved whole again keeps what the others changed of it.
// Nothing is written without the lock: when it cannot be had (a folder or a
// link in its place, a holder that never lets go), that is logged once and the
// changes stay in memory until a later save has it.
//
// The values are held as the in-memory store holds them; this class adds the
// file. Bytes that are not UTF-8 read as U+FFFD, and a key whose value this
// store cannot hold (a null inside a list) is left out: a copy of the file as
// it was is kept under a ".corrupt-<time>" name and the file is written back
// as read (without that copy, changes stay in memory). A file that exists but cannot be read as
// a JSON object is logged, moved
// aside under a ".corrupt-<time>" name and replaced by an empty store; when it
// cannot be moved, changes stay in memory rather than overwrite it. A file that
// cannot be read at all (no permission, not a regular file) is kept in place
// and never overwritten in this run: changes stay in memory. A save whose
// write, sync or close fails leaves the file as it was; a save killed midway
// leaves a temporary file, removed by a later store once it is old.
//
// Foreign preference domains are read from "<domain>.json" beside the file, on
// every request; a domain without such a file (or with an unreadable one) is
// absent. setPersistentDomain() moves an unreadable domain file aside first. JSON has no integral
// double: 2.0 reads back as the integer 2, which every typed read accepts. A
// NaN or infinite double has no JSON form: it is kept for this store's life but
// is not written, so it is absent after the next start.
class FileUserDefaults : public MemoryUserDefaults
{
public:
    explicit FileUserDefaults(std::optional<QString> filePath = std::nullopt);
    ~FileUserDefaults() override;

    // Tessellon/defaults.json in the user's config folder
    // (UserHome::baseFolder); empty when there is none, and a store made for
    // it keeps its values in memory.
    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    // An invalid or null value removes the key.
    bool setObject(const QString &key, const QVariant &value) override;
    void removeObject(const QString &key) override;

    std::optional<QVariant> value(const QString &key, const QString &domain) const override;
    QVariantMap persistentDomain(const QString &domain) const override;
    bool setPersistentDomain(const QString &domain, const QVariantMap &values) override;

    bool synchronize() override;

    // How saves reach the disk; tests replace it to fail a write.
    void setWriter(StoredFile::Writer writer) { m_writer = std::move(writer); }

protected:
    void beginBatch() override { ++m_batchDepth; }
    void endBatch() override;

private:
    void changed();
    // The file of a foreign domain; empty for a name that is not a plain file name.
    QString domainFilePath(const QString &domain) const;
    // Reads a JSON object file. A file that exists but is not one is logged and,
    // with `setAsideIfBad`, moved aside; one read in part is logged and, with
    // `setAsideIfBad`, copied aside. `ok` is false when it could not be moved
    // or copied, so it must not be replaced; `repaired`, when given, says
    // whether it was read in part.
    // `found`, when given, says whether it was read as an object.
    static QVariantMap readObjectFile(const QString &path, bool *ok, bool setAsideIfBad, bool *repaired = nullptr,
                                      bool *found = nullptr);

    QString m_filePath;
    StoredFile::Writer m_writer = StoredFile::Writer::system();
    int m_batchDepth = 0;
    bool m_dirty = false;
    // The file on disk could not be read nor moved aside: never replace it.
    bool m_writeBlocked = false;
    // That the lock could not be had was said; said again only after it was had.
    bool m_lockFailureLogged = false;
    // The keys set or removed since the last save.
    QSet<QString> m_changedKeys;
    // The values as this store's owner saw them: read at the start, and set
    // or removed here since. What other stores saved, taken in at a save, is
    // not among them.
    QVariantMap m_seenValues;
    // The next save writes this store's values whole (a file read in part is
    // written back as read).
    bool m_writeWhole = false;
};
