#include "launcher/centered_scale_effect.h"
#include "launcher/fill_view.h"
#include "launcher/grid_tiles.h"
#include "launcher/launcher_layout_plan.h"
#include "launcher/launcher_view.h"
#include "launcher/picture_reserve.h"
#include "launcher/presentation_curve.h"
#include "session/launcher_session.h"
#include "tiles/app_tile.h"
#include "tiles/icon_provider.h"
#include "tiles/page_dots_view.h"
#include "tiles/tile_rasters.h"
#include "tiles/wallpaper_backdrop.h"

#include "localization/l10n.h"
#include "model/memory_user_defaults.h"
#include "policy/search_prompt_layout.h"
#include "support/font_faces.h"
#include "support/temp_env.h"

#include "app/launcher/launcher_view_subviews.h"
#include "app/session/launcher_session_test_support.h"

#include "language_resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QDeadlineTimer>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QClipboard>

#include <cmath>
#include <memory>

namespace {

using namespace launcher_view_subviews;

// A real session on a temporary state directory, memory defaults and
// generated application bundles, and a launcher view on it whose media time
// the test drives.
class LauncherViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousLanguage = L10n::current();
        L10n::setForTesting(AppLanguage::zhHans);
        QDir().mkpath(appsDir());
        QDir().mkpath(stateDir());
    }

    void TearDown() override
    {
        view.reset();
        session.reset();
        L10n::setForTesting(previousLanguage);
    }

    QString appsDir() const { return dir.filePath(QStringLiteral("Applications")); }
    QString stateDir() const { return dir.filePath(QStringLiteral("state")); }

    void makeApp(const QString &name)
    {
        const QString bundle = appsDir() + QLatin1Char('/') + name + QStringLiteral(".app");
        ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents")));
        QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<plist version=\"1.0\"><dict>"
                                   "<key>CFBundleIdentifier</key><string>%1</string>"
                                   "<key>CFBundlePackageType</key><string>APPL</string>"
                                   "</dict></plist>\n")
                        .arg(id(name))
                        .toUtf8());
    }
    static QString id(const QString &name) { return QStringLiteral("com.t.") + QString(name).remove(' ').toLower(); }

    // "Alpha" and "Tool 01" ... "Tool <n>": Alpha comes first by name.
    void makeTools(int count)
    {
        makeApp(QStringLiteral("Alpha"));
        for (int i = 1; i <= count; ++i)
            makeApp(QStringLiteral("Tool %1").arg(i, 2, 10, QLatin1Char('0')));
    }

    LauncherSession::Environment environment()
    {
        LauncherSession::Environment env = LauncherSession::Environment::system();
        env.userDefaults = &defaults;
        env.processEnvironment = QProcessEnvironment();
        env.applicationDirectories = {appsDir()};
        env.launchpadDatabase = dir.filePath(QStringLiteral("no-launchpad/db"));
        env.home = dir.filePath(QStringLiteral("home"));
        env.darwinUserDirectory = [] { return std::optional<QString>(); };
        env.temporaryDirectory = dir.filePath(QStringLiteral("tmp"));
        return env;
    }

    void build(const QStringList &arguments = {}, QWidget *parent = nullptr)
    {
        options = LaunchOptions::parse(QStringList{QStringLiteral("tessellon"), QStringLiteral("--state-dir"),
                                                   stateDir()} +
                                       arguments);
        session = std::make_unique<LauncherSession>(options, environment());
        session->start();
        view = std::make_unique<LauncherView>(QRect(0, 0, 1920, 1080), *session, icons, options, parent);
        view->setTimeSource([this] { return now; });
        QObject::connect(view.get(), &LauncherView::hideRequested, [this] { ++hides; });
        QObject::connect(view.get(), &LauncherView::openAppRequested,
                         [this](const AppItem &app) { opened.append(app.stableID()); });
    }

    void tick(double at)
    {
        now = at;
        view->presentation().clock().fire();
    }

    // The zoom on the grid's tiles, while the grid is scaled.
    const CenteredScaleEffect *gridZoom() const
    {
        return dynamic_cast<const CenteredScaleEffect *>(view->grid().tilesHost()->graphicsEffect());
    }

    // Until every icon asked for has arrived and its tiles have taken it.
    void settleIcons()
    {
        QDeadlineTimer deadline(20000);
        while (icons.pendingCount() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void typeInField(const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(view->searchField(), &press);
        }
    }

    void pressInField(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view->searchField(), &press);
    }

    void pressInView(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
    }

    QStringList shownIDs() const
    {
        QStringList ids;
        for (const LayoutEntry &entry : view->grid().entries())
            ids.append(entry.appID.value_or(entry.id));
        return ids;
    }

    TempHome home;
    QTemporaryDir dir;
    MemoryUserDefaults defaults;
    LaunchOptions options;
    std::unique_ptr<LauncherSession> session;
    IconProvider icons;
    std::unique_ptr<LauncherView> view;
    double now = 100;
    int hides = 0;
    QStringList opened;
    AppLanguage previousLanguage = AppLanguage::zhHans;
};

// --- Construction, rebuild and relayout ------------------------------------------------

TEST_F(LauncherViewTest, FirstPageIsBuiltBeforeTheViewIsShown)
{
    makeTools(39);
    build();

    EXPECT_EQ(view->grid().pageCount(), 2);
    EXPECT_EQ(view->grid().currentPage(), 0);
    EXPECT_FALSE(pageDots(*view)->isHidden());
    EXPECT_EQ(pageDots(*view)->count(), 2);
    ASSERT_EQ(view->grid().tiles().size(), 35);
    ASSERT_EQ(view->grid().layouter().tileFrames().size(), 35);
    EXPECT_EQ(shownIDs().first(), id(QStringLiteral("Alpha")));
    EXPECT_EQ(view->grid().tiles().first()->title(), QStringLiteral("Alpha"));

    // 7 x 5 at 1920 x 1080, aligned to device pixels (scale 2 without a window).
    const QRectF grid = GridGeometry::contentRectIn(QRectF(0, 0, 1920, 1080), 0.16);
    EXPECT_EQ(view->grid().layouter().gridRect(), grid);
    const GridGeometry expected(7, 5, grid, 1);
    EXPECT_EQ(view->grid().layouter().geometry(), expected);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(view->grid().layouter().tileFrames()[i], LauncherLayoutPlan::snapRect(expected.frame(i), 2)) << i;
        EXPECT_EQ(view->grid().tiles()[i]->frame(), view->grid().layouter().tileFrames()[i]) << i;
        EXPECT_EQ(view->grid().tiles()[i]->parentWidget(), view->grid().tilesHost());
        EXPECT_DOUBLE_EQ(view->grid().tiles()[i]->iconSide(), expected.iconSide());
    }
    EXPECT_EQ(view->grid().tilesHost()->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(searchPlate(*view)->geometry(), QRect(740, 56, 440, 42));
}

TEST_F(LauncherViewTest, CommandLinePageIsClampedIntoThePages)
{
    makeTools(39);
    build({QStringLiteral("--page"), QStringLiteral("-3")});
    EXPECT_EQ(view->grid().currentPage(), 0);
    view.reset();
    session.reset();

    build({QStringLiteral("--page"), QStringLiteral("9")});
    EXPECT_EQ(view->grid().currentPage(), 1);
    EXPECT_EQ(view->grid().tiles().size(), 5);
}

TEST_F(LauncherViewTest, CommandLineSearchIsShownAndFiltersTheFirstGrid)
{
    makeTools(39);
    build({QStringLiteral("--search"), QStringLiteral("Tool 0")});
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("Tool 0"));
    EXPECT_EQ(view->grid().query(), QStringLiteral("Tool 0"));
    EXPECT_EQ(view->grid().tiles().size(), 9); // Tool 01 ... Tool 09
    EXPECT_EQ(view->grid().pageCount(), 1);
    EXPECT_TRUE(pageDots(*view)->isHidden());
}

TEST_F(LauncherViewTest, ScrollModeShowsOneLongList)
{
    makeTools(39);
    build({QStringLiteral("--scroll")});

    EXPECT_EQ(view->grid().pageCount(), 1);
    EXPECT_TRUE(pageDots(*view)->isHidden());
    EXPECT_FALSE(scrollContainer(*view)->isHidden());
    EXPECT_EQ(scrollContainer(*view)->widget(), view->grid().tilesHost());
    // The grid, and right of it the scroll bar, which covers no tile.
    EXPECT_EQ(scrollContainer(*view)->geometry(),
              view->grid().layouter().gridRect().toRect().adjusted(0, 0, GridTiles::scrollBarWidth, 0));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QScrollBar *bar = scrollContainer(*view)->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    for (const QRectF &frame : view->grid().layouter().tileFrames())
        EXPECT_LE(frame.right(), scrollContainer(*view)->viewport()->width()) << frame.x();
    // A dim bar on the dark launcher, not the style's light trough: drawn
    // over black (premultiplied), no channel is bright.
    const QImage drawn = bar->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int brightest = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            brightest = std::max({brightest, qRed(pixel), qGreen(pixel), qBlue(pixel)});
        }
    }
    EXPECT_GT(brightest, 0) << "the bar shows";
    EXPECT_LT(brightest, 128);
    view->hide();
    ASSERT_EQ(view->grid().tiles().size(), 40);

    const GridGeometry &g = view->grid().layouter().geometry();
    const double pitchY = g.cellSize.height() + g.verticalSpacing;
    EXPECT_GE(view->grid().tilesHost()->height(), 6 * pitchY + 54 - 1);
    EXPECT_GE(view->grid().tilesHost()->height(), scrollContainer(*view)->viewport()->height());
    EXPECT_NEAR(view->grid().layouter().tileFrames()[9].y(), 24 + pitchY, 0.5);
    EXPECT_NEAR(
        view->grid().layouter().tileFrames()[9].x(),
        g.origin.x() - view->grid().layouter().gridRect().left() + 2 * (g.cellSize.width() + g.horizontalSpacing), 0.5);

    // Back to pages: the host returns to the view and covers it.
    session->updateSettings([](Settings &s) { s.viewMode = Settings::ViewMode::pages; }, false);
    EXPECT_EQ(scrollContainer(*view)->widget(), nullptr);
    EXPECT_TRUE(scrollContainer(*view)->isHidden());
    EXPECT_EQ(view->grid().tilesHost()->parentWidget(), view.get());
    EXPECT_EQ(view->grid().tilesHost()->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(view->grid().pageCount(), 2);
}

// The session applies a settings change as given, unclamped; a grid of zero or
// fewer columns must lay out as one column rather than divide by zero.
TEST_F(LauncherViewTest, ZeroOrNegativeColumnsLayOutAsOneColumn)
{
    makeTools(11);
    build();
    for (const int columns : {0, -4}) {
        for (const auto mode : {Settings::ViewMode::pages, Settings::ViewMode::scroll}) {
            SCOPED_TRACE(columns);
            session->updateSettings(
                [&](Settings &s) {
                    s.columns = columns;
                    s.viewMode = mode;
                },
                false);
            EXPECT_EQ(view->grid().layouter().columns(), 1);
            ASSERT_FALSE(view->grid().layouter().tileFrames().isEmpty());
            for (const QRectF &frame : view->grid().layouter().tileFrames())
                EXPECT_DOUBLE_EQ(frame.x(), view->grid().layouter().tileFrames().first().x());
        }
    }
    // A search row shorter than the columns is centred without dividing either.
    typeInField(QStringLiteral("alpha"));
    EXPECT_EQ(view->grid().tiles().size(), 1);
}

TEST_F(LauncherViewTest, SettingsChangeRelaysOutAndRestyles)
{
    makeTools(39);
    build();
    session->updateSettings(
        [](Settings &s) {
            s.columns = 4;
            s.rows = 3;
            s.dim = 0.6;
        },
        false);
    EXPECT_EQ(view->grid().tiles().size(), 12);
    EXPECT_EQ(view->grid().pageCount(), 4);
    EXPECT_EQ(view->grid().layouter().geometry().columns, 4);
    EXPECT_EQ(view->backdrop()->tints().value(1), QColor(0, 0, 0, 153));
}

// The hint line names the hot key the settings hold, at once when it changes,
// and says nothing of one when it is off.
struct HintCase
{
    const char *name;
    Settings::HotKeyPreset hotKey;
    const char *english;
};

void PrintTo(const HintCase &row, std::ostream *out)
{
    *out << row.name;
}

class LauncherViewHintTest : public LauncherViewTest, public ::testing::WithParamInterface<HintCase>
{
};

TEST_P(LauncherViewHintTest, HintLineNamesTheCurrentHotKey)
{
    makeTools(3);
    build();
    L10n::setForTesting(AppLanguage::en);
    session->updateSettings([](Settings &s) { s.hotKey = GetParam().hotKey; }, false);
    EXPECT_EQ(hintLabel(*view)->text(), QString::fromUtf8(GetParam().english));
}

INSTANTIATE_TEST_SUITE_P(
    HotKeys, LauncherViewHintTest,
    ::testing::Values(
        HintCase{"F4", Settings::HotKeyPreset::f4,
                 "F4 to open　·　Esc to close　·　Drag to reorder　·　Right-click for more"},
        HintCase{"SuperShiftSpace", Settings::HotKeyPreset::commandShiftSpace,
                 "Super+Shift+Space to open　·　Esc to close　·　Drag to reorder　·　Right-click for more"},
        HintCase{"CtrlSpace", Settings::HotKeyPreset::controlSpace,
                 "Ctrl+Space to open　·　Esc to close　·　Drag to reorder　·　Right-click for more"},
        HintCase{"Off", Settings::HotKeyPreset::disabled,
                 "Esc to close　·　Drag to reorder　·　Right-click for more"}),
    [](const ::testing::TestParamInfo<HintCase> &info) { return std::string(info.param.name); });

TEST(LauncherViewHint, EveryLanguageNamesTheHotKeyOnlyWhenThereIsOne)
{
    for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::en, AppLanguage::fr, AppLanguage::de,
                                       AppLanguage::ja, AppLanguage::ru, AppLanguage::es}) {
        L10n::setForTesting(language);
        const QString withKey = LauncherChrome::hintText(false, Settings::HotKeyPreset::f4);
        const QString without = LauncherChrome::hintText(false, Settings::HotKeyPreset::disabled);
        EXPECT_TRUE(withKey.startsWith(QStringLiteral("F4"))) << withKey.toStdString();
        EXPECT_TRUE(withKey.endsWith(without)) << withKey.toStdString();
        EXPECT_FALSE(without.contains(QStringLiteral("Alt"))) << without.toStdString();
        // French keyboards print the key as "Échap".
        const QString escape = language == AppLanguage::fr ? QStringLiteral("Échap") : QStringLiteral("Esc");
        EXPECT_TRUE(without.startsWith(escape)) << without.toStdString();
    }
    L10n::setForTesting(AppLanguage::zhHans);
}

// --- Search and keys ----------------------------------------------------------------------

TEST_F(LauncherViewTest, TypingShowsTheFirstPageOfResults)
{
    makeTools(39);
    build({QStringLiteral("--no-animation")});
    view->goToPage(1);
    ASSERT_EQ(view->grid().currentPage(), 1);

    typeInField(QStringLiteral("tool"));
    EXPECT_EQ(view->grid().query(), QStringLiteral("tool"));
    EXPECT_EQ(view->grid().currentPage(), 0);
    EXPECT_EQ(view->grid().pageCount(), 2); // 39 results in pages of 35
    EXPECT_FALSE(pageDots(*view)->isHidden());

    typeInField(QStringLiteral(" 1"));
    EXPECT_EQ(view->grid().tiles().size(), 10); // Tool 10 ... Tool 19
    EXPECT_TRUE(pageDots(*view)->isHidden());

    typeInField(QStringLiteral("zz"));
    EXPECT_TRUE(view->grid().tiles().isEmpty());
    EXPECT_EQ(view->grid().pageCount(), 1);
    EXPECT_TRUE(pageDots(*view)->isHidden());
}

// A rescan that finds what the layout already shows (every start whose
// reading ends after the first page was shown) leaves the page's tiles as
// they are: no widget, label or icon is made again.
TEST_F(LauncherViewTest, ARescanThatMovedNothingKeepsEveryTile)
{
    makeTools(39);
    build();
    QList<QPointer<AppTile>> before;
    for (AppTile *tile : view->grid().tiles())
        before.append(tile);
    ASSERT_EQ(before.size(), 35);
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });

    session->rescan();

    ASSERT_EQ(changes, 1);
    ASSERT_EQ(view->grid().tiles().size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_FALSE(before[i].isNull()) << i;
        EXPECT_EQ(view->grid().tiles()[i], before[i].data()) << i;
        EXPECT_EQ(view->grid().tiles()[i]->frame(), view->grid().layouter().tileFrames()[i]) << i;
    }
}

// Typing keeps the tiles of the applications that stay among the results,
// each moved to its new place, and makes tiles only for those that come in;
// the tiles then look exactly as those of a view that opened on the same
// search.
struct TypingKeys
{
    const char *name;
    // Typed one after the other, the grid checked after each; "\b" is a
    // Backspace.
    QList<const char16_t *> keys;
};

void PrintTo(const TypingKeys &keys, std::ostream *os)
{
    *os << keys.name;
}

class LauncherViewTypingTest : public LauncherViewTest, public ::testing::WithParamInterface<TypingKeys>
{
};

TEST_P(LauncherViewTypingTest, ResultsThatStayKeepTheirTilesAndLookAsIfMadeAfresh)
{
    makeTools(39);
    makeApp(QStringLiteral("Tooling"));
    makeApp(QStringLiteral("Caf\u00e9 Tool"));
    build({QStringLiteral("--no-animation")});
    for (const char16_t *key : GetParam().keys) {
        QHash<QString, QPointer<AppTile>> before;
        for (AppTile *tile : view->grid().tiles())
            before.insert(tile->entry().id, tile);
        for (const QChar c : QString::fromUtf16(key)) {
            if (c == u'\b')
                pressInField(Qt::Key_Backspace);
            else
                typeInField(QString(c));
        }
        const QString query = view->grid().query();
        SCOPED_TRACE(query.toStdString());

        for (int i = 0; i < view->grid().tiles().size(); ++i) {
            AppTile *tile = view->grid().tiles()[i];
            EXPECT_EQ(tile->entry(), view->grid().entries()[i]);
            EXPECT_EQ(tile->frame(), view->grid().layouter().tileFrames()[i]);
            if (before.contains(tile->entry().id))
                EXPECT_EQ(before.value(tile->entry().id).data(), tile) << tile->title().toStdString() << " made again";
        }
        for (const QPointer<AppTile> &gone : std::as_const(before)) {
            if (gone)
                EXPECT_TRUE(view->grid().tiles().contains(gone.data()))
                    << "a tile left over: " << gone->title().toStdString();
        }

        LauncherView fresh(QRect(0, 0, 1920, 1080), *session, icons,
                           LaunchOptions::parse({QStringLiteral("tessellon"), QStringLiteral("--state-dir"), stateDir(),
                                                 QStringLiteral("--no-animation"), QStringLiteral("--search"), query}));
        ASSERT_EQ(fresh.grid().entries(), view->grid().entries());
        ASSERT_EQ(fresh.grid().tiles().size(), view->grid().tiles().size());
        for (int i = 0; i < view->grid().tiles().size(); ++i) {
            EXPECT_EQ(view->grid().tiles()[i]->state().title, fresh.grid().tiles()[i]->state().title) << i;
            EXPECT_EQ(view->grid().tiles()[i]->geometry(), fresh.grid().tiles()[i]->geometry()) << i;
        }
        EXPECT_EQ(view->grid().tilesHost()->grab().toImage(), fresh.grid().tilesHost()->grab().toImage());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LauncherViewTypingTest,
    ::testing::Values(TypingKeys{"TypingOn", {u"t", u"o", u"o", u"l", u" ", u"1"}},
                      TypingKeys{"Backspace", {u"tool 1", u"\b", u"\b", u"\b", u"\b", u"\b"}},
                      TypingKeys{"NarrowWidenNarrow", {u"tool 0", u"\b", u"2", u"\b", u"\b", u"i"}},
                      TypingKeys{"CaseAndMarks", {u"T", u"O", u"\b", u"o", u"\b\b", u"caf", u"e", u"\b", u"\u00e9"}},
                      TypingKeys{"NothingThenSomething", {u"tool", u"z", u"\b", u"i"}}),
    [](const ::testing::TestParamInfo<TypingKeys> &info) { return std::string(info.param.name); });

TEST_F(LauncherViewTest, ShortResultRowIsCentred)
{
    makeTools(12);
    build();
    typeInField(QStringLiteral("Tool 1")); // Tool 10, 11, 12
    ASSERT_EQ(view->grid().tiles().size(), 3);
    const GridGeometry &g = view->grid().layouter().geometry();
    const double pitch = g.cellSize.width() + g.horizontalSpacing;
    EXPECT_NEAR(view->grid().layouter().tileFrames()[0].x(), g.frame(0).x() + 2 * pitch, 0.5);
    EXPECT_NEAR(view->grid().layouter().tileFrames()[2].x(), g.frame(2).x() + 2 * pitch, 0.5);
}

struct KeyCase
{
    const char *name;
    const char *query;
    bool inField;
    int key;
    int hides;
    const char *opened;
    int page;
    const char *queryAfter;
};

class LauncherViewKeyTest : public LauncherViewTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(LauncherViewKeyTest, KeyActsOnTheLauncher)
{
    const KeyCase &c = GetParam();
    makeTools(39);
    build({QStringLiteral("--no-animation")});
    if (*c.query)
        typeInField(QString::fromUtf8(c.query));
    if (c.inField)
        pressInField(c.key);
    else
        pressInView(c.key);

    EXPECT_EQ(hides, c.hides);
    EXPECT_EQ(opened, *c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList());
    EXPECT_EQ(view->grid().currentPage(), c.page);
    EXPECT_EQ(view->grid().query(), QString::fromUtf8(c.queryAfter));
    EXPECT_EQ(view->searchField()->text(), QString::fromUtf8(c.queryAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LauncherViewKeyTest,
    ::testing::Values(
        // Escape in the field clears a search and keeps the launcher up...
        KeyCase{"fieldEscapeClearsSearch", "tool", true, Qt::Key_Escape, 0, "", 0, ""},
        // ...and hides it when there is nothing to clear.
        KeyCase{"fieldEscapeHides", "", true, Qt::Key_Escape, 1, "", 0, ""},
        KeyCase{"fieldReturnOpensFirstResult", "tool 2", true, Qt::Key_Return, 0, "com.t.tool20", 0, "tool 2"},
        KeyCase{"fieldReturnWithoutResults", "qqq", true, Qt::Key_Return, 0, "", 0, "qqq"},
        KeyCase{"fieldRightTurnsThePage", "", true, Qt::Key_Right, 0, "", 1, ""},
        KeyCase{"fieldLeftOnFirstPage", "", true, Qt::Key_Left, 0, "", 0, ""},
        KeyCase{"viewEscapeHides", "", false, Qt::Key_Escape, 1, "", 0, ""},
        KeyCase{"viewReturnOpensFirstApplication", "", false, Qt::Key_Return, 0, "com.t.alpha", 0, ""},
        KeyCase{"viewRightTurnsThePage", "", false, Qt::Key_Right, 0, "", 1, ""},
        KeyCase{"viewOtherKeyDoesNothing", "", false, Qt::Key_Q, 0, "", 0, ""}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(LauncherViewTest, EscapeClearingASearchRestoresTheFullGridAndCentredPrompt)
{
    makeTools(39);
    build();
    const QRect iconBefore = searchIcon(*view)->geometry();
    typeInField(QStringLiteral("alpha"));
    ASSERT_EQ(view->grid().tiles().size(), 1);
    EXPECT_NE(searchIcon(*view)->geometry(), iconBefore);

    pressInField(Qt::Key_Escape);
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(view->grid().tiles().size(), 35);
    EXPECT_EQ(searchIcon(*view)->geometry(), iconBefore);
}

TEST_F(LauncherViewTest, TabHandsTheFocusToTheView)
{
    makeTools(3);
    build();
    view->show();
    QApplication::setActiveWindow(view.get());
    view->focusSearchField();
    ASSERT_TRUE(view->searchField()->hasFocus());
    pressInField(Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus());
}

// Whatever took the focus from the field (a press on empty space dragged
// far enough to keep the launcher, a Tab), typing still searches: the
// letters go to the field, and a later Escape clears that search first.
TEST_F(LauncherViewTest, TypingAfterTheFieldLostTheFocusStillSearches)
{
    makeTools(39);
    build({QStringLiteral("--no-animation")});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::setActiveWindow(view.get());
    QWindow *window = view->windowHandle();
    for (const char *away : {"drag", "tab"}) {
        SCOPED_TRACE(away);
        view->focusSearchField();
        ASSERT_TRUE(view->searchField()->hasFocus());
        if (QByteArray(away) == "drag") {
            const QPoint below(40, view->height() - 40);
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, below);
            QTest::mouseMove(window, below + QPoint(0, -25));
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, below + QPoint(0, -25));
        } else {
            pressInField(Qt::Key_Tab);
        }
        ASSERT_EQ(hides, 0);
        ASSERT_FALSE(view->searchField()->hasFocus());

        for (const char c : QByteArray("tool 0"))
            QTest::keyClick(window, c);
        EXPECT_EQ(view->searchField()->text(), QStringLiteral("tool 0"));
        EXPECT_EQ(view->grid().query(), QStringLiteral("tool 0"));
        EXPECT_EQ(view->grid().tiles().size(), 9); // Tool 01 ... Tool 09

        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_EQ(hides, 0);
        EXPECT_TRUE(view->grid().query().isEmpty());
    }
}

// Text pasted with line breaks (a name copied across two lines) shows them
// in the one-line field as spaces, and is searched for as it shows.
struct PasteCase
{
    const char *name;
    const char16_t *pasted;
    const char *shown;
};

void PrintTo(const PasteCase &c, std::ostream *os)
{
    *os << c.name;
}

class LauncherViewPasteTest : public LauncherViewTest, public ::testing::WithParamInterface<PasteCase>
{
};

TEST_P(LauncherViewPasteTest, PastedTextIsSearchedForAsTheFieldShowsIt)
{
    makeTools(12);
    build({QStringLiteral("--no-animation")});
    QApplication::clipboard()->setText(QString::fromUtf16(GetParam().pasted));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(view->searchField(), &paste);
    ASSERT_EQ(view->searchField()->displayText(), QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(shownIDs().join(QLatin1Char(',')).toStdString(), "com.t.tool10");
}

INSTANTIATE_TEST_SUITE_P(Breaks, LauncherViewPasteTest,
                         ::testing::Values(PasteCase{"LineFeed", u"Tool\n10", "Tool 10"},
                                           PasteCase{"CarriageReturnLineFeed", u"Tool\r\n10", "Tool  10"},
                                           PasteCase{"LineSeparator", u"Tool\u202810", "Tool 10"},
                                           PasteCase{"ParagraphSeparator", u"Tool\u202910", "Tool 10"},
                                           PasteCase{"AtTheEnd", u"Tool 10\n", "Tool 10 "},
                                           // Copied from right-to-left text: the field keeps the
                                           // marks, which show nothing; names show without them.
                                           PasteCase{"DirectionMarks", u"\u200fTool\u2067 10\u2069",
                                                     "\u200fTool\u2067 10\u2069"}),
                         [](const ::testing::TestParamInfo<PasteCase> &info) { return std::string(info.param.name); });

// A start that shows the stored first page before the whole reading is done
// knows only the applications read so far. What is typed then is searched
// for among every application all the same, and Return opens the first of
// those results, not nothing.
struct EarlySearchCase
{
    const char *name;
    const char *typed;
    int opened; // the application's number
};

void PrintTo(const EarlySearchCase &c, std::ostream *os)
{
    *os << c.name;
}

class LauncherViewStartingSearchTest : public session_test::SessionTest,
                                       public ::testing::WithParamInterface<EarlySearchCase>
{
};

TEST_P(LauncherViewStartingSearchTest, ReturnOpensTheFirstResultAmongEveryApplication)
{
    L10n::setForTesting(AppLanguage::en);
    defaults.setObject(Settings::key(u"columns"), 4);
    defaults.setObject(Settings::key(u"rows"), 3);
    const auto app = [](int i) { return id(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'))); };
    // App00 to App11 fill the first page, App12 to App19 the second.
    LauncherLayout::Page first;
    LauncherLayout::Page second;
    for (int i = 0; i < 20; ++i) {
        makeApp(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0')));
        (i < 12 ? first : second) << LayoutEntry::app(app(i));
    }
    ASSERT_TRUE(LayoutStore(stateDir()).save(LauncherLayout({first, second})));
    ageFolder(appsDir());

    // The reading finds the first page, then waits.
    const QList<AppItem> all = AppScanner({appsDir()}).scan({});
    ASSERT_EQ(all.size(), 20);
    QList<AppItem> early;
    QList<AppItem> late;
    for (const AppItem &item : all)
        (item.stableID().right(2).toInt() < 12 ? early : late).append(item);
    std::promise<void> goOn;
    const std::shared_future<void> wentOn = goOn.get_future().share();
    readFolders = session_test::readingHeldAfter(early, late, wentOn, {appsDir()});
    session_test::GoOn letItGoOn{goOn};
    auto session = makeSession();
    session->prefetchScan();
    ASSERT_TRUE(session_test::returnsWithoutWaitingForTheReading([&] { session->start(); }, letItGoOn));
    ASSERT_TRUE(session->startPending());
    IconProvider icons;
    LauncherView view(QRect(0, 0, 1200, 800), *session, icons,
                      LaunchOptions::parse(QStringList{"tessellon", "--state-dir", stateDir(), "--no-animation"}));
    QStringList opened;
    QObject::connect(&view, &LauncherView::openAppRequested,
                     [&opened](const AppItem &item) { opened.append(item.stableID()); });

    // The reading is done, but the main thread has not taken it yet.
    letItGoOn();
    const QString typed = QString::fromUtf8(GetParam().typed);
    view.searchField()->setText(typed);
    emit view.searchField()->textEdited(typed);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view.searchField(), &enter);

    EXPECT_EQ(opened.join(QLatin1Char(' ')).toStdString(), app(GetParam().opened).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Typed, LauncherViewStartingSearchTest,
                         ::testing::Values(EarlySearchCase{"OnTheFirstPage", "app03", 3},
                                           EarlySearchCase{"OnALaterPage", "app15", 15},
                                           EarlySearchCase{"OnBothPages", "app1", 10}),
                         [](const ::testing::TestParamInfo<EarlySearchCase> &info) {
                             return std::string(info.param.name);
                         });

// --- Chrome --------------------------------------------------------------------------------

TEST_F(LauncherViewTest, GlyphAndPromptFormOneCentredGroup)
{
    makeTools(3);
    build();
    const QRectF plate(searchPlate(*view)->rect());
    const QString prompt = L(QStringLiteral("搜索应用"));
    const double width = QFontMetricsF(view->searchField()->font()).horizontalAdvance(prompt);
    const SearchPromptLayout layout(plate.width(), plate.height(), width);
    EXPECT_EQ(searchIcon(*view)->geometry(), layout.iconFrame.toRect());
    // Empty, the field starts where the prompt starts (a centred line edit
    // would hide its prompt while it has the focus).
    EXPECT_EQ(view->searchField()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_NEAR(view->searchField()->x() + SearchPlate::fieldTextInset, layout.textLeft, 1);
    // The group the view shows, glyph to the prompt's end, is centred on the plate.
    const double groupLeft = searchIcon(*view)->geometry().left();
    const double groupRight = view->searchField()->x() + SearchPlate::fieldTextInset + width;
    EXPECT_NEAR((groupLeft + groupRight) / 2, plate.width() / 2, 1);

    // With a short text the text is centred where the prompt was.
    typeInField(QStringLiteral("to"));
    EXPECT_EQ(view->searchField()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // Too wide for the room beside the glyph: left-aligned, one gap right of it.
    typeInField(QString(80, QLatin1Char('w')));
    const QRect icon = searchIcon(*view)->geometry();
    const QRect field = view->searchField()->geometry();
    EXPECT_EQ(view->searchField()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_NEAR(field.x(), icon.x() + icon.width() + SearchPromptLayout::gap, 1);
    EXPECT_GE(field.width(), 1);
    EXPECT_LE(field.right(), plate.width() - SearchPromptLayout::minimumSideInset + 1);
}

TEST_F(LauncherViewTest, LanguageChangeReappliesEveryText)
{
    makeTools(3);
    build();
    // The session configured the system's language; start from Chinese.
    L10n::setForTesting(AppLanguage::zhHans);
    view->refreshLocalizedText();
    const QRect iconBefore = searchIcon(*view)->geometry();
    EXPECT_EQ(view->searchField()->placeholderText(), QStringLiteral("搜索应用"));

    L10n::configure(AppLanguage::en); // announces the language change
    ASSERT_EQ(L10n::current(), AppLanguage::en);
    EXPECT_EQ(view->searchField()->placeholderText(), QStringLiteral("Search apps"));
    EXPECT_EQ(settingsButton(*view)->text(), QStringLiteral("Settings"));
    // The key in the words of a Linux keyboard.
    EXPECT_EQ(hintLabel(*view)->text(),
              QStringLiteral("Alt+Space to open　·　Esc to close　·　Drag to reorder　·　Right-click for more"));
    // The prompt's width changed, so the glyph moved to stay centred with it.
    EXPECT_NE(searchIcon(*view)->geometry(), iconBefore);

    // A view that is gone is no longer told.
    view.reset();
    L10n::configure(AppLanguage::fr);
}

// A click into the search field (or onto the plate around it) puts the caret
// there; it never reaches the background click that hides the launcher.
TEST_F(LauncherViewTest, AClickIntoTheSearchFieldTakesTheCaretAndKeepsTheLauncher)
{
    makeTools(3);
    build({QStringLiteral("--no-animation")});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::setActiveWindow(view.get());
    view->setFocus();
    ASSERT_FALSE(view->searchField()->hasFocus());

    LogCapture log;
    QLineEdit *field = view->searchField();
    const QPoint inField = field->mapTo(view.get(), field->rect().center());
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, Qt::NoModifier, inField);
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(log.contains(QStringLiteral("[dismiss]")));

    view->setFocus();
    const QPoint onPlate = searchPlate(*view)->mapTo(view.get(), QPoint(4, searchPlate(*view)->height() / 2));
    ASSERT_EQ(view->childAt(onPlate), searchPlate(*view));
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, Qt::NoModifier, onPlate);
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(log.contains(QStringLiteral("[dismiss]")));

    // Empty space still hides.
    const QPoint below(5, view->height() - 5);
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(hides, 1);
}

// Showing gives the field the focus with its prompt drawn.
TEST_F(LauncherViewTest, ShowingFocusesTheFieldWithItsPromptVisible)
{
    makeTools(3);
    build({QStringLiteral("--no-animation")});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::setActiveWindow(view.get());
    view->animateIn();
    QLineEdit *field = view->searchField();
    ASSERT_TRUE(field->hasFocus());

    const QRect area(field->mapTo(view.get(), QPoint(0, 0)), field->size());
    const QImage withPrompt = view->grab(area).toImage();
    field->setPlaceholderText(QString());
    const QImage withoutPrompt = view->grab(area).toImage();
    EXPECT_NE(withPrompt, withoutPrompt) << "the prompt is drawn while the field has the focus";
}

// The faces that draw `text` in `font`, in a fixed order.
std::string sortedFaces(const QString &text, const QFont &font)
{
    QStringList faces = facesDrawing(text, font);
    faces.sort();
    return faces.join(QStringLiteral(", ")).toStdString();
}

// A query is drawn in the faces of the language shown, as the rest of the
// interface is, also after the language changed with the launcher built:
// Japanese Han characters take the Japanese shapes, Latin letters the
// desktop's face once no Han face is the language's.
TEST_F(LauncherViewTest, TheSearchFieldDrawsInTheFacesOfTheLanguageShown)
{
    const LanguageResources resources;
    makeTools(3);
    build();
    L10n::configure(AppLanguage::zhHans);
    const QString query = QStringLiteral(u"Search 表示言語");
    for (const AppLanguage language : {AppLanguage::ja, AppLanguage::en, AppLanguage::zhHans, AppLanguage::de}) {
        L10n::configure(language);
        EXPECT_EQ(sortedFaces(query, view->searchField()->font()), sortedFaces(query, QApplication::font()))
            << language.rawValue().toStdString();
        EXPECT_EQ(QFontInfo(view->searchField()->font()).pixelSize(), 15) << language.rawValue().toStdString();
    }
}

// The settings button is as wide as its title needs in every language, its
// right edge where the layout puts it.
TEST_F(LauncherViewTest, SettingsButtonFitsItsTitleInEveryLanguage)
{
    makeTools(3);
    build();
    const int right = settingsButton(*view)->geometry().right();
    for (const AppLanguage language : {AppLanguage::de, AppLanguage::ru, AppLanguage::fr, AppLanguage::en,
                                       AppLanguage::ja, AppLanguage::es, AppLanguage::zhHans}) {
        L10n::configure(language);
        QPushButton *button = settingsButton(*view);
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_GE(button->width(), int(LauncherLayoutPlan::settingsButtonWidth));
        EXPECT_EQ(button->geometry().right(), right) << button->text().toStdString();
    }
    // A new size keeps the fit.
    L10n::configure(AppLanguage::de);
    view->resize(1280, 800);
    EXPECT_GE(settingsButton(*view)->width(), settingsButton(*view)->sizeHint().width());
}

// Sizes of the layout are logical pixels: a 15-point font is 15 pixels, never
// the third more that a point size makes of it at 96 dpi.
TEST_F(LauncherViewTest, FontsAreSizedInLogicalPixels)
{
    makeTools(3);
    build();
    EXPECT_EQ(QFontInfo(view->searchField()->font()).pixelSize(), 15);
    EXPECT_EQ(QFontInfo(hintLabel(*view)->font()).pixelSize(), 12);
    EXPECT_EQ(QFontInfo(settingsButton(*view)->font()).pixelSize(), 12);
    EXPECT_EQ(QFontInfo(TileRasters::labelFont()).pixelSize(), 13);
}

TEST_F(LauncherViewTest, SettingsButtonAsksTheOwner)
{
    makeTools(3);
    build();
    int asked = 0;
    QObject::connect(view.get(), &LauncherView::settingsRequested, [&] { ++asked; });
    settingsButton(*view)->click();
    EXPECT_EQ(asked, 1);
}

// The settings button is a title without a bezel: neither the pointer over
// it, nor a press, nor the hover Qt still remembers once the settings window
// took the pointer away puts a box behind it.
TEST_F(LauncherViewTest, SettingsButtonDrawsNoBoxWhenHoveredOrPressed)
{
    makeTools(3);
    build();
    QPushButton *button = settingsButton(*view);
    const auto drawn = [button] {
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage idle = drawn();
    button->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hovered = drawn();
    button->setDown(true);
    const QImage pressed = drawn();
    button->setDown(false);
    button->setAttribute(Qt::WA_UnderMouse, false);
    EXPECT_EQ(hovered, idle);
    EXPECT_EQ(pressed, idle);
    // The corners show what lies behind: no fill anywhere around the title.
    for (const QPoint corner : {QPoint(0, 0), QPoint(idle.width() - 1, idle.height() - 1)})
        for (const QImage *image : {&idle, &hovered, &pressed})
            EXPECT_EQ(image->pixel(corner), qRgb(0, 0, 0));
    // The title itself is drawn, light on the dark launcher.
    int brightest = 0;
    for (int y = 0; y < idle.height(); ++y)
        for (int x = 0; x < idle.width(); ++x)
            brightest = std::max(brightest, qGray(idle.pixel(x, y)));
    EXPECT_GT(brightest, 150);
}

TEST_F(LauncherViewTest, CallbacksOutliveTheView)
{
    makeTools(3);
    build();
    view.reset();
    // An icon finishing after the view is gone, and later model changes, do nothing.
    emit icons.loaded(id(QStringLiteral("Alpha")));
    session->updateSettings([](Settings &s) { s.columns = 5; }, false);
    session->commit([](LauncherLayout &) {});
}

// --- Show and hide --------------------------------------------------------------------------

TEST_F(LauncherViewTest, ShowFadesInAndGrowsTheGrid)
{
    makeTools(3);
    build();
    now = 100;
    view->animateIn();
    EXPECT_TRUE(view->presentation().isRunning());
    // The curve starts a frame before the show, so that its first frame is
    // not one at p = 0 that shows nothing.
    const double lead = view->presentation().clock().frameInterval();
    const double first = PresentationCurve::easeOut(lead / PresentationCurve::showDuration);
    EXPECT_NEAR(view->presentation().progress(), first, 1e-12);
    EXPECT_NEAR(PresentationAnimator::alphaOf(*view), first, 1.0 / 255);
    EXPECT_NEAR(CenteredScaleEffect::scaleOf(view->grid().tilesHost()), 0.94 + 0.06 * first, 1e-12);

    tick(100.15 - lead);
    EXPECT_NEAR(view->presentation().progress(), 0.875, 1e-9);
    EXPECT_NEAR(PresentationAnimator::alphaOf(*view), 0.875, 1.0 / 255); // a window's opacity has 8 bits
    EXPECT_NEAR(CenteredScaleEffect::scaleOf(view->grid().tilesHost()), 0.94 + 0.06 * 0.875, 1e-12);

    tick(100.3 - lead);
    EXPECT_DOUBLE_EQ(view->presentation().progress(), 1);
    EXPECT_FALSE(view->presentation().isRunning());
    EXPECT_DOUBLE_EQ(PresentationAnimator::alphaOf(*view), 1);
    EXPECT_DOUBLE_EQ(CenteredScaleEffect::scaleOf(view->grid().tilesHost()), 1);
}

TEST_F(LauncherViewTest, HideDuringAShowStartsFromTheValueReached)
{
    makeTools(3);
    build();
    view->animateIn();
    // The show's curve starts a frame early; the hide's at the moment it starts.
    const double lead = view->presentation().clock().frameInterval();
    tick(100.1 - lead);
    const double reached = view->presentation().progress();
    EXPECT_NEAR(reached, 0.7, 0.01);

    int completions = 0;
    view->animateOut([&] { ++completions; });
    EXPECT_DOUBLE_EQ(view->presentation().progress(), reached);
    tick(100.2 - lead);
    EXPECT_NEAR(view->presentation().progress(), reached * (1 - 0.125), 1e-9);
    EXPECT_EQ(completions, 0);
    tick(100.3 - lead);
    EXPECT_DOUBLE_EQ(view->presentation().progress(), 0);
    EXPECT_DOUBLE_EQ(CenteredScaleEffect::scaleOf(view->grid().tilesHost()), 0.94);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(view->presentation().isRunning());
    tick(100.5 - lead);
    EXPECT_EQ(completions, 1);
}

TEST_F(LauncherViewTest, ShowDuringAHideContinuesAndDropsTheHidesCompletion)
{
    makeTools(3);
    build();
    int completions = 0;
    view->animateOut([&] { ++completions; });
    tick(100.1);
    const double reached = view->presentation().progress();
    EXPECT_NEAR(reached, 0.875, 1e-9);

    view->animateIn();
    EXPECT_DOUBLE_EQ(view->presentation().progress(), reached);
    tick(100.2);
    EXPECT_GT(view->presentation().progress(), reached);
    tick(100.4);
    EXPECT_DOUBLE_EQ(view->presentation().progress(), 1);
    EXPECT_EQ(completions, 0);
}

// The grid's zoom pictures the whole window (33 MB at 3840 x 2160): a hidden
// view keeps none of it, and the next show pictures the grid in the memory
// made ready for it while the window went up rather than in new memory.
TEST_F(LauncherViewTest, AHiddenViewKeepsNoZoomPictureAndTheNextShowUsesThePreparedOne)
{
    makeTools(3);
    build();
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    auto reserve = std::make_shared<PictureReserve>();
    view->setPictureReserve(reserve);
    QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        frame.fill(Qt::transparent);
        view->render(&frame);
    };

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int completions = 0;
        view->animateOut([&] { ++completions; });
        tick(now + 0.05);
        paint();
        ASSERT_NE(gridZoom(), nullptr);
        EXPECT_TRUE(gridZoom()->hasPicture()) << "the hide zooms a picture of the grid";
        tick(now + 1);
        ASSERT_EQ(completions, 1);
        ASSERT_NE(gridZoom(), nullptr) << "hidden at its smallest scale";
        EXPECT_EQ(gridZoom()->pictureBits(), nullptr);

        reserve->prepare(frame.size());
        view->animateIn();
        paint();
        ASSERT_NE(gridZoom(), nullptr);
        EXPECT_TRUE(gridZoom()->hasPicture());
        EXPECT_TRUE(reserve->isEmpty()) << "the show's picture is the memory prepared for it";
        tick(now + 1);
        EXPECT_EQ(gridZoom(), nullptr);
    }
}

// A show whose icons are all there pictures the grid as the view shows,
// before its window maps: the first frame of the zoom lays that picture down,
// and it holds the tiles. Pictured through the zoom itself, it held nothing,
// and every later show zoomed in an empty grid.
TEST_F(LauncherViewTest, ALaterShowPicturesTheGridAheadAndItsFirstFrameShowsTheTiles)
{
    makeTools(3);
    build();
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    settleIcons();
    tick(now + 1);
    ASSERT_EQ(icons.pendingCount(), 0);
    QImage frame(view->size(), QImage::Format_RGB32);
    const auto paint = [&] {
        frame.fill(Qt::black);
        view->render(&frame);
    };
    paint();
    // Where the first tile's icon is at full size, and where the show's first
    // frame draws it: scaled about the middle of the grid.
    QWidget *host = view->grid().tilesHost();
    const QRectF first = view->grid().layouter().tileFrames().first();
    const double iconSide = view->grid().layouter().geometry().iconSide();
    const QPointF iconCentre(first.center().x(), first.top() + 4 + iconSide / 2);
    const QColor shownIcon = frame.pixelColor(host->mapTo(view.get(), iconCentre.toPoint()));
    ASSERT_GT(std::abs(shownIcon.lightness() - frame.pixelColor(20, 540).lightness()), 15);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view->animateOut([this] { view->hide(); });
        tick(now + 1);
        ASSERT_FALSE(view->isVisible());

        // As the launcher's window shows it: the show begins, then the view
        // is shown with its window.
        view->animateIn();
        view->show();
        ASSERT_NE(gridZoom(), nullptr);
        EXPECT_TRUE(gridZoom()->hasPicture()) << "pictured before the window maps";
        const QPointF centre = QRectF(host->rect()).center();
        const double scale = PresentationCurve::gridScale(0);
        const QPointF zoomed = centre + (iconCentre - centre) * scale;
        paint();
        const QColor zoomedIcon = frame.pixelColor(host->mapTo(view.get(), zoomed.toPoint()));
        EXPECT_GT(std::abs(zoomedIcon.lightness() - frame.pixelColor(20, 540).lightness()), 15)
            << "the first frame of the zoom shows the first tile's icon";
        tick(now + 1);
    }
}

TEST_F(LauncherViewTest, SecondHideReplacesTheFirstCompletion)
{
    makeTools(3);
    build();
    int first = 0;
    int second = 0;
    view->animateOut([&] { ++first; });
    tick(100.1);
    view->animateOut([&] { ++second; });
    tick(100.2);
    tick(100.31);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_DOUBLE_EQ(view->presentation().progress(), 0);
}

TEST_F(LauncherViewTest, SecondShowStartsAgainFromZero)
{
    makeTools(3);
    build();
    view->animateIn();
    const double firstFrame = view->presentation().progress();
    ASSERT_LT(firstFrame, 0.5);
    tick(100.15);
    ASSERT_GT(view->presentation().progress(), 0.5);
    view->animateIn();
    EXPECT_DOUBLE_EQ(view->presentation().progress(), firstFrame);
    tick(100.3);
    EXPECT_LT(view->presentation().progress(), 1);
    tick(100.45);
    EXPECT_DOUBLE_EQ(view->presentation().progress(), 1);
}

TEST_F(LauncherViewTest, WithoutAnimationShowAndHideAreImmediate)
{
    for (const bool fromSettings : {false, true}) {
        SCOPED_TRACE(fromSettings);
        makeTools(3);
        build(fromSettings ? QStringList() : QStringList{QStringLiteral("--no-animation")});
        if (fromSettings)
            session->updateSettings([](Settings &s) { s.animate = false; }, false);

        view->animateIn();
        EXPECT_FALSE(view->presentation().isRunning());
        EXPECT_DOUBLE_EQ(PresentationAnimator::alphaOf(*view), 1);
        EXPECT_DOUBLE_EQ(CenteredScaleEffect::scaleOf(view->grid().tilesHost()), 1);

        int completions = 0;
        view->animateOut([&] { ++completions; });
        EXPECT_EQ(completions, 1); // synchronously
        EXPECT_FALSE(view->presentation().isRunning());
        EXPECT_DOUBLE_EQ(view->presentation().progress(), 1);
        EXPECT_DOUBLE_EQ(PresentationAnimator::alphaOf(*view), 1);
        view.reset();
        session.reset();
    }
}

TEST_F(LauncherViewTest, ViewInsideAWindowFadesThroughAnEffect)
{
    makeTools(3);
    QWidget window;
    build({}, &window);
    view->animateIn();
    // The first frame is the fade's second step: a frame at 0 would show nothing.
    EXPECT_GT(PresentationAnimator::alphaOf(*view), 0);
    EXPECT_LT(PresentationAnimator::alphaOf(*view), 0.5);
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1);
    // Halfway through, the ease-out stands at 0.875, a frame further on here.
    tick(100.15);
    EXPECT_GT(PresentationAnimator::alphaOf(*view), 0.875);
    EXPECT_LT(PresentationAnimator::alphaOf(*view), 0.95);
    tick(100.3);
    EXPECT_DOUBLE_EQ(PresentationAnimator::alphaOf(*view), 1);
    EXPECT_EQ(view->graphicsEffect(), nullptr);
    view.reset(); // before the window that parents it
}

// --- What the user sees -----------------------------------------------------------------------

TEST_F(LauncherViewTest, RenderedViewShowsVeiledBackdropTilesAndDots)
{
    makeTools(39);
    build();
    view->show();
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(1920, 1080) * image.devicePixelRatio());
    const auto at = [&](double x, double y) {
        return QColor(image.pixel(int(x * image.devicePixelRatio()), int(y * image.devicePixelRatio())));
    };

    // Empty space: the grey backdrop (51) under the glass and the 0.34 black veil.
    const QColor background = at(20, 540);
    EXPECT_LT(background.red(), 51);
    EXPECT_GT(background.red(), 51 * (1 - 0.34) - 4);
    EXPECT_NEAR(background.red(), background.blue(), 2);

    // The first tile: its icon (or the placeholder while it loads) stands out.
    const QRectF first = view->grid().layouter().tileFrames().first();
    const double iconSide = view->grid().layouter().geometry().iconSide();
    const QColor icon = at(first.center().x(), first.top() + 4 + iconSide / 2);
    EXPECT_GT(std::abs(icon.lightness() - background.lightness()), 15);

    // Two page dots under the grid, the current one bright.
    const double dotX = (1920 - 22) / 2.0 + 3.5;
    EXPECT_GT(at(dotX, 996 + 12).lightness(), 200);
    EXPECT_GT(at(dotX + 15, 996 + 12).lightness(), background.lightness() + 20);
    EXPECT_LT(at(dotX + 15, 996 + 12).lightness(), at(dotX, 996 + 12).lightness());

    // The hint line at the bottom has text.
    int bright = 0;
    for (int x = 700; x < 1220; ++x)
        bright += at(x, 1050).lightness() > 100 ? 1 : 0;
    EXPECT_GT(bright, 20);
}

// The screen's copy of the view after a trip to scroll mode and back is what
// the same page showed before it: the canvas the scroll area held covers the
// view again without hiding the repaints beneath it (no label drawn twice, no
// page smeared over the last).
TEST_F(LauncherViewTest, AfterScrollModeAndBackThePagesPaintAsBefore)
{
    makeTools(39);
    build({QStringLiteral("--no-animation")});
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const auto settle = [&] { settleIcons(); };
    // The search field's caret blinks: its plate is left out.
    const QRect plate(searchPlate(*view)->mapTo(view.get(), QPoint(0, 0)), searchPlate(*view)->size());
    const auto shown = [&] {
        settle();
        QImage image = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(QRectF(plate.topLeft() * image.devicePixelRatio(), plate.size() * image.devicePixelRatio()),
                         Qt::black);
        return image;
    };
    const auto differing = [](const QImage &a, const QImage &b) {
        if (a.size() != b.size())
            return -1;
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
        return count;
    };
    const auto turnTo = [&](int page) {
        view->goToPage(page);
        view->finishPaging();
    };

    const QImage first = shown();
    turnTo(1);
    const QImage second = shown();
    turnTo(0);
    ASSERT_EQ(differing(shown(), first), 0);
    ASSERT_GT(differing(second, first), 1000);

    session->updateSettings([](Settings &s) { s.viewMode = Settings::ViewMode::scroll; }, false);
    ASSERT_NE(differing(shown(), first), 0);
    session->updateSettings([](Settings &s) { s.viewMode = Settings::ViewMode::pages; }, false);
    EXPECT_EQ(differing(shown(), first), 0);
    turnTo(1);
    EXPECT_EQ(differing(shown(), second), 0);
    turnTo(0);
    EXPECT_EQ(differing(shown(), first), 0);

    // A folder's panel leaves nothing behind when it closes.
    view->folderHost().showDemo();
    ASSERT_NE(view->folderHost().overlay(), nullptr);
    ASSERT_NE(differing(shown(), first), 0);
    view->closeFolder();
    EXPECT_EQ(differing(shown(), first), 0);
}

} // namespace
