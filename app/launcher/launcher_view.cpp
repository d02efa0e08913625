#include "launcher_view.h"

#include "launcher/option_key_filter.h"
#include "session/launcher_session.h"
#include "tiles/icon_provider.h"

#include "localization/l10n.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaObject>

#include <algorithm>

LauncherView::LauncherView(const QRect &frame, LauncherSession &session, IconProvider &icons,
                           const LaunchOptions &options, QWidget *parent)
    : QWidget(parent), m_options(options), m_session(session), m_icons(icons), m_grid(*this, session, m_options)
{
    setGeometry(frame);
    setFocusPolicy(Qt::StrongFocus);
    m_built = true;

    // The command line may open the launcher with a search (and on a page,
    // which the grid keeps until it knows how many there are).
    m_grid.shownEntries().setQuery(m_options.search);

    buildSubviews();
    connectParts();
    // Parented to the view: it leaves the application's filters with it.
    qApp->installEventFilter(new OptionKeyFilter(this, [this](bool optionDown, int keyCode) {
        handleOptionFlags(optionDown, keyCode);
    }));

    // Drops of tiles (and of applications from elsewhere) land here.
    setAcceptDrops(true);

    if (!m_grid.query().isEmpty())
        m_searchPlate->field()->setText(m_grid.query());

    relayout();

    if (m_options.openFolder)
        openFolderDemo();
}

LauncherView::~LauncherView() = default;

void LauncherView::connectParts()
{
    const QPointer<LauncherView> weak(this);
    connect(&m_icons, &IconProvider::loaded, this, &LauncherView::refreshIcons);

    connect(&m_session, &LauncherSession::changed, this, &LauncherView::rebuild);
    // A rescan (the one a show starts), a hide in the settings window or an
    // import changes the layout under an open folder too.
    connect(&m_session, &LauncherSession::changed, this, [this] { folderHost().layoutChanged(); });
    // A turn, a click on a dot or a key writes the page; the page shown
    // follows. The rebuild's own clamp is the page it is building already.
    connect(&m_grid.page(), &GridPage::pageChanged, this, [this] {
        if (!m_rebuilding)
            rebuild();
    });
    // A drag held at the last page's edge opened an empty page, or its
    // empty pages were discarded.
    connect(&m_grid.page(), &GridPage::transientPagesChanged, this, &LauncherView::rebuild);
    connect(&m_session, &LauncherSession::settingsChanged, this, [weak] {
        if (!weak)
            return;
        weak->applySettingsAppearance();
        if (weak)
            weak->relayout();
    });

    connect(&m_presentation, &PresentationAnimator::progressChanged, this, &LauncherView::showPresentation);
    connect(&m_editMode, &EditModeController::editingChanged, this, &LauncherView::applyEditModeAppearance);
    connect(&m_editMode, &EditModeController::jiggleFrame, this, &LauncherView::applyEditModeTransforms);
    connect(&m_editMode, &EditModeController::deleteBadgeTapped, this, &LauncherView::handleBadgeTap);
    connect(&m_press, &PointerPressController::deleteBadgeTapped, this, &LauncherView::handleBadgeTap);
    connect(&m_press, &PointerPressController::activated, this, &LauncherView::activate);
    connect(&m_press, &PointerPressController::backgroundClicked, this, &LauncherView::hideLauncher);
    // A drop that made a folder opens it.
    connect(&m_tileDrag, &TileDragController::mergedIntoFolder, this, &LauncherView::openFolder);

    // The interface language can change while the launcher is open; a
    // change made on another thread reaches the view queued, on its own.
    connect(&L10n::announcer(), &LanguageAnnouncer::languageChanged, this, &LauncherView::refreshLocalizedText);
}

// --- Derived properties -----------------------------------------------------------

EditModeBadgePlacement LauncherView::badgePlacement() const
{
    return EditModeBadgePlacement::parse(m_options.badgeSide);
}

void LauncherView::setTimeSource(FrameClock::TimeSource timeSource)
{
    m_grid.timeSource = timeSource;
    m_pages.turner().slideClock().setTimeSource(timeSource);
    m_presentation.clock().setTimeSource(timeSource);
    m_editMode.clock().setTimeSource(timeSource);
    m_reflow.clock().setTimeSource(timeSource);
}

// --- The parts: edit mode, drag and drop ------------------------------------------

void LauncherView::syncOptionKeyBaseline()
{
    m_editMode.syncOptionKeyBaseline(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
}

void LauncherView::handleOptionFlags(bool optionDown, int keyCode)
{
    // A launcher fading out starts no edit mode: its window is gone before
    // Alt is let go, so no release would end it, and the next show would
    // find it wobbling. The key is only noted, its release then acts on
    // nothing either.
    if (isFadingOut()) {
        m_editMode.syncOptionKeyBaseline(optionDown);
        return;
    }
    m_editMode.handleOptionFlags(optionDown, keyCode);
}

void LauncherView::applyEditModeAppearance()
{
    m_tiles.dressAllForEditMode();
    applyEditModeHint();
}
