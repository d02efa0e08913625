#include "socket_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace handover {

namespace {

// FNV-1a, 64 bits: the key only has to spread state directories over names,
// it guards nothing (the directory's privacy does).
std::uint64_t keyHash(std::string_view key)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char byte : key) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string hex(std::uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[size_t(i)] = digits[value & 0xf];
    return text;
}

// Whole unsigned decimal digits within 32 bits, nothing else.
bool readNumber(std::string_view text, unsigned &number)
{
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + unsigned(c - '0');
    }
    if (value > 0xffffffffull)
        return false;
    number = unsigned(value);
    return true;
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Whether user `uid` may make a folder in `parent`: one of that user's, or a
// sticky one such as /tmp, where no one else can move what is made there. A
// folder made inside another user's (the superuser started with a user's
// HOME or XDG_CACHE_HOME) would be theirs to rename and swap for a link.
bool mayMakeIn(const std::string &parent, unsigned uid)
{
    struct stat status;
    return ::stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
           && (status.st_uid == uid || (status.st_mode & S_ISVTX) != 0) && ::access(parent.c_str(), W_OK | X_OK) == 0;
}

} // namespace

std::string joinPath(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string cleanPath(std::string_view path)
{
    if (path.empty())
        return {};
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // Qt keeps a ".." it cannot resolve, above the root too.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string cleaned = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            cleaned += '/';
        cleaned += parts[i];
    }
    if (cleaned.empty())
        return ".";
    return cleaned;
}

std::string displayKey(std::string_view display)
{
    // [protocol/]host:server[.screen]; the last colon ends the host (an IPv6
    // address holds colons of its own).
    const size_t colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return std::string(display);
    std::string_view host = display.substr(0, colon);
    if (const size_t slash = host.find('/'); slash != std::string_view::npos)
        host = host.substr(slash + 1);
    if (host == "unix")
        host = {};
    const std::string_view rest = display.substr(colon + 1);
    const size_t dot = rest.find('.');
    unsigned server = 0;
    unsigned screen = 0;
    if (!readNumber(rest.substr(0, dot), server) ||
        (dot != std::string_view::npos && !readNumber(rest.substr(dot + 1), screen)))
        return std::string(display);
    return std::string(host) + ':' + std::to_string(server) + '.' + std::to_string(screen);
}

std::string temporaryDirectory()
{
    const std::string fromEnvironment = environment("TMPDIR");
    return cleanPath(fromEnvironment.empty() ? std::string_view("/tmp") : std::string_view(fromEnvironment));
}

std::string privateDirectoryFor(unsigned uid)
{
    return joinPath(temporaryDirectory(), "tessellon-" + std::to_string(uid));
}

std::vector<std::string> socketDirectoriesFor(unsigned uid)
{
    std::vector<std::string> directories;
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime.empty())
        directories.push_back(cleanPath(runtime));
    directories.push_back(privateDirectoryFor(uid));
    // Relative cache directories are invalid (XDG); a home that is unset or
    // "/" is no user's own.
    std::string cache = environment("XDG_CACHE_HOME");
    if (cache.empty() || cache.front() != '/') {
        const std::string home = cleanPath(environment("HOME"));
        cache = home.size() > 1 && home.front() == '/' ? joinPath(home, ".cache") : std::string();
    }
    if (!cache.empty())
        directories.push_back(joinPath(cleanPath(cache), "tessellon-" + std::to_string(uid)));
    return directories;
}

bool isFallbackDirectory(std::string_view directory, unsigned uid)
{
    const std::vector<std::string> directories = socketDirectoriesFor(uid);
    const bool hasRuntime = !environment("XDG_RUNTIME_DIR").empty();
    return std::find(directories.begin() + (hasRuntime ? 1 : 0), directories.end(), cleanPath(directory)) !=
           directories.end();
}

std::string socketPathFor(std::string_view stateKey, unsigned uid)
{
    const std::string name = "tessellon-" + std::to_string(uid) + '-' + hex(keyHash(cleanPath(stateKey)));
    // The shared temporary directory is open to every user, and a name there
    // can be predicted and taken first: the fallbacks are directories of our
    // own, and one taken by someone else passes to the next.
    const std::vector<std::string> directories = socketDirectoriesFor(uid);
    for (const std::string &directory : directories) {
        const std::string path = joinPath(directory, name);
        // A path a socket address cannot hold is no place for the socket.
        if (path.size() >= sizeof(sockaddr_un::sun_path))
            continue;
        const DirectoryCheck check = checkDirectory(directory, uid, /*makeWhenMissing=*/false);
        // Our own to write in: a socket is bound there, and its lock made.
        if (check.outcome == DirectoryCheck::Outcome::isPrivate && (check.mode & S_IRWXU) == S_IRWXU)
            return path;
        if (check.outcome == DirectoryCheck::Outcome::cannotRead && check.error == ENOENT
            && isFallbackDirectory(directory, uid) && mayMakeIn(directoryOf(directory), uid))
            return path;
    }
    return joinPath(directories.front(), name);
}

std::string socketPathFor(std::string_view stateKey, std::string_view display, unsigned uid)
{
    // The display joins the state directory in the key, after a character
    // that no path holds.
    std::string key = cleanPath(stateKey);
    key += '\0';
    key += displayKey(display);
    return socketPathFor(key, uid);
}

std::string directoryOf(std::string_view socketPath)
{
    std::string path(socketPath);
    if (path.empty() || path.front() != '/') {
        std::vector<char> here(4096);
        if (::getcwd(here.data(), here.size()))
            path = joinPath(here.data(), path);
    }
    const size_t slash = path.rfind('/');
    return cleanPath(slash == std::string::npos || slash == 0 ? std::string_view("/")
                                                             : std::string_view(path).substr(0, slash));
}

DirectoryCheck checkDirectory(const std::string &directory, unsigned uid, bool makeWhenMissing)
{
    DirectoryCheck check;
    struct stat status;
    if (makeWhenMissing && ::lstat(directory.c_str(), &status) != 0 && errno == ENOENT
        && !mayMakeIn(directoryOf(directory), uid)) {
        check.outcome = DirectoryCheck::Outcome::cannotMake;
        check.error = EACCES;
        return check;
    }
    if (makeWhenMissing && ::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        check.outcome = DirectoryCheck::Outcome::cannotMake;
        check.error = errno;
        return check;
    }
    if (::lstat(directory.c_str(), &status) != 0) {
        check.outcome = DirectoryCheck::Outcome::cannotRead;
        check.error = errno;
        return check;
    }
    // A link of the user's own (or the system's) is the user's choice of
    // directory: the one it names is checked. Anyone else's link could be
    // pointed elsewhere between the check and the use.
    if (S_ISLNK(status.st_mode) && (status.st_uid == uid || status.st_uid == 0)) {
        if (::stat(directory.c_str(), &status) != 0) {
            check.outcome = DirectoryCheck::Outcome::cannotRead;
            check.error = errno;
            return check;
        }
    }
    check.owner = unsigned(status.st_uid);
    check.mode = unsigned(status.st_mode & 07777);
    check.outcome = (S_ISDIR(status.st_mode) && status.st_uid == uid && (status.st_mode & 0077) == 0)
                        ? DirectoryCheck::Outcome::isPrivate
                        : DirectoryCheck::Outcome::unsafe;
    return check;
}

} // namespace handover
