#include "launcher/folder_host.h"

#include "folders/folder_item.h"
#include "folders/folder_overlay.h"
#include "folders/folder_title_field.h"
#include "launcher/launcher_grid.h"
#include "options/launch_options.h"
#include "session/launcher_session.h"
#include "tiles/icon_provider.h"

#include "foundation/log.h"
#include "localization/l10n.h"
#include "model/app_item.h"
#include "model/launcher_layout.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

FolderHost::FolderHost(const LauncherGrid &grid, LauncherSession &session, IconProvider &icons, QWidget &view,
                       Host &host)
    : m_grid(grid), m_session(session), m_icons(icons), m_view(view), m_host(host)
{
}

FolderHost::~FolderHost()
{
    // The view is going: no overlay, the open one or one still closing, may
    // call back into nothing.
    for (FolderOverlay *overlay : m_view.findChildren<FolderOverlay *>(Qt::FindDirectChildrenOnly)) {
        QObject::disconnect(overlay, nullptr, &m_view, nullptr);
        overlay->setHost(nullptr);
    }
}

std::optional<QUrl> FolderHost::memberFileURL(const QString &appID) const
{
    if (const std::optional<AppItem> app = m_grid.session().app(appID))
        return app->url();
    return std::nullopt;
}

double FolderHost::gridIconSide() const
{
    return m_grid.layouter().geometry().iconSide();
}

double FolderHost::sideInsetRatio() const
{
    return m_grid.session().settings().sideInset;
}

QString FolderHost::nameAfterEdit(const QString &typed)
{
    // Without direction marks, as an application's name shows: a U+202E
    // would turn the rest of the name round on the folder's tile, and a mark
    // typed alone would leave the tile without a name.
    const QString name = withoutBidiControls(typed);
    return name.trimmed().isEmpty() ? LayoutFolder::defaultName() : name;
}

QList<FolderItem> FolderHost::itemsOf(const LayoutFolder &folder) const
{
    const LauncherSession &session = m_grid.session();
    QList<FolderItem> items;
    for (const QString &id : folder.bundleIDs) {
        const std::optional<AppItem> app = session.app(id);
        if (!app)
            continue;
        // From the provider's caches; a member not in memory shows its
        // placeholder for the moment its load takes on the worker (from the
        // disk cache, else its bundle), ahead of the grid's queued loads:
        // nothing is decoded here, so the folder opens within a frame.
        const std::optional<QImage> icon = m_icons.icon(*app, true);
        items.append(FolderItem{id, session.titleFor(LayoutEntry::app(id)), icon});
    }
    return items;
}

void FolderHost::iconArrived(const QString &appID)
{
    if (!m_overlay)
        return;
    const QList<FolderItem> &items = m_overlay->items();
    const bool member = std::any_of(items.cbegin(), items.cend(),
                                    [&](const FolderItem &item) { return item.id == appID && !item.icon; });
    if (!member)
        return;
    if (const std::optional<AppItem> app = m_grid.session().app(appID)) {
        if (const std::optional<QImage> icon = m_icons.cachedIcon(*app))
            m_overlay->setMemberIcon(appID, *icon);
    }
}

void FolderHost::layoutChanged()
{
    FolderOverlay *overlay = m_overlay.data();
    if (!overlay || !m_followsLayout)
        return;
    const LauncherSession &session = m_grid.session();
    const std::optional<LayoutEntry> entry = session.layout().entry(QStringLiteral("folder:") + overlay->folder().id);
    if (!entry || !entry->folder) {
        close();
        return;
    }
    // Compared by identifier and name: the icons are asked for only when a
    // member changed.
    const QList<FolderItem> &shown = overlay->items();
    qsizetype member = 0;
    bool same = true;
    for (const QString &id : std::as_const(entry->folder->bundleIDs)) {
        if (!session.app(id))
            continue;
        same = same && member < shown.size() && shown.at(member).id == id
               && shown.at(member).title == session.titleFor(LayoutEntry::app(id));
        ++member;
    }
    if (same && member == shown.size())
        return;
    overlay->setItems(itemsOf(*entry->folder));
}

void FolderHost::show(const LayoutFolder &folder, std::optional<int> initialPage)
{
    if (m_overlay) {
        FolderOverlay *previous = m_overlay.data();
        m_overlay = nullptr;
        previous->dispose();
    }

    const QList<FolderItem> items = itemsOf(folder);
    const int pages = std::max(1, int((items.size() + columns * rows - 1) / (columns * rows)));
    const int page = initialPage.value_or(m_grid.options.folderPage);
    Log::write("[folder] name=%@ items=%d columns=7 rows=5 pages=%d page=%d", folder.name, int(items.size()), pages,
               std::min(page, pages - 1));

    QWidget *parent = &m_view;
    auto *overlay = new FolderOverlay(parent->rect(), folder, items, page, parent);
    const QPointer<FolderOverlay> weak(overlay);
    const QPointer<QWidget> view(parent);
    // Every listener acts only while its overlay is the open one and the view lives.
    const auto current = [this, weak, view] { return view && weak && m_overlay == weak; };

    overlay->gridIconSide = gridIconSide();
    overlay->setHost(this);
    overlay->setPictures(m_pictures);
    if (const std::optional<QImage> backdrop = m_host.backdropImage())
        overlay->setBackdropImage(*backdrop);
    overlay->locksPaging = m_grid.options.lockPage;

    // Every connection is made in the view's context: none outlives it.
    QObject::connect(overlay, &FolderOverlay::closeRequested, &m_view, [this, current] {
        if (current())
            close();
    });
    QObject::connect(overlay, &FolderOverlay::openRequested, &m_view, [this, current](const QString &appID) {
        if (!current())
            return;
        if (const std::optional<AppItem> app = m_grid.session().app(appID))
            m_host.openApp(*app);
    });
    QObject::connect(overlay, &FolderOverlay::renameRequested, &m_view, [this, current, folder](const QString &name) {
        if (current())
            rename(folder, name);
    });
    QObject::connect(overlay, &FolderOverlay::removeRequested, &m_view, [this, current](const QString &appID) {
        if (current())
            removeMember(appID);
    });
    QObject::connect(overlay, &FolderOverlay::dragMovedOut, &m_view, [this, current](const QPointF &point) {
        if (current())
            m_host.dropPreview(point);
    });
    // No marker outlives a drag-out that dropped nothing.
    QObject::connect(overlay, &FolderOverlay::dragOutEnded, &m_view, [this, current] {
        if (current())
            m_host.clearDropIndicators();
    });
    QObject::connect(overlay, &FolderOverlay::draggedOut, &m_view,
                     [this, current](const QString &appID, const QPointF &point) {
                         if (current())
                             dropFromFolder(appID, point);
                     });

    m_overlay = overlay;
    m_followsLayout = m_grid.session().layout().location(QStringLiteral("folder:") + folder.id).has_value();
    overlay->show();
    overlay->raise();
    // The folder takes the keys (arrows page it); its title is not edited until clicked.
    overlay->setFocus(Qt::OtherFocusReason);
    m_host.overlayChanged(overlay);
}

void FolderHost::showDemo()
{
    const QList<LayoutEntry> all = m_grid.session().layout().allEntries();
    for (const LayoutEntry &entry : all) {
        if (entry.isFolder()) {
            show(*entry.folder, std::nullopt);
            return;
        }
    }
    QStringList ids;
    for (const LayoutEntry &entry : all) {
        if (entry.appID)
            ids.append(*entry.appID);
        if (ids.size() == 4)
            break;
    }
    if (ids.isEmpty())
        return;
    // Shown only in the overlay; the layout stays as it is.
    const LayoutFolder folder(LayoutFolder::newIdentifier(), L(QStringLiteral("常用工具")), ids);
    show(folder, std::nullopt);
}

void FolderHost::close()
{
    FolderOverlay *overlay = m_overlay.data();
    if (!overlay)
        return;
    // A name being typed (the launcher hides under it) is saved as a press
    // beside the folder saves it, and the rename closes the folder; only
    // Escape cancels it.
    if (!m_renaming && overlay->titleField()->hasFocus()) {
        overlay->setFocus(Qt::OtherFocusReason);
        if (m_overlay != overlay)
            return;
    }
    // Forgotten first: whatever the overlay reports while it goes is stale.
    m_overlay = nullptr;
    // Among it the end of a member's drag out (the launcher hid during it):
    // what the drag showed over the grid goes now.
    if (overlay->isDraggingOut())
        m_host.clearDropIndicators();
    overlay->dispose();
    m_host.overlayChanged(nullptr);
}

void FolderHost::rename(const LayoutFolder &folder, const QString &typed)
{
    const QScopedValueRollback renaming(m_renaming, true);
    const QString name = nameAfterEdit(typed);
    if (name != typed && m_overlay)
        m_overlay->titleField()->setText(name);
    const QString entryID = QStringLiteral("folder:") + folder.id;
    m_session.commit([&](LauncherLayout &layout) { layout.rename(entryID, name); });
    // However the edit ended (Return, a press in the panel or beside it), the
    // folder closes on its new name; the press that ended it acts on nothing.
    close();
}

void FolderHost::removeMember(const QString &appID)
{
    LauncherSession &session = m_session;
    const Settings settings = session.settings();
    const int currentPage = m_grid.currentPage();
    // The end of the page shown, counted along the entries as the grid shows
    // them: hidden or uninstalled applications leave stored pages short, so
    // the page shown is not the stored page of the same number. A full page
    // hands the member on to the next.
    const int shownOnPage = int(session.displayPages().value(currentPage).size());
    const LauncherLayout::SlotTarget target{currentPage, shownOnPage, settings.pageSize(), settings.showHidden,
                                            LauncherLayout::SlotTarget::Paging::keepBreaks};
    session.commit([&](LauncherLayout &layout) { layout.moveToSlot(LayoutEntry::app(appID).id, target); });
    close();
}

void FolderHost::dropFromFolder(const QString &appID, const QPointF &point)
{
    LauncherSession &session = m_session;
    const Settings settings = session.settings();
    const int slot = m_grid.layouter().dropSlot(point);
    const int dropPage = m_grid.currentPage();
    const int pageSize = std::max(1, settings.pageSize());
    const bool showHidden = settings.showHidden;
    m_host.clearDropIndicators();

    const QPointer<QWidget> view(&m_view);
    QTimer::singleShot(0, view, [this, view, appID, slot, dropPage, pageSize, showHidden] {
        if (!view)
            return;
        close();
        // The slot counts from the first entry of a scrolling grid, else from
        // the first of the page shown, results pages during a search alike.
        // The member lands on the stored page that holds that place: the
        // pages keep the breaks the user gave them.
        const LauncherLayout::SlotTarget target{m_grid.scrollMode() ? 0 : dropPage, slot, pageSize, showHidden,
                                                LauncherLayout::SlotTarget::Paging::keepBreaks};
        m_session.commit([&](LauncherLayout &layout) { layout.moveToSlot(LayoutEntry::app(appID).id, target); });
    });
}

void FolderHost::refreshGeometry()
{
    if (!m_overlay)
        return;
    // The overlay covers the whole view, whatever its size now.
    const QRect bounds = m_grid.view().rect();
    if (m_overlay->geometry() != bounds)
        m_overlay->setGeometry(bounds);
    m_overlay->refreshGeometry();
}

void FolderHost::backdropChanged()
{
    const std::optional<QImage> backdrop = m_host.backdropImage();
    // Told again of the same picture (a look-up that found none again), the
    // pictures made from it stay good.
    const qint64 picture = backdrop ? backdrop->cacheKey() : 0;
    if (picture != m_picturesBackdrop) {
        m_picturesBackdrop = picture;
        m_pictures->clear();
    }
    if (m_overlay && backdrop)
        m_overlay->setBackdropImage(*backdrop);
    prepareShownFolders();
}

void FolderHost::prepareShownFolders()
{
    // Made before the desktop picture is there, a picture would soon be stale.
    const QSize size = m_grid.view().size();
    if (!m_host.backdropReady() || size.isEmpty())
        return;
    // Without a desktop picture the overlay draws a flat grey.
    const QImage backdrop = m_host.backdropImage().value_or(QImage());
    const LauncherSession &session = m_grid.session();
    const double sideInset = session.settings().sideInset;
    const double scale = m_grid.view().devicePixelRatioF();
    QList<FolderBackdropPictures::Key> keys;
    for (const LayoutEntry &entry : m_grid.entries()) {
        if (!entry.folder)
            continue;
        // As many members as the overlay will show: the installed ones.
        const auto members = std::count_if(entry.folder->bundleIDs.cbegin(), entry.folder->bundleIDs.cend(),
                                           [&](const QString &id) { return session.app(id).has_value(); });
        const FolderOverlayGeometry geometry(QSizeF(size), int(members), sideInset, m_grid.layouter().geometry().iconSide());
        const FolderBackdropPictures::Key key = FolderBackdropPictures::keyFor(backdrop, size, scale, geometry);
        if (!keys.contains(key))
            keys.append(key);
        if (keys.size() == FolderBackdropPictures::capacity)
            break;
    }
    for (const FolderBackdropPictures::Key &key : std::as_const(keys))
        m_pictures->prepare(backdrop, key);
}
