#include "entry/launcher_entry.h"
#include "handover/hand_over.h"
#include "handover/socket_path.h"
#include "options/rules/option_rules.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// Whether the log line that names `path` reads the same written here as the
// launcher's log would write it: printable ASCII needs no escape.
bool loggableAsItIs(const std::string &path)
{
    return std::all_of(path.begin(), path.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// What became of this start's try at a hand-over.
enum class HandOver
{
    // A running launcher of this user, state and display took this start
    // over: its line is written and it carries out what it can of the options.
    done,
    // A running launcher refused the line (too long); said on standard error.
    refused,
    // There is none, it is another user's, or anything about it is in doubt:
    // the launcher's module then decides, and says why.
    undecided,
};

HandOver handOver(const option_rules::Arguments &arguments)
{
    const unsigned user = unsigned(::getuid());
    const option_rules::Arguments ownArguments = option_rules::withoutToolkitOptions(arguments);
    const std::string socketPath = option_rules::socketPath(arguments);
    if (!loggableAsItIs(socketPath))
        return HandOver::undecided;
    const handover::DirectoryCheck directory =
        handover::checkDirectory(handover::directoryOf(socketPath), user, /*makeWhenMissing=*/false);
    if (directory.outcome != handover::DirectoryCheck::Outcome::isPrivate)
        return HandOver::undecided;
    const std::string message =
        handover::reopenMessageWith(option_rules::forHandOver(ownArguments, option_rules::currentDirectory()));
    switch (handover::handOver(socketPath, user, message).outcome) {
    case handover::HandOverResult::Outcome::done:
        std::fprintf(stderr, "[instance] handed over socket=%s\n", socketPath.c_str());
        return HandOver::done;
    case handover::HandOverResult::Outcome::refused:
        std::fprintf(stderr, "[instance] refused by the running launcher socket=%s reason=too-long limit=%zu\n",
                     socketPath.c_str(), handover::maxMessageBytes);
        return HandOver::refused;
    default:
        return HandOver::undecided;
    }
}

// The launcher itself: the module with the toolkit, the X backend and the
// rest, found through this program's run path (beside it in the build tree,
// in the install's lib directory). Nothing when it cannot be loaded, which
// has then been said on standard error.
decltype(&tessellon_launcher_main) loadLauncher()
{
    // Resolved as each function is first called: a start pays only for the
    // symbols it uses.
    void *module = ::dlopen(TESSELLON_LAUNCHER_MODULE, RTLD_LAZY | RTLD_LOCAL);
    void *entry = module ? ::dlsym(module, TESSELLON_LAUNCHER_MAIN) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "cannot load the launcher's module %s (beside the program, or in %s of an install): %s\n",
                     TESSELLON_LAUNCHER_MODULE, TESSELLON_LAUNCHER_MODULE_DIRECTORY, ::dlerror());
        return nullptr;
    }
    return reinterpret_cast<decltype(&tessellon_launcher_main)>(entry);
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything else: help starts no launcher and reaches no running one.
    const option_rules::Arguments arguments(argv, argv + argc);
    if (option_rules::wantsHelp(arguments)) {
        std::fputs(option_rules::usage().c_str(), stdout);
        return 0;
    }

    // One running launcher per user, state and display: a second start hands
    // over to the first (as a click on the Dock icon would) and ends. It
    // does so before it loads the launcher's module, whose toolkit and X
    // libraries would cost it most of its time.
    const option_rules::Arguments ownArguments = option_rules::withoutToolkitOptions(arguments);
    switch (handOver(arguments)) {
    case HandOver::done:
        std::fputs(option_rules::notAppliedNotice(ownArguments).c_str(), stderr);
        return option_rules::handedOverStatus(ownArguments);
    case HandOver::refused:
        // Not a launcher beside the running one on the same state.
        return 1;
    case HandOver::undecided:
        break;
    }

    // Anything else is the launcher's to do, from the command line on.
    const auto launcherMain = loadLauncher();
    if (!launcherMain)
        return 1;
    return launcherMain(argc, argv);
}
