#include "app/session/launcher_session_test_support.h"

#include "folders/folder_overlay.h"
#include "launcher/context_menu_actions.h"
#include "launcher/launcher_view.h"
#include "launcher/rename_prompt.h"
#include "modal/modal_step_aside.h"
#include "modal/uninstall_requests.h"
#include "tiles/app_tile.h"
#include "tiles/context_menu_builder.h"
#include "tiles/icon_provider.h"

#include "file_manager.h"
#include "localization/l10n.h"
#include "support/temp_env.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

using session_test::SessionTest;

class RecordingFileManager final : public FileManager
{
public:
    void showItems(const QStringList &paths, FailureHandler onFailure) override
    {
        shown.append(paths);
        failureHandlers.append(std::move(onFailure));
    }
    QList<QStringList> shown;
    QList<FailureHandler> failureHandlers;
};

// A launcher of 20 applications on a 4 × 3 grid over a real session in a
// scratch state directory, with a folder "Work" (App17, App18) at the front;
// the context menu is recorded instead of shown, and modal prompts are
// answered by the test.
// The owner's step-aside as far as a bare view shows it: the window goes and
// comes back with the keyboard in the search field.
class ViewStepAside final : public ModalStepAside
{
public:
    explicit ViewStepAside(LauncherView *&view) : m_view(view) {}
    void stepAside() override { m_view->window()->hide(); }
    void comeBack() override
    {
        if (m_view->window()->isVisible())
            return;
        m_view->window()->show();
        m_view->window()->activateWindow();
        m_view->focusSearchField();
    }
    void runLowered(QWidget *, const std::function<void()> &body) override { body(); }

private:
    LauncherView *&m_view;
};

class ContextMenuActionsTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        L10n::setForTesting(AppLanguage::en);
        for (int i = 0; i < 20; ++i)
            makeApp(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0')));
        const QStringList options{"--columns", "4", "--rows", "3"};
        session = makeSession(options);
        session->start();
        session->commit([&](LauncherLayout &layout) {
            layout.remove(QStringLiteral("app:") + app(17));
            layout.remove(QStringLiteral("app:") + app(18));
            layout.insert(LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("W"), QStringLiteral("Work"),
                                                               {app(17), app(18)})),
                          0, 0);
            layout.normalizePages(12);
        });
        view = std::make_unique<LauncherView>(QRect(0, 0, 1200, 800), *session, icons,
                                              LaunchOptions::parse(QStringList{"tessellon", "--state-dir", stateDir()} +
                                                                   options));
        QObject::connect(view.get(), &LauncherView::openAppRequested,
                         [this](const AppItem &item) { opened.append(item.stableID()); });
        view->contextMenuActions().presentMenu = [this](const ContextMenuActions::Request &request) {
            requests.append(request);
        };
        files = std::make_shared<RecordingFileManager>();
        view->contextMenuActions().setFileManager(files);
        shownView = view.get();
        view->contextMenuActions().setStepAside(&stepAside);
    }

    void TearDown() override
    {
        view.reset();
        session.reset();
        SessionTest::TearDown();
    }

    static QString app(int i) { return id(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'))); }

    QPointF tileCentre(int index) const
    {
        const QRectF frame = view->grid().layouter().tileFrames().at(index);
        return view->grid().tilesHost()->mapTo(view.get(), QPointF(frame.center().x(), frame.top() + 10));
    }
    int tileOf(const QString &entryID) const
    {
        for (int i = 0; i < view->grid().entries().size(); ++i) {
            if (view->grid().entries().at(i).id == entryID)
                return i;
        }
        return -1;
    }

    // A press with Ctrl adds the tile to the selection (no release: nothing opens).
    void ctrlPress(int tile)
    {
        const QPointF at = tileCentre(tile);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::ControlModifier);
        QApplication::sendEvent(view.get(), &press);
    }

    void rightClick(QPointF at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at.toPoint(), view->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(view.get(), &event);
    }

    // Chooses the item of the last menu that carries `action`, as a user
    // would: through the builder's item and the view's handler, then lets the
    // queued command run.
    void choose(MenuAction action)
    {
        ASSERT_FALSE(requests.isEmpty());
        const std::unique_ptr<ContextMenu> menu = view->contextMenuActions().menuFor(requests.last());
        for (QAction *item : menu->actions()) {
            const std::optional<ContextMenuBuilder::Payload> payload = ContextMenuBuilder::Payload::from(item);
            if (payload && payload->action == action) {
                item->trigger();
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no item for " << action.rawValue().toStdString();
    }

    // Answers the next prompt with `text` (Save) or cancels it; records what
    // the prompt showed and whether the launcher had stepped aside.
    void answerPrompts(std::optional<QString> text)
    {
        view->runModal = [this, text](QDialog &dialog) {
            auto *prompt = dynamic_cast<RenamePrompt *>(&dialog);
            promptCurrent = prompt ? prompt->text() : QStringLiteral("<no prompt>");
            launcherHiddenDuringPrompt = !view->window()->isVisible();
            if (!text)
                return int(QDialog::Rejected);
            prompt->field()->setText(*text);
            return int(QDialog::Accepted);
        };
    }

    std::unique_ptr<LauncherSession> session;
    IconProvider icons;
    std::unique_ptr<LauncherView> view;
    LauncherView *shownView = nullptr;
    ViewStepAside stepAside{shownView};
    std::shared_ptr<RecordingFileManager> files;
    QList<ContextMenuActions::Request> requests;
    QStringList opened;
    QString promptCurrent;
    bool launcherHiddenDuringPrompt = false;
};

TEST_F(ContextMenuActionsTest, ASecondaryClickPicksTheSelectionItActsOn)
{
    // Empty space with nothing selected: no menu.
    rightClick(QPointF(600, 760));
    EXPECT_TRUE(requests.isEmpty());

    for (int tile : {1, 2, 3})
        ctrlPress(tile);
    ASSERT_EQ(view->grid().selection().ids().size(), 3);
    // An unselected tile: the menu is for it alone, and it is the selection now.
    rightClick(tileCentre(5));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.last().selectionCount, 1);
    EXPECT_EQ(requests.last().entryIDs, QStringList{view->grid().entries().at(5).id});
    EXPECT_EQ(view->grid().selection().ids(), QSet<QString>{view->grid().entries().at(5).id});

    // One of three selected tiles: the menu is for all three, in grid order.
    ctrlPress(1);
    ctrlPress(2);
    rightClick(tileCentre(2));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.last().selectionCount, 3);
    EXPECT_FALSE(requests.last().isFolder);
    EXPECT_EQ(requests.last().entryIDs, (QStringList{view->grid().entries().at(1).id, view->grid().entries().at(2).id,
                                                     view->grid().entries().at(5).id}));
    EXPECT_TRUE(requests.last().canUninstall);

    // The folder alone.
    ctrlPress(1);
    ctrlPress(2);
    ctrlPress(5);
    rightClick(tileCentre(0));
    EXPECT_TRUE(requests.last().isFolder);
    EXPECT_TRUE(requests.last().appIDs.isEmpty());
    EXPECT_FALSE(requests.last().canUninstall);

    // The folder with an application: a folder is never uninstalled, nor is
    // the menu to offer it among "2 apps" of which one would go.
    ctrlPress(1);
    rightClick(tileCentre(1));
    EXPECT_EQ(requests.last().selectionCount, 2);
    EXPECT_EQ(requests.last().appIDs.size(), 1);
    EXPECT_FALSE(requests.last().canUninstall);
}

// A tile picked with Ctrl stays picked across a page turn. A secondary click
// on the empty space of the next page, where none of the selection shows,
// has nothing to act on: no menu of commands on no application opens.
TEST_F(ContextMenuActionsTest, NoMenuWhenNoneOfTheSelectionIsOnThePageShown)
{
    ctrlPress(3);
    const QString picked = view->grid().entries().at(3).id;
    view->goToPage(1);
    view->finishPaging();
    ASSERT_EQ(view->grid().currentPage(), 1);
    ASSERT_EQ(view->grid().selection().ids(), QSet<QString>{picked});

    rightClick(QPointF(600, 760));
    EXPECT_TRUE(requests.isEmpty()) << "a menu for " << requests.value(0).selectionCount << " entries";

    // Back on its page, the click on empty space is the selection's menu.
    view->goToPage(0);
    view->finishPaging();
    rightClick(QPointF(600, 760));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.last().entryIDs, QStringList{picked});
}

// A secondary click while a tile is dragged with the primary button (a
// habit for calling a drag off elsewhere) opens no menu: the menu would take
// the button's release, leave the dragged tile hanging over the grid until
// the next click dropped it, and act on the tile beneath the pointer. The
// drag goes on to its drop.
TEST_F(ContextMenuActionsTest, NoMenuWhileATileIsDragged)
{
    const QString dragged = view->grid().entries().at(1).id;
    const auto mouse = [this](QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    };
    mouse(QEvent::MouseButtonPress, tileCentre(1));
    mouse(QEvent::MouseMove, tileCentre(1) + QPointF(20, 0));
    ASSERT_TRUE(view->tileDrag().isDragging());
    ASSERT_TRUE(view->grid().selection().isEmpty());

    rightClick(tileCentre(5));
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_TRUE(view->grid().selection().isEmpty()) << "the tile beneath the pointer was picked";

    const QRectF last = view->grid().layouter().tileFrames().at(11);
    const QPointF end = view->grid().tilesHost()->mapTo(view.get(), QPointF(last.right() - 10, last.center().y()));
    mouse(QEvent::MouseMove, end);
    mouse(QEvent::MouseButtonRelease, end);
    EXPECT_FALSE(view->tileDrag().isDragging());
    EXPECT_EQ(view->grid().entries().at(11).id, dragged);
}

// Nor while the page is dragged over empty space with the primary button:
// the menu would take the button's release, and the page would hang half
// turned. The release settles the drag.
TEST_F(ContextMenuActionsTest, NoMenuWhileThePageIsDragged)
{
    const auto mouse = [this](QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    };
    // Below the grid, above the page dots.
    const QPointF background(900, 700);
    ASSERT_FALSE(view->grid().layouter().hitTileIndex(background));
    // Where a tile stands with the page at rest, as a secondary click picks it.
    const QPointF onATile = tileCentre(5);
    mouse(QEvent::MouseButtonPress, background);
    mouse(QEvent::MouseMove, background - QPointF(300, 0));
    const PageTurner &turner = view->pageTurner();
    ASSERT_TRUE(turner.pointerDrag().isActive());
    ASSERT_TRUE(turner.engine().isInteractivePaging());

    ASSERT_TRUE(view->grid().layouter().hitTileIndex(onATile));
    rightClick(onATile);
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_TRUE(view->grid().selection().isEmpty()) << "the tile beneath the pointer was picked";

    mouse(QEvent::MouseButtonRelease, background - QPointF(300, 0));
    EXPECT_FALSE(turner.pointerDrag().isActive());
    EXPECT_TRUE(turner.engine().isPagingAnimating()) << "the drag settles";
}

// A secondary click while a page slides (a wheel step, an arrow key, a
// click on a page dot turns it for 0.42 s) acts on the tile seen under the
// pointer, as a press does: a tile of the page coming in where it is at that
// moment, never the tile of the other page that will stand there once the
// slide ends. A tile of the page going out opens no menu.
struct TurnClickRow
{
    const char *name;
    // How far into the slide, in seconds.
    double into;
    // The tile under the pointer: of the page coming in, or of the page left.
    bool incoming;
};

void PrintTo(const TurnClickRow &row, std::ostream *os)
{
    *os << row.name;
}

class SecondaryClickDuringATurnTable : public ContextMenuActionsTest, public testing::WithParamInterface<TurnClickRow>
{
};

TEST_P(SecondaryClickDuringATurnTable, TheMenuIsForTheTileSeenUnderThePointer)
{
    const TurnClickRow &row = GetParam();
    double now = 100;
    view->setTimeSource([&now] { return now; });
    const QString left = view->grid().entries().at(5).id;
    view->goToPage(1);
    now += row.into;
    view->pageTurner().slideClock().fire();
    ASSERT_TRUE(view->pageTurner().isTurning());
    ASSERT_EQ(view->grid().currentPage(), 1);

    QPointF at = tileCentre(0);
    if (!row.incoming) {
        ASSERT_NE(view->grid().outgoingHost(), nullptr);
        for (const AppTile *tile : view->grid().outgoingTiles()) {
            if (tile->entry().id == left)
                at = view->grid().outgoingHost()->mapTo(
                    view.get(), QPointF(tile->geometry().center().x(), tile->geometry().top() + 10));
        }
    }
    ASSERT_EQ(view->grid().entrySeenAt(at)->id, row.incoming ? view->grid().entries().at(0).id : left);
    rightClick(at);
    if (row.incoming) {
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.last().entryIDs, QStringList{view->grid().entries().at(0).id});
    } else {
        EXPECT_TRUE(requests.isEmpty()) << "a menu for " << requests.value(0).entryIDs.join(u' ').toStdString();
    }
    for (const LayoutEntry &entry : view->grid().entries()) {
        if (!row.incoming || entry.id != view->grid().entries().at(0).id)
            EXPECT_FALSE(view->grid().selection().contains(entry.id)) << entry.id.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ContextMenu, SecondaryClickDuringATurnTable,
                         testing::Values(TurnClickRow{"onThePageLeftAsTheSlideStarts", 0, false},
                                         TurnClickRow{"onThePageLeftHalfwayThrough", 0.21, false},
                                         TurnClickRow{"onThePageComingInHalfwayThrough", 0.21, true}),
                         [](const testing::TestParamInfo<TurnClickRow> &info) { return std::string(info.param.name); });

TEST_F(ContextMenuActionsTest, OpenStartsAtMostSixApplicationsOrOpensALoneFolder)
{
    for (int tile = 1; tile <= 8; ++tile)
        ctrlPress(tile);
    rightClick(tileCentre(1));
    opened.clear();
    choose(MenuAction::open);
    QStringList expected;
    for (int tile = 1; tile <= 6; ++tile)
        expected.append(*view->grid().entries().at(tile).appID);
    EXPECT_EQ(opened, expected);

    rightClick(tileCentre(0));
    opened.clear();
    choose(MenuAction::open);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_NE(view->folderHost().overlay(), nullptr);
    EXPECT_EQ(view->folderHost().overlay()->folder().name, QStringLiteral("Work"));
}

TEST_F(ContextMenuActionsTest, HideTakesTheApplicationOutAndEmptiesTheSelectionAndUnhideBringsItBack)
{
    const int tile = tileOf(QStringLiteral("app:") + app(3));
    ASSERT_GE(tile, 0);
    rightClick(tileCentre(tile));
    choose(MenuAction::hide);
    EXPECT_TRUE(storedLayout().hiddenIDs.contains(app(3)));
    EXPECT_FALSE(storedLayout().location(QStringLiteral("app:") + app(3)));
    EXPECT_TRUE(view->grid().selection().ids().isEmpty());
    EXPECT_EQ(tileOf(QStringLiteral("app:") + app(3)), -1);

    view->performContextAction(MenuAction::unhide, {QStringLiteral("app:") + app(3)}, {app(3)});
    EXPECT_FALSE(storedLayout().hiddenIDs.contains(app(3)));
    EXPECT_TRUE(storedLayout().location(QStringLiteral("app:") + app(3)));
}

struct AppRenameRow
{
    const char *name;
    std::optional<QString> typed;
    std::optional<QString> stored; // the override afterwards
};

class AppRenameTable : public ContextMenuActionsTest, public testing::WithParamInterface<AppRenameRow>
{
};

TEST_P(AppRenameTable, ThePromptRenamesWithTheLauncherSteppedAsideAndBringsItBack)
{
    session->commit([&](LauncherLayout &layout) { layout.renameApp(app(4), QStringLiteral("Before")); });
    view->show();
    const int tile = tileOf(QStringLiteral("app:") + app(4));
    rightClick(tileCentre(tile));
    answerPrompts(GetParam().typed);
    choose(MenuAction::rename);

    EXPECT_EQ(promptCurrent, QStringLiteral("Before"));
    EXPECT_TRUE(launcherHiddenDuringPrompt);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->window()->focusWidget(), view->searchField());
    const QHash<QString, QString> overrides = storedLayout().nameOverrides;
    EXPECT_EQ(overrides.contains(app(4)) ? std::optional<QString>(overrides.value(app(4))) : std::nullopt,
              GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(ContextMenu, AppRenameTable,
                         testing::Values(AppRenameRow{"saved", QStringLiteral("Custom"), QStringLiteral("Custom")},
                                         AppRenameRow{"blanksRestoreTheOwnName", QStringLiteral("   "), std::nullopt},
                                         AppRenameRow{"cancelled", std::nullopt, QStringLiteral("Before")}),
                         [](const testing::TestParamInfo<AppRenameRow> &info) { return std::string(info.param.name); });

// Saved as the prompt showed it, the name is no custom name: the tile goes
// on showing the application's own name, whatever it becomes (an update
// renames the application), and layout.json gains no entry.
TEST_F(ContextMenuActionsTest, SavingTheNameAsShownStoresNoCustomName)
{
    const int tile = tileOf(QStringLiteral("app:") + app(4));
    rightClick(tileCentre(tile));
    QString shown;
    view->runModal = [&shown](QDialog &dialog) {
        shown = dynamic_cast<RenamePrompt &>(dialog).text();
        return int(QDialog::Accepted);
    };
    choose(MenuAction::rename);
    EXPECT_EQ(shown, session->app(app(4))->name);
    EXPECT_FALSE(session->layout().nameOverrides.contains(app(4)));
    EXPECT_FALSE(storedLayout().nameOverrides.contains(app(4)))
        << "stored: " << storedLayout().nameOverrides.value(app(4)).toStdString();
}

TEST_F(ContextMenuActionsTest, RenamingAFolderToNothingGivesItTheDefaultName)
{
    rightClick(tileCentre(0));
    answerPrompts(QString());
    choose(MenuAction::rename);
    EXPECT_EQ(promptCurrent, QStringLiteral("Work"));
    EXPECT_EQ(storedLayout().entry(QStringLiteral("folder:W"))->folder->name, LayoutFolder::defaultName());

    rightClick(tileCentre(0));
    answerPrompts(QStringLiteral("Tools"));
    choose(MenuAction::rename);
    EXPECT_EQ(storedLayout().entry(QStringLiteral("folder:W"))->folder->name, QStringLiteral("Tools"));
}

// The prompt names a folder as its title in the open folder does: without
// direction marks (a U+202E would show the rest of the name turned round on
// its tile), and one of nothing but marks and blanks is the default name.
struct FolderPromptRow
{
    const char *name;
    QString typed;
    std::optional<QString> stored; // none: the default name
};

void PrintTo(const FolderPromptRow &row, std::ostream *os)
{
    *os << row.name;
}

class FolderPromptTable : public ContextMenuActionsTest, public testing::WithParamInterface<FolderPromptRow>
{
};

TEST_P(FolderPromptTable, TheFolderIsNamedWithoutDirectionMarks)
{
    rightClick(tileCentre(0));
    answerPrompts(GetParam().typed);
    choose(MenuAction::rename);
    EXPECT_EQ(storedLayout().entry(QStringLiteral("folder:W"))->folder->name,
              GetParam().stored.value_or(LayoutFolder::defaultName()));
}

INSTANTIATE_TEST_SUITE_P(
    ContextMenu, FolderPromptTable,
    testing::Values(FolderPromptRow{"onlyADirectionMark", QString(QChar(0x200F)), std::nullopt},
                    FolderPromptRow{"directionMarksAndSpaces", QChar(0x200F) + QStringLiteral(" ") + QChar(0x200E),
                                    std::nullopt},
                    FolderPromptRow{"aNameWithDirectionControls",
                                    QChar(0x202E) + QStringLiteral("Tools") + QChar(0x202C), QStringLiteral("Tools")}),
    [](const testing::TestParamInfo<FolderPromptRow> &info) { return std::string(info.param.name); });

TEST_F(ContextMenuActionsTest, CopyPathPutsTheFirstApplicationsPathOnTheClipboard)
{
    const int tile = tileOf(QStringLiteral("app:") + app(6));
    rightClick(tileCentre(tile));
    choose(MenuAction::copyPath);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), session->app(app(6))->path);

    view->performContextAction(MenuAction::copyPath, {QStringLiteral("app:") + app(2), QStringLiteral("app:") + app(6)},
                               {app(2), app(6)});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), session->app(app(2))->path);
}

TEST_F(ContextMenuActionsTest, AddToFavouritesPinsAndUnpinsTheFirstApplicationOnly)
{
    const int tile = tileOf(QStringLiteral("app:") + app(7));
    rightClick(tileCentre(tile));
    choose(MenuAction::addToFavorites);
    EXPECT_EQ(LayoutStore(stateDir()).loadPinned(), QStringList{app(7)});
    choose(MenuAction::addToFavorites);
    EXPECT_TRUE(LayoutStore(stateDir()).loadPinned().isEmpty());

    // A folder alone has no application to pin.
    view->performContextAction(MenuAction::addToFavorites, {QStringLiteral("folder:W")}, {});
    EXPECT_TRUE(session->pinnedApps().ids().isEmpty());
}

TEST_F(ContextMenuActionsTest, ShowInTheFileManagerNamesEveryKnownBundle)
{
    for (int tile : {1, 2})
        ctrlPress(tile);
    rightClick(tileCentre(1));
    choose(MenuAction::showInFinder);
    ASSERT_EQ(files->shown.size(), 1);
    EXPECT_EQ(files->shown.first(), (QStringList{session->app(*view->grid().entries().at(1).appID)->path,
                                                 session->app(*view->grid().entries().at(2).appID)->path}));

    view->performContextAction(MenuAction::showInFinder, {}, {QStringLiteral("com.t.gone")});
    EXPECT_EQ(files->shown.size(), 1);
}

// The launcher stays above every ordinary window: a file manager window
// opened behind it stays out of sight. Showing an item in the file manager
// takes the launcher away, as opening an application does; a command that
// shows nothing leaves it where it is.
TEST_F(ContextMenuActionsTest, ShowingAnItemInTheFileManagerTakesTheLauncherAway)
{
    int hides = 0;
    QObject::connect(view.get(), &LauncherView::hideRequested, [&hides] { ++hides; });
    rightClick(tileCentre(tileOf(QStringLiteral("app:") + app(4))));
    choose(MenuAction::showInFinder);
    ASSERT_EQ(files->shown.size(), 1);
    EXPECT_EQ(hides, 1);

    view->performContextAction(MenuAction::showInFinder, {}, {QStringLiteral("com.t.gone")});
    EXPECT_EQ(files->shown.size(), 1);
    EXPECT_EQ(hides, 1);
}

// The launcher hides while a tile's menu is open: its hot key and its hot
// corner are heard through the menu's grab, and a second start may ask it
// to go. The menu goes with it, choosing nothing, rather than stay on the
// desktop over no launcher.
TEST_F(ContextMenuActionsTest, AMenuOpenWhenTheLauncherHidesGoesWithIt)
{
    const ContextMenuBuilder builder(
        view.get(), [this](const ContextMenuBuilder::Payload &payload) { view->contextMenuActions().choose(payload); });
    // The hide's fade stands still.
    double now = 100;
    view->setTimeSource([&now] { return now; });
    QPointer<QWidget> menuShown;
    bool outlivedTheLauncher = false;
    view->contextMenuActions().presentMenu = [&](const ContextMenuActions::Request &request) {
        requests.append(request);
        QTimer::singleShot(0, view.get(), [&] {
            menuShown = QApplication::activePopupWidget();
            ASSERT_NE(menuShown, nullptr);
            view->animateOut({});
            // A turn later the menu must be gone; one still open is closed
            // here, so that the test ends either way.
            QTimer::singleShot(0, view.get(), [&] {
                if (menuShown && menuShown->isVisible()) {
                    outlivedTheLauncher = true;
                    menuShown->close();
                }
            });
        });
        // As the launcher shows it: the builder's menu, run over the view.
        builder.show(request.selectionCount, request.isFolder, request.isHidden, request.isInFolder,
                     request.canUninstall, request.entryIDs, request.appIDs, request.globalPosition, view.get());
    };
    rightClick(tileCentre(tileOf(QStringLiteral("app:") + app(4))));
    QCoreApplication::processEvents();

    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(outlivedTheLauncher);
    EXPECT_TRUE(menuShown.isNull()) << "the menu is not deleted";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(view->grid().selection().isEmpty());
    EXPECT_TRUE(opened.isEmpty());

    // Nor does a menu open on the launcher while it fades out.
    ASSERT_TRUE(view->presentation().isRunning());
    rightClick(tileCentre(tileOf(QStringLiteral("app:") + app(5))));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.size(), 1);
    EXPECT_FALSE(outlivedTheLauncher);
}

// Neither the file manager nor the desktop's handler could show the bundle:
// one alert says so in the interface language, with the launcher aside.
TEST_F(ContextMenuActionsTest, WhenNothingCanShowTheItemOneAlertSaysSo)
{
    QStringList alerts;
    view->runModal = [&](QDialog &dialog) {
        auto *box = dynamic_cast<QMessageBox *>(&dialog);
        alerts.append(box ? box->text() : QStringLiteral("<no message box>"));
        launcherHiddenDuringPrompt = !view->window()->isVisible();
        return int(QDialog::Accepted);
    };
    view->show();
    rightClick(tileCentre(3));
    choose(MenuAction::showInFinder);
    ASSERT_EQ(files->failureHandlers.size(), 1);
    ASSERT_TRUE(files->failureHandlers.first());
    EXPECT_TRUE(alerts.isEmpty()) << "nothing is said before the answer";
    files->failureHandlers.first()(QStringLiteral("/opt/Apps"));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Could not show “/opt/Apps” in the file manager.")});
    EXPECT_TRUE(launcherHiddenDuringPrompt);
    EXPECT_TRUE(view->window()->isVisible()) << "the launcher comes back";

    // An answer that arrives after the launcher view is gone says nothing.
    choose(MenuAction::showInFinder);
    const FileManager::FailureHandler late = files->failureHandlers.last();
    view.reset();
    late(QStringLiteral("/opt/Apps"));
    EXPECT_EQ(alerts.size(), 1);
}

// An uninstalled application left the layout but stayed selected: back from
// the Trash, it was selected again and the menu offered two apps for one.
TEST_F(ContextMenuActionsTest, AnEntryThatLeavesTheLayoutLeavesTheSelection)
{
    const QString gone = QStringLiteral("app:") + app(8);
    const QString kept = QStringLiteral("app:") + app(9);
    ctrlPress(tileOf(gone));
    ctrlPress(tileOf(kept));
    ASSERT_EQ(view->grid().selection().ids(), (QSet<QString>{gone, kept}));

    const QString bundle = session->app(app(8))->path;
    const QString trashed = path(QStringLiteral("Trashed.app"));
    ASSERT_TRUE(QDir().rename(bundle, trashed));
    session->rescan();
    ASSERT_EQ(tileOf(gone), -1);
    EXPECT_EQ(view->grid().selection().ids(), QSet<QString>{kept});

    ASSERT_TRUE(QDir().rename(trashed, bundle));
    session->rescan();
    ASSERT_TRUE(session->layout().location(gone));
    EXPECT_EQ(view->grid().selection().ids(), QSet<QString>{kept});
    rightClick(tileCentre(tileOf(kept)));
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().selectionCount, 1);
}

TEST_F(ContextMenuActionsTest, UninstallReachesTheUninstallFlowAndUnknownItemsDoNothing)
{
    struct Requests : UninstallRequests
    {
        void uninstall(const QStringList &appIDs, bool previewOnly) override { asked.append({appIDs, previewOnly}); }
        QList<QPair<QStringList, bool>> asked;
    } requests;
    view->setUninstallRequests(&requests);
    const int tile = tileOf(QStringLiteral("app:") + app(8));
    rightClick(tileCentre(tile));
    choose(MenuAction::uninstall);
    ASSERT_EQ(requests.asked.size(), 1);
    EXPECT_EQ(requests.asked.first(), qMakePair(QStringList{app(8)}, false));

    const LauncherLayout before = session->layout();
    view->performContextAction(MenuAction::removeFromFolder, {QStringLiteral("app:") + app(17)}, {app(17)});
    QCoreApplication::processEvents();
    EXPECT_EQ(session->layout(), before);
    view->setUninstallRequests(nullptr);
}

// A start that shows the stored first page before the whole reading is done
// knows only the applications read so far. Unhiding one of them then must
// not fit the layout to those alone: every application of the later pages
// and of their folders would leave the layout, and the folders with them.
class StartingSessionMenuTest : public SessionTest
{
};

TEST_F(StartingSessionMenuTest, UnhidingBeforeTheStartsReadingIsDoneKeepsTheLaterPagesAndTheirFolders)
{
    L10n::setForTesting(AppLanguage::en);
    defaults.setObject(Settings::key(u"columns"), 4);
    defaults.setObject(Settings::key(u"rows"), 3);
    defaults.setObject(Settings::key(u"showHidden"), true);
    const auto app = [](int i) { return id(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'))); };
    for (int i = 0; i < 20; ++i)
        makeApp(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0')));
    // A full first page; the folder "Work" and five more on the second; App19 hidden.
    LauncherLayout::Page first;
    for (int i = 0; i < 12; ++i)
        first << LayoutEntry::app(app(i));
    LauncherLayout::Page second{
        LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("W"), QStringLiteral("Work"), {app(12), app(13)}))};
    for (int i = 14; i < 19; ++i)
        second << LayoutEntry::app(app(i));
    ASSERT_TRUE(LayoutStore(stateDir()).save(LauncherLayout({first, second}, {app(19)})));
    ageFolder(appsDir());

    // The reading finds the first page and the hidden application, then waits.
    const QList<AppItem> all = AppScanner({appsDir()}).scan({});
    ASSERT_EQ(all.size(), 20);
    QList<AppItem> early;
    QList<AppItem> late;
    for (const AppItem &item : all) {
        const int number = item.stableID().right(2).toInt();
        (number < 12 || number == 19 ? early : late).append(item);
    }
    std::promise<void> goOn;
    const std::shared_future<void> wentOn = goOn.get_future().share();
    readFolders = session_test::readingHeldAfter(early, late, wentOn, {appsDir()});
    session_test::GoOn letItGoOn{goOn};
    auto session = makeSession();
    session->prefetchScan();
    ASSERT_TRUE(session_test::returnsWithoutWaitingForTheReading([&] { session->start(); }, letItGoOn));
    ASSERT_TRUE(session->startPending());
    ASSERT_TRUE(session->app(app(19)));
    IconProvider icons;
    LauncherView view(QRect(0, 0, 1200, 800), *session, icons,
                      LaunchOptions::parse(QStringList{"tessellon", "--state-dir", stateDir()}));

    // The reading is done, but the main thread has not taken it yet.
    letItGoOn();
    view.performContextAction(MenuAction::unhide, {QStringLiteral("app:") + app(19)}, {app(19)});
    ASSERT_TRUE(waitFor([&] { return !session->startPending(); }, 20000));

    QStringList expected;
    for (int i = 0; i < 12; ++i)
        expected << app(i);
    expected << QStringLiteral("[Work: %1 %2]").arg(app(12), app(13));
    for (int i = 14; i < 20; ++i)
        expected << app(i);
    EXPECT_EQ(session_test::describe(session->layout().allEntries()).toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(session_test::describe(storedLayout().allEntries()).toStdString(), expected.join(' ').toStdString());
}

} // namespace
