#pragma once

#include <QList>
#include <QSize>

#include <algorithm>
#include <numeric>

class IconDecodeBudget;
class QImage;
class QImageReader;

// Which frame of a file with several sizes an icon is drawn from: the one
// that serves the side drawn best and fits the decode budget, the others
// never decoded where their sizes are known up front.
namespace IconFrameChoice {

// Frame indexes in the order they serve a `target` side best: the smallest
// at least that large first, then the smaller ones from the largest down.
template <typename Side>
QList<int> servingOrder(int count, int target, Side sideOf)
{
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int sa = sideOf(a);
        const int sb = sideOf(b);
        const bool fitsA = sa >= target;
        const bool fitsB = sb >= target;
        if (fitsA != fitsB)
            return fitsA;
        return fitsA ? sa < sb : sa > sb;
    });
    return order;
}

// The frame of `reader` that serves `target` best and fits the budget, of
// frames whose sizes are known up front; a frame of invalid size is never
// decoded. `tooLarge` gets the size of a frame refused for its size.
QImage readServingFrame(QImageReader &reader, const QList<QSize> &sizes, int target, IconDecodeBudget &budget,
                        QSize &tooLarge);

// The frame of a file Qt reads (a PNG, or a multi-size one) that serves
// `target` best and fits the budget. `tooLarge` gets the size of a frame
// refused for its size when nothing else was read.
QImage readBestFrame(QImageReader &reader, int target, IconDecodeBudget &budget, QSize &tooLarge);

} // namespace IconFrameChoice
