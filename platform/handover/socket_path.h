#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where the single instance's socket lives: one socket per user, state
// directory and display. The program that hands over and the launcher that
// listens must name the same file for the same start, so both take it from
// here. Strings are bytes in the file system's encoding (UTF-8).
namespace handover {

// `path` with "." and ".." resolved as far as possible, repeated separators
// collapsed and no trailing separator (QDir::cleanPath's rules): one state
// directory however it is spelled.
std::string cleanPath(std::string_view path);

// `name` under `directory`, with one separator between them.
std::string joinPath(std::string_view directory, std::string_view name);

// The server and screen that a display name means, in one spelling:
// "host:server.screen", with the host empty for the local server (none,
// "unix") and the screen 0 when none is named. A name that is not a display
// name is kept as it is.
std::string displayKey(std::string_view display);

// $TMPDIR, else /tmp.
std::string temporaryDirectory();
// The private fallback directory of user `uid`.
std::string privateDirectoryFor(unsigned uid);
// The directories the socket of user `uid` may live in, best first:
// $XDG_RUNTIME_DIR when set, then the fallback directories, which a start
// makes (private) when they are missing: privateDirectoryFor(uid), then
// "tessellon-<uid>" in the user's cache directory ($XDG_CACHE_HOME, else
// ~/.cache), which no other user can take first.
std::vector<std::string> socketDirectoriesFor(unsigned uid);
// Whether `directory` is one of the fallback directories of user `uid`.
bool isFallbackDirectory(std::string_view directory, unsigned uid);

// The socket of user `uid` for the state kept under `stateKey` (the state
// directory, or the home directory when there is none), named
// "tessellon-<uid>-<hash of the key>", in the first of
// socketDirectoriesFor(uid) that is usable: a directory of that user that
// only it can enter and that it may write to, or a fallback directory still
// to be made in a folder of that user's (or a sticky one). In the first of
// them when none is usable (the start then says why and runs alone).
std::string socketPathFor(std::string_view stateKey, unsigned uid);
// The same on the X display `display` (as DISPLAY names it): a launcher on
// another X server, or on another screen of the same server, is a launcher
// of its own.
std::string socketPathFor(std::string_view stateKey, std::string_view display, unsigned uid);

// The directory a socket file is in (absolute, cleaned).
std::string directoryOf(std::string_view socketPath);

// Whether a socket directory is one only user `uid` can enter. A symbolic
// link of that user (or of the system) counts as the directory it names,
// which is the one checked.
struct DirectoryCheck
{
    enum class Outcome
    {
        // A directory of that user, closed to everyone else.
        isPrivate,
        // The private fallback directory was missing and could not be made.
        cannotMake,
        // The directory cannot be looked at.
        cannotRead,
        // Someone else's, or open to others, or no directory.
        unsafe,
    };
    Outcome outcome = Outcome::cannotRead;
    // errno for cannotMake and cannotRead.
    int error = 0;
    // What was found (for a link, what it names; for unsafe, the link itself
    // when it is another user's).
    unsigned owner = 0;
    unsigned mode = 0;
};
// `makeWhenMissing`: make the directory (private) when it does not exist,
// never inside a folder of another user's that is not sticky (cannotMake).
DirectoryCheck checkDirectory(const std::string &directory, unsigned uid, bool makeWhenMissing);

} // namespace handover
