#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class LayoutStore;

// The applications pinned to the status item's and the desktop entry's menus,
// in the order they were pinned, and their file ("pinned.json"). Every toggle
// is written at once and then announced.
class PinnedApps : public QObject
{
    Q_OBJECT

public:
    // `store` keeps the file (and the layout's, which this list never
    // touches) and outlives this list.
    explicit PinnedApps(LayoutStore &store, QObject *parent = nullptr);

    // Reads the file; a missing or unreadable one pins nothing (the store
    // names it in its log line).
    void load();
    const QStringList &ids() const { return m_ids; }
    // Unpins (every occurrence) or pins at the end; writes the file; emits
    // changed().
    void toggle(const QString &id);

signals:
    // After every toggle, once it is written.
    void changed();

private:
    LayoutStore &m_store;
    QStringList m_ids;
};
