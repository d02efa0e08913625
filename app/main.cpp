#include "entry/launcher_entry.h"
#include "instance/single_instance.h"
#include "options/launch_options.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <dlfcn.h>
#include <optional>

namespace {

// The arguments without those the toolkit takes for itself (QApplication
// removes them from its own list): what the launcher's options are read from
// before the toolkit starts.
QStringList withoutToolkitOptions(const QStringList &arguments)
{
    static const QStringList withValue{
        QStringLiteral("-platform"),   QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"),     QStringLiteral("-display"),            QStringLiteral("-style"),
        QStringLiteral("-stylesheet"), QStringLiteral("-qwindowgeometry"),    QStringLiteral("-qwindowtitle"),
        QStringLiteral("-qwindowicon"), QStringLiteral("-session"),
    };
    static const QStringList alone{QStringLiteral("-reverse"), QStringLiteral("-widgetcount")};
    QStringList result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (i > 0 && withValue.contains(argument) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (i > 0 && alone.contains(argument))
            continue;
        result.append(argument);
    }
    return result;
}

// The X display this start is for: "-display", else $DISPLAY.
QByteArray displayName(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "-display") == 0)
            return argv[i + 1];
    }
    return qgetenv("DISPLAY");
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
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (LaunchOptions::wantsHelp(arguments)) {
        std::fputs(qUtf8Printable(LaunchOptions::usage()), stdout);
        return 0;
    }

    // One running launcher per user, state and display: a second start hands
    // over to the first (as a click on the Dock icon would) and ends. It
    // does so before it loads the launcher's module, whose toolkit and X
    // libraries would cost it most of its time.
    const QByteArray display = displayName(argc, argv);
    const QStringList ownArguments = withoutToolkitOptions(arguments);
    const LaunchOptions earlyOptions = LaunchOptions::parse(ownArguments);
    SingleInstance instance(SingleInstance::socketPathFor(
        earlyOptions.effectiveStateDirectory().value_or(QDir::homePath()), QString::fromLocal8Bit(display)));
    // The running launcher carries out this start's imports, "--settings"
    // and "--show"; any other option is said to be left undone.
    instance.setHandOverArguments(LaunchOptions::forHandOver(ownArguments, QDir::currentPath()));
    if (instance.acquire() == SingleInstance::Role::handedOver) {
        const QStringList notApplied = LaunchOptions::notHandedOver(ownArguments);
        if (notApplied.isEmpty())
            return 0;
        std::fprintf(stderr, "tessellon is already running; these options were not applied: %s\n",
                     qUtf8Printable(notApplied.join(QStringLiteral(", "))));
        return 2;
    }

    // This start is the launcher (or runs alone): load it. The socket stays
    // with this image's instance, which removes its file, until the module
    // has been found to take it over.
    const auto launcherMain = loadLauncher();
    if (!launcherMain)
        return 1;
    const QByteArray socketPath = QFile::encodeName(instance.socketPath());
    const std::optional<SingleInstance::Listening> listening = instance.release();
    const TessellonLauncherStart start{
        display.constData(),
        socketPath.constData(),
        listening ? listening->descriptor : -1,
        listening ? static_cast<unsigned long long>(listening->device) : 0,
        listening ? static_cast<unsigned long long>(listening->inode) : 0,
    };
    return launcherMain(argc, argv, &start);
}
