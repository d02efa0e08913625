#include "fuzz_environment.h"

#include "foundation/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

namespace {

QString scratch;
// The same, for removing it at the end without Qt, whose own objects may be
// gone by then.
std::string scratchPath;

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

void setUp(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    Log::setSink([](const QString &) {});
    // Never destroyed: at the process's end Qt's own globals may be gone
    // before it.
    new QCoreApplication(*argc, *argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no scratch folder: %s\n", qPrintable(folder.errorString()));
        std::abort();
    }
    folder.setAutoRemove(false);
    scratch = folder.path();
    scratchPath = QFile::encodeName(scratch).toStdString();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratchPath, ignored);
    });
}

QString scratchFolder()
{
    return scratch;
}

QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

} // namespace fuzz
