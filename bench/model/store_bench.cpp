/*
 * Times the layout store on one large generated layout in two ways: a save followed by a load
 * through a temporary directory, and an in-memory encode followed by a decode. Each benchmark
 * builds the layout once, before its timed loop, so only the store's work is measured. The main
 * function creates a QCoreApplication before the benchmark library parses its flags and runs the
 * registered benchmarks.
 */
#include "model/layout_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// 1,000 applications: every tenth slot a folder of five members, 35 slots a page.
LauncherLayout largeLayout()
{
    QList<LauncherLayout::Page> pages;
    LauncherLayout::Page page;
    int app = 0;
    while (app < 1000) {
        // Slots 9, 19 and 29 of each page become folders. For example, slots 0 to 8 take apps 0 to
        // 8, and slot 9 is a folder of apps 9 to 13 named "Folder 14", because the counter has
        // already moved past the members.
        if (page.size() % 10 == 9) {
            QStringList members;
            // The second bound lets the last folder hold fewer than five members, so no app index
            // reaches 1000.
            for (int i = 0; i < 5 && app < 1000; ++i)
                members << QStringLiteral("com.example.app%1").arg(app++);
            page.append(LayoutEntry::makeFolder(
                LayoutFolder(LayoutFolder::newIdentifier(), QStringLiteral("Folder %1").arg(app), members)));
        } else {
            page.append(LayoutEntry::app(QStringLiteral("/Applications/Example %1.app").arg(app++)));
        }
        if (page.size() == 35) {
            pages.append(page);
            page.clear();
        }
    }
    // A final page with fewer than 35 slots is kept too.
    if (!page.isEmpty())
        pages.append(page);
    LauncherLayout layout(pages);
    for (int i = 0; i < 50; ++i) {
        layout.hiddenIDs.insert(QStringLiteral("com.example.hidden%1").arg(i));
        // The overrides are keyed by the same paths as apps 0 to 49, so these entries match apps
        // that are really in the layout.
        layout.nameOverrides.insert(QStringLiteral("/Applications/Example %1.app").arg(i), QStringLiteral("Name %1").arg(i));
    }
    layout.customSources = {QStringLiteral("/opt/apps"), QStringLiteral("/srv/apps")};
    return layout;
}

void BM_LayoutSaveAndLoad(benchmark::State &state)
{
    // The directory is created per run and removed with the QTemporaryDir when the benchmark
    // returns.
    QTemporaryDir dir;
    LayoutStore store(dir.path());
    const LauncherLayout layout = largeLayout();
    for (auto _ : state) {
        if (!store.save(layout))
            state.SkipWithError("save failed");
        // Each load reads back the file just written by the save in the same iteration.
        LauncherLayout loaded = store.load();
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LayoutSaveAndLoad)->Unit(benchmark::kMillisecond);

void BM_LayoutEncodeDecode(benchmark::State &state)
{
    const LauncherLayout layout = largeLayout();
    for (auto _ : state) {
        const QByteArray bytes = LayoutStore::encodeLayout(layout);
        std::optional<LauncherLayout> decoded = LayoutStore::decodeLayout(bytes);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_LayoutEncodeDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
