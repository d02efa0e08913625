#pragma once

// The one door between the `tessellon` program and the launcher's module.
//
// The program links no Qt, so that a second start hands over to the running
// launcher with little more than the C++ library mapped; any start it does
// not hand over (the first, one that met another user's listener or anything
// else it is unsure of) loads the module, which holds everything else and
// starts over from the command line. Only the command line passes through
// this door.

// The module's entry, looked up by this name.
#define TESSELLON_LAUNCHER_MAIN "tessellon_launcher_main"

#ifdef __cplusplus
extern "C" {
#endif
// Runs the start to its end, as the whole program would: prints the help,
// hands over to a running launcher or becomes the launcher (or runs alone).
// Returns the process's exit status.
int tessellon_launcher_main(int argc, char **argv);
#ifdef __cplusplus
}
#endif
