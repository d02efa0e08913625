#include "menu_commands.h"

#include "session/launcher_session.h"
#include "session/layout_imports.h"
#include "tiles/icon_provider.h"

#include "localization/l10n.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// The about box's description: two counts, applications then pages.
const QString kAboutDescriptionKey = QStringLiteral("全屏应用启动器：分页浏览、文件夹、搜索与布局导入。\n\n%d 个应用 · %d 页");

} // namespace

MenuCommands::MenuCommands(LauncherSession &session, const IconProvider &icons, Environment environment)
    : m_session(session), m_icons(icons), m_environment(std::move(environment))
{
}

void MenuCommands::showLauncher()
{
    emit launcherRequested();
}

void MenuCommands::showSettings()
{
    emit settingsRequested();
}

void MenuCommands::rescan()
{
    m_session.rescan();
}

void MenuCommands::quit()
{
    if (m_environment.terminate)
        m_environment.terminate();
}

void MenuCommands::importNative()
{
    if (m_session.imports().importNativeLayout() && m_session.imports().lastSummary()) {
        if (m_environment.showInformation)
            m_environment.showInformation(L(QStringLiteral("已导入系统启动器布局")),
                                          m_session.imports().lastSummary()->statusText());
        return;
    }
    // A beep is silent on most desktops and says nothing of why: the alert
    // says it in the words the settings window uses for the same failure.
    if (m_environment.showWarning)
        m_environment.showWarning(L(QStringLiteral("未找到系统启动器的布局数据库（或数据库为空）。")), QString());
}

void MenuCommands::showAbout()
{
    // The name is the same in every language. The pages are those the
    // launcher shows: the stored ones keep the places of hidden applications
    // and are paged again for the grid.
    const QString informative =
        L(kAboutDescriptionKey, int(m_session.apps().size()), int(m_session.displayPages().size()));
    if (m_environment.showInformation)
        m_environment.showInformation(QStringLiteral("Tessellon"), informative);
}

void MenuCommands::openAppFromMenu(QAction *item)
{
    if (item == nullptr)
        return;
    const QVariant represented = item->data();
    if (represented.typeId() != QMetaType::QString)
        return;
    // The application may have gone since the menu was built.
    const std::optional<AppItem> app = m_session.app(represented.toString());
    if (!app)
        return;
    emit openRequested(*app);
}

StatusMenu::Actions MenuCommands::statusMenuActions()
{
    QPointer<MenuCommands> self(this);
    auto command = [self](void (MenuCommands::*member)()) {
        return [self, member] {
            if (self)
                (self.data()->*member)();
        };
    };
    StatusMenu::Actions actions;
    actions.showLauncher = command(&MenuCommands::showLauncher);
    actions.showSettings = command(&MenuCommands::showSettings);
    actions.importNative = command(&MenuCommands::importNative);
    actions.rescan = command(&MenuCommands::rescan);
    actions.showAbout = command(&MenuCommands::showAbout);
    actions.quit = command(&MenuCommands::quit);
    return actions;
}

DockMenu::Source MenuCommands::appsSource()
{
    QPointer<MenuCommands> self(this);
    DockMenu::Source source;
    source.pinned = m_session.pinnedApps().ids();
    source.apps = m_session.apps();
    source.nameOverrides = m_session.layout().nameOverrides;
    source.app = [self](const QString &id) -> std::optional<AppItem> {
        return self ? self->m_session.app(id) : std::nullopt;
    };
    source.cachedIcon = [self](const AppItem &app) -> std::optional<QImage> {
        return self ? self->m_icons.cachedIcon(app) : std::nullopt;
    };
    return source;
}

std::unique_ptr<QMenu> MenuCommands::dockMenu()
{
    QPointer<MenuCommands> self(this);
    const DockMenu::Source source = appsSource();
    DockMenu::Actions actions;
    actions.showLauncher = [self] {
        if (self)
            self->showLauncher();
    };
    actions.showSettings = [self] {
        if (self)
            self->showSettings();
    };
    actions.openAppFromMenu = [self](QAction *item) {
        if (self)
            self->openAppFromMenu(item);
    };
    return DockMenu::build(source, actions);
}
