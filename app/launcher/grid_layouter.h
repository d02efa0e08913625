#pragma once

#include "policy/grid_geometry.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>

class GridEntries;
class LauncherSession;
class PageTurner;
class QWidget;

// Where the launcher grid's tiles stand: the grid's geometry, the frame of
// every entry shown, and the questions asked of them (where a point falls,
// which slot it inserts at, where a slot lies). The frames are computed here,
// from the geometry and the entries, whenever either changes, so that they
// always belong to the entries shown; nobody assigns them. Parts that lay
// out, hit-test or paint read the layouter through a const reference;
// `layoutChanged` tells whoever follows the frames.
//
// Points are in the launcher view's coordinates; tile frames are in the page
// canvas's, which a turn may have slid sideways.
class GridLayouter : public QObject
{
    Q_OBJECT

public:
    // The view, the session and the entries outlive the layouter.
    GridLayouter(const QWidget &view, const LauncherSession &session, const GridEntries &entries);

    // The canvas the tiles stand on (none: the view's own coordinates), and
    // the turner whose slide offsets it (none: never offset).
    void setCanvas(const QWidget *canvas) { m_canvas = canvas; }
    void setTurner(const PageTurner *turner) { m_turner = turner; }

    const GridGeometry &geometry() const { return m_geometry; }
    // One frame per entry shown, in grid order.
    const QList<QRectF> &tileFrames() const { return m_frames; }

    // The geometry for the view's size and the settings; lays the entries
    // out on it again.
    void setGeometry(const GridGeometry &geometry);

    // The settings' view mode: one scrolling list instead of pages.
    bool scrollMode() const;
    // Tiles carry their label under the icon (a hit reaches down over it).
    bool showsLabels() const;
    // The settings' column count, never below 1 (nothing divides by it otherwise).
    int columns() const;
    int pageCapacity() const;
    QRectF gridRect() const;
    // The window's device pixel ratio; 2 when the view is in no window.
    double backingScale() const;

    // Where tile `index` of the shown entries stands, in the canvas's coordinates.
    QRectF tileFrame(int index) const;
    // A view point on the grid at rest: a sliding page is hit where its
    // tiles stand once the slide is over.
    QPointF gridPoint(const QPointF &point) const;
    // A view point on the canvas as it stands now: during a turn, where the
    // sliding page's tiles are seen.
    QPointF seenPoint(const QPointF &point) const;
    std::optional<int> tileIndex(const QPointF &point) const;
    // As tileIndex, but a point in a cell's margin hits nothing.
    std::optional<int> hitTileIndex(const QPointF &point) const;
    // As hitTileIndex, but where the tiles stand now: during a turn, the
    // tile seen under the point on the sliding canvas, not the one the
    // slide will bring there.
    std::optional<int> seenTileIndex(const QPointF &point) const;
    // The slot a point inserts at (never none).
    int insertionIndex(const QPointF &point) const;
    // The slot a drop at `point` fills: where the marker stands for it. Past
    // the last tile of a full page that is the page's last slot, not the
    // next page's first; a scrolled grid's slots go on to its end.
    int dropSlot(const QPointF &point) const;
    // The frame of slot `index` of the shown page, in the view's coordinates;
    // during a turn, where it stands once the slide is over.
    QRectF slotFrame(int index) const;
    // The slot where the drop marker and the opened row stand for insertion
    // index `index`.
    int shownSlot(int index) const;

signals:
    // The geometry or the frames changed.
    void layoutChanged();

private:
    // The tile whose icon (and label) holds `canvasPoint`, a point in the
    // tiles' own coordinates.
    std::optional<int> hitAt(const QPointF &canvasPoint) const;
    // The frames of the entries shown, from the geometry; true (and told)
    // when they changed.
    bool layOut();

    const QWidget &m_view;
    const LauncherSession &m_session;
    const GridEntries &m_entries;
    const QWidget *m_canvas = nullptr;
    const PageTurner *m_turner = nullptr;
    GridGeometry m_geometry{7, 5, QRectF(0, 0, 1200, 700), 1};
    QList<QRectF> m_frames;
};
