/*
 * Keeps the open folder's page count and current page, and serves as the grid a PageTurner drives.
 * A step goes through the engine and a wheel event through the turner's router. Both end in
 * showPage, which clamps and emits pageShown.
 */
#include "folders/folder_pages.h"

#include "paging/frame_clock.h"

#include <QWheelEvent>

#include <algorithm>

WheelPageNavigator::Configuration FolderPages::wheelTuning()
{
    return WheelPageNavigator::Configuration(40, 1, 0.32, 0.32, 0.22, 0.25, 0.35, 1.6, 2.6);
}

FolderPages::FolderPages(int pageCount, int initialPage, QObject *parent)
    : QObject(parent)
    , m_pageCount(std::max(1, pageCount))
    , m_page(std::clamp(initialPage, 0, m_pageCount - 1))
    , m_turner(*this, PageTurnEngine::Configuration(),
               PageTurner::InputTuning{wheelTuning(), PagingInputRouter::ScrollRouting::stepping})
{
}

FolderPages::~FolderPages() = default;

double FolderPages::now() const
{
    // The engine reads its time from the system media clock.
    return FrameClock::systemMediaTime();
}

void FolderPages::setPageCount(int pageCount)
{
    m_pageCount = std::max(1, pageCount);
    // No signal is sent here; the clamped page shows only at the next jump.
    m_page = std::clamp(m_page, 0, m_pageCount - 1);
}

void FolderPages::jumpToPage(int page)
{
    showPage(page);
}

void FolderPages::step(int direction)
{
    // Any negative direction counts as −1 and any other value as +1.
    m_turner.engine().goToPage(m_page + (direction < 0 ? -1 : 1));
}

void FolderPages::scroll(const QWheelEvent &event)
{
    PagingInputRouter &router = m_turner.router();
    router.scroll(router.translate(event));
}

void FolderPages::showPage(int page)
{
    m_page = std::clamp(page, 0, m_pageCount - 1);
    // The signal is emitted even when the page is unchanged, so the cells are laid out again.
    emit pageShown(m_page);
}
