#include "layout_imports.h"

#include "foundation/log.h"
#include "model/app_item.h"
#include "model/launcher_layout.h"
#include "model/layout_backup.h"
#include "model/settings.h"

#include <algorithm>

LayoutImports::LayoutImports(Session &session, const SessionEnvironment &environment)
    : m_session(session), m_env(environment)
{
}

void LayoutImports::importRequested(const LaunchOptions &options)
{
    if (options.importPath) {
        // A file is read as the kind named, and as BuhoLaunchpad's store when
        // none or no known kind is named.
        const LayoutSource source =
            LayoutSource::fromRawValue(options.importSource.value_or(QStringLiteral("buhoLaunchpad")))
                .value_or(LayoutSource::buhoLaunchpad);
        importLayout(LayoutSourceRecord(source, *options.importPath, false));
    } else if (options.importSource) {
        const QList<LayoutSourceRecord> records = availableLayoutSources();
        const auto found = std::find_if(records.cbegin(), records.cend(), [&](const LayoutSourceRecord &record) {
            return record.source.rawValue() == *options.importSource;
        });
        if (found != records.cend())
            importLayout(*found);
        else
            Log::write("[import] source=%@ not found on this machine", *options.importSource);
    } else if (options.importNative) {
        importNativeLayout();
    }
}

bool LayoutImports::importLayout(const LayoutSourceRecord &record)
{
    // An import places every application, not the first page's alone.
    m_session.finishStart();
    const SQLRunner runner = m_env.runner ? m_env.runner : LayoutSourceImporter::systemRunner();
    QString failure;
    std::optional<LayoutSourceSnapshot> snapshot = LayoutSourceImporter::read(
        record, m_session.apps(), m_session.settings().pageSize(), runner, std::nullopt, m_env.importer, &failure);
    // As a source that names no application installed here, one whose
    // installed applications are all hidden places none of them: applied, it
    // would still rearrange every application by name.
    if (snapshot && !snapshot->isEmpty() && !placesAnApplication(snapshot->layout)) {
        snapshot.reset();
        failure = QStringLiteral("every installed application it names is hidden");
    }
    if (!snapshot || snapshot->isEmpty()) {
        m_lastSummary.reset();
        m_lastSource.reset();
        m_lastDetail.clear();
        Log::write("[import] source=%@ empty or unreadable", record.source.rawValue());
        Log::write("[import] source=%@ reason=%@", record.source.rawValue(),
                   failure.isEmpty() ? QStringLiteral("no entry") : failure);
        return false;
    }

    // Every import, whichever command asked for it, replaces the arrangement
    // from here on: the one on disk is kept beside it first. Only here, once
    // there is something to apply, so that a failed or empty import never
    // replaces the backup of an earlier arrangement. Before the grid is
    // adopted, whose save already re-pages the file.
    LayoutBackup::keep(m_session.layoutFile());

    if (m_session.settings().adoptImportGrid && snapshot->grid.columns && snapshot->grid.rows)
        m_session.adoptGrid(*snapshot->grid.columns, *snapshot->grid.rows);

    ImportSummary summary;
    const QList<AppItem> &apps = m_session.apps();
    // The page size as it stands now: the adopted grid's when one was adopted.
    const int pageSize = m_session.settings().pageSize();
    m_session.commit([&](LauncherLayout &layout) { summary = layout.applyImportedLayout(snapshot->layout, apps, pageSize); });

    m_lastSummary = summary;
    m_lastSource = record.source;
    m_lastDetail = snapshot->probeDetail;
    Log::write("[import] pages=%d folders=%d apps=%d names=%@ source=%@ schema=%@ grid=%@", summary.pageCount,
               summary.folderCount, summary.appCount, summary.folderNames.join(QLatin1Char(',')),
               record.source.rawValue(), snapshot->probeDetail,
               snapshot->grid.label().value_or(QStringLiteral("none")));
    return true;
}

bool LayoutImports::placesAnApplication(const LaunchpadLayout &imported) const
{
    const QStringList ids = imported.allBundleIDs();
    const QSet<QString> named(ids.cbegin(), ids.cend());
    const QSet<QString> &hidden = m_session.layout().hiddenIDs;
    const QList<AppItem> &apps = m_session.apps();
    return std::any_of(apps.cbegin(), apps.cend(), [&](const AppItem &app) {
        const QString id = app.stableID();
        return named.contains(id) && !hidden.contains(id);
    });
}

QList<LayoutSourceRecord> LayoutImports::availableLayoutSources() const
{
    const std::optional<QString> darwinUserDir =
        m_env.darwinUserDirectory ? m_env.darwinUserDirectory() : std::optional<QString>();
    return LayoutSourceCatalog::discover(m_env.home, darwinUserDir, m_env.isReadable, m_env.isDirectory,
                                         m_env.directoryEntries, m_env.temporaryDirectory);
}

bool LayoutImports::importNativeLayout()
{
    const QList<LayoutSourceRecord> records = availableLayoutSources();
    for (const LayoutSourceRecord &record : records) {
        if (record.source == LayoutSource::systemLaunchpad)
            return importLayout(record);
    }
    m_lastSummary.reset();
    return false;
}

void LayoutImports::logAvailableLayoutSources(const LaunchOptions &options) const
{
    if (!options.listSources)
        return;
    const QList<LayoutSourceRecord> records = availableLayoutSources();
    Log::write("[sources] count=%d", int(records.size()));
    for (const LayoutSourceRecord &record : records)
        Log::write("[sources] %@ path=%@", record.source.rawValue(), record.path);
}
