// The settings window as a whole on a real session: what it shows, its tabs,
// the language rebuild with the window open, the application folders, the
// imports with the arrangement they replace kept beside, the input status and
// its place above the launcher.
#include "settings_test_support.h"

#include "model/layout_backup.h"
#include "support/test_files.h"
#include "settings/settings_tab_bar.h"
#include "settings/settings_tab_button.h"

#include "window_level.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using settings_test::SettingsWindowTest;

// Returns the first push button, in findChildren order, whose text equals the title exactly; with
// no match it records a non-fatal failure naming the title and returns null.
QPushButton *buttonTitled(QWidget *window, const QString &title)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text() == title)
            return button;
    }
    ADD_FAILURE() << "no button " << title.toStdString();
    return nullptr;
}

// A window just built is hidden until showWindow, opens on tab 0 and holds one page per tab, five
// in all.
TEST_F(SettingsWindowTest, ANewWindowShowsTheGeneralPageAndTheTip)
{
    open();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(controller->selectedTab(), 0);
    EXPECT_EQ(controller->pages().size(), 5);
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Tessellon Settings"));
    // Its own size where the monitor holds it (SettingsWindowFitTest).
    EXPECT_EQ(controller->window()->size(),
              SettingsWindowController::fittedSize(QGuiApplication::primaryScreen()->availableGeometry(),
                                                   SettingsWindowController::assumedFrame));
    // The fitted size on the test screen keeps the fixed width of 620 pixels.
    EXPECT_EQ(controller->window()->width(), 620);
    EXPECT_EQ(status(), QStringLiteral("Tip: changes apply immediately. Imports only read sqlite / plist files and "
                                       "never modify the source data."));
    // The tab captions come in the same order as the pages they select.
    const QStringList expected{"General", "Interface", "Apps", "Advanced", "About"};
    QStringList captions;
    for (SettingsTabButton *button : controller->tabBar()->buttons())
        captions << button->caption();
    EXPECT_EQ(captions, expected);

    // Every text's size is in pixels (a 13 pt text is 13 px), never in
    // typographic points, which would render a third larger.
    for (QLabel *label : controller->window()->findChildren<QLabel *>()) {
        // Empty labels are skipped because they carry no text whose size matters.
        if (!label->text().isEmpty())
            EXPECT_GT(label->font().pixelSize(), 0) << label->text().toStdString();
    }
    for (QAbstractButton *button : controller->window()->findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty())
            EXPECT_GT(button->font().pixelSize(), 0) << button->text().toStdString();
    }
    // Pop-ups are checked for one exact size, 15 px, rather than just for a pixel size.
    for (QComboBox *popup : controller->window()->findChildren<QComboBox *>())
        EXPECT_EQ(popup->font().pixelSize(), 15) << popup->objectName().toStdString();
}

// Defaults are written before open so the session starts with them; the window then only reads
// them.
TEST_F(SettingsWindowTest, ShowingCopiesTheSettingsInWithoutWritingAny)
{
    defaults.setObject(Settings::key(u"columns"), 10);
    defaults.setObject(Settings::key(u"rows"), 3);
    defaults.setObject(Settings::key(u"sideInset"), 0.16);
    defaults.setObject(Settings::key(u"iconScale"), 1.0);
    defaults.setObject(Settings::key(u"hotCorner"), QStringLiteral("bottomLeft"));
    defaults.setObject(Settings::key(u"showHidden"), true);
    open();
    // The write count is taken after open, so only what the two showings write is measured, and
    // they must write nothing.
    const int writes = defaults.writes;
    controller->showWindow();
    controller->showWindow();
    EXPECT_EQ(defaults.writes, writes);

    // Columns 10 is item 6 of the seven choices 4 to 10, and rows 3 is item 0 of five, so the
    // lowest row choice is 3.
    EXPECT_EQ(control<PopupButton>("columnsPopup")->currentIndex(), 6);
    EXPECT_EQ(control<PopupButton>("columnsPopup")->count(), 7);
    EXPECT_EQ(control<PopupButton>("rowsPopup")->currentIndex(), 0);
    EXPECT_EQ(control<PopupButton>("rowsPopup")->count(), 5);
    // bottomLeft maps to item 3 of Off, Top left, Top right, Bottom left, Bottom right.
    EXPECT_EQ(control<PopupButton>("cornerPopup")->currentIndex(), 3);
    // The stored fractions 0.16 and 1.0 are shown as whole percentages, 16% and 100%.
    EXPECT_EQ(control<QLabel>("marginValueLabel")->text(), QStringLiteral("16%"));
    EXPECT_EQ(control<QLabel>("iconValueLabel")->text(), QStringLiteral("100%"));
    EXPECT_TRUE(control<ToggleSwitch>("hiddenButton")->isChecked());
    EXPECT_FALSE(control<ToggleSwitch>("adoptGridButton")->isChecked());

    // A change made elsewhere shows at the next showing.
    session->updateSettings([](Settings &settings) { settings.columns = 4; });
    controller->showWindow();
    // Columns 4 is the first choice, so the reshown pop-up moves to index 0.
    EXPECT_EQ(control<PopupButton>("columnsPopup")->currentIndex(), 0);
}

TEST_F(SettingsWindowTest, PopupsListTheirChoicesInOrder)
{
    open();
    // Each pop-up's items are compared as a whole list, so the order of the choices is part of
    // what is checked.
    EXPECT_EQ(control<PopupButton>("hotKeyPopup")->items(),
              (QStringList{"Alt+Space", "F4", "Super+Shift+Space", "Ctrl+Space", "Off"}));
    EXPECT_EQ(control<PopupButton>("cornerPopup")->items(),
              (QStringList{"Off", "Top left", "Top right", "Bottom left", "Bottom right"}));
    EXPECT_EQ(control<PopupButton>("languagePopup")->items(),
              (QStringList{"Follow system", "简体中文", "English", "Français", "Deutsch", "日本語", "Русский",
                           "Español"}));
    EXPECT_EQ(control<PopupButton>("columnsPopup")->items(), (QStringList{"4", "5", "6", "7", "8", "9", "10"}));
}

TEST_F(SettingsWindowTest, TabsSwitchPagesAndAutomationLogsTheTab)
{
    open();
    // The automation entry selects a tab by index and logs the tab and page count.
    controller->selectTabForAutomation(2);
    EXPECT_EQ(controller->selectedTab(), 2);
    EXPECT_EQ(controller->tabBar()->selectedIndex(), 2);
    // The scroll area shows the page object for the tab, not a copy.
    EXPECT_EQ(controller->window()->findChild<QScrollArea *>(QStringLiteral("pageScroll"))->widget(),
              controller->pages().at(2).data());
    // Indexes 7 and -1 lie outside 0 to 4 and leave the selection on tab 2.
    for (int outside : {7, -1}) {
        controller->selectTabForAutomation(outside);
        EXPECT_EQ(controller->selectedTab(), 2);
    }
    // Three identical lines: the valid call and both refused calls each log the tab in force, so a
    // refused index is still recorded.
    EXPECT_EQ(logLines.filter(QStringLiteral("[settings]")),
              (QStringList{"[settings] tab=2 pages=5", "[settings] tab=2 pages=5", "[settings] tab=2 pages=5"}));

    // A click on the bar arrives as its tabClicked signal, here emitted directly, and the
    // controller follows it.
    emit controller->tabBar()->tabClicked(4);
    EXPECT_EQ(controller->selectedTab(), 4);
}

// Every text a person reads in the window, except the language names (each
// stands in its own language) and the fixed key combinations.
QStringList visibleTexts(QWidget *window)
{
    // The title is read first; labels, buttons, tab captions and pop-up items follow.
    QStringList texts{window->windowTitle()};
    for (QLabel *label : window->findChildren<QLabel *>())
        texts << label->text();
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        texts << button->text();
    for (SettingsTabButton *tab : window->findChildren<SettingsTabButton *>())
        texts << tab->caption();
    for (PopupButton *popup : window->findChildren<PopupButton *>()) {
        // The language pop-up is left out since each of its names is written in its own language.
        if (popup->objectName() != QLatin1String("languagePopup"))
            texts << popup->items();
    }
    // Controls with no text add empty strings, which are dropped so they are not checked.
    texts.removeAll(QString());
    return texts;
}

TEST_F(SettingsWindowTest, ChoosingALanguageRebuildsTheOpenWindowInIt)
{
    // One app exists so the Apps page has content to rebuild.
    makeApp(QStringLiteral("Alpha"));
    open();
    controller->showWindow();
    controller->selectTabForAutomation(2);
    // The position, tab and pages are captured to prove the rebuild keeps place and tab but
    // replaces the pages.
    const QPoint topLeft = controller->window()->pos();
    const QList<QPointer<QWidget>> oldPages = controller->pages();
    // QPointer turns null if the pop-up is deleted, so comparing it later shows the same pop-up
    // survived the rebuild.
    QPointer<PopupButton> languagePopup = control<PopupButton>("languagePopup");

    // Index 4 in Follow system, 简体中文, English, Français, Deutsch is Deutsch.
    choose("languagePopup", 4); // Deutsch

    EXPECT_EQ(L10n::current(), AppLanguage::de);
    // The choice is stored at once as the language code.
    EXPECT_EQ(storedText("language"), QStringLiteral("de"));
    EXPECT_EQ(controller->selectedTab(), 2);
    EXPECT_EQ(controller->tabBar()->selectedIndex(), 2);
    EXPECT_EQ(controller->window()->pos(), topLeft);
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Tessellon-Einstellungen"));
    EXPECT_EQ(status(), QStringLiteral("Oberflächensprache: Deutsch"));
    EXPECT_EQ(languagePopup.data(), control<PopupButton>("languagePopup"));
    // The surviving pop-up still shows the chosen item.
    EXPECT_EQ(languagePopup->currentIndex(), 4);

    // The old pages go once the handler that changed the language is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each old page must be deleted by now, with its QPointer null.
    for (const QPointer<QWidget> &page : oldPages)
        EXPECT_TRUE(page.isNull());
    EXPECT_EQ(controller->pages().size(), 5);

    // Any character in this ideograph range would be text left over from a page that was not
    // rebuilt.
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (const QString &text : visibleTexts(controller->window()))
        EXPECT_FALSE(text.contains(chinese)) << text.toStdString();
    QStringList captions;
    for (SettingsTabButton *button : controller->tabBar()->buttons())
        captions << button->caption();
    EXPECT_EQ(captions, (QStringList{"Allgemein", "Oberfläche", "Apps", "Erweitert", "Über"}));
    // Fixed widths come with the first build and stay.
    for (const char *name : {"columnsPopup", "languagePopup", "hotKeyPopup"})
        EXPECT_EQ(control<PopupButton>(name)->maximumWidth(), 200) << name;
    EXPECT_EQ(control<SettingsSlider>("marginSlider")->maximumWidth(), 200);
    EXPECT_GE(control<QLabel>("inputStatusLabel")->maximumWidth(), 150);
    // Equal minimum and maximum widths pin the input status label so changing text cannot resize
    // it.
    EXPECT_EQ(control<QLabel>("inputStatusLabel")->minimumWidth(), control<QLabel>("inputStatusLabel")->maximumWidth());

    // And back, twice in a row, with every control still in place.
    choose("languagePopup", 2);
    choose("languagePopup", 6);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(L10n::current(), AppLanguage::ru);
    // The corner pop-up's first item is Off, now in Russian.
    EXPECT_EQ(control<PopupButton>("cornerPopup")->items().first(), QStringLiteral("Выкл."));
    // Choosing 4 columns after the rebuilds still reaches the settings and is stored.
    choose("columnsPopup", 0);
    EXPECT_EQ(storedText("columns"), QStringLiteral("4"));
}

TEST_F(SettingsWindowTest, ChoosingTheLanguageInForceRebuildsNothing)
{
    open();
    controller->showWindow();
    const QList<QPointer<QWidget>> pages = controller->pages();
    // Index 2 is English, the language already in force, so the pages must stay the same objects.
    choose("languagePopup", 2); // English, already in force
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller->pages(), pages);
    // The status line still reports the language even when nothing is rebuilt.
    EXPECT_EQ(status(), QStringLiteral("Interface language set to English"));
}

TEST_F(SettingsWindowTest, FoldersAreAddedOnceAndRemovedBySelection)
{
    // The folder is made with an app inside so adding it changes what the session finds.
    const QString extra = path(QStringLiteral("Extra"));
    makeApp(extra, QStringLiteral("Zeta"), QStringLiteral("com.t.zeta"));
    open();
    controller->showWindow();
    QListWidget *table = control<QListWidget>("sourcesTable");
    // With no custom folders the note about the default folders is shown.
    EXPECT_FALSE(control<QLabel>("emptySourcesLabel")->isHidden());

    // Cancelled: nothing, not even a status line.
    const QString tip = status();
    // chosenFolder is still empty, so the panel answers as cancelled and neither the status nor
    // the list changes.
    buttonTitled(controller->window(), QStringLiteral("Add folder…"))->click();
    EXPECT_EQ(status(), tip);

    chosenFolder = extra;
    buttonTitled(controller->window(), QStringLiteral("Add folder…"))->click();
    // The added folder joins the layout's custom sources, its app is scanned at once and the table
    // gains one row.
    EXPECT_EQ(status(), QStringLiteral("Added: ") + extra);
    EXPECT_EQ(session->layout().customSources, QStringList{extra});
    EXPECT_TRUE(session->app(QStringLiteral("com.t.zeta")).has_value());
    EXPECT_EQ(table->count(), 1);

    // The same folder chosen again is reported and not added a second time.
    buttonTitled(controller->window(), QStringLiteral("Add folder…"))->click();
    EXPECT_EQ(status(), QStringLiteral("Already listed: ") + extra);
    EXPECT_EQ(session->layout().customSources, QStringList{extra});
    // A status longer than the window is wide wraps within the bar.
    auto *line = control<QLabel>("statusLabel");
    EXPECT_TRUE(line->wordWrap());
    // Eight repeats of a path make the line far wider than the window, so it must wrap.
    const QString longStatus = QStringLiteral("Already listed: ") + QStringLiteral("/home/someone/Applications ").repeated(8);
    line->setText(longStatus);
    // The label must be at least as tall as its wrapped text needs at its width, or lines would be
    // cut.
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));

    controller->showWindow();
    EXPECT_TRUE(control<QLabel>("emptySourcesLabel")->isHidden());

    // Nothing selected: nothing removed, nothing said.
    table->clearSelection();
    table->setCurrentRow(-1);
    buttonTitled(controller->window(), QStringLiteral("Remove selected"))->click();
    EXPECT_EQ(session->layout().customSources, QStringList{extra});

    // Row 0 is the only folder; removing it also drops its app from the session.
    table->setCurrentRow(0);
    buttonTitled(controller->window(), QStringLiteral("Remove selected"))->click();
    EXPECT_EQ(status(), QStringLiteral("Selected source removed."));
    EXPECT_TRUE(session->layout().customSources.isEmpty());
    EXPECT_FALSE(session->app(QStringLiteral("com.t.zeta")).has_value());
    EXPECT_EQ(table->count(), 0);
}

// The note on the folders scanned by default stands for an empty list: it
// goes with the first folder added and comes back with the last removed,
// while the window stays open.
TEST_F(SettingsWindowTest, TheDefaultFoldersNoteFollowsTheListAtOnce)
{
    // The same folder setup as above, but the note is checked without showing the window again in
    // between.
    const QString extra = path(QStringLiteral("Extra"));
    makeApp(extra, QStringLiteral("Zeta"), QStringLiteral("com.t.zeta"));
    open();
    controller->showWindow();
    auto *note = control<QLabel>("emptySourcesLabel");
    ASSERT_FALSE(note->isHidden());

    chosenFolder = extra;
    buttonTitled(controller->window(), QStringLiteral("Add folder…"))->click();
    ASSERT_EQ(session->layout().customSources, QStringList{extra});
    EXPECT_TRUE(note->isHidden());

    control<QListWidget>("sourcesTable")->setCurrentRow(0);
    buttonTitled(controller->window(), QStringLiteral("Remove selected"))->click();
    ASSERT_TRUE(session->layout().customSources.isEmpty());
    EXPECT_FALSE(note->isHidden());
}

TEST_F(SettingsWindowTest, RearrangingKeepsThePreviousArrangementBeside)
{
    makeApp(QStringLiteral("Beta"));
    makeApp(QStringLiteral("Alpha"));
    open();
    // Moving the second item of page 0 to the front leaves the order off name order, so Rearrange
    // has something to change.
    session->commit([](LauncherLayout &layout) { layout.move(layout.pages()[0][1].id, 0, 0); });
    // The stored file's bytes are kept to compare with the backup written by Rearrange.
    const QByteArray arranged = readAll(session->store().fileURL());
    const QString order = session_test::describe(session->layout().pages());

    buttonTitled(controller->window(), QStringLiteral("Rearrange"))->click();

    EXPECT_EQ(status(), QStringLiteral("Layout rearranged by name."));
    EXPECT_EQ(session_test::describe(session->layout().pages()), QStringLiteral("com.t.alpha com.t.beta"));
    // The backup beside the store holds exactly the bytes that were stored before the
    // rearrangement.
    EXPECT_EQ(readAll(LayoutBackup::pathFor(session->store().fileURL())), arranged);
    // Decoding the backup yields the order that was replaced.
    EXPECT_EQ(session_test::describe(LayoutStore::decodeLayout(arranged)->pages()), order);
}

TEST_F(SettingsWindowTest, ImportingTheSystemLauncherKeepsThePreviousArrangementBeside)
{
    makeApp(QStringLiteral("Alpha"));
    makeApp(QStringLiteral("Beta"));
    open();
    // An import that finds nothing leaves an earlier backup exactly as it was.
    const QString backup = LayoutBackup::pathFor(session->store().fileURL());
    // A marker file stands in the backup place to show an import that finds nothing leaves it
    // untouched.
    writeFile(backup, "an earlier arrangement");
    buttonTitled(controller->window(), QStringLiteral("Import system launcher layout"))->click();
    // With no system database the import reports nothing found and writes no backup.
    EXPECT_EQ(status(), QStringLiteral("System launcher layout database not found (or it is empty)."));
    EXPECT_EQ(readAll(backup), "an earlier arrangement");

    // One page listing Beta before Alpha, the reverse of name order, so the import's effect is
    // visible.
    makeNativeDatabase({{id(QStringLiteral("Beta")), id(QStringLiteral("Alpha"))}});
    const QByteArray before = readAll(session->store().fileURL());
    buttonTitled(controller->window(), QStringLiteral("Import system launcher layout"))->click();
    ASSERT_TRUE(session->imports().lastSummary());
    // The status is built from the import summary's own status text.
    EXPECT_EQ(status(), QStringLiteral("Imported from the system launcher: %1.").arg(session->imports().lastSummary()->statusText()));
    EXPECT_EQ(session_test::describe(session->layout().pages()), QStringLiteral("com.t.beta com.t.alpha"));
    // The backup holds the store as it was just before this import.
    EXPECT_EQ(readAll(LayoutBackup::pathFor(session->store().fileURL())), before);
}

TEST_F(SettingsWindowTest, ImportingFromAChosenSource)
{
    makeApp(QStringLiteral("Alpha"));
    makeApp(QStringLiteral("Beta"));
    open();
    QPushButton *importOther = buttonTitled(controller->window(), QStringLiteral("Import layout from another launcher…"));
    importOther->click();
    // With no sources found the chooser panel is never run, only a status is shown.
    EXPECT_EQ(status(), QStringLiteral("No layout data from other launchers was found on this computer."));
    EXPECT_EQ(panelRuns, 0);

    makeNativeDatabase({{id(QStringLiteral("Beta")), id(QStringLiteral("Alpha"))}});
    const QString layoutBefore = session_test::describe(session->layout().pages());
    const QString statusBefore = status();
    // An empty choice answers the panel as cancelled: the panel runs, but status and layout stay
    // as they were.
    chosenSource.reset(); // Cancel
    importOther->click();
    EXPECT_EQ(panelRuns, 1);
    // The one database made is the only source offered.
    EXPECT_EQ(offeredSources.size(), 1);
    EXPECT_EQ(status(), statusBefore);
    EXPECT_EQ(session_test::describe(session->layout().pages()), layoutBefore);

    // Choosing item 0 imports from that source; the backup is then expected to hold the store
    // taken just before.
    chosenSource = 0;
    const QString backup = LayoutBackup::pathFor(session->store().fileURL());
    const QByteArray arranged = readAll(session->store().fileURL());
    importOther->click();
    ASSERT_TRUE(session->imports().lastSummary());
    EXPECT_EQ(readAll(backup), arranged);
    // The status names the source by its label.
    const QString label = LayoutSource(LayoutSource::systemLaunchpad).label();
    // The status speaks of what was imported, not of the file format it was read from.
    EXPECT_EQ(status(), QStringLiteral("Imported from %1. %2").arg(label, session->imports().lastSummary()->statusText()));
    EXPECT_EQ(session_test::describe(session->layout().pages()), QStringLiteral("com.t.beta com.t.alpha"));

    // A source whose layout reads as empty.
    // It applies nothing, so the arrangement kept before the last import stays.
    makeNativeDatabase({});
    importOther->click();
    EXPECT_EQ(status(), label + QStringLiteral(" has no layout to import."));
    EXPECT_EQ(readAll(backup), arranged);
}

TEST_F(SettingsWindowTest, RescanReportsTheApplicationsFound)
{
    makeApp(QStringLiteral("Alpha"));
    open();
    // Beta is made after open, so only the rescan can find it, giving two apps.
    makeApp(QStringLiteral("Beta"));
    buttonTitled(controller->window(), QStringLiteral("Rescan"))->click();
    EXPECT_EQ(status(), QStringLiteral("Rescan complete. Apps found: 2."));
}

TEST_F(SettingsWindowTest, InputStatusFollowsTheInputChannels)
{
    open();
    QLabel *line = control<QLabel>("inputStatusLabel");
    // No status from the delegate reads as channels not running.
    EXPECT_EQ(line->text(), QStringLiteral("Input channels not running"));
    // Standing alone the status starts as a sentence does.
    inputStatus = QStringLiteral("keyboard ready, no gestures");
    // The label is refreshed only on request; the delegate's text gets a capital first letter.
    controller->refreshInputStatus();
    EXPECT_EQ(line->text(), QStringLiteral("Keyboard ready, no gestures"));

    // "Retry" says what it did: it asked the X server again, with the answer.
    inputStatus = QStringLiteral("refused by the X server");
    // Retry calls the delegate's accessibility request once, then reads the status anew.
    control<QPushButton>("accessibilityButton")->click();
    EXPECT_EQ(accessibilityRequests, 1);
    EXPECT_EQ(line->text(), QStringLiteral("Refused by the X server"));
    // In the status line the answer stays lower case inside a sentence ending with a period.
    EXPECT_EQ(status(), QStringLiteral("Asked the X server for the input channels again: refused by the X server."));
}

TEST_F(SettingsWindowTest, TheWindowStaysAboveTheLauncher)
{
    QWidget launcher;
    launcher.setWindowTitle(QStringLiteral("Tessellon"));
    // The launcher stands at the launcher level so the settings window can be compared against it.
    WindowLevel::set(&launcher, WindowLevel::launcher);
    launcher.show();
    // The delegate hands this widget to the controller as the launcher window.
    launcherWindow = &launcher;
    open();
    controller->showWindow();
    ASSERT_NE(controller->window()->windowHandle(), nullptr);
    // The settings window is made transient for the launcher and placed at a higher level.
    EXPECT_EQ(controller->window()->windowHandle()->transientParent(), launcher.windowHandle());
    EXPECT_GT(WindowLevel::of(controller->window()), WindowLevel::of(&launcher));

    // Closing hides and keeps the same window for the next show.
    QWidget *window = controller->window();
    int closes = 0;
    // onClose is called once per close of the window.
    controller->onClose = [&] { ++closes; };
    window->close();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(closes, 1);
    controller->showWindow();
    // The same widget is shown again rather than a new one built.
    EXPECT_EQ(controller->window(), window);
    EXPECT_TRUE(controller->isVisible());
    // The controller goes first so its window is gone before the local launcher widget is
    // destroyed at the end of the test.
    controller.reset();
}

// A window the person minimized is still open: asked for again (from the
// tray, the launcher or a later start), it comes back on screen, where a
// raise alone would leave it minimized.
TEST_F(SettingsWindowTest, AMinimizedWindowAskedForAgainComesBack)
{
    open();
    controller->showWindow();
    QWidget *window = controller->window();
    // Minimizing keeps the window visible, so isVisible alone cannot tell it is off screen.
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(window->isMinimized());
    ASSERT_TRUE(controller->isVisible());

    // Showing again must clear the minimized state, not only raise the window.
    controller->showWindow();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(controller->isVisible());
}

// One monitor case: a name for the test, the free area, the frame around the window and the size
// expected.
struct FitCase
{
    const char *name;
    QRect available;
    QMargins frame;
    QSize size;
};

// Googletest uses this overload to print a case, so failures show just the name.
void PrintTo(const FitCase &row, std::ostream *out)
{
    *out << row.name;
}

class SettingsWindowFitTest : public ::testing::TestWithParam<FitCase>
{
};

// The window keeps its own 620 x 730 where it fits with its frame, and is
// cut to the monitor's free area where it does not.
TEST_P(SettingsWindowFitTest, TheWindowAndItsFrameFitTheFreeArea)
{
    const FitCase &row = GetParam();
    // The fitted size is a pure function of free area and frame, so no window is needed.
    const QSize size = SettingsWindowController::fittedSize(row.available, row.frame);
    EXPECT_EQ(size, row.size);
    // Areas under 400 high are exempt because there the window stays at its least size even if
    // that overflows.
    EXPECT_TRUE(row.available.height() < 400 || size.grownBy(row.frame).height() <= row.available.height());
}

// Worked cases: FullHd and Wxga keep 730 since 730 + 23 of frame fits; WxgaWithPanel gets 740 − 23
// = 717; Hd 720 − 23 = 697; HdBare has no frame so 720; Narrow is cut to 600 − 8 = 592 wide but
// keeps 730 as 764 is free; Tiny stays at its least size, 360 by 284.
INSTANTIATE_TEST_SUITE_P(
    Monitors, SettingsWindowFitTest,
    ::testing::Values(FitCase{"FullHd", QRect(0, 0, 1920, 1080), QMargins(1, 22, 1, 1), QSize(620, 730)},
                      FitCase{"Wxga", QRect(0, 0, 1366, 768), QMargins(1, 22, 1, 1), QSize(620, 730)},
                      FitCase{"WxgaWithPanel", QRect(0, 28, 1366, 740), QMargins(1, 22, 1, 1), QSize(620, 717)},
                      FitCase{"Hd", QRect(0, 0, 1280, 720), QMargins(1, 22, 1, 1), QSize(620, 697)},
                      FitCase{"HdBare", QRect(1280, 0, 1280, 720), QMargins(), QSize(620, 720)},
                      FitCase{"Narrow", QRect(0, 0, 600, 800), QMargins(4, 32, 4, 4), QSize(592, 730)},
                      FitCase{"Tiny", QRect(0, 0, 320, 240), QMargins(), QSize(360, 284)}),
    [](const ::testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

// On a monitor lower than the window's own height (1280 x 720), the window
// and its frame fit the free area, and every page can be scrolled to its
// end.
TEST_F(SettingsWindowTest, OnALowMonitorTheWindowFitsAndEveryPageScrolls)
{
    const QRect available(0, 0, 1280, 720);
    // Setting the area makes open pass the controller a fixed free area instead of the screen's.
    availableArea = available;
    open();
    controller->showWindow();
    // Pending layout events run so sizes are final before they are read.
    QCoreApplication::processEvents();
    QWidget *window = controller->window();
    // 684 pixels: 36 of the 720 are left for the frame, so the frame geometry stays inside the
    // free area.
    EXPECT_EQ(window->height(), 720 - 36);
    EXPECT_TRUE(available.contains(window->frameGeometry()))
        << window->frameGeometry().y() << "+" << window->frameGeometry().height() << " in " << available.height();

    // The tab row on top, the status bar along the bottom, the page area
    // between them.
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("pageScroll"));
    ASSERT_NE(scroll, nullptr);
    auto *statusBar = window->findChild<QWidget *>(QStringLiteral("statusBar"));
    ASSERT_NE(statusBar, nullptr);
    // The status bar ends at the window's bottom edge.
    EXPECT_EQ(statusBar->mapTo(window, QPoint(0, statusBar->height())).y(), window->height());
    // The page area ends where the status bar starts, and it starts right below the tab bar.
    EXPECT_EQ(scroll->mapTo(window, QPoint(0, scroll->height())).y(), statusBar->mapTo(window, QPoint(0, 0)).y());
    EXPECT_EQ(scroll->mapTo(window, QPoint(0, 0)).y(), controller->tabBar()->height());

    for (int page = 0; page < SettingsWindowController::pageCount; ++page) {
        controller->selectTabForAutomation(page);
        QCoreApplication::processEvents();
        QWidget *shown = scroll->widget();
        ASSERT_NE(shown, nullptr);
        int lastBottom = 0;
        // Only direct children of the page that are visible within it count; the lowest bottom
        // edge is the end of the page's content.
        for (QWidget *child : shown->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(shown))
                lastBottom = std::max(lastBottom, child->geometry().bottom() + 1);
        }
        // A page with no visible rows would pass the scroll check trivially, so it fails here
        // instead.
        ASSERT_GT(lastBottom, 0) << "page " << page;
        // Scrolled to the end, the page's last row is in view.
        EXPECT_GE(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height(), lastBottom)
            << "page " << page;
    }
}

// On a monitor narrower than the row of tabs the window narrows (to 360 at
// the least), and the tabs narrow with it: each is whole within the window,
// not the first and the last cut to a sliver at its edges.
class NarrowMonitorTabsTest : public SettingsWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(NarrowMonitorTabsTest, EveryTabIsWholeWithinTheWindow)
{
    // Each width is below the window's own 620, so the window must narrow.
    availableArea = QRect(0, 0, GetParam(), 800);
    open();
    controller->showWindow();
    QWidget *window = controller->window();
    // The test means nothing unless the window did narrow below its own width.
    ASSERT_LT(window->width(), SettingsWindowController::windowWidth);
    const QList<SettingsTabButton *> tabs = controller->tabBar()->buttons();
    ASSERT_EQ(tabs.size(), SettingsWindowController::pageCount);
    for (const SettingsTabButton *tab : tabs) {
        // The tab's rectangle in window coordinates must lie wholly inside the window.
        const QRect shown(tab->mapTo(window, QPoint(0, 0)), tab->size());
        EXPECT_TRUE(window->rect().contains(shown))
            << "tab " << tab->caption().toStdString() << " from " << shown.left() << " to " << shown.right()
            << " in a window " << window->width() << " wide";
    }
}

// 320 lies below the least width of 360; the others lie between it and 620.
INSTANTIATE_TEST_SUITE_P(Widths, NarrowMonitorTabsTest, ::testing::Values(320, 368, 480, 560),
                         [](const ::testing::TestParamInfo<int> &info) { return std::to_string(info.param); });

TEST_F(SettingsWindowTest, AboutShowsTheBuildsVersion)
{
    // An empty build version falls back to 1.0 in the About label.
    version = QString();
    open();
    EXPECT_EQ(control<QLabel>("aboutVersion")->text(), QStringLiteral("Version 1.0"));
    // The first window is dropped before open builds a new session, host and controller with the
    // new version.
    controller.reset();
    version = QStringLiteral("2.4.1");
    open();
    EXPECT_EQ(control<QLabel>("aboutVersion")->text(), QStringLiteral("Version 2.4.1"));
}

TEST_F(SettingsWindowTest, TheWindowLineDescribesTheWindow)
{
    open();
    controller->showWindow();
    // The line reports the frame's place and size and the native window id.
    const QString line = controller->windowLine();
    // The frame: the window and whatever the platform draws around it.
    static const QRegularExpression shape(
        QStringLiteral("^\\[windows\\] settings x=-?\\d+ y=-?\\d+ w=(\\d+) h=(\\d+) id=(\\d+)$"));
    // The whole line must match, anchored at both ends, or its numbers are not read.
    const QRegularExpressionMatch match = shape.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    // The frame includes what the platform draws, so it is at least as wide and as tall as the
    // window.
    EXPECT_GE(match.captured(1).toInt(), controller->window()->width());
    EXPECT_GE(match.captured(2).toInt(), controller->window()->height());
    // The id is the window's native handle as an unsigned number.
    EXPECT_EQ(match.captured(3).toULongLong(), quint64(controller->window()->winId()));
}

} // namespace
