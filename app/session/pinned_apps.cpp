/*
 * Holds the pinned identifiers loaded from the store and writes the whole list back after each
 * toggle, before announcing it.
 */
#include "pinned_apps.h"

#include "model/layout_store.h"

PinnedApps::PinnedApps(LayoutStore &store, QObject *parent) : QObject(parent), m_store(store) {}

void PinnedApps::load()
{
    m_ids = m_store.loadPinned();
}

void PinnedApps::toggle(const QString &id)
{
    // Any identifier already present is removed in every copy; otherwise it goes to the end.
    if (m_ids.contains(id))
        m_ids.removeAll(id);
    else
        m_ids.append(id);
    m_store.savePinned(m_ids);
    emit changed();
}
