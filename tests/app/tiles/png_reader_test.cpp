#include "tiles/bundle_icon_reader.h"
#include "tiles/icon_provider.h"
#include "tiles/png_reader.h"

#include "icons_test_support.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>

using namespace icons_test;

namespace {

// Whether this process has mapped any of Qt's image-format plugins.
bool imageFormatPluginLoaded()
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// A red square as a PNG file, put together by hand: Qt's writer would load
// the image-format plugins itself.
QByteArray redPng(int side)
{
    const auto crc32 = [](const QByteArray &bytes) {
        quint32 crc = 0xffffffffu;
        for (const char byte : bytes) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto chunk = [&](const QByteArray &type, const QByteArray &data) {
        return bigEndian32(quint32(data.size())) + type + data + bigEndian32(crc32(type + data));
    };
    QByteArray header = bigEndian32(quint32(side)) + bigEndian32(quint32(side));
    header += QByteArray("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA
    QByteArray rows;
    for (int y = 0; y < side; ++y) {
        rows += '\0'; // no filter
        for (int x = 0; x < side; ++x)
            rows += QByteArray("\xff\x00\x00\xff", 4);
    }
    // qCompress puts the length before a zlib stream, which is what IDAT holds.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(rows).mid(4))
           + chunk("IEND", {});
}

struct PngSourceCase
{
    const char *name;
    // The icon it reads from the bundle at `path`.
    std::function<std::optional<QImage>(const QString &path)> read;
    QString iconFile;
    std::function<QByteArray()> bytes;
};

void PrintTo(const PngSourceCase &row, std::ostream *out)
{
    *out << row.name;
}

// The icon a provider without a disk cache loads from the bundle.
std::optional<QImage> loadedIcon(const QString &bundle)
{
    IconProvider icons{IconProvider::Loader(&BundleIconReader::readIcon)};
    icons.setPixelSide(64);
    const AppItem paint("test.Paint", "Paint", bundle);
    icons.icon(paint);
    if (!pumpUntil([&] { return icons.pendingCount() == 0; }))
        return std::nullopt;
    return icons.cachedIcon(paint);
}

// The disk cache's own way to decode a stored icon.
std::optional<QImage> readByPngReader(const QString &bundle)
{
    QFile file(bundle + "/Contents/Resources/AppIcon.png");
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return PngReader::read(&file);
}

class IconPngPluginTest : public ::testing::TestWithParam<PngSourceCase>
{
};

// PNG is built into Qt: reading one must not load the image-format plugins
// (a dozen libraries, over a megabyte resident), which a reader told "png"
// loads all at once unless told not to look further. Run in a fresh process,
// since a read or write elsewhere in this one may have loaded them.
TEST_P(IconPngPluginTest, LoadsNoImageFormatPlugin)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PngSourceCase &row = GetParam();
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            const QString bundle = makeBundle(dir.path(), "Paint", row.iconFile, {{row.iconFile, row.bytes()}});
            // Nothing before the read may have loaded them, or this shows nothing.
            if (imageFormatPluginLoaded())
                std::_Exit(2);
            const std::optional<QImage> icon = row.read(bundle);
            const bool red = icon && !icon->isNull()
                             && icon->pixelColor(icon->width() / 2, icon->height() / 2) == QColor(Qt::red);
            std::_Exit(red && !imageFormatPluginLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, IconPngPluginTest,
    ::testing::Values(PngSourceCase{"DiskCacheDecode", readByPngReader, "AppIcon.png", [] { return redPng(256); }},
                      PngSourceCase{"PngFile", loadedIcon, "AppIcon.png", [] { return redPng(256); }},
                      PngSourceCase{"PngFrameOfIcns", loadedIcon, "AppIcon.icns",
                                    [] { return icns({{"ic08", redPng(256)}}); }}),
    [](const ::testing::TestParamInfo<PngSourceCase> &info) { return std::string(info.param.name); });

} // namespace
