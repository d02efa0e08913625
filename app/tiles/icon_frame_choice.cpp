#include "tiles/icon_frame_choice.h"

#include "tiles/icon_decode_budget.h"
#include "tiles/icon_load_abandonment.h"

#include <QImage>
#include <QImageReader>

namespace {

// Whether a frame `side` pixels across suits better than the best so far:
// the smallest at least `target` across, else the largest.
bool betterSide(int side, int bestSide, int target)
{
    return bestSide == 0 || (bestSide < target && side > bestSide) || (side >= target && side < bestSide);
}

} // namespace

namespace IconFrameChoice {

QImage readServingFrame(QImageReader &reader, const QList<QSize> &sizes, int target, IconDecodeBudget &budget,
                        QSize &tooLarge)
{
    const auto sideOf = [&sizes](int i) { return std::max(sizes.at(i).width(), sizes.at(i).height()); };
    for (int i : servingOrder(int(sizes.size()), target, sideOf)) {
        if (IconLoadAbandonment::abandoned() || budget.spent())
            return {};
        if (!sizes.at(i).isValid())
            continue;
        if (!budget.take(qint64(sizes.at(i).width()) * sizes.at(i).height())) {
            tooLarge = sizes.at(i);
            continue;
        }
        if (reader.jumpToImage(i)) {
            const QImage frame = reader.read();
            if (!frame.isNull())
                return frame;
        }
    }
    return {};
}

QImage readBestFrame(QImageReader &reader, int target, IconDecodeBudget &budget, QSize &tooLarge)
{
    const int count = std::min(reader.imageCount(), IconDecodeBudget::maximumReaderFrames);
    // A reader that cannot jump between its frames (an animated GIF's) gives
    // its first, as a picture of one frame does.
    if (count <= 1 || !reader.jumpToImage(0)) {
        const QSize size = reader.size();
        if (size.isValid() && !budget.take(qint64(size.width()) * size.height())) {
            tooLarge = size;
            return {};
        }
        return reader.read();
    }
    QList<QSize> sizes;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i) || !reader.size().isValid())
            break;
        sizes.append(reader.size());
    }
    if (sizes.size() == count)
        return readServingFrame(reader, sizes, target, budget, tooLarge);
    // Sizes unknown until decoded: frame by frame, while the budget lasts.
    QImage chosen;
    for (int i = 0; i < count && !IconLoadAbandonment::abandoned() && !budget.spent(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage frame = reader.read();
        if (frame.isNull() || !budget.take(qint64(frame.width()) * frame.height()))
            continue;
        const int side = std::max(frame.width(), frame.height());
        const int chosenSide = chosen.isNull() ? 0 : std::max(chosen.width(), chosen.height());
        if (betterSide(side, chosenSide, target))
            chosen = frame;
    }
    return chosen;
}

} // namespace IconFrameChoice
