#pragma once

#include <QByteArrayView>

// The length of the well-formed UTF-8 sequence that starts at `at` in
// `bytes` (1 to 4), or 0 where none does: a stray continuation byte, an
// overlong form, a surrogate, a code point beyond U+10FFFF or a sequence cut
// short by the end.
int utf8SequenceLength(QByteArrayView bytes, qsizetype at);
