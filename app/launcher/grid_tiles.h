#pragma once

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <memory>
#include <optional>

class AppTile;
class EditModeController;
class IconProvider;
class LauncherGrid;
class QScrollArea;
class QWidget;
class TileDragController;
struct LayoutEntry;
namespace TileRasters {
class LabelBatch;
}

// The tiles of the launcher grid: made for the entries the grid shows, in
// its page canvas at their frames, and dressed for the selection, edit mode,
// a drag and the icons as they arrive. A rebuild keeps the tile of an entry
// shown again (at its new frame), but every state that must survive a
// rebuild is derived anew from the grid and the parts, for a kept tile as
// for a new one.
// The one part, with the pages, that writes the grid's tiles; it keeps the
// icon cache to what the pages near the one shown need.
class GridTiles
{
public:
    GridTiles(LauncherGrid &grid, IconProvider &icons, EditModeController &editMode,
              const TileDragController &tileDrag);

    ~GridTiles();

    GridTiles(const GridTiles &) = delete;
    GridTiles &operator=(const GridTiles &) = delete;

    // Makes the tiles of the grid's entries, each at the frame its layouter
    // gave it, keeping the tiles shown of entries that are shown again
    // (except while a drag is under way) and deleting the others. False
    // when every tile was kept as it was: nothing of the page changed.
    bool build();
    // The container of scroll mode: frameless, see-through, scrolling
    // vertically only, with a thin light-on-dark bar; hidden until scroll
    // mode shows it.
    static QScrollArea *makeScrollContainer(QWidget *parent);
    // The width of that bar. The container reaches this far beyond the grid
    // into the right-hand margin, so that the bar never covers the last
    // column.
    static constexpr int scrollBarWidth = 10;
    // Puts the page canvas where the mode wants it: paged, the whole `view`
    // under `searchPlate` (where a turn in progress has slid it, when
    // `turning`); in scroll mode, the document of `scrollContainer`.
    void placeCanvas(QWidget &view, QScrollArea &scrollContainer, QWidget &searchPlate, bool turning) const;
    // Badges for the current mode on `tile`.
    void dressForEditMode(AppTile *tile) const;
    // Every tile, the sliding-out page's too.
    void dressAllForEditMode() const;
    // Shows the grid's selection on its tiles (on each of its changes).
    void showSelection() const;
    // Puts the icon of `appID`, now loaded, on its tiles and on folder previews.
    void refreshIcons(const QString &appID) const;
    // One wobble pose for every tile, `time` seconds after edit mode began.
    void applyJiggle(double time) const;
    std::optional<QImage> folderPreview(const LayoutEntry &entry) const;
    // Keeps the decoded icons of the pages next to the current one (and of
    // their folders' previews, and every member of the shown page's
    // folders), loads the neighbours' and those members' behind the page
    // shown, and lets the icon cache drop the rest, with the pictures drawn
    // from them. `pages` are the layout's pages the grid chose from.
    void retainNearPageIcons(const QList<QList<LayoutEntry>> &pages) const;
    // Whether every tile of the page holds its image (an application's icon,
    // a folder's preview): until then each arrival changes the page again.
    bool holdsEveryImage() const;
    // With --dump-windows: "[icons] drawn" once every tile of the page has
    // been painted with its image.
    void logWhenPageDrawn();
    // Has a worker render the labels of the page's tiles that their next
    // paint would render, while the page is still to be shown.
    void prepareLabels();

private:
    // Whether `tile` is to show an image: a folder's preview, or the icon of
    // an application that is known.
    bool waitsForImage(const AppTile &tile) const;

    LauncherGrid &m_grid;
    IconProvider &m_icons;
    EditModeController &m_editMode;
    const TileDragController &m_tileDrag;
    bool m_pageDrawnLogged = false;
    std::unique_ptr<TileRasters::LabelBatch> m_labels;
    QMetaObject::Connection m_selectionShown;
};
