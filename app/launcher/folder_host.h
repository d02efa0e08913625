#pragma once

#include "model/app_item.h"
#include "model/layout_entry.h"
#include "model/layout_folder.h"
#include "folders/folder_backdrop_pictures.h"
#include "folders/folder_item.h"
#include "folders/folder_overlay.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class IconProvider;
class LauncherGrid;
class LauncherSession;
class QWidget;

// The launcher's side of an open folder: builds the overlay with the
// folder's applications, wires its signals to the session and the launcher,
// closes it, and places an application dragged out of it on the grid. At
// most one folder is open; a signal of an overlay that is no longer the
// open one does nothing. It answers the overlay's questions about the grid.
class FolderHost : private FolderOverlay::Host
{
public:
    // What the folder asks of the launcher view; the grid behind the
    // overlay it reads from the LauncherGrid.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The blurred desktop picture the overlay's panel shows through.
        virtual std::optional<QImage> backdropImage() const = 0;
        // The desktop picture was looked up and made (or there is none):
        // backdropImage() tells what stays.
        virtual bool backdropReady() const = 0;
        // A member dragged out of the folder is over the grid at this point:
        // the grid shows where it would land as for a tile dragged there.
        virtual void dropPreview(const QPointF &point) = 0;
        virtual void clearDropIndicators() = 0;
        virtual void openApp(const AppItem &app) = 0;
        // The overlay shown (null once the folder closed).
        virtual void overlayChanged(FolderOverlay *overlay) = 0;
    };

    // Folder pages of the overlay.
    static constexpr int columns = 7;
    static constexpr int rows = 5;

    // The folder commits its renames and drags out to the session, takes
    // its members' icons from `icons`, and shows its overlay over `view`.
    FolderHost(const LauncherGrid &grid, LauncherSession &session, IconProvider &icons, QWidget &view, Host &host);
    ~FolderHost() override;

    FolderHost(const FolderHost &) = delete;
    FolderHost &operator=(const FolderHost &) = delete;

    // Replaces an open folder. Without an initial page, the "--folder-page" option's.
    void show(const LayoutFolder &folder, std::optional<int> initialPage);
    void close();
    // "--open-folder": the layout's first folder, or else one made of the
    // first four applications, shown without changing the layout.
    void showDemo();
    // Captures the drop now and, one turn of the event loop later, closes the
    // folder and commits the application's new place.
    void dropFromFolder(const QString &appID, const QPointF &point);
    void refreshGeometry();
    // The desktop picture changed: the folders of the page shown get their
    // pictures anew.
    void backdropChanged();
    // Has the pictures under the folders of the page shown made on a worker,
    // so that the first open of each only copies its picture.
    void prepareShownFolders();
    FolderBackdropPictures &pictures() const { return *m_pictures; }
    // The session's layout changed: the open folder shows the members it
    // holds now, and closes once the layout holds it no more (emptied, or
    // down to one application that took its place).
    void layoutChanged();
    // The icon provider has the icon of `appID` now: a member of the open
    // folder still without one shows it.
    void iconArrived(const QString &appID);

    FolderOverlay *overlay() const { return m_overlay; }
    bool isOpen() const { return m_overlay != nullptr; }

    // What a folder is called after its title was edited to `typed`: the
    // text as typed without its direction marks (withoutBidiControls()), or
    // the default name when nothing but blanks remains of it.
    static QString nameAfterEdit(const QString &typed);

private:
    // FolderOverlay::Host
    std::optional<QUrl> memberFileURL(const QString &appID) const override;
    double gridIconSide() const override;
    double sideInsetRatio() const override;

    QList<FolderItem> itemsOf(const LayoutFolder &folder) const;
    void rename(const LayoutFolder &folder, const QString &typed);
    void removeMember(const QString &appID);

    const LauncherGrid &m_grid;
    LauncherSession &m_session;
    IconProvider &m_icons;
    QWidget &m_view;
    Host &m_host;
    QPointer<FolderOverlay> m_overlay;
    // The open folder is one of the layout's (not the "--folder" option's
    // made-up one): it follows the layout's changes.
    bool m_followsLayout = false;
    // A rename is being saved: the edit of the name has ended.
    bool m_renaming = false;
    std::shared_ptr<FolderBackdropPictures> m_pictures = std::make_shared<FolderBackdropPictures>();
    qint64 m_picturesBackdrop = 0; // the desktop picture's cacheKey() they were made from
};
