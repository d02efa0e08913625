#include "app/e2e/x_windows.h"

#include "x11/xcb_owned.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <optional>
#include <utility>
#include <vector>

namespace e2e {

namespace {

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const auto reply = owned(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A window's WM_NAME as text: UTF8_STRING as UTF-8, anything else as Latin-1
// (the titles the tests look for are plain ASCII in either).
QString nameOf(xcb_get_property_reply_t *reply, xcb_atom_t utf8)
{
    if (!reply || reply->format != 8)
        return QString();
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    return reply->type == utf8 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
}

class Search
{
public:
    Search(xcb_connection_t *connection, const QString &title)
        : m_connection(connection), m_title(title), m_utf8(atomNamed(connection, "UTF8_STRING"))
    {
    }

    // All children of `parent` are checked before the children's own
    // children, as xdotool walks the tree. The requests of one level go out
    // together.
    void under(xcb_window_t parent)
    {
        const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr));
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_get_property_cookie_t> names;
        attributes.reserve(size_t(count));
        names.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            attributes.push_back(xcb_get_window_attributes(m_connection, children[i]));
            names.push_back(
                xcb_get_property(m_connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024));
        }
        for (int i = 0; i < count; ++i) {
            const auto state = owned(xcb_get_window_attributes_reply(m_connection, attributes[size_t(i)], nullptr));
            const auto name = owned(xcb_get_property_reply(m_connection, names[size_t(i)], nullptr));
            if (state && state->map_state == XCB_MAP_STATE_VIEWABLE && nameOf(name.get(), m_utf8) == m_title)
                m_found.append(children[i]);
        }
        for (int i = 0; i < count; ++i)
            under(children[i]);
    }

    QList<qulonglong> found() const { return m_found; }

private:
    xcb_connection_t *m_connection;
    QString m_title;
    xcb_atom_t m_utf8;
    QList<qulonglong> m_found;
};

// A window's rectangle in root coordinates; empty when it is gone.
QRect rootRect(xcb_connection_t *connection, xcb_window_t window, xcb_window_t root)
{
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry)
        return QRect();
    const auto place = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!place)
        return QRect();
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

// The ancestor of `window` that is a child of the root (its frame under a
// manager), and the root; none when the server does not know the window.
std::optional<std::pair<xcb_window_t, xcb_window_t>> topLevel(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_window_t current = window;
    for (int depth = 0; depth < 16; ++depth) {
        const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return std::make_pair(current, tree->root);
        current = tree->parent;
    }
    return std::nullopt;
}

// The viewable, drawn (InputOutput) windows under `parent`, all levels.
void drawnDescendants(xcb_connection_t *connection, xcb_window_t parent, QList<xcb_window_t> &found)
{
    const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        const auto state =
            owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        if (!state || state->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (state->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            found.append(children[i]);
        drawnDescendants(connection, children[i], found);
    }
}

} // namespace

QRect topLevelGeometry(const QString &display, qulonglong window)
{
    XcbConnection connection(xcb_connect(display.toLocal8Bit().constData(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        return QRect();
    const auto top = topLevel(connection.get(), xcb_window_t(window));
    return top ? rootRect(connection.get(), top->first, top->second) : QRect();
}

std::optional<QPoint> closeButtonCentre(const QString &display, qulonglong window)
{
    XcbConnection connection(xcb_connect(display.toLocal8Bit().constData(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    const auto top = topLevel(connection.get(), xcb_window_t(window));
    if (!top || top->first == xcb_window_t(window))
        return std::nullopt;
    const auto [frame, root] = *top;
    const QRect client = rootRect(connection.get(), xcb_window_t(window), root);
    if (client.isEmpty())
        return std::nullopt;
    QList<xcb_window_t> drawn;
    drawnDescendants(connection.get(), frame, drawn);
    std::optional<QRect> button;
    for (xcb_window_t candidate : drawn) {
        const QRect rect = rootRect(connection.get(), candidate, root);
        // A button: small, square-ish, wholly above the client's top edge.
        // (Thinner pieces are the frame's edges and corners.)
        const bool small = rect.width() >= 12 && rect.height() >= 12 && rect.width() <= 48 && rect.height() <= 48;
        if (!small || rect.bottom() >= client.top())
            continue;
        if (!button || rect.right() > button->right())
            button = rect;
    }
    if (!button)
        return std::nullopt;
    return button->center();
}

QList<qulonglong> viewableWindowsNamed(const QString &display, const QString &title)
{
    // A connection of its own each time: xcb reports a server that went away
    // as an error of the connection, where Xlib would end the test process.
    XcbConnection connection(xcb_connect(display.toLocal8Bit().constData(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        return {};
    Search search(connection.get(), title);
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())); screen.rem;
         xcb_screen_next(&screen))
        search.under(screen.data->root);
    if (xcb_connection_has_error(connection.get()))
        return {};
    return search.found();
}

} // namespace e2e
