/*
 * Tests how ScanReconciler fits a layout imported from the system launcher to a scan that finds an
 * application the layout lacks. Each case starts from the system launcher's database (Alpha, Echo,
 * folder Work with Cedar and Dune, Beta) and a layout holding all of it but Echo.
 * FitCase::arranged may edit the layout, then merge runs on the scanned apps and fit runs on the
 * layout. The result is checked as describe's text of all entries and by one log line that must
 * appear.
 */
#include "launcher_session_test_support.h"
#include "session/scan_reconciler.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using session_test::describe;
using session_test::NativeFolder;

namespace {

// How the layout stands when the scan comes, from the system launcher's
// arrangement as imported: alpha [Work: cedar dune] beta.
struct FitCase
{
    const char *name;
    // An edit applied to the imported layout before the scan; empty leaves it as imported.
    std::function<void(LauncherLayout &)> arranged;
    QStringList scanned; // besides Alpha, Beta, Cedar and Dune
    QString expected;
    QString logLine;
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScanReconcilerTest : public session_test::SessionTest, public ::testing::WithParamInterface<FitCase>
{
protected:
    // Ids come from the fixture's id(), and paths follow /Apps/<name>.app.
    static AppItem app(const QString &name) { return AppItem(id(name), name, QStringLiteral("/Apps/") + name + ".app"); }
};

// The system launcher lays out Echo, which is not installed until the scan
// finds it: the layout realigns with it while it still follows the system
// launcher, and only adds what is new once the user has arranged it.
TEST_P(ScanReconcilerTest, FitsTheLayoutToTheScan)
{
    const FitCase &c = GetParam();
    // Echo is laid out by the system launcher but absent from the layout below, so a scan that
    // finds it leaves one app missing.
    makeNativeDatabase({{id("Alpha"), id("Echo"), NativeFolder{"Work", {id("Cedar"), id("Dune")}}, id("Beta")}});
    LauncherLayout layout({{LayoutEntry::app(id("Alpha")),
                            LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("native-100"), QStringLiteral("Work"),
                                                                 {id("Cedar"), id("Dune")})),
                            LayoutEntry::app(id("Beta"))}});
    if (c.arranged)
        c.arranged(layout);
    QList<AppItem> scanned;
    for (const QString &name : QStringList{"Alpha", "Beta", "Cedar", "Dune"} + c.scanned)
        scanned.append(app(name));

    const SessionEnvironment env = environment();
    const ScanReconciler reconciler(env);
    Settings settings;
    settings.useLaunchpadNames = false;
    const ScanReconciler::Merged merged = reconciler.merge(scanned, settings.useLaunchpadNames, {});
    EXPECT_EQ(merged.apps, scanned) << "no names taken and nothing restored";
    // Five in every case, also the last, where only four apps are scanned.
    EXPECT_EQ(merged.catalogSize, 5);
    LogCapture log;
    reconciler.fit(layout, merged, settings);
    EXPECT_EQ(describe(layout.allEntries()), c.expected);
    EXPECT_TRUE(log.lines().contains(c.logLine)) << log.lines().join('\n').toStdString();
}

// Moving Beta to the front counts as the user's own arrangement, so Echo is appended at the end
// instead of placed after Alpha; renaming the imported folder does not count as one.
INSTANTIATE_TEST_SUITE_P(
    Fits, ScanReconcilerTest,
    ::testing::Values(
        FitCase{"NewApplicationLandsWhereTheSystemLauncherPutsIt", {}, {"Echo"},
                "com.t.alpha com.t.echo [Work: com.t.cedar com.t.dune] com.t.beta",
                "[scan] apps=5 catalog=5 names=0 restored=0 realigned=1 ids="},
        FitCase{"RenamedImportedFolderStillFollowsAndKeepsItsName",
                [](LauncherLayout &l) { l.rename(QStringLiteral("folder:native-100"), QStringLiteral("Mine")); },
                {"Echo"}, "com.t.alpha com.t.echo [Mine: com.t.cedar com.t.dune] com.t.beta",
                "[scan] apps=5 catalog=5 names=0 restored=0 realigned=1 ids="},
        FitCase{"OwnArrangementIsKeptAndTheNewcomerAppended",
                [](LauncherLayout &l) { l.move(QStringLiteral("app:com.t.beta"), 0, 0); }, {"Echo"},
                "com.t.beta com.t.alpha [Work: com.t.cedar com.t.dune] com.t.echo",
                "[scan] realign skipped reason=own-arrangement missing=1"},
        FitCase{"NothingMissingReconcilesEvenWithHiddenApplications",
                [](LauncherLayout &l) { l.hide({QStringLiteral("com.t.beta")}); }, {},
                "com.t.alpha [Work: com.t.cedar com.t.dune]",
                "[scan] apps=4 catalog=5 names=0 restored=0 realigned=0 ids="}),
    [](const ::testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

} // namespace
