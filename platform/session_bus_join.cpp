#include "session_bus_join.h"

#include <QDBusConnection>

SessionBusJoin::SessionBusJoin()
    : m_worker([] {
          // Qt keeps the default session connection for the process, made
          // once whichever thread asks first; a caller that comes while it
          // is being made waits for it.
          QDBusConnection::sessionBus();
      })
{
}
