#include "shell/settings_dialogs.h"

#include "localization/l10n.h"

#include "language_resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

struct FolderPanelCase
{
    AppLanguage language;
    const char *title;
    const char *accept;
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

// The type and the date of a folder are shown whole, whatever the
// language's words for them; the name takes the rest of the row.
TEST_P(FolderPanelTest, ShowsEachFoldersTypeAndDateWhole)
{
    L10n::setForTesting(GetParam().language);
    const LanguageResources resources;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Applications")));
    QFileDialog panel;
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    SettingsDialogs::prepareFolderPanel(panel);
    auto *model = panel.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    const QString shown = QFileInfo(folder.path()).canonicalFilePath();
    const auto shownLoaded = [&loaded, &shown] {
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
    while (!shownLoaded())
        ASSERT_TRUE(loaded.wait(10000)) << "the folder's entries never came";
    QCoreApplication::processEvents();
    auto *details = panel.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    const QFontMetrics metrics(details->font());
    for (const int column : {2, 3}) {
        const QString text = model->index(shown + QStringLiteral("/Applications"), column).data().toString();
        ASSERT_FALSE(text.isEmpty()) << column;
        // The style's margin on either side of an item's text.
        const int margins = 2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
        EXPECT_GE(details->header()->sectionSize(column), metrics.horizontalAdvance(text) + margins)
            << "\"" << text.toStdString() << "\" in column " << column;
    }
    EXPECT_TRUE(details->header()->isSectionHidden(1)) << "a folder has no size";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FolderPanelTest,
    ::testing::Values(FolderPanelCase{AppLanguage::zhHans, "选择要扫描的目录", "选择"},
                      FolderPanelCase{AppLanguage::en, "Choose a folder to scan", "Choose"},
                      FolderPanelCase{AppLanguage::fr, "Choisir un dossier à analyser", "Choisir"},
                      FolderPanelCase{AppLanguage::de, "Zu durchsuchenden Ordner wählen", "Auswählen"},
                      FolderPanelCase{AppLanguage::ja, "スキャンするフォルダを選択", "選択"},
                      FolderPanelCase{AppLanguage::ru, "Выбор папки для сканирования", "Выбрать"},
                      FolderPanelCase{AppLanguage::es, "Elegir una carpeta para analizar", "Elegir"}),
    [](const ::testing::TestParamInfo<FolderPanelCase> &info) {
        QString name = info.param.language.rawValue();
        name.remove(QLatin1Char('-'));
        return name.toStdString();
    });

} // namespace
