// The program hands a start over without Qt; the launcher's module, on Qt,
// listens. For one command line and environment both must name the same
// socket, or two launchers would run side by side.
#include "foundation/native_path.h"
#include "handover/socket_path.h"
#include "instance/single_instance.h"
#include "model/layout_store.h"
#include "options/launch_options.h"
#include "options/rules/option_rules.h"

#include "support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct StartCase
{
    const char *name;
    // After the executable.
    std::vector<std::string> arguments;
    std::optional<const char *> appStateDir;
    std::optional<const char *> display;
    // HOME; a temporary home when none.
    std::optional<const char *> home = std::nullopt;
    bool runtimeDirectory = true;
};

class StartSocketPathTest : public ::testing::TestWithParam<StartCase>
{
};

// What the program computes before it loads anything (app/main.cpp).
std::string programSocketPath(const option_rules::Arguments &arguments)
{
    return handover::socketPathFor(option_rules::instanceKey(option_rules::withoutToolkitOptions(arguments)),
                                   option_rules::displayName(arguments), unsigned(::getuid()));
}

// What the module hands its single instance (app/module/launcher_module.cpp).
QString moduleSocketPath(const option_rules::Arguments &arguments)
{
    return NativePath::decode(option_rules::socketPath(arguments));
}

TEST_P(StartSocketPathTest, ProgramAndModuleNameOneSocket)
{
    const StartCase &row = GetParam();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    ASSERT_TRUE(QDir(scratch.path()).mkpath(QStringLiteral("work/sub")));
    ASSERT_TRUE(QDir(scratch.path()).mkpath(QStringLiteral("runtime")));
    ASSERT_TRUE(QFile::setPermissions(scratch.filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Relative state directories are read against the current one.
    ASSERT_TRUE(QDir::setCurrent(scratch.filePath(QStringLiteral("work/sub"))));
    ScopedEnv env;
    env.set("TMPDIR", scratch.path());
    if (row.runtimeDirectory)
        env.set("XDG_RUNTIME_DIR", scratch.filePath(QStringLiteral("runtime")) + QLatin1Char('/'));
    else
        env.unset("XDG_RUNTIME_DIR");
    if (row.appStateDir) {
        // As the bytes are, UTF-8 or not.
        env.set("APP_STATE_DIR", QString());
        qputenv("APP_STATE_DIR", QByteArray(*row.appStateDir));
    } else {
        env.unset("APP_STATE_DIR");
    }
    if (row.display)
        env.set("DISPLAY", QString::fromUtf8(*row.display));
    else
        env.unset("DISPLAY");
    env.set("HOME", row.home ? QString::fromUtf8(*row.home) : scratch.filePath(QStringLiteral("home")));

    option_rules::Arguments arguments{"tessellon"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const std::string program = programSocketPath(arguments);
    EXPECT_EQ(program, NativePath::encode(moduleSocketPath(arguments)).toStdString());
    const std::string directory = row.runtimeDirectory
                                      ? QFile::encodeName(scratch.filePath(QStringLiteral("runtime"))).toStdString()
                                      : handover::privateDirectoryFor(unsigned(::getuid()));
    EXPECT_EQ(handover::directoryOf(program), directory);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StartSocketPathTest,
    ::testing::Values(
        StartCase{"Plain", {}, std::nullopt, ":0"}, StartCase{"Options", {"--show", "--settings"}, std::nullopt, ":0"},
        StartCase{"StateDirAbsolute", {"--state-dir", "/srv/state"}, std::nullopt, ":0"},
        StartCase{"StateDirRelative", {"--state-dir", "state"}, std::nullopt, ":0"},
        StartCase{"StateDirWithDotDot", {"--state-dir", "../a/./../state"}, std::nullopt, ":0"},
        StartCase{"StateDirAboveTheRoot", {"--state-dir", "/../../srv//state"}, std::nullopt, ":0"},
        StartCase{"StateDirTrailingSlash", {"--state-dir", "/srv/state/"}, std::nullopt, ":0"},
        StartCase{"StateDirEmpty", {"--state-dir", ""}, std::nullopt, ":0"},
        StartCase{"StateDirWithoutValue", {"--state-dir", "--show"}, std::nullopt, ":0"},
        StartCase{"StateDirLast", {"--state-dir"}, std::nullopt, ":0"},
        StartCase{"StateDirTwice", {"--state-dir", "/one", "--state-dir", "/two"}, std::nullopt, ":0"},
        StartCase{"StateDirNonAscii", {"--state-dir", "\xc3\xa9tat/\xe7\x8a\xb6\xe6\x80\x81"}, std::nullopt, ":0"},
        StartCase{"StateDirNotUtf8", {"--state-dir", "/srv/\xff\xfe-state"}, std::nullopt, ":0"},
        StartCase{"EnvironmentNotUtf8", {}, "/srv/\xe9tat", ":0"},
        StartCase{"EnvironmentState", {}, "/env/state", ":0"},
        StartCase{"EnvironmentRelative", {}, "rel/../env/", ":0"},
        StartCase{"EnvironmentEmpty", {}, "", ":0"},
        StartCase{"OptionOverEnvironment", {"--state-dir", "opt"}, "/env/state", ":0"},
        StartCase{"DisplayUnixScreen", {}, std::nullopt, "unix:0.0"},
        StartCase{"DisplayRemote", {}, std::nullopt, "host:1"},
        StartCase{"DisplayNotAName", {}, std::nullopt, "junk"}, StartCase{"NoDisplay", {}, std::nullopt, std::nullopt},
        StartCase{"DisplayArgument", {"-display", ":3"}, std::nullopt, ":0"},
        StartCase{"ToolkitOptionTakesAValue", {"-style", "--state-dir", "/x"}, std::nullopt, ":0"},
        StartCase{"ToolkitFlag", {"-reverse", "--state-dir", "/x"}, std::nullopt, ":0"},
        StartCase{"HomeWithTrailingSlash", {}, std::nullopt, ":0", "/home/u/"},
        StartCase{"HomeWithDotDot", {}, std::nullopt, ":0", "/home/u/../v"},
        StartCase{"NoHome", {}, std::nullopt, ":0", ""},
        StartCase{"NoRuntimeDirectory", {"--state-dir", "/srv/state"}, std::nullopt, ":0", std::nullopt, false}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

struct ToolkitSpellingCase
{
    const char *name;
    // After the executable.
    option_rules::Arguments arguments;
    // The same start as the toolkit reads it, its options spelt with one dash.
    option_rules::Arguments oneDash;
    // The display the toolkit connects to ($DISPLAY is ":0").
    const char *display;
    // What the launcher reads its own options from, after the executable.
    option_rules::Arguments own;
};

void PrintTo(const ToolkitSpellingCase &row, std::ostream *out)
{
    *out << row.name;
}

class ToolkitSpellingTest : public ::testing::TestWithParam<ToolkitSpellingCase>
{
};

// The toolkit takes its options spelt with two dashes as with one, and of a
// display named twice the last: the program and the module read a command
// line as it does, or a start on one display would hand over to the launcher
// of another, and the toolkit's option would be read as the launcher's.
TEST_P(ToolkitSpellingTest, TheCommandLineIsReadAsTheToolkitReadsIt)
{
    const ToolkitSpellingCase &row = GetParam();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", scratch.path());
    env.set("DISPLAY", QStringLiteral(":0"));
    env.unset("APP_STATE_DIR");
    option_rules::Arguments arguments{"tessellon"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    option_rules::Arguments oneDash{"tessellon"};
    oneDash.insert(oneDash.end(), row.oneDash.begin(), row.oneDash.end());
    option_rules::Arguments own{"tessellon"};
    own.insert(own.end(), row.own.begin(), row.own.end());

    EXPECT_EQ(option_rules::displayName(arguments), row.display);
    EXPECT_EQ(option_rules::withoutToolkitOptions(arguments), own);
    EXPECT_EQ(programSocketPath(arguments), programSocketPath(oneDash));
    EXPECT_EQ(moduleSocketPath(arguments), moduleSocketPath(oneDash));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, ToolkitSpellingTest,
    ::testing::Values(
        ToolkitSpellingCase{"Display", {"--display", ":3", "--show"}, {"-display", ":3", "--show"}, ":3", {"--show"}},
        ToolkitSpellingCase{"DisplayNamedTwice", {"-display", ":2", "--display", ":3"}, {"-display", ":3"}, ":3", {}},
        ToolkitSpellingCase{
            "OptionTakesAValue", {"--style", "--state-dir", "/x"}, {"-style", "--state-dir", "/x"}, ":0", {"/x"}},
        ToolkitSpellingCase{"PlatformBeforeTheStateDirectory",
                            {"--platform", "xcb", "--state-dir", "/x"},
                            {"-platform", "xcb", "--state-dir", "/x"},
                            ":0",
                            {"--state-dir", "/x"}},
        ToolkitSpellingCase{"Flag", {"--reverse", "--show"}, {"-reverse", "--show"}, ":0", {"--show"}},
        ToolkitSpellingCase{"OneDashAsEver",
                            {"-display", ":3", "-widgetcount", "--state-dir", "/x"},
                            {"-display", ":3", "--state-dir", "/x"},
                            ":3",
                            {"--state-dir", "/x"}}),
    [](const ::testing::TestParamInfo<ToolkitSpellingCase> &info) { return std::string(info.param.name); });

// Spellings of one state directory and display meet; the program's key is
// the module's key.
TEST(StartSocketPath, OneStateSpeltTwoWaysIsOneSocket)
{
    QTemporaryDir scratch;
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", scratch.path());
    env.unset("APP_STATE_DIR");
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
    const std::string absolute = QFile::encodeName(scratch.filePath(QStringLiteral("state"))).toStdString();
    EXPECT_EQ(programSocketPath({"tessellon", "--state-dir", "state", "-display", "unix:0"}),
              programSocketPath({"tessellon", "--state-dir", absolute + "/./", "-display", ":0.0"}));
    EXPECT_NE(programSocketPath({"tessellon", "--state-dir", "state", "-display", ":0"}),
              programSocketPath({"tessellon", "--state-dir", "state", "-display", ":1"}));
}

struct LinkedStateCase
{
    const char *name;
    // Under a scratch folder holding "real/state", a link "toState" to it, a
    // link "toReal" to "real", and "work/link", a link to "elsewhere/inner".
    const char *spelling;
    // The folder that spelling opens, under the same scratch folder.
    const char *folder;
};

void PrintTo(const LinkedStateCase &c, std::ostream *os)
{
    *os << c.name;
}

class LinkedStateTest : public ::testing::TestWithParam<LinkedStateCase>
{
};

// A state folder named through a symbolic link is the folder the link leads
// to: a start naming it so meets the launcher of that folder, instead of
// running a second launcher that saves over the first one's files.
TEST_P(LinkedStateTest, IsOneSocketWithTheFolderItOpens)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", scratch.path());
    env.unset("APP_STATE_DIR");
    const QDir root(scratch.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("real/state")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("elsewhere/inner")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("work")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("real/state")), root.filePath(QStringLiteral("toState"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("real")), root.filePath(QStringLiteral("toReal"))));
    ASSERT_TRUE(
        QFile::link(root.filePath(QStringLiteral("elsewhere/inner")), root.filePath(QStringLiteral("work/link"))));
    const auto under = [&](const char *path) { return QFile::encodeName(scratch.path()).toStdString() + '/' + path; };
    EXPECT_EQ(programSocketPath({"tessellon", "--state-dir", under(GetParam().spelling), "-display", ":0"}),
              programSocketPath({"tessellon", "--state-dir", under(GetParam().folder), "-display", ":0"}));
    EXPECT_EQ(moduleSocketPath({"tessellon", "--state-dir", under(GetParam().spelling), "-display", ":0"}),
              moduleSocketPath({"tessellon", "--state-dir", under(GetParam().folder), "-display", ":0"}));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, LinkedStateTest,
    ::testing::Values(LinkedStateCase{"LinkToTheFolder", "toState", "real/state"},
                      LinkedStateCase{"LinkToTheFolderAbove", "toReal/state", "real/state"},
                      LinkedStateCase{"FolderStillToBeMadeUnderALink", "toReal/new", "real/new"},
                      LinkedStateCase{"DotDotAfterALink", "work/link/../state", "elsewhere/state"}),
    [](const ::testing::TestParamInfo<LinkedStateCase> &info) { return std::string(info.param.name); });

// A start that names its state directory outright, and one that takes the
// same directory by itself (the user's data folder), keep the same files:
// they are one launcher, or both would save over what the other saved.
TEST(StartSocketPath, TheStateDirectoryTakenByItselfOrNamedIsOneSocket)
{
    QTemporaryDir scratch;
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", scratch.path());
    env.unset("APP_STATE_DIR");
    const QString home = scratch.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    env.set("HOME", home);
    for (const bool dataVariable : {false, true}) {
        if (dataVariable)
            env.set("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")));
        else
            env.unset("XDG_DATA_HOME");
        const QString state = LayoutStore::resolveDirectory({}, QProcessEnvironment::systemEnvironment());
        ASSERT_FALSE(state.isEmpty());
        EXPECT_EQ(
            programSocketPath({"tessellon", "-display", ":0"}),
            programSocketPath({"tessellon", "--state-dir", QFile::encodeName(state).toStdString(), "-display", ":0"}))
            << state.toStdString();
    }
    // Another data folder is another state: a launcher of its own.
    env.unset("XDG_DATA_HOME");
    const std::string underHome = programSocketPath({"tessellon", "-display", ":0"});
    env.set("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")));
    EXPECT_NE(programSocketPath({"tessellon", "-display", ":0"}), underHome);
}

} // namespace
