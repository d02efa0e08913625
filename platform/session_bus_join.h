#pragma once

#include <QByteArray>

#include <optional>
#include <thread>

// Joins the desktop's session bus on a worker, from right after the
// application object is built. The toolkit's accessibility bridge joins it
// on the main thread as the first window shows, and waits there for the bus
// daemon's answers: tens of milliseconds on a busy desktop, between the
// window and the launcher's first frame. Joined ahead while the main thread
// builds the rest, the bridge finds the connection made, or waits only for
// what is left of it.
//
// With no bus named (neither in the environment nor as the user's bus in the
// runtime directory) the bus library would try to start one, forking the
// whole process and waiting for the child: a fork copies the address space's
// page tables and leaves every page of the process to be faulted in again,
// on whichever thread next writes it. The process then goes without a
// session bus, as the desktop has none: before any other thread exists,
// noStartedBus() names one to the bus library that fails at once, the join
// fails on it (the toolkit keeps that failed connection for the process and
// never tries again), and restoreEnvironment() takes the name back, so that
// the applications opened from the launcher get the environment it got.
class SessionBusJoin
{
public:
    // At the start of the process, before any thread but the main one: when
    // no session bus is named, names the one that fails at once.
    static void noStartedBus();
    // Starts the join (after the application object).
    SessionBusJoin();
    // Waits for the join and takes back what noStartedBus() set. Called once
    // the threads that read the environment outside Qt's lock (the font
    // warm-up) are done. Also done when this object goes, which must be
    // before the application object does.
    void restoreEnvironment();
    ~SessionBusJoin();

    SessionBusJoin(const SessionBusJoin &) = delete;
    SessionBusJoin &operator=(const SessionBusJoin &) = delete;

    // The address noStartedBus() names: no transport the bus library knows.
    static QByteArray unreachableAddress();

private:
    std::jthread m_worker;
};
