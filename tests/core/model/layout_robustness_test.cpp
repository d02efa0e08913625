/*
 * Fuzzes LauncherLayout with randomly built damaged layouts and checks the results against its
 * invariants. DamagedLayouts draws every choice from one seeded mt19937 through pick(), so each
 * run replays the same sequence and a failing round reproduces. Each round applies random
 * single-entry edits, then runs reconcile, unhide, applyImportedLayout, reorganize and
 * applyNativeOrder, each on its own copy or on the last sound result, and checks every result with
 * expectSound. Those checks require at least one page, pages no larger than max(1, pageSize),
 * unique entry ids, exactly one part per entry with a matching id, folders of two or more members,
 * and each known, unhidden application present exactly once.
 */
#include "layout_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace layout_test;

namespace {

// Layouts as a hand-edited or damaged layout file may hold them: no pages,
// repeated entries and members, entries with neither part or both, folders
// without members, ids that disagree with their contents. Every operation
// must cope, and a reconcile must give back a layout that keeps the rules.
class DamagedLayouts
{
public:
    // The fixed seed makes each round the same on every run.
    explicit DamagedLayouts(unsigned seed) : m_random(seed) {}

    // Only 12 ids, a0 to a11, so repeats across entries, folders and the scan are frequent.
    QString appID() { return QStringLiteral("a%1").arg(pick(12)); }

    int index()
    {
        static const int extremes[] = {INT_MIN, -1, 0, 1, 3, 40, INT_MAX};
        // Half the time an extreme such as INT_MIN, -1 or INT_MAX, otherwise 0 to 5.
        return pick(2) == 0 ? extremes[pick(7)] : pick(6);
    }

    LayoutEntry entry()
    {
        // Out of nine: one each for neither, disagreeing id and both; two for a folder; four for a
        // plain application.
        switch (pick(9)) {
        case 0:
            return LayoutEntry(QStringLiteral("x%1").arg(pick(3))); // neither
        case 1:
            // Two separate appID() calls, so the id matches the application only 1 time in 12.
            return LayoutEntry(QStringLiteral("app:%1").arg(appID()), appID()); // id disagrees
        case 2:
            return LayoutEntry(QStringLiteral("folder:F%1").arg(pick(3)), appID(), folder()); // both
        case 3:
        case 4:
            return LayoutEntry::makeFolder(folder());
        default:
            return LayoutEntry::app(appID());
        }
    }

    LayoutFolder folder()
    {
        QStringList members;
        const int count = pick(5); // 0 to 4, repeats likely
        for (int i = 0; i < count; ++i)
            members.append(appID());
        // Only four folder ids, F0 to F3, so separate folders often share an id; the name is
        // always "N".
        return LayoutFolder(QStringLiteral("F%1").arg(pick(4)), QStringLiteral("N"), members);
    }

    LauncherLayout layout()
    {
        QList<LauncherLayout::Page> pages;
        // Between 0 and 3 pages, each with 0 to 7 entries.
        const int pageCount = pick(4); // possibly none
        for (int p = 0; p < pageCount; ++p) {
            LauncherLayout::Page page;
            const int count = pick(8);
            for (int i = 0; i < count; ++i)
                page.append(entry());
            pages.append(page);
        }
        // asStored keeps the pages as built, so the damage reaches the operations.
        LauncherLayout result = LauncherLayout::asStored(pages);
        if (pick(2) == 0)
            result.hiddenIDs.insert(appID());
        return result;
    }

    QList<AppItem> apps()
    {
        QList<AppItem> result;
        // Between 0 and 13 scanned applications, with names from only five choices so names tie
        // often.
        const int count = pick(14);
        for (int i = 0; i < count; ++i) {
            const QString id = appID(); // repeats break the scan's promise on purpose
            result.append(AppItem(id, QStringLiteral("Name %1").arg(pick(5)), QStringLiteral("/A/%1.app").arg(id)));
        }
        return result;
    }

    // Returns a random existing entry id. One time in four, and always on an empty layout, it
    // returns an id that may match nothing, bare or prefixed with app:.
    QString someEntryID(const LauncherLayout &layout)
    {
        const QList<LayoutEntry> all = layout.allEntries();
        if (all.isEmpty() || pick(4) == 0)
            return pick(2) == 0 ? appID() : QStringLiteral("app:") + appID();
        return all[pick(int(all.size()))].id;
    }

    // Imported pages mix default-constructed entries, folders and applications; half the folders
    // take the id native-1, so several can share it.
    LaunchpadLayout imported()
    {
        LaunchpadLayout result;
        const int pageCount = pick(3);
        for (int p = 0; p < pageCount; ++p) {
            LaunchpadPage page;
            const int count = pick(6);
            for (int i = 0; i < count; ++i) {
                switch (pick(4)) {
                case 0:
                    page.entries.append(LaunchpadEntry{});
                    break;
                case 1: {
                    const LayoutFolder f = folder();
                    page.entries.append(LaunchpadEntry::makeFolder(
                        LaunchpadFolder{pick(2) ? QStringLiteral("native-1") : f.id, f.name, f.bundleIDs}));
                    break;
                }
                default:
                    page.entries.append(LaunchpadEntry::app(appID()));
                }
            }
            result.pages.append(page);
        }
        return result;
    }

    // Uniform over 0 to bound - 1; bound must be at least 1.
    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

private:
    std::mt19937 m_random;
};

// The rules a reconciled, normalized or imported layout keeps.
void expectSound(const LauncherLayout &layout, const QList<AppItem> &apps, int pageSize, const std::string &context)
{
    // The scan's applications by stableID; any other id in the result is unknown.
    QSet<QString> known;
    for (const AppItem &app : apps)
        known.insert(app.stableID());
    // ASSERT ends this check early, since the page loop means nothing without pages.
    ASSERT_FALSE(layout.pages().isEmpty()) << context;
    QSet<QString> entryIDs;
    QSet<QString> seen;
    for (const LauncherLayout::Page &page : layout.pages()) {
        // A page size of zero or below must behave as one entry per page.
        EXPECT_LE(page.size(), std::max(1, pageSize)) << context;
        for (const LayoutEntry &e : page) {
            EXPECT_FALSE(entryIDs.contains(e.id)) << context << " repeated entry " << str(e.id);
            entryIDs.insert(e.id);
            // Exactly one of the two parts must be present.
            EXPECT_NE(e.appID.has_value(), e.folder.has_value()) << context << " " << str(e.id);
            QStringList ids;
            if (e.appID) {
                EXPECT_EQ(str(e.id), str("app:" + *e.appID)) << context;
                ids = {*e.appID};
            }
            if (e.folder) {
                EXPECT_EQ(str(e.id), str("folder:" + e.folder->id)) << context;
                EXPECT_GE(e.folder->bundleIDs.size(), 2) << context << " " << str(e.id);
                ids = e.folder->bundleIDs;
            }
            for (const QString &id : ids) {
                EXPECT_FALSE(seen.contains(id)) << context << " repeated app " << str(id);
                EXPECT_TRUE(known.contains(id)) << context << " unknown app " << str(id);
                EXPECT_FALSE(layout.hiddenIDs.contains(id)) << context << " hidden app " << str(id);
                seen.insert(id);
            }
        }
    }
    // Every installed application that is not hidden must appear somewhere.
    for (const QString &id : known) {
        if (!layout.hiddenIDs.contains(id)) {
            EXPECT_TRUE(seen.contains(id)) << context << " missing app " << str(id);
        }
    }
}

TEST(LayoutRobustness, EveryOperationOnDamagedLayouts)
{
    DamagedLayouts make(20240601u);
    for (int round = 0; round < 400; ++round) {
        LauncherLayout layout = make.layout();
        const QList<AppItem> apps = make.apps();
        const std::string context = "round " + std::to_string(round) + ": " + str(describe(layout.pages()));
        // Half the time 0 to 3, otherwise INT_MIN or INT_MAX.
        const int pageSize = make.pick(2) ? make.pick(4) : (make.pick(2) ? INT_MIN : INT_MAX);

        // Single-entry edits in a random order; none may crash or trip the sanitizers.
        for (int step = 0; step < 12; ++step) {
            // Values 0 to 9 pick one edit each; 10 runs the read-only queries.
            switch (make.pick(11)) {
            case 0:
                layout.insert(make.entry(), make.index(), make.index());
                break;
            case 1:
                layout.remove(make.someEntryID(layout));
                break;
            case 2:
                // The remainder keeps the page small but can still be negative, for example
                // INT_MIN % 50 is -48.
                layout.move(make.someEntryID(layout), make.index() % 50, make.index());
                break;
            case 3:
                layout.merge(make.someEntryID(layout), make.someEntryID(layout));
                break;
            case 4:
                layout.updateFolder(make.folder());
                break;
            case 5:
                layout.rename(make.someEntryID(layout), QStringLiteral("R"));
                break;
            case 6:
                layout.renameApp(make.appID(), make.pick(2) ? QStringLiteral(" x ") : QString());
                break;
            case 7:
                layout.hide({make.appID()});
                break;
            case 8:
                layout.append(make.entry(), pageSize);
                break;
            case 9:
                layout.normalizePages(pageSize);
                break;
            default:
                (void)layout.visiblePages(make.pick(2));
                (void)layout.location(make.someEntryID(layout));
                (void)layout.containedAppIDs();
            }
        }

        // Each operation works on its own copy of the edited layout, so one result cannot mask
        // another.
        LauncherLayout reconciled = layout;
        reconciled.reconcile(apps, pageSize);
        expectSound(reconciled, apps, pageSize, "reconcile " + context);

        LauncherLayout unhidden = layout;
        // Unhides every id in the set, including ids no scan knows.
        unhidden.unhide(QStringList(layout.hiddenIDs.begin(), layout.hiddenIDs.end()), apps, pageSize);
        expectSound(unhidden, apps, pageSize, "unhide " + context);

        LauncherLayout imported = layout;
        const ImportSummary summary = imported.applyImportedLayout(make.imported(), apps, pageSize);
        expectSound(imported, apps, pageSize, "import " + context);
        // The summary must describe the layout as it stands after import.
        EXPECT_EQ(summary.pageCount, imported.pages().size());
        EXPECT_EQ(summary.folderCount, summary.folderNames.size());

        // Reorganizing a sound layout keeps it sound.
        reconciled.reorganize(apps, pageSize);
        expectSound(reconciled, apps, pageSize, "reorganize " + context);
        // Two random ids, possibly the same or not installed.
        reconciled.applyNativeOrder({make.appID(), make.appID()}, apps, pageSize);
        expectSound(reconciled, apps, pageSize, "native order " + context);
        // Stop after the first failing round so the output stays readable.
        if (HasFailure())
            return; // one damaged layout's report is enough to read
    }
}

} // namespace
