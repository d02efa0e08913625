/*
 * Tests the hand-over helpers that run before Qt: path cleaning checked against QDir::cleanPath, X
 * display names reduced to one key, and the reopen line's base64 encoding and strict parsing, each
 * driven by a table of named cases. It then checks the filesystem rules: which thing at a socket
 * path counts as a dead socket that may be removed, and how a socket folder, or a link to one, is
 * judged by its owner and mode. Every test works inside its own temporary directory and takes the
 * current user's id from getuid().
 */
#include "handover/hand_over.h"
#include "handover/socket_path.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// One row of the cleanPath table; `name` becomes the test's suffix through the generator lambda at
// the end of the instantiation.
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
    // The input is read as UTF-8 and Qt's result converted back to UTF-8, so the non-ASCII row
    // compares the same bytes on both sides.
    const QString path = QString::fromUtf8(GetParam().path);
    EXPECT_EQ(handover::cleanPath(GetParam().path), QDir::cleanPath(path).toStdString()) << GetParam().path;
}

// Examples: "a//b" and "a/./b" both clean to "a/b", and "/home/u/state///" loses its trailing
// slashes; the rows above the root and with leading ".." check that the helper keeps what Qt
// keeps.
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

// One row of the display table: the DISPLAY value given and the key expected for it.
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
    // Known spellings reduce to host, server and screen: ":0" gives ":0.0", "unix:0.0" and
    // "unix/:7" drop the local host, ":007" gives ":7.0". A value that does not parse as a number,
    // such as ":x", ":1.", ":+1" or a server past 32 bits, comes back exactly as given.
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
    // The arguments as raw bytes, so they may hold tabs, newlines and bytes that are not UTF-8.
    std::vector<std::string> arguments;
};

class ReopenMessageTest : public ::testing::TestWithParam<MessageCase>
{
};

// Each argument in standard base64 with padding, as any base64 reader takes
// it; read back byte for byte.
TEST_P(ReopenMessageTest, WritesBase64FieldsAndReadsThemBack)
{
    // The expected line is built with Qt's own base64, independently of the helper: {"a"} gives
    // "reopen\tYQ==\n", an empty argument gives an empty field, and no arguments gives "reopen\n".
    QByteArray expected = "reopen";
    for (const std::string &argument : GetParam().arguments)
        expected += '\t' + QByteArray::fromStdString(argument).toBase64();
    expected += '\n';
    const std::string message = handover::reopenMessageWith(GetParam().arguments);
    EXPECT_EQ(message, expected.toStdString());
    // The same line must parse back to the arguments byte for byte.
    EXPECT_EQ(handover::parseReopenMessage(message), GetParam().arguments);
}

// "a", "ab", "abc" and "abcd" give two pads, one pad, none, and a full group plus two pads, so
// every padding length is read back.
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
    // Anything but "reopen", then tab-led base64 fields, then a newline is rejected whole, not
    // partly read.
    EXPECT_EQ(handover::parseReopenMessage(GetParam().line), std::nullopt) << GetParam().line;
}

// "reopened" differs from "reopen" before any tab or newline; "YWJ" is not a multiple of four
// characters; in the last row one broken field rejects a line whose first field is good.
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

struct DeadSocketCase
{
    const char *name;
    // What is at the path: "none", "file", "bound" (a socket nobody listens
    // on), "listening", "link-to-bound" (a link to a socket nobody listens on).
    const char *kind;
    // What isDeadSocket must answer for this row's kind, with the current user's id.
    bool dead;
};

class DeadSocketTest : public ::testing::TestWithParam<DeadSocketCase>
{
};

// Bound at `path`; listening when asked to. Not open when it cannot be.
handover::Descriptor boundSocket(const std::string &path, bool listening)
{
    // Close-on-exec, so the descriptor is not passed on to any program started while the test
    // runs.
    handover::Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const std::optional<sockaddr_un> address = handover::addressOf(path);
    // Any failing step, from socket() and the address through bind() and listen(), gives an empty
    // Descriptor, which the callers' ASSERT_TRUE catches.
    if (!socket || !address ||
        ::bind(socket.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0 ||
        (listening && ::listen(socket.get(), 4) != 0))
        return {};
    return socket;
}

// Only a socket of ours whose connect is refused is a leftover to remove: not
// one that is bound and about to listen... as long as it does not listen yet,
// which is why starts take the start lock around binding and listening.
TEST_P(DeadSocketTest, OnlyARefusingSocketOfOursIsDead)
{
    QTemporaryDir directory;
    // The socket's path and a second path in the same fresh directory, as native bytes; only the
    // link case uses the second.
    const std::string path = QFile::encodeName(directory.filePath(QStringLiteral("socket"))).toStdString();
    const std::string other = QFile::encodeName(directory.filePath(QStringLiteral("other"))).toStdString();
    const std::string kind = GetParam().kind;
    handover::Descriptor socket;
    // A plain file at the path is not a socket, so the row expects it not to be dead.
    if (kind == "file") {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    } else if (kind == "bound" || kind == "listening") {
        socket = boundSocket(path, kind == "listening");
        ASSERT_TRUE(socket);
    } else if (kind == "link-to-bound") {
        // The socket is bound at the other path and reached through a link, so the path itself is
        // a link, not a socket.
        socket = boundSocket(other, false);
        ASSERT_TRUE(socket);
        ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
    }
    EXPECT_EQ(handover::isDeadSocket(path, unsigned(::getuid())), GetParam().dead);
    // The same refusing socket, asked about as if it belonged to the next user id, is not dead:
    // only the owner's leftover may be removed.
    if (kind == "bound")
        EXPECT_FALSE(handover::isDeadSocket(path, unsigned(::getuid()) + 1)) << "another user's socket";
}

// Only the socket bound with nobody listening counts as dead; nothing at the path, a file, a
// listener and a link to a refusing socket all do not.
INSTANTIATE_TEST_SUITE_P(Kinds, DeadSocketTest,
                         ::testing::Values(DeadSocketCase{"Nothing", "none", false},
                                           DeadSocketCase{"RegularFile", "file", false},
                                           DeadSocketCase{"NobodyListens", "bound", true},
                                           DeadSocketCase{"Listening", "listening", false},
                                           DeadSocketCase{"LinkToADeadSocket", "link-to-bound", false}),
                         [](const ::testing::TestParamInfo<DeadSocketCase> &info) {
                             return std::string(info.param.name);
                         });

// A link of the user's own counts as the folder it names: that folder is
// checked, and its owner and mode are the ones reported.
TEST(SocketDirectoryCheck, ALinkIsCheckedAsTheFolderItNames)
{
    QTemporaryDir root;
    const std::string open = QFile::encodeName(root.filePath(QStringLiteral("open"))).toStdString();
    const std::string closed = QFile::encodeName(root.filePath(QStringLiteral("closed"))).toStdString();
    // The mode given to mkdir is reduced by the umask, so the open folder gets its 0755 from
    // chmod.
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
    const std::string toOpen = open + "-link";
    const std::string toClosed = closed + "-link";
    // Both folders are reached through links made by the current user, which is what lets them
    // count as the folders they name.
    ASSERT_EQ(::symlink(open.c_str(), toOpen.c_str()), 0);
    ASSERT_EQ(::symlink(closed.c_str(), toClosed.c_str()), 0);
    const unsigned me = unsigned(::getuid());

    // The check follows the link: the private folder reports isPrivate with its own 0700, not the
    // link's mode.
    const handover::DirectoryCheck closedCheck = handover::checkDirectory(toClosed, me, false);
    EXPECT_EQ(closedCheck.outcome, handover::DirectoryCheck::Outcome::isPrivate);
    EXPECT_EQ(closedCheck.mode, 0700u);
    // The folder others can enter is unsafe, and its 0755 is what the check reports.
    const handover::DirectoryCheck openCheck = handover::checkDirectory(toOpen, me, false);
    EXPECT_EQ(openCheck.outcome, handover::DirectoryCheck::Outcome::unsafe);
    EXPECT_EQ(openCheck.mode, 0755u);
    // The private folder is unsafe when the expected owner is the next user id, since its real
    // owner differs.
    EXPECT_EQ(handover::checkDirectory(toClosed, me + 1, false).outcome, handover::DirectoryCheck::Outcome::unsafe);
}

} // namespace
