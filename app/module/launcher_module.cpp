#include "entry/launcher_entry.h"
#include "options/launch_options.h"
#include "options/rules/option_rules.h"
#include "shell/app_alert.h"
#include "shell/app_delegate.h"

#include "foundation/log.h"
#include "foundation/native_path.h"
#include "font_warm_up.h"
#include "localization/localization_catalog.h"
#include "model/app_scanner.h"
#include "model/layout_store.h"
#include "session/first_page_hint.h"
#include "session/folder_readings.h"
#include "malloc_tuning.h"
#include "session_bus_join.h"
#include "desktop_picture.h"
#include "instance/single_instance.h"
#include "input_platform.h"
#include "language_resources.h"
#include "tray_watcher.h"
#include "window_decorator.h"
#include "window_stacking.h"
#include "window_under_pointer.h"
#include "x11/linux_desktop.h"
#include "termination_signals.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>
#include <future>
#include <memory>
#include <thread>

namespace {

// The one application delegate, for the life of the process.
AppDelegate *appDelegateRef = nullptr;

// Qt aborts with a page about platform plugins when its X11 platform finds no
// server. Only that platform is checked (the first of QT_QPA_PLATFORM's list,
// or -platform; X11 when neither names one): offscreen and the others need no
// display. `display` is the one this start is for ("-display", else
// $DISPLAY). The text says what went wrong: no display named at all, or one
// named that does not answer. Empty when the display is there.
QString x11DisplayProblem(int argc, char **argv, const QString &display)
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        // Qt takes the option spelt with two dashes too.
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    }
    const QByteArray first = platform.split(';').first().trimmed();
    if (!first.isEmpty() && !first.startsWith("xcb"))
        return {};
    if (linuxDisplayAvailable(display))
        return {};
    if (display.isEmpty())
        return QStringLiteral("no X display: set DISPLAY to a running X server or run under Xvfb (xvfb-run tessellon)");
    return QStringLiteral("cannot open X display %1: is its X server running, and may this user connect to it?")
        .arg(display);
}

} // namespace

// Only this symbol leaves the module (see its CMakeLists.txt).
extern "C" __attribute__((visibility("default"))) int tessellon_launcher_main(int argc, char **argv)
{
    // Before the allocations it governs: the icon worker frees a decoder's
    // megabyte buffers, which its malloc arena would otherwise keep.
    MallocTuning::returnFreedMemoryPromptly();
    const option_rules::Arguments rawArguments(argv, argv + argc);
    const QStringList arguments = LaunchOptions::arguments(rawArguments);
    // Help starts no launcher and reaches no running one.
    if (LaunchOptions::wantsHelp(arguments)) {
        std::fputs(qUtf8Printable(LaunchOptions::usage()), stdout);
        return 0;
    }

    // One running launcher per user, state and display: a later start hands
    // over to the first (as a click on the Dock icon would) and ends. The
    // program tried that already and found nobody, or was unsure; a moment
    // later this is the try that counts, and the one that then listens.
    // The same socket as the program's, from the same bytes: a path that is
    // not UTF-8 would not survive a trip through QString.
    const QString display = QString::fromLocal8Bit(option_rules::displayName(rawArguments));
    const option_rules::Arguments ownRawArguments = option_rules::withoutToolkitOptions(rawArguments);
    SingleInstance instance(NativePath::decode(option_rules::socketPath(rawArguments)));
    // The running launcher carries out this start's imports, "--settings"
    // and "--show"; any other option is said to be left undone.
    instance.setHandOverArguments(option_rules::forHandOver(ownRawArguments, option_rules::currentDirectory()));
    switch (instance.acquire()) {
    case SingleInstance::Role::handedOver:
        std::fputs(option_rules::notAppliedNotice(ownRawArguments).c_str(), stderr);
        return option_rules::handedOverStatus(ownRawArguments);
    case SingleInstance::Role::refused:
        // Not a launcher beside the running one on the same state.
        return 1;
    case SingleInstance::Role::primary:
    case SingleInstance::Role::standalone:
        break;
    }

    if (const QString problem = x11DisplayProblem(argc, argv, display); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(problem));
        return 1;
    }
    // A display named on the command line ("-display") is $DISPLAY from here
    // on, set before the first thread reads the environment: the hot key
    // grab, the event tap and the tray watcher connect to $DISPLAY, and the
    // applications the launcher opens (the desktop's handler too) inherit
    // it. All of them belong on the display the launcher shows on.
    if (const std::string named = option_rules::displayName(rawArguments); qgetenv("DISPLAY") != named.c_str())
        qputenv("DISPLAY", QByteArray::fromStdString(named));

    // Before the first thread: a start without a session bus goes without
    // one rather than fork to start one (SessionBusJoin).
    SessionBusJoin::noStartedBus();
    // The applications are read from here on, while the toolkit starts (the
    // reading's threads read no environment): the session's first rescan
    // takes the reading when it is of the folders the session reads and
    // none of them changed since.
    // The first page's bundles are read first where the last whole reading
    // found them (the hint beside the layout).
    const QString stateDirectory = LayoutStore::resolveDirectory(arguments, QProcessEnvironment::systemEnvironment());
    FolderReading readingAhead =
        FolderReadings::readAhead(AppScanner::defaultDirectories(), {}, {}, FirstPageHint::fileIn(stateDirectory));
    // The layout file too: decoding it is milliseconds with thousands of
    // applications. The session's store takes it if it is of the store's
    // file and that is still as read.
    std::future<std::optional<LayoutStore::ReadAhead>> layoutAhead =
        std::async(std::launch::async, [stateDirectory] { return LayoutStore::readAhead(stateDirectory); });
    // What the first frame needs and a worker can read while the application
    // object is built: the font configuration and the translated texts.
    std::jthread warmUp([] {
        loadFontConfiguration();
        LocalizationCatalog::tables();
    });
    // Qt takes the scale from Xft.dpi (or the desktop's XSETTINGS) itself; a
    // factor of the launcher's own on top would double it.
    QApplication application(argc, argv);
    // Before anything else the main thread does: the bus's answers come
    // while it builds the rest.
    SessionBusJoin sessionBusJoin;
    QApplication::setApplicationName(QStringLiteral("Tessellon"));
    // The launcher hides its window rather than closing it, and the last
    // alert closing must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Later starts that came while the application object was built are
    // taken from the event loop.
    instance.watch();

    // The fonts and Qt's own texts of the interface language, switched with
    // it: made before every view, so that it switches them before those
    // views rebuild in a new language.
    const LanguageResources languageResources;

    // From the bytes this process was given, less what the toolkit takes:
    // the toolkit's own list has U+FFFD for every byte of a path that is not
    // UTF-8, and would name another state folder or import file.
    const QStringList ownArguments = LaunchOptions::arguments(ownRawArguments);
    const LaunchOptions options = LaunchOptions::parse(ownArguments);
    // Parsing goes on past what it cannot read; say what that was.
    for (const QString &problem : LaunchOptions::problems(ownArguments))
        Log::write("[options] %@; ignored", problem);
    Log::write("[display] dpr=%@", QString::number(application.devicePixelRatio()));
    // The desktop picture: the X root window's, then the desktops' settings.
    DesktopPicture::useSystem(makeLinuxDesktopPicture(display));

    // The desktop's input outlives the delegate whose triggers use it.
    const std::unique_ptr<InputPlatform> input = makeLinuxInputPlatform();
    // So does the tray watcher, which starts watching only when asked.
    const std::unique_ptr<TrayWatcher> trayWatcher = makeLinuxTrayWatcher();
    // Alerts ask the X server whether the launcher really covers them.
    const std::unique_ptr<WindowStacking> stacking = makeLinuxWindowStacking();
    AppAlert::useStacking(stacking.get());
    AppDelegate::Platform platform = AppDelegate::Platform::system();
    platform.useInputPlatform(*input);
    platform.tray.trayWatcher = trayWatcher.get();
    platform.launcherEnvironment.decorator = makeLinuxWindowDecorator();
    platform.launcherEnvironment.windowUnderPointer = makeLinuxWindowUnderPointer();
    auto delegate = std::make_unique<AppDelegate>(options, std::move(platform));
    delegate->takeReadingAhead(std::move(readingAhead));
    delegate->takeLayoutAhead(std::move(layoutAhead));
    appDelegateRef = delegate.get();
    instance.onReopenWithArguments = [](const QStringList &arguments) {
        if (appDelegateRef)
            appDelegateRef->handleLaterStart(LaunchOptions::parse(QStringList{QStringLiteral("tessellon")} + arguments));
    };

    // SIGTERM and SIGINT end through the ordinary end of the event loop, so
    // the session is saved. exit() rather than quit(): quit() first asks the
    // windows to close, and the launcher window refuses that.
    // The socket goes first on either way out: a start that comes while the
    // launcher ends becomes the next launcher instead of handing over to
    // this one.
    TerminationSignals terminationSignals;
    terminationSignals.onTerminate = [&instance](int) {
        instance.stopListening();
        QCoreApplication::exit(0);
    };
    terminationSignals.install();
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopListening);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, delegate.get(),
                     &AppDelegate::applicationWillTerminate);

    // The first window is the font configuration's first user. A worker that
    // has not finished yet (a busy machine) is waited for: fontconfig would
    // otherwise read the whole configuration a second time for this thread.
    warmUp.join();
    // Only Qt's own threads read the environment now, under its lock: the
    // applications the launcher opens get it as the launcher got it.
    sessionBusJoin.restoreEnvironment();
    // The window goes up now; the rest of start-up runs from the event loop.
    delegate->applicationWillFinishLaunching();
    const int status = application.exec();

    // Widgets go before the application object does.
    appDelegateRef = nullptr;
    delegate.reset();
    AppAlert::useStacking(nullptr);
    DesktopPicture::useSystem(nullptr);
    return status;
}
