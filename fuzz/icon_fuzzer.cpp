// An application's icon file as the launcher reads it: .icns frame by frame,
// .ico and .cur through their directory, anything else by what Qt's image
// readers make of it, each within the decode budget.
#include "fuzz_environment.h"

#include "foundation/property_list.h"
#include "tiles/bundle_icon_reader.h"

#include <QDir>
#include <QImage>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>

namespace {

QString bundle;
QString iconFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::setUp(argc, argv);
    bundle = fuzz::scratchFolder() + QStringLiteral("/Fuzz.app");
    if (!QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(bundle));
        std::abort();
    }
    // The reader tells the kind by the content, not by the name.
    fuzz::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                    PropertyList::toXml(QVariantMap{{QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon.icns")}}));
    iconFile = bundle + QStringLiteral("/Contents/Resources/AppIcon.icns");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::writeFile(iconFile, fuzz::bytesOf(data, size));
    const QImage image = BundleIconReader::readIcon(bundle);
    // What the launcher draws is never larger than its tiles need.
    if (image.width() > BundleIconReader::iconPixelSide || image.height() > BundleIconReader::iconPixelSide)
        std::abort();
    return 0;
}
