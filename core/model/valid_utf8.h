#pragma once

#include <QByteArray>
#include <QStringList>

// `bytes` with every byte that is not part of well-formed UTF-8 replaced by
// U+FFFD. The JSON reader refuses a whole document for one such byte, and one
// stray byte in a name or a path (written by another tool, or by hand in
// another encoding) would then cost everything the file holds; this way it
// costs that one character. Well-formed bytes, the usual case, come back as
// they are; otherwise `repaired` gets one line saying where the first bad
// byte was and how many were replaced.
QByteArray withValidUtf8(const QByteArray &bytes, QStringList *repaired);
