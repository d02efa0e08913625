#pragma once

#include <QString>

class EdgePaging;
class LauncherGrid;
class PageTurner;
class PointerPressController;

// "--simulate-page-input": one paging input replayed through the same parts
// a real one goes through, with the "[page-input]" log lines that tell what
// it did. The words: "page:N" (turn one page at a time up to page N),
// "side-next", "side-back" (the side buttons), "drag-next" (a pointer drag
// over empty space) and "edge-page" (a drag held at the trailing edge).
class PageInputAutomation
{
public:
    PageInputAutomation(const LauncherGrid &grid, PageTurner &turner, EdgePaging &edgePaging,
                        PointerPressController &press);

    void run(const QString &input);

private:
    const LauncherGrid &m_grid;
    PageTurner &m_turner;
    EdgePaging &m_edgePaging;
    PointerPressController &m_press;
};
