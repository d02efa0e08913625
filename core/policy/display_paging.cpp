#include "display_paging.h"

#include <algorithm>
#include <utility>

QList<QList<LayoutEntry>> DisplayPaging::pages(const LauncherLayout &layout, bool showHidden,
                                               const QList<LayoutEntry> &hiddenEntries, int pageSize)
{
    // Stored page boundaries do not survive: only the page size cuts pages,
    // so short or empty stored pages are filled from the pages after them.
    // Each entry is copied once, straight into its page: every rebuild of the
    // grid (each page turn among them) pages the whole layout again.
    const qsizetype size = std::max(1, pageSize);
    QList<QList<LayoutEntry>> pages;
    QList<LayoutEntry> page;
    const auto add = [&](const LayoutEntry &entry) {
        if (page.isEmpty())
            page.reserve(size);
        page.append(entry);
        if (page.size() == size)
            pages.append(std::exchange(page, {}));
    };
    for (const LauncherLayout::Page &stored : layout.pages()) {
        for (const LayoutEntry &entry : stored) {
            if (layout.isShown(entry, showHidden))
                add(entry);
        }
    }
    if (showHidden) {
        for (const LayoutEntry &entry : hiddenEntries)
            add(entry);
    }
    // An empty layout is one empty page; otherwise no page is empty.
    if (!page.isEmpty() || pages.isEmpty())
        pages.append(std::move(page));
    return pages;
}
