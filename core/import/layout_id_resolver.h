#pragma once

#include "model/app_item.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Maps how another launcher names an application (bundle identifier, bundle
// path, bundle file name or display name) to the stableID of an installed
// application, so that an imported layout refers to the same applications as
// our own.
class LayoutIDResolver
{
public:
    LayoutIDResolver() = delete;

    // The first matching application's stableID (apps searched in order); the
    // trimmed input when nothing matches; "" for blank input.
    static QString resolve(const QString &identifier, const QList<AppItem> &apps);

    // The applications looked up by every name resolve() matches them by,
    // made once for all the identifiers of an import: each then costs a few
    // look-ups, not a pass over every application, however many rows a
    // store holds.
    class Index
    {
    public:
        explicit Index(const QList<AppItem> &apps);
        // What resolve() gives for `identifier` and the applications indexed.
        QString resolve(const QString &identifier) const;

    private:
        QList<AppItem> m_apps;
        QSet<QString> m_stableIDs;
        // The first application (its place in the list) by path, by exact last
        // path component, and by name and last path component compared as
        // QString::compare() does without case.
        QHash<QString, qsizetype> m_byPath;
        QHash<QString, qsizetype> m_byComponent;
        QHash<QString, qsizetype> m_byFoldedName;
        QHash<QString, qsizetype> m_byFoldedComponent;
    };

    // The last path component, a trailing slash ignored ("/" stays "/").
    static QString lastPathComponent(const QString &path);
    // The last path component without a final ".app" (case-sensitive).
    static QString baseName(const QString &path);
};
