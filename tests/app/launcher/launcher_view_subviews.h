#pragma once

// The launcher view's subviews, found by the object names the view gives
// them: its interface hands out only the search field.

#include "launcher/fill_view.h"
#include "launcher/launcher_view.h"
#include "tiles/page_dots_view.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

namespace launcher_view_subviews {

// Null when the view has no such subview, or one of another type. Page dots
// and fill views are plain widgets, which qobject_cast cannot tell apart.
template <typename T>
T *named(const LauncherView &view, const char *name)
{
    return dynamic_cast<T *>(view.findChild<QWidget *>(QLatin1String(name)));
}

inline QWidget *searchPlate(const LauncherView &view)
{
    return named<QWidget>(view, "searchPlate");
}
inline QWidget *searchIcon(const LauncherView &view)
{
    return named<QWidget>(view, "searchIcon");
}
inline QScrollArea *scrollContainer(const LauncherView &view)
{
    return named<QScrollArea>(view, "scrollContainer");
}
inline PageDotsView *pageDots(const LauncherView &view)
{
    return named<PageDotsView>(view, "pageDots");
}
inline QLabel *hintLabel(const LauncherView &view)
{
    return named<QLabel>(view, "hintLabel");
}
inline QPushButton *settingsButton(const LauncherView &view)
{
    return named<QPushButton>(view, "settingsButton");
}
// The insertion marker a tile drag shows.
inline FillView *dropMarker(const LauncherView &view)
{
    return named<FillView>(view, "dropMarker");
}

} // namespace launcher_view_subviews
