#include "folders/folder_backdrop_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <future>

namespace {

QColor grey(double level, double alpha)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

} // namespace

FolderBackdropPictures::FolderBackdropPictures(Executor executor) : m_executor(std::move(executor))
{
    if (!m_executor)
        m_executor = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
}

FolderBackdropPictures::~FolderBackdropPictures() = default;

FolderBackdropPictures::Key FolderBackdropPictures::keyFor(const QImage &backdrop, const QSize &size, double scale,
                                                           const FolderOverlayGeometry &geometry)
{
    return Key{backdrop.isNull() ? 0 : backdrop.cacheKey(), size, scale, geometry.panelFrame(),
               geometry.cornerRadius()};
}

void FolderBackdropPictures::paint(QPainter &painter, const QRectF &bounds, const QImage &image, const QRectF &panel,
                                   double radius)
{
    painter.save();
    // An image without area is no picture: the flat backdrop keeps the overlay visible.
    if (!image.isNull() && image.width() > 0 && image.height() > 0) {
        const double w = image.width();
        const double h = image.height();
        const double scale = std::max(bounds.width() / w, bounds.height() / h);
        const QRectF target((bounds.width() - w * scale) / 2, (bounds.height() - h * scale) / 2, w * scale,
                            h * scale);
        // The picture is blurred far wider than the pixel or two a smooth
        // scaling would blend: scaled as it is, it looks the same, and the
        // whole screen is copied in a fraction of the time.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target, image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.fillRect(bounds, grey(0.2, 1));
    }
    painter.fillRect(bounds, grey(0.04, 0.18));
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath path;
    path.addRoundedRect(panel, radius, radius);

    // A soft shadow 10 points below the panel, spread over its blur radius:
    // ten nested rounded rectangles of black at 0.022 each. Every pixel is
    // filled once, with what the rectangles around it add up to (n layers
    // of alpha a leave 1 - (1 - a)^n): the band between two rectangles, and
    // the innermost whole.
    constexpr int shadowSteps = 10;
    constexpr double shadowBlur = 30;
    constexpr double layerAlpha = 0.22 / shadowSteps;
    const auto ring = [&](int i) {
        const double grow = shadowBlur * i / shadowSteps / 2;
        QPainterPath rounded;
        rounded.addRoundedRect(panel.translated(0, 10).adjusted(-grow, -grow, grow, grow), radius + grow,
                               radius + grow);
        return rounded;
    };
    QPainterPath outer = ring(shadowSteps);
    for (int i = shadowSteps; i >= 1; --i) {
        const QPainterPath inner = i > 1 ? ring(i - 1) : QPainterPath();
        QPainterPath band = outer;
        band.addPath(inner);
        band.setFillRule(Qt::OddEvenFill);
        const double layers = shadowSteps - i + 1;
        painter.fillPath(band, QColor::fromRgbF(0, 0, 0, float(1 - std::pow(1 - layerAlpha, layers))));
        outer = inner;
    }

    // The glass: white at 0.02, then 0.3, then a sheen from 0.07 at the top
    // to nothing at the bottom, laid over each other in one fill.
    const auto glass = [](double sheen) { return 1 - (1 - 0.02) * (1 - 0.3) * (1 - sheen); };
    QLinearGradient fill(QPointF(panel.center().x(), panel.top()), QPointF(panel.center().x(), panel.bottom()));
    fill.setColorAt(0, QColor::fromRgbF(1, 1, 1, float(glass(0.07))));
    fill.setColorAt(1, QColor::fromRgbF(1, 1, 1, float(glass(0))));
    painter.fillPath(path, fill);

    QPainterPath hairline;
    hairline.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.36f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hairline);
    painter.restore();
}

QImage FolderBackdropPictures::render(const QImage &backdrop, const Key &key)
{
    const QSize pixels(int(std::ceil(key.size.width() * key.scale)), int(std::ceil(key.size.height() * key.scale)));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(key.scale);
    // Every pixel is painted: the desktop picture or the grey is laid down first.
    QPainter painter(&picture);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(key.size)), backdrop, key.panel, key.cornerRadius);
    return picture;
}

std::optional<QImage> FolderBackdropPictures::find(const Key &key)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.key == key; });
    if (found == m_entries.end())
        return std::nullopt;
    m_entries.move(found - m_entries.begin(), 0);
    Entry &entry = m_entries.first();
    // Not started yet: drawn here rather than waited for behind other jobs.
    if (!entry.claimed->exchange(true))
        entry.promise->set_value(render(entry.backdrop, key));
    entry.backdrop = QImage(); // the picture is made, or being made from its own copy
    return entry.picture.get();
}

void FolderBackdropPictures::add(Entry entry)
{
    m_entries.prepend(std::move(entry));
    while (m_entries.size() > capacity)
        m_entries.removeLast();
}

void FolderBackdropPictures::keep(const Key &key, const QImage &picture)
{
    if (picture.isNull() || contains(key))
        return;
    auto promise = std::make_shared<std::promise<QImage>>();
    promise->set_value(picture);
    add(Entry{key, promise->get_future().share(), std::make_shared<std::atomic<bool>>(true), promise, QImage()});
}

void FolderBackdropPictures::prepare(const QImage &backdrop, const Key &key)
{
    if (contains(key))
        return;
    auto promise = std::make_shared<std::promise<QImage>>();
    auto claimed = std::make_shared<std::atomic<bool>>(false);
    add(Entry{key, promise->get_future().share(), claimed, promise, backdrop});
    // The job holds what it draws from by value and touches nothing here: a
    // picture cleared or pushed out meanwhile is made for nobody and dropped.
    m_executor([promise, claimed, backdrop, key] {
        if (!claimed->exchange(true))
            promise->set_value(render(backdrop, key));
    });
}

bool FolderBackdropPictures::contains(const Key &key) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) { return e.key == key; });
}

void FolderBackdropPictures::clear()
{
    m_entries.clear();
}

int FolderBackdropPictures::keptCount() const
{
    return int(m_entries.size());
}
