// The launcher as a whole, with 300 applications (bundles with PNG icons) and
// a desktop picture to blur, on the offscreen platform:
//   - start to the "[ready]" line: the real binary, timed from its start to
//     the line on its standard error, and the same road in-process (session,
//     scan, controller and view, shown, until icons and backdrop are ready);
//   - one frame of a page slide at 1920 x 1080 (both pages moving, 35 tiles
//     each): the tick, and the tick with the whole view painted;
//   - the rebuild of a page;
//   - one keystroke of search through the whole view: the key into the search
//     field, the filtering rebuild and the paint; and the first keystroke
//     after a show, and after a start;
//   - a folder of 30 opening: the click to the frame that shows its members;
//   - the show's fade and zoom at 3840 x 2160: its first frame and the frames
//     after, on the view alone and inside the launcher window; the first
//     frame of a page turn at 1920 x 1080 and 3840 x 2160;
//   - the edit-mode wobble: one frame of a full page, and its share of a core;
//   - the icon cache after every page was seen (counters).
// Goals: each frame step under 4 ms (a fade frame or a turn's first frame at
// 3840 x 2160 under 8 ms), a keystroke to its repaint under 8 ms (16 ms at
// 20,000 applications), a folder open within a frame (16.7 ms), start to
// "[ready]" under 1 s, under 50 KB of icon per application.
#include "folders/folder_overlay.h"
#include "folders/folder_tiles_view.h"
#include "launcher/launcher_view.h"
#include "launcher/picture_reserve.h"
#include "options/launch_options.h"
#include "session/launcher_session.h"
#include "shell/launcher_controller.h"
#include "shell/launcher_window.h"
#include "tiles/bundle_icon_reader.h"
#include "tiles/icon_provider.h"
#include "tiles/wallpaper_backdrop.h"

#include "model/launcher_layout.h"
#include "model/memory_user_defaults.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QProcess>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <map>
#include <ctime>
#include <memory>

#ifndef TESSELLON_BINARY
#error "TESSELLON_BINARY must name the tessellon executable"
#endif

namespace {

constexpr int kApps = 300;
const QSize kScreen(1920, 1080);
const QSize kScreen4K(3840, 2160);

const char *const kAdjectives[] = {"Swift", "Bright", "Quiet", "Rapid", "Clever", "Solar", "Lunar", "Amber",
                                   "Crystal", "Silver", "Golden", "Hidden", "Open", "Little", "Grand", "Smart",
                                   "Deep", "Simple", "Urban", "Wild"};
const char *const kNouns[] = {"Studio", "Notes", "Mail", "Photos", "Music", "Terminal", "Editor", "Browser",
                              "Maps", "Calendar", "Player", "Reader", "Monitor", "Viewer", "Console"};

// Past the 300 pairs of words a number tells the names apart.
QString appName(int index)
{
    constexpr int nouns = int(std::size(kNouns));
    constexpr int pairs = int(std::size(kAdjectives)) * nouns;
    const int pair = index % pairs;
    QString name = QString::fromLatin1(kAdjectives[pair / nouns]) + QLatin1Char(' ') + QString::fromLatin1(kNouns[pair % nouns]);
    if (index >= pairs)
        name += QLatin1Char(' ') + QString::number(index / pairs + 1);
    return name;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QImage makeIcon(int index)
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 512, 512);
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 200, 240));
    gradient.setColorAt(1, QColor::fromHsv((index * 37 + 60) % 360, 255, 140));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(24, 24, 464, 464), 104, 104);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawEllipse(QPointF(256, 256), 120 - index % 40, 120 - index % 40);
    return image;
}

// The icon of bundle `index` as its PNG file holds it. makeIcon's hues and
// radii repeat every kIconCycle bundles, so each picture is encoded once: homes of 20,000 bundles
// are made in seconds rather than minutes.
constexpr int kIconCycle = 360;

QByteArray iconBytes(int index)
{
    static std::map<int, QByteArray> encoded;
    QByteArray &bytes = encoded[index % kIconCycle];
    if (bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        makeIcon(index % kIconCycle).save(&buffer, "PNG");
    }
    return bytes;
}

// A home of its own: the bundles in ~/Applications, a desktop picture named
// in the desktop's settings (a keyfile under XDG_CONFIG_HOME), and a state
// directory.
class BenchHome
{
public:
    explicit BenchHome(int apps)
    {
        for (int i = 0; i < apps; ++i) {
            const QString name = appName(i);
            const QString contents = applications() + QLatin1Char('/') + name + QStringLiteral(".app/Contents");
            writeFile(contents + QStringLiteral("/Info.plist"),
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<plist version=\"1.0\"><dict>\n"
                                     "<key>CFBundleIdentifier</key><string>org.tessellon.bench.app%1</string>\n"
                                     "<key>CFBundleName</key><string>%2</string>\n"
                                     "<key>CFBundleExecutable</key><string>run</string>\n"
                                     "<key>CFBundleIconFile</key><string>AppIcon.png</string>\n"
                                     "<key>CFBundlePackageType</key><string>APPL</string>\n"
                                     "</dict></plist>\n")
                          .arg(i)
                          .arg(name)
                          .toUtf8());
            writeFile(contents + QStringLiteral("/Resources/AppIcon.png"), iconBytes(i));
        }

        // A photograph-like picture: gradients and some detail for the blur.
        QImage picture(kScreen, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, 0, kScreen.height());
        sky.setColorAt(0, QColor(40, 90, 160));
        sky.setColorAt(1, QColor(220, 130, 60));
        painter.fillRect(picture.rect(), sky);
        for (int i = 0; i < 60; ++i) {
            QRadialGradient spot(QPointF((i * 317) % kScreen.width(), (i * 151) % kScreen.height()), 80 + i % 90);
            spot.setColorAt(0, QColor::fromHsv((i * 47) % 360, 160, 230, 160));
            spot.setColorAt(1, Qt::transparent);
            painter.fillRect(picture.rect(), spot);
        }
        painter.end();
        const QString wallpaper = m_dir.filePath(QStringLiteral("wallpaper.jpg"));
        picture.save(wallpaper);
        const QByteArray uri = "'file://" + wallpaper.toUtf8() + "'";
        writeFile(configDirectory() + QStringLiteral("/glib-2.0/settings/keyfile"),
                  "[org/gnome/desktop/background]\npicture-uri=" + uri + "\npicture-uri-dark=" + uri + "\n");
        QDir().mkpath(stateDirectory());
    }

    QString path() const { return m_dir.path(); }
    QString applications() const { return m_dir.filePath(QStringLiteral("Applications")); }
    QString configDirectory() const { return m_dir.filePath(QStringLiteral("config")); }
    QString stateDirectory() const { return m_dir.filePath(QStringLiteral("state")); }

    // The environment of a process that lives in this home.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDirectory());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("APP_STATE_DIR"));
        // No desktop to reach: the triggers find no X display and no bus.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return environment;
    }

    // The in-process session's reach: these applications and nothing else.
    LauncherSession::Environment sessionEnvironment(UserDefaults &defaults) const
    {
        LauncherSession::Environment env = LauncherSession::Environment::system();
        env.userDefaults = &defaults;
        env.processEnvironment = QProcessEnvironment();
        env.applicationDirectories = {applications()};
        env.launchpadDatabase = m_dir.filePath(QStringLiteral("no-launchpad/db"));
        env.home = path();
        env.darwinUserDirectory = [] { return std::optional<QString>(); };
        env.temporaryDirectory = m_dir.filePath(QStringLiteral("tmp"));
        return env;
    }

    // The in-process desktop picture comes from this home's settings too.
    void adoptDesktopSettings() const
    {
        qputenv("XDG_CONFIG_HOME", configDirectory().toLocal8Bit());
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

private:
    QTemporaryDir m_dir;
};

// One home for each number of applications, made when first asked for.
BenchHome &home(int apps = kApps)
{
    static std::map<int, std::unique_ptr<BenchHome>> homes;
    std::unique_ptr<BenchHome> &made = homes[apps];
    if (!made)
        made = std::make_unique<BenchHome>(apps);
    return *made;
}

void clearDirectory(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

// ---------------------------------------------------------------------------------
// Start to "[ready]"

// The real program: from starting the process to the "[ready]" line. With
// `freshState` every start finds no layout (a first start); otherwise the
// layout the previous start saved.
void startBinaryToReady(benchmark::State &state, bool freshState)
{
    BenchHome &bench = home();
    const QStringList arguments{QStringLiteral("--state-dir"), bench.stateDirectory()};
    const auto once = [&]() -> double {
        if (freshState)
            clearDirectory(bench.stateDirectory());
        QProcess process;
        process.setProcessEnvironment(bench.environment());
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setReadChannel(QProcess::StandardError);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(TESSELLON_BINARY), arguments);
        QByteArray errors;
        double seconds = -1;
        while (clock.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(2);
            errors += process.readAllStandardError();
            if (errors.contains("[ready] ")) {
                seconds = double(clock.nsecsElapsed()) / 1e9;
                break;
            }
        }
        // A launcher that has ended has no process id, and 0 would signal
        // the bench's own process group.
        if (const pid_t launcher = pid_t(process.processId()); launcher > 0)
            ::kill(launcher, SIGTERM);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
        if (seconds < 0)
            state.SkipWithError("no [ready] line");
        return seconds;
    };
    once(); // the file system's caches, as on any but the very first start
    for (auto _ : state) {
        const double seconds = once();
        if (seconds < 0)
            break;
        state.SetIterationTime(seconds);
    }
}

void BM_StartToReady_Binary_FirstStart(benchmark::State &state)
{
    startBinaryToReady(state, true);
}
BENCHMARK(BM_StartToReady_Binary_FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_StartToReady_Binary_SavedLayout(benchmark::State &state)
{
    startBinaryToReady(state, false);
}
BENCHMARK(BM_StartToReady_Binary_SavedLayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

LauncherController::Environment singleScreen()
{
    LauncherController::Environment environment;
    environment.screens = [] {
        const QRectF frame(QPointF(0, 0), QSizeF(kScreen));
        return QList<LauncherController::Screen>{LauncherController::Screen{frame, frame, true}};
    };
    return environment;
}

// Runs the event loop until the automation's readiness holds: no icon load
// pending and the backdrop rendered.
bool waitUntilReady(IconProvider &icons, LauncherView &view, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (icons.pendingCount() == 0 && view.backdrop()->isReady())
            return true;
        QThread::usleep(200);
    }
    return false;
}

// The same road inside this process: session (defaults, layout, scan),
// controller with its window and view, shown; then the event loop runs until
// icons and backdrop are ready. First-start state every time.
void BM_StartToReady_InProcess(benchmark::State &state)
{
    BenchHome &bench = home();
    bench.adoptDesktopSettings();
    const LaunchOptions options = LaunchOptions::parse(
        {QStringLiteral("tessellon"), QStringLiteral("--state-dir"), bench.stateDirectory()});
    for (auto _ : state) {
        clearDirectory(bench.stateDirectory());
        MemoryUserDefaults defaults;
        QElapsedTimer clock;
        clock.start();
        auto session = std::make_unique<LauncherSession>(options, bench.sessionEnvironment(defaults));
        session->start();
        IconProvider icons;
        std::unique_ptr<LauncherController> controller =
            LauncherController::create(*session, icons, options, singleScreen());
        controller->show();
        const bool ready = waitUntilReady(icons, *controller->launcherView());
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!ready) {
            state.SkipWithError("not ready");
            break;
        }
        state.SetIterationTime(seconds);
        controller.reset();
        session.reset();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StartToReady_InProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// ---------------------------------------------------------------------------------
// The running view

// A session on the 300 applications and a launcher view of the screen's size,
// shown, with every application's icon loaded and the backdrop ready, on a
// media time the benchmark sets.
class LiveView
{
public:
    explicit LiveView(QSize screen = kScreen, int apps = kApps)
    {
        BenchHome &bench = home(apps);
        bench.adoptDesktopSettings();
        clearDirectory(bench.stateDirectory());
        options = LaunchOptions::parse({QStringLiteral("tessellon"), QStringLiteral("--state-dir"), bench.stateDirectory()});
        session = std::make_unique<LauncherSession>(options, bench.sessionEnvironment(defaults));
        session->start();
        view = std::make_unique<LauncherView>(QRect(QPoint(0, 0), screen), *session, icons, options);
        view->setTimeSource([this] { return now; });
        view->show();
        view->animateIn();
        now = 10;
        view->presentation().clock().fire();
        // Every icon in the cache, as after the user has seen every page once
        // (until then a tile draws its placeholder plate). The cache keeps
        // the last maximumCachedIcons asked for: only those are loaded.
        const QList<AppItem> &known = session->apps();
        for (qsizetype i = std::max<qsizetype>(0, known.size() - IconProvider::maximumCachedIcons); i < known.size(); ++i)
            icons.icon(known.at(i));
        waitUntilReady(icons, *view);
        // Tiles built before their icons arrived have them by now.
        view->rebuild();
        QCoreApplication::processEvents();
        // Written once, as a window's backing store is by its first frame
        // (and its warm-up before that): the frames measured pay for drawing,
        // not for the first faults of the memory they draw into.
        target = QImage(screen, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
    }

    ~LiveView()
    {
        view.reset();
        session.reset();
    }

    void paint()
    {
        view->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }

    MemoryUserDefaults defaults;
    LaunchOptions options;
    std::unique_ptr<LauncherSession> session;
    IconProvider icons;
    std::unique_ptr<LauncherView> view;
    QImage target;
    double now = 0;
};

// Posted events (layout requests, window updates) are left to the event loop
// between frames, outside the measured time, as the real loop does them.
void settle(benchmark::State &state)
{
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

// A slide from page 0 to page 1 held inside its 0.42 s: every frame moves
// both hosts (35 tiles each) to a new place.
void slideFrames(benchmark::State &state, bool paint)
{
    LiveView live;
    const double start = live.now;
    live.view->goToPage(1);
    if (!live.view->pageTurner().slideClock().isRunning() || live.view->grid().tiles().size() != 35) {
        state.SkipWithError("no slide with 35 tiles");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // Frames between 0.05 s and 0.37 s of the slide; it never ends.
        live.now = start + 0.05 + 0.01 * (frame++ % 33);
        live.view->pageTurner().engine().slideTick();
        if (paint)
            live.paint();
        settle(state);
    }
}

// The show's fade and zoom at 3840 x 2160: frames inside the 0.3 s show, the
// grid already pictured by the animation's first frame. Goal: 8 ms a frame.
void BM_FadeFrame4K(benchmark::State &state)
{
    LiveView live(kScreen4K);
    live.now = 20;
    live.view->animateIn();
    live.paint(); // the animation's first frame
    int frame = 0;
    for (auto _ : state) {
        live.now = 20 + 0.01 + 0.01 * (frame++ % 28);
        live.view->presentation().clock().fire();
        live.paint();
        settle(state);
    }
    if (!live.view->presentation().isRunning())
        state.SkipWithError("the show ended");
}
BENCHMARK(BM_FadeFrame4K)->Unit(benchmark::kMillisecond);

// The same frames as the window paints them: only what changed since the
// previous frame is painted again, into the window's own backing store.
void BM_FadeFrame4K_Window(benchmark::State &state)
{
    LiveView live(kScreen4K);
    live.now = 20;
    live.view->animateIn();
    live.view->presentation().clock().fire();
    QCoreApplication::processEvents(); // the animation's first frame
    int frame = 0;
    for (auto _ : state) {
        live.now = 20 + 0.01 + 0.01 * (frame++ % 28);
        live.view->presentation().clock().fire();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        settle(state);
    }
    if (!live.view->presentation().isRunning())
        state.SkipWithError("the show ended");
}
BENCHMARK(BM_FadeFrame4K_Window)->Unit(benchmark::kMillisecond);

// The same frames as the application paints them: the view inside the
// launcher window (opaque, as without a compositing manager), faded by its
// effect rather than by a top-level window's opacity, each frame painted into
// the window's backing store.
void BM_FadeFrame4K_LauncherWindow(benchmark::State &state)
{
    LiveView live(kScreen4K);
    LauncherWindow window(QRect(QPoint(0, 0), kScreen4K));
    window.setTranslucent(false);
    // The window owns the view from here on, and goes before the session.
    LauncherView *view = live.view.release();
    window.setContentView(view);
    view->setPresentationUnderlay([&window] { return window.underlay(); });
    window.show();
    QCoreApplication::processEvents();
    live.now = 20;
    view->animateIn();
    view->presentation().clock().fire();
    QCoreApplication::processEvents(); // the animation's first frame
    int frame = 0;
    for (auto _ : state) {
        live.now = 20 + 0.01 + 0.01 * (frame++ % 28);
        view->presentation().clock().fire();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        settle(state);
    }
    if (!view->presentation().isRunning())
        state.SkipWithError("the show ended");
}
BENCHMARK(BM_FadeFrame4K_LauncherWindow)->Unit(benchmark::kMillisecond);

// CPU time the calling thread has used.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Minor page faults the calling thread has taken: new memory first written.
long threadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// How often the calling thread gave up its processor: `waited` on its own
// (a lock, a read, a call that blocks), `preempted` by the scheduler for
// another thread (on a loaded machine, most of the time a frame takes past
// its CPU time).
struct ThreadSwitches
{
    long waited = 0;
    long preempted = 0;

    static ThreadSwitches now()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return ThreadSwitches{usage.ru_nvcsw, usage.ru_nivcsw};
    }
    // Adds the switches since `before` (a now() of this thread).
    void addSince(const ThreadSwitches &before)
    {
        const ThreadSwitches at = now();
        waited += at.waited - before.waited;
        preempted += at.preempted - before.preempted;
    }
    // Per iteration, as counters: a keystroke that waits for nothing has
    // "waits" near 0 however long it took.
    void report(benchmark::State &state) const
    {
        state.counters["waits"] = benchmark::Counter(double(waited), benchmark::Counter::kAvgIterations);
        state.counters["preempted"] = benchmark::Counter(double(preempted), benchmark::Counter::kAvgIterations);
    }
};

// The show's first frame at 3840 x 2160, as every show from hidden has it:
// the hide is over, the memory of the zoom's picture is being made ready (as
// the controller does while the window goes up), the animation starts and
// its first picture is painted. Goal: 8 ms. "faults" counts the main
// thread's minor page faults in the measured part, the new memory it wrote:
// steady under load, where the time is not.
void BM_FadeFirstFrame4K(benchmark::State &state)
{
    LiveView live(kScreen4K);
    auto reserve = std::make_shared<PictureReserve>();
    live.view->setPictureReserve(reserve);
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        live.view->animateOut({});
        live.now += 1;
        live.view->presentation().clock().fire();
        QCoreApplication::processEvents();
        reserve->prepare(kScreen4K);
        const long before = threadMinorFaults();
        state.ResumeTiming();
        live.view->animateIn();
        live.paint();
        state.PauseTiming();
        faults += threadMinorFaults() - before;
        live.now += 1;
        live.view->presentation().clock().fire();
        live.paint();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FadeFirstFrame4K)->Unit(benchmark::kMillisecond);

void BM_SlideFrame_Tick(benchmark::State &state)
{
    slideFrames(state, false);
}
BENCHMARK(BM_SlideFrame_Tick)->Unit(benchmark::kMillisecond);

void BM_SlideFrame_TickAndPaint(benchmark::State &state)
{
    slideFrames(state, true);
}
BENCHMARK(BM_SlideFrame_TickAndPaint)->Unit(benchmark::kMillisecond);

// The first frame of a turn, the costliest: the page left moves into its own
// host, the page entered is built, the slide starts, and all is painted.
// Turns alternate between pages 0 and 1; finishing the previous turn is not
// measured.
void slideFirstFrame(benchmark::State &state, QSize screen)
{
    LiveView live(screen);
    int target = 1;
    for (auto _ : state) {
        live.view->goToPage(target);
        live.paint();
        state.PauseTiming();
        if (live.view->grid().currentPage() != target || !live.view->pageTurner().slideClock().isRunning()) {
            state.SkipWithError("the turn did not start");
            break;
        }
        live.view->finishPaging();
        QCoreApplication::processEvents();
        target = 1 - target;
        state.ResumeTiming();
    }
}

void BM_SlideFirstFrame(benchmark::State &state)
{
    slideFirstFrame(state, kScreen);
}
BENCHMARK(BM_SlideFirstFrame)->Unit(benchmark::kMillisecond);

void BM_SlideFirstFrame4K(benchmark::State &state)
{
    slideFirstFrame(state, kScreen4K);
}
BENCHMARK(BM_SlideFirstFrame4K)->Unit(benchmark::kMillisecond);

void BM_PaintAtRest(benchmark::State &state)
{
    LiveView live;
    for (auto _ : state) {
        live.paint();
        settle(state);
    }
}
BENCHMARK(BM_PaintAtRest)->Unit(benchmark::kMillisecond);

void BM_RebuildPage(benchmark::State &state)
{
    LiveView live;
    for (auto _ : state) {
        live.view->rebuild();
        settle(state);
    }
}
BENCHMARK(BM_RebuildPage)->Unit(benchmark::kMillisecond);

void BM_RebuildPageAndPaint(benchmark::State &state)
{
    LiveView live;
    for (auto _ : state) {
        live.view->rebuild();
        live.paint();
        settle(state);
    }
}
BENCHMARK(BM_RebuildPageAndPaint)->Unit(benchmark::kMillisecond);

// Typing "s", "st", ... "studio" and back with Backspace: each key reaches
// the search field as the keyboard's would, filters the applications (300,
// or the benchmark's argument) and rebuilds the grid, and (with `paint`) the
// whole view is painted. Goals: 8 ms up to 5,000 applications, 16 ms at
// 20,000.
void keystrokes(benchmark::State &state, bool paint)
{
    LiveView live(kScreen, state.range(0));
    QLineEdit *field = live.view->searchField();
    const QStringList texts{QStringLiteral("s"),     QStringLiteral("st"),     QStringLiteral("stu"),
                            QStringLiteral("stud"),  QStringLiteral("studi"),  QStringLiteral("studio"),
                            QStringLiteral("studi"), QStringLiteral("stud"),   QStringLiteral("stu"),
                            QStringLiteral("st")};
    qsizetype step = 0;
    ThreadSwitches switches;
    for (auto _ : state) {
        const ThreadSwitches before = ThreadSwitches::now();
        const QString &next = texts.at(step++ % texts.size());
        if (next.size() > field->text().size()) {
            const QChar c = next.back();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - u'a'), Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(field, &press);
        }
        if (paint)
            live.paint();
        switches.addSince(before);
        settle(state);
    }
    switches.report(state);
    if (live.view->grid().query().isEmpty() || live.view->grid().entries().isEmpty())
        state.SkipWithError("the keys never reached the search");
}

void BM_SearchKeystroke(benchmark::State &state)
{
    keystrokes(state, false);
}
BENCHMARK(BM_SearchKeystroke)->Arg(kApps)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeAndPaint(benchmark::State &state)
{
    keystrokes(state, true);
}
BENCHMARK(BM_SearchKeystrokeAndPaint)->Arg(kApps)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The first keystroke after a show, at 5,000 applications (or the argument):
// the search was cleared, the launcher hidden (its hide's end gives back the
// style's pixmaps, as the controller does) and shown again, its show's
// animation played to the end and the grid painted at rest; then "s"
// reaches the search field and the whole view is painted. Goal: 8 ms, as
// for any keystroke (16 ms at 20,000).
void BM_FirstKeystrokeAfterShow(benchmark::State &state)
{
    LiveView live(kScreen, int(state.range(0)));
    QLineEdit *field = live.view->searchField();
    ThreadSwitches switches;
    for (auto _ : state) {
        state.PauseTiming();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(field, &escape);
        live.view->animateOut([] { QPixmapCache::clear(); });
        live.now += 1;
        live.view->presentation().clock().fire();
        QCoreApplication::processEvents();
        live.view->animateIn();
        live.now += 1;
        live.view->presentation().clock().fire();
        QCoreApplication::processEvents();
        live.paint();
        const ThreadSwitches before = ThreadSwitches::now();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
        QApplication::sendEvent(field, &press);
        live.paint();
        switches.addSince(before);
    }
    switches.report(state);
    if (live.view->grid().query() != QStringLiteral("s") || live.view->grid().entries().isEmpty())
        state.SkipWithError("the key never reached the search");
}
BENCHMARK(BM_FirstKeystrokeAfterShow)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The first keystroke after a start, at 5,000 applications (or the
// argument). Each time, a new session and view start as the launcher's do:
// the folders read on workers from the beginning, the layout the previous
// start saved shown from the first page's bundles, and the rest of the
// reading taken once it is done; the view is shown, its show's animation
// played to the end, and it is painted at rest once the page's icons (from
// the icon disk cache, warm as after any earlier start) and the backdrop are
// there. Then "s", the first query since the start, reaches the search field
// and the whole view is painted. Goal: 8 ms, as for any keystroke (16 ms at
// 20,000).
void BM_FirstKeystrokeAfterStart(benchmark::State &state)
{
    BenchHome &bench = home(int(state.range(0)));
    bench.adoptDesktopSettings();
    clearDirectory(bench.stateDirectory());
    const LaunchOptions options =
        LaunchOptions::parse({QStringLiteral("tessellon"), QStringLiteral("--state-dir"), bench.stateDirectory()});
    const auto diskCache =
        std::make_shared<IconDiskCache>(QDir(bench.path()).filePath(QStringLiteral("cache/icon-bench")));
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);

    struct Started
    {
        MemoryUserDefaults defaults;
        std::unique_ptr<LauncherSession> session;
        std::unique_ptr<IconProvider> icons;
        std::unique_ptr<LauncherView> view;
        double now = 10;

        ~Started()
        {
            view.reset();
            icons.reset();
            session.reset();
        }
    };
    const auto start = [&](Started &started) {
        started.session = std::make_unique<LauncherSession>(options, bench.sessionEnvironment(started.defaults));
        bool whole = false;
        const QMetaObject::Connection heard =
            QObject::connect(started.session.get(), &LauncherSession::changed, [&whole] { whole = true; });
        started.session->prefetchScan();
        started.session->start();
        started.icons =
            std::make_unique<IconProvider>(IconProvider::Loader(&BundleIconReader::readIcon), diskCache);
        started.view =
            std::make_unique<LauncherView>(QRect(QPoint(0, 0), kScreen), *started.session, *started.icons, options);
        started.view->setTimeSource([&started] { return started.now; });
        started.view->show();
        started.view->animateIn();
        started.now += 1;
        started.view->presentation().clock().fire();
        QElapsedTimer clock;
        clock.start();
        while (!whole && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(heard);
        return whole && waitUntilReady(*started.icons, *started.view);
    };
    {
        // The first start finds no layout and saves one; every start
        // measured finds it, and the icons in the disk cache.
        Started first;
        if (!start(first)) {
            state.SkipWithError("the first start never finished");
            return;
        }
    }
    QCoreApplication::processEvents();

    ThreadSwitches switches;
    for (auto _ : state) {
        state.PauseTiming();
        auto started = std::make_unique<Started>();
        if (!start(*started)) {
            state.SkipWithError("the start never finished");
            break;
        }
        QCoreApplication::processEvents();
        started->view->render(&target);
        QLineEdit *field = started->view->searchField();
        const ThreadSwitches before = ThreadSwitches::now();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
        QApplication::sendEvent(field, &press);
        started->view->render(&target);
        benchmark::DoNotOptimize(target.constBits());
        switches.addSince(before);
        state.PauseTiming();
        const bool reached =
            started->view->grid().query() == QStringLiteral("s") && !started->view->grid().entries().isEmpty();
        started.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!reached) {
            state.SkipWithError("the key never reached the search");
            break;
        }
    }
    switches.report(state);
}
// A start each: the count of keystrokes is fixed, or the starts would take
// minutes.
BENCHMARK(BM_FirstKeystrokeAfterStart)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---------------------------------------------------------------------------------
// A folder opening

// Click to the first frame that shows an open folder's members: the 30
// members of a folder on the first page, taken from the grid's later pages,
// so that only the preview's nine are decoded when the click comes; the
// others come from the icon disk cache (warm, as after any earlier start) on
// the provider's worker. Measured from the press on the folder's tile to the
// whole view painted with every member's icon in it, on the folder's first
// open after the launcher came up, and again after it was closed. Goal: one
// frame, 16.7 ms.
void folderOpen(benchmark::State &state, bool again)
{
    constexpr int members = 30;
    BenchHome &bench = home();
    bench.adoptDesktopSettings();
    const LaunchOptions options =
        LaunchOptions::parse({QStringLiteral("tessellon"), QStringLiteral("--state-dir"), bench.stateDirectory()});
    const auto diskCache =
        std::make_shared<IconDiskCache>(QDir(bench.path()).filePath(QStringLiteral("cache/icon-bench")));
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    bool warm = false;
    double cpu = 0;
    for (auto _ : state) {
        clearDirectory(bench.stateDirectory());
        MemoryUserDefaults defaults;
        LauncherSession session(options, bench.sessionEnvironment(defaults));
        session.start();
        QStringList ids;
        for (int i = 0; i < members; ++i)
            ids.append(QStringLiteral("org.tessellon.bench.app%1").arg(kApps - members + i));
        session.commit([&](LauncherLayout &layout) {
            for (const QString &id : std::as_const(ids))
                layout.remove(QStringLiteral("app:") + id);
            layout.insert(LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("F-Bench"), QStringLiteral("Bench"), ids)),
                          0, 0);
            layout.normalizePages(35);
        });
        IconProvider icons(IconProvider::Loader(&BundleIconReader::readIcon), diskCache);
        double now = 10;
        LauncherView view(QRect(QPoint(0, 0), kScreen), session, icons, options);
        view.setTimeSource([&now] { return now; });
        view.show();
        view.animateIn();
        now += 1;
        view.presentation().clock().fire();
        if (!warm) {
            // Every icon stored in the disk cache at the side the grid draws.
            for (const AppItem &app : session.apps())
                icons.icon(app);
            warm = true;
        }
        waitUntilReady(icons, view);
        icons.retainOnly({});
        view.rebuild();
        waitUntilReady(icons, view);
        view.render(&target);
        if (!view.grid().entries().value(0).isFolder()) {
            state.SkipWithError("no folder on the first page");
            break;
        }
        const QRectF frame = view.grid().layouter().tileFrames().at(0);
        const QPointF at = view.grid().tilesHost()->mapTo(&view, QPointF(frame.center().x(), frame.top() + 10));
        const auto click = [&] {
            QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(&view, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(&view, &release);
        };
        // Every member of the page that shows has its icon.
        const auto membersShown = [&] {
            const FolderOverlay *overlay = view.folderHost().overlay();
            if (!overlay)
                return false;
            const QList<FolderItem> shown = overlay->tilesCanvas()->visibleItems();
            return !shown.isEmpty() && std::all_of(shown.cbegin(), shown.cend(), [](const FolderItem &item) {
                return item.icon.has_value();
            });
        };
        const auto open = [&]() -> double {
            QElapsedTimer clock;
            clock.start();
            const double cpuBefore = threadCpuSeconds();
            click();
            while (!membersShown() && clock.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            view.render(&target);
            cpu += threadCpuSeconds() - cpuBefore;
            benchmark::DoNotOptimize(target.constBits());
            return membersShown() ? double(clock.nsecsElapsed()) / 1e9 : -1;
        };
        if (again) {
            const double first = cpu;
            open();
            cpu = first;
            view.closeFolder();
            QCoreApplication::processEvents();
            view.render(&target);
        }
        const double seconds = open();
        if (seconds < 0) {
            state.SkipWithError("the members never showed");
            break;
        }
        state.SetIterationTime(seconds);
        view.closeFolder();
        QCoreApplication::processEvents();
    }
    // The main thread's own time in the measured part: on a loaded machine
    // the time from the click waits for the scheduler too.
    state.counters["main_thread_cpu_ms"] = 1e3 * cpu / double(std::max<int64_t>(1, state.iterations()));
}

void BM_FolderOpen_First(benchmark::State &state)
{
    folderOpen(state, false);
}
BENCHMARK(BM_FolderOpen_First)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_FolderOpen_Again(benchmark::State &state)
{
    folderOpen(state, true);
}
BENCHMARK(BM_FolderOpen_Again)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The edit-mode wobble as the window paints it: one tick of the edit clock
// moves every tile of a full page (35), and what changed is painted into the
// window's backing store. The counter is the share of one core the wobble
// takes at 60 frames a second (the process's CPU time per frame x 60: Qt may
// hand large draws to its own threads). Goals: 10 % at 1920 x 1080, 20 % at
// 3840 x 2160; bench/wobble_cpu.sh measures the real program on X.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void wobbleFrames(benchmark::State &state, QSize screen)
{
    LiveView live(screen);
    live.view->enterEditModeForAutomation();
    if (!live.view->editMode().isEditing() || !live.view->editMode().clock().isRunning()
        || live.view->grid().tiles().size() != 35) {
        state.SkipWithError("no wobbling page of 35 tiles");
        return;
    }
    // The clock is driven by hand from here on.
    live.view->editMode().clock().stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    const double interval = 1.0 / 60;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        live.now += interval;
        // One frame of the wobble, as its clock gives it.
        emit live.view->editMode().jiggleFrame(live.now);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        cpu += processCpuSeconds() - before;
        settle(state);
    }
    state.counters["core_percent_at_60Hz"] = 100 * cpu / double(std::max<int64_t>(1, state.iterations())) * 60;
}

void BM_WobbleFrame(benchmark::State &state)
{
    wobbleFrames(state, kScreen);
}
BENCHMARK(BM_WobbleFrame)->Unit(benchmark::kMillisecond);

void BM_WobbleFrame4K(benchmark::State &state)
{
    wobbleFrames(state, kScreen4K);
}
BENCHMARK(BM_WobbleFrame4K)->Unit(benchmark::kMillisecond);

// Resident memory in bytes, from /proc (0 where there is none).
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096 : 0;
}

// The icon cache after every page was seen at 1920 x 1080, each page shown
// until its icons (and its neighbours', which load behind it) had arrived,
// as a person turning pages sees them: the icons it holds then (counters:
// how many, their bytes in all and per icon) and the process's resident
// memory. Goal: under 50 KB per further application.
void BM_IconMemory(benchmark::State &state)
{
    LiveView live;
    for (int page = 0; page < live.view->grid().pageCount(); ++page) {
        live.view->goToPage(page);
        live.view->finishPaging();
        waitUntilReady(live.icons, *live.view);
        live.paint();
    }
    double bytes = 0;
    qsizetype count = 0;
    for (auto _ : state) {
        bytes = 0;
        const QStringList paths = live.icons.cachedPaths();
        count = paths.size();
        for (const QString &path : paths) {
            if (const std::optional<QImage> icon = live.icons.cachedIcon(AppItem(QString(), QString(), path)))
                bytes += double(icon->sizeInBytes());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["cached_icons"] = double(count);
    state.counters["icon_cache_MB"] = bytes / 1e6;
    state.counters["icon_KB_per_app"] = bytes / double(std::max<qsizetype>(1, count)) / 1e3;
    state.counters["resident_MB"] = residentBytes() / 1e6;
}
BENCHMARK(BM_IconMemory)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Before the application object: the view renders without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
