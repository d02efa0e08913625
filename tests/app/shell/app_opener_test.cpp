/*
 * Exercises AppOpener against bundles built on disk in a temporary directory: makeBundle writes an
 * .app with one chosen Defect, opener() wires AppOpener to two recording callbacks, and each test
 * opens an AppItem and then checks the calls. The starter callback appends to `starts` and returns
 * the configured failure, while the URL handler appends to `opened` and answers with
 * `handlerOpens`. The parameterized suites assert which of the two was reached, the single log
 * line and the returned Outcome.
 */
#include "shell/app_opener.h"

#include "foundation/property_list.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// How the generated bundle is broken, if at all.
enum class Defect
{
    none,
    noInfoPlist,
    malformedInfoPlist,
    noExecutableKey,
    executableMissing,
    notExecutable,
    // CFBundleExecutable is a relative path that climbs out of the bundle, and no file is written
    // inside MacOS.
    executableOutsideBundle,
    // The bundle is complete; only the starter callback reports a failure.
    starterFails,
};

// One row of the bundle suite; `name` becomes the test's name suffix.
struct OpenRow
{
    const char *name;
    Defect defect;
    // Start of the reason after "失败: " (paths follow it).
    const char *reason;
};

class AppOpenerFixture : public ::testing::Test
{
protected:
    // One recorded call to the starter.
    struct Start
    {
        QString program;
        QString workingDirectory;
    };

    // <dir>/Apps/<name>.app with an Info.plist naming `executable` and, unless
    // told otherwise, that executable in Contents/MacOS.
    QString makeBundle(const QString &name, Defect defect)
    {
        // For "Atlas" this is <dir>/Apps/Atlas.app; the mkpath below creates Apps, the bundle,
        // Contents and MacOS in one call.
        const QString bundle = dir.filePath(QStringLiteral("Apps/") + name + QStringLiteral(".app"));
        QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
        QString executable = name;
        if (defect == Defect::executableOutsideBundle) {
            // An executable that exists, but outside the bundle.
            writeFile(dir.filePath(QStringLiteral("evil")), "#!/bin/sh\n", true);
            // From Contents/MacOS, the four ".." steps reach MacOS, Contents, Atlas.app and Apps
            // in turn, ending at <dir>/evil, the file just written.
            executable = QStringLiteral("../../../../evil");
        }
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.") + name},
                         {QStringLiteral("CFBundleName"), name}};
        if (defect != Defect::noExecutableKey)
            info.insert(QStringLiteral("CFBundleExecutable"), executable);
        // Truncated XML with unclosed tags, so the file exists but cannot be parsed.
        if (defect == Defect::malformedInfoPlist)
            writeFile(bundle + QStringLiteral("/Contents/Info.plist"), "<plist><dict><key>", false);
        else if (defect != Defect::noInfoPlist)
            writeFile(bundle + QStringLiteral("/Contents/Info.plist"), PropertyList::toXml(info), false);
        // The file is named after the bundle, which matches CFBundleExecutable only when no path
        // was substituted; for notExecutable it is written without the owner's execute bit.
        if (defect != Defect::executableMissing && defect != Defect::executableOutsideBundle)
            writeFile(bundle + QStringLiteral("/Contents/MacOS/") + name, "#!/bin/sh\n",
                      defect != Defect::notExecutable);
        return bundle;
    }

    static void writeFile(const QString &path, const QByteArray &bytes, bool executable)
    {
        ::writeFile(path, bytes);
        // Permissions are set outright, so whether the file can run depends only on `executable`.
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        QFile::setPermissions(path, permissions);
    }

    // nullopt makes every start succeed; a string is returned as the start's failure reason. Both
    // lambdas capture `this`, so the AppOpener must not outlive the fixture.
    AppOpener opener(std::optional<QString> starterFailure = std::nullopt)
    {
        return AppOpener(
            [this, starterFailure](const QString &program, const QString &workingDirectory) {
                starts.append(Start{program, workingDirectory});
                return starterFailure;
            },
            [this](const QUrl &url) {
                opened.append(url);
                // Read at call time, so a test may set handlerOpens any time before open().
                return handlerOpens;
            });
    }

    QTemporaryDir dir;
    QList<Start> starts;
    QList<QUrl> opened;
    // What the desktop's handler answers.
    bool handlerOpens = true;
};

class AppOpenerTest : public AppOpenerFixture, public ::testing::WithParamInterface<OpenRow>
{
};

TEST_P(AppOpenerTest, StartsTheBundleExecutableOrFallsBackToOpeningThePath)
{
    const OpenRow &row = GetParam();
    const QString bundle = makeBundle(QStringLiteral("Atlas"), row.defect);
    const AppItem app(QStringLiteral("org.example.Atlas"), QStringLiteral("Atlas"), bundle);
    LogCapture log;
    const bool starterFails = row.defect == Defect::starterFails;
    opener(starterFails ? std::optional<QString>(QStringLiteral("Permission denied")) : std::nullopt).open(app);

    const QString executable = bundle + QStringLiteral("/Contents/MacOS/Atlas");
    // The starter is reached only for a complete bundle, with the MacOS directory as working
    // directory.
    if (row.defect == Defect::none || starterFails) {
        ASSERT_EQ(starts.size(), 1);
        EXPECT_EQ(starts.first().program, executable);
        EXPECT_EQ(starts.first().workingDirectory, bundle + QStringLiteral("/Contents/MacOS"));
    } else {
        EXPECT_TRUE(starts.isEmpty()) << "nothing may be started for a broken bundle";
    }

    if (row.defect == Defect::none) {
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(log.lines().isEmpty());
        return;
    }
    // Every failure hands the bundle's path to the handler once, as a file URL, and logs exactly
    // one line.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(bundle)});
    ASSERT_EQ(log.lines().size(), 1);
    const QString prefix = QStringLiteral("[Tessellon] 启动 Atlas 失败: ") + QString::fromUtf8(row.reason);
    EXPECT_TRUE(log.lines().first().startsWith(prefix)) << log.lines().first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, AppOpenerTest,
    ::testing::Values(OpenRow{"Starts", Defect::none, ""},
                      OpenRow{"NoInfoPlist", Defect::noInfoPlist, "no Info.plist at "},
                      OpenRow{"MalformedInfoPlist", Defect::malformedInfoPlist, "unreadable Info.plist at "},
                      OpenRow{"NoExecutableKey", Defect::noExecutableKey, "Info.plist names no CFBundleExecutable"},
                      OpenRow{"ExecutableMissing", Defect::executableMissing, "no executable at "},
                      OpenRow{"NotExecutable", Defect::notExecutable, "not an executable file: "},
                      OpenRow{"ExecutableOutsideBundle", Defect::executableOutsideBundle,
                              "CFBundleExecutable is not a file name: ../../../../evil"},
                      OpenRow{"StarterFails", Defect::starterFails, "Permission denied"}),
    [](const auto &info) { return std::string(info.param.name); });

// The bundle is never created, so the failure is the missing Info.plist. The name carries
// printf-like sequences that must reach the log unchanged.
TEST_F(AppOpenerTest, FailureLineKeepsPercentSignsLiterally)
{
    const QString bundle = dir.filePath(QStringLiteral("Apps/Gone.app"));
    const AppItem app(QStringLiteral("org.example.gone"), QStringLiteral("100% %@ %d Pro"), bundle);
    LogCapture log;
    opener().open(app);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[Tessellon] 启动 100% %@ %d Pro 失败: no Info.plist")));
    EXPECT_EQ(opened.size(), 1);
}

struct OutcomeRow
{
    const char *name;
    // The bundle was deleted after the scan.
    bool bundleGone;
    bool starterFails;
    bool handlerOpens;
    // The result open() must return for this row.
    AppOpener::Outcome outcome;
};

class AppOpenerOutcomeTest : public AppOpenerFixture, public ::testing::WithParamInterface<OutcomeRow>
{
};

// The caller learns when nothing opened: a bundle that is gone can open
// nothing, whatever the desktop's handler says it did with its path; a
// bundle whose executable fails opens when the handler takes it.
TEST_P(AppOpenerOutcomeTest, SaysWhetherAnythingOpened)
{
    const OutcomeRow &row = GetParam();
    const QString bundle = makeBundle(QStringLiteral("Atlas"), Defect::none);
    // The bundle is made whole, then deleted before open(), as if removed after the scan.
    if (row.bundleGone)
        ASSERT_TRUE(QDir(bundle).removeRecursively());
    handlerOpens = row.handlerOpens;
    const AppItem app(QStringLiteral("org.example.Atlas"), QStringLiteral("Atlas"), bundle);
    LogCapture log;
    const AppOpener::Outcome outcome =
        opener(row.starterFails ? std::optional<QString>(QStringLiteral("Permission denied")) : std::nullopt).open(app);
    // Compared as ints so a mismatch prints plain numbers.
    EXPECT_EQ(int(outcome), int(row.outcome));
    // The handler is consulted only when the bundle is gone or the starter failed. A successful
    // start never reaches it.
    const bool fellBack = row.bundleGone || row.starterFails;
    EXPECT_EQ(opened.size(), fellBack ? 1 : 0) << "the desktop's handler is asked once, after a failure only";
    EXPECT_EQ(log.lines().size(), fellBack ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, AppOpenerOutcomeTest,
    ::testing::Values(OutcomeRow{"Starts", false, false, true, AppOpener::Outcome::opened},
                      OutcomeRow{"HandlerOpensWhatDidNotStart", false, true, true, AppOpener::Outcome::opened},
                      OutcomeRow{"NeitherStarts", false, true, false, AppOpener::Outcome::failed},
                      OutcomeRow{"GoneWhatEverTheHandlerSays", true, false, true, AppOpener::Outcome::bundleMissing},
                      OutcomeRow{"GoneAndRefused", true, false, false, AppOpener::Outcome::bundleMissing}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AppOpenerSystem, StarterReportsAProgramThatCannotStart)
{
    QTemporaryDir dir;
    // A program path that does not exist must yield a non-empty reason, while /bin/true must start
    // and yield nullopt.
    const std::optional<QString> failure =
        AppOpener::systemStarter()(dir.filePath(QStringLiteral("missing")), dir.path());
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_FALSE(AppOpener::systemStarter()(QStringLiteral("/bin/true"), dir.path()).has_value());
}

} // namespace
