#include "app/launcher/launcher_view_subviews.h"
#include "app/session/launcher_session_test_support.h"

#include "folders/folder_overlay.h"
#include "folders/folder_panel_view.h"
#include "folders/folder_tiles_view.h"
#include "folders/folder_title_field.h"
#include "launcher/launcher_view.h"
#include "tiles/icon_provider.h"
#include "tiles/tile_pasteboard.h"

#include "localization/l10n.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

using session_test::SessionTest;
using namespace launcher_view_subviews;

// A launcher of 40 applications on a 4 × 3 grid (pages of 12) on a real
// session in a scratch state directory, with a folder "Work" of App25 ...
// App27 in front of page 0.
class FolderHostingTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        L10n::setForTesting(AppLanguage::en);
        for (int i = 0; i < 40; ++i)
            makeApp(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0')));
    }

    // "Remove from folder" chosen in the menu of the overlay's member `index`.
    static void removeFromFolderByMenu(FolderOverlay &overlay, int index)
    {
        overlay.menuRunner = [](QMenu &menu, const QPoint &) { menu.actions().at(1)->trigger(); };
        const QPoint at = overlay.iconRect(index).center().toPoint();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, overlay.mapToGlobal(at));
        QApplication::sendEvent(&overlay, &event);
    }

    static QString app(int i) { return id(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'))); }
    static QStringList apps(int from, int to)
    {
        QStringList ids;
        for (int i = from; i <= to; ++i)
            ids.append(app(i));
        return ids;
    }

    LauncherView &build(const QStringList &extra = {}, bool withFolder = true, const QStringList &members = apps(25, 27))
    {
        const QStringList options = QStringList{"--columns", "4", "--rows", "3"} + extra;
        session = makeSession(options);
        session->start();
        if (withFolder)
            placeFolder(QStringLiteral("Work"), members, 0, 0);
        const LaunchOptions launch =
            LaunchOptions::parse(QStringList{"tessellon", "--state-dir", stateDir()} + options);
        view = std::make_unique<LauncherView>(QRect(0, 0, 1200, 800), *session, ownIcons ? *ownIcons : icons, launch);
        QObject::connect(view.get(), &LauncherView::openAppRequested,
                         [this](const AppItem &item) { opened.append(item.stableID()); });
        return *view;
    }

    void placeFolder(const QString &name, const QStringList &members, int page, int index)
    {
        session->commit([&](LauncherLayout &layout) {
            for (const QString &member : members)
                layout.remove(QStringLiteral("app:") + member);
            layout.insert(LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("F-") + name, name, members)), page,
                          index);
            layout.normalizePages(12);
        });
    }

    std::optional<LayoutFolder> folderNamed(const LauncherLayout &layout, const QString &folderID) const
    {
        const std::optional<LayoutEntry> entry = layout.entry(QStringLiteral("folder:") + folderID);
        return entry ? entry->folder : std::nullopt;
    }

    void mouse(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void click(QWidget *target, QPointF at)
    {
        mouse(target, QEvent::MouseButtonPress, at);
        mouse(target, QEvent::MouseButtonRelease, at);
    }

    // The middle of grid tile `index`'s icon, in view coordinates.
    QPointF tileCentre(int index) const
    {
        const QRectF frame = view->grid().layouter().tileFrames().at(index);
        return view->grid().tilesHost()->mapTo(view.get(), QPointF(frame.center().x(), frame.top() + 10));
    }

    // Drags the pointer leftwards over the view's empty space below the
    // grid, and whether the pages slid under it (a turn began).
    bool dragSlidesThePage(LauncherView &v)
    {
        const double y = v.height() - 100;
        const double from = v.width() * 0.75;
        const double to = v.width() * 0.5;
        mouse(&v, QEvent::MouseButtonPress, {from, y});
        for (double x = from; x >= to; x -= 50)
            mouse(&v, QEvent::MouseMove, {x, y});
        const bool slid = v.grid().tilesHost()->x() != 0;
        mouse(&v, QEvent::MouseButtonRelease, {to, y});
        return slid;
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<LauncherSession> session;
    IconProvider icons;
    // When set, the view's icons come from here instead.
    std::unique_ptr<IconProvider> ownIcons;
    std::unique_ptr<LauncherView> view;
    QStringList opened;
};

// Opening a folder reads no icon on the main thread: members come from the
// icon provider, at once when it holds them, else a moment later from its
// worker, their placeholders showing meanwhile.
TEST_F(FolderHostingTest, MembersIconsComeFromTheProviderNeverFromTheMainThread)
{
    std::atomic<int> mainThreadReads{0};
    std::atomic<bool> opening{false};
    ownIcons = std::make_unique<IconProvider>([&](const QString &) {
        if (opening.load() && QThread::currentThread() == qApp->thread())
            ++mainThreadReads;
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        return image;
    });
    LauncherView &v = build({}, true, apps(25, 36));
    QDeadlineTimer deadline(testCeilingMs(20000));
    while (ownIcons->pendingCount() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Nothing of the folder's in memory: every member must come again.
    ownIcons->retainOnly({});

    opening = true;
    click(&v, tileCentre(0));
    opening = false;
    FolderOverlay *overlay = v.folderHost().overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->items().size(), 12);
    EXPECT_EQ(mainThreadReads.load(), 0);
    EXPECT_GT(ownIcons->pendingCount(), 0);

    const auto allArrived = [&] {
        const QList<FolderItem> &items = overlay->items();
        return std::all_of(items.cbegin(), items.cend(), [](const FolderItem &item) { return item.icon.has_value(); });
    };
    while (!allArrived() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(allArrived());
    for (const FolderItem &item : overlay->items())
        EXPECT_EQ(item.icon->pixelColor(8, 8), QColor(Qt::magenta)) << item.id.toStdString();
    const QList<FolderItem> shown = overlay->tilesCanvas()->visibleItems();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().icon.has_value());
}

TEST_F(FolderHostingTest, AClickOnTheFolderTileOpensItWithItsLineAndAMemberClickOpensTheApplication)
{
    LogCapture log;
    LauncherView &v = build();
    ASSERT_TRUE(v.grid().entries().first().isFolder());
    click(&v, tileCentre(0));
    FolderOverlay *overlay = v.folderHost().overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), v.rect());
    EXPECT_TRUE(log.contains(QStringLiteral("[folder] name=Work items=3 columns=7 rows=5 pages=1 page=0")));
    ASSERT_EQ(overlay->items().size(), 3);
    EXPECT_EQ(overlay->items().at(1).id, app(26));
    EXPECT_EQ(overlay->items().at(1).title, QStringLiteral("App26"));
    EXPECT_TRUE(overlay->items().at(1).icon.has_value());
    // It follows the launcher's size.
    v.resize(1000, 700);
    v.relayout();
    EXPECT_EQ(overlay->geometry(), v.rect());
    EXPECT_EQ(overlay->panel()->geometry().width(), 680); // 1000 less two side insets of 0.16
    // The open folder holds the paging of the grid.
    EXPECT_FALSE(dragSlidesThePage(v));

    click(overlay, overlay->iconRect(1).center());
    EXPECT_EQ(opened, QStringList{app(26)});
    EXPECT_EQ(v.folderHost().overlay(), overlay); // opening an application leaves the folder open

    // A press beside the panel closes it; paging comes back.
    click(overlay, QPointF(5, 5));
    EXPECT_EQ(v.folderHost().overlay(), nullptr);
    EXPECT_TRUE(dragSlidesThePage(v));
    settle();
}

// An application opened from the launcher hides it, and the launcher fades
// out for a moment while still on screen. A double click (a habit from the
// desktop) opens the application of its first click only: its second click
// falls on the fading launcher, where a folder's member just opened has left
// the grid's tile beneath it.
struct DoubleClickRow
{
    const char *name;
    bool inFolder;
};

class FolderDoubleClickTable : public FolderHostingTest, public testing::WithParamInterface<DoubleClickRow>
{
};

TEST_P(FolderDoubleClickTable, ADoubleClickOpensOneApplicationOnce)
{
    LauncherView &v = build();
    double now = 100;
    v.setTimeSource([&now] { return now; });
    // As the shell does: opening an application hides the launcher.
    QObject::connect(&v, &LauncherView::openAppRequested, &v, [&v] { v.animateOut({}); });
    QWidget *first = &v;
    QPointF at = tileCentre(1);
    QString expected = LauncherLayout::rawAppID(v.grid().entries().at(1).id);
    if (GetParam().inFolder) {
        v.openFolder(v.grid().entries().first());
        ASSERT_NE(v.folderHost().overlay(), nullptr);
        first = v.folderHost().overlay();
        // The first member stands over a tile of the grid.
        at = v.folderHost().overlay()->iconRect(0).center();
        expected = app(25);
        ASSERT_TRUE(v.grid().entrySeenAt(at));
    }

    click(first, at);
    ASSERT_EQ(opened, QStringList{expected});
    ASSERT_TRUE(v.presentation().isRunning()) << "the launcher fades out";
    EXPECT_EQ(v.folderHost().overlay(), nullptr);
    // The second click, on what is under the pointer now.
    mouse(&v, QEvent::MouseButtonPress, at);
    mouse(&v, QEvent::MouseButtonDblClick, at);
    mouse(&v, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(opened, QStringList{expected});
}

INSTANTIATE_TEST_SUITE_P(Folder, FolderDoubleClickTable,
                         testing::Values(DoubleClickRow{"gridTile", false}, DoubleClickRow{"folderMember", true}),
                         [](const testing::TestParamInfo<DoubleClickRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(FolderHostingTest, MembersTheSessionDoesNotKnowAreLeftOut)
{
    LogCapture log;
    LauncherView &v = build({}, true, {app(25), QStringLiteral("com.t.gone")});
    v.openFolder(v.grid().entries().first());
    EXPECT_TRUE(log.contains(QStringLiteral("[folder] name=Work items=1 columns=7 rows=5 pages=1 page=0")));
    ASSERT_NE(v.folderHost().overlay(), nullptr);
    EXPECT_EQ(v.folderHost().overlay()->items().size(), 1);
}

struct OpenOptionRow
{
    const char *name;
    QStringList options;
    bool withFolder;
    std::optional<int> initialPage;
    const char *line;
    int shownPage;
};

class FolderOpenOptionTable : public FolderHostingTest, public testing::WithParamInterface<OpenOptionRow>
{
};

TEST_P(FolderOpenOptionTable, OpensTheFirstFolderOrTheDemonstrationOnItsPage)
{
    const OpenOptionRow &row = GetParam();
    LogCapture log;
    LauncherView &v = build(row.options, row.withFolder, apps(0, 35));
    if (row.initialPage)
        v.folderHost().show(*session->layout().allEntries().first().folder, row.initialPage);
    ASSERT_NE(v.folderHost().overlay(), nullptr) << log.lines().join('\n').toStdString();
    const QString expected = QString::fromUtf8(row.line).arg(L(QStringLiteral("常用工具")));
    EXPECT_TRUE(log.contains(expected)) << log.lines().join('\n').toStdString();
    EXPECT_EQ(v.folderHost().overlay()->pageIndex(), row.shownPage);
}

INSTANTIATE_TEST_SUITE_P(
    Folder, FolderOpenOptionTable,
    testing::Values(
        OpenOptionRow{"firstFolder", {"--folder"}, true, std::nullopt,
                      "[folder] name=Work items=36 columns=7 rows=5 pages=2 page=0", 0},
        OpenOptionRow{"folderPageBeyondTheLast", {"--folder", "--folder-page", "7"}, true, std::nullopt,
                      "[folder] name=Work items=36 columns=7 rows=5 pages=2 page=1", 1},
        OpenOptionRow{"demonstrationFolder", {"--folder"}, false, std::nullopt,
                      "[folder] name=%1 items=4 columns=7 rows=5 pages=1 page=0", 0},
        OpenOptionRow{"initialPageBeforeTheOption", {"--folder-page", "0"}, true, 1,
                      "[folder] name=Work items=36 columns=7 rows=5 pages=2 page=1", 1}),
    [](const testing::TestParamInfo<OpenOptionRow> &info) { return std::string(info.param.name); });

struct RenameRow
{
    const char *name;
    const char *typed;
    // The name saved; none: the default name.
    const char *saved;
};

class FolderRenameTable : public FolderHostingTest, public testing::WithParamInterface<RenameRow>
{
};

TEST_P(FolderRenameTable, ReturnInTheTitleSavesTheNameAndClosesAndABlankNameIsTheDefault)
{
    LauncherView &v = build();
    v.openFolder(v.grid().entries().first());
    FolderOverlay *overlay = v.folderHost().overlay();
    ASSERT_NE(overlay, nullptr);
    overlay->titleField()->setText(QString::fromUtf8(GetParam().typed));
    QTest::keyClick(overlay->titleField(), Qt::Key_Return);
    EXPECT_EQ(v.folderHost().overlay(), nullptr);
    settle();

    const QString expected = GetParam().saved ? QString::fromUtf8(GetParam().saved) : LayoutFolder::defaultName();
    const std::optional<LayoutFolder> stored = folderNamed(storedLayout(), QStringLiteral("F-Work"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, expected);
    EXPECT_EQ(session->layout().entry(QStringLiteral("folder:F-Work"))->folder->name, expected);
}

INSTANTIATE_TEST_SUITE_P(Folder, FolderRenameTable,
                         testing::Values(RenameRow{"typed", "Games", "Games"}, RenameRow{"emptied", "", nullptr},
                                         RenameRow{"blanks", "   ", nullptr},
                                         // A right-to-left mark typed alone, or with spaces: the
                                         // folder's tile would show no name at all.
                                         RenameRow{"onlyADirectionMark", "\u200F", nullptr},
                                         RenameRow{"directionMarksAndSpaces", "\u200F \u200E", nullptr},
                                         // U+202E would show the rest of the name turned round.
                                         RenameRow{"aNameWithDirectionControls", "\u202EGames\u202C", "Games"}),
                         [](const testing::TestParamInfo<RenameRow> &info) { return std::string(info.param.name); });

// The launcher in a real window, active, so that the title field can hold
// the keyboard focus; hideRequested counts the hides.
class FolderRenameFocusTest : public FolderHostingTest
{
protected:
    // Opens the folder "Work" of `members`, over the results of `search` if
    // one is typed first; with `editing`, its title takes the keys.
    void openInActiveWindow(bool editing, const QStringList &members = apps(25, 27), const QString &search = {})
    {
        LauncherView &v = build({}, true, members);
        QObject::connect(&v, &LauncherView::hideRequested, [this] { ++hides; });
        v.show();
        v.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        if (!search.isEmpty())
            QTest::keyClicks(v.searchField(), search);
        ASSERT_EQ(v.grid().query(), search);
        v.openFolder(session->layout().entry(QStringLiteral("folder:F-Work")).value());
        overlay = v.folderHost().overlay();
        ASSERT_NE(overlay, nullptr);
        title = overlay->titleField();
        if (editing) {
            title->setFocus();
            ASSERT_TRUE(title->hasFocus());
        }
    }
    void escape() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }

    FolderOverlay *overlay = nullptr;
    FolderTitleField *title = nullptr;
    int hides = 0;
};

TEST_F(FolderRenameFocusTest, EscapeCancelsTheRenameThenClosesTheFolderThenHides)
{
    ASSERT_NO_FATAL_FAILURE(openInActiveWindow(true));
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Half typ"));
    escape();
    EXPECT_EQ(title->text(), QStringLiteral("Work"));
    EXPECT_EQ(view->folderHost().overlay(), overlay) << "only the rename ends";
    EXPECT_EQ(hides, 0);
    settle();
    EXPECT_EQ(session->layout().entry(QStringLiteral("folder:F-Work"))->folder->name, QStringLiteral("Work"));
    EXPECT_EQ(folderNamed(storedLayout(), QStringLiteral("F-Work"))->name, QStringLiteral("Work"));

    // One thing at a time: the folder closes, and only then the launcher hides.
    escape();
    EXPECT_EQ(view->folderHost().overlay(), nullptr);
    EXPECT_EQ(hides, 0);
    escape();
    EXPECT_EQ(hides, 1);
}

TEST_F(FolderRenameFocusTest, EscapeInTheSearchFieldClosesAnOpenFolderFirst)
{
    ASSERT_NO_FATAL_FAILURE(openInActiveWindow(false));
    view->searchField()->setFocus();
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_EQ(view->folderHost().overlay(), nullptr);
    EXPECT_EQ(hides, 0);
}

// A press on a member ends the edit: the name is saved to the layout file
// and the folder closes on it, opening nothing.
TEST_F(FolderRenameFocusTest, AClickOnAMemberWhileRenamingSavesTheNameAndClosesTheFolder)
{
    ASSERT_NO_FATAL_FAILURE(openInActiveWindow(true));
    title->end(false);
    QTest::keyClicks(title, QStringLiteral("!"));
    click(overlay, overlay->iconRect(1).center());
    EXPECT_EQ(view->folderHost().overlay(), nullptr);
    EXPECT_TRUE(opened.isEmpty());
    settle();
    const std::optional<LayoutFolder> stored = folderNamed(storedLayout(), QStringLiteral("F-Work"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Work!"));
}

// The launcher hides (its hot key, its hot corner) while the name is being
// typed: the folder closes on that name, as a press beside it would end
// the edit; only Escape cancels it.
TEST_F(FolderRenameFocusTest, ANameBeingTypedWhenTheLauncherHidesIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(openInActiveWindow(true));
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Games"));
    view->animateOut({});
    EXPECT_EQ(view->folderHost().overlay(), nullptr);
    settle();
    EXPECT_EQ(session->layout().entry(QStringLiteral("folder:F-Work"))->folder->name, QStringLiteral("Games"));
    const std::optional<LayoutFolder> stored = folderNamed(storedLayout(), QStringLiteral("F-Work"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Games"));
}

// A secondary press on a member ends the edit as any press does: the name
// is saved and the folder closes on it. The menu that press asks for is of
// a member of a folder no longer open: it shows nowhere.
TEST_F(FolderRenameFocusTest, ASecondaryPressOnAMemberWhileRenamingSavesTheNameAndShowsNoMenu)
{
    ASSERT_NO_FATAL_FAILURE(openInActiveWindow(true));
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Games"));
    int menus = 0;
    overlay->menuRunner = [&menus](QMenu &, const QPoint &) { ++menus; };
    // Through the window, as the pointer's press comes: the press, then the
    // menu it asks for.
    const QPoint at = overlay->mapTo(view.get(), overlay->iconRect(1).center().toPoint());
    QTest::mousePress(view->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    EXPECT_EQ(view->folderHost().overlay(), nullptr);
    EXPECT_EQ(menus, 0);
    settle();
    const std::optional<LayoutFolder> stored = folderNamed(storedLayout(), QStringLiteral("F-Work"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Games"));
}

// What is typed while a folder is open stays with the folder: it neither
// filters the grid out of sight under the folder nor takes the keyboard
// away from it, and the arrows still turn the folder's pages.
struct TypedInFolderRow
{
    const char *name;
    const char *search;
    Qt::Key key;
};

class FolderTypingTable : public FolderRenameFocusTest, public testing::WithParamInterface<TypedInFolderRow>
{
};

TEST_P(FolderTypingTable, KeysTypedInAnOpenFolderLeaveTheSearchAndTheFolderKeepsTheArrows)
{
    const TypedInFolderRow &row = GetParam();
    const QString search = QString::fromLatin1(row.search);
    ASSERT_NO_FATAL_FAILURE(openInActiveWindow(false, apps(0, 35), search));
    ASSERT_EQ(overlay->pageCount(), 2);
    ASSERT_TRUE(overlay->hasFocus());

    QTest::keyClick(QApplication::focusWidget(), row.key);
    EXPECT_EQ(view->grid().query(), search);
    EXPECT_EQ(view->searchField()->text(), search);
    EXPECT_TRUE(overlay->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(overlay->pageIndex(), 1);
    EXPECT_EQ(view->folderHost().overlay(), overlay);
}

INSTANTIATE_TEST_SUITE_P(Folder, FolderTypingTable,
                         testing::Values(TypedInFolderRow{"letter", "", Qt::Key_A},
                                         TypedInFolderRow{"backspaceDuringASearch", "App", Qt::Key_Backspace}),
                         [](const testing::TestParamInfo<TypedInFolderRow> &info) {
                             return std::string(info.param.name);
                         });

// Tab and Shift+Tab in an open folder go to its name, the one other part of
// it that takes the keys, never out to the launcher under it: there the
// letters would search the grid out of sight and the arrows turn its pages
// instead of the folder's.
struct FolderTabRow
{
    const char *name;
    Qt::Key key;
};

void PrintTo(const FolderTabRow &row, std::ostream *os)
{
    *os << row.name;
}

class FolderTabTable : public FolderRenameFocusTest, public testing::WithParamInterface<FolderTabRow>
{
};

TEST_P(FolderTabTable, TabGoesToTheFolderNameAndNotToTheLauncherUnderIt)
{
    ASSERT_NO_FATAL_FAILURE(openInActiveWindow(false, apps(0, 35)));
    ASSERT_EQ(overlay->pageCount(), 2);
    ASSERT_TRUE(overlay->hasFocus());
    QTest::keyClick(overlay, GetParam().key);
    QWidget *focus = QApplication::focusWidget();
    EXPECT_EQ(focus, title) << (focus ? focus->metaObject()->className() : "nothing");
    EXPECT_EQ(view->folderHost().overlay(), overlay);

    // Escape leaves the name as it was, and the folder keeps the keys.
    escape();
    ASSERT_EQ(view->folderHost().overlay(), overlay);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(view->grid().query(), QString());
    EXPECT_EQ(view->grid().currentPage(), 0);
    EXPECT_EQ(overlay->pageIndex(), 1);
    EXPECT_EQ(session->layout().entry(QStringLiteral("folder:F-Work"))->folder->name, QStringLiteral("Work"));
}

INSTANTIATE_TEST_SUITE_P(Folder, FolderTabTable,
                         testing::Values(FolderTabRow{"tab", Qt::Key_Tab}, FolderTabRow{"shiftTab", Qt::Key_Backtab}),
                         [](const testing::TestParamInfo<FolderTabRow> &info) { return std::string(info.param.name); });

TEST_F(FolderHostingTest, RemovingAMemberFromAFullPageKeepsEveryPageWithinThePageSize)
{
    LauncherView &v = build();
    ASSERT_EQ(session->layout().pages().first().size(), 12);
    v.openFolder(v.grid().entries().first());
    FolderOverlay *overlay = v.folderHost().overlay();
    ASSERT_NE(overlay, nullptr);
    removeFromFolderByMenu(*overlay, 0);
    EXPECT_EQ(v.folderHost().overlay(), nullptr);
    settle();

    for (const QList<LayoutEntry> &page : session->layout().pages())
        EXPECT_LE(page.size(), 12) << session_test::describe(session->layout().pages()).toStdString();
    // The member went to the end of the page shown and was carried to the next.
    EXPECT_EQ(session->layout().pages().at(1).first().appID, app(25));
    EXPECT_EQ(session->layout().entry(QStringLiteral("folder:F-Work"))->folder->bundleIDs, apps(26, 27));
    EXPECT_EQ(LayoutStore(stateDir()).load().entry(QStringLiteral("folder:F-Work"))->folder->bundleIDs,
              apps(26, 27));
}

// Hidden applications leave their stored pages short, while the grid cuts
// the entries it shows into full pages: the page shown is no stored page's
// number. A member taken out of a folder still goes to the end of the page
// shown, not onto another page the user is not looking at.
TEST_F(FolderHostingTest, AMemberRemovedFromAFolderGoesToTheEndOfThePageShownWhenStoredPagesAreShort)
{
    LauncherView &v = build({"--no-animation"}, false);
    // Stored in pages of 12: App00...App11 | App12...App23 | App24...App35 | App36...App39.
    session->commit([&](LauncherLayout &layout) { layout.hide(apps(1, 11) + apps(13, 23)); });
    session->commit([&](LauncherLayout &layout) {
        const std::optional<QString> folder =
            layout.merge(QStringLiteral("app:") + app(37), QStringLiteral("app:") + app(36));
        ASSERT_TRUE(folder);
        ASSERT_TRUE(layout.merge(QStringLiteral("app:") + app(38), *folder));
    });
    // Shown in pages of 12: App00 App12 App24...App33 | App34 App35 [App36 App37 App38] App39.
    v.goToPage(1);
    ASSERT_EQ(v.grid().currentPage(), 1);
    ASSERT_EQ(v.grid().entries().size(), 4);
    const LayoutEntry folder = v.grid().entries().at(2);
    ASSERT_TRUE(folder.isFolder());
    v.openFolder(folder);
    FolderOverlay *overlay = v.folderHost().overlay();
    ASSERT_NE(overlay, nullptr);
    removeFromFolderByMenu(*overlay, 1); // App37
    settle();

    const QList<QList<LayoutEntry>> shown = session->displayPages();
    ASSERT_EQ(shown.size(), 2) << session_test::describe(shown).toStdString();
    EXPECT_EQ(session_test::describe(shown.at(0)).toStdString(),
              (QStringList{app(0), app(12)} + apps(24, 33)).join(' ').toStdString());
    EXPECT_EQ(session_test::describe(shown.at(1)).toStdString(),
              QStringLiteral("%1 %2 [%3: %4 %5] %6 %7")
                  .arg(app(34), app(35), folder.folder->name, app(36), app(38), app(39), app(37))
                  .toStdString());
}

TEST_F(FolderHostingTest, AMemberDroppedOnTheGridLandsInTheSlotUnderThePointerOneTurnLater)
{
    LauncherView &v = build();
    v.openFolder(v.grid().entries().first());
    ASSERT_NE(v.folderHost().overlay(), nullptr);
    // The left half of tile 3: the member goes before it.
    const QRectF frame = v.grid().layouter().tileFrames().at(3);
    const QPointF point =
        v.grid().tilesHost()->mapTo(&v, QPointF(frame.left() + frame.width() * 0.25, frame.center().y()));
    v.folderHost().dropFromFolder(app(26), point);
    EXPECT_NE(v.folderHost().overlay(), nullptr); // committed later, not under the drop
    settle();
    EXPECT_EQ(v.folderHost().overlay(), nullptr);
    EXPECT_EQ(session->layout().pages().first().at(3).appID, app(26));
    EXPECT_EQ(session->layout().entry(QStringLiteral("folder:F-Work"))->folder->bundleIDs,
              (QStringList{app(25), app(27)}));
    for (const QList<LayoutEntry> &page : session->layout().pages())
        EXPECT_LE(page.size(), 12);
}

// Past the last tile of a full page the marker stands on that tile's slot:
// the member lands there, on the page shown, not first on the next page.
TEST_F(FolderHostingTest, AMemberDroppedPastTheLastTileOfAFullPageLandsInItsLastSlot)
{
    LauncherView &v = build({"--no-animation"});
    ASSERT_EQ(v.grid().entries().size(), 12);
    v.openFolder(v.grid().entries().first());
    ASSERT_NE(v.folderHost().overlay(), nullptr);
    const QRectF last = v.grid().layouter().tileFrames().at(11);
    const QPointF pastIt = v.grid().tilesHost()->mapTo(&v, QPointF(last.right() - 10, last.center().y()));
    emit v.folderHost().overlay()->dragMovedOut(pastIt);
    const QRect marker = dropMarker(v)->geometry();
    EXPECT_NEAR(marker.center().x(), v.grid().tilesHost()->mapTo(&v, last.center()).x(), 2.0);

    v.folderHost().dropFromFolder(app(26), pastIt);
    settle();
    const QList<QList<LayoutEntry>> shown = session->displayPages();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.at(0).at(11).appID, app(26)) << session_test::describe(shown).toStdString();
    EXPECT_EQ(shown.at(1).first().appID, app(10)) << "the last tile moved on to make room";
}

TEST_F(FolderHostingTest, AMemberDraggedOverTheGridShowsTheMarkerWhereItWillLand)
{
    LauncherView &v = build();
    v.openFolder(v.grid().entries().first());
    FolderOverlay *overlay = v.folderHost().overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(dropMarker(v), nullptr);
    EXPECT_TRUE(dropMarker(v)->isHidden());
    const QRectF frame = v.grid().layouter().tileFrames().at(3);
    const QPointF point =
        v.grid().tilesHost()->mapTo(&v, QPointF(frame.left() + frame.width() * 0.25, frame.center().y()));
    emit overlay->dragMovedOut(point);
    ASSERT_FALSE(dropMarker(v)->isHidden());
    // Over slot 3, the one the drop below fills.
    const QRect marker = dropMarker(v)->geometry();
    const QRectF slot = v.grid().layouter().tileFrames().at(3);
    const QPointF slotCentre = v.grid().tilesHost()->mapTo(&v, slot.center());
    EXPECT_NEAR(marker.center().x(), slotCentre.x(), 2.0);

    // The row makes room as for a tile dragged in from elsewhere: every tile
    // of the row from the slot on moves right by half a cell.
    const double half = v.grid().layouter().geometry().cellSize.width() * 0.5;
    for (int k = 0; k < v.grid().tiles().size(); ++k)
        EXPECT_EQ(v.rowReflow().target(k), k == 3 ? half : 0) << "tile " << k;
    emit overlay->dragMovedOut(
        v.grid().tilesHost()->mapTo(&v, QPointF(v.grid().layouter().tileFrames().at(1).left() + 3,
                                                v.grid().layouter().tileFrames().at(1).center().y())));
    for (int k = 0; k < v.grid().tiles().size(); ++k)
        EXPECT_EQ(v.rowReflow().target(k), k >= 1 && k <= 3 ? half : 0) << "tile " << k;

    v.folderHost().dropFromFolder(app(26), point);
    for (int k = 0; k < v.grid().tiles().size(); ++k)
        EXPECT_EQ(v.rowReflow().target(k), 0) << "tile " << k;
    settle();
    EXPECT_EQ(session->layout().pages().first().at(3).appID, app(26));
    EXPECT_TRUE(dropMarker(v)->isHidden());
}

TEST_F(FolderHostingTest, TheMarkerGoesWhenAMemberDraggedOutIsDroppedNowhere)
{
    LauncherView &v = build();
    v.openFolder(v.grid().entries().first());
    FolderOverlay *overlay = v.folderHost().overlay();
    ASSERT_NE(overlay, nullptr);
    const std::unique_ptr<QMimeData> data = TilePasteboard::makeMimeData(QStringLiteral("app:") + app(26));
    // A corner of the screen, far from the centred panel: out over the grid.
    const QPointF out(20, 20);
    QDragEnterEvent enter(out.toPoint(), TilePasteboard::offeredActions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &enter);
    QDragMoveEvent move(out.toPoint(), TilePasteboard::offeredActions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &move);
    ASSERT_FALSE(dropMarker(v)->isHidden());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(overlay, &leave);
    EXPECT_TRUE(dropMarker(v)->isHidden());
    for (int k = 0; k < v.grid().tiles().size(); ++k)
        EXPECT_EQ(v.rowReflow().target(k), 0) << "tile " << k;
}

// The launcher hides (its hot key, its hot corner) while a member dragged
// out of the folder is over the grid: the folder closes with it, and once
// the drag ends no marker or opened row is left on the grid.
TEST_F(FolderHostingTest, AMemberDragOutEndedByAHideLeavesNoMarkerBehind)
{
    LauncherView &v = build({"--no-animation"});
    v.openFolder(v.grid().entries().first());
    QPointer<FolderOverlay> overlay = v.folderHost().overlay();
    ASSERT_NE(overlay, nullptr);
    bool markerShown = false;
    overlay->dragRunner = [&](QDrag &drag, Qt::DropActions, Qt::DropAction) {
        const QRectF frame = v.grid().layouter().tileFrames().at(3);
        const QPoint over = v.grid().tilesHost()->mapTo(&v, QPointF(frame.left() + 3, frame.center().y())).toPoint();
        QDragEnterEvent enter(over, TilePasteboard::offeredActions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &enter);
        QDragMoveEvent move(over, TilePasteboard::offeredActions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &move);
        markerShown = !dropMarker(v)->isHidden();
        v.animateOut({});
        return Qt::IgnoreAction;
    };
    const QPointF start = overlay->iconRect(1).center();
    mouse(overlay, QEvent::MouseButtonPress, start);
    mouse(overlay, QEvent::MouseMove, start + QPointF(20, 0));
    ASSERT_TRUE(markerShown);
    EXPECT_EQ(v.folderHost().overlay(), nullptr);
    settle();
    EXPECT_TRUE(overlay.isNull());

    v.animateIn();
    EXPECT_TRUE(dropMarker(v)->isHidden());
    for (int k = 0; k < v.grid().tiles().size(); ++k)
        EXPECT_EQ(v.rowReflow().target(k), 0) << "tile " << k;
    EXPECT_EQ(session->layout().entry(QStringLiteral("folder:F-Work"))->folder->bundleIDs, apps(25, 27));
}

// A member dropped on the grid goes before the entry shown at the slot it was
// dropped on: counted from the first entry in scroll mode, from the first of
// the page shown otherwise (a results page during a search). It lands on the
// page that entry is stored on; the pages keep the breaks the user gave them,
// and only a page that overflows hands its last entry on to the next.
struct MemberDropRow
{
    const char *name;
    QStringList options;
    QString search;
    QList<int> cut; // the user's pages before the drop, by size
    int page;
    int slot;
    int landed; // the member's place among all entries
    QList<int> sizesAfter;
};

class FolderMemberDropTable : public FolderHostingTest, public ::testing::WithParamInterface<MemberDropRow>
{
};

TEST_P(FolderMemberDropTable, AMemberLandsAtTheSlotAndThePagesKeepTheirBreaks)
{
    const MemberDropRow &row = GetParam();
    LauncherView &v = build(row.options);
    session->commit([&](LauncherLayout &layout) {
        const QList<LayoutEntry> all = layout.allEntries();
        QList<LauncherLayout::Page> pages;
        qsizetype next = 0;
        for (int size : row.cut) {
            pages.append(all.mid(next, size));
            next += size;
        }
        ASSERT_EQ(next, all.size());
        layout = LauncherLayout(pages, layout.hiddenIDs, layout.nameOverrides, layout.customSources);
    });
    v.openFolder(session->layout().entry(QStringLiteral("folder:F-Work")).value());
    ASSERT_NE(v.folderHost().overlay(), nullptr);
    if (!row.search.isEmpty()) {
        // Typed into the search field.
        v.searchField()->setText(row.search);
        emit v.searchField()->textEdited(row.search);
    }
    for (int i = 0; i < row.page; ++i)
        v.goToPage(v.grid().currentPage() + 1);
    ASSERT_EQ(v.grid().currentPage(), row.page);
    QStringList expected;
    for (const LayoutEntry &entry : session->layout().allEntries())
        expected.append(entry.id);
    expected.insert(row.landed, QStringLiteral("app:") + app(26));

    const QRectF frame = v.grid().layouter().tileFrames().at(row.slot);
    const QPointF point = v.grid().tilesHost()->mapTo(&v, QPointF(frame.left() + 2, frame.top() + 4));
    ASSERT_EQ(v.folderHost().overlay(), v.folderHost().overlay());
    v.folderHost().dropFromFolder(app(26), point);
    settle();

    EXPECT_EQ(v.folderHost().overlay(), nullptr);
    const LauncherLayout &after = session->layout();
    QStringList ids;
    for (const LayoutEntry &entry : after.allEntries())
        ids.append(entry.id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(after.entry(QStringLiteral("folder:F-Work"))->folder->bundleIDs, (QStringList{app(25), app(27)}));
    QList<int> sizes;
    for (const LauncherLayout::Page &page : after.pages())
        sizes.append(int(page.size()));
    EXPECT_EQ(sizes, row.sizesAfter);
}

// 37 applications and the folder: 38 entries, in pages of 12 on screen.
INSTANTIATE_TEST_SUITE_P(
    Folder, FolderMemberDropTable,
    ::testing::Values(
        // Scroll mode: the second row's first slot is the fifth entry of all.
        MemberDropRow{"ScrollMode", {"--scroll"}, {}, {5, 5, 5, 5, 5, 5, 5, 3}, 0, 4, 4, {6, 5, 5, 5, 5, 5, 5, 3}},
        // A search: slot 2 of the second results page is 12 + 2 in the order of all entries.
        MemberDropRow{"Search",
                      {"--no-animation"},
                      QStringLiteral("App"),
                      {5, 5, 5, 5, 5, 5, 5, 3},
                      1,
                      2,
                      14,
                      {5, 5, 6, 5, 5, 5, 5, 3}},
        // A full page of the user's takes the member and hands its last entry on.
        MemberDropRow{"PagedOnAFullPage",
                      {"--no-animation"},
                      {},
                      {5, 12, 5, 5, 5, 5, 1},
                      1,
                      2,
                      14,
                      {5, 12, 6, 5, 5, 5, 1}}),
    [](const ::testing::TestParamInfo<MemberDropRow> &info) { return std::string(info.param.name); });

TEST_F(FolderHostingTest, OpeningASecondFolderReplacesTheFirst)
{
    LauncherView &v = build();
    placeFolder(QStringLiteral("Play"), apps(30, 31), 0, 1);
    v.openFolder(session->layout().entry(QStringLiteral("folder:F-Work")).value());
    const QPointer<FolderOverlay> first = v.folderHost().overlay();
    ASSERT_TRUE(first);
    v.openFolder(session->layout().entry(QStringLiteral("folder:F-Play")).value());
    ASSERT_NE(v.folderHost().overlay(), nullptr);
    EXPECT_NE(v.folderHost().overlay(), first.data());
    EXPECT_EQ(v.folderHost().overlay()->folder().name, QStringLiteral("Play"));
    EXPECT_TRUE(!first || !first->isVisible());
    settle();
    EXPECT_TRUE(first.isNull());
    // A late report of the first overlay changes nothing.
    EXPECT_NE(v.folderHost().overlay(), nullptr);
}

// The folder's members change under it while it is open: a rescan (the
// refresh a show starts, "Rescan apps") finds applications gone, or the
// settings window hides one. The open folder shows what the folder holds
// now, each member still opening on a click, and closes once the folder is
// no more.
struct ChangeUnderFolderRow
{
    const char *name;
    QList<int> uninstalled;
    QList<int> hidden;
    QList<int> shown; // none: the folder closed
};

void PrintTo(const ChangeUnderFolderRow &row, std::ostream *os)
{
    *os << row.name;
}

class FolderChangedUnderItTable : public FolderHostingTest, public testing::WithParamInterface<ChangeUnderFolderRow>
{
};

TEST_P(FolderChangedUnderItTable, TheOpenFolderShowsWhatTheFolderHoldsNow)
{
    const ChangeUnderFolderRow &row = GetParam();
    LauncherView &v = build({"--no-animation"});
    v.openFolder(v.grid().entries().first());
    ASSERT_NE(v.folderHost().overlay(), nullptr);

    for (const int gone : row.uninstalled)
        ASSERT_TRUE(QDir(session->app(app(gone))->path).removeRecursively());
    if (!row.uninstalled.isEmpty())
        session->rescan();
    for (const int hidden : row.hidden)
        session->commit([&](LauncherLayout &layout) { layout.hide({app(hidden)}); });
    settle();

    FolderOverlay *overlay = v.folderHost().overlay();
    if (row.shown.isEmpty()) {
        EXPECT_EQ(overlay, nullptr);
        return;
    }
    ASSERT_NE(overlay, nullptr);
    QStringList shown;
    for (const FolderItem &item : overlay->items())
        shown.append(item.id);
    QStringList expected;
    for (const int member : row.shown)
        expected.append(app(member));
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(overlay->tileFrames().size(), expected.size());
    click(overlay, overlay->iconRect(int(expected.size()) - 1).center());
    EXPECT_EQ(opened, QStringList{expected.last()});
}

INSTANTIATE_TEST_SUITE_P(
    Folder, FolderChangedUnderItTable,
    testing::Values(ChangeUnderFolderRow{"aMemberUninstalled", {26}, {}, {25, 27}},
                    ChangeUnderFolderRow{"aMemberHidden", {}, {26}, {25, 27}},
                    ChangeUnderFolderRow{"anApplicationElsewhereUninstalled", {3}, {}, {25, 26, 27}},
                    ChangeUnderFolderRow{"allButOneUninstalled", {25, 27}, {}, {}},
                    ChangeUnderFolderRow{"allButOneHidden", {}, {26, 27}, {}}),
    [](const testing::TestParamInfo<ChangeUnderFolderRow> &info) { return std::string(info.param.name); });

struct HideRow
{
    const char *name;
    bool animated;
};

class FolderAcrossHideTable : public FolderHostingTest, public testing::WithParamInterface<HideRow>
{
};

// The launcher comes back on its grid, with the keyboard in its search field:
// a folder left open over it would take no arrow key (they would turn the
// grid's pages under it) and show members read before the launcher went.
TEST_P(FolderAcrossHideTable, AFolderOpenWhenTheLauncherHidesIsClosedWhenItComesBack)
{
    LauncherView &v = build(GetParam().animated ? QStringList{} : QStringList{"--no-animation"});
    double now = 100;
    v.setTimeSource([&now] { return now; });
    v.openFolder(v.grid().entries().first());
    ASSERT_NE(v.folderHost().overlay(), nullptr);

    int hidden = 0;
    v.animateOut([&hidden] { ++hidden; });
    now += 1;
    if (v.presentation().isRunning())
        v.presentation().tick();
    ASSERT_EQ(hidden, 1);
    v.animateIn();
    now += 1;
    if (v.presentation().isRunning())
        v.presentation().tick();
    settle();

    EXPECT_EQ(v.folderHost().overlay(), nullptr);
    EXPECT_TRUE(v.findChildren<FolderOverlay *>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Folder, FolderAcrossHideTable,
                         testing::Values(HideRow{"animated", true}, HideRow{"withoutAnimation", false}),
                         [](const testing::TestParamInfo<HideRow> &info) { return std::string(info.param.name); });

// The folder closes while the menu of one of its members is open: the
// launcher hides (its hot key and hot corner are heard through the menu's
// grab), or a rescan or a hide elsewhere leaves the folder with one member.
// The menu goes with the folder, choosing nothing, and the launcher's grid
// is as it was.
enum class FolderGoes {
    launcherHides,
    folderClosed,
    membersHidden,
};

struct FolderGoneUnderMenuRow
{
    const char *name;
    FolderGoes goes;
};

void PrintTo(const FolderGoneUnderMenuRow &row, std::ostream *os)
{
    *os << row.name;
}

class FolderGoneUnderMenuTable : public FolderHostingTest, public testing::WithParamInterface<FolderGoneUnderMenuRow>
{
protected:
    void closeFolder(LauncherView &v)
    {
        switch (GetParam().goes) {
        case FolderGoes::launcherHides: v.animateOut({}); return;
        case FolderGoes::folderClosed: v.closeFolder(); return;
        case FolderGoes::membersHidden:
            session->commit([](LauncherLayout &layout) { layout.hide({app(26), app(27)}); });
            return;
        }
    }
};

TEST_P(FolderGoneUnderMenuTable, TheMenuOfAMemberGoesWithItsFolder)
{
    LauncherView &v = build({"--no-animation"});
    v.openFolder(v.grid().entries().first());
    FolderOverlay *overlay = v.folderHost().overlay();
    ASSERT_NE(overlay, nullptr);

    QPointer<QMenu> menuShown;
    bool outlivedItsFolder = false;
    overlay->menuRunner = [&](QMenu &menu, const QPoint &at) {
        menuShown = &menu;
        QTimer::singleShot(0, &v, [&] {
            closeFolder(v);
            // A turn later the menu must be gone; one still open is closed
            // here, so that the test ends either way.
            QTimer::singleShot(0, &v, [&] {
                if (menuShown && menuShown->isVisible()) {
                    outlivedItsFolder = true;
                    menuShown->close();
                }
            });
        });
        menu.exec(at);
    };
    const QPoint at = overlay->iconRect(1).center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, overlay->mapToGlobal(at));
    QApplication::sendEvent(overlay, &event);
    settle();

    EXPECT_FALSE(outlivedItsFolder);
    EXPECT_TRUE(menuShown.isNull());
    EXPECT_EQ(v.folderHost().overlay(), nullptr);
    EXPECT_TRUE(v.findChildren<FolderOverlay *>().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Folder, FolderGoneUnderMenuTable,
                         testing::Values(FolderGoneUnderMenuRow{"launcherHides", FolderGoes::launcherHides},
                                         FolderGoneUnderMenuRow{"folderClosed", FolderGoes::folderClosed},
                                         FolderGoneUnderMenuRow{"membersHidden", FolderGoes::membersHidden}),
                         [](const testing::TestParamInfo<FolderGoneUnderMenuRow> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
