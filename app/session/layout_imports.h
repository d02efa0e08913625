#pragma once

#include "options/launch_options.h"
#include "session/session_environment.h"

#include "import/layout_source.h"
#include "model/import_summary.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct LaunchpadLayout;
struct LauncherLayout;
struct AppItem;
struct Settings;

// The import of another launcher's arrangement into the session: finding the
// layout sources present for this user, reading one, adopting its grid when
// the settings say so, and applying it to the layout through the session's
// own operations, which save it. Remembers what the last import applied for
// the settings window's status line.
class LayoutImports
{
public:
    // What an import reads of the session it changes, and the session's own
    // operations it changes it through.
    class Session
    {
    public:
        virtual ~Session() = default;
        // An import places every application, not the first page's alone.
        virtual void finishStart() = 0;
        virtual const QList<AppItem> &apps() const = 0;
        virtual const LauncherLayout &layout() const = 0;
        virtual const Settings &settings() const = 0;
        virtual QString layoutFile() const = 0;
        virtual void adoptGrid(int columns, int rows) = 0;
        // Changes the layout and saves it.
        virtual void commit(const std::function<void(LauncherLayout &)> &change) = 0;
    };

    // `session` and `environment` outlive the imports; the environment gives
    // the discovery and the reading of the sources.
    LayoutImports(Session &session, const SessionEnvironment &environment);

    LayoutImports(const LayoutImports &) = delete;
    LayoutImports &operator=(const LayoutImports &) = delete;

    // The import `options` ask for ("--import-path", "--import-source",
    // "--import-native"), if any: at start-up, or for a later start that
    // handed its command line over.
    void importRequested(const LaunchOptions &options);
    // True when a non-empty layout was read and applied; the layout file it
    // replaced is then kept as "layout.previous.json" (LayoutBackup). An
    // empty or unreadable source changes nothing, that backup included.
    bool importLayout(const LayoutSourceRecord &record);
    bool importNativeLayout();
    // The layout sources present for this user, in discovery order.
    QList<LayoutSourceRecord> availableLayoutSources() const;
    // "--list-sources": "[sources] count=%d", then "[sources] %@ path=%@" per
    // source. Writes nothing unless `options` ask for it.
    void logAvailableLayoutSources(const LaunchOptions &options) const;

    // What the last import applied; cleared by one that applied nothing.
    const std::optional<ImportSummary> &lastSummary() const { return m_lastSummary; }
    const std::optional<LayoutSource> &lastSource() const { return m_lastSource; }
    const QString &lastDetail() const { return m_lastDetail; }

private:
    // Whether applying `imported` places one of the applications it names:
    // one installed here and not hidden.
    bool placesAnApplication(const LaunchpadLayout &imported) const;

    Session &m_session;
    const SessionEnvironment &m_env;
    std::optional<ImportSummary> m_lastSummary;
    std::optional<LayoutSource> m_lastSource;
    QString m_lastDetail;
};
