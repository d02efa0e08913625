// The launcher view's subview tree, its placement for the current size, the
// tiles built from the session's model, and the geometry every tile passes
// through.

#include "launcher_view.h"

#include "tiles/paint_colors.h"

#include "launcher/centered_scale_effect.h"
#include "launcher/launcher_layout_plan.h"
#include "launcher/presentation_curve.h"
#include "session/launcher_session.h"
#include "tiles/app_tile.h"
#include "tiles/icon_provider.h"
#include "tiles/page_dots_view.h"
#include "tiles/wallpaper_backdrop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {

using PaintColors::white;

QColor black(double alpha)
{
    return QColor(0, 0, 0, int(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)));
}

// Styling of the glass layer over the wallpaper: a faint frosted tint.
constexpr double glassAlpha = 0.22;
constexpr double glassTint = 0.18;

} // namespace

void LauncherView::buildSubviews()
{
    const QPointer<LauncherView> weak(this);

    m_backdrop = new WallpaperBackdrop(this);
    m_backdrop->onReady = [weak] {
        if (weak)
            weak->folderHost().backdropChanged();
    };

    m_searchPlate = new SearchPlate(this);
    connect(m_searchPlate->field(), &QLineEdit::textEdited, this, &LauncherView::searchTextChanged);
    m_searchPlate->field()->installEventFilter(this);

    m_scrollContainer = GridTiles::makeScrollContainer(this);

    m_grid.setTilesHost(new PageCanvas(this));
    m_grid.backdrop = m_backdrop;

    m_pageDots = new PageDotsView(this);
    m_pageDots->onClick = [weak](int index) {
        if (weak)
            weak->goToPage(index);
    };
    connect(&m_grid.page(), &GridPage::pageCountChanged, m_pageDots, &PageDotsView::setCount);
    connect(&m_grid.page(), &GridPage::pageChanged, m_pageDots, &PageDotsView::setCurrent);

    m_chrome.emplace(this, m_session, [this] { emit settingsRequested(); });
    applyEditModeHint();
    m_insertionIndicator = TileDragController::makeDropMarker(this);
    m_tileDrag.setDropMarker(m_insertionIndicator);

    // Above the drop marker, as the chrome has always been stacked.
    m_chrome->settingsButton()->raise();
    nameSubviews();
    applySettingsAppearance();
}

void LauncherView::nameSubviews()
{
    // Found by these names (tests, a widget inspector): the view's interface
    // hands out only the search field.
    m_searchPlate->setObjectName(QStringLiteral("searchPlate"));
    m_searchPlate->field()->setObjectName(QStringLiteral("searchField"));
    m_searchPlate->icon()->setObjectName(QStringLiteral("searchIcon"));
    m_scrollContainer->setObjectName(QStringLiteral("scrollContainer"));
    m_pageDots->setObjectName(QStringLiteral("pageDots"));
    m_chrome->hintLabel()->setObjectName(QStringLiteral("hintLabel"));
    m_chrome->settingsButton()->setObjectName(QStringLiteral("settingsButton"));
    m_insertionIndicator->setObjectName(QStringLiteral("dropMarker"));
}

void LauncherView::applySettingsAppearance()
{
    // The frosted glass, then the dim.
    m_backdrop->setTints({white(glassAlpha * glassTint), black(m_session.settings().dim)});
    m_chrome->settingsButton()->show();
    applyEditModeHint();
}

void LauncherView::relayout()
{
    const Settings &settings = m_session.settings();
    const QSizeF size = QSizeF(this->size());
    const LauncherLayoutPlan::Chrome chrome = LauncherLayoutPlan::chrome(size, settings.sideInset);

    m_backdrop->setGeometry(rect());

    m_searchPlate->setGeometry(chrome.searchPlate.toRect());
    m_searchPlate->layoutContents();
    m_pageDots->setGeometry(chrome.pageDots.toRect());
    m_chrome->layout(chrome);
    m_scrollContainer->setGeometry(chrome.grid.toRect().adjusted(0, 0, GridTiles::scrollBarWidth, 0));

    m_grid.setGeometry(GridGeometry(settings.columns, settings.rows, chrome.grid, settings.iconScale));

    if (isFolderOpen())
        folderHost().refreshGeometry();
    rebuild();

    // After the tiles: building them starts the icon pool's threads, and
    // starting a thread waits while another thread is loading a library (both
    // take the dynamic loader's lock), as the backdrop's look-up does the
    // first time, when it loads GIO. Started first, it would hold the tiles up.
    if (LauncherLayoutPlan::backdropNeedsRefresh(m_backdropSize, size)) {
        m_backdropSize = size;
        m_backdrop->refresh();
    }
}

void LauncherView::rebuild()
{
    if (!m_built)
        return;
    const QScopedValueRollback rebuilding(m_rebuilding, true);
    // The pressed tile is about to go; its index would name another entry.
    m_press.clear();
    if (!m_pages.turner().isTurning())
        m_pages.setSlideOrigin(m_grid.tilesHost(), 0);

    // The dots follow the page's signals; whether they show is the rebuild's.
    const LauncherGrid::Shown shown = m_grid.selectShownEntries();
    m_pageDots->setVisible(!shown.dotsHidden);
    // Fewer pages may have taken the page a turn was bringing in: that turn
    // ends here, its canvases back in place.
    m_pages.turner().engine().pagesChanged();
    const bool turning = m_pages.turner().isTurning();

    // Icons are cached no larger than a tile draws them (a merge target's
    // brief enlargement draws them slightly magnified).
    const GridLayouter &layout = m_grid.layouter();
    m_icons.setPixelSide(TileGeometry::devicePixelSide(layout.geometry().iconSide(), layout.backingScale()));

    m_tiles.placeCanvas(*this, *m_scrollContainer, *m_searchPlate, turning);
    const bool tilesChanged = m_tiles.build();
    m_insertionIndicator->hide();
    m_tiles.retainNearPageIcons(shown.pages);
    folderHost().prepareShownFolders();

    if (m_presentation.progress() < 1) {
        // The show's zoom draws a picture of the grid: drawn again only when
        // a tile changed (a rescan that moved nothing leaves it as it is).
        if (tilesChanged) {
            CenteredScaleEffect::refreshPictureOf(m_grid.tilesHost());
            CenteredScaleEffect::refreshPictureOf(m_scrollContainer);
        }
        applyPresentationTransform();
    }
    if (m_editMode.isEditing() && m_options.freezeJiggle)
        m_tiles.applyJiggle(0);
}

void LauncherView::refreshIcons(const QString &appID)
{
    m_tiles.refreshIcons(appID);
    folderHost().iconArrived(appID);
    CenteredScaleEffect::refreshPictureOf(m_grid.tilesHost());
    CenteredScaleEffect::refreshPictureOf(m_scrollContainer);
}

void LauncherView::applyPresentationTransform()
{
    const double scale = PresentationCurve::gridScale(m_presentation.progress());
    // In scroll mode the host is the scroll container's document: scaling
    // both would shrink the grid twice.
    CenteredScaleEffect::applyTo(m_grid.tilesHost(), m_scrollContainer->widget() == m_grid.tilesHost() ? 1.0 : scale,
                                 m_pictureReserve);
    CenteredScaleEffect::applyTo(m_scrollContainer, scale, m_pictureReserve);
}
