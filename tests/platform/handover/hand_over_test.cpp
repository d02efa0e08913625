#include "handover/hand_over.h"
#include "handover/socket_path.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CleanPathCase
{
    const char *name;
    const char *path;
};

class CleanPathTest : public ::testing::TestWithParam<CleanPathCase>
{
};

// The state directory feeds the socket's key: spelt two ways, it must give
// one key, and the launcher's own spelling of it (Qt's) must be the same.
TEST_P(CleanPathTest, CleansAsQtDoes)
{
    const QString path = QString::fromUtf8(GetParam().path);
    EXPECT_EQ(handover::cleanPath(GetParam().path), QDir::cleanPath(path).toStdString()) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CleanPathTest,
    ::testing::Values(CleanPathCase{"Empty", ""}, CleanPathCase{"Root", "/"}, CleanPathCase{"Dot", "."},
                      CleanPathCase{"DotSlash", "./"}, CleanPathCase{"DotDot", ".."},
                      CleanPathCase{"RootDotDot", "/.."},
                      CleanPathCase{"AboveTheRoot", "/../a/../../b"}, CleanPathCase{"BackToNothing", "a/.."},
                      CleanPathCase{"AboveARelativeStart", "a/../.."}, CleanPathCase{"LeadingDotDot", "../a"},
                      CleanPathCase{"DotDotPairs", "../../a/b/../c"}, CleanPathCase{"LeadingDot", "./a"},
                      CleanPathCase{"InnerDot", "a/./b"}, CleanPathCase{"DoubleSlash", "a//b"},
                      CleanPathCase{"LeadingDoubleSlash", "//a/b"}, CleanPathCase{"TrailingSlash", "/home/u/state/"},
                      CleanPathCase{"TrailingSlashes", "/home/u/state///"}, CleanPathCase{"TrailingDotDot", "/a/b/.."},
                      CleanPathCase{"MixedSteps", "/home/u/./state/../other//x/."},
                      CleanPathCase{"ThreeDots", "/a/.../b"}, CleanPathCase{"DotsInNames", "/a/..b/c../.d"},
                      CleanPathCase{"Tilde", "~/x"},
                      CleanPathCase{"NonAscii", "/srv/\xc3\xa9tat/../\xe7\x8a\xb6\xe6\x80\x81/"}),
    [](const ::testing::TestParamInfo<CleanPathCase> &info) { return std::string(info.param.name); });

struct DisplayKeyCase
{
    const char *name;
    const char *display;
    const char *key;
};

class DisplayKeyTest : public ::testing::TestWithParam<DisplayKeyCase>
{
};

TEST_P(DisplayKeyTest, NamesServerAndScreenOneWay)
{
    EXPECT_EQ(handover::displayKey(GetParam().display), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayKeyTest,
    ::testing::Values(DisplayKeyCase{"LocalServer", ":0", ":0.0"}, DisplayKeyCase{"LocalScreen", ":1.2", ":1.2"},
                      DisplayKeyCase{"UnixHost", "unix:0.0", ":0.0"}, DisplayKeyCase{"UnixProtocol", "unix/:7", ":7.0"},
                      DisplayKeyCase{"RemoteHost", "host:1", "host:1.0"},
                      DisplayKeyCase{"TcpProtocol", "tcp/host:10.1", "host:10.1"},
                      DisplayKeyCase{"Ipv6Host", "::1:0", "::1:0.0"}, DisplayKeyCase{"LeadingZeros", ":007", ":7.0"},
                      DisplayKeyCase{"None", "", ""}, DisplayKeyCase{"NoColon", "junk", "junk"},
                      DisplayKeyCase{"NoServer", "host:", "host:"}, DisplayKeyCase{"LetterServer", ":x", ":x"},
                      DisplayKeyCase{"EmptyScreen", ":1.", ":1."}, DisplayKeyCase{"SignedServer", ":+1", ":+1"},
                      DisplayKeyCase{"ServerBeyond32Bits", ":4294967296", ":4294967296"}),
    [](const ::testing::TestParamInfo<DisplayKeyCase> &info) { return std::string(info.param.name); });

struct MessageCase
{
    const char *name;
    std::vector<std::string> arguments;
};

class ReopenMessageTest : public ::testing::TestWithParam<MessageCase>
{
};

// Each argument in standard base64 with padding, as any base64 reader takes
// it; read back byte for byte.
TEST_P(ReopenMessageTest, WritesBase64FieldsAndReadsThemBack)
{
    QByteArray expected = "reopen";
    for (const std::string &argument : GetParam().arguments)
        expected += '\t' + QByteArray::fromStdString(argument).toBase64();
    expected += '\n';
    const std::string message = handover::reopenMessageWith(GetParam().arguments);
    EXPECT_EQ(message, expected.toStdString());
    EXPECT_EQ(handover::parseReopenMessage(message), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ReopenMessageTest,
    ::testing::Values(MessageCase{"None", {}}, MessageCase{"EmptyArgument", {""}},
                      MessageCase{"OneTwoAndThreeBytes", {"a", "ab", "abc", "abcd"}},
                      MessageCase{"Options", {"--show", "--state-dir", "/home/u/state"}},
                      MessageCase{"TabsAndNewlines", {"a\tb", "line\nbreak", "\r"}},
                      MessageCase{"NonAscii", {"/srv/\xc3\xa9tat", "\xe7\x8a\xb6\xe6\x80\x81"}},
                      MessageCase{"HighBytes", {std::string("\xff\x00\x80", 3)}}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.name); });

struct ForeignLineCase
{
    const char *name;
    const char *line;
};

class ForeignLineTest : public ::testing::TestWithParam<ForeignLineCase>
{
};

TEST_P(ForeignLineTest, IsNoReopenMessage)
{
    EXPECT_EQ(handover::parseReopenMessage(GetParam().line), std::nullopt) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ForeignLineTest,
    ::testing::Values(ForeignLineCase{"OtherCommand", "quit\n"}, ForeignLineCase{"NoNewline", "reopen"},
                      ForeignLineCase{"LongerCommand", "reopened\n"}, ForeignLineCase{"Empty", ""},
                      ForeignLineCase{"NotTheAlphabet", "reopen\t***\n"}, ForeignLineCase{"CutGroup", "reopen\tYWJ\n"},
                      ForeignLineCase{"PaddingFirst", "reopen\t=YWJ\n"}, ForeignLineCase{"ThreePads", "reopen\tY===\n"},
                      ForeignLineCase{"PaddingMidway", "reopen\tYQ==YWJj\n"},
                      ForeignLineCase{"SpaceInField", "reopen\tYW Jj\n"},
                      ForeignLineCase{"SecondFieldBroken", "reopen\tYWJj\t!!!!\n"}),
    [](const ::testing::TestParamInfo<ForeignLineCase> &info) { return std::string(info.param.name); });

} // namespace
