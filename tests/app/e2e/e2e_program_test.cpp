// The program every start runs: it hands over to a running launcher with no
// Qt at all, and loads the launcher's module for any other start.
#include "e2e_support.h"

#include <QRegularExpression>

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

} // namespace
