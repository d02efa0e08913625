// An import's placing of a store's rows among the installed applications,
// for stores no launcher writes but a damaged or hostile file holds:
//   BM_ImportRepeatedIdentifier   200,000 rows naming one identifier (and one
//                                 not installed) against 10,000 applications
//   BM_ImportDifferentIdentifiers 60,000 rows, each naming another identifier
//                                 (one in a hundred installed, named without
//                                 case) against 10,000 applications
// Goal: each row costs a few look-ups, not a pass over every application: a
// second at most for either (the import runs on the main thread).
#include "import/imported_layout_row.h"
#include "import/layout_source_importer.h"
#include "model/app_item.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

#include <functional>

namespace {

QList<AppItem> installed()
{
    QList<AppItem> apps;
    for (int i = 0; i < 10000; ++i)
        apps.append(AppItem(QStringLiteral("org.example.App%1").arg(i), QStringLiteral("App %1").arg(i),
                            QStringLiteral("/usr/share/applications/org.example.App%1.desktop").arg(i)));
    return apps;
}

void placeRows(benchmark::State &state, int count, const std::function<QString(int)> &identifier)
{
    const QList<AppItem> apps = installed();
    QList<ImportedLayoutRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(ImportedLayoutRow{identifier(i), double(i), QString(), QString()});
    for (auto _ : state) {
        const auto layout = LayoutSourceImporter::buildLayout(rows, 35, LayoutSource::launchNext, apps);
        benchmark::DoNotOptimize(layout.allBundleIDs().size());
    }
}

void BM_ImportRepeatedIdentifier(benchmark::State &state)
{
    placeRows(state, 200000,
              [](int i) { return i % 2 ? QStringLiteral("com.absent.Gone") : QStringLiteral("App 9999"); });
}
BENCHMARK(BM_ImportRepeatedIdentifier)->Unit(benchmark::kMillisecond);

void BM_ImportDifferentIdentifiers(benchmark::State &state)
{
    placeRows(state, 60000, [](int i) {
        return i % 100 ? QStringLiteral("com.absent.App%1").arg(i) : QStringLiteral("app %1").arg(i / 100 * 37 % 10000);
    });
}
BENCHMARK(BM_ImportDifferentIdentifiers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
