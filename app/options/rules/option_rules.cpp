/*
 * Holds the byte-level command-line rules shared with LaunchOptions. These cover the known options
 * and their usage lines, help detection, value lookup, which options a later start hands to a
 * running launcher, and the key and socket that find that launcher. Arguments are byte-string
 * vectors whose first element is the executable. socketPath() chains withoutToolkitOptions(),
 * instanceKey() and displayName() into handover::socketPathFor(), so two starts meet only when the
 * state folder (after links), the display and the user id agree. notHandedOver() feeds both
 * notAppliedNotice() and handedOverStatus().
 */
#include "option_rules.h"

#include "handover/socket_path.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace option_rules {

namespace {

// Every option the launcher reads, with the kind of its value and its line of
// the usage text.
constexpr KnownOption kKnownOptions[] = {
    {"--help", Kind::flag, "", "print these options and exit, starting nothing"},
    {"--show", Kind::flag, "", "show the launcher (at start it shows anyway, except with --dump-windows)"},
    {"--settings", Kind::flag, "", "open the settings window"},
    {"--settings-tab", Kind::integer, "N", "with --settings: select the settings window's tab N (0 is the first)"},
    {"--page", Kind::integer, "N", "start on page N (0 is the first)"},
    {"--search", Kind::text, "TEXT", "start with TEXT in the search field"},
    {"--scroll", Kind::flag, "", "scroll the grid instead of paging it, for this run"},
    {"--folder", Kind::flag, "", "open a folder at start"},
    {"--folder-page", Kind::integer, "N", "with --folder: start on the folder's page N"},
    {"--dump-windows", Kind::flag, "", "log window, paging, drag and edit-mode details; start hidden unless --show"},
    {"--no-animation", Kind::flag, "", "turn pages, show and hide without animation"},
    {"--lock-page", Kind::flag, "", "refuse paging by pointer drags, the wheel, side buttons and screen edges"},
    {"--no-hover", Kind::flag, "", "accepted for compatibility; has no effect"},
    {"--slide-progress", Kind::number, "P", "hold the page turn at progress P (0 to 1)"},
    {"--drag-progress", Kind::number, "P", "hold a page drag at progress P (0 to 1)"},
    {"--slide-duration", Kind::number, "SECONDS", "duration of a page turn"},
    {"--columns", Kind::integer, "N", "columns of the grid, for this run"},
    {"--rows", Kind::integer, "N", "rows of the grid, for this run"},
    {"--side-inset", Kind::number, "F", "side inset of the grid, for this run"},
    {"--icon-scale", Kind::number, "F", "icon scale, for this run"},
    {"--state-dir", Kind::text, "DIR",
     "keep layout.json and pinned.json in DIR (else $APP_STATE_DIR, else ~/.local/share/Tessellon)"},
    {"--import-native", Kind::flag, "", "import the system launcher's layout"},
    {"--import-source", Kind::text, "NAME", "import the layout of the launcher NAME (e.g. launchie)"},
    {"--import-path", Kind::text, "FILE", "import the layout stored in FILE (with --import-source for its kind)"},
    {"--no-event-tap", Kind::flag, "", "do not watch global keys and gestures (F4, modifier keys, pinches)"},
    {"--simulate-trigger", Kind::text, "WORD", "act as if WORD happened: f4, hotkey, pinch, lock, wake, desktop"},
    {"--list-sources", Kind::flag, "", "log the layout sources found"},
    {"--simulate-page-input", Kind::text, "SPEC",
     "page input once ready: page:N, side-next, side-back, drag-next, edge-page"},
    {"--simulate-drop", Kind::text, "SPEC", "drop a tile once ready, as a drag would"},
    {"--pinch", Kind::text, "GESTURE", "the pinch gesture, for this run: off, three, four, five, system"},
    {"--no-launchpad-names", Kind::flag, "", "do not use the system launcher's application names, for this run"},
    {"--uninstall-preview", Kind::text, "NAME", "preview uninstalling the application NAME (nothing moves)"},
    {"--edit-mode", Kind::flag, "", "enter edit mode once ready"},
    {"--freeze-jiggle", Kind::flag, "", "no wobble in edit mode"},
    {"--edit-safe-uninstall", Kind::flag, "", "a delete badge only previews the uninstall"},
    {"--edit-tap-first-badge", Kind::flag, "", "with an edit-mode option: tap the first delete badge"},
    {"--badge-side", Kind::text, "SIDE", "corner of the delete badge: left or right"},
    {"--edit-via-option", Kind::flag, "", "enter edit mode by a simulated held Alt key"},
    {"--edit-release-option", Kind::flag, "", "enter edit mode by a held Alt key, then release it"},
    {"--language", Kind::text, "CODE", "interface language, for this run: system, zh-Hans, en, fr, de, ja, ru, es"},
    {"--switch-language", Kind::text, "CODE", "switch the interface language once started"},
};

bool startsWithDashes(std::string_view argument)
{
    // "-" and "-h" do not count, which is why "-2" can be a value. "--" alone does count.
    return argument.size() >= 2 && argument[0] == '-' && argument[1] == '-';
}

std::string environment(const char *name)
{
    // An unset variable and an empty one both give "", so callers cannot tell them apart.
    const char *text = std::getenv(name);
    return text ? std::string(text) : std::string();
}

// The toolkit reads its own options spelt with one dash or two ("-display",
// "--display"): the name with one.
std::string_view toolkitSpelling(std::string_view argument)
{
    // "--display" becomes "-display", a name that is already "-display" stays unchanged, and "--"
    // alone is kept as is because of the length check.
    return argument.size() > 2 && startsWithDashes(argument) ? argument.substr(1) : argument;
}

std::string absolute(std::string_view path, std::string_view currentDirectory)
{
    // An empty path names the current directory itself. Absolute paths are kept; others are joined
    // without being cleaned.
    if (path.empty())
        return std::string(currentDirectory);
    if (path.front() == '/')
        return std::string(path);
    return handover::joinPath(currentDirectory, path);
}

// An optional sign and ASCII digits, within 64 bits: a whole number as the
// launcher reads one (LaunchOptions::parseInteger()).
bool readsAsWholeNumber(std::string_view text)
{
    // std::from_chars takes a '-' but no '+'; "+-1" is no number.
    if (!text.empty() && text.front() == '+') {
        // After a '+', a '-' is refused, so "+12" reads as 12, while "+-1" and "+" alone fail.
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-')
            return false;
    }
    std::int64_t number = 0;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be consumed, so "12abc" fails. "99999999999999999999" sets
    // result_out_of_range and fails, matching the 64-bit limit of parseInteger().
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The absolute `path` with as much of it as exists resolved through symbolic
// links (".." after a link included, as the kernel takes it), and the rest,
// still to be made, as written: one state folder however a link names it.
// As written when a part of it cannot be looked at.
std::string resolvedThroughLinks(const std::string &path)
{
    std::string head = path;
    std::string rest;
    for (;;) {
        // realpath() allocates the result because it is given nullptr, so the text is copied and
        // then freed.
        if (char *real = ::realpath(head.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return rest.empty() ? resolved : handover::joinPath(resolved, rest);
        }
        const size_t slash = head.rfind('/');
        // Only a missing or non-directory part lets the loop go on. Any other error, or reaching
        // "/" without success, returns the path as written. A relative path eventually runs out of
        // slashes and also comes back unchanged.
        if ((errno != ENOENT && errno != ENOTDIR) || slash == std::string::npos || head == "/")
            return path;
        const std::string last = head.substr(slash + 1);
        // Suppose /u/link points to /data, and the path is /u/link/new/state where new does not
        // exist. Two parts are stripped, rest becomes "new/state", realpath(/u/link) gives
        // "/data", and the result is "/data/new/state".
        rest = rest.empty() ? last : last + '/' + rest;
        head = slash == 0 ? std::string("/") : head.substr(0, slash);
    }
}

} // namespace

std::span<const KnownOption> knownOptions()
{
    // The span covers the whole static table, in its declared order.
    return kKnownOptions;
}

const KnownOption *findOption(std::string_view name)
{
    // The search is linear and matches names exactly. "-h" is not in the table and gives null.
    const auto found = std::find_if(std::begin(kKnownOptions), std::end(kKnownOptions),
                                    [&](const KnownOption &option) { return name == option.name; });
    return found == std::end(kKnownOptions) ? nullptr : found;
}

bool wantsHelp(const Arguments &arguments)
{
    // Toolkit options are removed first, so in "-display --help" the "--help" is the display's
    // value and does not count.
    const Arguments own = withoutToolkitOptions(arguments);
    for (size_t i = 1; i < own.size(); ++i) {
        const std::string &argument = own[i];
        if (argument == "--help" || argument == "-h")
            return true;
        // A value is taken as value() takes it: anything after the option
        // but another "--" option.
        const KnownOption *option = findOption(argument);
        // Values are skipped over, so "--search -h" searches for "-h" instead of asking for help.
        // "--search --help" still asks for help, because a "--" argument is never taken as a
        // value.
        if (option && option->kind != Kind::flag && i + 1 < own.size() && !startsWithDashes(own[i + 1]))
            ++i;
    }
    return false;
}

std::string usage()
{
    std::string text = "Usage: tessellon [OPTION]...\n"
                       "A full-screen launcher of the installed applications. Options:\n";
    for (const KnownOption &option : kKnownOptions) {
        std::string name = option.name;
        // Flags have an empty value string, so only the name is shown for them.
        if (*option.value)
            name += std::string(" ") + option.value;
        // Names are padded to 27 characters so the help texts line up. A longer name pushes its
        // own help text to the right.
        if (name.size() < 27)
            name.resize(27, ' ');
        text += "  " + name + "  " + option.help + "\n";
    }
    return text;
}

std::optional<std::string> value(const Arguments &arguments, std::string_view option)
{
    const auto found = std::find(arguments.begin(), arguments.end(), option);
    // The first occurrence counts. A following "--" argument means the value is missing, while
    // "-2" is accepted as a value.
    if (found == arguments.end() || found + 1 == arguments.end() || startsWithDashes(*(found + 1)))
        return std::nullopt;
    return *(found + 1);
}

bool isHandedOver(std::string_view option)
{
    static constexpr std::string_view handedOver[] = {
        "--import-path", "--import-source", "--import-native", "--settings",
        "--settings-tab", "--show",         "--state-dir",
    };
    // The match is exact: "-show" and "--show=1" are not handed over.
    return std::find(std::begin(handedOver), std::end(handedOver), option) != std::end(handedOver);
}

Arguments forHandOver(const Arguments &arguments, std::string_view currentDirectory)
{
    // The executable is dropped. An empty list stays empty, because min() keeps the start at the
    // end.
    Arguments result(arguments.begin() + std::min<size_t>(1, arguments.size()), arguments.end());
    for (size_t i = 0; i + 1 < result.size(); ++i) {
        const std::string &option = result[i];
        if (option != "--import-path" && option != "--state-dir")
            continue;
        std::string &path = result[i + 1];
        // A "--" argument here is the next option with its own entry, so it is left for the loop
        // to visit.
        if (startsWithDashes(path))
            continue;
        // Joined, not cleaned: ".." after a symbolic link leads where the
        // kernel takes it, which a textual clean would not follow.
        path = absolute(path, currentDirectory);
        // The path is stepped over, so it is not examined again as an option name.
        ++i;
    }
    return result;
}

Arguments notHandedOver(const Arguments &arguments)
{
    Arguments result;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // Values and single-dash arguments are never listed.
        if (!startsWithDashes(argument))
            continue;
        // One the running launcher reads, but without its value (last, or
        // before another option) or with one it cannot read, is as good as
        // left out: a "--state-dir" that names no folder picks no launcher,
        // and the start is said not to have been carried out whole.
        const KnownOption *option = findOption(argument);
        const bool withoutValue =
            option && option->kind != Kind::flag && (i + 1 == arguments.size() || startsWithDashes(arguments[i + 1]));
        const bool unreadable =
            !withoutValue && option && option->kind == Kind::integer && !readsAsWholeNumber(arguments[i + 1]);
        // Duplicates are dropped and the order of first appearance is kept. For
        // ["app","--page","3","--settings-tab","x","--show"], "--page" is not handed over,
        // "--settings-tab" has an unreadable value and "--show" passes, giving
        // ["--page","--settings-tab"].
        if ((!isHandedOver(argument) || withoutValue || unreadable)
            && std::find(result.begin(), result.end(), argument) == result.end())
            result.push_back(argument);
    }
    return result;
}

std::string notAppliedNotice(const Arguments &arguments)
{
    const Arguments notApplied = notHandedOver(arguments);
    // The result is an empty string when the running launcher carries out everything.
    if (notApplied.empty())
        return {};
    std::string line = "tessellon is already running; these options were not applied: ";
    for (size_t i = 0; i < notApplied.size(); ++i)
        line += (i > 0 ? ", " : "") + notApplied[i];
    return line + "\n";
}

int handedOverStatus(const Arguments &arguments)
{
    // The status is 0 when every option is carried out and 2 when some are not.
    return notHandedOver(arguments).empty() ? 0 : 2;
}

std::optional<std::string> effectiveStateDirectory(const std::optional<std::string> &stateDirectory,
                                                   std::string_view fromEnvironment,
                                                   std::string_view currentDirectory)
{
    // The option wins even with an empty value, which names the current directory. The environment
    // counts only when it is non-empty.
    if (stateDirectory)
        return absolute(*stateDirectory, currentDirectory);
    if (!fromEnvironment.empty())
        return absolute(fromEnvironment, currentDirectory);
    return std::nullopt;
}

std::string instanceKey(const Arguments &arguments)
{
    if (const std::optional<std::string> state =
            effectiveStateDirectory(value(arguments, "--state-dir"), environment("APP_STATE_DIR"), currentDirectory()))
        return !state->empty() && state->front() == '/' ? resolvedThroughLinks(*state) : *state;
    // The folder the layout store takes by itself (Tessellon in the user's
    // data folder), so that a start naming that folder outright meets the
    // launcher that found it, and one with another data folder does not.
    const std::string data = environment("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is absolute. It is cleaned before "Tessellon" is joined to
    // it.
    if (!data.empty() && data.front() == '/')
        return resolvedThroughLinks(handover::joinPath(handover::cleanPath(data), "Tessellon"));
    const std::string home = handover::cleanPath(environment("HOME"));
    // HOME counts only when it is absolute and longer than "/". Otherwise the key is "/" for an
    // empty HOME, or the cleaned HOME as it stands.
    if (home.size() > 1 && home.front() == '/')
        return resolvedThroughLinks(handover::joinPath(home, ".local/share/Tessellon"));
    return home.empty() ? std::string("/") : home;
}

std::string socketPath(const Arguments &arguments)
{
    // Including the user id keeps two users apart even when their keys and displays match.
    return handover::socketPathFor(instanceKey(withoutToolkitOptions(arguments)), displayName(arguments),
                                   unsigned(::getuid()));
}

std::string currentDirectory()
{
    std::vector<char> buffer(4096);
    // The buffer starts at 4096 bytes and doubles while getcwd() reports ERANGE. Any other failure
    // gives an empty string, which absolute() then uses as its base.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

Arguments withoutToolkitOptions(const Arguments &arguments)
{
    static constexpr std::string_view withValue[] = {
        "-platform",   "-platformpluginpath", "-platformtheme", "-plugin",      "-display",     "-style",
        "-stylesheet", "-qwindowgeometry",    "-qwindowtitle",  "-qwindowicon", "-session",
    };
    static constexpr std::string_view alone[] = {"-reverse", "-widgetcount"};
    const auto among = [](const auto &names, const std::string &argument) {
        return std::find(std::begin(names), std::end(names), toolkitSpelling(argument)) != std::end(names);
    };
    Arguments result;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // An option that takes a value is dropped together with its value only when a value
        // follows. A trailing "-display" with nothing after it is kept. Index 0 is always kept, so
        // ["app","--display",":1","--show"] becomes ["app","--show"].
        if (i > 0 && among(withValue, argument) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (i > 0 && among(alone, argument))
            continue;
        result.push_back(argument);
    }
    return result;
}

std::string displayName(const Arguments &arguments)
{
    // The toolkit connects to the last display named.
    std::optional<std::string> named;
    // The loop stops before the last argument, so a trailing "-display" without a name is ignored.
    // The pre-increment consumes the name, and a later display overwrites an earlier one.
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (toolkitSpelling(arguments[i]) == "-display")
            named = arguments[++i];
    }
    // Without a named display, the DISPLAY variable is used; it is empty when unset.
    return named ? *named : environment("DISPLAY");
}

} // namespace option_rules
