#include "app_item.h"

#include <QJsonValue>

QStringList AppItem::searchTerms() const
{
    // Every ".app" goes, not only a trailing one: "Foo.app.app" searches as "foo".
    // The last path component, as for a directory URL: "/A/Foo.app/" is "Foo.app".
    QString fileName = path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    fileName.remove(QStringLiteral(".app"), Qt::CaseSensitive);
    return {name.toLower(), bundleID.toLower(), fileName.toLower()};
}

QJsonObject AppItem::toJson() const
{
    return QJsonObject{
        {QStringLiteral("bundleID"), bundleID},
        {QStringLiteral("name"), name},
        {QStringLiteral("path"), path},
        {QStringLiteral("isSystemApp"), isSystemApp},
    };
}

std::optional<AppItem> AppItem::fromJson(const QJsonObject &object)
{
    const QJsonValue bundleID = object.value(QStringLiteral("bundleID"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue system = object.value(QStringLiteral("isSystemApp"));
    if (!bundleID.isString() || !name.isString() || !path.isString() || !system.isBool())
        return std::nullopt;
    return AppItem(bundleID.toString(), name.toString(), path.toString(), system.toBool());
}

size_t qHash(const AppItem &item, size_t seed)
{
    return qHashMulti(seed, item.bundleID, item.name, item.path, item.isSystemApp);
}

QString withoutBidiControls(const QString &text)
{
    QString out = text;
    out.removeIf([](QChar c) {
        const char16_t code = c.unicode();
        return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E)
            || (code >= 0x2066 && code <= 0x2069);
    });
    return out;
}

QString displayName(const AppItem &app, const QHash<QString, QString> &overrides)
{
    // A rename left with nothing to show once its direction marks are gone
    // counts as none: the tile would otherwise be blank.
    const auto shown = [](const QString &name) {
        QString text = withoutBidiControls(name);
        return text.trimmed().isEmpty() ? QString() : text;
    };
    if (const QString byID = shown(overrides.value(app.stableID())); !byID.isEmpty())
        return byID;
    // An application without a path must not pick up a name stored under "".
    if (!app.path.isEmpty()) {
        if (const QString byPath = shown(overrides.value(app.path)); !byPath.isEmpty())
            return byPath;
    }
    return withoutBidiControls(app.name);
}
