#include "folders/folder_dots_view.h"
#include "folders/folder_overlay.h"
#include "tiles/drag_image.h"
#include "folders/folder_panel_view.h"
#include "folders/folder_tiles_view.h"
#include "folders/folder_title_field.h"
#include "tiles/tile_pasteboard.h"

#include "app/foreign_drop_target.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <ostream>
#include <string>

namespace {

// The keys that reach a widget, as its parents would see them.
class KeyRecorder : public QObject
{
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        return false;
    }
};

QList<FolderItem> members(int count, const std::optional<QImage> &icon = std::nullopt)
{
    QList<FolderItem> items;
    for (int i = 0; i < count; ++i)
        items.append(FolderItem{QStringLiteral("m%1").arg(i), QStringLiteral("Member %1").arg(i), icon});
    return items;
}

// An open folder in a window of its own, as the launcher shows it: the
// overlay inside a parent (offset, so that parent coordinates differ), with
// every callback recorded.
class FolderOverlayTest : public testing::Test
{
protected:
    void open(int count, int initialPage = 0)
    {
        window = std::make_unique<QWidget>();
        window->resize(1460, 930);
        window->setAttribute(Qt::WA_TranslucentBackground, translucentWindow);
        overlay = new FolderOverlay(QRect(10, 20, 1440, 900), LayoutFolder(QStringLiteral("F"), folderName,
                                                                          {}),
                                    members(count, memberIcon), initialPage, window.get());
        QObject::connect(overlay, &FolderOverlay::closeRequested, overlay, [this] { ++closes; });
        QObject::connect(overlay, &FolderOverlay::openRequested, overlay,
                         [this](const QString &id) { events.append(QStringLiteral("open:") + id); });
        QObject::connect(overlay, &FolderOverlay::removeRequested, overlay,
                         [this](const QString &id) { events.append(QStringLiteral("remove:") + id); });
        QObject::connect(overlay, &FolderOverlay::renameRequested, overlay,
                         [this](const QString &name) { events.append(QStringLiteral("rename:%1").arg(name)); });
        QObject::connect(overlay, &FolderOverlay::draggedOut, overlay, [this](const QString &id, const QPointF &point) {
            events.append(QStringLiteral("dragOut:%1@%2,%3").arg(id).arg(point.x()).arg(point.y()));
        });
        QObject::connect(overlay, &FolderOverlay::dragMovedOut, overlay,
                         [this](const QPointF &point) { moves.append(point); });
        overlay->dragRunner = [this](QDrag &drag, Qt::DropActions, Qt::DropAction) {
            ++drags;
            dragged = TilePasteboard::entryID(drag.mimeData()).value_or(QString());
            draggedURL = TilePasteboard::fileURL(drag.mimeData()).has_value();
            dragPixmap = drag.pixmap().toImage();
            return Qt::IgnoreAction;
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The centre of a member's icon on the page that shows, in overlay coordinates.
    QPoint iconCentre(int cell) const { return overlay->iconRect(cell).center().toPoint(); }

    void moveTo(const QPoint &point)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), overlay->mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &move);
    }

    void wheel(int angleY, ulong timestampMs)
    {
        const QPointF at = overlay->rect().center();
        QWheelEvent event(at, overlay->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        event.setTimestamp(timestampMs);
        QApplication::sendEvent(overlay, &event);
    }

    // Drag events straight to the overlay, as the drag manager delivers them
    // to the widget under the pointer.
    void deliver(QEvent &event)
    {
        QObject *target = overlay;
        target->event(&event);
    }

    std::unique_ptr<QMimeData> tile(const QString &id)
    {
        return TilePasteboard::makeMimeData(QStringLiteral("app:") + id);
    }

    void dragMove(const QMimeData &data, const QPoint &point, bool enter = false)
    {
        if (enter) {
            QDragEnterEvent event(point, TilePasteboard::offeredActions, &data, Qt::LeftButton, Qt::NoModifier);
            deliver(event);
        } else {
            QDragMoveEvent event(point, TilePasteboard::offeredActions, &data, Qt::LeftButton, Qt::NoModifier);
            deliver(event);
        }
    }

    bool drop(const QMimeData &data, const QPoint &point)
    {
        QDropEvent event(QPointF(point), TilePasteboard::offeredActions, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(event);
        return event.isAccepted();
    }

    // A folder of `count` members in the active window, its title being edited.
    void editTitle(int count)
    {
        ASSERT_NO_FATAL_FAILURE(open(count));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        title = overlay->titleField();
        EXPECT_FALSE(title->hasFocus()) << "the title is not edited until clicked";
        title->setFocus();
        ASSERT_TRUE(title->hasFocus());
    }

    std::unique_ptr<QWidget> window;
    QPointer<FolderOverlay> overlay;
    FolderTitleField *title = nullptr;
    int closes = 0;
    int drags = 0;
    QString dragged;
    bool draggedURL = false;
    QImage dragPixmap;
    // Set before open(): every member's icon, and whether the window is
    // translucent (as the launcher's is when the desktop composites).
    std::optional<QImage> memberIcon;
    bool translucentWindow = false;
    QString folderName = QStringLiteral("Work");
    QStringList events;
    QList<QPointF> moves;
};

// --- Opening and closing ---------------------------------------------------------------------

TEST_F(FolderOverlayTest, AClickOnAMemberOpensItAndAClickBesideItsIconOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(open(12));
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, iconCentre(8));
    EXPECT_EQ(events, QStringList{QStringLiteral("open:m8")});

    // Inside the cell, three points right of the icon: outside the hit rectangle.
    const QRectF icon = overlay->iconRect(2);
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(int(icon.right()) + 4, int(icon.center().y())));
    EXPECT_EQ(events.size(), 1);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(overlay->isVisible());
}

TEST_F(FolderOverlayTest, APressOutsideThePanelClosesOnceAndTheOverlayOutlivesItsOwnHandler)
{
    ASSERT_NO_FATAL_FAILURE(open(3));
    // The launcher closes the folder from inside the press.
    QObject::connect(overlay, &FolderOverlay::closeRequested, overlay, [this] { overlay->dispose(); });
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(overlay);
}

TEST_F(FolderOverlayTest, MovingFourPointsStillOpensAndMovingFartherDragsTheMember)
{
    ASSERT_NO_FATAL_FAILURE(open(5));
    const QPoint start = iconCentre(1);
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, start);
    moveTo(start + QPoint(4, 0));
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, start + QPoint(4, 0));
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(events, QStringList{QStringLiteral("open:m1")});

    events.clear();
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, start);
    moveTo(start + QPoint(4, 1));
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, start + QPoint(4, 1));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(dragged, QStringLiteral("app:m1"));
    // No file URL provider: the drag carries only the tile.
    EXPECT_FALSE(draggedURL);
    EXPECT_TRUE(events.isEmpty());
}

// The picture under the pointer is the grid's drag image. Without a
// compositing manager (the launcher's window then opaque) the drag window
// shows every pixel that is not fully clear over white: so the picture holds
// only clear and opaque pixels, the icon and no white square around it.
TEST_F(FolderOverlayTest, TheDraggedMembersPictureIsTheGridsAndNeverAWhiteSquare)
{
    QImage red(64, 64, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(220, 30, 40));
    memberIcon = red;
    for (const bool compositing : {false, true}) {
        SCOPED_TRACE(compositing ? "compositing" : "no compositing");
        translucentWindow = compositing;
        ASSERT_NO_FATAL_FAILURE(open(3));
        const QPoint start = iconCentre(1);
        QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, start);
        moveTo(start + QPoint(20, 0));
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, start + QPoint(20, 0));
        ASSERT_FALSE(dragPixmap.isNull());

        const QImage grid = DragImage::render(DragImage::Content{DragImage::Kind::application, red},
                                              overlay->tileIconSide(), overlay->devicePixelRatioF());
        EXPECT_EQ(dragPixmap, DragImage::forDragWindow(grid, compositing));
        int translucent = 0;
        for (int y = 0; y < dragPixmap.height(); ++y)
            for (int x = 0; x < dragPixmap.width(); ++x)
                translucent += qAlpha(dragPixmap.pixel(x, y)) % 255 != 0;
        if (compositing)
            EXPECT_GT(translucent, 0) << "the shadow, blended by the compositor";
        else
            EXPECT_EQ(translucent, 0);
        EXPECT_EQ(qAlpha(dragPixmap.pixel(0, 0)), 0);
        const QColor middle = dragPixmap.pixelColor(dragPixmap.rect().center());
        EXPECT_GT(middle.red(), 180);
        EXPECT_LT(middle.green(), 60);
        window.reset();
    }
}

// --- Pages -----------------------------------------------------------------------------------------

TEST_F(FolderOverlayTest, ArrowsWheelAndDotsTurnPagesWithinTheFolder)
{
    ASSERT_NO_FATAL_FAILURE(open(80)); // three pages
    ASSERT_EQ(overlay->pageCount(), 3);
    EXPECT_TRUE(overlay->dots()->isVisible());

    QTest::keyClick(overlay, Qt::Key_Left);
    EXPECT_EQ(overlay->pageIndex(), 0);
    QTest::keyClick(overlay, Qt::Key_Right);
    EXPECT_EQ(overlay->pageIndex(), 1);
    QTest::keyClick(overlay, Qt::Key_Right);
    QTest::keyClick(overlay, Qt::Key_Right);
    EXPECT_EQ(overlay->pageIndex(), 2);
    EXPECT_EQ(overlay->tileFrames().size(), 10);
    EXPECT_EQ(overlay->tilesCanvas()->page(), 2);
    EXPECT_EQ(overlay->dots()->current(), 2);

    // A click on the last member of the last page opens member 79.
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, iconCentre(9));
    EXPECT_EQ(events, QStringList{QStringLiteral("open:m79")});

    // Wheel notches: up turns back, one page per notch outside the cooldown.
    wheel(120, 1000);
    EXPECT_EQ(overlay->pageIndex(), 1);
    wheel(120, 2000);
    EXPECT_EQ(overlay->pageIndex(), 0);
    wheel(-120, 3000);
    EXPECT_EQ(overlay->pageIndex(), 1);

    // A click on the dots strip right of the last dot selects the last page.
    FolderDotsView *dots = overlay->dots();
    QTest::mouseClick(dots, Qt::LeftButton, Qt::NoModifier, QPoint(dots->width() - 2, dots->height() / 2));
    EXPECT_EQ(overlay->pageIndex(), 2);
}

TEST_F(FolderOverlayTest, LockedPagingAndOnePageFoldersIgnoreTheWheelAndShowNoDots)
{
    ASSERT_NO_FATAL_FAILURE(open(40, 9));
    EXPECT_EQ(overlay->pageIndex(), 1);
    overlay->locksPaging = true;
    wheel(120, 1000);
    EXPECT_EQ(overlay->pageIndex(), 1);

    ASSERT_NO_FATAL_FAILURE(open(4));
    EXPECT_FALSE(overlay->dots()->isVisible());
    wheel(-120, 1000);
    EXPECT_EQ(overlay->pageIndex(), 0);
}

// One scroll event of a trackpad or wheel, as Qt delivers it.
struct Scroll
{
    QPoint pixels;
    QPoint angle;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    ulong timestampMs = 0;
};

struct FolderWheelCase
{
    const char *name;
    QList<Scroll> scrolls;
    int page;

    friend void PrintTo(const FolderWheelCase &row, std::ostream *out) { *out << row.name; }
};

class FolderWheelTest : public FolderOverlayTest, public testing::WithParamInterface<FolderWheelCase>
{
};

// The folder's pages turn through the grid's page turner with the folder's
// own wheel tuning (a precise threshold of 40 points where the grid's is 55),
// one page at a time and without the grid's interactive drag.
TEST_P(FolderWheelTest, TurnsWithTheFoldersOwnWheelTuning)
{
    ASSERT_NO_FATAL_FAILURE(open(80)); // three pages
    for (const Scroll &scroll : GetParam().scrolls) {
        const QPointF at = overlay->rect().center();
        QWheelEvent event(at, overlay->mapToGlobal(at), scroll.pixels, scroll.angle, Qt::NoButton,
                          Qt::NoModifier, scroll.phase, false);
        event.setTimestamp(scroll.timestampMs);
        QApplication::sendEvent(overlay, &event);
        EXPECT_TRUE(event.isAccepted()) << "the grid below never pages";
    }
    EXPECT_EQ(overlay->pageIndex(), GetParam().page);
    EXPECT_EQ(overlay->tilesCanvas()->page(), GetParam().page);
    EXPECT_EQ(overlay->dots()->current(), GetParam().page);
    EXPECT_FALSE(overlay->pages().turner().isTurning());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderWheelTest,
    testing::Values(
        // Past the folder's threshold, short of the grid's.
        FolderWheelCase{"APreciseSwipeOf45PointsTurns", {{QPoint(0, -45), QPoint(), Qt::NoScrollPhase, 1000}}, 1},
        FolderWheelCase{"APreciseSwipeOf35PointsDoesNot", {{QPoint(0, -35), QPoint(), Qt::NoScrollPhase, 1000}}, 0},
        // An X11 touchpad: angles finer than a notch, 8 to a point.
        FolderWheelCase{"FineAnglesCountAsPoints", {{QPoint(), QPoint(0, -45 * 8 + 4), Qt::NoScrollPhase, 1000}}, 1},
        // The grid would hold the notch back for 1.2 s after precise input.
        FolderWheelCase{"ANotchHalfASecondAfterASwipeTurnsAgain",
                        {{QPoint(0, -45), QPoint(), Qt::NoScrollPhase, 1000},
                         {QPoint(), QPoint(0, -120), Qt::NoScrollPhase, 1500}},
                        2},
        // One phased gesture turns one page; its momentum turns none.
        FolderWheelCase{"AGestureAndItsMomentumTurnOnePage",
                        {{QPoint(0, -25), QPoint(), Qt::ScrollBegin, 1000},
                         {QPoint(0, -25), QPoint(), Qt::ScrollUpdate, 1016},
                         {QPoint(0, -90), QPoint(), Qt::ScrollUpdate, 1032},
                         {QPoint(), QPoint(), Qt::ScrollEnd, 1048},
                         {QPoint(0, -60), QPoint(), Qt::ScrollMomentum, 1064},
                         {QPoint(0, -60), QPoint(), Qt::ScrollMomentum, 1080},
                         {QPoint(), QPoint(), Qt::ScrollEnd, 1096}},
                        1},
        FolderWheelCase{"NotchesStopAtTheLastPage",
                        {{QPoint(), QPoint(0, -120), Qt::NoScrollPhase, 1000},
                         {QPoint(), QPoint(0, -120), Qt::NoScrollPhase, 2000},
                         {QPoint(), QPoint(0, -120), Qt::NoScrollPhase, 3000}},
                        2}),
    [](const testing::TestParamInfo<FolderWheelCase> &info) { return std::string(info.param.name); });

// A member drags at the folder's own distance, nearer than a grid tile's.
TEST_F(FolderOverlayTest, AMemberDragsPastTheFoldersThresholdWhereAGridTileWouldNot)
{
    ASSERT_NO_FATAL_FAILURE(open(5));
    ASSERT_LT(DragThreshold::folder + 1, DragThreshold::grid);
    const QPoint start = iconCentre(2);
    const QPoint atThreshold = start + QPoint(int(DragThreshold::folder), 0);
    const QPoint past = start + QPoint(int(DragThreshold::folder) + 1, 0);

    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, start);
    moveTo(atThreshold);
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, atThreshold);
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(events, QStringList{QStringLiteral("open:m2")});

    events.clear();
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, start);
    moveTo(past);
    moveTo(past + QPoint(20, 0));
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, past + QPoint(20, 0));
    EXPECT_EQ(drags, 1) << "one drag a press";
    EXPECT_EQ(dragged, QStringLiteral("app:m2"));
    EXPECT_TRUE(events.isEmpty()) << "a dragged member is not opened";
}

// --- Renaming ----------------------------------------------------------------------------------------

TEST_F(FolderOverlayTest, ReturnInTheTitleReportsTheNewName)
{
    ASSERT_NO_FATAL_FAILURE(editTitle(3));
    EXPECT_EQ(title->text(), QStringLiteral("Work"));
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Games"));
    QTest::keyClick(title, Qt::Key_Return);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first(), QStringLiteral("rename:Games"));
}

// The Return that ends the rename is the title's: the launcher around the
// folder never sees it (there it would open the first tile of the page).
TEST_F(FolderOverlayTest, TheReturnThatEndsARenameGoesNoFurther)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        ASSERT_NO_FATAL_FAILURE(editTitle(3));
        KeyRecorder recorder;
        window->installEventFilter(&recorder);
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Games"));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(title, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(events, QStringList{QStringLiteral("rename:Games")});
        EXPECT_TRUE(recorder.keys.isEmpty());
        events.clear();
    }
}

// The press reports the name before it acts; the launcher closes the folder
// on the rename, so that in the launcher the press then acts on nothing.
TEST_F(FolderOverlayTest, AClickOnAMemberWhileTheTitleIsEditedReportsTheNameFirst)
{
    ASSERT_NO_FATAL_FAILURE(editTitle(3));
    title->end(false);
    QTest::keyClicks(title, QStringLiteral("!"));
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, iconCentre(2));
    EXPECT_EQ(events, (QStringList{QStringLiteral("rename:Work!"), QStringLiteral("open:m2")}));
}

// Out of editing, a name wider than the field shows its start and an
// ellipsis: two long names that differ only past the cut look the same.
// Editing shows the whole name.
TEST_F(FolderOverlayTest, ALongNameShowsItsStartAndAnEllipsisUntilEdited)
{
    const QString start = QStringLiteral("Everything for the studio, the garden, the kitchen, the workshop "
                                         "and the long evenings at home, from Monday to ");
    QList<QImage> drawn;
    for (const QString &tail : {QStringLiteral("Sunday"), QStringLiteral("Friday, and a few more")}) {
        folderName = start + tail;
        ASSERT_NO_FATAL_FAILURE(open(3));
        title = overlay->titleField();
        ASSERT_FALSE(title->hasFocus());
        ASSERT_GT(title->fontMetrics().horizontalAdvance(folderName), title->width()) << "the fixture's name is long";
        EXPECT_TRUE(title->shownText().startsWith(QStringLiteral("Everything"))) << title->shownText().toStdString();
        EXPECT_TRUE(title->shownText().endsWith(QChar(0x2026))) << title->shownText().toStdString();
        drawn << title->grab().toImage();
    }
    EXPECT_EQ(drawn.first(), drawn.last()) << "only the start of a long name is drawn";

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    title->setFocus();
    ASSERT_TRUE(title->hasFocus());
    EXPECT_EQ(title->shownText(), folderName);
    EXPECT_NE(title->grab().toImage(), drawn.last());
}

// While the name is edited the field shows it: a frame around the field and
// a caret at the insertion point, on the dark backdrop behind the folder.
// Out of editing, neither.
TEST_F(FolderOverlayTest, AnEditedTitleShowsAFrameAndACaret)
{
    ASSERT_NO_FATAL_FAILURE(editTitle(3));
    const auto drawn = [this] {
        // The field as it stands on a dark backdrop (the grab holds the
        // field's own pixels, its shadow included).
        const QImage field = title->grab().toImage();
        QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(40, 40, 40));
        QPainter painter(&image);
        painter.drawImage(0, 0, field);
        painter.end();
        return image;
    };
    const auto brightColumns = [](const QImage &image, int from, int to) {
        int columns = 0;
        for (int x = std::max(0, from); x < std::min(image.width(), to); ++x) {
            int bright = 0;
            for (int y = 0; y < image.height(); ++y)
                bright += qGray(image.pixel(x, y)) > 110 ? 1 : 0;
            columns += bright > image.height() / 3 ? 1 : 0;
        }
        return columns;
    };
    const auto edgeDiffers = [](const QImage &image) {
        const QRgb background = qRgb(40, 40, 40);
        const int middle = image.height() / 2;
        return image.pixel(1, middle) != background || image.pixel(image.width() - 2, middle) != background;
    };
    title->end(false);
    const QImage editing = drawn();
    // The name sits centred; the caret follows its last glyph.
    const int caretX = title->width() / 2 + title->fontMetrics().horizontalAdvance(title->text()) / 2;
    const QRect caret(caretX - 2, 0, 5, title->height());
    EXPECT_TRUE(edgeDiffers(editing)) << "a frame while editing";
    EXPECT_GE(brightColumns(editing, caret.left() - 1, caret.right() + 2), 1) << "a caret after the name";

    overlay->setFocus();
    ASSERT_FALSE(title->hasFocus());
    const QImage idle = drawn();
    EXPECT_FALSE(edgeDiffers(idle));
    EXPECT_EQ(brightColumns(idle, caret.left() - 1, caret.right() + 2), 0);
}

TEST_F(FolderOverlayTest, EscapeInTheTitleRestoresTheNameAndReportsNothing)
{
    ASSERT_NO_FATAL_FAILURE(editTitle(3));
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Half typ"));
    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_EQ(title->text(), QStringLiteral("Work"));
    EXPECT_FALSE(title->hasFocus());
    EXPECT_TRUE(overlay->hasFocus()) << "the folder keeps the keys";
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(closes, 0);
    // A later edit starts from the name as it is and reports as usual.
    title->setFocus();
    title->end(false);
    QTest::keyClicks(title, QStringLiteral("s"));
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(events, QStringList{QStringLiteral("rename:Works")});
}

// The title's own menu (to paste a name) takes the focus while it shows and
// gives it back: the edit goes on, and Escape still brings back the name
// from before the edit, not the text typed before the menu.
TEST_F(FolderOverlayTest, EscapeAfterTheTitlesOwnMenuRestoresTheNameFromBeforeTheEdit)
{
    ASSERT_NO_FATAL_FAILURE(editTitle(3));
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Half typ"));
    const QPoint at = title->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, title->mapToGlobal(at));
    QApplication::sendEvent(title, &menuEvent);
    const QPointer<QWidget> menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu) << "the title's menu shows";
    menu->close();
    ASSERT_TRUE(title->hasFocus()) << "the edit goes on after the menu";
    EXPECT_TRUE(events.isEmpty());

    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_EQ(title->text(), QStringLiteral("Work"));
    EXPECT_TRUE(events.isEmpty());
}

// --- Dragging a member out -------------------------------------------------------------------------------

TEST_F(FolderOverlayTest, AMemberDraggedOutOfThePanelIsHandedOnWhereverItDrops)
{
    ASSERT_NO_FATAL_FAILURE(open(6));
    const std::unique_ptr<QMimeData> data = tile(QStringLiteral("m3"));
    const QPoint onPanel = iconCentre(3);

    dragMove(*data, onPanel, true);
    EXPECT_FALSE(overlay->isDraggingOut());
    EXPECT_TRUE(moves.isEmpty());
    // Dropped before ever leaving the panel: nothing, no reordering inside a folder.
    EXPECT_FALSE(drop(*data, onPanel));

    dragMove(*data, QPoint(30, 40));
    EXPECT_TRUE(overlay->isDraggingOut());
    EXPECT_FALSE(overlay->panel()->isVisible());
    EXPECT_FALSE(overlay->titleField()->isVisible());
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.first(), QPointF(40, 60)); // in the parent's coordinates

    // Back over the panel it stays a drag out of the folder.
    dragMove(*data, onPanel);
    EXPECT_TRUE(overlay->isDraggingOut());
    EXPECT_TRUE(drop(*data, onPanel));
    EXPECT_EQ(events, QStringList{QStringLiteral("dragOut:m3@%1,%2").arg(onPanel.x() + 10).arg(onPanel.y() + 20)});
}

// A file manager takes whatever a drag proposes: a member dragged onto one
// must be offered only as a link to its bundle, never moved out of the
// applications folder.
TEST_F(FolderOverlayTest, AnotherApplicationIsOfferedOnlyALinkToTheMembersBundle)
{
    ASSERT_NO_FATAL_FAILURE(open(3));
    const QUrl bundle = QUrl::fromLocalFile(QStringLiteral("/Applications/Member 1.app"));
    // The launcher knows the bundle of one member.
    struct Launcher final : FolderOverlay::Host
    {
        explicit Launcher(QUrl bundle) : bundle(std::move(bundle)) {}
        std::optional<QUrl> memberFileURL(const QString &id) const override
        {
            return id == QStringLiteral("m1") ? std::optional<QUrl>(bundle) : std::nullopt;
        }
        double gridIconSide() const override { return FolderOverlayGeometry::defaultGridIconSide; }
        double sideInsetRatio() const override { return FolderOverlayGeometry::defaultSideInsetRatio; }
        QUrl bundle;
    } launcher(bundle);
    overlay->setHost(&launcher);
    ForeignDropTarget fileManager;
    overlay->dragRunner = dropOnto(fileManager);
    const QPoint start = iconCentre(1);
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, start);
    moveTo(start + QPoint(20, 0));
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, start + QPoint(20, 0));

    ASSERT_EQ(fileManager.enters, 1);
    EXPECT_EQ(fileManager.offered, Qt::DropActions(Qt::LinkAction));
    EXPECT_EQ(fileManager.proposed, Qt::LinkAction);
    EXPECT_EQ(fileManager.urls, QList<QUrl>{bundle});
    EXPECT_EQ(fileManager.dropped, Qt::LinkAction);
    // Nothing was handed to the launcher: the member stays in the folder.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(overlay->isDraggingOut());
    overlay->setHost(nullptr);
}

TEST_F(FolderOverlayTest, OnlyTheFoldersOwnMembersDropAndLeavingRestoresThePanel)
{
    ASSERT_NO_FATAL_FAILURE(open(6));
    const std::unique_ptr<QMimeData> stranger = tile(QStringLiteral("elsewhere"));
    dragMove(*stranger, QPoint(30, 40), true);
    EXPECT_TRUE(overlay->isDraggingOut());
    EXPECT_FALSE(drop(*stranger, QPoint(30, 40)));
    EXPECT_TRUE(events.isEmpty());

    QDragLeaveEvent leave;
    deliver(leave);
    EXPECT_FALSE(overlay->isDraggingOut());
    EXPECT_TRUE(overlay->panel()->isVisible());

    QMimeData plain;
    plain.setText(QStringLiteral("app:m1"));
    QDragEnterEvent enter(QPoint(30, 40), Qt::MoveAction, &plain, Qt::LeftButton, Qt::NoModifier);
    deliver(enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(overlay->isDraggingOut());
}

TEST_F(FolderOverlayTest, ClosingTheFolderDuringItsOwnDragDeletesItOnlyAfterTheDrag)
{
    ASSERT_NO_FATAL_FAILURE(open(4));
    bool aliveAfterDispose = false;
    overlay->dragRunner = [this, &aliveAfterDispose](QDrag &, Qt::DropActions, Qt::DropAction) {
        overlay->dispose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAfterDispose = !overlay.isNull();
        return Qt::IgnoreAction;
    };
    const QPoint start = iconCentre(0);
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, start);
    moveTo(start + QPoint(20, 0));
    EXPECT_TRUE(aliveAfterDispose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
}

// --- The member menu ------------------------------------------------------------------------------------

TEST_F(FolderOverlayTest, TheMemberMenuOpensOrRemovesTheMemberAndEmptySpaceHasNoMenu)
{
    ASSERT_NO_FATAL_FAILURE(open(5));
    QStringList titles;
    int chosen = 1;
    overlay->menuRunner = [&](QMenu &menu, const QPoint &) {
        for (QAction *action : menu.actions())
            titles.append(action->text());
        menu.actions().at(chosen)->trigger();
    };
    const auto rightClick = [this](const QPoint &at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, overlay->mapToGlobal(at));
        QApplication::sendEvent(overlay, &event);
        return event.isAccepted();
    };

    EXPECT_TRUE(rightClick(iconCentre(4)));
    EXPECT_EQ(titles.size(), 2);
    EXPECT_EQ(events, QStringList{QStringLiteral("remove:m4")});
    chosen = 0;
    rightClick(iconCentre(2));
    EXPECT_EQ(events.last(), QStringLiteral("open:m2"));

    titles.clear();
    // Empty panel space and the space outside the panel: no menu, and the
    // event never reaches the launcher below.
    const QRectF panel = overlay->panel()->geometry();
    EXPECT_TRUE(rightClick(QPoint(int(panel.right()) - 10, int(panel.bottom()) - 10)));
    EXPECT_TRUE(rightClick(QPoint(5, 5)));
    EXPECT_TRUE(titles.isEmpty());
}

// --- Drawing --------------------------------------------------------------------------------------------

TEST_F(FolderOverlayTest, ABackdropWithoutAreaStillDrawsTheFlatDimmedBackground)
{
    ASSERT_NO_FATAL_FAILURE(open(3));
    const auto corner = [this] { return overlay->grab().toImage().pixelColor(2, 2); };

    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    overlay->setBackdropImage(red);
    const QColor withImage = corner();
    EXPECT_GT(withImage.red(), 150);
    EXPECT_LT(withImage.green(), 40);

    // 0.2 grey under a 0.18 dim of 0.04 grey: about 43 of 255 on each channel.
    for (const QImage &empty : {QImage(), QImage(0, 10, QImage::Format_ARGB32)}) {
        overlay->setBackdropImage(empty);
        const QColor flat = corner();
        EXPECT_EQ(flat.alpha(), 255);
        EXPECT_NEAR(flat.red(), 43, 2);
        EXPECT_NEAR(flat.blue(), 43, 2);
    }
}

// Open, the overlay covers itself with opaque pixels, so the launcher under
// it need not be painted; with a member dragged out it paints nothing and
// what lies under it shows.
TEST_F(FolderOverlayTest, PaintsItselfOpaqueUnlessAMemberIsDraggedOut)
{
    ASSERT_NO_FATAL_FAILURE(open(6));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::red);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    const auto redPoints = [this] {
        const QImage shot = window->grab().toImage();
        int red = 0;
        for (int y = 25; y < 920; y += 15) {
            for (int x = 15; x < 1450; x += 15) {
                const QColor colour = shot.pixelColor(x, y);
                red += colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
            }
        }
        return red;
    };
    EXPECT_EQ(redPoints(), 0);
    QImage blue(40, 20, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    overlay->setBackdropImage(blue);
    EXPECT_EQ(redPoints(), 0);

    const std::unique_ptr<QMimeData> data = tile(QStringLiteral("m3"));
    dragMove(*data, iconCentre(3), true);
    dragMove(*data, QPoint(30, 40));
    ASSERT_TRUE(overlay->isDraggingOut());
    EXPECT_GT(redPoints(), 1000);
}

TEST(FolderTilesView, ShowsTheMembersOfItsPageAndNothingPastTheLast)
{
    FolderTilesView tiles(members(40), 7, 5);
    tiles.setPage(1);
    const QList<FolderItem> visible = tiles.visibleItems();
    ASSERT_EQ(visible.size(), 5);
    EXPECT_EQ(visible.first().id, QStringLiteral("m35"));
    tiles.setPage(2);
    EXPECT_TRUE(tiles.visibleItems().isEmpty());
    tiles.setPage(-1);
    EXPECT_TRUE(tiles.visibleItems().isEmpty());
}

// A member whose name holds a line break (a bundle's name, a rename pasted
// with one) shows it on one line, the break as a space, as its tile on the
// grid does: drawn as it is, the label showed only what came before it.
struct BrokenNameRow
{
    const char *name;
    QString title;
};

void PrintTo(const BrokenNameRow &row, std::ostream *os)
{
    *os << row.name;
}

class FolderMemberLabelTable : public testing::TestWithParam<BrokenNameRow>
{
protected:
    // The folder's page as it draws one member called `title`.
    static QImage drawn(const QString &title)
    {
        const FolderOverlayGeometry geometry(QSizeF(1440, 900), 1);
        FolderTilesView tiles({FolderItem{QStringLiteral("m0"), title, std::nullopt}}, FolderOverlayGeometry::columns,
                              FolderOverlayGeometry::rowsPerPage);
        tiles.resize(geometry.panelFrame().size().toSize());
        tiles.setIconSide(geometry.tileIconSide());
        tiles.setTileFrames(geometry.tileFrames(0));
        return tiles.grab().toImage();
    }
};

TEST_P(FolderMemberLabelTable, ANameWithALineBreakShowsOnOneLine)
{
    ASSERT_NE(drawn(QStringLiteral("Ab")), drawn(QStringLiteral("Ab Cd"))) << "the label holds the whole line";
    EXPECT_EQ(drawn(GetParam().title), drawn(QStringLiteral("Ab Cd")));
}

INSTANTIATE_TEST_SUITE_P(
    FolderTilesView, FolderMemberLabelTable,
    testing::Values(BrokenNameRow{"lineFeed", QStringLiteral("Ab\nCd")},
                    BrokenNameRow{"carriageReturn", QStringLiteral("Ab\rCd")},
                    BrokenNameRow{"lineSeparator", QStringLiteral("Ab") + QChar(0x2028) + "Cd"},
                    BrokenNameRow{"paragraphSeparator", QStringLiteral("Ab") + QChar(0x2029) + "Cd"}),
    [](const testing::TestParamInfo<BrokenNameRow> &info) { return std::string(info.param.name); });

} // namespace
