/*
 * Turns one discovered layout store into a snapshot of pages and folders. read() sends the system
 * launcher's database to LaunchpadImporter, a property list to PropertyListWalker, and a SQLite
 * file or folder through a schema probe, a column plan and the SQL runner; the rows from the last
 * two go through orderPagesNumerically() and buildLayout(). buildLayout() resolves each identifier
 * against the installed applications, splits the rows into pages and gathers grouped rows into
 * folders. Every path writes its reason into the failure string and yields nothing unless the
 * layout names at least one installed application; Environment carries every disk and tool access,
 * so it can be replaced as a whole.
 */
#include "layout_source_importer.h"

#include "foundation/bounded_read.h"
#include "foundation/log.h"
#include "foundation/native_path.h"
#include "foundation/property_list.h"
#include "layout_id_resolver.h"
#include "localization/l10n.h"
#include "sqlite_column_plan.h"
#include "sqlite_schema_probe.h"
#include "sqlite_tool_runner.h"

#include <QFile>
#include <QHash>
#include <QMetaType>
#include <QRegularExpression>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString joinPath(const QString &directory, const QString &name)
{
    // Adds the slash only when missing: "/a/" and "/a" both give "/a/x.db".
    return directory.endsWith(QLatin1Char('/')) ? directory + name : directory + QLatin1Char('/') + name;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
    // Opened through the path's own bytes (a name that is not UTF-8 is the
    // file the user named), without waiting on a FIFO, and checked on the
    // open file: a FIFO or device would block or never end; a huge file is
    // no preference list.
    const int descriptor = ::open(NativePath::encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    QFile file;
    struct stat status;
    // Until QFile owns the descriptor it must be closed here; after a successful open,
    // AutoCloseHandle makes QFile close it on every later return.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    // Checked with fstat() on the open descriptor, so the type and size tested belong to the file
    // that is read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || qint64(status.st_size) > maxBytes)
        return std::nullopt;
    // The limit passed is one past maxBytes, so the size test below rejects any result longer than
    // maxBytes.
    QByteArray bytes = readAtMost(file, maxBytes + 1, qint64(status.st_size));
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

// NaN has no place in an order: it would break every comparison it meets.
double orderKey(double order)
{
    // A NaN order sorts as 0, beside any row whose order really is 0.
    return std::isnan(order) ? 0.0 : order;
}

// A page key that is a plain decimal number, or empty (which joins page "0").
std::optional<double> numericPage(const QString &page)
{
    // Rows without a page key sort as page 0.
    if (page.isEmpty())
        return 0.0;
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    if (!decimal.match(page).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = page.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isList(const QVariant &value)
{
    // A string list counts as a list too; walk() reads either through toList().
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

bool isMap(const QVariant &value)
{
    // A hash counts as a map too; walkMap() receives it through toMap().
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

bool isString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// A substring test: "subgroups" matches "group", and "pages" matches "page".
bool containsAny(const QString &lowerKey, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (lowerKey.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// Walks a property list for application identifiers, remembering the group
// (folder) and page each was found under.
class PropertyListWalker
{
public:
    QList<ImportedLayoutRow> rows;

    // Strings are the leaves: each one looksLikeApp() accepts becomes a row, in the order the walk
    // meets them.
    void walk(const QVariant &value, const QString &key, const QString &group, const QString &page, int depth)
    {
        // Values 8 or more levels below the root are never looked at.
        if (depth >= 8)
            return;
        if (isString(value)) {
            const QString text = value.toString();
            if (LayoutSourceImporter::looksLikeApp(text))
                rows.append(ImportedLayoutRow{text, double(rows.size()), page, group});
            return;
        }
        if (isList(value)) {
            walkList(value.toList(), key, group, page, depth);
            return;
        }
        // Numbers, booleans, dates and data are neither applications nor containers, and are
        // skipped.
        if (isMap(value))
            walkMap(value.toMap(), key, group, page, depth);
    }

private:
    // One counter for the whole walk, so fallback group names within one property list never
    // repeat.
    int m_fallbackCounter = 0;

    QString nextFallbackName()
    {
        ++m_fallbackCounter;
        // The counter is raised first, so the first fallback name is built from 1.
        return L(QStringLiteral("分组 %d"), m_fallbackCounter);
    }

    void walkList(const QVariantList &list, const QString &key, const QString &group, const QString &page, int depth)
    {
        const QString lowerKey = key.toLower();
        // Under such a key, an element that is itself a list or a map starts a new group or page;
        // strings in the same list stay where they are.
        const bool container =
            containsAny(lowerKey, {"group", "folder", "category", "apps", "items", "pages", "page"});
        // Any key containing "page" (so "pages" too) turns the element's index into its page key:
        // the third element is page "2".
        const bool pages = lowerKey.contains(QLatin1String("page"));
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QVariant &element = list.at(i);
            if (container && (isList(element) || isMap(element))) {
                if (pages)
                    walk(element, key, group, QString::number(i), depth + 1);
                else
                    walk(element, key, nextFallbackName(), page, depth + 1);
            } else {
                walk(element, key, group, page, depth + 1);
            }
        }
    }

    void walkMap(const QVariantMap &map, const QString &key, const QString &group, const QString &page, int depth)
    {
        QString groupName = group;
        // A map under a group-like key names its group by its "name" string, else its "title"
        // string, else by the counter.
        if (containsAny(key.toLower(), {"group", "folder", "category"})) {
            const QVariant name = map.value(QStringLiteral("name"));
            const QVariant title = map.value(QStringLiteral("title"));
            if (isString(name))
                groupName = name.toString();
            else if (isString(title))
                groupName = title.toString();
            else
                groupName = nextFallbackName();
        }
        // String values under these keys are labels, so a folder named "Games.app" or an id with
        // dots is not read as an application; values of other types are still walked.
        static const QSet<QString> labels = {QStringLiteral("name"), QStringLiteral("title"), QStringLiteral("id"),
                                             QStringLiteral("uuid")};
        // QVariantMap iterates in ascending key order.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (isString(it.value()) && labels.contains(it.key().toLower()))
                continue;
            walk(it.value(), it.key(), groupName, page, depth + 1);
        }
    }
};

// Identifiers that match no installed application are kept as they came (a
// partial match still imports), so a layout is never empty just because none
// of its identifiers is installed: this tells that case apart.
bool namesInstalledApplication(const LaunchpadLayout &layout, const QList<AppItem> &apps)
{
    // The set is built once, so the check costs one look-up per installed application.
    const QStringList ids = layout.allBundleIDs();
    const QSet<QString> named(ids.cbegin(), ids.cend());
    return std::any_of(apps.cbegin(), apps.cend(),
                       [&named](const AppItem &app) { return named.contains(app.stableID()); });
}

// One slot of a page being built: an application, or the place of a group.
// Kept apart from identifiers, so no imported text can pose as a folder.
struct Slot
{
    QString appID;
    // -1 for an application slot; otherwise the place of the group in the page's list of groups.
    qsizetype groupIndex = -1;
};

} // namespace

// The real machine: disk tests from the catalog, property lists read by readRegularFile() with the
// kMaxPropertyListBytes limit, and a runner made from the process environment on each read of the
// system launcher's database.
LayoutSourceImporter::Environment LayoutSourceImporter::Environment::system()
{
    Environment env;
    env.isReadable = LayoutSourceCatalog::defaultIsReadable();
    env.isDirectory = LayoutSourceCatalog::defaultIsDirectory();
    env.directoryEntries = LayoutSourceCatalog::defaultDirectoryEntries();
    env.readFile = [](const QString &path) { return readRegularFile(path, kMaxPropertyListBytes); };
    env.grid = [] { return DockGridPreference::systemPreference(); };
    env.launchpad = LaunchpadImporter::Environment::system();
    env.launchpadRunner = [] { return SQLRunner(SQLiteToolRunner::fromEnvironment()); };
    return env;
}

SQLRunner LayoutSourceImporter::systemRunner()
{
    SQLiteToolRunner runner = SQLiteToolRunner::fromEnvironment();
    runner.launchFailureLog = SQLiteToolRunner::probeFailureLog;
    return runner;
}

std::optional<LayoutSourceSnapshot> LayoutSourceImporter::read(const LayoutSourceRecord &record,
                                                               const QList<AppItem> &apps, int pageSize,
                                                               const SQLRunner &runner,
                                                               const std::optional<QByteArray> &plistData,
                                                               const Environment &env, QString *failure)
{
    // A null failure pointer is allowed; messages then go to this local string.
    QString ignored;
    if (!failure)
        failure = &ignored;
    // Cleared first, so a returned snapshot always comes with an empty failure.
    failure->clear();
    if (!env.isReadable(record.path)) {
        *failure = QStringLiteral("unreadable");
        return std::nullopt;
    }
    // Without a grid source, the default-constructed preference is used.
    const DockGridPreference grid = env.grid ? env.grid() : DockGridPreference{};

    if (record.source == LayoutSource::systemLaunchpad) {
        // A copy, so the query set below never changes the caller's environment.
        LaunchpadImporter::Environment launchpad = env.launchpad;
        const SQLRunner nativeRunner = env.launchpadRunner ? env.launchpadRunner() : SQLRunner();
        // Only a runner that exists replaces the importer's own query.
        if (nativeRunner)
            launchpad.query = SQLiteToolRunner::byteRunner(nativeRunner);
        // Checked before anything is read: a refused database is logged, and its reason is
        // returned after "refused: ".
        if (launchpad.distrust) {
            if (const std::optional<QString> reason = launchpad.distrust(record.path)) {
                Log::write("[import] refused database=%@ reason=%@", record.path, *reason);
                *failure = QStringLiteral("refused: ") + *reason;
                return std::nullopt;
            }
        }
        LayoutSourceSnapshot snapshot(record.source, LaunchpadImporter::nativeLayout(record.path, launchpad), grid,
                                      QStringLiteral("items/apps/groups"));
        if (snapshot.isEmpty()) {
            // The runner's own last error says more than the generic message, so it wins when
            // present.
            const QString why = SQLiteToolRunner::lastFailure(nativeRunner);
            *failure = why.isEmpty() ? QStringLiteral("no usable table") : why;
            return std::nullopt;
        }
        // A layout of identifiers none of which is installed fails here rather than importing as a
        // layout of unknown items.
        if (!namesInstalledApplication(snapshot.layout, apps)) {
            *failure = QStringLiteral("no installed application in the system launcher's database");
            return std::nullopt;
        }
        return snapshot;
    }

    // AppGrid's second candidates are its preference lists: read them as such,
    // not as SQLite files that could never yield a layout.
    const bool propertyList =
        record.source.isPropertyList() || record.path.endsWith(QLatin1String(".plist"), Qt::CaseInsensitive);
    if (propertyList) {
        // Bytes the caller already holds are used instead of reading the disk.
        const std::optional<QByteArray> bytes = plistData ? plistData : env.readFile(record.path);
        if (!bytes) {
            *failure = QStringLiteral("unreadable: not a regular file of at most %1 bytes").arg(kMaxPropertyListBytes);
            return std::nullopt;
        }
        // parsePropertyList() writes its own reason into failure.
        const std::optional<QList<ImportedLayoutRow>> rows = parsePropertyList(*bytes, failure);
        if (!rows)
            return std::nullopt;
        LayoutSourceSnapshot snapshot(record.source, buildLayout(*rows, pageSize, record.source, apps), grid,
                                      QStringLiteral("plist"));
        if (snapshot.isEmpty() || !namesInstalledApplication(snapshot.layout, apps)) {
            *failure = QStringLiteral("no installed application in the property list");
            return std::nullopt;
        }
        return snapshot;
    }

    if (record.isDirectory || env.isDirectory(record.path)) {
        // A folder store: its database files in the order discovery lists them.
        QStringList names;
        for (const QString &name : env.directoryEntries(record.path)) {
            if (LayoutSourceCatalog::isDatabaseFileName(name))
                names.append(name);
        }
        std::sort(names.begin(), names.end());
        *failure = QStringLiteral("no database file in the folder");
        for (const QString &name : names) {
            // The first file in sorted order that yields a snapshot is returned; later files are
            // not read.
            if (auto snapshot = readDatabaseFile(joinPath(record.path, name), record.source, apps, pageSize, runner,
                                                 env, grid, failure))
                return snapshot;
        }
        return std::nullopt;
    }
    return readDatabaseFile(record.path, record.source, apps, pageSize, runner, env, grid, failure);
}

std::optional<LayoutSourceSnapshot> LayoutSourceImporter::readDatabaseFile(const QString &path, LayoutSource source,
                                                                           const QList<AppItem> &apps, int pageSize,
                                                                           const SQLRunner &runner,
                                                                           const Environment &env,
                                                                           const DockGridPreference &grid,
                                                                           QString *failure)
{
    // A missing runner, an unreadable path and a directory all fail the same way before any query
    // runs.
    if (!runner || !env.isReadable(path) || env.isDirectory(path)) {
        *failure = QStringLiteral("unreadable");
        return std::nullopt;
    }
    const auto runnerFailure = [&runner](const QString &otherwise) {
        const QString why = SQLiteToolRunner::lastFailure(runner);
        return why.isEmpty() ? otherwise : why;
    };
    const SQLiteSchemaProbe probe = SQLiteSchemaProbe::probe(path, runner);
    const std::optional<SQLiteColumnPlan> plan = SQLiteColumnPlan::select(probe);
    if (!plan) {
        *failure = probe.tables.isEmpty() ? runnerFailure(QStringLiteral("no usable table"))
                                          : QStringLiteral("no usable table");
        return std::nullopt;
    }
    const std::optional<QString> output = runner(path, plan->rowsQuery());
    if (!output) {
        *failure = runnerFailure(QStringLiteral("query failed"));
        return std::nullopt;
    }
    // Pages are put in numeric order before the layout is built, because buildLayout() numbers
    // pages in the order it meets their keys.
    const QList<ImportedLayoutRow> rows = orderPagesNumerically(parseRows(*output));
    // The detail reads as the table count, then " tables · ", then the plan's own detail, for
    // example "3 tables · " followed by it.
    LayoutSourceSnapshot snapshot(source, buildLayout(rows, pageSize, source, apps), grid,
                                  QString::number(probe.tableNames().size()) + QStringLiteral(" tables · ") +
                                      plan->detail());
    if (snapshot.isEmpty() || !namesInstalledApplication(snapshot.layout, apps)) {
        *failure = QStringLiteral("no installed application in table ") + plan->table;
        return std::nullopt;
    }
    return snapshot;
}

QList<ImportedLayoutRow> LayoutSourceImporter::parseRows(const QString &output)
{
    QList<ImportedLayoutRow> rows;
    const QChar separator = LaunchpadImporter::separatorCharacter();
    // Lines are trimmed field by field, so a trailing carriage return never reaches a value. For
    // example, "com.a.b", "2", "1", "Tools" joined by the separator give identifier "com.a.b",
    // order 2, page "1" and group "Tools".
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(separator, Qt::KeepEmptyParts);
        // A line with only one field has no order and is dropped; a missing page or group field
        // reads as empty.
        if (fields.size() < 2)
            continue;
        auto field = [&fields](qsizetype i) { return i < fields.size() ? fields.at(i).trimmed() : QString(); };
        const QString bundleID = field(0);
        if (bundleID.isEmpty())
            continue;
        bool ok = false;
        double order = field(1).toDouble(&ok);
        // An order that does not parse, or parses as NaN, becomes 0.
        if (!ok || std::isnan(order))
            order = 0;
        rows.append(ImportedLayoutRow{bundleID, order, field(2), field(3)});
    }
    return rows;
}

QList<ImportedLayoutRow> LayoutSourceImporter::orderPagesNumerically(const QList<ImportedLayoutRow> &rows)
{
    struct Keyed
    {
        std::optional<double> number;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        keyed.push_back(Keyed{numericPage(rows.at(i).page), i});
    // Numbers by value before text; text keys compare equal, so the stable sort
    // keeps them (and the rows inside every page) in the order given.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.number.has_value() != b.number.has_value())
            return a.number.has_value();
        // When both keys are text, this is false both ways, so they count as equal.
        return a.number && *a.number < *b.number;
    });
    QList<ImportedLayoutRow> sorted;
    sorted.reserve(rows.size());
    for (const Keyed &k : keyed)
        sorted.append(rows.at(k.index));
    return sorted;
}

bool LayoutSourceImporter::looksLikeApp(const QString &text)
{
    // A path or a bundle file name always counts, even with spaces in it: "Final Cut.app" passes.
    if (text.startsWith(QLatin1Char('/')) || text.endsWith(QLatin1String(".app")))
        return true;
    if (text.contains(QLatin1Char(' ')))
        return false;
    // Otherwise a dotted word longer than three characters counts, such as "com.example.app";
    // "a.b" and "My App" do not.
    return text.contains(QLatin1Char('.')) && text.size() > 3;
}

std::optional<QList<ImportedLayoutRow>> LayoutSourceImporter::parsePropertyList(const QByteArray &data,
                                                                                 QString *failure)
{
    QString ignored;
    if (!failure)
        failure = &ignored;
    QString error;
    const std::optional<QVariant> root = PropertyList::parse(data, &error);
    if (!root) {
        *failure = QStringLiteral("not a property list: ") + error;
        return std::nullopt;
    }
    // A property list whose root is a plain value, such as a string, holds no layout.
    if (!isMap(*root) && !isList(*root)) {
        *failure = QStringLiteral("wrong type in a property list: the root is %1, not a dictionary or an array")
                       .arg(QString::fromLatin1(root->typeName()));
        return std::nullopt;
    }
    PropertyListWalker walker;
    // The key "root" contains no container word, so the top level starts no group or page.
    walker.walk(*root, QStringLiteral("root"), QString(), QString(), 0);
    if (walker.rows.isEmpty()) {
        *failure = QStringLiteral("no application in the property list");
        return std::nullopt;
    }
    return walker.rows;
}

LaunchpadLayout LayoutSourceImporter::buildLayout(const QList<ImportedLayoutRow> &rows, int pageSize,
                                                  LayoutSource source, const QList<AppItem> &apps)
{
    // A page size below 1 is treated as 1, so the division and modulo below never see zero.
    const qsizetype size = std::max(pageSize, 1);

    struct Kept
    {
        const ImportedLayoutRow *row;
        QString id;
    };
    QList<Kept> kept;
    QSet<QString> seen;
    // A damaged store may repeat one identifier any number of times. Every
    // repeat resolves as the first did and is dropped after it, so each text
    // is looked for among the applications once, not once a row.
    QSet<QString> resolved;
    // Built once for all rows, so each row costs a few look-ups rather than a pass over every
    // application.
    const LayoutIDResolver::Index installed(apps);
    for (const ImportedLayoutRow &row : rows) {
        // Trimmed before the repeat check, so " com.x " and "com.x" count as one text.
        const QString text = row.bundleID.trimmed();
        if (resolved.contains(text))
            continue;
        resolved.insert(text);
        const QString id = installed.resolve(text);
        // Different texts naming one application keep only the first: "Safari" and
        // "/Applications/Safari.app" may resolve to the same ID, and only the earlier row stays.
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        // The pointer is valid while rows is, which holds for the rest of this function.
        kept.append(Kept{&row, id});
    }
    // With nothing kept, the layout is the empty one rather than a layout with no pages.
    if (kept.isEmpty())
        return LaunchpadLayout::empty();

    struct PageList
    {
        QString key;
        QList<qsizetype> members; // indexes into kept
    };
    QList<PageList> lists;
    // If any kept row has a page key, pages follow the keys; otherwise rows are cut into pages of
    // the given size.
    const bool keyed = std::any_of(kept.cbegin(), kept.cend(), [](const Kept &k) { return !k.row->page.isEmpty(); });
    if (!keyed) {
        for (qsizetype i = 0; i < kept.size(); ++i) {
            // For example, with a size of 3, seven rows fill pages "0" (rows 0–2), "1" (rows 3–5)
            // and "2" (row 6).
            if (i % size == 0)
                lists.append(PageList{QString::number(i / size), {}});
            lists.last().members.append(i);
        }
    } else {
        QHash<QString, qsizetype> listOfKey;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            // An empty page key joins page "0". Pages appear in the order their keys are first
            // met, which is numeric order for rows from orderPagesNumerically().
            const QString key = kept.at(i).row->page.isEmpty() ? QStringLiteral("0") : kept.at(i).row->page;
            auto found = listOfKey.constFind(key);
            if (found == listOfKey.constEnd()) {
                found = listOfKey.insert(key, lists.size());
                lists.append(PageList{key, {}});
            }
            lists[*found].members.append(i);
        }
    }

    LaunchpadLayout layout;
    for (PageList &list : lists) {
        // Within a page, rows sort by order with NaN taken as 0; equal orders fall back to ID
        // order, so the result does not depend on the order the rows arrived in.
        std::stable_sort(list.members.begin(), list.members.end(), [&kept](qsizetype a, qsizetype b) {
            const double oa = orderKey(kept.at(a).row->order);
            const double ob = orderKey(kept.at(b).row->order);
            if (oa != ob)
                return oa < ob;
            return kept.at(a).id < kept.at(b).id;
        });

        QList<Slot> pageSlots;
        QList<std::pair<QString, QStringList>> groups;
        QHash<QString, qsizetype> groupOfName;
        for (qsizetype member : std::as_const(list.members)) {
            const QString &id = kept.at(member).id;
            const QString name = kept.at(member).row->group.trimmed();
            // A blank group or a group named "0" means the application sits on the page itself.
            if (name.isEmpty() || name == QLatin1String("0")) {
                pageSlots.append(Slot{id, -1});
                continue;
            }
            const auto found = groupOfName.constFind(name);
            // Later members join the existing group; the folder keeps the slot of its first
            // member.
            if (found != groupOfName.constEnd()) {
                groups[*found].second.append(id);
                continue;
            }
            groupOfName.insert(name, groups.size());
            pageSlots.append(Slot{QString(), groups.size()});
            groups.append({name, QStringList{id}});
        }

        LaunchpadPage page;
        for (const Slot &slot : std::as_const(pageSlots)) {
            if (slot.groupIndex < 0) {
                page.entries.append(LaunchpadEntry::app(slot.appID));
                continue;
            }
            const auto &group = groups.at(slot.groupIndex);
            // The folder ID joins the source, "-group-", the page key and the group's index on
            // that page, so page "2"'s second group gets the suffix "-group-2-1"; page keys and
            // per-page indexes do not repeat, so these IDs are distinct within one layout.
            page.entries.append(LaunchpadEntry::makeFolder(LaunchpadFolder{
                source.rawValue() + QStringLiteral("-group-") + list.key + QLatin1Char('-') +
                    QString::number(slot.groupIndex),
                group.first, group.second}));
        }
        if (!page.entries.isEmpty())
            layout.pages.append(page);
    }
    return layout;
}
