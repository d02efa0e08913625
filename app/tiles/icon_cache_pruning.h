#pragma once

#include <QSet>
#include <QString>

#include <optional>

// When the icon disk cache drops what no longer serves, and what it keeps:
// once a run, when the first burst of loads has ended and the applications
// installed now are known, the entries of other bundles and of other sides
// than those loaded at in this run. The provider runs the prune itself, on
// its worker, behind any load.
class IconCachePruning
{
public:
    // A load ran, or is about to, at `side` pixels: its entries are in use.
    void loadingAt(int side) { m_loadedSides.insert(side); }

    // Whether a prune may still come: none ran, and something has loaded.
    bool awaited() const { return !m_pruned && !m_loadedSides.isEmpty(); }

    // The sides whose entries stay, when a prune is due now that a burst of
    // loads has ended with icons drawn at `sideDrawn` and `bundlePathsInUse`
    // known; nothing when it ran already, nothing has loaded yet, or no
    // application is known (nothing tells then which entries are stale).
    // Once it answers, it never does again.
    std::optional<QSet<int>> due(const QSet<QString> &bundlePathsInUse, int sideDrawn);

private:
    // The sides icons were loaded at in this run.
    QSet<int> m_loadedSides;
    bool m_pruned = false;
};
