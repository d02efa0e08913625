#include "tiles/icon_file_decoder.h"

#include "tiles/icon_decode_budget.h"

#include "icons_test_support.h"
#include "support/temp_env.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace icons_test;

namespace {

const QString fileName = QStringLiteral("/Apps/Frames.app/Contents/Resources/AppIcon");

// The icon in `bytes` as the launcher decodes an icon file's.
QImage decoded(QByteArray bytes)
{
    QBuffer input(&bytes);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    return IconFileDecoder::decode(input, bytes.size(), fileName, 256);
}

// A PNG whose header says `side` x `side` and whose pixel data is broken.
QByteArray corruptPng(int side)
{
    QByteArray png = encoded(solid(side, side, Qt::yellow));
    for (qsizetype i = 40; i < png.size() - 16; ++i)
        png[i] = char(0xa5);
    return png;
}

// A real PNG too large to be decoded for an icon (9 million pixels).
QByteArray hugePng()
{
    static const QByteArray bytes = encoded(solid(3000, 3000, Qt::green));
    return bytes;
}

// An 'it32' entry: 128 x 128 RGB, each channel run-length coded.
QByteArray rle128(QColor color)
{
    QByteArray data(4, '\0');
    for (const int value : {color.red(), color.green(), color.blue()}) {
        for (int left = 128 * 128; left > 0;) {
            const int run = std::min(left, 130);
            data += char(run + 125);
            data += char(value);
            left -= run;
        }
    }
    return data;
}

QByteArray mask128()
{
    return QByteArray(128 * 128, char(0xff));
}

// The start of a PNG whose header declares `width` x `height`: enough to
// size it, with nothing to decode.
QByteArray pngHeader(quint32 width, quint32 height)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + bigEndian32(13) + "IHDR" + bigEndian32(width) + bigEndian32(height)
           + QByteArray("\x08\x06\0\0\0", 5) + QByteArray(20, '\0');
}

// Eight 'ic10' entries holding `data`, then a blue 128 px frame. Taken for
// the 1024 px frames their type names, the eight would spend an icon's
// whole decode budget before the blue one is reached.
QByteArray icnsLedBy(const QByteArray &data)
{
    QList<std::pair<QByteArray, QByteArray>> entries(8, {"ic10", data});
    entries.append({"ic07", encoded(solid(128, 128, Qt::blue))});
    return icns(entries);
}

QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray result;
    for (int i = 0; i < bytes; ++i)
        result += char((value >> (8 * i)) & 0xff);
    return result;
}

// The header of a 32-bit bitmap in an .ico, `width` x `height` (its height
// counts the mask too), with no pixels.
QByteArray bitmapHeader(quint32 width, quint32 height)
{
    return littleEndian(40, 4) + littleEndian(width, 4) + littleEndian(2 * height, 4) + littleEndian(1, 2)
           + littleEndian(32, 2) + QByteArray(24, '\0');
}

// A bitmap frame as Qt writes it into an .ico.
QByteArray bitmapFrame(const QImage &image)
{
    return encoded(image, "ICO").mid(6 + 16);
}

struct IcoFrame
{
    int listedSide; // the side the directory says; 0 means 256
    QByteArray data;
};

QByteArray ico(const QList<IcoFrame> &frames)
{
    QByteArray directory = littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(quint32(frames.size()), 2);
    QByteArray data;
    for (const IcoFrame &frame : frames) {
        const quint32 offset = quint32(6 + 16 * frames.size() + data.size());
        directory += littleEndian(quint32(frame.listedSide), 1) + littleEndian(quint32(frame.listedSide), 1)
                     + littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(32, 2)
                     + littleEndian(quint32(frame.data.size()), 4) + littleEndian(offset, 4);
        data += frame.data;
    }
    return directory + data;
}

// A GIF of one frame per colour, `side` x `side` each, as an animated icon
// is: LZW codes three bits wide, a clear code before every two pixels so that
// they stay so.
QByteArray gif(const QList<QColor> &frames, int side)
{
    QByteArray bytes = QByteArray("GIF89a") + littleEndian(quint32(side), 2) + littleEndian(quint32(side), 2);
    bytes += char(0x91); // a global table of four colours
    bytes += QByteArray(2, '\0');
    for (int i = 0; i < 4; ++i) {
        const QColor color = frames.value(i, Qt::black);
        bytes += char(color.red());
        bytes += char(color.green());
        bytes += char(color.blue());
    }
    for (int frame = 0; frame < std::min<qsizetype>(frames.size(), 4); ++frame) {
        bytes += char(0x2c) + littleEndian(0, 4) + littleEndian(quint32(side), 2) + littleEndian(quint32(side), 2);
        bytes += char(0);
        bytes += char(2); // the smallest code size: clear 4, end 5
        QList<int> codes;
        for (int pixel = 0; pixel < side * side; ++pixel) {
            if (pixel % 2 == 0)
                codes.append(4);
            codes.append(frame);
        }
        codes.append(5);
        QByteArray data;
        quint32 bits = 0;
        int held = 0;
        for (const int code : std::as_const(codes)) {
            bits |= quint32(code) << held;
            held += 3;
            for (; held >= 8; held -= 8, bits >>= 8)
                data += char(bits & 0xff);
        }
        if (held > 0)
            data += char(bits & 0xff);
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            bytes += char(block.size()) + block;
        }
        bytes += char(0);
    }
    return bytes + char(0x3b);
}

// A TIFF of one grey page per entry (side, grey), as a multi-size icon is;
// each page's directory with `unknownEntries` private entries after those a
// picture needs.
QByteArray tiff(const QList<std::pair<int, int>> &pages, int unknownEntries = 0)
{
    QByteArray bytes = QByteArray("II*\0", 4) + littleEndian(8, 4);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const auto [side, grey] = pages.at(i);
        const quint32 area = quint32(side * side);
        const quint32 pixels = quint32(bytes.size()) + 2 + quint32(9 + unknownEntries) * 12 + 4;
        const auto entry = [&bytes](quint32 tag, quint32 type, quint32 value) {
            bytes += littleEndian(tag, 2) + littleEndian(type, 2) + littleEndian(1, 4) + littleEndian(value, 4);
        };
        bytes += littleEndian(quint32(9 + unknownEntries), 2);
        entry(256, 4, quint32(side)); // width
        entry(257, 4, quint32(side)); // height
        entry(258, 3, 8);             // bits per sample
        entry(259, 3, 1);             // no compression
        entry(262, 3, 1);             // grey, black at zero
        entry(273, 4, pixels);        // where the one strip lies
        entry(277, 3, 1);             // samples per pixel
        entry(278, 4, quint32(side)); // rows per strip
        entry(279, 4, area);          // the strip's bytes
        for (int i = 0; i < unknownEntries; ++i)
            entry(quint32(40000 + i), 4, 0);
        bytes += littleEndian(i + 1 < pages.size() ? pixels + area : 0, 4);
        bytes += QByteArray(area, char(grey));
    }
    return bytes;
}

// The corrupt best frame of an icon file gives way to the next that can
// serve the side drawn; frames too large to decode are never decoded,
// whatever they hold or their type says.
struct IconFramesCase
{
    const char *name;
    std::function<QByteArray()> file;
    QSize size;
    QColor color;
};

class IconFramesTest : public ::testing::TestWithParam<IconFramesCase>
{
};

TEST_P(IconFramesTest, DecodesOnlyAFrameThatCanServe)
{
    LogCapture log;
    const QImage icon = decoded(GetParam().file());
    ASSERT_FALSE(icon.isNull()) << log.lines().join('\n').toStdString();
    EXPECT_EQ(icon.size(), GetParam().size);
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), GetParam().color);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Frames, IconFramesTest,
    ::testing::Values(
        IconFramesCase{"CorruptBestFrameGivesWayToTheNextLarger",
                       [] {
                           return icns({{"ic08", corruptPng(256)},
                                        {"ic07", encoded(solid(128, 128, Qt::blue))},
                                        {"ic09", encoded(solid(512, 512, Qt::red))}});
                       },
                       QSize(256, 256), QColor(Qt::red)},
        IconFramesCase{"FramesTooLargeAreSkipped",
                       [] {
                           const QByteArray huge = hugePng();
                           return icns({{"ic08", corruptPng(256)},
                                        {"ic10", huge},
                                        {"ic10", huge},
                                        {"ic07", encoded(solid(128, 128, Qt::blue))}});
                       },
                       QSize(128, 128), QColor(Qt::blue)},
        // 1600² and 1700² spend all but 2.94 million of the 8.39 million
        // pixels an icon may decode: the readable 2048² frame after them
        // no longer fits, the small one still does.
        IconFramesCase{"FrameBeyondWhatIsLeftOfTheBudgetIsSkipped",
                       [] {
                           return icns({{"ic10", corruptPng(1600)},
                                        {"ic10", corruptPng(1700)},
                                        {"ic10", encoded(solid(2048, 2048, Qt::red))},
                                        {"ic07", encoded(solid(128, 128, Qt::blue))}});
                       },
                       QSize(128, 128), QColor(Qt::blue)},
        IconFramesCase{"RgbFrameWithItsMask",
                       [] {
                           return icns({{"ic08", corruptPng(256)}, {"it32", rle128(Qt::green)}, {"t8mk", mask128()}});
                       },
                       QSize(128, 128), QColor(Qt::green)},
        IconFramesCase{"PngDeclaringOver65535PixelsIsNeverDecoded", [] { return icnsLedBy(pngHeader(70000, 16)); },
                       QSize(128, 128), QColor(Qt::blue)},
        IconFramesCase{"Jpeg2000IsNeverDecoded",
                       [] { return icnsLedBy(QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12) + QByteArray(64, '\0')); },
                       QSize(128, 128), QColor(Qt::blue)},
        IconFramesCase{"Jpeg2000CodestreamIsNeverDecoded",
                       [] { return icnsLedBy(QByteArray("\xFF\x4F\xFF\x51", 4) + QByteArray(64, '\0')); },
                       QSize(128, 128), QColor(Qt::blue)},
        // An animated GIF's reader cannot jump between its frames.
        IconFramesCase{"AnimatedGifGivesItsFirstFrame",
                       [] {
                           return gif({Qt::red, Qt::blue}, 16);
                       },
                       QSize(16, 16), QColor(Qt::red)},
        IconFramesCase{"TiffAsAnEditorWritesIt", [] { return encoded(solid(48, 48, Qt::green), "TIFF"); },
                       QSize(48, 48), QColor(Qt::green)},
        // Each page Qt's reader looks at costs the reading of its directory,
        // which a file can make slow: the pages past as many as an icon has
        // sizes are not looked at.
        IconFramesCase{"TiffPageBehindTooManyPagesIsNotLookedAt",
                       [] {
                           QList<std::pair<int, int>> pages(IconDecodeBudget::maximumReaderFrames, {16, 0x40});
                           pages.append({64, 0xc0});
                           return tiff(pages);
                       },
                       QSize(16, 16), QColor(0x40, 0x40, 0x40)},
        IconFramesCase{"IcoPngTooLargeGivesWayToAPng",
                       [] {
                           return ico({{0, pngHeader(8000, 3900)}, {64, encoded(solid(64, 64, Qt::green))}});
                       },
                       QSize(64, 64), QColor(Qt::green)},
        IconFramesCase{"IcoPngTooLargeGivesWayToABitmap",
                       [] {
                           return ico({{0, pngHeader(8000, 3900)}, {48, bitmapFrame(solid(48, 48, Qt::red))}});
                       },
                       QSize(48, 48), QColor(Qt::red)}),
    [](const ::testing::TestParamInfo<IconFramesCase> &info) { return std::string(info.param.name); });

// A file that cannot give an icon gives none, said in one line naming it.
struct UndecodableCase
{
    const char *name;
    // Made when the case runs: a 3000 x 3000 picture costs its encoding in
    // every process that merely lists the cases.
    QByteArray (*file)();
    const char *logged;
};

class UndecodableIconTest : public ::testing::TestWithParam<UndecodableCase>
{
};

TEST_P(UndecodableIconTest, GivesNoImageAndSaysWhy)
{
    LogCapture log;
    EXPECT_TRUE(decoded(GetParam().file()).isNull());
    EXPECT_TRUE(log.contains(QString(GetParam().logged) + " file=" + fileName)) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableIconTest,
    ::testing::Values(UndecodableCase{"CorruptIcns", [] { return QByteArray("icns\0\0\0\x20garbage", 15); },
                                      "[icons] unreadable icon"},
                      UndecodableCase{"CorruptPng", [] { return QByteArray("\x89PNG broken"); },
                                      "[icons] unreadable icon"},
                      UndecodableCase{"IcnsOfFramesTooLarge",
                                      [] {
                                          return icns({{"ic10", hugePng()}});
                                      },
                                      "[icons] icon too large to decode"},
                      // Two unreadable frames of 2048² spend the pixels an icon may decode:
                      // neither the third nor the small one after it is decoded.
                      UndecodableCase{"UnreadableFramesSpendTheBudget",
                                      [] {
                                          const QByteArray corrupt = corruptPng(2048);
                                          return icns({{"ic10", corrupt},
                                                       {"ic10", corrupt},
                                                       {"ic10", corrupt},
                                                       {"ic07", encoded(solid(128, 128, Qt::blue))}});
                                      },
                                      "[icons] unreadable icon"},
                      UndecodableCase{"PngTooLarge", [] { return hugePng(); }, "[icons] icon too large to decode"},
                      // Entries past as many as an icon's frames looked at are not looked
                      // at, whatever their types: a file of millions of empty entries
                      // otherwise took seconds and hundreds of megabytes to list.
                      UndecodableCase{"IcnsFrameBehindTooManyEntries",
                                      [] {
                                          QList<std::pair<QByteArray, QByteArray>> entries;
                                          for (int i = 0; i < IconDecodeBudget::maximumFrames; ++i)
                                              entries.append({"x" + bigEndian32(quint32(i)).right(3), {}});
                                          entries.append({"ic07", encoded(solid(128, 128, Qt::blue))});
                                          return icns(entries);
                                      },
                                      "[icons] unreadable icon"},
                      // libtiff spends time and memory on every entry it does not
                      // know, in every directory Qt's reader reads whole to count
                      // the pages: a page's directory of more entries than any
                      // picture needs is not handed to it.
                      UndecodableCase{"TiffPageOfTooManyEntries",
                                      [] {
                                          return tiff({{16, 0x40}}, 1000);
                                      },
                                      "[icons] unreadable icon"},
                      // The directory says 256 x 256; the data is what gets decoded.
                      UndecodableCase{"IcoOfAPngTooLarge",
                                      [] {
                                          return ico({{0, pngHeader(8000, 3900)}});
                                      },
                                      "[icons] icon too large to decode"},
                      UndecodableCase{"IcoOfABitmapTooLarge",
                                      [] {
                                          return ico({{0, bitmapHeader(8000, 3900)}});
                                      },
                                      "[icons] icon too large to decode"}),
    [](const ::testing::TestParamInfo<UndecodableCase> &info) { return std::string(info.param.name); });

} // namespace
