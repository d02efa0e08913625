/*
 * Replaces the pages with a system launcher layout that was read in, while keeping the user's
 * other folders and every remaining visible application. Existing folders whose id carries
 * kNativePrefix give up only their names; the others are kept as they are. The claim lambda is the
 * single gate for placement: an application must be known to the scan, not hidden and not yet
 * placed. Claims happen in priority order: imported pages first, then kept folders, then the rest
 * by name. The put lambda fills pages up to the size, and the summary reports what was placed.
 */
#include "launcher_layout.h"

#include <algorithm>

namespace {

// Folder ids starting with this are treated as an earlier import's folders: they are rebuilt from
// the new import rather than kept, and only their names carry over.
const QString kNativePrefix = QStringLiteral("native-");

} // namespace

ImportSummary LauncherLayout::applyImportedLayout(const LaunchpadLayout &imported, const QList<AppItem> &apps,
                                                  int pageSize)
{
    // A page size below 1 acts as 1, so with 0 every entry gets a page of its own.
    const qsizetype size = std::max(1, pageSize);

    QSet<QString> known;
    known.reserve(apps.size());
    for (const AppItem &app : apps)
        known.insert(app.stableID());

    // Folders of an earlier import of the system launcher are replaced, but the
    // names the user gave them survive under their identifiers. Every other
    // folder is the user's own and is kept after the imported pages.
    QHash<QString, QString> rememberedNames;
    QList<LayoutFolder> keptFolders;
    for (const Page &page : m_pages) {
        for (const LayoutEntry &e : page) {
            if (!e.folder)
                continue;
            if (e.folder->id.startsWith(kNativePrefix))
                rememberedNames.insert(e.folder->id, e.folder->name);
            else
                keptFolders.append(*e.folder);
        }
    }

    QSet<QString> claimed;
    // First claim wins. An application that both an imported page and a kept folder hold goes to
    // the imported page, and the kept folder loses it.
    const auto claim = [&](const QString &id) {
        if (!known.contains(id) || hiddenIDs.contains(id) || claimed.contains(id))
            return false;
        claimed.insert(id);
        return true;
    };
    const auto claimAll = [&](const QStringList &ids) {
        QStringList result;
        for (const QString &id : ids) {
            if (claim(id))
                result.append(id);
        }
        return result;
    };

    QList<Page> finished;
    Page current;
    const auto closePage = [&] {
        if (!current.isEmpty()) {
            finished.append(current);
            current.clear();
        }
    };
    // A full page is closed before the entry goes in. With size 3, the fourth entry opens a new
    // page. closePage skips an empty page, so no empty page is ever finished.
    const auto put = [&](const LayoutEntry &e) {
        if (current.size() >= size)
            closePage();
        current.append(e);
    };

    // Folder ids placed so far: an import that repeats one, or a kept folder
    // that an earlier import of the same source made, must not yield two
    // entries under one id.
    QSet<QString> folderIDs;
    // Takes the folder by value so that a repeated id can be replaced by a fresh one before the
    // entry is made.
    const auto putFolder = [&](LayoutFolder folder) {
        if (folderIDs.contains(folder.id))
            folder.id = LayoutFolder::newIdentifier();
        folderIDs.insert(folder.id);
        put(LayoutEntry::makeFolder(folder));
    };

    QStringList importedFolderNames;
    for (const LaunchpadPage &importedPage : imported.pages) {
        // Each imported page starts on a page of its own, so the imported breaks survive. An
        // imported page that places nothing leaves no page behind.
        closePage();
        for (const LaunchpadEntry &importedEntry : importedPage.entries) {
            if (importedEntry.bundleID) {
                if (claim(*importedEntry.bundleID))
                    put(LayoutEntry::app(*importedEntry.bundleID));
            } else if (importedEntry.folder) {
                const LaunchpadFolder &source = *importedEntry.folder;
                const QStringList members = claimAll(source.bundleIDs);
                // Only the claimed members count. A folder of a, b and c with b and c hidden
                // becomes the loose application a, and a folder with no claimable member is
                // dropped.
                if (members.size() == 1) {
                    put(LayoutEntry::app(members.first()));
                } else if (members.size() >= 2) {
                    // A name the user gave an earlier import's folder of the same id wins over the
                    // imported name, unless it is empty.
                    const QString remembered = rememberedNames.value(source.id);
                    const QString name = remembered.isEmpty() ? source.name : remembered;
                    putFolder(LayoutFolder(source.id, name, members));
                    importedFolderNames.append(name);
                }
            }
        }
    }

    // Kept folders are not preceded by closePage, so they continue the last imported page. They
    // lose any member the import already claimed.
    for (const LayoutFolder &kept : keptFolders) {
        const QStringList members = claimAll(kept.bundleIDs);
        if (members.size() == 1) {
            put(LayoutEntry::app(members.first()));
        } else if (members.size() >= 2) {
            putFolder(LayoutFolder(kept.id, kept.name, members));
        }
    }

    // Every visible application not yet placed follows, by name.
    for (const AppItem &app : sortedByName(apps)) {
        if (claim(app.stableID()))
            put(LayoutEntry::app(app.stableID()));
    }
    closePage();

    // When nothing was placed, the layout keeps one empty page. Pages were never filled beyond the
    // size, so normalizing here only trims trailing empty pages.
    m_pages = finished.isEmpty() ? QList<Page>{Page{}} : finished;
    normalizePages(int(size));

    ImportSummary summary;
    summary.pageCount = int(m_pages.size());
    summary.folderNames = importedFolderNames;
    // Counts the imported folders only; the user's kept folders are not included.
    summary.folderCount = int(importedFolderNames.size());
    // Every placed application, loose or in a folder, since each was claimed exactly once.
    summary.appCount = int(claimed.size());
    return summary;
}
