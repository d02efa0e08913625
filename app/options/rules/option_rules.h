#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The command line's rules that a start needs before it loads any of Qt, in
// plain C++: the program applies them to hand over to a running launcher,
// and the launch options apply the same ones (converting at their edge), so
// that both read one command line alike. Arguments are bytes as the process
// receives them, the executable first.
namespace option_rules {

using Arguments = std::vector<std::string>;

enum class Kind
{
    flag,
    text,
    integer,
    number
};

struct KnownOption
{
    const char *name;
    Kind kind;
    // The value's placeholder in the usage text; empty for a flag.
    const char *value;
    const char *help;
};

// Every option the launcher reads, in the order "--help" prints them.
std::span<const KnownOption> knownOptions();
// The option named `name`; nothing for an unknown one.
const KnownOption *findOption(std::string_view name);

// "--help" (or "-h") after the executable, as an option: not as the value of
// one ("--search -h" searches for "-h").
bool wantsHelp(const Arguments &arguments);
// Every option, one line each: "  --page N   start on page N ...".
std::string usage();

// The value after the first occurrence of `option`: nothing when the option
// is absent or last, or when the next argument starts with "--".
std::optional<std::string> value(const Arguments &arguments, std::string_view option);

// Whether a running launcher carries out `option` for a later start: the
// imports, "--settings" (with "--settings-tab") and "--show"; "--state-dir"
// found it.
bool isHandedOver(std::string_view option);
// `arguments` as the running launcher is to read them: without the
// executable, and with the paths of "--import-path" and "--state-dir" made
// absolute against `currentDirectory`, which the running launcher does not
// share. A relative path is only joined to it, "." and ".." kept, so that it
// names the file this start's own opening would.
Arguments forHandOver(const Arguments &arguments, std::string_view currentDirectory);
// The options (names starting with "--") that a running launcher does not
// carry out, each once, in order: those it never takes, and those it takes
// whose value is missing or cannot be read.
Arguments notHandedOver(const Arguments &arguments);
// The line a later start prints when the running launcher took it over but
// not all of its options; empty when it took them all.
std::string notAppliedNotice(const Arguments &arguments);
// The exit status of a start that handed over: 0, or 2 when options were left
// undone.
int handedOverStatus(const Arguments &arguments);

// The directory of the state files: `stateDirectory` ("--state-dir"; empty
// names the current directory), else a non-empty `fromEnvironment`
// ($APP_STATE_DIR), else nothing. Relative ones are made absolute against
// `currentDirectory`.
std::optional<std::string> effectiveStateDirectory(const std::optional<std::string> &stateDirectory,
                                                   std::string_view fromEnvironment,
                                                   std::string_view currentDirectory);
// The single instance's key for `arguments` in this process: its state
// directory, named or the one the layout store takes by itself; the home
// directory when there is no home to take one under.
std::string instanceKey(const Arguments &arguments);
// This process's current directory; empty when it cannot be told.
std::string currentDirectory();
// The single instance's socket for this process's command line `arguments`
// (the executable first, toolkit options included): its key, display and
// user. The program and the launcher's module both take it from here, from
// the bytes the process was given.
std::string socketPath(const Arguments &arguments);

// `arguments` without those the toolkit takes for itself (QApplication
// removes them from its own list), spelt with one dash or two: what the
// launcher's options are read from.
Arguments withoutToolkitOptions(const Arguments &arguments);
// The X display this start is for: the last "-display" (or "--display"),
// else $DISPLAY.
std::string displayName(const Arguments &arguments);

} // namespace option_rules
