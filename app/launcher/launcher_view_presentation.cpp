// Showing and hiding the launcher through one value p: the view's alpha, and
// the grid's scale 0.94 + 0.06 p about its centre.

#include "launcher_view.h"

#include "launcher/centered_scale_effect.h"
#include "launcher/picture_reserve.h"
#include "launcher/presentation_curve.h"
#include "session/launcher_session.h"
#include "tiles/wallpaper_backdrop.h"

#include "foundation/log.h"

#include <QApplication>
#include <QScrollArea>
#include <QShowEvent>

#include <utility>

bool LauncherView::presentationAnimates() const
{
    return m_session.settings().animate && !m_options.noAnimation;
}

void LauncherView::showPresentation(double progress)
{
    // Alpha and scale are set together and painted in the same frame.
    PresentationAnimator::applyAlpha(*this, progress, m_presentation.underlay());
    applyPresentationTransform();
}

void LauncherView::animateIn()
{
    m_pages.turner().resetScrollInput();
    if (std::exchange(m_searchEndsAtNextShow, false))
        clearSearch();
    // Bundles came or went while the launcher was away: the grid follows the
    // folders as they are now, read off the main thread; the session's
    // change rebuilds it when the reading is in.
    m_session.refreshIfStale();
    // Shown on another monitor than before, which may show another picture.
    if (m_built)
        m_backdrop->refreshIfMonitorChanged();
    // The frozen-turn automation prepares its own turn below.
    if (!m_options.slideProgress && !m_options.dragProgress)
        finishPaging();
    // Hidden until its window maps: meanwhile a worker renders the labels
    // the show's first frame draws.
    if (!isVisible())
        m_tiles.prepareLabels();

    if (!presentationAnimates()) {
        m_presentation.cancel();
        applyPresentation(1);
        releasePictureReserve();
        focusSearchField();
    } else {
        // A show that interrupts a hide continues from where the hide got to,
        // and the hide's completion (ordering the window out) never runs.
        const bool hiding = m_presentation.isRunning() && m_presentation.target() < 1;
        if (!hiding)
            applyPresentation(0);
        m_presentation.start(1, PresentationCurve::showDuration, false, [this] { releasePictureReserve(); });
        focusSearchField();
    }

    if (m_options.slideProgress)
        goToPage(m_grid.currentPage() + 1);
    else if (m_options.dragProgress)
        simulateDrag(*m_options.dragProgress);
}

bool LauncherView::event(QEvent *event)
{
    // Shown, the window went to another monitor (the one it was on was
    // unplugged), which may show another picture: on one of the same size
    // nothing is laid out again, so nothing else would look it up. Hidden,
    // the next show looks.
    if (event->type() == QEvent::ScreenChangeInternal && m_built && isVisible())
        m_backdrop->refreshIfMonitorChanged();
    // Alt let go in another window (Alt+Tab hands the keyboard over while
    // Alt is down) never reaches this one: the window losing the keyboard
    // counts as Alt let go, and ends the edit mode Alt started.
    if (event->type() == QEvent::WindowDeactivate) {
        // The left Option key's code, as the key filter reports it.
        constexpr int leftOptionKeyCode = 58;
        handleOptionFlags(false, leftOptionKeyCode);
    }
    return QWidget::event(event);
}

void LauncherView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown with its window, which maps right after: the grid is pictured
    // for the show's zoom now, so that the window's first frame only lays
    // that picture down and follows the map at once. Not while icons are
    // still to come (the first show after start): each one's arrival, before
    // the first frame, would have the whole grid pictured again, and the
    // picture made now would only hold the window back.
    if (!event->spontaneous() && m_tiles.holdsEveryImage()) {
        CenteredScaleEffect::pictureAheadOf(m_grid.tilesHost());
        CenteredScaleEffect::pictureAheadOf(m_scrollContainer);
    }
}

void LauncherView::releasePictureReserve()
{
    // Only a show that is yet to picture the grid uses it; the next show
    // prepares it again.
    if (m_pictureReserve)
        m_pictureReserve->release();
}

void LauncherView::dropZoomPictures()
{
    CenteredScaleEffect::dropPictureOf(m_grid.tilesHost());
    CenteredScaleEffect::dropPictureOf(m_scrollContainer);
}

void LauncherView::animateOut(std::function<void()> completion)
{
    // A menu open over the launcher (a tile's, a folder member's) goes with
    // it, choosing nothing: it would stay on the desktop over no launcher.
    // The hot key and the hot corner are heard through the menu's grab.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        const QWidget *owner = popup->parentWidget();
        while (owner && owner != this)
            owner = owner->parentWidget();
        if (!owner)
            break;
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    m_press.cancelTileDrag();
    exitEditMode();
    // The launcher comes back on its grid with the keyboard in the search
    // field; a folder left open would take none of its keys.
    closeFolder();
    // Nothing pressed or selected outlives the launcher being hidden: a
    // press held across the hide enters no edit mode behind it.
    m_press.clear();
    m_editMode.cancelLongPress();
    m_editMode.gate().release();
    m_grid.selection().clear();
    m_pages.abandonPointerTurn();
    m_press.forgetPointerDrag();
    m_edgePaging.cancel();

    if (!presentationAnimates()) {
        m_presentation.cancel();
        // Left opaque for the next show; only the window goes away.
        applyPresentation(1);
        if (completion)
            completion();
        return;
    }
    m_presentation.start(0, PresentationCurve::hideDuration, true,
                         [this, completion = std::move(completion)] {
                             dropZoomPictures();
                             if (completion)
                                 completion();
                         });
}

void LauncherView::simulateDrag(double progress)
{
    if (m_grid.pageCount() <= 1)
        return;
    const int direction = m_grid.currentPage() + 1 < m_grid.pageCount() ? 1 : -1;
    preparePaging(direction, progress, false);
    if (m_options.dumpWindows)
        Log::write("[drag] static progress=%.3f direction=%d", progress, direction);
}
