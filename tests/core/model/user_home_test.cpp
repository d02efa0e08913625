// What counts as this user's home: set, absolute, not the root folder, an
// existing folder owned by this user.
#include "model/user_home.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <optional>

#include <unistd.h>

namespace {

TEST(UserHome, OnlyAnExistingFolderOfThisUserOtherThanTheRootIsAHome)
{
    TempHome scratch;
    const QString folder = scratch.filePath(QStringLiteral("me"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = scratch.filePath(QStringLiteral("file"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const QString linked = scratch.filePath(QStringLiteral("linked"));
    ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(linked).constData()), 0);
    const QString others = scratch.filePath(QStringLiteral("others"));
    ASSERT_TRUE(QDir().mkpath(others));
    // Handing the folder to another uid usually needs privilege; when chown fails, the not-owned
    // case is left out rather than failing the test.
    const bool gaveAway = ::chown(QFile::encodeName(others).constData(), ::geteuid() + 1, gid_t(-1)) == 0;

    struct Case
    {
        QString home;
        const char *refusal; // start of the reason; null: a home
    };
    // The root can be spelled //, /.., /../.. or /./../, since ".." at the root stays at the root;
    // a trailing slash and a symlink to the folder are both accepted.
    QList<Case> cases = {
        {QString(), "HOME is not set"},
        {QStringLiteral("relative/home"), "HOME is not an absolute path"},
        {QStringLiteral("/"), "HOME is the root folder"},
        {QStringLiteral("//"), "HOME is the root folder"},
        {QStringLiteral("/.."), "HOME is the root folder"},
        {QStringLiteral("/../.."), "HOME is the root folder"},
        {QStringLiteral("/./../"), "HOME is the root folder"},
        {scratch.filePath(QStringLiteral("missing")), "HOME is not an existing folder"},
        {file, "HOME is not an existing folder"},
        {folder, nullptr},
        {folder + QStringLiteral("/"), nullptr},
        {linked, nullptr},
    };
    if (gaveAway)
        cases.append({others, "HOME does not belong to this user"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.home.toStdString());
        // refusal returns a reason when the value cannot serve as a home and nothing when it can;
        // only the start of the reason is checked.
        const std::optional<QString> refusal = UserHome::refusal(c.home);
        EXPECT_EQ(refusal.has_value(), c.refusal != nullptr) << refusal.value_or(QString()).toStdString();
        if (refusal && c.refusal) {
            EXPECT_TRUE(refusal->startsWith(QString::fromLatin1(c.refusal))) << refusal->toStdString();
        }
    }
}

TEST(UserHome, CurrentIsHomeWhenItServesAndNothingOtherwise)
{
    TempHome scratch;
    // TempHome has pointed HOME at the scratch folder, and current returns it in cleaned form.
    EXPECT_EQ(UserHome::current(), QDir::cleanPath(scratch.path()));
    ScopedEnv env;
    for (const QString &value : {QStringLiteral("/"), QString()}) {
        env.set("HOME", value);
        QString why;
        // "/" and an empty value both give an empty home plus a non-empty reason through the
        // out-parameter.
        EXPECT_TRUE(UserHome::current(&why).isEmpty()) << value.toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
    env.unset("HOME");
    QString why;
    EXPECT_TRUE(UserHome::current(&why).isEmpty());
    // An unset HOME gives exactly this reason, whereas the values above only have to give some
    // reason.
    EXPECT_EQ(why, QStringLiteral("HOME is not set"));
}

// Each base folder: the variable when it is absolute, else under a home
// this user owns, else none (never under "/" or a folder that is not one).
TEST(UserHome, BaseFoldersFollowTheXdgVariablesOrAHomeThatServes)
{
    TempHome scratch;
    const QString me = QDir::cleanPath(scratch.path());
    struct Base
    {
        UserHome::Base base;
        const char *variable;
        const char *underHome;
    };
    const Base bases[] = {{UserHome::Base::cache, "XDG_CACHE_HOME", "/.cache"},
                          {UserHome::Base::config, "XDG_CONFIG_HOME", "/.config"},
                          {UserHome::Base::data, "XDG_DATA_HOME", "/.local/share"}};
    struct Case
    {
        std::optional<QString> variable;
        std::optional<QString> home;
        const char *expected; // "~" stands for the home; empty: none
    };
    // Worked rows: "/x//y/" is cleaned to /x/y, and an absolute variable is used even with HOME
    // unset; a relative or empty variable falls back to the home plus the base's suffix; with no
    // usable variable and HOME unset, "/", relative or missing, the result is empty.
    const Case cases[] = {
        {QStringLiteral("/x//y/"), me, "/x/y"},
        {QStringLiteral("/x"), std::nullopt, "/x"},
        {QStringLiteral("relative"), me, "~"},
        {QString(), me, "~"},
        {std::nullopt, me + QStringLiteral("/"), "~"},
        {std::nullopt, std::nullopt, ""},
        {QStringLiteral("relative"), QStringLiteral("/"), ""},
        {std::nullopt, QStringLiteral("home"), ""},
        {std::nullopt, me + QStringLiteral("/missing"), ""},
    };
    for (const Base &base : bases) {
        for (const Case &c : cases) {
            ScopedEnv env;
            // Each case sets or unsets both the base variable and HOME, so a case never inherits
            // the previous one's values.
            c.variable ? env.set(base.variable, *c.variable) : env.unset(base.variable);
            c.home ? env.set("HOME", *c.home) : env.unset("HOME");
            QString expected = QString::fromLatin1(c.expected);
            // "~" becomes the cleaned home plus the base's suffix, for example home +
            // "/.local/share" for data.
            if (expected == QLatin1String("~"))
                expected = me + QString::fromLatin1(base.underHome);
            EXPECT_EQ(UserHome::baseFolder(base.base), expected)
                << base.variable << "=" << c.variable.value_or(QStringLiteral("(unset)")).toStdString()
                << " HOME=" << c.home.value_or(QStringLiteral("(unset)")).toStdString();
        }
    }
}

} // namespace
