// Page turns and every input that turns pages (wheel, trackpad, side buttons,
// a pointer dragged over empty space, the page dots, automation), and the
// mouse events, which the press controller takes.
//
// The decisions live in the PageTurner, and its binding to the page canvases
// in LauncherPages.

#include "launcher_view.h"

#include "launcher/drop_automation.h"
#include "launcher/page_input_automation.h"

#include "session/launcher_session.h"

#include <QMouseEvent>
#include <QWheelEvent>

// --- Predicates ------------------------------------------------------------------------

bool LauncherView::acceptsPointerPaging() const
{
    return acceptsEdgeAutoPage() && m_grid.pageCount() > 1;
}

bool LauncherView::acceptsEdgeAutoPage() const
{
    return !m_editMode.isEditing() && !m_grid.scrollMode() && !isFolderOpen() && !m_grid.searching()
           && !m_options.lockPage;
}

// --- The page-turn engine --------------------------------------------------------------

void LauncherView::goToPage(int page)
{
    m_pages.turner().engine().goToPage(page);
}

void LauncherView::preparePaging(int direction, double progress, bool forceVisual)
{
    m_pages.turner().engine().preparePaging(direction, progress, forceVisual);
}

void LauncherView::finishPaging()
{
    m_pages.turner().engine().finishPaging();
}

// --- Paging inputs ---------------------------------------------------------------------

void LauncherView::wheelEvent(QWheelEvent *event)
{
    // Taken, not passed on: nothing behind the launcher scrolls instead.
    event->accept();
    if (isFolderOpen() || m_options.lockPage)
        return;
    m_pages.wheel(event, *this, *m_scrollContainer);
}

void LauncherView::simulatePageInputForAutomation(const QString &input)
{
    PageInputAutomation(m_grid, m_pages.turner(), m_edgePaging, m_press).run(input);
}

void LauncherView::simulateDropForAutomation(const QString &spec)
{
    DropAutomation(m_grid, m_pages.turner(), m_tileDrag).run(spec);
}

// --- The primary button ----------------------------------------------------------------

void LauncherView::mousePressEvent(QMouseEvent *event)
{
    // The launcher fades out after an application opened: a press on it then
    // (the second click of a double click) opens nothing more, neither that
    // application again nor the tile an open folder left beneath it.
    if (isFadingOut()) {
        event->accept();
        return;
    }
    m_press.mousePressEvent(event);
}

void LauncherView::mouseMoveEvent(QMouseEvent *event)
{
    m_press.mouseMoveEvent(event);
}

void LauncherView::mouseReleaseEvent(QMouseEvent *event)
{
    m_press.mouseReleaseEvent(event);
}

void LauncherView::activate(const LayoutEntry &entry)
{
    if (entry.isFolder()) {
        openFolder(entry);
    } else if (const std::optional<AppItem> app = m_session.appFor(entry)) {
        openApp(*app);
    }
}

void LauncherView::hideLauncher()
{
    emit hideRequested();
}
