#include "launcher/tile_drag_controller.h"

#include "launcher/edge_paging.h"
#include "launcher/fill_view.h"
#include "launcher/launcher_pages.h"
#include "launcher/row_reflow.h"
#include "paging/page_turner.h"

#include "launcher_grid_fixture.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QLabel>
#include <QList>

#include <algorithm>

namespace {

class TileDragControllerTest : public LauncherGridTest
{
protected:
    void build(int apps)
    {
        makeGrid(apps, {"--dump-windows"});
        makeParts();
    }
    void makeParts()
    {
        // The view's marker; the edges page nothing here.
        marker = new FillView(view.get());
        marker->hide();
        reflow = std::make_unique<RowReflow>(*grid);
        pages = std::make_unique<LauncherPages>(*grid);
        edgePaging = std::make_unique<EdgePaging>(*grid, grid->page(), pages->turner(), [] { return false; });
        drag = std::make_unique<TileDragController>(*grid, *session, icons, *view, *reflow, *edgePaging);
        drag->setDropMarker(marker);
    }

    FillView *marker = nullptr;
    std::unique_ptr<RowReflow> reflow;
    std::unique_ptr<LauncherPages> pages;
    std::unique_ptr<EdgePaging> edgePaging;
    std::unique_ptr<TileDragController> drag;
};

TEST_F(TileDragControllerTest, TheMarkerStandsOverTheSlotThePointInsertsAt)
{
    build(6);
    const QPointF point = iconCentre(2) - QPointF(grid->layouter().geometry().cellSize.width() / 2 - 2, 0);
    const int slot = grid->layouter().insertionIndex(point);
    ASSERT_EQ(slot, 2);

    drag->updateDropTarget(point, std::nullopt, false);

    ASSERT_FALSE(marker->isHidden());
    EXPECT_EQ(drag->insertionIndex(), slot);
    const QRectF frame = grid->layouter().slotFrame(slot);
    EXPECT_NEAR(marker->geometry().center().x(), frame.center().x(), 1.5);

    drag->clearDropIndicators();
    EXPECT_TRUE(marker->isHidden());
}

// A scrolled grid holds more than a page's worth of tiles: the marker and the
// row that opens stand where the drop lands, also past the first page's worth.
TEST_F(TileDragControllerTest, InAScrolledGridTheMarkerAndTheOpenedRowFollowThePointerPastAPage)
{
    makeGrid(22, {"--dump-windows", "--scroll"});
    makeParts();
    ASSERT_EQ(grid->entries().size(), 22);
    ASSERT_LT(grid->layouter().pageCapacity(), 16);
    const QRectF first = grid->layouter().tileFrames().at(16); // the first tile of the fifth row
    const QPointF point(first.center().x(), first.top() + 2);
    ASSERT_EQ(grid->layouter().insertionIndex(point), 16);

    drag->updateDropTarget(point, std::nullopt, false);

    ASSERT_FALSE(marker->isHidden());
    EXPECT_EQ(drag->insertionIndex(), 16);
    const QRectF slot = grid->layouter().slotFrame(16);
    EXPECT_NEAR(marker->geometry().center().x(), slot.center().x(), 1.5);
    EXPECT_NEAR(marker->geometry().top(), slot.top() + 2, 1.5);
    const double shift = grid->layouter().geometry().cellSize.width() * 0.5;
    for (int k : {16, 17, 19})
        EXPECT_DOUBLE_EQ(reflow->target(k), shift) << "tile " << k << " of the row under the pointer makes room";
    for (int k : {8, 11, 12, 15})
        EXPECT_DOUBLE_EQ(reflow->target(k), 0) << "tile " << k << " of another row stays";
}

// With hidden applications shown, a hidden one's tile dropped on a page slot
// is hidden no more: it stays at that slot when hidden ones are no longer
// shown, and after a restart.
TEST_F(TileDragControllerTest, AHiddenApplicationDroppedOnASlotIsShownThereFromThenOn)
{
    build(6);
    const QString hidden = id(QStringLiteral("App05"));
    session->commit([&](LauncherLayout &layout) { layout.hide({hidden}); });
    session->updateSettings([](Settings &settings) { settings.showHidden = true; });
    const auto shownIDs = [](const LauncherSession &s) {
        QStringList ids;
        for (const QList<LayoutEntry> &page : s.displayPages())
            for (const LayoutEntry &entry : page)
                ids.append(entry.id);
        return ids;
    };
    ASSERT_EQ(shownIDs(*session).last(), QStringLiteral("app:") + hidden) << "shown last, after the others";

    ASSERT_TRUE(drag->commitPagedDrop(QStringLiteral("app:") + hidden, 0, 1));

    EXPECT_FALSE(session->layout().hiddenIDs.contains(hidden));
    EXPECT_EQ(shownIDs(*session).indexOf(QStringLiteral("app:") + hidden), 1);
    session->updateSettings([](Settings &settings) { settings.showHidden = false; });
    EXPECT_EQ(shownIDs(*session).indexOf(QStringLiteral("app:") + hidden), 1) << "hidden ones no longer shown";

    drag.reset();
    edgePaging.reset();
    pages.reset();
    reflow.reset();
    grid.reset();
    session.reset();
    auto restarted = makeSession({"--columns", "4", "--rows", "3"});
    restarted->start();
    EXPECT_FALSE(restarted->layout().hiddenIDs.contains(hidden));
    EXPECT_FALSE(restarted->settings().showHidden);
    EXPECT_EQ(shownIDs(*restarted).indexOf(QStringLiteral("app:") + hidden), 1) << "after a restart";
}

// Once a tile leaves the window the system drag carries its picture: brought
// back over the launcher, hovered and taken away again, the grid's own image
// stays hidden instead of showing where the pointer left the window.
TEST_F(TileDragControllerTest, TheGridsImageStaysHiddenWhileTheSystemDragIsBackOverTheLauncher)
{
    build(6);
    // As the launcher's view, which takes tiles dropped back on it.
    view->setAcceptDrops(true);
    QStringList seen;
    drag->setDragRunner([&](QDrag &systemDrag, Qt::DropActions offered, Qt::DropAction) {
        const auto imageState = [&](const char *moment) {
            const QLabel *image = drag->dragImageView();
            seen.append(QStringLiteral("%1:%2").arg(QLatin1String(moment), image && !image->isHidden()
                                                                               ? QStringLiteral("shown")
                                                                               : QStringLiteral("hidden")));
        };
        imageState("out");
        const QPoint back = iconCentre(3).toPoint();
        QDragEnterEvent enter(back, offered, systemDrag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &enter);
        QDragMoveEvent hover(back + QPoint(30, 0), offered, systemDrag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &hover);
        imageState("over");
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(view.get(), &leave);
        imageState("left");
        return Qt::IgnoreAction;
    });
    const QString dragged = grid->entries().at(0).id;

    drag->startDrag(dragged, iconCentre(0));
    ASSERT_FALSE(drag->dragImageView()->isHidden());
    drag->dragMoved(QPointF(-20, iconCentre(0).y()));

    EXPECT_EQ(seen.join(' ').toStdString(), "out:hidden over:hidden left:hidden");
    EXPECT_FALSE(drag->isDragging());
}

// With hidden applications shown, a hidden one's dimmed tile lies on no page
// of the layout, and no folder can be made with it: held over another icon,
// or another tile held over it, the hover offers the slot instead of a
// folder, and the drop moves the tile there.
struct HiddenMergeRow
{
    const char *name;
    const char *dragged;
    const char *target;
};

class TileDragHiddenMergeTable : public TileDragControllerTest, public ::testing::WithParamInterface<HiddenMergeRow>
{
};

TEST_P(TileDragHiddenMergeTable, AHoverWithAHiddenApplicationOffersTheSlotNotAFolder)
{
    const HiddenMergeRow &row = GetParam();
    build(6);
    const QString hidden = id(QStringLiteral("App05"));
    session->commit([&](LauncherLayout &layout) { layout.hide({hidden}); });
    session->updateSettings([](Settings &settings) { settings.showHidden = true; });
    grid->selectShownEntries();
    const QString dragged = QStringLiteral("app:") + id(QString::fromLatin1(row.dragged));
    const QString target = QStringLiteral("app:") + id(QString::fromLatin1(row.target));
    int targetIndex = -1;
    for (int i = 0; i < grid->entries().size(); ++i)
        if (grid->entries().at(i).id == target)
            targetIndex = i;
    ASSERT_GE(targetIndex, 0);

    drag->updateDropTarget(iconCentre(targetIndex), dragged, true);
    now += MergeHover::tuning.dwell;
    drag->mergeHover().dwellFired();
    EXPECT_FALSE(drag->mergeHover().gate().committed());
    ASSERT_TRUE(drag->insertionIndex());
    EXPECT_FALSE(marker->isHidden());

    EXPECT_TRUE(drag->performDrop(dragged));
    const QList<LayoutEntry> entries = session->layout().allEntries();
    EXPECT_TRUE(std::none_of(entries.cbegin(), entries.cend(), [](const LayoutEntry &e) { return e.isFolder(); }));
    EXPECT_EQ(session->layout().hiddenIDs.contains(hidden), dragged != QStringLiteral("app:") + hidden);
}

INSTANTIATE_TEST_SUITE_P(Drops, TileDragHiddenMergeTable,
                         ::testing::Values(HiddenMergeRow{"hiddenDragged", "App05", "App01"},
                                           HiddenMergeRow{"hiddenTarget", "App01", "App05"}),
                         [](const ::testing::TestParamInfo<HiddenMergeRow> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
