#include "options/launch_options.h"

#include "localization/app_language.h"
#include "localization/l10n.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

// The installed desktop entry: docks, panels and application menus show its
// actions, the menu a Dock would show (show the launcher, its settings) in the
// catalog's languages. Each action starts tessellon again, and that second
// start hands its option over to the running launcher.

namespace {

using Groups = QHash<QString, QHash<QString, QString>>;

// The groups of a desktop entry file, each a map of its keys.
Groups readDesktopEntry(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    Groups groups;
    QString group;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            EXPECT_FALSE(groups.contains(group)) << "group twice: " << group.toStdString();
            groups[group];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        EXPECT_GT(equals, 0) << line.toStdString();
        EXPECT_FALSE(group.isEmpty()) << "key outside a group: " << line.toStdString();
        const QString key = line.left(equals).trimmed();
        EXPECT_FALSE(groups[group].contains(key)) << "key twice: " << key.toStdString();
        groups[group].insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

// The desktop entry's locale for each interface language; English is also
// the text without a locale, for every other one.
QString localeOf(AppLanguage language)
{
    switch (AppLanguage::Value(language)) {
    case AppLanguage::zhHans:
        return QStringLiteral("zh_CN");
    case AppLanguage::en:
        return QString();
    default:
        return language.rawValue();
    }
}

const QString kEntry = QStringLiteral(TESSELLON_DATA_DIR "/tessellon.desktop");

TEST(DesktopEntry, LaunchesTessellonWithItsIcon)
{
    const Groups groups = readDesktopEntry(kEntry);
    const QHash<QString, QString> main = groups.value(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(main.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(main.value(QStringLiteral("Name")), QStringLiteral("Tessellon"));
    EXPECT_EQ(main.value(QStringLiteral("Exec")), QStringLiteral("tessellon"));
    EXPECT_EQ(main.value(QStringLiteral("Icon")), QStringLiteral("tessellon"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(TESSELLON_DATA_DIR "/tessellon.svg")));
    EXPECT_EQ(main.value(QStringLiteral("Actions")), QStringLiteral("show;settings;"));
}

struct ActionRow
{
    const char *action;
    const char *key; // the catalog's key of the menu item's title
    const char *option;
};

class DesktopEntryAction : public ::testing::TestWithParam<ActionRow>
{
};

TEST_P(DesktopEntryAction, IsTheDockMenuItemInEveryLanguageAndReachesTheRunningLauncher)
{
    const ActionRow &row = GetParam();
    const Groups groups = readDesktopEntry(kEntry);
    const QString group = QStringLiteral("Desktop Action ") + QString::fromUtf8(row.action);
    ASSERT_TRUE(groups.contains(group)) << group.toStdString();
    const QHash<QString, QString> action = groups.value(group);

    const QString key = QString::fromUtf8(row.key);
    QStringList locales{QStringLiteral("Exec"), QStringLiteral("Name")};
    for (const AppLanguage &language : AppLanguage::allCases()) {
        if (language == AppLanguage::system)
            continue;
        const QString locale = localeOf(language);
        const QString name = locale.isEmpty() ? QStringLiteral("Name") : QStringLiteral("Name[%1]").arg(locale);
        if (!locale.isEmpty())
            locales.append(name);
        EXPECT_EQ(action.value(name), L10n::templateFor(key, language)) << name.toStdString();
    }
    QStringList keys = action.keys();
    keys.sort();
    locales.sort();
    EXPECT_EQ(keys, locales) << "one title per interface language, nothing else";

    const QStringList exec = action.value(QStringLiteral("Exec")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(exec, (QStringList{QStringLiteral("tessellon"), QString::fromUtf8(row.option)}));
    EXPECT_TRUE(LaunchOptions::notHandedOver(exec).isEmpty()) << "the running launcher carries it out";
    EXPECT_TRUE(LaunchOptions::forHandOver(exec, QStringLiteral("/")).contains(QString::fromUtf8(row.option)));
}

INSTANTIATE_TEST_SUITE_P(DockMenu, DesktopEntryAction,
                         ::testing::Values(ActionRow{"show", "显示 Tessellon", "--show"},
                                           ActionRow{"settings", "设置…", "--settings"}),
                         [](const ::testing::TestParamInfo<ActionRow> &info) {
                             return std::string(info.param.action);
                         });

// What an application menu writes beside or under the name, the kind of
// program and what it does, reads in each interface language too, not in
// English only.
class DesktopEntryDescription : public ::testing::TestWithParam<const char *>
{
};

TEST_P(DesktopEntryDescription, IsGivenInEveryInterfaceLanguage)
{
    const QHash<QString, QString> main = readDesktopEntry(kEntry).value(QStringLiteral("Desktop Entry"));
    const QString key = QString::fromUtf8(GetParam());
    const QString english = main.value(key);
    ASSERT_FALSE(english.isEmpty()) << key.toStdString();
    for (const AppLanguage &language : AppLanguage::allCases()) {
        const QString locale = localeOf(language);
        if (language == AppLanguage::system || locale.isEmpty())
            continue;
        const QString localized = main.value(QStringLiteral("%1[%2]").arg(key, locale));
        EXPECT_FALSE(localized.isEmpty() || localized == english)
            << key.toStdString() << "[" << locale.toStdString() << "]";
    }
}

INSTANTIATE_TEST_SUITE_P(MenuTexts, DesktopEntryDescription, ::testing::Values("GenericName", "Comment"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
