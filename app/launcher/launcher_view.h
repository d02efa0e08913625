#pragma once

#include "launcher/centered_scale_effect.h"
#include "launcher/context_menu_actions.h"
#include "launcher/edge_paging.h"
#include "launcher/edit_mode_controller.h"
#include "launcher/fill_view.h"
#include "launcher/folder_host.h"
#include "launcher/grid_tiles.h"
#include "launcher/launcher_chrome.h"
#include "launcher/launcher_grid.h"
#include "launcher/launcher_key_routing.h"
#include "launcher/launcher_pages.h"
#include "launcher/page_canvas.h"
#include "launcher/pointer_press_controller.h"
#include "launcher/presentation_animator.h"
#include "launcher/row_reflow.h"
#include "launcher/search_plate.h"
#include "launcher/tile_drag_controller.h"
#include "launcher/uninstall_preview_automation.h"
#include "paging/frame_clock.h"
#include "paging/page_turner.h"
#include "options/launch_options.h"

#include "model/app_item.h"
#include "model/layout_entry.h"
#include "model/settings.h"
#include "policy/edit_mode_badge_placement.h"
#include "policy/grid_geometry.h"
#include "policy/menu_action.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppTile;
class IconProvider;
class LauncherSession;
class PageDotsView;
class PictureReserve;
class QContextMenuEvent;
class QDialog;
class QLineEdit;
class QScrollArea;
class UninstallRequests;
class WallpaperBackdrop;
class WindowUnderPointer;

// The whole content of the launcher window: blurred wallpaper, search plate,
// the grid of tiles (one page at a time, or one scrolling list), page dots,
// hint line, drop marker and settings button. The view makes the subviews
// and the parts, gives each part only what it may change, routes its events
// to them and follows their signals; it names the launcher's operations for
// the shell and the automation (see docs/architecture.md).
class LauncherView : public QWidget
{
    Q_OBJECT

public:
    // The frame is the covered screen's rectangle; the session and the icon
    // provider outlive the view.
    LauncherView(const QRect &frame, LauncherSession &session, IconProvider &icons, const LaunchOptions &options,
                 QWidget *parent = nullptr);
    ~LauncherView() override;

    LauncherView(const LauncherView &) = delete;
    LauncherView &operator=(const LauncherView &) = delete;

    // --- What the person asked of the owner ------------------------------------------
    // Every way the view opens an application ends in openAppRequested (a
    // click, Return, a folder's member, the context menu); a click on empty
    // space, Escape and the like in hideRequested; the settings button in
    // settingsRequested.
signals:
    void hideRequested();
    void openAppRequested(const AppItem &app);
    void settingsRequested();

public:
    // Runs a modal dialog and returns its result; the owner sets the alert
    // runner with its watchdog. Plain exec() when unset. A function rather
    // than a signal: one answerer gives the dialog's result back.
    std::function<int(QDialog &dialog)> runModal;

    // --- Set by the owner ------------------------------------------------------------
    // Where uninstall requests go; not owned.
    void setUninstallRequests(UninstallRequests *requests) { m_uninstall.setRequests(requests); }
    // Tells a tile drag when the pointer is over another application's window
    // stacked above the launcher; none by default (no other window is seen).
    void setWindowUnderPointer(std::shared_ptr<WindowUnderPointer> windowUnderPointer)
    {
        m_tileDrag.setWindowUnderPointer(std::move(windowUnderPointer));
    }
    // Where the memory of the picture each show zooms is prepared (while the
    // window goes up); what a show has not used is given back when it is over.
    void setPictureReserve(std::shared_ptr<PictureReserve> reserve) { m_pictureReserve = std::move(reserve); }
    // The plain colour the host paints under the view, while it knows it: the
    // fade then draws the view in place rather than through a picture of it.
    void setPresentationUnderlay(FadeEffect::Underlay underlay) { m_presentation.setUnderlay(std::move(underlay)); }
    // Replaces the media time of the view and of every clock of its parts
    // (tests and benchmarks drive them).
    void setTimeSource(FrameClock::TimeSource timeSource);

    // --- What the view shows, read-only -------------------------------------------------
    // The grid every part reads: its entries, query, selection, page, the
    // canvas its tiles stand on and where they stand.
    const LauncherGrid &grid() const { return m_grid; }
    // What is typed into. The other subviews carry object names ("searchPlate",
    // "searchIcon", "scrollContainer", "pageDots", "hintLabel",
    // "settingsButton", "dropMarker") by which they are found.
    QLineEdit *searchField() const { return m_searchPlate->field(); }
    // The wallpaper behind everything, and whether it is ready (automation).
    WallpaperBackdrop *backdrop() const { return m_backdrop; }

    // --- The parts, for the owner, the automation and tests -------------------------------
    PresentationAnimator &presentation() { return m_presentation; }
    EditModeController &editMode() { return m_editMode; }
    TileDragController &tileDrag() { return m_tileDrag; }
    RowReflow &rowReflow() { return m_reflow; }
    PageTurner &pageTurner() { return m_pages.turner(); }
    // The open folder (overlay()), opening one on a given page, its drops.
    FolderHost &folderHost() const;
    // The context menu, its rename prompt and where "show in the file
    // manager" goes.
    ContextMenuActions &contextMenuActions() const;

    // --- Build, rebuild and relayout (launcher_view_build.cpp) ------------------------
    void rebuild();
    void relayout();

    // --- Show and hide (launcher_view_presentation.cpp) ------------------------------
    void animateIn();
    void animateOut(std::function<void()> completion);

    // --- Chrome, localized text, search and keys (launcher_view_chrome.cpp) -----------
    void applyEditModeHint();
    void refreshLocalizedText();
    // Ends the search, if any: the field empties and the whole grid returns;
    // page and selection stay as they are.
    void clearSearch();
    void focusSearchField() { m_searchPlate->focusField(); }

    // --- Page turns and the automation's inputs (launcher_view_paging.cpp) ---------------
    void goToPage(int page);
    void finishPaging();
    void simulatePageInputForAutomation(const QString &input);
    // "--simulate-drop": replays a drop described by its argument and logs the "[drop] sim" lines.
    void simulateDropForAutomation(const QString &spec);

    // --- Edit mode (launcher_view.cpp) ------------------------------------------------
    void syncOptionKeyBaseline();
    void exitEditMode() { m_editMode.exit(); }
    // One Alt (Option) change: whether it is down after the change, and the
    // key code of the key that changed (58 left, 61 right).
    void handleOptionFlags(bool optionDown, int keyCode);
    void simulateOptionKeyForAutomation() { m_editMode.simulateOptionKeyForAutomation(); }
    void releaseOptionForAutomation() { m_editMode.releaseOptionForAutomation(); }
    void enterEditModeForAutomation() { m_editMode.enterEditModeForAutomation(); }

    // --- Uninstall (UninstallPreviewAutomation) ------------------------------------------
    void uninstall(const QStringList &appIDs, bool previewOnly = false) { m_uninstall.uninstall(appIDs, previewOnly); }
    void previewUninstall(const QString &matching) { m_uninstall.previewMatching(matching); }
    void previewUninstallFromFirstBadge() { m_uninstall.previewFirstBadge(); }

    // --- Folders and the context menu (launcher_view_folders.cpp) ------------------------
    void openFolder(const LayoutEntry &entry);
    void closeFolder() { folderHost().close(); }
    void performContextAction(MenuAction action, const QStringList &entryIDs, const QStringList &appIDs)
    {
        contextMenuActions().perform(action, entryIDs, appIDs);
    }
    void promptRename(const QString &title, const QString &current,
                      const std::function<void(const QString &name)> &apply)
    {
        contextMenuActions().promptRename(title, current, apply);
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override; // launcher_view_folders.cpp
    void resizeEvent(QResizeEvent *event) override;     // launcher_view_chrome.cpp
    void showEvent(QShowEvent *event) override;         // launcher_view_presentation.cpp
    bool event(QEvent *event) override;                 // launcher_view_presentation.cpp
    void keyPressEvent(QKeyEvent *event) override;      // launcher_view_chrome.cpp
    bool eventFilter(QObject *watched, QEvent *event) override; // launcher_view_chrome.cpp
    void mousePressEvent(QMouseEvent *event) override;   // launcher_view_paging.cpp
    void mouseMoveEvent(QMouseEvent *event) override;    // launcher_view_paging.cpp
    void mouseReleaseEvent(QMouseEvent *event) override; // launcher_view_paging.cpp
    void wheelEvent(QWheelEvent *event) override;        // launcher_view_paging.cpp
    // Drag events are the tile drag's (TileDragController filters them).

private:
    // Whether a press and drag on the grid may turn pages: more than one page,
    // and none of edit mode, scroll mode, an open folder, a search or
    // "--lock-page".
    bool acceptsPointerPaging() const;
    // The search field's edit (what the user typed, not programmatic changes).
    void searchTextChanged();
    bool acceptsEdgeAutoPage() const;
    EditModeBadgePlacement badgePlacement() const;
    void openFolderDemo() { folderHost().showDemo(); }
    // Names the subviews for whoever looks for them by name.
    void nameSubviews();
    // A delete badge was tapped (a click, or edit mode's own tap).
    void handleBadgeTap(int index, bool previewOnly) { m_uninstall.badgeTapped(index, previewOnly); }
    void applyEditModeTransforms(double time) { m_tiles.applyJiggle(time); }
    void buildSubviews();
    // Follows the session, the grid and the parts by their signals.
    void connectParts();
    void applySettingsAppearance();
    void applyEditModeAppearance();
    // Records p with the presentation, which has it shown.
    void applyPresentation(double progress) { m_presentation.setProgress(progress); }
    // Puts p on screen: the view's alpha and the grid's scale.
    void showPresentation(double progress);
    void applyPresentationTransform();
    void refreshIcons(const QString &appID);
    // One command key in the search field; true when handled here.
    bool handleSearchFieldKey(int key);
    // A key the view passes to the search field: printable text without
    // Ctrl, Alt or Super, and Backspace during a search.
    bool typesIntoSearch(const QKeyEvent &event) const;
    // Freezes an interactive page drag at `progress` (automation).
    void simulateDrag(double progress);
    void preparePaging(int direction, double progress, bool forceVisual = false);
    bool presentationAnimates() const;
    // The launcher fades out (an application opened, or it was dismissed).
    bool isFadingOut() const { return m_presentation.isRunning() && m_presentation.target() < 1; }
    void releasePictureReserve();
    // The zoom's pictures, as large as the window, are not kept while hidden.
    void dropZoomPictures();
    bool isFolderOpen() const { return folderHost().isOpen(); }
    // A click on a tile: its folder or its application opens.
    void activate(const LayoutEntry &entry);
    // Every way the view opens an application ends here (click, Return, a
    // folder's member, the context menu).
    void openApp(const AppItem &app);
    // Carries out what a key routes to; false when the key is not the launcher's.
    bool performKeyAction(LauncherKeyRouting::Action action);
    void hideLauncher();

    // --- Collaborators -----------------------------------------------------------
    const LaunchOptions m_options;
    LauncherSession &m_session;
    IconProvider &m_icons;
    std::shared_ptr<PictureReserve> m_pictureReserve;

    // --- Fixed subviews, back to front (children of the view; the page canvas is the grid's) ---
    WallpaperBackdrop *m_backdrop = nullptr;
    SearchPlate *m_searchPlate = nullptr;
    QScrollArea *m_scrollContainer = nullptr;
    PageDotsView *m_pageDots = nullptr;
    FillView *m_insertionIndicator = nullptr;
    // The hint line and the settings button.
    std::optional<LauncherChrome> m_chrome;

    // --- State ---------------------------------------------------------------------------------
    // What the grid shows; every part reads it.
    LauncherGrid m_grid;
    bool m_built = false;
    // An application was opened from the search shown: the next show starts
    // on an empty field and the whole grid, so what is typed then is a new
    // search rather than the end of the last one.
    bool m_searchEndsAtNextShow = false;
    // A rebuild runs: the page it clamps is the page it builds.
    bool m_rebuilding = false;
    QSizeF m_backdropSize{0, 0};

    // --- The parts, each given what it may change ----------------------------------------------
    PresentationAnimator m_presentation{[this] { return m_grid.now(); }};
    EditModeController m_editMode{m_grid, m_grid.selection()};
    RowReflow m_reflow{m_grid};
    // The page canvases as the page turner moves them, and the turner.
    LauncherPages m_pages{m_grid};
    EdgePaging m_edgePaging{m_grid, m_grid.page(), m_pages.turner(), [this] { return acceptsEdgeAutoPage(); }};
    TileDragController m_tileDrag{m_grid, m_session, m_icons, *this, m_reflow, m_edgePaging};
    GridTiles m_tiles{m_grid, m_icons, m_editMode, m_tileDrag};
    // The folder host and the context menu, with the adapter through which
    // they reach this view (launcher_view_folders.cpp).
    struct FolderParts;
    std::shared_ptr<FolderParts> makeFolderParts();
    std::shared_ptr<FolderParts> m_folderParts = makeFolderParts();
    PointerPressController m_press{m_grid,     m_grid.selection(), m_editMode,
                                   m_tileDrag, m_pages.turner(),   [this] { return acceptsPointerPaging(); }};
    UninstallPreviewAutomation m_uninstall{m_grid, m_editMode, *this};
};
