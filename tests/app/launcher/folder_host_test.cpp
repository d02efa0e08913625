/*
 * Tests FolderHost, which opens a FolderOverlay over the grid's view and passes its signals on to
 * a host interface. The first tests cover opening and closing the overlay, forwarding member opens
 * and drag-outs, and ignoring an overlay that has been replaced. Two parameter tables check the
 * backdrop pictures FolderHost makes ahead of time. prepareShownFolders must make exactly the
 * picture the overlay later asks for, but only once the desktop picture is settled.
 * backdropChanged must keep pictures made from the same image and replace them when the image
 * differs. FakeFolderHost records each callback and serves an image and a readiness flag set by
 * the test.
 */
#include "launcher/folder_host.h"

#include "launcher_grid_fixture.h"

#include "folders/folder_backdrop_pictures.h"

#include "model/launcher_layout.h"
#include "model/layout_folder.h"

#include <QList>

#include <ostream>

namespace {

// What the folder told the view.
struct FakeFolderHost : FolderHost::Host
{
    // Empty until a test sets `image`.
    std::optional<QImage> backdropImage() const override { return image; }
    bool backdropReady() const override { return ready; }
    void dropPreview(const QPointF &point) override { previews.append(point); }
    void clearDropIndicators() override { ++clears; }
    void openApp(const AppItem &app) override { opened.append(app.stableID()); }
    // Receives the new overlay when a folder opens and nullptr when it closes, as the first test
    // checks.
    void overlayChanged(FolderOverlay *overlay) override { overlays.append(overlay); }

    QList<QPointF> previews;
    int clears = 0;
    QStringList opened;
    QList<FolderOverlay *> overlays;
    bool ready = true;
    std::optional<QImage> image;
};

class FolderHostTest : public LauncherGridTest
{
protected:
    void SetUp() override
    {
        LauncherGridTest::SetUp();
        makeGrid(6);
        // The fixture's grid has to exist before FolderHost is made, because FolderHost is built
        // on it.
        folders = std::make_unique<FolderHost>(*grid, *session, icons, *view, host);
    }
    // Builds a folder from `count` consecutive shown entries starting at `first`; they must fall
    // within the six entries and each must have an app ID, which is dereferenced.
    LayoutFolder folderOf(int first, int count) const
    {
        QStringList ids;
        for (int i = first; i < first + count; ++i)
            ids.append(*grid->entries().at(i).appID);
        // A new identifier on every call, so two folders of the same members are still different
        // folders.
        return LayoutFolder(LayoutFolder::newIdentifier(), QStringLiteral("Tools"), ids);
    }

    FakeFolderHost host;
    // Declared after `host`, so it is destroyed first and never outlives the host it reports to.
    std::unique_ptr<FolderHost> folders;
};

TEST_F(FolderHostTest, TheOverlayCoversTheGridsViewAndTheHostHearsItOpenAndClose)
{
    folders->show(folderOf(0, 3), std::nullopt);

    ASSERT_TRUE(folders->isOpen());
    EXPECT_EQ(folders->overlay()->parentWidget(), view.get());
    EXPECT_EQ(folders->overlay()->geometry(), view->rect());
    ASSERT_EQ(host.overlays.size(), 1);
    EXPECT_EQ(host.overlays.first(), folders->overlay());

    folders->close();
    EXPECT_FALSE(folders->isOpen());
    // One report for the opening and a nullptr for the closing.
    EXPECT_EQ(host.overlays, (QList<FolderOverlay *>{host.overlays.first(), nullptr}));
}

TEST_F(FolderHostTest, AMemberOpenedInTheFolderReachesTheHostAndAStaleOverlayReachesNothing)
{
    folders->show(folderOf(0, 3), std::nullopt);
    FolderOverlay *first = folders->overlay();
    emit first->openRequested(*grid->entries().at(1).appID);
    EXPECT_EQ(host.opened, QStringList{*grid->entries().at(1).appID});

    // Showing a second folder replaces the first overlay.
    folders->show(folderOf(3, 2), std::nullopt);
    // Closed but not yet deleted, the first overlay still reports.
    emit first->openRequested(*grid->entries().at(2).appID);
    EXPECT_EQ(host.opened.size(), 1) << "only the open folder's signals act";
}

TEST_F(FolderHostTest, AMemberDraggedOverTheGridIsPreviewedThroughTheHost)
{
    folders->show(folderOf(0, 3), std::nullopt);
    // A drag out of the overlay reaches the host as a drop preview at the same point, and the end
    // of the drag clears the indicators once.
    emit folders->overlay()->dragMovedOut(QPointF(40, 50));
    emit folders->overlay()->dragOutEnded();
    EXPECT_EQ(host.previews, QList<QPointF>{QPointF(40, 50)});
    EXPECT_EQ(host.clears, 1);
}

struct PreparedPictureCase
{
    const char *name;
    int installed;
    int unknown; // members the session does not know: the overlay leaves them out
    bool backdropReady;
};

// Lets gtest print a row by its name.
void PrintTo(const PreparedPictureCase &row, std::ostream *out)
{
    *out << row.name;
}

class FolderHostPictureTable : public FolderHostTest, public testing::WithParamInterface<PreparedPictureCase>
{
};

// The picture made ahead of time for a folder of the page shown is the one
// its overlay then asks for: same desktop picture, size, scale and panel,
// whose height follows the members the overlay shows. Until the desktop
// picture is settled nothing is made.
TEST_P(FolderHostPictureTable, TheFoldersOfThePageShownHaveThePictureTheirOverlayWillAskFor)
{
    const PreparedPictureCase &row = GetParam();
    QStringList ids;
    for (int i = 0; i < row.installed; ++i)
        ids.append(*grid->entries().at(i).appID);
    // These IDs match no application the session knows.
    for (int i = 0; i < row.unknown; ++i)
        ids.append(QStringLiteral("org.example.gone%1").arg(i));
    const LayoutFolder folder(LayoutFolder::newIdentifier(), QStringLiteral("Tools"), ids);
    // The folder goes into the layout through a commit, and the grid is refilled so that its first
    // shown entry is the folder, as asserted below.
    session->commit([&](LauncherLayout &layout) { layout.insert(LayoutEntry::makeFolder(folder), 0, 0); });
    grid->selectShownEntries();
    ASSERT_TRUE(grid->entries().first().isFolder());
    host.ready = row.backdropReady;

    // Made before show(), so the picture exists before the overlay asks for it.
    folders->prepareShownFolders();
    folders->show(folder, std::nullopt);
    FolderOverlay *overlay = folders->overlay();
    // The key comes from what the overlay itself reports: its backdrop image, size, pixel ratio
    // and panel geometry.
    const FolderBackdropPictures::Key wanted = FolderBackdropPictures::keyFor(
        overlay->backdropImage(), overlay->size(), overlay->devicePixelRatioF(), overlay->geometryModel());
    EXPECT_EQ(folders->pictures().contains(wanted), row.backdropReady);
    // When the picture is settled, only this folder's picture is kept; otherwise none is made.
    EXPECT_EQ(folders->pictures().keptCount(), row.backdropReady ? 1 : 0);
}

// Rows: five installed members; six installed with three unknown, so the overlay shows six; five
// with the desktop picture not settled.
INSTANTIATE_TEST_SUITE_P(
    FolderHost, FolderHostPictureTable,
    testing::Values(PreparedPictureCase{"EveryMemberInstalled", 5, 0, true},
                    PreparedPictureCase{"SomeMembersGone", 6, 3, true},
                    PreparedPictureCase{"DesktopPictureNotSettled", 5, 0, false}),
    [](const testing::TestParamInfo<PreparedPictureCase> &info) { return std::string(info.param.name); });

struct SettledAgainCase
{
    const char *name;
    bool anotherPicture;
};

void PrintTo(const SettledAgainCase &row, std::ostream *out)
{
    *out << row.name;
}

class FolderHostSettledAgainTable : public FolderHostTest, public testing::WithParamInterface<SettledAgainCase>
{
};

// The desktop picture is told again after every look-up: the same one keeps
// the pictures made from it, another one replaces them.
TEST_P(FolderHostSettledAgainTable, OnlyAnotherDesktopPictureReplacesThePicturesMade)
{
    const SettledAgainCase &row = GetParam();
    const LayoutFolder folder = folderOf(0, 3);
    session->commit([&](LauncherLayout &layout) { layout.insert(LayoutEntry::makeFolder(folder), 0, 0); });
    grid->selectShownEntries();
    QImage first(64, 40, QImage::Format_RGB32);
    first.fill(Qt::darkCyan);
    host.image = first;
    folders->backdropChanged();
    // The panel geometry of a three-member folder filling the view, built independently of
    // FolderHost to predict its key.
    const FolderOverlayGeometry geometry(QSizeF(view->size()), 3, session->settings().sideInset,
                                         grid->layouter().geometry().iconSide());
    const auto keyFrom = [&](const QImage &image) {
        return FolderBackdropPictures::keyFor(image, view->size(), view->devicePixelRatioF(), geometry);
    };
    const std::optional<QImage> made = folders->pictures().find(keyFrom(first));
    ASSERT_TRUE(made);

    // Same size and format as the first, with only the content changed.
    QImage second = first.copy();
    second.fill(Qt::darkRed);
    if (row.anotherPicture)
        host.image = second;
    folders->backdropChanged();
    // In both cases exactly one picture is kept.
    EXPECT_EQ(folders->pictures().keptCount(), 1);
    if (row.anotherPicture) {
        EXPECT_FALSE(folders->pictures().contains(keyFrom(first)));
        EXPECT_TRUE(folders->pictures().contains(keyFrom(second)));
    } else {
        const std::optional<QImage> kept = folders->pictures().find(keyFrom(first));
        ASSERT_TRUE(kept);
        // An equal cacheKey means the kept QImage is the one made first, not a new one.
        EXPECT_EQ(kept->cacheKey(), made->cacheKey()) << "the picture was made again";
    }
}

INSTANTIATE_TEST_SUITE_P(FolderHost, FolderHostSettledAgainTable,
                         testing::Values(SettledAgainCase{"SamePictureAgain", false},
                                         SettledAgainCase{"AnotherPicture", true}),
                         [](const testing::TestParamInfo<SettledAgainCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
