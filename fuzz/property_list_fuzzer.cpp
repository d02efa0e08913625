// Property lists, XML and binary, as the launcher reads them: whole (an
// application's Info.plist for its icon, a layout handed over for import),
// by a few keys from a file (the application scan) and as a layout to import.
#include "fuzz_environment.h"

#include "foundation/property_list.h"
#include "import/layout_source_importer.h"

#include <QString>
#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QString error;
    PropertyList::parse(bytes, &error);

    static const QString path = fuzz::scratchFolder() + QStringLiteral("/Info.plist");
    fuzz::writeFile(path, bytes);
    PropertyList::parseFileKeys(path,
                                {QStringLiteral("CFBundlePackageType"), QStringLiteral("LSUIElement"),
                                 QStringLiteral("LSBackgroundOnly"), QStringLiteral("CFBundleIdentifier")},
                                &error);

    QString failure;
    LayoutSourceImporter::parsePropertyList(bytes, &failure);
    return 0;
}
