#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// The entries of the launcher grid picked by the pointer or the context menu,
// by id: ids outlive a rebuild, indices do not. Every change goes through
// this one owner, and `changed` tells whoever shows the selection (the tiles'
// highlight) once per real change; a write that leaves the set as it was
// tells nobody, so a listener never redraws for nothing.
class GridSelection : public QObject
{
    Q_OBJECT

public:
    explicit GridSelection(QObject *parent = nullptr);

    const QSet<QString> &ids() const { return m_ids; }
    bool contains(const QString &id) const { return m_ids.contains(id); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    qsizetype size() const { return m_ids.size(); }

    // Replaces the selection with `ids`.
    void set(const QSet<QString> &ids);
    // Adds `id` when it is not selected, removes it when it is.
    void toggle(const QString &id);
    void clear();
    // Keeps only the ids in `present`: an entry that left the layout
    // (uninstalled, merged into a folder) must not be selected again when
    // it comes back.
    void keepOnly(const QSet<QString> &present);

signals:
    void changed();

private:
    QSet<QString> m_ids;
};
