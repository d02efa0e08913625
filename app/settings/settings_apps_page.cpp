// The Apps page of the settings window: the user's application folders, the
// layout's upkeep (import, rearrange, rescan, import from another
// launcher) and the uninstall default.
#include "settings_page.h"

#include "settings_card.h"
#include "settings_context.h"
#include "settings_host.h"
#include "settings_style.h"

#include "localization/l10n.h"
#include "model/layout_backup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Both the lookup key passed to L() and the note shown under an empty list; refresh() looks it up
// again so a change of language reaches the note.
const QString kEmptySourcesKey = QStringLiteral("默认扫描 /Applications、/System/Applications、~/Applications 等目录");

} // namespace

// The list and its note live under the holder, not under a page, so they outlive each build;
// build() moves them into its row.
AppsPage::AppsPage(SettingsContext &context, SettingControls &settings)
    : SettingsPage(context, settings),
      m_sourcesTable(new QListWidget(context.holder())),
      m_emptySourcesLabel(plainLabel(L(kEmptySourcesKey), context.holder()))
{
    m_sourcesTable->setObjectName(QStringLiteral("sourcesTable"));
    m_emptySourcesLabel->setObjectName(QStringLiteral("emptySourcesLabel"));
    m_emptySourcesLabel->setWordWrap(true);
}

QList<QWidget *> AppsPage::controls() const
{
    return {m_sourcesTable, m_emptySourcesLabel};
}

QWidget *AppsPage::build(int width)
{
    m_sourcesTable->setUniformItemSizes(true);
    m_sourcesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sourcesTable->setFont(SettingsStyle::font(13));

    m_emptySourcesLabel->setFont(SettingsStyle::font(11));
    SettingsStyle::setTextColor(m_emptySourcesLabel, SettingsStyle::secondaryLabel());

    // The room inside a row, rowInset on each side.
    const int inner = width - 2 * rowInset;
    // Buttons are packed to the left at their own widths; the stretch takes the rest of the line.
    const auto buttonLine = [](const QList<QPushButton *> &buttons) {
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        for (QPushButton *button : buttons)
            layout->addWidget(button);
        layout->addStretch(1);
        return line;
    };

    // The row stacks the list at y 8, 88 tall, and the note at y 100, 4 below it: with a one-line
    // note 22 tall, the row is 104 + 22 = 126 high.
    const int emptyNoteHeight = std::max(22, m_emptySourcesLabel->heightForWidth(inner));
    QWidget *sourcesRow = customRow(104 + emptyNoteHeight, width, [this, inner, emptyNoteHeight](QWidget *row) {
        // Reparented into the new row on every build; the note's visibility is left to
        // reloadSources().
        m_sourcesTable->setParent(row);
        m_sourcesTable->setGeometry(rowInset, 8, inner, 88);
        m_sourcesTable->show();
        m_emptySourcesLabel->setParent(row);
        m_emptySourcesLabel->setGeometry(rowInset, 100, inner, emptyNoteHeight);
    });
    QWidget *sourceButtons = buttonLine({pushButton(L(QStringLiteral("添加目录…")), [this] { addSource(); }),
                                         pushButton(L(QStringLiteral("移除所选")), [this] { removeSource(); })});
    QWidget *sourceButtonsRow = customRow(50, width, [sourceButtons, inner](QWidget *row) {
        sourceButtons->setParent(row);
        sourceButtons->setGeometry(rowInset, 9, inner, 32);
    });
    const QList<QPushButton *> maintenanceButtons{
        pushButton(L(QStringLiteral("导入系统启动器")), [this] { importNative(); }),
        pushButton(L(QStringLiteral("重新整理")), [this] { reorganize(); }),
        pushButton(L(QStringLiteral("重新扫描")), [this] { rescan(); })};
    // 10 between each pair of buttons: three buttons start from 20, to which each title's width is
    // added.
    int maintenanceWidth = 10 * int(maintenanceButtons.size() - 1);
    for (const QPushButton *button : maintenanceButtons)
        maintenanceWidth += button->sizeHint().width();
    // One line where the titles fit it, else the import on a line of its own.
    const bool oneLine = maintenanceWidth <= inner;
    QWidget *maintenance = nullptr;
    if (oneLine) {
        maintenance = buttonLine(maintenanceButtons);
    } else {
        maintenance = new QWidget;
        auto *lines = new QVBoxLayout(maintenance);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(9);
        lines->addWidget(buttonLine({maintenanceButtons.first()}));
        lines->addWidget(buttonLine(maintenanceButtons.mid(1)));
    }
    // Two lines take 32 + 9 + 32 = 73; the row adds 9 above and 9 below.
    const int maintenanceHeight = oneLine ? 32 : 73;
    QWidget *maintenanceRow = customRow(maintenanceHeight + 18, width, [maintenance, inner, maintenanceHeight](QWidget *row) {
        maintenance->setParent(row);
        maintenance->setGeometry(rowInset, 9, inner, maintenanceHeight);
    });
    QPushButton *importOther = pushButton(L(QStringLiteral("从其他启动器导入布局…")), [this] { importFromSource(); });
    QWidget *importRow = customRow(50, width, [importOther, inner](QWidget *row) {
        importOther->setParent(row);
        // 260 wide, or as wide as its title needs in a longer language.
        const int buttonWidth = std::min(inner, std::max(260, importOther->sizeHint().width()));
        importOther->setGeometry(rowInset, 9, buttonWidth, 32);
    });
    QLabel *note = hint(L(QStringLiteral(
        "卸载应用时，同时把它的偏好设置、缓存、容器等残留移到回收站；可在确认弹窗里单次改选。")));
    QWidget *uninstallNote = noteRow(note, width, 6, 32);

    // The sources card has only its own rows; the others add the table's rows for their section
    // between the rows given before and after.
    return page({sectionHeader(L(QStringLiteral("应用来源")), width),
                 new SettingsCard({sourcesRow, sourceButtonsRow}, width),
                 sectionHeader(L(QStringLiteral("布局维护")), width),
                 card({maintenanceRow, importRow}, SettingsSection::layoutMaintenance, {}, width),
                 sectionHeader(L(QStringLiteral("卸载")), width),
                 card({}, SettingsSection::uninstall, {uninstallNote}, width)});
}

void AppsPage::refresh()
{
    m_emptySourcesLabel->setText(L(kEmptySourcesKey));
    reloadSources();
}

void AppsPage::importNative()
{
    SettingsHost &host = m_context.host();
    // A summary is read only when the import reported success; a failure gives the not-found
    // message even if an older summary exists.
    const std::optional<ImportSummary> summary = host.importNativeLayout() ? host.lastImportSummary() : std::nullopt;
    if (summary)
        m_context.setStatus(L(QStringLiteral("已从系统启动器导入：%@。"), summary->statusText()));
    else
        m_context.setStatus(L(QStringLiteral("未找到系统启动器的布局数据库（或数据库为空）。")));
}

void AppsPage::importFromSource()
{
    SettingsHost &host = m_context.host();
    const QList<LayoutSourceRecord> records = host.availableLayoutSources();
    if (records.isEmpty()) {
        m_context.setStatus(L(QStringLiteral("未在本机发现其他启动器的布局数据。")));
        return;
    }
    QStringList labels;
    for (const LayoutSourceRecord &record : records)
        labels.append(record.label());
    const auto &choose = m_context.environment().chooseLayoutSource;
    // With no chooser in the environment, or a cancel, or an index out of range, nothing is
    // imported and nothing is reported.
    const std::optional<int> chosen = choose ? choose(m_context.window(), labels) : std::nullopt;
    if (!chosen || *chosen < 0 || *chosen >= records.size())
        return;
    const LayoutSourceRecord &record = records.at(*chosen);
    const std::optional<ImportSummary> summary = host.importLayout(record) ? host.lastImportSummary() : std::nullopt;
    if (summary)
        m_context.setStatus(L(QStringLiteral("已从 %@ 导入：%@"), record.source.label(), summary->statusText()));
    else
        m_context.setStatus(L(QStringLiteral("「%@」没有可导入的布局。"), record.source.label()));
}

void AppsPage::reorganize()
{
    // Rearranging by name discards the user's order; the previous layout
    // stays beside the new one.
    LayoutBackup::keep(m_context.host().layoutFilePath());
    m_context.host().reorganize();
    m_context.setStatus(L(QStringLiteral("已按名称重新整理布局。")));
}

void AppsPage::rescan()
{
    m_context.host().rescan();
    // The count is read after the rescan, so it reports the new total.
    m_context.setStatus(L(QStringLiteral("已重新扫描，共 %d 个应用。"), m_context.host().appCount()));
}

void AppsPage::addSource()
{
    const auto &choose = m_context.environment().chooseFolder;
    const std::optional<QString> folder = choose ? choose(m_context.window()) : std::nullopt;
    // A cancelled or empty choice changes nothing.
    if (!folder || folder->isEmpty())
        return;
    // A folder already listed is reported rather than added again.
    if (m_context.host().customSources().contains(*folder)) {
        m_context.setStatus(L(QStringLiteral("已在列表中：%@"), *folder));
        return;
    }
    m_context.host().addSource(*folder);
    reloadSources();
    m_context.setStatus(L(QStringLiteral("已添加：%@"), *folder));
}

void AppsPage::removeSource()
{
    const QStringList sources = m_context.host().customSources();
    const int row = m_sourcesTable->currentRow();
    // The list's rows follow customSources() in order, as reloadSources() fills them; a current
    // row with no selection removes nothing.
    if (row < 0 || row >= sources.size() || m_sourcesTable->selectedItems().isEmpty())
        return;
    m_context.host().removeSource(sources.at(row));
    reloadSources();
    m_context.setStatus(L(QStringLiteral("已移除所选来源。")));
}

void AppsPage::reloadSources()
{
    // Blocked so that clearing and refilling emit no selection signals.
    const QSignalBlocker quiet(m_sourcesTable);
    m_sourcesTable->clear();
    const QStringList sources = m_context.host().customSources();
    // The note stands for an empty list: it follows the list as a folder is
    // added or removed, not only when the window shows again.
    m_emptySourcesLabel->setVisible(sources.isEmpty());
    for (const QString &path : sources) {
        auto *item = new QListWidgetItem(path, m_sourcesTable);
        // With uniform item sizes, every row is 22 high; the width comes from the list.
        item->setSizeHint(QSize(0, 22));
        // A path wider than the list can still be read in full.
        item->setToolTip(path);
    }
}
