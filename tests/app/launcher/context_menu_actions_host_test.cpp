/*
 * Tests how ContextMenuActions handles a secondary click, using a fake host that records what the
 * menu asks of the view. The fixture builds a six-tile grid and wires the menu to that host. Its
 * presentMenu hook is swapped for one that collects each Request instead of showing a menu. Each
 * test sets the selection, clicks through secondaryClick, and then checks the selection, its
 * change count and the collected requests.
 */
#include "launcher/context_menu_actions.h"

#include "launcher_grid_fixture.h"

#include <QDialog>
#include <QList>
#include <QSignalSpy>

namespace {

// What the menu asked of the view.
struct FakeMenuHost : ContextMenuActions::Host
{
    // The spy is attached to the selection's changed signal at construction, so it also counts
    // changes made during setup; tests clear it before the click they measure.
    explicit FakeMenuHost(LauncherGrid &grid) : grid(grid), selectionChanges(&grid.selection(), &GridSelection::changed)
    {
    }

    bool menuIsEditing() const override { return editing; }
    void menuOpenFolder(const LayoutEntry &entry) override { folders.append(entry.id); }
    void menuOpenApp(const AppItem &app) override { opened.append(app.stableID()); }
    void menuDismissLauncher() override {}
    // With no uninstall requests and every modal rejected, no command here reaches an uninstall
    // flow or a prompt.
    UninstallRequests *menuUninstallRequests() override { return nullptr; }
    int menuRunModal(QDialog &) override { return QDialog::Rejected; }

    LauncherGrid &grid;
    bool editing = false;
    QSignalSpy selectionChanges;
    QStringList folders;
    QStringList opened;
};

class ContextMenuActionsHostTest : public LauncherGridTest
{
protected:
    void SetUp() override
    {
        LauncherGridTest::SetUp();
        makeGrid(6);
        host = std::make_unique<FakeMenuHost>(*grid);
        menu = std::make_unique<ContextMenuActions>(*grid, grid->selection(), *session, *view, *host);
        // Recording instead of showing lets tests read entryIDs, selectionCount and globalPosition
        // directly.
        menu->presentMenu = [this](const ContextMenuActions::Request &request) { requests.append(request); };
    }

    std::unique_ptr<FakeMenuHost> host;
    std::unique_ptr<ContextMenuActions> menu;
    QList<ContextMenuActions::Request> requests;
};

TEST_F(ContextMenuActionsHostTest, ASecondaryClickOnATileOutsideTheSelectionSelectsItAndAsksForItsMenu)
{
    grid->selection().set({grid->entries().at(0).id});
    host->selectionChanges.clear();
    menu->secondaryClick(iconCentre(2), QPoint(300, 200));

    EXPECT_EQ(grid->selection().ids(), QSet<QString>{grid->entries().at(2).id});
    EXPECT_EQ(host->selectionChanges.count(), 1);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().entryIDs, QStringList{grid->entries().at(2).id});
    EXPECT_EQ(requests.first().globalPosition, QPoint(300, 200));
}

TEST_F(ContextMenuActionsHostTest, ASecondaryClickInsideTheSelectionKeepsItWhole)
{
    grid->selection().set({grid->entries().at(1).id, grid->entries().at(3).id});
    host->selectionChanges.clear();
    menu->secondaryClick(iconCentre(3), QPoint());
    EXPECT_EQ(host->selectionChanges.count(), 0);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().selectionCount, 2);
}

TEST_F(ContextMenuActionsHostTest, NoMenuInEditModeOrForAnEmptySelection)
{
    // Edit mode blocks the menu even on a tile.
    host->editing = true;
    menu->secondaryClick(iconCentre(2), QPoint());
    // The second click, outside edit mode and on no selection, must still ask for nothing.
    host->editing = false;
    menu->secondaryClick(QPointF(2, 2), QPoint());
    EXPECT_TRUE(requests.isEmpty());
}

} // namespace
