// The uninstall preview of the real binary on a home with leftovers: the
// confirmation opens, scans and is answered, and nothing moves.
#include "app/e2e/e2e_support.h"

#include <gtest/gtest.h>

namespace {

using e2e::Launcher;
using e2e::runTool;

// Adds three leftover files to the home before each test: two under Atlas's bundle id and one
// under Beacon's, so a scan for Atlas should count 2 and skip Beacon's.
class UninstallPreviewEndToEndTest : public e2e::ThreeAppTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first so the files are added to the home it has prepared.
        ThreeAppTest::SetUp();
        for (const QString &file : leftovers())
            m_home.addFile(file);
    }

    // SetUp and expectNothingMoved both use this one list, so the files created are the files
    // later checked.
    static QStringList leftovers()
    {
        return {QStringLiteral("Library/Preferences/org.tessellon.e2e.atlas.plist"),
                QStringLiteral("Library/Caches/org.tessellon.e2e.atlas/cache.db"),
                QStringLiteral("Library/Preferences/org.tessellon.e2e.beacon.plist")};
    }

    // Each test starts its launcher from this copy of the base environment, with the extra
    // variable added.
    QProcessEnvironment previewEnvironment() const
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("TS_UNINSTALL_MIN_LOADING"), QStringLiteral("0"));
        return env;
    }

    // Checks that the preview left the home untouched: all three bundles and all leftovers still
    // exist, no data/Trash directory was created, and no pureUninstall choice was saved.
    void expectNothingMoved()
    {
        for (const char *bundle : {"Atlas", "Beacon", "Canvas"})
            EXPECT_TRUE(QFileInfo::exists(m_home.filePath(QStringLiteral("Applications/%1.app").arg(QLatin1String(bundle)))))
                << bundle;
        for (const QString &file : leftovers())
            EXPECT_TRUE(QFileInfo::exists(m_home.filePath(file))) << file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(m_home.filePath(QStringLiteral("data/Trash"))));
        // The first start records itself; no setting is written.
        QFile defaults(m_home.filePath(QStringLiteral("config/Tessellon/defaults.json")));
        // A missing defaults.json skips the check: with nothing written there is no setting to
        // find.
        if (defaults.open(QIODevice::ReadOnly))
            EXPECT_FALSE(defaults.readAll().contains("pureUninstall"));
    }
};

TEST_F(UninstallPreviewEndToEndTest, OpensTheConfirmationScansAndMovesNothing)
{
    Launcher launcher(previewEnvironment());
    // The query is upper case, but the first awaited line names Atlas, so the lookup does not
    // depend on case.
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--no-event-tap"), QStringLiteral("--uninstall-preview"),
                                          QStringLiteral("ATLAS")})));
    ASSERT_TRUE(launcher.waitForLine(QStringLiteral("[uninstall-preview] 目标=Atlas bundleID=org.tessellon.e2e.atlas"),
                                     e2e::kStartTimeoutMs))
        << launcher.output().toStdString();
    ASSERT_TRUE(launcher.waitForLine(QStringLiteral("[uninstall-preview] 确认框已打开 应用=Atlas loading=1（未删除任何文件）")))
        << launcher.output().toStdString();
    // waitFor matches a prefix because the rest of the line varies from run to run.
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[uninstall] 列表已收起，确认框先以 loading 显示（点击到弹窗 ")));
    // Two items are expected: both Atlas files. Beacon's plist carries a different id and is not
    // counted.
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[uninstall] 残留扫描完成: 2 项 / "))) << launcher.output().toStdString();

    // Return presses the first button: the preview's decision is logged.
    const e2e::Outcome key = runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")},
                                     environment());
    // A nonzero exit means the key was never sent, so waiting for the decision line would only
    // time out.
    ASSERT_EQ(key.exitCode, 0) << key.output.toStdString();
    ASSERT_TRUE(launcher.waitForLine(QStringLiteral("[uninstall-preview] 应用=Atlas 残留=2 纯净=1（未删除任何文件）")))
        << launcher.output().toStdString();

    EXPECT_EQ(launcher.terminate(), 0);
    // No grid-removal line may appear, because the preview removes nothing.
    EXPECT_EQ(launcher.count(QStringLiteral("[uninstall] 已从网格移除")), 0);
    expectNothingMoved();
}

TEST_F(UninstallPreviewEndToEndTest, AQueryThatMatchesNoAppIsLoggedAsIs)
{
    Launcher launcher(previewEnvironment());
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--no-event-tap"), QStringLiteral("--uninstall-preview"),
                                          QStringLiteral("NoSuchApp")})));
    ASSERT_TRUE(launcher.waitForLine(QStringLiteral("[uninstall-preview] 找不到可卸载的应用: NoSuchApp"),
                                     e2e::kStartTimeoutMs))
        << launcher.output().toStdString();
    // An unmatched query must never open the confirmation dialog.
    EXPECT_EQ(launcher.count(QStringLiteral("确认框已打开")), 0);
    EXPECT_EQ(launcher.terminate(), 0);
    expectNothingMoved();
}

// Without a home no leftovers are looked for ("/Library" is the system's),
// the dialog says why, and the settings stay in memory instead of going to
// "/.config". The apps come from the layout's extra folder.
TEST_F(UninstallPreviewEndToEndTest, WithoutAHomeNoLeftoversAreLookedFor)
{
    // With HOME unset the apps cannot come from the home, so this writes a layout whose
    // customSources entry points at the home's Applications folder.
    QDir().mkpath(m_home.stateDirectory());
    QFile layout(m_home.stateDirectory() + QStringLiteral("/layout.json"));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write(QStringLiteral("{\"customSources\": [\"%1\"], \"hiddenIDs\": [], \"nameOverrides\": {}, \"pages\": []}\n")
                     .arg(m_home.filePath(QStringLiteral("Applications")))
                     .toUtf8());
    layout.close();
    QProcessEnvironment env = previewEnvironment();
    // Removes HOME and the XDG config and data variables so the binary has no home folder to work
    // from.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(name));
    // Records whether the system-wide file already exists, so the check after the run compares
    // against that state and not against absence.
    const bool settingsBefore = QFileInfo::exists(QStringLiteral("/.config/Tessellon/defaults.json"));

    Launcher launcher(env);
    ASSERT_TRUE(launcher.start(arguments({QStringLiteral("--no-event-tap"), QStringLiteral("--uninstall-preview"),
                                          QStringLiteral("ATLAS")})));
    ASSERT_TRUE(launcher.waitForLine(QStringLiteral("[uninstall-preview] 确认框已打开 应用=Atlas loading=1（未删除任何文件）"),
                                     e2e::kStartTimeoutMs))
        << launcher.output().toStdString();
    ASSERT_TRUE(launcher.waitForLine(QStringLiteral("[uninstall] no home folder, leftovers are not looked for: HOME is not set")))
        << launcher.output().toStdString();
    // Zero items are expected: no leftover search was made, even though the leftover files exist.
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[uninstall] 残留扫描完成: 0 项 / "))) << launcher.output().toStdString();
    const e2e::Outcome key = runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")},
                                     environment());
    ASSERT_EQ(key.exitCode, 0) << key.output.toStdString();
    ASSERT_TRUE(launcher.waitForLine(QStringLiteral("[uninstall-preview] 应用=Atlas 残留=0 纯净=0（未删除任何文件）")))
        << launcher.output().toStdString();
    EXPECT_EQ(launcher.terminate(), 0);

    // Exactly one such line is expected, which shows the settings were kept in memory rather than
    // written.
    EXPECT_EQ(launcher.count(QStringLiteral(
                  "[state] no home folder (HOME is not set): defaults.json kept in memory for this run, not written")),
              1)
        << launcher.output().toStdString();
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("/.config/Tessellon/defaults.json")), settingsBefore);
    expectNothingMoved();
}

} // namespace
