// The program every start runs: it hands over to a running launcher with no
// Qt at all, and loads the launcher's module for any other start. And a
// start that has ended is not signalled again by the tests' own ending.
#include "e2e_support.h"

#include <QRegularExpression>

#include <csignal>

#ifndef TESSELLON_LAUNCHER_MODULE
#error "TESSELLON_LAUNCHER_MODULE must name the launcher module's file"
#endif

namespace {

// The libraries that the program's dynamic section names (readelf -d): what
// the loader maps before main(), on every start.
QStringList neededLibraries(const QString &binary)
{
    const e2e::Outcome outcome =
        e2e::runTool(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), binary},
                     QProcessEnvironment::systemEnvironment());
    static const QRegularExpression entry(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    QStringList needed;
    for (QRegularExpressionMatchIterator match = entry.globalMatch(outcome.output); match.hasNext();)
        needed.append(match.next().captured(1));
    return needed;
}

struct ForeignLibraryCase
{
    const char *name;
    // The start of the library's file name.
    const char *prefix;
};

class ProgramLibrariesTest : public ::testing::TestWithParam<ForeignLibraryCase>
{
};

TEST_P(ProgramLibrariesTest, ProgramLeavesItToTheModule)
{
    const QStringList needed = neededLibraries(QStringLiteral(TESSELLON_BINARY));
    ASSERT_TRUE(needed.contains(QStringLiteral("libc.so.6"))) << "read: " << needed.join(' ').toStdString();
    for (const QString &library : needed)
        EXPECT_FALSE(library.startsWith(QLatin1String(GetParam().prefix))) << library.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, ProgramLibrariesTest,
    ::testing::Values(ForeignLibraryCase{"QtCore", "libQt6Core"}, ForeignLibraryCase{"Icu", "libicu"},
                      ForeignLibraryCase{"Glib", "libglib"}, ForeignLibraryCase{"QtGui", "libQt6Gui"},
                      ForeignLibraryCase{"QtWidgets", "libQt6Widgets"},
                      ForeignLibraryCase{"QtDBus", "libQt6DBus"}, ForeignLibraryCase{"Xlib", "libX11"},
                      ForeignLibraryCase{"Xcb", "libxcb"}, ForeignLibraryCase{"Fontconfig", "libfontconfig"},
                      ForeignLibraryCase{"Plist", "libplist"}),
    [](const ::testing::TestParamInfo<ForeignLibraryCase> &info) { return std::string(info.param.name); });

// The program copied alone into a folder of its own, without the module.
class ProgramWithoutModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSELLON_BINARY), program()));
        ASSERT_TRUE(QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString program() const { return m_folder.filePath(QStringLiteral("tessellon")); }

    // Headless, since a missing module must be said before any display is
    // looked for.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = home.environment(QString());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    e2e::Home home;

private:
    QTemporaryDir m_folder;
};

TEST_F(ProgramWithoutModuleTest, SaysWhichFileItMissesAndEnds)
{
    const e2e::Outcome outcome = e2e::runTool(program(), {QStringLiteral("--state-dir"), home.stateDirectory()},
                                              environment());
    EXPECT_EQ(outcome.exitCode, 1) << outcome.output.toStdString();
    const QStringList lines = outcome.output.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1) << outcome.output.toStdString();
    EXPECT_TRUE(lines.first().contains(QLatin1String(TESSELLON_LAUNCHER_MODULE))) << outcome.output.toStdString();
    // Nothing of the single instance is left behind.
    EXPECT_EQ(QDir(home.filePath(QStringLiteral("runtime"))).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(ProgramWithoutModuleTest, HelpNeedsNoModule)
{
    const e2e::Outcome outcome = e2e::runTool(program(), {QStringLiteral("--help")}, environment());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
    EXPECT_TRUE(outcome.output.contains(QLatin1String("--settings"))) << outcome.output.toStdString();
}

// A launcher that has already ended is not signalled again: its process
// has no id any more, and a signal to id 0 would go to this test's own
// process group instead, the test itself, its X server and the test runner,
// which would all end without a word of their output.
class EndedLauncherTest : public ::testing::TestWithParam<int>
{
protected:
    static void heard(int) { received = 1; }

    static inline volatile std::sig_atomic_t received = 0;
};

TEST_P(EndedLauncherTest, IsNotSignalledAgain)
{
    e2e::Home home;
    QProcessEnvironment environment = home.environment(QString());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e2e::Launcher launcher(environment);
    ASSERT_TRUE(launcher.start({QStringLiteral("--help")}));
    ASSERT_EQ(launcher.waitForExit(), 0) << launcher.output().toStdString();

    received = 0;
    struct sigaction counting = {};
    counting.sa_handler = heard;
    sigemptyset(&counting.sa_mask);
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(GetParam(), &counting, &previous), 0);
    // Not a normal end by this signal: the launcher had ended on its own.
    EXPECT_EQ(launcher.endWith(GetParam()), -1);
    sigaction(GetParam(), &previous, nullptr);
    EXPECT_EQ(received, 0) << "the signal went to the test's own process group";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedLauncherTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGTERM ? "Terminate" : "Interrupt");
                         });

} // namespace
