// LauncherLayout's move of one entry to a slot of the pages as the grid shows
// them: a tile dropped on the grid, a member dragged out of a folder.

#include "launcher_layout.h"

#include <algorithm>

bool LauncherLayout::isShown(const LayoutEntry &entry, bool showHidden) const
{
    return showHidden || entry.folder || !entry.appID || !hiddenIDs.contains(*entry.appID);
}

std::optional<std::pair<LayoutEntry, std::optional<int>>> LauncherLayout::takeForMove(const QString &entryID,
                                                                                      bool showHidden)
{
    const QString rawID = rawAppID(entryID);
    // Loose on a page: the exact id first, then the bare application id, as
    // a tile dragged in from elsewhere may carry either.
    for (const bool bare : {false, true}) {
        int shown = 0;
        for (Page &page : m_pages) {
            for (qsizetype i = 0; i < page.size(); ++i) {
                const LayoutEntry stored = page.at(i);
                if (!isShown(stored, showHidden))
                    continue;
                // A folder is matched by its entry id only, never as the
                // application whose identifier reads the same.
                if (bare ? !stored.folder && rawAppID(stored.id) == rawID : stored.id == entryID) {
                    page.removeAt(i);
                    return std::pair(stored, std::optional<int>(shown));
                }
                ++shown;
            }
        }
    }
    // A hidden application is stored in no page: shown, it is shown after
    // every other entry.
    if (showHidden && hiddenIDs.contains(rawID))
        return std::pair(LayoutEntry::app(rawID), std::optional<int>());
    const bool inFolder = std::any_of(m_pages.cbegin(), m_pages.cend(), [&](const Page &page) {
        return std::any_of(page.cbegin(), page.cend(), [&](const LayoutEntry &stored) {
            return stored.folder && stored.folder->bundleIDs.contains(rawID);
        });
    });
    if (inFolder) {
        // A folder left with one member becomes that member in its place.
        remove(LayoutEntry::app(rawID).id);
        return std::pair(LayoutEntry::app(rawID), std::optional<int>());
    }
    return std::nullopt;
}

std::optional<LauncherLayout::SlotMove> LauncherLayout::moveToSlot(const QString &entryID, const SlotTarget &target)
{
    if (target.page < 0 || target.slot < 0)
        return std::nullopt;
    const int pageSize = std::max(1, target.pageSize);
    LauncherLayout moved = *this;
    const auto taken = moved.takeForMove(entryID, target.showHidden);
    if (!taken)
        return std::nullopt;
    const LayoutEntry &entry = taken->first;
    // A moved application is shown; a moved folder unhides nothing.
    if (!entry.folder)
        moved.hiddenIDs.remove(rawAppID(entryID));
    // In 64 bits: a far page times a page size overflows an int, and any
    // position past the end ends the pages anyway.
    const qint64 position = qint64(target.page) * qint64(pageSize) + qint64(target.slot);

    SlotMove result{taken->second, 0};
    if (target.paging == SlotTarget::Paging::recut) {
        // The entries the grid shows, with the moved one at its slot; hidden
        // ones, counted while shown, are stored in no page.
        QList<LayoutEntry> flat;
        for (const Page &page : std::as_const(moved.m_pages))
            for (const LayoutEntry &stored : page)
                if (moved.isShown(stored, target.showHidden))
                    flat.append(stored);
        result.landed = int(std::min<qint64>(position, flat.size()));
        flat.insert(result.landed, entry);
        flat.removeIf([&](const LayoutEntry &e) { return !moved.isShown(e, false); });
        moved.m_pages = {flat};
    } else {
        // Before the entry shown at the position, on the page it is stored on.
        qint64 shown = 0;
        bool placed = false;
        for (Page &page : moved.m_pages) {
            for (qsizetype i = 0; i < page.size() && !placed; ++i) {
                if (!moved.isShown(page.at(i), target.showHidden))
                    continue;
                if (shown == position) {
                    page.insert(i, entry);
                    placed = true;
                } else {
                    ++shown;
                }
            }
            if (placed)
                break;
        }
        if (!placed) {
            if (moved.m_pages.isEmpty())
                moved.m_pages.append(Page());
            moved.m_pages.last().append(entry);
        }
        result.landed = int(shown);
    }
    moved.normalizePages(pageSize);
    *this = std::move(moved);
    return result;
}
