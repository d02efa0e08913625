#include "root_pixmap_picture.h"

#include "linux_desktop.h"
#include "xcb_owned.h"

#include "foundation/log.h"

#include <QGuiApplication>
#include <QUrlQuery>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace {

struct Server
{
    XcbConnection connection;
    xcb_screen_t *screen = nullptr;
};

// A connection of its own to `display` and the screen it names; nothing when
// no server answers.
std::optional<Server> connectTo(const QString &display)
{
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    XcbConnection connection(xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber));
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return std::nullopt;
    return Server{std::move(connection), screens.data};
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto reply =
        owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The pixmap a root window property names, when it names one that exists.
std::optional<xcb_pixmap_t> rootPixmap(const Server &server, const char *property)
{
    xcb_connection_t *connection = server.connection.get();
    const xcb_atom_t name = atom(connection, property);
    if (name == XCB_ATOM_NONE)
        return std::nullopt;
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, server.screen->root, name, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    xcb_pixmap_t pixmap = 0;
    std::memcpy(&pixmap, xcb_get_property_value(reply.get()), sizeof pixmap);
    if (pixmap == XCB_NONE)
        return std::nullopt;
    return pixmap;
}

// A pixmap's size, when it exists.
std::optional<QRect> pixmapBounds(const Server &server, xcb_pixmap_t pixmap)
{
    xcb_connection_t *connection = server.connection.get();
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, pixmap), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    return QRect(0, 0, geometry->width, geometry->height);
}

// The first of the root window's two wallpaper properties that names a live
// pixmap, with that pixmap's size.
std::optional<std::pair<xcb_pixmap_t, QRect>> publishedPixmap(const Server &server)
{
    for (const char *property : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const std::optional<xcb_pixmap_t> pixmap = rootPixmap(server, property);
        if (!pixmap)
            continue;
        if (const std::optional<QRect> bounds = pixmapBounds(server, *pixmap))
            return std::make_pair(*pixmap, *bounds);
    }
    return std::nullopt;
}

// The bits per pixel the server stores a pixmap of `depth` with.
int bitsPerPixel(xcb_connection_t *connection, uint8_t depth)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    }
    return 0;
}

} // namespace

RootPixmapPicture::RootPixmapPicture(QString display)
    : m_display(std::move(display))
{
}

std::optional<QUrl> RootPixmapPicture::desktopImageURL() const
{
    return screenImageURL(QRect());
}

std::optional<QUrl> RootPixmapPicture::screenImageURL(const QRect &screenArea) const
{
    const std::optional<Server> server = connectTo(m_display);
    if (!server)
        return std::nullopt;
    const auto published = publishedPixmap(*server);
    if (!published)
        return std::nullopt;
    const auto &[pixmap, bounds] = *published;
    // A setter paints the whole root window: each monitor shows its own part.
    const QRect area = screenArea.isEmpty() ? bounds : (screenArea & bounds);
    if (area.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(urlScheme);
    url.setPath(QStringLiteral("0x") + QString::number(pixmap, 16));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("x"), QString::number(area.x()));
    query.addQueryItem(QStringLiteral("y"), QString::number(area.y()));
    query.addQueryItem(QStringLiteral("w"), QString::number(area.width()));
    query.addQueryItem(QStringLiteral("h"), QString::number(area.height()));
    url.setQuery(query);
    return url;
}

std::optional<QImage> RootPixmapPicture::imageAt(const QUrl &url) const
{
    if (url.scheme() != urlScheme)
        return std::nullopt;
    bool pixmapOk = false;
    const xcb_pixmap_t pixmap = url.path().toUInt(&pixmapOk, 16);
    const QUrlQuery query(url);
    bool ok[4] = {};
    const QRect wanted(query.queryItemValue(QStringLiteral("x")).toInt(&ok[0]),
                       query.queryItemValue(QStringLiteral("y")).toInt(&ok[1]),
                       query.queryItemValue(QStringLiteral("w")).toInt(&ok[2]),
                       query.queryItemValue(QStringLiteral("h")).toInt(&ok[3]));
    if (!pixmapOk || !ok[0] || !ok[1] || !ok[2] || !ok[3])
        return std::nullopt;
    const std::optional<Server> server = connectTo(m_display);
    if (!server)
        return std::nullopt;
    xcb_connection_t *connection = server->connection.get();
    // The pixmap may have gone (a new picture was set) or shrunk since.
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, pixmap), nullptr));
    if (!geometry)
        return std::nullopt;
    const QRect area = wanted & QRect(0, 0, geometry->width, geometry->height);
    if (area.isEmpty())
        return std::nullopt;
    const int bits = bitsPerPixel(connection, geometry->depth);
    const bool littleEndian = xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    QImage::Format format = QImage::Format_Invalid;
    if (bits == 32 && (geometry->depth == 24 || geometry->depth == 32))
        format = QImage::Format_RGB32;
    else if (bits == 16 && geometry->depth == 16)
        format = QImage::Format_RGB16;
    if (format == QImage::Format_Invalid || littleEndian != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)) {
        Log::write("[desktop] root pixmap depth=%d bpp=%d byte-order=%@ not read", int(geometry->depth), bits,
                   littleEndian ? QStringLiteral("lsb") : QStringLiteral("msb"));
        return std::nullopt;
    }
    const auto reply = owned(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr));
    if (!reply)
        return std::nullopt;
    // Rows are padded to 32 bits.
    const qsizetype stride = ((qsizetype(area.width()) * bits + 31) / 32) * 4;
    const qsizetype length = xcb_get_image_data_length(reply.get());
    if (length < stride * area.height())
        return std::nullopt;
    // The view reads the reply, which is freed on return. A conversion to
    // the format the view already has would share its memory, not copy it.
    const QImage view(xcb_get_image_data(reply.get()), area.width(), area.height(), stride, format);
    return format == QImage::Format_RGB32 ? view.copy() : view.convertToFormat(QImage::Format_RGB32);
}

std::shared_ptr<DesktopPicture> makeLinuxDesktopPicture(const QString &display)
{
    // Without X (offscreen) there is no root window to read.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return DesktopPicture::desktopSettings();
    return std::make_shared<FirstDesktopPicture>(QList<std::shared_ptr<DesktopPicture>>{
        std::make_shared<RootPixmapPicture>(display), DesktopPicture::desktopSettings()});
}
