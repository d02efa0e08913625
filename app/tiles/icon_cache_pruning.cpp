#include "tiles/icon_cache_pruning.h"

std::optional<QSet<int>> IconCachePruning::due(const QSet<QString> &bundlePathsInUse, int sideDrawn)
{
    if (!awaited() || bundlePathsInUse.isEmpty())
        return std::nullopt;
    m_pruned = true;
    // Sides loaded at, not only the one drawn now: the grid may settle on
    // another side after its first loads, and their entries serve the next
    // start, which goes through the same steps. And the one drawn now, though
    // nothing has loaded at it yet: the first loads may run at a provisional
    // side (the grid guesses its scale before its window exists), and the
    // entries the last run stored at the side drawn serve every page not
    // shown yet.
    QSet<int> sides = m_loadedSides;
    sides.insert(sideDrawn);
    return sides;
}
