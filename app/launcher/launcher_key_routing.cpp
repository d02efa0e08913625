/*
 * Maps a key, plus the launcher state it depends on, to one Action. Both functions keep no state,
 * so the caller carries out whatever they return.
 */
#include "launcher_key_routing.h"

#include <Qt>

LauncherKeyRouting::Action LauncherKeyRouting::searchFieldKey(int key, bool queryEmpty, bool folderOpen)
{
    switch (key) {
    case Qt::Key_Escape:
        if (folderOpen)
            return Action::closeFolder;
        // With text typed, a first Escape gives clearSearch; once the query is empty, the next
        // Escape hides the launcher.
        return queryEmpty ? Action::hide : Action::clearSearch;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The first entry lies under the open folder, out of sight.
        return folderOpen ? Action::passOn : Action::openFirstEntry;
    case Qt::Key_Left:
        return Action::previousPage;
    case Qt::Key_Right:
        return Action::nextPage;
    case Qt::Key_Tab:
        return Action::focusView;
    default:
        return Action::passOn;
    }
}

LauncherKeyRouting::Action LauncherKeyRouting::viewKey(int key, bool isEditing, bool folderOpen)
{
    switch (key) {
    case Qt::Key_Escape:
        if (folderOpen)
            return Action::closeFolder;
        return isEditing ? Action::exitEditMode : Action::hide;
    case Qt::Key_Left:
        return Action::previousPage;
    case Qt::Key_Right:
        return Action::nextPage;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With a folder open, Return is passed on to the folder rather than acting on the grid
        // below it.
        return folderOpen ? Action::passOn : Action::openFirstApp;
    // Tab is not routed in the view, unlike in the field, so it falls through to passOn.
    default:
        return Action::passOn;
    }
}
