#pragma once

#include "folders/folder_overlay_geometry.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

class QPainter;

// What an open folder draws under its members: the blurred desktop picture
// (or a flat grey without one), dimmed, and the glass panel with its soft
// shadow and hairline. Its shadow alone is ten anti-aliased fills of rounded
// rectangles larger than the panel, several frames' worth of work: the
// picture is drawn once for a desktop picture, overlay size, scale and panel
// and then copied, also ahead of the first open (prepare()), on a worker.
// Copied with its pixels as they are, it shows exactly what drawing it in
// place would. Main thread only, except the drawing that prepare() hands to
// its executor.
class FolderBackdropPictures
{
public:
    // Everything the picture depends on.
    struct Key
    {
        qint64 backdrop = 0; // the desktop picture's cacheKey(); 0 for none
        QSize size;
        double scale = 1;
        QRectF panel;
        double cornerRadius = 0;

        friend bool operator==(const Key &, const Key &) = default;
    };

    using Executor = std::function<void(std::function<void()> job)>;

    // Pictures kept: a page's folders come in few panel heights, and one
    // picture is the size of the screen.
    static constexpr int capacity = 2;

    // Jobs of prepare() run on `executor`; by default on the global thread pool.
    explicit FolderBackdropPictures(Executor executor = {});
    ~FolderBackdropPictures();

    FolderBackdropPictures(const FolderBackdropPictures &) = delete;
    FolderBackdropPictures &operator=(const FolderBackdropPictures &) = delete;

    static Key keyFor(const QImage &backdrop, const QSize &size, double scale, const FolderOverlayGeometry &geometry);

    // Draws it all into `painter` over `bounds`, the overlay's rectangle.
    static void paint(QPainter &painter, const QRectF &bounds, const QImage &backdrop, const QRectF &panel,
                      double cornerRadius);
    // The same, as an opaque picture of the overlay's size in pixels at
    // `scale` (its device pixel ratio).
    static QImage render(const QImage &backdrop, const Key &key);

    // The picture of `key` when it is kept or asked for by prepare(): one
    // on its way is waited for, one whose job has not started yet is drawn
    // here and now.
    std::optional<QImage> find(const Key &key);
    bool contains(const Key &key) const;
    void keep(const Key &key, const QImage &picture);
    // Has the picture of `key` drawn by the executor, unless it is kept or on
    // its way already. The most recently asked for and used are kept.
    void prepare(const QImage &backdrop, const Key &key);
    // Another desktop picture: nothing kept or on its way is of use.
    void clear();
    // Pictures kept or on their way.
    int keptCount() const;

private:
    // One picture, made or on its way: whoever claims it first draws it, the
    // executor's job or the main thread that needs it before the job
    // started; the other then waits for it, or (the job) does nothing.
    struct Entry
    {
        Key key;
        std::shared_future<QImage> picture;
        std::shared_ptr<std::atomic<bool>> claimed;
        std::shared_ptr<std::promise<QImage>> promise;
        QImage backdrop; // what it is drawn from, until it is
    };
    void add(Entry entry);

    Executor m_executor;
    QList<Entry> m_entries; // most recently asked for or used first
};
