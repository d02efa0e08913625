#pragma once

#include "options/launch_options.h"
#include "session/command_line_overrides.h"
#include "session/folder_readings.h"
#include "session/folder_scan.h"
#include "session/hot_key_status.h"
#include "session/layout_imports.h"
#include "session/layout_search.h"
#include "session/pinned_apps.h"
#include "session/scan_reconciler.h"
#include "session/scan_refresh.h"
#include "session/session_environment.h"

#include "model/app_item.h"
#include "model/launcher_layout.h"
#include "model/layout_entry.h"
#include "model/layout_store.h"
#include "model/search_index.h"
#include "model/settings.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class UserDefaults;

// The live model of the launcher and the one broker between the model and its
// files: the installed applications, the layout and the settings. Views read
// it and change it only through its operations, which save what they changed
// and then signal, in a fixed order: change in memory, write, settingsChanged
// (settings changes only), then changed. Any number of views connect to the
// signals for their own lifetime. Main thread only; every operation is
// synchronous.
//
// The session keeps what a scan found and starts up on it; its other jobs are
// parts of their own, each with one job: the readings of the application
// folders that the scans take, begun ahead and waited for up to the first
// page (FolderReadings), fitting the layout to a scan (ScanReconciler), the
// folder watch and the refresh of a stale scan (ScanRefresh), the search (LayoutSearch), the command line's
// overrides of the settings (CommandLineOverrides, which the settings' write
// path consults), and the parts of the run its readers share: the pinned list
// (PinnedApps), the imports of other launchers' arrangements (LayoutImports)
// and the hot key's status (HotKeyStatus).
class LauncherSession : public QObject
{
    Q_OBJECT

public:
    // Every effect outside the process, each replaceable.
    using Environment = SessionEnvironment;

    // The layout store for these options: in memory when `environment` has no
    // home and nothing else places the state files.
    static LayoutStore storeFor(const LaunchOptions &options, const Environment &environment);

    using LayoutChange = std::function<void(LauncherLayout &)>;
    using SettingsChange = std::function<void(Settings &)>;

    // `layoutAhead`: the layout file read ahead (LayoutStore::readAhead()),
    // taken when it is still the store's file as it is now.
    explicit LauncherSession(const LaunchOptions &options = LaunchOptions::parse(),
                             Environment environment = Environment::system(),
                             std::optional<LayoutStore::ReadAhead> layoutAhead = std::nullopt);
    ~LauncherSession() override;

    LauncherSession(const LauncherSession &) = delete;
    LauncherSession &operator=(const LauncherSession &) = delete;

    // --- State (read-only outside the operations) --------------------------------

    const QList<AppItem> &apps() const { return m_apps; }
    const LauncherLayout &layout() const { return m_layout; }
    // The settings in force for this run (command-line overrides included).
    const Settings &settings() const { return m_settings; }
    const LayoutStore &store() const { return m_store; }
    const LaunchOptions &options() const { return m_options; }
    // The settings as the user defaults hold them: the settings in force with
    // every field that a command-line override still shadows put back to the
    // user's own value.
    Settings persistentSettings() const;
    // A "--columns" or "--rows" override is in force and changes the page size.
    bool hasGridOverride() const;

    // --- The parts of the run ------------------------------------------------------

    PinnedApps &pinnedApps() { return m_pinnedApps; }
    const PinnedApps &pinnedApps() const { return m_pinnedApps; }
    LayoutImports &imports() { return m_imports; }
    const LayoutImports &imports() const { return m_imports; }
    HotKeyStatus &hotKeyStatus() { return m_hotKeyStatus; }
    const HotKeyStatus &hotKeyStatus() const { return m_hotKeyStatus; }

    // --- Start-up and rescan --------------------------------------------------------

    // The first rescan, then the import the command line asks for. After
    // prefetchScan(), with a stored layout and no import asked for, it
    // returns as soon as the reading has found the applications of the
    // first page as stored, which the views can show at once; the rest of
    // the rescan (the fit of the layout, the save, changed()) follows on the
    // main thread once the whole reading is done.
    void start();
    // Starts reading the application folders on a worker thread, so that the
    // reading overlaps what the start does before start(): the first rescan
    // takes the result, if the folders and custom sources are still the ones
    // it was started with and none of the folders it listed changed since it
    // began. Nothing when a reading is held already.
    void prefetchScan();
    // Holds `reading` (FolderReadings::readAhead()) for the first rescan, as
    // prefetchScan() would have begun it. One of other folders or custom
    // sources than this session reads, or one that comes after a reading is
    // held, is set aside, and prefetchScan() begins the right one.
    void takeReadingAhead(FolderReading reading);
    // start() returned with the first page and its rescan is still to come.
    bool startPending() const { return m_startPending; }
    // Until allowStartFinish(), the reading's being done finishes no start:
    // fitting the whole reading (the layout, the search index, the grid made
    // again) would come before the first frame of the launcher, which holds
    // it until that frame is up. finishStart() still finishes at once.
    void holdStartFinish() { m_startFinishHeld = true; }
    void allowStartFinish();
    // The rest of a start that returned at the first page, at once: waits for
    // the reading and fits the layout to it. What needs every application
    // (an import, a reorganization) calls it first; nothing when no start is
    // pending.
    void finishStart();
    // Scans the application folders and the custom sources, merges the system
    // launcher's catalog, fits the layout to the result, saves, emits changed().
    void rescan(const QSet<QString> &excludingAppIDs = {});
    // A bundle was added to or removed from a folder the last scan listed
    // since that scan (the folder watch said so).
    bool scanIsStale() const { return m_scanRefresh.isStale(); }
    // When the scan is stale: scans again on a worker thread and, back on
    // the main thread, fits the layout to the result as rescan() does
    // (changed() tells when), or only renews the watch when the same
    // applications were found. True when such a scan started.
    bool refreshIfStale();
    // "[language] startup=%@ preference=%@ override=%@".
    void logLanguageChoice() const;

    // --- Changes -------------------------------------------------------------------

    // Writes the layout (result ignored; the store logs a failure).
    void save();
    // Applies `change` to the layout, saves, emits changed().
    void commit(const LayoutChange &change);
    // Applies `change` to the settings (unclamped), configures the language,
    // writes the defaults when `persist`, re-pages and saves the layout, then
    // emits settingsChanged() and changed().
    void updateSettings(const SettingsChange &change, bool persist = true);
    // Applies `change` in memory for a look (a slider being dragged):
    // configures the language, re-pages in memory and emits settingsChanged()
    // and changed(), but writes neither the defaults nor the layout. The
    // updateSettings() that follows writes both.
    void previewSettings(const SettingsChange &change);
    // An imported arrangement's grid, taken as the user's own choice: stored,
    // and in force even over a grid given on the command line.
    void adoptGrid(int columns, int rows);
    // A concrete language: clears the "--language" override and puts the
    // language in force for this run without storing it. `system`: nothing.
    void switchLanguageForAutomation(AppLanguage language);
    void reorganize();
    void addSource(const QString &path);
    void removeSource(const QString &path);

    // --- Queries -------------------------------------------------------------------

    // The application of an application entry, when known.
    std::optional<AppItem> appFor(const LayoutEntry &entry) const;
    std::optional<AppItem> app(const QString &id) const;
    // Folder name; the application's display name; an unknown application's id.
    QString titleFor(const LayoutEntry &entry) const;
    bool isHidden(const LayoutEntry &entry) const;
    // The pages as the launcher shows them (hidden applications after the
    // others when they are shown).
    QList<QList<LayoutEntry>> displayPages() const;
    // The top-level entries that match, best first; everything displayed for
    // an empty query.
    QList<LayoutEntry> searchEntries(const QString &query) const;
    // How many entries searchEntries(query) gives.
    qsizetype searchCount(const QString &query) const;
    // searchEntries(query).mid(from, count), with only as much of the order
    // worked out as these entries need: a page of results costs time linear
    // in the number of matches, and the next page asked for with the same
    // query goes on from where this one stopped.
    QList<LayoutEntry> searchEntries(const QString &query, qsizetype from, qsizetype count) const;

signals:
    // After every change, once it is saved (a pin's too).
    void changed();
    // After a settings change (updateSettings() or previewSettings()), just
    // before changed().
    void settingsChanged();

private:
    UserDefaults &userDefaults() const;
    // What a settings change writes besides taking effect.
    enum class SettingsWrites { none, layout, defaultsAndLayout };
    void changeSettings(const SettingsChange &change, SettingsWrites writes);
    void configureLanguage();
    void notifyChange();
    // The layout as written to disk: paged by the user's own grid while a
    // grid override is in force.
    LauncherLayout layoutForDisk() const;

    // finishStart(), unless the launcher holds the finish for its first frame.
    void finishStartUnlessHeld();
    // start() up to the first page; false when it has to wait for the whole
    // reading after all.
    bool startWithFirstPage();
    // rescan() on a reading already made.
    void applyScan(const FolderScan &scanned, const QSet<QString> &excludingAppIDs);
    // `apps` as the applications known, each found by its identifier.
    void keepApps(QList<AppItem> apps);

    // The session as its imports see it: what they read of it and the
    // operations they change it through.
    class ImportsSession final : public LayoutImports::Session
    {
    public:
        explicit ImportsSession(LauncherSession &session) : m_session(session) {}
        void finishStart() override { m_session.finishStart(); }
        const QList<AppItem> &apps() const override { return m_session.apps(); }
        const LauncherLayout &layout() const override { return m_session.layout(); }
        const Settings &settings() const override { return m_session.settings(); }
        QString layoutFile() const override { return m_session.store().fileURL(); }
        void adoptGrid(int columns, int rows) override { m_session.adoptGrid(columns, rows); }
        void commit(const LayoutChange &change) override { m_session.commit(change); }

    private:
        LauncherSession &m_session;
    };

    Environment m_env;
    // After m_env, whose reader and folders it reads with.
    FolderReadings m_readings{m_env.readFolders, m_env.applicationDirectories};
    bool m_startPending = false;
    bool m_startFinishHeld = false;
    ScanRefresh m_scanRefresh;
    ScanReconciler m_reconciler{m_env};
    QList<AppItem> m_apps;
    // Where each stable identifier's application is in m_apps (the last one
    // when several share it): a place rather than a second copy of every
    // application.
    QHash<QString, qsizetype> m_appIndexByID;
    LaunchOptions m_options;
    LayoutStore m_store;
    LauncherLayout m_layout;
    // Over m_layout: declared after it.
    LayoutSearch m_search{m_layout};
    Settings m_settings;
    CommandLineOverrides m_overrides;
    PinnedApps m_pinnedApps;
    ImportsSession m_importsSession{*this};
    LayoutImports m_imports{m_importsSession, m_env};
    HotKeyStatus m_hotKeyStatus;
};
