// The confirmation against a scratch home: loading, filling in, the 8 s
// limit, the clean-uninstall checkbox and its setting, the move of the
// bundle and the chosen leftovers into a scratch Trash, the rescan and the
// report; cancel and preview move nothing.
#include "launcher_session_test_support.h"

#include "modal/alert_box.h"
#include "modal/modal_step_aside.h"
#include "uninstall/running_app_probe.h"
#include "uninstall/uninstall_accessory.h"
#include "uninstall/uninstall_flow.h"

#include "trash/freedesktop_trash.h"

#include "foundation/log.h"
#include "uninstall/app_residue_scanner.h"
#include "uninstall/local_file_system_access.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QThreadPool>

#include <atomic>
#include <future>

#include <unistd.h>

namespace {

using session_test::GoOn;
using session_test::returnsWithoutWaitingForTheReading;
using session_test::SessionTest;

// Bundle identifiers of the two apps SetUp makes. kAlphaID is also a prefix of the Alpha Pro
// identifier that one test adds, so that test can check that Alpha Pro's preferences are not taken
// for Alpha's leftovers.
const QString kAlphaID = QStringLiteral("com.example.alpha");
const QString kBetaID = QStringLiteral("com.example.beta");

// A running-app probe that answers with a fixed set of executable paths. The flow gets it through
// env.runningApps, and a test fills `executables` to make an app look running.
class FixedRunningApps : public RunningAppProbe
{
public:
    // Full executable paths. The set is empty by default, so no app counts as running unless a
    // test adds one.
    QSet<QString> executables;
    QSet<QString> runningExecutables() const override { return executables; }
};

// Notes each step aside and return of the launcher.
class RecordingStepAside final : public ModalStepAside
{
public:
    // Holds a reference to the fixture's events list, so the list must outlive this object. In the
    // fixture, events is declared before stepAside and is therefore constructed first.
    explicit RecordingStepAside(QStringList &events) : m_events(events) {}
    // The words "dismiss" and "restore" are what the tests compare the events list against.
    void stepAside() override { m_events << QStringLiteral("dismiss"); }
    void comeBack() override { m_events << QStringLiteral("restore"); }
    // Runs the body at once on the caller's thread and lowers nothing, so whatever the flow runs
    // lowered happens synchronously in the tests.
    void runLowered(QWidget *, const std::function<void()> &body) override { body(); }

private:
    QStringList &m_events;
};

// The scratch Trash, with a hook that runs before each move.
class ScratchTrash final : public TrashService
{
public:
    // The hook is held by reference to the fixture's member, so a test may assign beforeMove after
    // makeFlow and each move still sees the current hook.
    ScratchTrash(QString folder, std::function<void()> &beforeMove) : m_bin(folder), m_beforeMove(beforeMove) {}
    QList<TrashOutcome> moveToTrash(const QStringList &paths) override
    {
        // An empty hook is skipped. A set hook runs on the moving thread before the real Trash is
        // asked, so a test can hold the move there or change the disk between the flow's checks
        // and the move.
        if (m_beforeMove)
            m_beforeMove();
        return m_bin.moveToTrash(paths);
    }
    // The same hook for the variant whose paths must stay below root; the leftovers move through
    // this one with the Library folder as root.
    QList<TrashOutcome> moveToTrashWithin(const QString &root, const QStringList &paths) override
    {
        if (m_beforeMove)
            m_beforeMove();
        return m_bin.moveToTrashWithin(root, paths);
    }

private:
    // A real freedesktop Trash in the scratch data/Trash folder. Moved items land under its files/
    // subfolder by name, which inTrash relies on.
    FreedesktopTrash m_bin;
    std::function<void()> &m_beforeMove;
};

class UninstallFlowTest : public SessionTest
{
protected:
    void SetUp() override
    {
        // English is set so the dialog's labels can be compared with English literals, and the
        // sink copies every log line into `log` for linesStartingWith.
        SessionTest::SetUp();
        L10n::setForTesting(AppLanguage::en);
        Log::setSink([this](const QString &line) { log << line; });
        alphaBundle = makeApp(appsDir(), QStringLiteral("Alpha"), kAlphaID);
        betaBundle = makeApp(appsDir(), QStringLiteral("Beta"), kBetaID);
        // These are two leftovers for Alpha and one for Beta. The cache leftover is the folder
        // com.example.alpha, and cache.db only makes it exist, so Alpha has exactly two leftovers
        // and the Trash gets an item named com.example.alpha.
        for (const char *leftover : {"Library/Preferences/com.example.alpha.plist",
                                     "Library/Caches/com.example.alpha/cache.db",
                                     "Library/Preferences/com.example.beta.plist"})
            writeFile(home() + QLatin1Char('/') + QString::fromLatin1(leftover));
        session = makeSession();
        session->rescan();
        // A fatal failure in SetUp skips the test body, so the tests can dereference
        // session->app(kAlphaID) without checking it.
        ASSERT_TRUE(session->app(kAlphaID).has_value());
    }

    void TearDown() override
    {
        // The flow goes first, then tasks on Qt's global pool are drained. The sink is cleared
        // only after that, because its lambda captures this and a late task could still log.
        flow.reset();
        QThreadPool::globalInstance()->waitForDone();
        Log::setSink({});
        SessionTest::TearDown();
    }

    // Creates the parent folders, then writes one byte. An ASSERT here only returns from this
    // helper, so the caller carries on after a failure.
    static void writeFile(const QString &file)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
    }

    QString home() const { return path(QStringLiteral("home")); }
    QString trash() const { return path(QStringLiteral("data/Trash")); }
    // Checks the Trash's files/ subfolder, where the freedesktop layout keeps each moved item
    // under its name.
    bool inTrash(const QString &name) const { return QFileInfo::exists(trash() + QStringLiteral("/files/") + name); }

    // The flow with a driven clock: ticks come only from answer().
    void makeFlow(UninstallFlow::Scan scan = {})
    {
        // The host callbacks record what the flow asks of the launcher instead of doing it:
        // leaving edit mode goes to events, and stepping aside goes to the recording object.
        UninstallFlow::Host host;
        host.exitEditMode = [this] { events << QStringLiteral("exitEditMode"); };
        host.stepAside = &stepAside;
        // runAlert calls the test's answer while the dialog counts as open, so answer can inspect
        // and drive it. Without an answer it returns the second button, which the tests use to
        // cancel.
        host.runAlert = [this](QDialog &) { return answer ? answer() : AlertBox::secondButtonReturn; };
        // Keeps only the last report so the tests can compare its title, text and warning flag.
        host.showReport = [this](const QString &title, const QString &text, bool warning) {
            reportTitle = title;
            reportText = text;
            reportWarning = warning;
        };
        UninstallFlow::Environment env;
        // flowHome lets one test hand the flow an unusable home; the default is the scratch home.
        env.home = flowHome.value_or(home());
        // Tests that leave the scan empty get the real scan (see fillIn), so the residue list must
        // match what AppResidueScanner finds.
        env.scan = std::move(scan);
        env.trash = std::make_shared<ScratchTrash>(trash(), beforeMove);
        // The clock reads the fixture's `now`, which only the tests advance, so every time limit
        // is checked against numbers the test chooses.
        env.now = [this] { return now; };
        env.runningApps = running;
        // No poll timer runs, so ticks happen only where a test calls pollTick.
        env.startsPollTimer = false;
        flow = std::make_unique<UninstallFlow>(*session, std::move(host), std::move(env));
    }

    // Waits for the real scan, then ticks past the minimum loading time.
    void fillIn()
    {
        // Even with the scan done, the first tick returns false because the clock has not moved
        // past the minimum loading time. Adding 0.35 s gets past it, and the next tick fills the
        // dialog in.
        ASSERT_TRUE(flow->waitForScan(10000));
        EXPECT_FALSE(flow->pollTick()) << "the loading state lasts the minimum time";
        now += 0.35;
        ASSERT_TRUE(flow->pollTick());
    }

    // Waits for the move of a confirmed uninstall to end, by its signal.
    void finishMove()
    {
        // Cancel, preview and an already finished move leave nothing moving. Waiting on the signal
        // then would miss it and fail after 60 s.
        if (!flow->isMoving())
            return;
        QSignalSpy finished(flow.get(), &UninstallFlow::uninstallFinished);
        // QSignalSpy::wait spins the event loop until uninstallFinished comes or 60 s pass.
        ASSERT_TRUE(finished.wait(60000));
    }

    // Asks to uninstall `id` and confirms it with its leftovers, ticked as
    // the box offers them, then waits for the move.
    void uninstallWithItsLeftovers(const QString &id)
    {
        makeFlow();
        // Checks that the box comes ticked, which holds while the setting is on, and confirms with
        // the first button so that the leftovers move as well.
        answer = [&] {
            fillIn();
            EXPECT_TRUE(flow->currentCheckbox()->isChecked());
            return AlertBox::firstButtonReturn;
        };
        // false asks for a real uninstall; the preview test passes true.
        flow->uninstall({id}, false);
        finishMove();
    }

    // Runs the residue scanner directly on the scratch home, with the session's full app list
    // passed next to the target, so tests can compare the dialog's list and counts with it.
    QList<UninstallResidue> expectedResidues(const QString &id)
    {
        const LocalFileSystemAccess fs;
        return AppResidueScanner(home(), fs, {stateDir()}).scan({*session->app(id)}, session->apps());
    }

    // Returns the matching lines in the order they were logged.
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : log)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

    std::unique_ptr<LauncherSession> session;
    std::unique_ptr<UninstallFlow> flow;
    // Shared with the flow through env.runningApps, so a test can fill it before calling makeFlow.
    std::shared_ptr<FixedRunningApps> running = std::make_shared<FixedRunningApps>();
    // Called by runAlert while the dialog is up; its return value is the button that closed the
    // dialog.
    std::function<int()> answer;
    // Runs on the moving thread before each request to the Trash.
    std::function<void()> beforeMove;
    // Seconds. Only differences from 100 matter, and the timeout tests add exact steps to it.
    double now = 100;
    // The flow's home when not the scratch home.
    std::optional<QString> flowHome;
    // Collects "exitEditMode", "dismiss" and "restore" in the order the flow asks for them.
    QStringList events;
    RecordingStepAside stepAside{events};
    QStringList log;
    QString alphaBundle;
    QString betaBundle;
    QString reportTitle;
    QString reportText;
    bool reportWarning = false;
};

TEST_F(UninstallFlowTest, ConfirmingWithCleanUninstallMovesTheBundleAndItsLeftoversAndRescans)
{
    // Alpha's preference file and cache folder; Beta's preference file must not be counted.
    const QList<UninstallResidue> expected = expectedResidues(kAlphaID);
    ASSERT_EQ(expected.size(), 2) << "the preference file and the cache folder";
    makeFlow();
    // The answer first checks the loading state, with the first button and the box disabled. After
    // fillIn it checks the filled-in labels, the preselected box and the residue list.
    answer = [&] {
        AlertBox *alert = flow->currentAlert();
        EXPECT_EQ(alert->messageText(), QStringLiteral("Uninstall Alpha?"));
        EXPECT_FALSE(alert->firstButton()->isEnabled());
        EXPECT_EQ(alert->firstButtonTitle(), L("正在扫描…"));
        EXPECT_FALSE(flow->currentCheckbox()->isEnabled());
        EXPECT_EQ(flow->currentAccessory()->panelText(), L("正在扫描残留配置、缓存与容器…"));
        fillIn();
        EXPECT_TRUE(alert->firstButton()->isEnabled());
        EXPECT_EQ(alert->firstButtonTitle(), QStringLiteral("Uninstall & clean"));
        // Qt shows a doubled && as one literal ampersand instead of underlining the next letter as
        // a shortcut.
        EXPECT_EQ(alert->firstButton()->text(), QStringLiteral("Uninstall && clean")) << "no mnemonic";
        EXPECT_TRUE(flow->currentCheckbox()->isChecked()) << "preselected from the setting";
        EXPECT_TRUE(flow->currentCheckbox()->isEnabled());
        EXPECT_NE(flow->currentAccessory()->residueList(), nullptr);
        // An EXPECT does not stop the lambda, so this guard keeps a null list from being
        // dereferenced after the check above fails.
        if (flow->currentAccessory()->residueList() != nullptr)
            EXPECT_EQ(flow->currentAccessory()->residueList()->toPlainText(),
                  UninstallAccessory::residueListText(expected, home()));
        return AlertBox::firstButtonReturn;
    };
    flow->uninstall({kAlphaID}, false);
    // uninstall returns once the dialog is answered and the move has started, and finishMove waits
    // for the move to end.
    finishMove();

    EXPECT_FALSE(QFileInfo::exists(alphaBundle));
    EXPECT_TRUE(inTrash(QStringLiteral("Alpha.app")));
    EXPECT_TRUE(inTrash(QStringLiteral("com.example.alpha.plist")));
    EXPECT_TRUE(inTrash(QStringLiteral("com.example.alpha")));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Library/Preferences/com.example.beta.plist")));
    EXPECT_TRUE(QFileInfo::exists(betaBundle));
    // After the move the session rescans, so Alpha has left the grid and Beta is still there.
    EXPECT_FALSE(session->app(kAlphaID).has_value()) << "the rescan leaves it out";
    EXPECT_TRUE(session->app(kBetaID).has_value());
    // The box was left ticked, so the setting stays on.
    EXPECT_TRUE(session->settings().pureUninstall);
    EXPECT_EQ(reportTitle, QStringLiteral("Uninstall complete"));
    // One app out of one and two leftovers out of two moved, so no warning is raised.
    EXPECT_EQ(reportText, QStringLiteral("Apps moved to the Trash: 1/1.\nLeftovers removed: 2/2.\n"
                                         "Everything removed can be restored from the Trash."));
    EXPECT_FALSE(reportWarning);
    // No "restore" follows a confirmation, unlike a cancel.
    EXPECT_EQ(events, (QStringList{"exitEditMode", "dismiss"})) << "the launcher stays out after a confirmation";
    // Each log line must appear exactly once; they are matched by their prefixes.
    EXPECT_EQ(linesStartingWith(QStringLiteral("[uninstall] 已从网格移除")),
              QStringList{QStringLiteral("[uninstall] 已从网格移除 1 个已卸载应用")});
    EXPECT_EQ(linesStartingWith(QStringLiteral("[uninstall] 残留扫描完成: 2 项 / ")).size(), 1);
    EXPECT_EQ(flow->currentAlert(), nullptr);
}

TEST_F(UninstallFlowTest, UntickingTheBoxMovesOnlyTheAppAndWritesTheSettingOff)
{
    makeFlow();
    answer = [&] {
        fillIn();
        // Unticking the box switches the first button to the app-only label before the
        // confirmation.
        flow->currentCheckbox()->setChecked(false);
        EXPECT_EQ(flow->currentAlert()->firstButtonTitle(), QStringLiteral("Uninstall app only"));
        return AlertBox::firstButtonReturn;
    };
    flow->uninstall({kAlphaID}, false);
    finishMove();

    EXPECT_TRUE(inTrash(QStringLiteral("Alpha.app")));
    // Alpha's preference file stays in the home, and the setting is written off.
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Library/Preferences/com.example.alpha.plist")));
    EXPECT_FALSE(session->settings().pureUninstall);
    // No leftovers line appears when the user chose none.
    EXPECT_EQ(reportText, QStringLiteral("Apps moved to the Trash: 1/1.\nEverything removed can be restored from the Trash."));
}

TEST_F(UninstallFlowTest, TickingTheBoxWithTheSettingOffCleansAndWritesItOn)
{
    // The setting is off before the dialog is made, so the box starts unticked; ticking it must
    // switch the label and write the setting back on.
    session->updateSettings([](Settings &s) { s.pureUninstall = false; });
    makeFlow();
    answer = [&] {
        fillIn();
        EXPECT_FALSE(flow->currentCheckbox()->isChecked());
        EXPECT_EQ(flow->currentAlert()->firstButtonTitle(), QStringLiteral("Uninstall app only"));
        flow->currentCheckbox()->setChecked(true);
        EXPECT_EQ(flow->currentAlert()->firstButtonTitle(), QStringLiteral("Uninstall & clean"));
        return AlertBox::firstButtonReturn;
    };
    flow->uninstall({kAlphaID}, false);
    finishMove();

    EXPECT_TRUE(inTrash(QStringLiteral("com.example.alpha.plist")));
    EXPECT_TRUE(session->settings().pureUninstall);
}

TEST_F(UninstallFlowTest, CancelMovesNothingWritesNothingAndBringsTheLauncherBack)
{
    // The box is unticked before cancelling, and the setting must still read true afterwards.
    session->updateSettings([](Settings &s) { s.pureUninstall = true; });
    makeFlow();
    answer = [&] {
        fillIn();
        flow->currentCheckbox()->setChecked(false);
        return AlertBox::secondButtonReturn;
    };
    flow->uninstall({kAlphaID}, false);
    // Nothing is moving after a cancel, so this returns at once.
    finishMove();

    EXPECT_TRUE(QFileInfo::exists(alphaBundle));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Library/Preferences/com.example.alpha.plist")));
    // Not even the Trash's files folder is created.
    EXPECT_FALSE(QFileInfo::exists(trash() + QStringLiteral("/files")));
    EXPECT_TRUE(session->settings().pureUninstall);
    EXPECT_TRUE(session->app(kAlphaID).has_value());
    EXPECT_TRUE(reportTitle.isEmpty());
    // The launcher is brought back after a cancel.
    EXPECT_EQ(events, (QStringList{"exitEditMode", "dismiss", "restore"}));
}

TEST_F(UninstallFlowTest, AScanPastEightSecondsTimesOutAndOnlyTheAppMoves)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The scan blocks until released, so it is still running when the limit passes. Its result
    // names a path that does not exist.
    makeFlow([released](const QList<AppItem> &, const QList<AppItem> &) {
        released.wait();
        return QList<UninstallResidue>{UninstallResidue(QStringLiteral("/nowhere"), UninstallResidue::Kind::caches,
                                                        {kAlphaID})};
    });
    answer = [&] {
        // The scan began at now = 100. At 108 the 8 s are still waited for, and at 108.05 the scan
        // times out.
        now += 8.0;
        EXPECT_FALSE(flow->pollTick()) << "8 s are still waited for";
        EXPECT_FALSE(flow->currentAlert()->firstButton()->isEnabled());
        now += 0.05;
        EXPECT_TRUE(flow->pollTick());
        EXPECT_EQ(flow->currentCheckbox()->text(), QStringLiteral("Clean uninstall (scan timed out)"));
        EXPECT_FALSE(flow->currentCheckbox()->isChecked());
        EXPECT_FALSE(flow->currentCheckbox()->isEnabled());
        EXPECT_EQ(flow->currentAlert()->firstButtonTitle(), QStringLiteral("Uninstall app only"));
        EXPECT_EQ(flow->currentAccessory()->panelText(),
                  QStringLiteral("The leftover scan timed out; only the app will be uninstalled."));
        // The late result is ignored.
        release.set_value();
        // Releasing lets the scan thread end. The tick that follows must keep the timed-out state
        // that the checks above saw.
        EXPECT_TRUE(flow->waitForScan(10000));
        EXPECT_TRUE(flow->pollTick());
        return AlertBox::firstButtonReturn;
    };
    // The setting is off when the uninstall is asked for, and a timed-out scan must leave it off.
    session->updateSettings([](Settings &s) { s.pureUninstall = false; });
    flow->uninstall({kAlphaID}, false);
    finishMove();

    EXPECT_TRUE(inTrash(QStringLiteral("Alpha.app")));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Library/Preferences/com.example.alpha.plist")));
    EXPECT_FALSE(session->settings().pureUninstall) << "the setting is left as it was";
    // A single scan-done line gives 0 items and 8.05 s, the time from the start to the timeout,
    // and ends with the timeout suffix.
    const QStringList done = linesStartingWith(QStringLiteral("[uninstall] 残留扫描完成: 0 项 / 8.05s"));
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done.first().endsWith(QStringLiteral("（超时兜底）")));
}

TEST_F(UninstallFlowTest, NoLeftoversLeaveTheBoxOffAndTheSettingUntouched)
{
    // A scan that finds nothing leaves the box disabled under its no-leftovers label.
    makeFlow([](const QList<AppItem> &, const QList<AppItem> &) { return QList<UninstallResidue>(); });
    answer = [&] {
        fillIn();
        EXPECT_EQ(flow->currentCheckbox()->text(), QStringLiteral("Clean uninstall (no leftovers found)"));
        EXPECT_FALSE(flow->currentCheckbox()->isEnabled());
        EXPECT_EQ(flow->currentAccessory()->panelText(),
                  QStringLiteral("No safely removable leftovers found; only the app will be uninstalled."));
        return AlertBox::firstButtonReturn;
    };
    flow->uninstall({kAlphaID}, false);
    finishMove();
    // The setting keeps its default, which is on, because the box could not be used.
    EXPECT_TRUE(session->settings().pureUninstall);
    EXPECT_TRUE(inTrash(QStringLiteral("Alpha.app")));
}

TEST_F(UninstallFlowTest, PreviewShowsTheDialogButMovesAndWritesNothing)
{
    session->updateSettings([](Settings &s) { s.pureUninstall = false; });
    makeFlow();
    answer = [&] {
        // Headed in the interface language, as the rest of the dialog is.
        EXPECT_TRUE(flow->currentAlert()->informativeText().startsWith(
            QStringLiteral("Preview only: no file will be deleted and no setting will be written.\n\nThe app moves")))
            << flow->currentAlert()->informativeText().toStdString();
        fillIn();
        flow->currentCheckbox()->setChecked(true);
        return AlertBox::firstButtonReturn;
    };
    // true asks for a preview. Nothing moves, so there is no finishMove.
    flow->uninstall({kAlphaID}, true);

    EXPECT_TRUE(QFileInfo::exists(alphaBundle));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Library/Preferences/com.example.alpha.plist")));
    // Not even the Trash folder is created.
    EXPECT_FALSE(QFileInfo::exists(trash()));
    EXPECT_FALSE(session->settings().pureUninstall);
    // One preview line is written when the dialog opens in its loading state, and one after the
    // confirmation with the two leftovers found and the box ticked.
    EXPECT_EQ(linesStartingWith(QStringLiteral("[uninstall-preview]")),
              (QStringList{QStringLiteral("[uninstall-preview] 确认框已打开 应用=Alpha loading=1（未删除任何文件）"),
                           QStringLiteral("[uninstall-preview] 应用=Alpha 残留=2 纯净=1（未删除任何文件）")}));
    // The launcher comes back after a preview, as after a cancel.
    EXPECT_EQ(events.last(), QStringLiteral("restore"));
}

TEST_F(UninstallFlowTest, ARunningAppIsNamedInTheNoteUnderItsDisplayName)
{
    // Alpha's executable lies inside its bundle. The other path lies outside Beta's bundle, and
    // the note must not name Beta.
    running->executables = {alphaBundle + QStringLiteral("/Contents/MacOS/alpha"), QStringLiteral("/usr/bin/beta")};
    // The note must use this rename, not the bundle name "Alpha".
    session->commit([](LauncherLayout &layout) { layout.nameOverrides.insert(kAlphaID, QStringLiteral("My Alpha")); });
    makeFlow();
    QString informative;
    answer = [&] {
        informative = flow->currentAlert()->informativeText();
        return AlertBox::secondButtonReturn;
    };
    // Two apps are asked for and the answer cancels, so the note is only read, not acted on.
    flow->uninstall({kAlphaID, kBetaID}, false);
    EXPECT_EQ(flow->currentAlert(), nullptr);
    EXPECT_TRUE(informative.endsWith(
        QStringLiteral("\n\nNote: My Alpha is running. Some files may be in use and cannot be removed; quit it first.")))
        << informative.toStdString();
}

// The question names the application as its tile does: under the name the
// user gave it, and without the direction marks a tile leaves out, which
// would show the rest of the name reversed.
struct QuestionNameCase
{
    // Used as the test's name suffix and by PrintTo.
    const char *name;
    // The bundle name of the app the test makes.
    QString bundle;
    QString rename; // empty: none
    // The exact question expected in the dialog.
    QString question;
};

// Makes gtest print a case by its name rather than dumping its bytes.
void PrintTo(const QuestionNameCase &row, std::ostream *os)
{
    *os << row.name;
}

class UninstallQuestionNameTest : public UninstallFlowTest, public ::testing::WithParamInterface<QuestionNameCase>
{
};

TEST_P(UninstallQuestionNameTest, TheQuestionNamesTheAppAsItsTileDoes)
{
    const QuestionNameCase &row = GetParam();
    const QString gammaID = QStringLiteral("com.example.gamma");
    makeApp(appsDir(), row.bundle, gammaID);
    session->rescan();
    ASSERT_TRUE(session->app(gammaID).has_value());
    if (!row.rename.isEmpty())
        session->commit([&](LauncherLayout &layout) { layout.nameOverrides.insert(gammaID, row.rename); });
    // The tile's name, computed with the same overrides, which the question must also equal.
    const QString tile = displayName(*session->app(gammaID), session->layout().nameOverrides);
    makeFlow();
    QString question;
    answer = [&] {
        question = flow->currentAlert()->messageText();
        return AlertBox::secondButtonReturn;
    };
    flow->uninstall({gammaID}, false);
    EXPECT_EQ(question.toStdString(), row.question.toStdString());
    EXPECT_EQ(question.toStdString(), QStringLiteral("Uninstall %1?").arg(tile).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Names, UninstallQuestionNameTest,
    ::testing::Values(QuestionNameCase{"Renamed", QStringLiteral("Gamma"), QStringLiteral("My Gamma"),
                                       QStringLiteral("Uninstall My Gamma?")},
                      QuestionNameCase{"DirectionMarks", QStringLiteral(u"Gamma\u202Egnp.exe"), QString(),
                                       QStringLiteral("Uninstall Gammagnp.exe?")},
                      QuestionNameCase{"RenameOfDirectionMarksOnly", QStringLiteral("Gamma"),
                                       QStringLiteral(u"\u202E "), QStringLiteral("Uninstall Gamma?")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UninstallFlowTest, UnknownIdentifiersOpenNothing)
{
    makeFlow();
    int runs = 0;
    answer = [&] {
        ++runs;
        return AlertBox::secondButtonReturn;
    };
    // Clearing the log keeps SetUp's lines out of the check.
    log.clear();
    flow->uninstall({QStringLiteral("com.example.missing")}, false);
    // An empty list, even as a preview, opens no dialog either.
    flow->uninstall({}, true);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(events.isEmpty()) << "edit mode is not left";
    // Not even a log line is written.
    EXPECT_TRUE(log.isEmpty());
}

// The move to the Trash runs off the main thread: uninstall() returns while it
// works, no other dialog opens meanwhile, and the report comes when it ends.
TEST_F(UninstallFlowTest, TheMoveRunsInTheBackgroundAndReportsWhenDone)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // The hook holds the moving thread until release, bounded by 5 s so that a missed release
    // cannot hold it for good.
    beforeMove = [released] { released.wait_for(std::chrono::seconds(5)); };
    makeFlow();
    int dialogs = 0;
    answer = [&] {
        ++dialogs;
        fillIn();
        return AlertBox::firstButtonReturn;
    };
    // Returns after the dialog, while the move is still held.
    flow->uninstall({kAlphaID}, false);

    EXPECT_TRUE(reportTitle.isEmpty()) << "the report waited for the move";
    EXPECT_TRUE(flow->isMoving());
    EXPECT_TRUE(QFileInfo::exists(alphaBundle));
    // A request made while moving opens no dialog; a later test shows it is queued.
    flow->uninstall({kBetaID}, false);
    EXPECT_EQ(dialogs, 1) << "no dialog while the last uninstall still moves";

    release.set_value();
    finishMove();
    EXPECT_FALSE(flow->isMoving());
    EXPECT_FALSE(QFileInfo::exists(alphaBundle));
    EXPECT_EQ(reportTitle, QStringLiteral("Uninstall complete"));
    EXPECT_FALSE(session->app(kAlphaID).has_value());
    ASSERT_TRUE(flow->lastReport().has_value());
    // Both of Alpha's leftovers were moved.
    EXPECT_EQ(flow->lastReport()->residueMoved(), 2);
}

// Without a home (unset, relative, the root folder, also as "/..") no
// leftovers are looked for: the dialog offers to move the app alone and says
// why, and a confirmation moves the app and nothing else.
TEST_F(UninstallFlowTest, WithoutAHomeOnlyTheAppIsOfferedAndTheDialogSaysWhy)
{
    // The root folder, the root written as "/..", an empty path and a relative path.
    for (const QString &notAHome :
         {QStringLiteral("/"), QStringLiteral("/.."), QString(), QStringLiteral("relative/home")}) {
        SCOPED_TRACE(notAHome.toStdString());
        // Each pass makes Gamma and its preference file again, since the pass before moved the
        // bundle.
        const QString bundle = makeApp(appsDir(), QStringLiteral("Gamma"), QStringLiteral("com.example.gamma"));
        writeFile(home() + QStringLiteral("/Library/Preferences/com.example.gamma.plist"));
        session->rescan();
        ASSERT_TRUE(session->app(QStringLiteral("com.example.gamma")).has_value());
        flowHome = notAHome;
        // Atomic because the scan may run off the main thread.
        std::atomic<bool> scanned = false;
        makeFlow([&scanned, this](const QList<AppItem> &, const QList<AppItem> &) {
            scanned = true;
            // If this scan ran, the real preference file could move; the test expects neither.
            return QList<UninstallResidue>{UninstallResidue(home() + QStringLiteral("/Library/Preferences/com.example.gamma.plist"),
                                                            UninstallResidue::Kind::preferences,
                                                            {QStringLiteral("com.example.gamma")})};
        });
        // Cleared on each pass so that each line is counted once per pass.
        log.clear();
        answer = [&] {
            fillIn();
            EXPECT_EQ(flow->currentCheckbox()->text(), QStringLiteral("Clean uninstall (no usable home folder)"));
            EXPECT_FALSE(flow->currentCheckbox()->isChecked());
            EXPECT_FALSE(flow->currentCheckbox()->isEnabled());
            EXPECT_EQ(flow->currentAlert()->firstButtonTitle(), QStringLiteral("Uninstall app only"));
            EXPECT_EQ(flow->currentAccessory()->panelText(),
                      QStringLiteral("There is no usable home folder (HOME is unset, relative, the root folder or not "
                                     "yours), so no leftovers are looked for; only the app will be uninstalled."));
            return AlertBox::firstButtonReturn;
        };
        flow->uninstall({QStringLiteral("com.example.gamma")}, false);
        finishMove();

        EXPECT_FALSE(scanned);
        EXPECT_FALSE(QFileInfo::exists(bundle));
        EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Library/Preferences/com.example.gamma.plist")));
        // The box is disabled, so the default setting, on, stays on.
        EXPECT_TRUE(session->settings().pureUninstall) << "the setting is left as it was";
        EXPECT_EQ(linesStartingWith(QStringLiteral("[uninstall] no home folder, leftovers are not looked for: ")).size(), 1);
        // The scan-done line is still logged, with 0 items.
        EXPECT_EQ(linesStartingWith(QStringLiteral("[uninstall] 残留扫描完成: 0 项 / ")).size(), 1);
    }
}

// A start that showed its first page early knows only the applications read
// so far. An uninstall asked for then (here the reading goes on, but the
// session has not heard that it is done) still leaves alone what an
// application later in the reading also claims: the preferences of Alpha
// Pro, on the second page, are not Alpha's leftovers.
TEST_F(UninstallFlowTest, AnUninstallBeforeTheStartsReadingIsDoneSparesWhatAnotherApplicationClaims)
{
    const QString proID = QStringLiteral("com.example.alpha.pro");
    const QString proPreferences = home() + QStringLiteral("/Library/Preferences/com.example.alpha.pro.plist");
    makeApp(appsDir(), QStringLiteral("Alpha Pro"), proID);
    writeFile(proPreferences);
    session->rescan();
    const std::optional<AppItem> alpha = session->app(kAlphaID);
    const std::optional<AppItem> beta = session->app(kBetaID);
    const std::optional<AppItem> pro = session->app(proID);
    ASSERT_TRUE(alpha && beta && pro);
    // A full first page, Alpha on it; Beta and Alpha Pro on the second.
    QList<AppItem> early{*alpha};
    LauncherLayout::Page first{LayoutEntry::app(kAlphaID)};
    // Fills the first page up to the page size, so Beta and Alpha Pro can only go on the second
    // page.
    for (int i = 0; first.size() < session->settings().pageSize(); ++i) {
        const QString name = QStringLiteral("Filler%1").arg(i);
        early << AppItem(QStringLiteral("com.example.filler%1").arg(i), name,
                         appsDir() + QLatin1Char('/') + name + QStringLiteral(".app"));
        first << LayoutEntry::app(early.last().stableID());
    }
    const QList<AppItem> late{*beta, *pro};
    // Saved in the state folder so that the next session starts from this layout.
    ASSERT_TRUE(
        LayoutStore(stateDir()).save(LauncherLayout({first, {LayoutEntry::app(kBetaID), LayoutEntry::app(proID)}})));
    // As a start that found every one of them leaves it.
    readFolders = [=](const QStringList &, const QStringList &, QStringList *, const AppScanner::Progress &) {
        return early + late;
    };
    // A first session that finds every app, leaving its state as a full start would.
    makeSession()->start();

    // The reading hands out the first page's applications, then waits until
    // the test lets it go on.
    std::promise<void> goOn;
    const std::shared_future<void> wentOn = goOn.get_future().share();
    // The second reading hands out the first page's apps, then waits on wentOn before giving out
    // Beta and Alpha Pro.
    readFolders = session_test::readingHeldAfter(early, late, wentOn);
    ageFolder(appsDir());
    session = makeSession();
    GoOn letItGoOn{goOn};
    session->prefetchScan();
    // start must return without waiting for the held reading, leaving the start pending.
    ASSERT_TRUE(returnsWithoutWaitingForTheReading([&] { session->start(); }, letItGoOn));
    ASSERT_TRUE(session->startPending());
    // The reading goes on, but the session has not yet heard that it is done when the uninstall is
    // asked for.
    letItGoOn();

    uninstallWithItsLeftovers(kAlphaID);

    EXPECT_TRUE(inTrash(QStringLiteral("Alpha.app")));
    EXPECT_TRUE(inTrash(QStringLiteral("com.example.alpha.plist")));
    // The message is printed when the check fails, that is, when Alpha Pro's preferences were
    // moved.
    EXPECT_TRUE(QFileInfo::exists(proPreferences)) << "Alpha Pro's own preferences went with Alpha";
    EXPECT_FALSE(inTrash(QStringLiteral("com.example.alpha.pro.plist")));
}

// The leftovers move with the Library folder as the folder they must stay
// below: when a folder above a leftover is swapped for a link after the last
// check (here right before the leftover's own move), nothing moves from
// where the link leads, and the report counts the leftover as left in place.
TEST_F(UninstallFlowTest, ALeftoverBehindAFolderSwappedForALinkStaysWhereItIs)
{
    const QString caches = home() + QStringLiteral("/Library/Caches");
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    // A decoy at the same relative path under the link's target. It must survive.
    writeFile(elsewhere + QStringLiteral("/com.example.alpha/cache.db"));
    // The requests come one by one: the app, the preference file, then the
    // cache folder, whose checks have passed when the third one arrives.
    int requests = 0;
    // The requests are counted. The third is the cache folder, whose checks have already passed,
    // so the swap lands between check and move.
    beforeMove = [&] {
        if (++requests != 3)
            return;
        ASSERT_TRUE(QDir(caches).removeRecursively());
        // Replaces Library/Caches with a symbolic link to the decoy's folder.
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(caches).constData()), 0);
    };
    uninstallWithItsLeftovers(kAlphaID);

    EXPECT_TRUE(inTrash(QStringLiteral("Alpha.app")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/com.example.alpha/cache.db")));
    EXPECT_FALSE(inTrash(QStringLiteral("com.example.alpha")));
    ASSERT_TRUE(flow->lastReport().has_value());
    // Both leftovers are counted, but only the preference file moved, so the report warns.
    EXPECT_EQ(flow->lastReport()->residueTotal(), 2);
    EXPECT_EQ(flow->lastReport()->residueMoved(), 1);
    EXPECT_TRUE(reportWarning);
    // One failure line is logged for the cache folder's path under the link.
    EXPECT_EQ(linesStartingWith(QStringLiteral("[Tessellon] 清理残留失败: ") + caches + QStringLiteral("/com.example.alpha: ")).size(), 1);
}

// A request made while a move still runs is not lost: it is logged as
// waiting, and its dialog opens once the move has reported. The same request
// twice waits once.
TEST_F(UninstallFlowTest, ARequestDuringAMoveOpensOnceTheMoveHasReported)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    beforeMove = [released] { released.wait_for(std::chrono::seconds(5)); };
    makeFlow();
    QStringList opened;
    // The first dialog confirms and starts the move. Any later dialog cancels.
    answer = [&] {
        opened << flow->currentAlert()->messageText();
        if (opened.size() > 1)
            return AlertBox::secondButtonReturn;
        fillIn();
        return AlertBox::firstButtonReturn;
    };
    flow->uninstall({kAlphaID}, false);
    ASSERT_TRUE(flow->isMoving());
    flow->uninstall({kBetaID}, false);
    // The same request asked twice is queued only once.
    flow->uninstall({kBetaID}, false);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(flow->queuedRequests(), 1);
    EXPECT_EQ(linesStartingWith(QStringLiteral("[uninstall] queued")),
              QStringList{QStringLiteral("[uninstall] queued until the running move ends: apps=") + kBetaID});

    release.set_value();
    finishMove();
    EXPECT_EQ(reportTitle, QStringLiteral("Uninstall complete"));
    // The queued dialog opens from the event loop after the report, so events must be processed
    // before checking.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Uninstall Alpha?"), QStringLiteral("Uninstall Beta?")}));
    EXPECT_EQ(flow->queuedRequests(), 0);
    // Beta's dialog was cancelled, so its bundle stays.
    EXPECT_TRUE(QFileInfo::exists(betaBundle)) << "its dialog was cancelled";
}

// The user's wait is bounded from the start of the scan: one still at work
// (here having started and found an entry, but not finished) is given up 8 s
// after it started, whatever it has done meanwhile, and its late result is
// ignored.
TEST_F(UninstallFlowTest, AScanStillAtWorkIsGivenUpEightSecondsAfterItsStart)
{
    std::promise<void> started;
    // Lets the answer wait until the scan has really started before the clock moves.
    std::future<void> startedOf = started.get_future();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    const UninstallResidue found(home() + QStringLiteral("/Library/Preferences/com.example.alpha.plist"),
                                 UninstallResidue::Kind::preferences, {kAlphaID});
    makeFlow([&started, released, found](const QList<AppItem> &, const QList<AppItem> &) {
        started.set_value();
        released.wait();
        return QList<UninstallResidue>{found};
    });
    answer = [&] {
        EXPECT_EQ(startedOf.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // The steps add up to 7.9 s, so each tick is still inside the limit.
        for (const double step : {2.0, 2.0, 2.0, 1.9}) {
            now += step;
            EXPECT_FALSE(flow->pollTick()) << "still within 8 s of the start";
        }
        // 7.9 + 0.15 = 8.05 s after the start, which passes the 8 s limit.
        now += 0.15;
        EXPECT_TRUE(flow->pollTick()) << "8.05 s after the start";
        EXPECT_EQ(flow->currentCheckbox()->text(), QStringLiteral("Clean uninstall (scan timed out)"));
        EXPECT_FALSE(flow->currentCheckbox()->isEnabled());
        release.set_value();
        EXPECT_TRUE(flow->waitForScan(10000));
        EXPECT_TRUE(flow->pollTick());
        // After the late result arrives, the box keeps its timed-out label, so the found entry is
        // ignored.
        EXPECT_EQ(flow->currentCheckbox()->text(), QStringLiteral("Clean uninstall (scan timed out)"));
        return AlertBox::secondButtonReturn;
    };
    flow->uninstall({kAlphaID}, false);
    const QStringList done = linesStartingWith(QStringLiteral("[uninstall] 残留扫描完成: "));
    ASSERT_EQ(done.size(), 1);
    // One scan-done line with 0 items and 8.05 s, including after the cancel.
    EXPECT_EQ(done.first(), QStringLiteral("[uninstall] 残留扫描完成: 0 项 / 8.05s（超时兜底）"));
}

} // namespace
