#pragma once

#include <functional>
#include <thread>
#include <vector>

class QImage;
class QWidget;

// The X server reads a window's frames from memory it shares with the
// program (MIT-SHM), and it maps that memory page by page as it first reads
// it: the first copy of a full-screen frame waits for thousands of page
// faults in the server, between the program's paint and the frame on screen
// (12-54 ms for 1920x1080 on a virtual machine). Read ahead, the faults are
// taken while the program is still building what it will paint.

// The columns of an image with 4-byte pixels, `width` pixels wide, whose
// pixels in every row lie in every page (`pageSize` bytes) that holds a
// pixel of the image: 0, then every pageSize / 4 pixels, and the last one.
std::vector<int> pageSamplingColumns(int width, int pageSize);

// Makes `window`'s backing store with `makeStore` (which returns the store's
// memory, null when it has none) and, where that memory is shared with the
// X server of Qt's connection, has the server read `pageSamplingColumns()`
// of it on a worker with a connection of its own, a band of rows per
// request: the server handles other requests between the bands, Qt's own
// among them. The store's memory is found among the resources Qt made while
// `makeStore` ran; none found, nothing is read. The server copies what it
// reads into a small pixmap of the worker's, so nothing on screen changes.
// The returned thread is the worker (none started without X, a shared
// store or a window of depth 24 or 32); destroying it stops the worker
// after the band in flight and waits for it.
std::jthread readSharedStoreAhead(QWidget &window, const std::function<const QImage *()> &makeStore);
