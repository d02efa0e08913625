#include "foundation/native_path.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

struct NamedBytes
{
    const char *name;
    QByteArray bytes;
};

void PrintTo(const NamedBytes &row, std::ostream *os)
{
    *os << row.name;
}

class NativePathRoundTrip : public testing::TestWithParam<NamedBytes>
{
};

// Whatever the bytes, a path read by decode() names them again.
TEST_P(NativePathRoundTrip, EncodeGivesBackTheBytes)
{
    const QByteArray &bytes = GetParam().bytes;
    EXPECT_EQ(NativePath::encode(NativePath::decode(bytes)), bytes);
}

// Two different names never read as the same text.
TEST(NativePath, DifferentBytesReadDifferently)
{
    EXPECT_NE(NativePath::decode("state\xff"), NativePath::decode("state\xef\xbf\xbd"));
    EXPECT_NE(NativePath::decode("state\xff"), NativePath::decode("state\xfe"));
    EXPECT_NE(NativePath::decode("\xed\xb3\xbf"), NativePath::decode("\xff"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, NativePathRoundTrip,
    testing::Values(NamedBytes{"Ascii", "/home/user/state"}, NamedBytes{"Empty", ""},
                    NamedBytes{"Utf8", "/home/\xc3\xa9t\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac"},
                    // U+10080: its low surrogate is one that stands for a byte when alone.
                    NamedBytes{"SupplementaryPlane", "/x/\xf0\x90\x82\x80/\xf0\x9f\x98\x80"},
                    NamedBytes{"LoneFF", "/tmp/state\xff"}, NamedBytes{"Latin1", "/tmp/caf\xe9/r\xe9sum\xe9.db"},
                    NamedBytes{"Overlong", "/\xc0\xaf/\xe0\x80\xaf"}, NamedBytes{"EncodedSurrogate", "/\xed\xa0\x80\xed\xb3\xbf"},
                    NamedBytes{"Truncated", "/a\xe2\x82"}, NamedBytes{"BeyondUnicode", "\xf4\x90\x80\x80\xf5\xff"},
                    NamedBytes{"ContinuationAlone", "\x80\xbf"},
                    NamedBytes{"InvalidThenPair", "\xff\xf0\x90\x82\x80\xff"}),
    [](const testing::TestParamInfo<NamedBytes> &info) { return std::string(info.param.name); });

// A name that is UTF-8 reads as the toolkit reads it: nothing changes for it.
TEST(NativePath, Utf8ReadsAsTheToolkitReadsIt)
{
    for (const QByteArray &bytes : {QByteArray("/home/user"), QByteArray("/home/\xc3\xa9t\xc3\xa9"),
                                    QByteArray("\xf0\x9f\x98\x80 \xe6\x97\xa5")}) {
        EXPECT_EQ(NativePath::decode(bytes), QFile::decodeName(bytes));
        EXPECT_EQ(NativePath::encode(QFile::decodeName(bytes)), bytes);
    }
}

} // namespace
