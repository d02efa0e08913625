/*
 * Adapts LauncherGrid to PageTurnEngine's Grid interface. The engine reads the page, page count,
 * width and time through these overrides. It drives a turn by detaching the current tiles onto an
 * outgoing canvas, writing the new page, moving both canvases and resetting them at the end. A
 * written page reaches the view only through the grid page's own signal. The constructor hands the
 * turner to the grid, and the destructor takes it back.
 */
#include "launcher/launcher_pages.h"

#include "launcher/launcher_grid.h"
#include "launcher/launcher_layout_plan.h"
#include "launcher/page_canvas.h"
#include "options/launch_options.h"
#include "session/launcher_session.h"
#include "tiles/app_tile.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QWheelEvent>

#include <cmath>

// m_turner is built from the options before the body registers it with the grid.
LauncherPages::LauncherPages(LauncherGrid &grid) : m_grid(grid), m_turner(*this, configuration(grid.options))
{
    m_grid.setTurner(&m_turner);
}

LauncherPages::~LauncherPages()
{
    // The clock is stopped before the grid forgets the turner, so no further frame runs the turn
    // during destruction.
    m_turner.slideClock().stop();
    m_grid.setTurner(nullptr);
}

PageTurnEngine::Configuration LauncherPages::configuration(const LaunchOptions &options)
{
    PageTurnEngine::Configuration result;
    result.dumpWindows = options.dumpWindows;
    result.slideProgress = options.slideProgress;
    result.dragProgress = options.dragProgress;
    result.slideDuration = options.slideDuration;
    return result;
}

void LauncherPages::abandonPointerTurn()
{
    const PageTurnEngine &engine = m_turner.engine();
    // Only an interactive turn still under the pointer is rolled back; a turn already animating is
    // left to finish.
    if (m_turner.pointerDrag().isActive() && engine.isInteractivePaging() && !engine.isPagingAnimating()) {
        // The starting page is read before finishPaging ends the turn.
        const int from = engine.pagingFromPage();
        m_turner.engine().finishPaging();
        // The view builds the page again, hearing of it from the page.
        m_grid.page().setCurrentPage(from);
    }
    // The drag is forgotten in every case, whether or not a turn was rolled back.
    m_turner.pointerDrag().reset();
}

void LauncherPages::setSlideOrigin(QWidget *canvas, double x) const
{
    if (!canvas)
        return;
    // Only x changes: the snapped value is rounded to whole widget coordinates, and y is kept.
    const double snapped = LauncherLayoutPlan::snap(x, m_grid.layouter().backingScale());
    canvas->move(int(std::lround(snapped)), canvas->y());
}

bool LauncherPages::pagingEnabled() const
{
    // Both must hold: animation is on in the settings, and the command line did not ask for no
    // animation.
    return m_grid.session().settings().animate && !m_grid.options.noAnimation;
}

int LauncherPages::currentPage() const
{
    return m_grid.currentPage();
}

int LauncherPages::pageCount() const
{
    return m_grid.pageCount();
}

double LauncherPages::viewWidth() const
{
    return m_grid.view().width();
}

double LauncherPages::now() const
{
    return m_grid.now();
}

bool LauncherPages::detachCurrentTiles()
{
    // Returns false with nothing moved when there is nothing to slide out: scroll mode, or a page
    // with no tiles.
    if (m_grid.scrollMode() || m_grid.tiles().isEmpty())
        return false;
    auto *host = new PageCanvas(&m_grid.view());
    host->setGeometry(m_grid.tilesHost()->geometry());
    // Stacked under the tiles host, so the page being left passes behind the page coming in.
    host->stackUnder(m_grid.tilesHost());
    // The tiles move as they are; the next rebuild only builds the page entered.
    for (AppTile *tile : std::as_const(m_grid.tiles()))
        tile->setParent(host);
    for (AppTile *tile : std::as_const(m_grid.tiles()))
        tile->show();
    host->show();
    // The grid keeps this canvas as its outgoing host; setOutgoingOrigin moves it and resetHosts
    // deletes it.
    m_grid.moveTilesOut(host);
    return true;
}

void LauncherPages::showPage(int page)
{
    // The view fills the canvas with the page's tiles as the page tells it.
    m_grid.page().setCurrentPage(page);
}

void LauncherPages::setIncomingOrigin(double x)
{
    setSlideOrigin(m_grid.tilesHost(), x);
}

void LauncherPages::setOutgoingOrigin(double x)
{
    // Nothing is moved when detachCurrentTiles declined and no outgoing canvas exists.
    if (m_grid.outgoingHost())
        setSlideOrigin(m_grid.outgoingHost(), x);
}

void LauncherPages::resetHosts()
{
    // The incoming canvas returns to x = 0 before the outgoing one is taken away.
    setSlideOrigin(m_grid.tilesHost(), 0);
    if (PageCanvas *host = m_grid.takeOutgoingHost()) {
        // The event being handled may have started on it: delete later.
        host->hide();
        host->deleteLater();
    }
}

void LauncherPages::wheel(QWheelEvent *event, QWidget &view, QScrollArea &scrollContainer)
{
    if (m_grid.scrollMode()) {
        QWidget *hit = view.childAt(event->position().toPoint());
        // Events over the scroll container or its children are ignored here rather than forwarded.
        if (hit && (hit == &scrollContainer || scrollContainer.isAncestorOf(hit))) {
            event->ignore();
            return;
        }
        // The grid scrolls wherever the pointer is.
        QWidget *viewport = scrollContainer.viewport();
        // The position is mapped into viewport coordinates. Deltas, phase, source and timestamp
        // are copied, so the scroll area sees the same gesture.
        const QPointF local = viewport->mapFrom(&view, event->position());
        QWheelEvent forwarded(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                              event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                              event->source());
        forwarded.setTimestamp(event->timestamp());
        QCoreApplication::sendEvent(viewport, &forwarded);
        return;
    }
    // Outside scroll mode, the router translates the event into the turner's input and turns pages
    // with it.
    m_turner.router().scroll(m_turner.router().translate(*event));
}
