// The localized texts of the chrome around the grid (LauncherChrome holds the
// hint line and the settings button), the search, and the keys that act on
// the launcher from the search field or the view.

#include "launcher_view.h"

#include "launcher/launcher_key_routing.h"
#include "session/launcher_session.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

void LauncherView::applyEditModeHint()
{
    m_chrome->applyHint(m_editMode.isEditing());
}

void LauncherView::refreshLocalizedText()
{
    m_searchPlate->updatePlaceholder();
    m_chrome->refreshLocalizedText(m_editMode.isEditing(), QSizeF(size()));
    m_searchPlate->layoutContents();
    update();
}

void LauncherView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Sizes set while the view is still being made lay out nothing.
    if (m_built)
        relayout();
}

// --- Search and keys ------------------------------------------------------------------

void LauncherView::searchTextChanged()
{
    // A start that showed its first page early knows only the applications
    // read so far, and its search none: a search needs every application,
    // so the rest of the start comes first (its change rebuilds the grid
    // before the query is taken). Nothing once the start is done.
    m_session.finishStart();
    // A turn still under way was over the pages before the search: what it
    // had yet to do (a step asked for during it, a spring-back to the page
    // it left) would turn the results instead.
    finishPaging();
    // Searched for as the one-line field shows it: the line breaks of a
    // pasted text show as spaces, and are spaces to the search too, so that
    // a name copied across two lines finds what typing it shown finds.
    m_grid.shownEntries().setQuery(m_searchPlate->field()->displayText());
    m_grid.selection().clear();
    m_searchPlate->layoutContents();
    // A search starts on its first page; a page that changes rebuilds the
    // grid through its signal, else it is rebuilt here, once either way.
    if (!m_grid.page().setCurrentPage(0))
        rebuild();
}

void LauncherView::clearSearch()
{
    if (m_grid.query().isEmpty() && m_searchPlate->field()->text().isEmpty())
        return;
    m_grid.shownEntries().setQuery({});
    m_searchPlate->field()->clear();
    m_searchPlate->layoutContents();
    rebuild();
}

void LauncherView::openApp(const AppItem &app)
{
    // The search stays on screen while the launcher fades out; it ends when
    // the launcher comes back.
    if (!m_grid.query().isEmpty())
        m_searchEndsAtNextShow = true;
    emit openAppRequested(app);
}

bool LauncherView::handleSearchFieldKey(int key)
{
    if (key == Qt::Key_Escape && m_press.cancelTileDrag())
        return true;
    return performKeyAction(LauncherKeyRouting::searchFieldKey(key, m_grid.query().isEmpty(), isFolderOpen()));
}

bool LauncherView::performKeyAction(LauncherKeyRouting::Action action)
{
    switch (action) {
    case LauncherKeyRouting::Action::closeFolder:
        closeFolder();
        return true;
    case LauncherKeyRouting::Action::exitEditMode:
        exitEditMode();
        return true;
    case LauncherKeyRouting::Action::clearSearch:
        clearSearch();
        return true;
    case LauncherKeyRouting::Action::hide: hideLauncher(); return true;
    case LauncherKeyRouting::Action::openFirstEntry:
    case LauncherKeyRouting::Action::openFirstApp:
        // Return pressed again while the launcher fades out after opening
        // an application opens nothing more, as a second click does not:
        // neither that application again nor a folder on the fading grid.
        if (!isFadingOut() && !m_grid.entries().isEmpty()) {
            const LayoutEntry first = m_grid.entries().first();
            if (first.isFolder()) {
                // Only from the search field.
                if (action == LauncherKeyRouting::Action::openFirstEntry)
                    openFolder(first);
            } else if (first.appID) {
                if (const std::optional<AppItem> app = m_session.app(*first.appID))
                    openApp(*app);
            }
        }
        return true;
    case LauncherKeyRouting::Action::previousPage:
        goToPage(m_grid.currentPage() - 1);
        return true;
    case LauncherKeyRouting::Action::nextPage:
        goToPage(m_grid.currentPage() + 1);
        return true;
    case LauncherKeyRouting::Action::focusView:
        setFocus(Qt::TabFocusReason);
        return true;
    case LauncherKeyRouting::Action::passOn:
        break;
    }
    return false;
}

bool LauncherView::eventFilter(QObject *watched, QEvent *event)
{
    // Before the line edit sees them: arrows never move the caret, Tab never
    // walks the focus chain, Escape and Return act on the launcher.
    if (watched == m_searchPlate->field() && event->type() == QEvent::KeyPress) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (handleSearchFieldKey(keyEvent->key())) {
            keyEvent->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LauncherView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_press.cancelTileDrag())
        return;
    if (performKeyAction(LauncherKeyRouting::viewKey(event->key(), m_editMode.isEditing(), isFolderOpen()))) {
        event->accept();
        return;
    }
    // A click on the grid, a drag that stayed, a dismissed menu leave the
    // focus here; what is typed then still searches: the field takes the
    // focus and the key. Not what an open folder passes on: the search would
    // filter the grid out of sight under it, and the field beneath would
    // take the folder's arrow keys.
    if (!isFolderOpen() && typesIntoSearch(*event)) {
        QLineEdit *field = m_searchPlate->field();
        focusSearchField();
        QCoreApplication::sendEvent(field, event);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool LauncherView::typesIntoSearch(const QKeyEvent &event) const
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event.key() == Qt::Key_Backspace)
        return !m_grid.query().isEmpty();
    const QString text = event.text();
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}
