/*
 * Keeps the shown page and the page count together, clamping every write and signalling only real
 * changes; the transient pages are counted apart.
 */
#include "launcher/grid_page.h"

#include <algorithm>

GridPage::GridPage(QObject *parent) : QObject(parent) {}

bool GridPage::setCurrentPage(int page)
{
    // m_count never drops below 1, so the range is valid: with 3 pages, page 7 becomes 2.
    const int clamped = std::clamp(page, 0, m_count - 1);
    if (clamped == m_current)
        return false;
    m_current = clamped;
    emit pageChanged(m_current);
    return true;
}

void GridPage::setPages(int count, int page)
{
    // Both change before either is told: a listener never sees a page
    // outside the pages.
    const int newCount = std::max(1, count);
    const int newPage = std::clamp(page, 0, newCount - 1);
    const bool counted = newCount != m_count;
    const bool turned = newPage != m_current;
    m_count = newCount;
    m_current = newPage;
    if (counted)
        emit pageCountChanged(m_count);
    if (turned)
        emit pageChanged(m_current);
}

void GridPage::setTransientPages(int count)
{
    // A negative count means none.
    const int clamped = std::max(0, count);
    if (clamped == m_transient)
        return;
    m_transient = clamped;
    emit transientPagesChanged(m_transient);
}
