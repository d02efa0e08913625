#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target sets up once, from its LLVMFuzzerInitialize: an
// application object (Qt's image plugins are found through it), no log lines
// nor Qt warnings (millions of inputs run), and a private scratch folder that
// goes with the process.
namespace fuzz {

void setUp(int *argc, char ***argv);
// The scratch folder; empty before setUp().
QString scratchFolder();
QByteArray bytesOf(const uint8_t *data, size_t size);
// Replaces the file at `path` by `bytes`; aborts when it cannot, since every
// input after would test nothing.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace fuzz
