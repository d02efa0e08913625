#pragma once

#include "paging/page_turn_engine.h"
#include "paging/page_turner.h"

#include "policy/wheel_page_navigator.h"

#include <QObject>

class QWheelEvent;

// The pages of an open folder, turned by a page turner of its own as the
// launcher grid's pages are: the same engine and input routing, given the
// folder's wheel tuning, and stepping one page at a time at once, since a
// folder's pages never slide. `pageShown` tells which page shows after
// every turn, also after a jump to the page that shows already (its cells
// are laid out again then).
class FolderPages final : public QObject, private PageTurnEngine::Grid
{
    Q_OBJECT

public:
    // The folder's pages turn a little more readily than the launcher
    // grid's: a lower precise threshold and shorter cooldowns.
    static WheelPageNavigator::Configuration wheelTuning();

    // `initialPage` is clamped into the pages; there is at least one.
    FolderPages(int pageCount, int initialPage, QObject *parent = nullptr);
    ~FolderPages() override;

    int currentPage() const override { return m_page; }
    int pageCount() const override { return m_pageCount; }
    const PageTurner &turner() const { return m_turner; }

    // The folder's members changed while it is open: as many pages as they
    // fill now (at least one); the page that shows is clamped into them,
    // and shown at the next jump.
    void setPageCount(int pageCount);
    // Shows `page` (clamped) at once, however far it is: the page dots jump.
    void jumpToPage(int page);
    // One page back (-1) or forward (1), as far as there are pages.
    void step(int direction);
    // One scroll event over the folder, through the turner's input routing.
    void scroll(const QWheelEvent &event);

signals:
    void pageShown(int page);

private:
    // PageTurnEngine::Grid: one canvas that never slides.
    bool pagingEnabled() const override { return false; }
    double viewWidth() const override { return 0; }
    double now() const override;
    bool detachCurrentTiles() override { return false; }
    void showPage(int page) override;
    void setIncomingOrigin(double) override {}
    void setOutgoingOrigin(double) override {}
    void resetHosts() override {}

    int m_pageCount = 1;
    int m_page = 0;
    // Last: built over the fields above.
    PageTurner m_turner;
};
