// The launcher's own stored files as it reads them at start: layout.json and
// pinned.json (each decoded, and what a save would write decoded again) and
// defaults.json (read by the store, which sets a bad file aside, and saved).
// Every input goes through all three: they are all JSON, and a file of one
// kind may be found where another is expected.
#include "fuzz_environment.h"

#include "model/file_user_defaults.h"
#include "model/launcher_layout.h"
#include "model/layout_store.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVariant>

#include <cstdlib>

namespace {

// What a save writes must read back as what was saved: a layout or list that
// changes on the way loses what the person arranged.
void checkLayout(const QByteArray &bytes)
{
    const std::optional<LauncherLayout> layout = LayoutStore::decodeLayout(bytes);
    if (!layout)
        return;
    const QByteArray saved = LayoutStore::encodeLayout(*layout);
    const std::optional<LauncherLayout> again = LayoutStore::decodeLayout(saved);
    if (!again || LayoutStore::encodeLayout(*again) != saved)
        std::abort();
}

void checkPinned(const QByteArray &bytes)
{
    const std::optional<QStringList> pinned = LayoutStore::decodePinned(bytes);
    if (!pinned)
        return;
    const std::optional<QStringList> again = LayoutStore::decodePinned(LayoutStore::encodePinned(*pinned));
    if (!again || *again != *pinned)
        std::abort();
}

// A value as it comes back through UTF-8: a text holding a lone surrogate
// (read from a JSON escape such as "\ud800") has no UTF-8 form, and the
// store writes it as Qt encodes it, which this follows.
QVariant throughUtf8(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return QString::fromUtf8(value.toString().toUtf8());
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &item : value.toList())
            list.append(throughUtf8(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            map.insert(QString::fromUtf8(it.key().toUtf8()), throughUtf8(it.value()));
        return map;
    }
    default:
        return value;
    }
}

// The values read are kept by a save: one more key written beside them, a
// later store reads them all.
void checkDefaults(const QByteArray &bytes)
{
    const QString folder = fuzz::scratchFolder() + QStringLiteral("/defaults");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/defaults.json");
    fuzz::writeFile(path, bytes);
    QVariantMap read;
    {
        FileUserDefaults defaults(path);
        read = defaults.dictionaryRepresentation();
        if (!defaults.setObject(QStringLiteral("fuzz.marker"), 1))
            return;
    }
    FileUserDefaults later(path);
    QVariantMap kept = later.dictionaryRepresentation();
    if (kept.take(QStringLiteral("fuzz.marker")) != QVariant(1))
        std::abort();
    read.remove(QStringLiteral("fuzz.marker"));
    if (throughUtf8(kept) != throughUtf8(read))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    checkLayout(bytes);
    checkPinned(bytes);
    checkDefaults(bytes);
    return 0;
}
