// Where the layout and the settings are kept when no folder is named for
// them: the user's data and config folders, each its XDG variable when that
// is absolute, else under a home of this user's, else nowhere on disk.
#include "model/file_user_defaults.h"
#include "model/layout_store.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcessEnvironment>

#include <optional>

namespace {

struct StateFoldersCase
{
    const char *name;
    std::optional<QString> home;    // "~": the test's own home
    std::optional<QString> xdgHome; // both XDG_DATA_HOME and XDG_CONFIG_HOME
    // Relative to where the folders go; "~" for the home, "/x" for the XDG
    // value, "" for none (kept in memory).
    const char *layoutFolder;
    const char *settingsFile;
};

class StateFoldersTest : public ::testing::TestWithParam<StateFoldersCase>
{
};

QString expand(const char *pattern, const QString &home)
{
    QString text = QString::fromUtf8(pattern);
    if (text.startsWith(QLatin1Char('~')))
        text.replace(0, 1, home);
    return text;
}

TEST_P(StateFoldersTest, FollowTheUsersOwnFoldersOrNone)
{
    const StateFoldersCase &c = GetParam();
    TempHome scratch;
    const QString me = QDir::cleanPath(scratch.path());
    ScopedEnv env;
    env.unset("APP_STATE_DIR");
    if (c.home)
        env.set("HOME", *c.home == u"~" ? me : *c.home);
    else
        env.unset("HOME");
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        if (c.xdgHome)
            env.set(variable, *c.xdgHome);
        else
            env.unset(variable);
    }

    const QString layoutFolder = expand(c.layoutFolder, me);
    const QString settingsFile = expand(c.settingsFile, me);
    EXPECT_EQ(LayoutStore::resolveDirectory({}, QProcessEnvironment::systemEnvironment()).toStdString(),
              layoutFolder.toStdString());
    const LayoutStore store(std::nullopt);
    EXPECT_EQ(store.isInMemory(), layoutFolder.isEmpty());
    EXPECT_EQ(store.directory().toStdString(), layoutFolder.toStdString());

    ASSERT_EQ(FileUserDefaults::defaultFilePath().toStdString(), settingsFile.toStdString());
    if (settingsFile.isEmpty()) {
        // Nowhere to write: the values live for the run, and a save says
        // that it did not happen.
        FileUserDefaults defaults;
        EXPECT_TRUE(defaults.filePath().isEmpty());
        defaults.setObject(QStringLiteral("Tessellon.columns"), 5);
        EXPECT_EQ(defaults.object(QStringLiteral("Tessellon.columns")).value_or(QVariant()), QVariant(5));
        EXPECT_FALSE(defaults.synchronize());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateFoldersTest,
    ::testing::Values(StateFoldersCase{"HomeOfTheUser", QString("~"), std::nullopt, "~/.local/share/Tessellon",
                                       "~/.config/Tessellon/defaults.json"},
                      StateFoldersCase{"AbsoluteXdgFolders", QString("~"), QString("/x//state/"), "/x/state/Tessellon",
                                       "/x/state/Tessellon/defaults.json"},
                      StateFoldersCase{"RelativeXdgFoldersIgnored", QString("~"), QString("state"),
                                       "~/.local/share/Tessellon", "~/.config/Tessellon/defaults.json"},
                      StateFoldersCase{"HomeUnset", std::nullopt, std::nullopt, "", ""},
                      StateFoldersCase{"HomeIsTheRootFolder", QString("/"), std::nullopt, "", ""},
                      StateFoldersCase{"HomeIsRelative", QString("home"), QString("state"), "", ""},
                      StateFoldersCase{"HomeUnsetButAbsoluteXdgFolders", std::nullopt, QString("/x/state"),
                                       "/x/state/Tessellon", "/x/state/Tessellon/defaults.json"}),
    [](const ::testing::TestParamInfo<StateFoldersCase> &info) { return std::string(info.param.name); });

} // namespace
