#include "shell/settings_dialogs.h"

#include "settings/popup_button.h"
#include "modal/alert_box.h"
#include "modal/modal_step_aside.h"
#include "shell/app_alert.h"

#include "localization/l10n.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QTreeView>

namespace {

// Qt's list of folders writes a folder's type from its own translations,
// which lack the word in several languages, and its date in the process's
// locale rather than the interface language: both are written here in the
// interface language, as the rest of the chooser is.
class FolderListInLanguage final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case typeColumn:
            if (files->isDir(source))
                return L(QStringLiteral("文件夹"));
            break;
        case dateColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

    static constexpr int typeColumn = 2;
    static constexpr int dateColumn = 3;
};

} // namespace

void SettingsDialogs::prepareFolderPanel(QFileDialog &panel)
{
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setWindowTitle(L(QStringLiteral("选择要扫描的目录")));
    panel.setLabelText(QFileDialog::Accept, L(QStringLiteral("选择")));
    panel.setLabelText(QFileDialog::Reject, L(QStringLiteral("取消")));
    panel.setLabelText(QFileDialog::LookIn, L(QStringLiteral("位置：")));
    panel.setLabelText(QFileDialog::FileName, L(QStringLiteral("目录：")));
    // Before the columns are sized: a new model gives the list new columns.
    panel.setProxyModel(new FolderListInLanguage(&panel));
    // Qt's list of folders sizes its columns for short English words: the
    // type and the date of a folder take the room their texts need, in any
    // language, and the name the rest. A folder has no size to show.
    if (auto *details = panel.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionHidden(1, true);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    }
    // The places beside the list ("Computer", the home folder) are sized for
    // English; a longer word ("Ordinateur", "コンピューター") would be cut.
    if (auto *places = panel.findChild<QListView *>(QStringLiteral("sidebar"))) {
        places->ensurePolished();
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth() + 2 * places->spacing());
    }
}

std::optional<QString> SettingsDialogs::chooseFolder(ModalStepAside &stepAside, QWidget *window)
{
    return stepAside.lowering(window, [window]() -> std::optional<QString> {
        QFileDialog panel(window);
        prepareFolderPanel(panel);
        if (panel.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = panel.selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return std::nullopt;
        return chosen.first();
    });
}

std::optional<int> SettingsDialogs::chooseLayoutSource(ModalStepAside &stepAside, QWidget *window,
                                                       const QStringList &labels)
{
    AlertBox alert(window);
    alert.setAlertStyle(AlertBox::Style::informational);
    alert.setMessageText(L(QStringLiteral("选择布局来源")));
    alert.setInformativeText(L(QStringLiteral(
        "只读解析分页、分组与应用顺序；先探测 sqlite_master / PRAGMA table_info，再按语义列映射。支持系统 "
        "Launchpad、BuhoLaunchpad、LaunchNext、AppGrid、Launchie、LaunchMe。")));
    auto *choice = new PopupButton;
    choice->setItems(labels);
    choice->setCurrentIndex(0);
    choice->setFixedSize(340, 26);
    alert.setAccessoryView(choice);
    alert.addButton(L(QStringLiteral("导入")));
    alert.addButton(L(QStringLiteral("取消")));
    const int response = stepAside.lowering(window, [&alert] { return AppAlert::run(alert); });
    if (response != AlertBox::firstButtonReturn)
        return std::nullopt;
    return choice->currentIndex();
}
