/*
 * Checks LayoutIDResolver::resolve against a fixed table of apps, and its lastPathComponent and
 * baseName helpers. resolve turns an identifier read from a layout store into one of three
 * results: an installed app's bundle identifier, that app's path when it has none, or the trimmed
 * input when nothing matches.
 */
#include "import/layout_id_resolver.h"

#include <gtest/gtest.h>

namespace {

// Each AppItem takes a bundle identifier, a display name and a path, in that order, as the
// expected results show. The second app has no bundle identifier, so its path is what resolves to
// it. The fourth has neither name nor path, so any input that reduced to an empty name would
// wrongly match it. The last three use letters outside ASCII, one beyond the basic plane.
const QList<AppItem> kApps = {
    AppItem(QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), QStringLiteral("/Applications/Safari.app")),
    AppItem(QString(), QStringLiteral("Tool"), QStringLiteral("/Applications/Tool.app")),
    AppItem(QStringLiteral("com.example.notes"), QStringLiteral("Notes Plus"),
            QStringLiteral("/Applications/Notes.app")),
    AppItem(QStringLiteral("com.example.nameless"), QString(), QString()),
    AppItem(QStringLiteral("org.example.editor"), QStringLiteral("Éditeur"), QStringLiteral("/opt/Lecteur.app")),
    AppItem(QStringLiteral("org.example.deseret"), QStringLiteral("𐐀pp"), QString()),
    AppItem(QStringLiteral("org.example.street"), QStringLiteral("Straße"), QString()),
};

struct ResolveCase
{
    const char *name;
    QString input;
    QString expected;
};

class LayoutIDResolverTest : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(LayoutIDResolverTest, Resolves)
{
    const ResolveCase &c = GetParam();
    EXPECT_EQ(LayoutIDResolver::resolve(c.input, kApps).toStdString(), c.expected.toStdString());
}

// Traced: the moved bundle path loses its trailing slash, and its last component's base name
// matches the first app's file name. "SAFARI.APP" keeps its upper-case extension, because baseName
// strips only ".app", so it is compared whole and matches nothing. "/.app" reduces to an empty
// base name, which must not match the nameless fourth app.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutIDResolverTest,
    ::testing::Values(ResolveCase{"BundleIDWithLineBreak", "com.apple.Safari\n", "com.apple.Safari"},
                      ResolveCase{"Blank", " \t\n", ""},
                      ResolveCase{"InstalledPathGivesBundleID", "/Applications/Safari.app", "com.apple.Safari"},
                      ResolveCase{"MovedBundleByFileName", "/Volumes/Old/Apps/Safari.app/", "com.apple.Safari"},
                      ResolveCase{"PathByDisplayName", "/Elsewhere/notes plus.app", "com.example.notes"},
                      ResolveCase{"BareFileName", "Safari.app", "com.apple.Safari"},
                      ResolveCase{"DisplayNameIgnoringCase", "safari", "com.apple.Safari"},
                      ResolveCase{"NameAsBundleFileName", "notes", "com.example.notes"},
                      ResolveCase{"UpperCaseExtensionIsNotAPath", "SAFARI.APP", "SAFARI.APP"},
                      ResolveCase{"PathAsStableID", "/Applications/Tool.app", "/Applications/Tool.app"},
                      ResolveCase{"ToolByName", "TOOL", "/Applications/Tool.app"},
                      ResolveCase{"NotInstalledTrimmed", "  com.absent.App ", "com.absent.App"},
                      ResolveCase{"PathNotInstalled", "/Applications/Absent.app", "/Applications/Absent.app"},
                      // Nothing reduces to an empty name or file name and matches the nameless app.
                      ResolveCase{"BareExtension", "/.app", "/.app"},
                      ResolveCase{"MarkerLikeText", "__group_0__", "__group_0__"},
                      // Without case as QString::compare() has it: letter by letter, outside
                      // ASCII and the basic plane too, never one letter for two.
                      ResolveCase{"AccentedNameIgnoringCase", "éDITEUR", "org.example.editor"},
                      ResolveCase{"FileNameIgnoringCase", "lecteur", "org.example.editor"},
                      ResolveCase{"LetterBeyondTheBasicPlaneIgnoringCase", "𐐨PP", "org.example.deseret"},
                      ResolveCase{"SharpSIsNoDoubleS", "STRASSE", "STRASSE"}),
    [](const ::testing::TestParamInfo<ResolveCase> &info) { return std::string(info.param.name); });

// "mail" matches the first app by file name and the second by display name; the first is expected,
// so list order decides, not the kind of match.
TEST(LayoutIDResolverOrder, EarlierAppPassingSecondTestWins)
{
    // Rule 4 tests name and file name on one app before the next app.
    const QList<AppItem> apps = {
        AppItem(QStringLiteral("com.first"), QStringLiteral("Other"), QStringLiteral("/A/Mail.app")),
        AppItem(QStringLiteral("com.second"), QStringLiteral("Mail"), QStringLiteral("/B/Post.app")),
    };
    EXPECT_EQ(LayoutIDResolver::resolve(QStringLiteral("mail"), apps).toStdString(), "com.first");
    // With no installed apps nothing can match, and the input comes back unchanged.
    EXPECT_EQ(LayoutIDResolver::resolve(QStringLiteral("x"), {}).toStdString(), "x");
}

TEST(LayoutIDResolverPaths, LastComponentAndBaseName)
{
    // A trailing slash is dropped before the last component is taken, while a lone "/" is kept
    // rather than becoming empty.
    EXPECT_EQ(LayoutIDResolver::lastPathComponent(QStringLiteral("/a/b.app/")).toStdString(), "b.app");
    EXPECT_EQ(LayoutIDResolver::lastPathComponent(QStringLiteral("/")).toStdString(), "/");
    EXPECT_EQ(LayoutIDResolver::lastPathComponent(QStringLiteral("plain")).toStdString(), "plain");
    // Only the lower-case ".app" extension is stripped, which is why an upper-case bare name is
    // not taken for a path.
    EXPECT_EQ(LayoutIDResolver::baseName(QStringLiteral("/a/B.app")).toStdString(), "B");
    EXPECT_EQ(LayoutIDResolver::baseName(QStringLiteral("/a/B.APP")).toStdString(), "B.APP");
}

} // namespace
