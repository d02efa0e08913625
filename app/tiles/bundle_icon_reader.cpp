#include "tiles/bundle_icon_reader.h"

#include "tiles/bundle_icon_file.h"
#include "tiles/icon_file_decoder.h"
#include "tiles/icon_load_abandonment.h"

#include "foundation/bounded_read.h"
#include "foundation/log.h"

namespace {

// Real icon files stay well below this; anything larger is not read.
constexpr qint64 maximumIconFileSize = 32 * 1024 * 1024;

} // namespace

QImage BundleIconReader::read(const QString &bundlePath) const
{
    const QString file = BundleIconFile::find(bundlePath, true);
    if (file.isEmpty() || IconLoadAbandonment::abandoned())
        return {};
    iconFileFound(file);

    // The look-up saw a regular file, but the path may name something else
    // by now: opening a FIFO would wait for a writer for ever (holding the
    // worker, and the launcher's exit, which waits for it). The file is
    // opened without waiting, and only a regular one is read.
    AbandonableFile input;
    if (QString why; !openRegularFile(input, file, why)) {
        Log::write("[icons] unreadable icon file=%@ error=%@", file, why);
        return {};
    }
    const qint64 size = input.size();
    if (size > maximumIconFileSize) {
        Log::write("[icons] icon file too large file=%@ bytes=%lld", file, qlonglong(size));
        return {};
    }
    iconFileChecked(file);
    return IconFileDecoder::decode(input, size, file, iconPixelSide);
}

QImage BundleIconReader::readIcon(const QString &bundlePath)
{
    return BundleIconReader().read(bundlePath);
}

void BundleIconReader::iconFileFound(const QString &) const
{
}

void BundleIconReader::iconFileChecked(const QString &) const
{
}
