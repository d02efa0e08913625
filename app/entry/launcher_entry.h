#pragma once

// The one door between the `tessellon` program and the launcher's module.
//
// The program links QtCore alone, so that a second start hands over to the
// running launcher without the loader first mapping the toolkit, D-Bus and X
// for it; only a start that becomes the launcher loads the module, which
// holds everything else. The two images each keep their own private copy of
// the few parts they share (the options, the single instance, the log), so
// only plain C data passes through this door, never an object of either.

// The module's entry, looked up by this name.
#define TESSELLON_LAUNCHER_MAIN "tessellon_launcher_main"

// What the program found out before it loaded the module.
struct TessellonLauncherStart
{
    // The X display this start is for: "-display", else $DISPLAY (in the
    // local 8-bit encoding; empty for none).
    const char *display;
    // The single instance's socket file (in the file system's encoding).
    const char *socketPath;
    // Its listening socket when this start became the running launcher,
    // with the identity of the file it is bound to; -1 when the launcher
    // runs alone.
    int listeningSocket;
    unsigned long long socketDevice;
    unsigned long long socketInode;
};

#ifdef __cplusplus
extern "C" {
#endif
// Runs the launcher to its end and returns the process's exit status. The
// module takes over the listening socket, and removes its file at the end.
int tessellon_launcher_main(int argc, char **argv, const struct TessellonLauncherStart *start);
#ifdef __cplusplus
}
#endif
