#pragma once

#include <thread>

// Joins the desktop's session bus on a worker, from right after the
// application object is built. The toolkit's accessibility bridge joins it
// on the main thread as the first window shows, and waits there for the bus
// daemon's answers (with no bus named, for a try at starting one, which
// forks the process): tens of milliseconds on a busy desktop, between the
// window and the launcher's first frame. Joined ahead while the main thread
// builds the rest, the bridge finds the connection made, or waits only for
// what is left of it. Only a bus that is named is joined ahead (see the
// source). The worker is joined when this object goes, which must be before
// the application object does.
class SessionBusJoin
{
public:
    SessionBusJoin();

    SessionBusJoin(const SessionBusJoin &) = delete;
    SessionBusJoin &operator=(const SessionBusJoin &) = delete;

private:
    std::jthread m_worker;
};
