#include "x11/shared_store_read_ahead.h"

#include "x11/xcb_owned.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// Qt makes a handful of resources for one backing store; more ids between
// the two taken around it mean another thread made resources meanwhile,
// and nothing is read.
constexpr std::size_t kMostCandidates = 16;
// The largest width and height the server takes for the pixmap and image.
constexpr int kMostPixels = 32767;
// The store's bytes a band of rows spans: about 256 pages, a few
// milliseconds of the server's time, the longest any other request (Qt's
// round trips among them) waits behind the read-ahead.
constexpr int kBandBytes = 1 << 20;

struct StoreLayout
{
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Whether the server keeps pixels of `depth` in 4 bytes, as the store does.
bool fourBytesPerPixel(xcb_connection_t *connection, uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(xcb_get_setup(connection)); formats.rem != 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}

void readAhead(std::stop_token stop, const std::string &display, xcb_window_t window, StoreLayout layout,
               const std::vector<int> &columns, const std::vector<uint32_t> &candidates)
{
    // Closing the connection frees the pixmap and graphics context.
    const XcbConnection owner(xcb_connect(display.c_str(), nullptr));
    xcb_connection_t *connection = owner.get();
    if (xcb_connection_has_error(connection) != 0)
        return;
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (shm == nullptr || shm->present == 0)
        return;
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32) ||
        !fourBytesPerPixel(connection, geometry->depth))
        return;
    const int rows = std::clamp(kBandBytes / layout.stride, 1, layout.height);
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, geometry->depth, pixmap, geometry->root, uint16_t(columns.size()), uint16_t(rows));
    const xcb_gcontext_t context = xcb_generate_id(connection);
    xcb_create_gc(connection, context, pixmap, 0, nullptr);

    std::vector<xcb_void_cookie_t> cookies(columns.size());
    for (const uint32_t segment : candidates) {
        for (int top = 0; top < layout.height; top += rows) {
            if (stop.stop_requested())
                return;
            const int band = std::min(rows, layout.height - top);
            for (std::size_t i = 0; i < columns.size(); ++i)
                cookies[i] = xcb_shm_put_image_checked(
                    connection, pixmap, context, uint16_t(layout.stride / 4), uint16_t(layout.height),
                    uint16_t(columns[i]), uint16_t(top), 1, uint16_t(band), int16_t(i), 0, geometry->depth,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
            bool refused = false;
            for (const xcb_void_cookie_t cookie : cookies) {
                if (XcbReply<xcb_generic_error_t>(xcb_request_check(connection, cookie)))
                    refused = true;
            }
            // Not shared memory (another of the store's resources), or
            // memory too small to be the store's: the next candidate.
            if (refused && top == 0)
                break;
            // Refused later: Qt has dropped the store meanwhile.
            if (refused)
                return;
            if (top + band >= layout.height)
                return;
        }
    }
}

} // namespace

std::vector<int> pageSamplingColumns(int width, int pageSize)
{
    std::vector<int> columns;
    if (width <= 0)
        return columns;
    // Pixels a page apart: any page between the first pixel of a row and
    // its last holds one of them.
    const int step = std::max(1, pageSize / 4);
    for (int x = 0; x < width; x += step)
        columns.push_back(x);
    if (columns.back() != width - 1)
        columns.push_back(width - 1);
    return columns;
}

std::jthread readSharedStoreAhead(QWidget &window, const std::function<const QImage *()> &makeStore)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *qt = x11 ? x11->connection() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (qt == nullptr || display == nullptr || xcb_connection_has_error(qt) != 0) {
        makeStore();
        return {};
    }
    // Qt gives each resource it makes the next id of its connection: the ids
    // between one taken just before the store is made and one taken just
    // after are the store's resources, its shared memory among them.
    const uint32_t before = xcb_generate_id(qt);
    const QImage *store = makeStore();
    const uint32_t after = xcb_generate_id(qt);
    if (store == nullptr || store->isNull() || store->depth() != 32 ||
        !window.testAttribute(Qt::WA_WState_Created))
        return {};
    const StoreLayout layout{store->width(), store->height(), int(store->bytesPerLine())};
    if (layout.stride % 4 != 0 || layout.stride / 4 > kMostPixels || layout.height > kMostPixels)
        return {};
    const uint32_t mask = xcb_get_setup(qt)->resource_id_mask;
    const uint32_t step = mask & (~mask + 1);
    // An id of all ones is xcb's error; ids from a new range (the old one
    // used up) have no order to go by.
    if (step == 0 || before == UINT32_MAX || after == UINT32_MAX || after <= before ||
        (before & ~mask) != (after & ~mask))
        return {};
    std::vector<uint32_t> candidates;
    for (uint32_t id = before + step; id < after && candidates.size() <= kMostCandidates; id += step)
        candidates.push_back(id);
    if (candidates.empty() || candidates.size() > kMostCandidates)
        return {};
    const long pageSize = sysconf(_SC_PAGESIZE);
    return std::jthread(readAhead, std::string(DisplayString(display)), xcb_window_t(window.winId()), layout,
                        pageSamplingColumns(layout.width, pageSize > 0 ? int(pageSize) : 4096),
                        std::move(candidates));
}
