#pragma once

#include <functional>

// Gives a test binary the same locale on every machine; the test mains call it
// before the application object reads the environment.
void fixTestEnvironment();

// Every case of a binary runs in one process, in any order (CTest runs a
// binary whole; --gtest_shuffle mixes it): before each case the process-wide
// state is put back as the binary started with it, so that no case sees
// what another left behind: the environment variables, the current
// directory, the interface language and objects whose deletion was
// deferred. `more` resets what only some mains have (a GUI main: Qt's pixmap
// cache). Call after InitGoogleTest.
void keepEachCaseInACleanProcessState(std::function<void()> more = {});
