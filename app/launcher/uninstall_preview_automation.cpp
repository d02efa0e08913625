/*
 * Sends the launcher's uninstall requests to the UninstallRequests object the owner set. A badge
 * tap checks the grid entry and the uninstall eligibility rule, then defers the request. The two
 * automation entry points first find a target, from the first tile that shows a delete badge or
 * from a name query, and then request in preview mode.
 */
#include "launcher/uninstall_preview_automation.h"

#include "launcher/edit_mode_controller.h"
#include "launcher/launcher_grid.h"
#include "launcher/page_canvas.h"
#include "modal/uninstall_requests.h"
#include "session/launcher_session.h"
#include "tiles/app_tile.h"

#include "foundation/log.h"
#include "policy/uninstall_eligibility.h"

#include <QTimer>
#include <QWidget>

void UninstallPreviewAutomation::uninstall(const QStringList &appIDs, bool previewOnly)
{
    // With no requests object set, the call is dropped without a word; badgeTapped and both
    // previews reach the confirmation only through here.
    if (m_requests)
        m_requests->uninstall(appIDs, previewOnly);
}

void UninstallPreviewAutomation::badgeTapped(int index, bool previewOnly)
{
    // An index outside the entries, such as -1 or entries().size(), does nothing.
    if (index < 0 || index >= m_grid.entries().size())
        return;
    const LayoutEntry &entry = m_grid.entries().at(index);
    const std::optional<QString> appID = entry.appID;
    if (!appID)
        return;
    // Folders, and applications the eligibility rule refuses, get no confirmation.
    if (!UninstallEligibility::canUninstall(entry.isFolder(), m_grid.session().app(*appID)))
        return;
    // After the release has been handled: the confirmation runs modally. The
    // view owns this part, so the view as context keeps `this` alive.
    QTimer::singleShot(0, &m_view, [this, id = *appID, previewOnly] { uninstall({id}, previewOnly); });
}

void UninstallPreviewAutomation::previewFirstBadge()
{
    if (!m_editMode.isEditing()) {
        Log::write("[edit-preview] no deletable badge");
        return;
    }
    int index = -1;
    // The first tile in grid order that shows a badge is the target.
    for (int i = 0; i < m_grid.tiles().size(); ++i) {
        if (m_grid.tiles().at(i)->showsDeleteBadge()) {
            index = i;
            break;
        }
    }
    // Tiles and tile frames are read by the same index, so the index must also have a frame.
    if (index < 0 || index >= m_grid.layouter().tileFrames().size()) {
        Log::write("[edit-preview] no deletable badge");
        return;
    }
    const QRectF frame = m_grid.layouter().tileFrames().at(index);
    const QRectF badge = m_grid.tiles().at(index)->deleteBadgeRect();
    // The badge rectangle is in tile coordinates; adding the frame's top-left corner moves its
    // centre into the host's coordinates, e.g. a frame at (200,100) and a badge centre at (10,12)
    // give (210,112).
    const QPointF press(frame.left() + badge.center().x(), frame.top() + badge.center().y());
    const QPointF inView = m_grid.tilesHost()->mapTo(&m_view, press);
    // The press runs through edit mode's own hit test, as a real tap would; only a hit on this
    // same tile goes on, and an empty optional never equals the index.
    const std::optional<int> hit = m_editMode.badgeTileIndex(inView);
    if (hit == index) {
        Log::write("[edit-preview] badge hit idx=%d app=%@", index, m_grid.tiles().at(index)->title());
        badgeTapped(index, true);
        return;
    }
    Log::write("[edit-preview] badge hit-test failed idx=%d", index);
}

void UninstallPreviewAutomation::previewMatching(const QString &matching)
{
    // Matching ignores case; the first pass takes only an exact bundle ID or name.
    const QString needle = matching.toLower();
    const QList<AppItem> &apps = m_grid.session().apps();
    const AppItem *found = nullptr;
    for (const AppItem &app : apps) {
        if (app.bundleID.toLower() == needle || app.name.toLower() == needle) {
            found = &app;
            break;
        }
    }
    if (found == nullptr) {
        // The looser pass takes the first app in session order whose bundle ID starts with the
        // query or whose name contains it, e.g. "term" for a bundle ID that starts with "term".
        for (const AppItem &app : apps) {
            if (app.bundleID.toLower().startsWith(needle) || app.name.toLower().contains(needle)) {
                found = &app;
                break;
            }
        }
    }
    // A system app that matches is refused, and no other candidate is tried.
    if (found == nullptr || found->isSystemApp) {
        Log::write("[uninstall-preview] 找不到可卸载的应用: %@", matching);
        return;
    }
    Log::write("[uninstall-preview] 目标=%@ bundleID=%@", found->name, found->bundleID);
    uninstall({found->stableID()}, true);
}
