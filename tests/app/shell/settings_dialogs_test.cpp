#include "shell/settings_dialogs.h"

#include "localization/l10n.h"

#include "language_resources.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct FolderPanelCase
{
    AppLanguage language;
    const char *title;
    const char *accept;
    const char *folderType;
};

void PrintTo(const FolderPanelCase &row, std::ostream *out)
{
    *out << row.language.rawValue().toStdString();
}

class FolderPanelTest : public ::testing::TestWithParam<FolderPanelCase>
{
protected:
    void TearDown() override { L10n::setForTesting(AppLanguage::zhHans); }
};

// The folder chooser is titled in the interface language, not with Qt's
// English "Find Directory", and its buttons follow.
TEST_P(FolderPanelTest, SpeaksTheInterfaceLanguage)
{
    L10n::setForTesting(GetParam().language);
    QFileDialog panel;
    SettingsDialogs::prepareFolderPanel(panel);
    EXPECT_EQ(panel.windowTitle(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(panel.labelText(QFileDialog::Accept), QString::fromUtf8(GetParam().accept));
    EXPECT_EQ(panel.labelText(QFileDialog::Reject), L(QStringLiteral("取消")));
    EXPECT_EQ(panel.fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(panel.testOption(QFileDialog::ShowDirsOnly));
}

// A chooser as the settings window shows it, in the interface language,
// listing a scratch folder that holds one folder, its entries loaded.
struct ShownPanel
{
    // The language and Qt's translations come before the chooser, whose own
    // words are read when it is made.
    explicit ShownPanel(AppLanguage language)
        : resources((L10n::setForTesting(language), std::make_unique<LanguageResources>()))
    {
        if (!folder.isValid() || !QDir(folder.path()).mkpath(QStringLiteral("Applications")))
            return;
        panel.setOption(QFileDialog::DontUseNativeDialog, true);
        SettingsDialogs::prepareFolderPanel(panel);
        files = panel.findChild<QFileSystemModel *>();
        if (!files)
            return;
        QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
        shown = QFileInfo(folder.path()).canonicalFilePath();
        const auto shownLoaded = [&] {
            for (const QList<QVariant> &arguments : std::as_const(loaded)) {
                if (QFileInfo(arguments.value(0).toString()).canonicalFilePath() == shown)
                    return true;
            }
            return false;
        };
        panel.setDirectory(shown);
        // Narrower than Qt makes it, as a small screen or the user may: the
        // last column no longer gets the row's spare room.
        panel.resize(560, 400);
        panel.show();
        while (!shownLoaded()) {
            if (!loaded.wait(10000))
                return;
        }
        QCoreApplication::processEvents();
        details = panel.findChild<QTreeView *>(QStringLiteral("treeView"));
    }

    bool ready() const { return details != nullptr; }

    // What the list shows in `column` for the folder "Applications".
    QString shownText(int column) const
    {
        const QModelIndex source = files->index(shown + QStringLiteral("/Applications"), column);
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(details->model());
        return (proxy ? proxy->mapFromSource(source) : source).data().toString();
    }

    std::unique_ptr<LanguageResources> resources;
    QTemporaryDir folder;
    QFileDialog panel;
    QFileSystemModel *files = nullptr;
    QTreeView *details = nullptr;
    QString shown;
};

// The type and the date of a folder are shown whole, whatever the
// language's words for them; the name takes the rest of the row.
TEST_P(FolderPanelTest, ShowsEachFoldersTypeAndDateWhole)
{
    const ShownPanel shown(GetParam().language);
    ASSERT_TRUE(shown.ready()) << "the folder's entries never came";
    const QFontMetrics metrics(shown.details->font());
    for (const int column : {2, 3}) {
        const QString text = shown.shownText(column);
        ASSERT_FALSE(text.isEmpty()) << column;
        // The style's margin on either side of an item's text.
        const int margins =
            2 * (shown.details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, shown.details) + 1);
        EXPECT_GE(shown.details->header()->sectionSize(column), metrics.horizontalAdvance(text) + margins)
            << "\"" << text.toStdString() << "\" in column " << column;
    }
    EXPECT_TRUE(shown.details->header()->isSectionHidden(1)) << "a folder has no size";
}

// A folder's type and date read in the interface language, as the rest of
// the chooser does: Qt's own word for a folder is missing from its
// translations for most languages, and its dates follow the process's locale.
TEST_P(FolderPanelTest, NamesAFoldersTypeAndDateInTheInterfaceLanguage)
{
    const ShownPanel shown(GetParam().language);
    ASSERT_TRUE(shown.ready()) << "the folder's entries never came";
    EXPECT_EQ(shown.shownText(2), QString::fromUtf8(GetParam().folderType));
    const QDateTime modified = QFileInfo(shown.shown + QStringLiteral("/Applications")).lastModified();
    const QLocale readers = LanguageResources::locale(GetParam().language);
    EXPECT_EQ(shown.shownText(3), readers.toString(modified, QLocale::ShortFormat));
}

// Each place beside the list ("Computer" and the home folder) is shown whole:
// the column is as wide as the longest place's name in the language.
TEST_P(FolderPanelTest, ShowsEachPlaceWhole)
{
    const ShownPanel shown(GetParam().language);
    ASSERT_TRUE(shown.ready()) << "the folder's entries never came";
    const auto *places = shown.panel.findChild<QListView *>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr);
    const QFontMetrics metrics(places->font());
    ASSERT_GT(places->model()->rowCount(), 0);
    for (int row = 0; row < places->model()->rowCount(); ++row) {
        const QString name = places->model()->index(row, 0).data().toString();
        EXPECT_GE(places->viewport()->width(), places->iconSize().width() + metrics.horizontalAdvance(name))
            << "\"" << name.toStdString() << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FolderPanelTest,
    ::testing::Values(FolderPanelCase{AppLanguage::zhHans, "选择要扫描的目录", "选择", "文件夹"},
                      FolderPanelCase{AppLanguage::en, "Choose a folder to scan", "Choose", "Folder"},
                      FolderPanelCase{AppLanguage::fr, "Choisir un dossier à analyser", "Choisir", "Dossier"},
                      FolderPanelCase{AppLanguage::de, "Zu durchsuchenden Ordner wählen", "Auswählen", "Ordner"},
                      FolderPanelCase{AppLanguage::ja, "スキャンするフォルダーを選択", "選択", "フォルダー"},
                      FolderPanelCase{AppLanguage::ru, "Выбор папки для сканирования", "Выбрать", "Папка"},
                      FolderPanelCase{AppLanguage::es, "Elegir una carpeta para analizar", "Elegir", "Carpeta"}),
    [](const ::testing::TestParamInfo<FolderPanelCase> &info) {
        QString name = info.param.language.rawValue();
        name.remove(QLatin1Char('-'));
        return name.toStdString();
    });

} // namespace
