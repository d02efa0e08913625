#include "dock_menu.h"

#include "localization/l10n.h"
#include "model/launcher_layout.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

QStringList DockMenu::appIDs(const QStringList &pinned, const QList<AppItem> &apps)
{
    if (!pinned.isEmpty())
        return pinned.mid(0, maxApps);
    QStringList ids;
    const QList<AppItem> sorted = LauncherLayout::sortedByName(apps);
    for (const AppItem &app : sorted) {
        if (ids.size() == maxApps)
            break;
        ids.append(app.stableID());
    }
    return ids;
}

void DockMenu::fillApps(QMenu &apps, const Source &source, const std::function<void(QAction *item)> &open)
{
    struct Item
    {
        QString id;
        QString title;
        QImage icon;
    };
    QList<Item> items;
    QStringList contents;
    // Without pins, the first by the names the tiles show.
    QList<AppItem> shown;
    if (source.pinned.isEmpty()) {
        shown.reserve(source.apps.size());
        for (AppItem app : source.apps) {
            app.name = displayName(app, source.nameOverrides);
            shown.append(std::move(app));
        }
    }
    for (const QString &id : appIDs(source.pinned, shown)) {
        const std::optional<AppItem> app = source.app ? source.app(id) : std::nullopt;
        if (!app)
            continue; // uninstalled since it was pinned: a gap, not an error
        // As the tile names it: the user's own name, without the direction
        // marks that would show the rest of the menu's line reversed. A
        // lone "&" would otherwise be read as a mnemonic marker and vanish.
        QString title = displayName(*app, source.nameOverrides);
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QImage icon;
        if (source.cachedIcon) {
            if (const std::optional<QImage> image = source.cachedIcon(*app); image && !image->isNull())
                icon = *image;
        }
        contents << id << title << (icon.isNull() ? QStringLiteral("-") : QString::number(icon.cacheKey()));
        items.append({id, title, icon});
    }
    // Kept in its place, but with nothing to choose it opens onto nothing.
    apps.menuAction()->setEnabled(!items.isEmpty());
    // A menu that stays up (the tray's) is filled again on every change of
    // the model; when nothing it shows changed, an open menu keeps its items
    // and the pointer's place among them.
    static const char *const kContents = "tessellonAppsContents";
    if (!apps.actions().isEmpty() && apps.property(kContents).toStringList() == contents)
        return;
    apps.setProperty(kContents, contents);
    apps.clear();
    for (const Item &entry : items) {
        QAction *item = apps.addAction(entry.title);
        item->setData(entry.id);
        if (!entry.icon.isNull()) {
            // A scaled copy: the cached image keeps its size for the tiles.
            item->setIcon(QIcon(QPixmap::fromImage(
                entry.icon.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
        }
        QObject::connect(item, &QAction::triggered, &apps, [item, open] {
            if (open)
                open(item);
        });
    }
}

std::unique_ptr<QMenu> DockMenu::build(const Source &source, const Actions &actions)
{
    auto menu = std::make_unique<QMenu>();
    QMenu *owner = menu.get();
    auto connect = [owner](QAction *item, std::function<void()> action) {
        QObject::connect(item, &QAction::triggered, owner, [action = std::move(action)] {
            if (action)
                action();
        });
    };
    connect(menu->addAction(L(QStringLiteral("显示 Tessellon"))), actions.showLauncher);
    connect(menu->addAction(L(QStringLiteral("设置…"))), actions.showSettings);
    menu->addSeparator();

    auto *apps = new QMenu(L(QStringLiteral("常用应用")), owner);
    fillApps(*apps, source, actions.openAppFromMenu);
    // Added last, and also when it is empty (then disabled).
    menu->addMenu(apps);
    return menu;
}
