#include "tiles/tile_rasters.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>

namespace {

using TileRasters::LabelRequest;

// Requests for a page of labels whose titles no other test asks for: the
// rasters are shared by the whole process.
QList<LabelRequest> pageOfLabels(const QString &prefix, int count)
{
    QList<LabelRequest> requests;
    for (int i = 0; i < count; ++i) {
        requests.append(LabelRequest{QStringLiteral("%1 %2 Application Name").arg(prefix).arg(i),
                                     QRectF(6, 6, 100 + i % 3 * 10, 16), i % 4 == 3 ? 2.0 : 1.0, i % 5 == 4});
    }
    return requests;
}

QImage labelFor(const LabelRequest &request)
{
    return TileRasters::label(request.title, request.textRect, request.scale, request.dimmed);
}

// The labels label() renders itself: none is held any longer (others have
// taken their places) and no batch is open.
QList<QImage> renderedHere(const QList<LabelRequest> &requests)
{
    for (const LabelRequest &other : pageOfLabels(QStringLiteral("Pushing out"), 200))
        labelFor(other);
    QList<QImage> images;
    for (const LabelRequest &request : requests)
        images.append(labelFor(request));
    return images;
}

void expectSameLabels(const QList<QImage> &actual, const QList<QImage> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(actual[i].isNull());
        EXPECT_EQ(actual[i], expected[i]);
        EXPECT_EQ(actual[i].offset(), expected[i].offset());
        EXPECT_EQ(actual[i].devicePixelRatio(), expected[i].devicePixelRatio());
    }
}

// A batch's worker renders all of `requests`, and label() hands over what
// it would have rendered itself.
void expectRenderedAheadAsHere(const QList<LabelRequest> &requests)
{
    QList<QImage> ahead;
    {
        TileRasters::LabelBatch batch(requests);
        batch.wait();
        EXPECT_EQ(batch.renderedAhead(), requests.size());
        for (const LabelRequest &request : requests)
            ahead.append(labelFor(request));
    }
    expectSameLabels(ahead, renderedHere(requests));
}

} // namespace

// The worker renders, in a font of its own, the very labels the main thread
// would, and label() hands them over.
TEST(LabelBatch, TheWorkersLabelsAreTheOnesLabelRenders)
{
    expectRenderedAheadAsHere(pageOfLabels(QStringLiteral("Ahead"), 12));
}

// A page made anew for a later show asks for labels label() holds already:
// the worker renders only the others.
TEST(LabelBatch, LabelsHeldAlreadyAreNotRenderedAgain)
{
    const QList<LabelRequest> held = pageOfLabels(QStringLiteral("Held"), 5);
    for (const LabelRequest &request : held)
        labelFor(request);
    {
        TileRasters::LabelBatch batch(held);
        batch.wait();
        EXPECT_EQ(batch.renderedAhead(), 0);
    }
    const QList<LabelRequest> fresh = pageOfLabels(QStringLiteral("Fresh"), 3);
    TileRasters::LabelBatch batch(held + fresh);
    batch.wait();
    EXPECT_EQ(batch.renderedAhead(), fresh.size());
}

// Asked for in the opposite order, the labels the worker has not reached
// are label()'s to render, and the worker passes over them: whoever renders
// a label, it is the label of its request. A batch closed while its worker
// renders stops it.
TEST(LabelBatch, WhatTheWorkerHasNotReachedLabelRendersItself)
{
    const QList<LabelRequest> requests = pageOfLabels(QStringLiteral("Shared"), 40);
    QList<QImage> taken(requests.size());
    {
        TileRasters::LabelBatch batch(requests);
        for (qsizetype i = requests.size() - 1; i >= 0; --i)
            taken[i] = labelFor(requests[i]);
    }
    expectSameLabels(taken, renderedHere(requests));

    TileRasters::LabelBatch closed(pageOfLabels(QStringLiteral("Closed"), 200));
}

// The label font asks for a list of families (the interface language's face,
// then the desktop's): when the first is not installed, the next draws the
// letters. The worker's labels are drawn by the same face as label()'s.
TEST(LabelBatch, TheWorkerDrawsWithEveryFamilyOfTheLabelFont)
{
    const QString missing = QStringLiteral("Tessellon Face Nobody Installed");
    const QString missingDrawnBy = QFontInfo(QFont(missing)).family();
    QString desktopFace;
    for (const QString &family : QFontDatabase::families(QFontDatabase::Latin)) {
        if (family != missingDrawnBy && !family.contains(QLatin1Char('['))
            && QFontInfo(QFont(family)).family() == family) {
            desktopFace = family;
            break;
        }
    }
    if (desktopFace.isEmpty())
        GTEST_SKIP() << "one face only";

    struct ApplicationFont
    {
        const QFont kept = QGuiApplication::font();
        ~ApplicationFont() { QGuiApplication::setFont(kept); }
    } applicationFont;
    QFont languageFont = applicationFont.kept;
    languageFont.setFamilies({missing, desktopFace});
    QGuiApplication::setFont(languageFont);
    ASSERT_EQ(QFontInfo(TileRasters::labelFont()).family(), desktopFace);

    expectRenderedAheadAsHere(pageOfLabels(QStringLiteral("Families"), 4));
}

// A scrolling grid has a tile for every application, most of them out of
// sight: the labels rendered ahead stay as many as the shared rasters keep,
// not as many as there are applications.
TEST(LabelBatch, TheLabelsRenderedAheadAreBounded)
{
    const QList<LabelRequest> requests = pageOfLabels(QStringLiteral("Scrolled"), 600);
    TileRasters::LabelBatch batch(requests);
    batch.wait();
    EXPECT_LE(batch.renderedAhead(), 70);
}
