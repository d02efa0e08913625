/*
 * Scans a scratch home with AppResidueScanner and compares the result, in order, with the
 * leftovers each row expects for the chosen applications, given which applications stay installed.
 * Each FindRow's setup lays out files and bundles in a fresh ScratchHome and returns the chosen
 * and installed apps. The test then builds absolute expected residues from relative paths and from
 * owners that may carry a %HOME% token. Further tests use file system accesses that count or
 * record every query, to show that with no candidates, or with no usable home, neither the scanner
 * nor ResidueSafety touches the disk.
 */
#include "scratch_home.h"
#include "uninstall/app_residue_scanner.h"
#include "uninstall/local_file_system_access.h"
#include "uninstall/residue_safety.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Declared at global scope, outside the anonymous namespace, so GoogleTest's failure output can
// print residues. It is defined at the end of this file.
void PrintTo(const UninstallResidue &residue, std::ostream *out);

namespace {

using Kind = UninstallResidue::Kind;

// apps are the applications being uninstalled. installed lists applications present on the system,
// which may include the chosen ones.
struct Scenario
{
    QList<AppItem> apps;
    QList<AppItem> installed;
};

// relativePath lies under the scratch home. An owner may contain %HOME%, which the test replaces
// with the home path.
struct Expected
{
    QString relativePath;
    Kind kind;
    QStringList owners;
};

// label becomes the GoogleTest parameter name, and setup runs against each test's own ScratchHome.
struct FindRow
{
    const char *label;
    std::function<Scenario(const ScratchHome &)> setup;
    QList<Expected> expected;
};

const QString kEditorID = QStringLiteral("com.example.editor");

// The rows use extra to add bundle info keys such as CFBundleName to the editor bundle.
AppItem editor(const ScratchHome &h, const QVariantMap &extra = {})
{
    return h.bundle(QStringLiteral("Applications/Example Editor.app"), kEditorID, QStringLiteral("Example Editor"), extra);
}

QList<FindRow> findRows()
{
    return {
        {"preferences_by_identifier_and_child_namespaces",
         [](const ScratchHome &h) {
             // Only three of the four plists are expected: the two-level helper.agent counts,
             // foo.bar does not. The expected rows follow path order, so "helper.agent" sorts
             // before "helper.plist" ('a' before 'p'), and both sort before plain "plist" ('h'
             // before 'p').
             for (const char *name : {"com.example.editor.plist", "com.example.editor.helper.plist",
                                      "com.example.editor.helper.agent.plist", "com.example.editor.foo.bar.plist"})
                 h.file(QByteArray("Library/Preferences/") + name);
             return Scenario{{editor(h)}, {}};
         },
         {{"Library/Preferences/com.example.editor.helper.agent.plist", Kind::preferences, {kEditorID}},
          {"Library/Preferences/com.example.editor.helper.plist", Kind::preferences, {kEditorID}},
          {"Library/Preferences/com.example.editor.plist", Kind::preferences, {kEditorID}}}},
        {"containers_at_word_boundaries_only",
         [](const ScratchHome &h) {
             // Only whole dot-separated words match. A prefix before the identifier counts under
             // Group Containers, and so does a trailing ".shared", while "xcom…" and "editorpro"
             // do not. The prefixed form under Caches is not expected. The containers row comes
             // first because of the kind order.
             for (const char *path : {"Library/Group Containers/ABCDE12345.com.example.editor",
                                      "Library/Group Containers/group.com.example.editor.shared",
                                      "Library/Group Containers/xcom.example.editor", "Library/Containers/com.example.editorpro",
                                      "Library/Containers/com.example.editor", "Library/Caches/ABCDE12345.com.example.editor"})
                 h.folder(path);
             return Scenario{{editor(h)}, {}};
         },
         {{"Library/Containers/com.example.editor", Kind::containers, {kEditorID}},
          {"Library/Group Containers/ABCDE12345.com.example.editor", Kind::groupContainers, {kEditorID}},
          {"Library/Group Containers/group.com.example.editor.shared", Kind::groupContainers, {kEditorID}}}},
        {"names_only_where_the_rule_takes_them",
         [](const ScratchHome &h) {
             // The display name matches under Caches both with and without its space. Containers
             // is not searched by name.
             h.folder("Library/Caches/Example Editor");
             h.folder("Library/Caches/ExampleEditor");
             h.folder("Library/Containers/Example Editor");
             return Scenario{{editor(h)}, {}};
         },
         {{"Library/Caches/Example Editor", Kind::caches, {kEditorID}},
          {"Library/Caches/ExampleEditor", Kind::caches, {kEditorID}}}},
        {"vendor_folders_entered_one_level",
         [](const ScratchHome &h) {
             // Only the app-named folder one level inside a vendor folder is expected, and it is
             // taken as a whole folder. Deeper nesting, and a plist inside an unrelated
             // Preferences subfolder, are not.
             h.file("Library/Application Support/Example Vendor/Example Editor/state");
             h.file("Library/Application Support/Example Vendor/Stuff/Example Editor/state");
             h.file("Library/Preferences/Unmatched/com.example.editor.plist");
             return Scenario{{editor(h)}, {}};
         },
         {{"Library/Application Support/Example Vendor/Example Editor", Kind::applicationSupport, {kEditorID}}}},
        {"sorted_by_kind_then_path",
         [](const ScratchHome &h) {
             // The expected order shows the kinds ranked preferences, savedState, logs, other,
             // with Autosave Information falling under other.
             h.file("Library/Autosave Information/Example Editor");
             h.file("Library/Logs/com.example.editor.log");
             h.file("Library/Preferences/com.example.editor.plist");
             h.folder("Library/Saved Application State/com.example.editor.savedState");
             return Scenario{{editor(h)}, {}};
         },
         {{"Library/Preferences/com.example.editor.plist", Kind::preferences, {kEditorID}},
          {"Library/Saved Application State/com.example.editor.savedState", Kind::savedState, {kEditorID}},
          {"Library/Logs/com.example.editor.log", Kind::logs, {kEditorID}},
          {"Library/Autosave Information/Example Editor", Kind::other, {kEditorID}}}},
        {"shared_entries_list_every_owner_once",
         [](const ScratchHome &h) {
             // The editor's CFBundleName is set to the suite's name, so the Caches folder belongs
             // to both, with owners sorted and each listed once. By path,
             // "com.example.editor.plist" precedes "com.example.plist" ('e' before 'p'), and
             // neither app is listed as owner of the other's plist.
             h.folder("Library/Caches/Example Suite");
             h.file("Library/Preferences/com.example.plist");
             h.file("Library/Preferences/com.example.editor.plist");
             const AppItem suite = h.bundle(QStringLiteral("Applications/Suite.app"), QStringLiteral("com.example"),
                                            QStringLiteral("Example Suite"));
             return Scenario{{editor(h, {{QStringLiteral("CFBundleName"), QStringLiteral("Example Suite")}}), suite}, {}};
         },
         {{"Library/Preferences/com.example.editor.plist", Kind::preferences, {kEditorID}},
          {"Library/Preferences/com.example.plist", Kind::preferences, {QStringLiteral("com.example")}},
          {"Library/Caches/Example Suite", Kind::caches, {QStringLiteral("com.example"), kEditorID}}}},
        {"installed_sibling_keeps_its_files",
         [](const ScratchHome &h) {
             // The pro plist lies in the editor's child namespace, but the installed app with that
             // exact identifier keeps it.
             h.file("Library/Preferences/com.example.editor.plist");
             h.file("Library/Preferences/com.example.editor.pro.plist");
             const AppItem pro = h.bundle(QStringLiteral("Applications/Pro.app"), QStringLiteral("com.example.editor.pro"),
                                          QStringLiteral("Example Editor Pro"));
             return Scenario{{editor(h)}, {editor(h), pro}};
         },
         {{"Library/Preferences/com.example.editor.plist", Kind::preferences, {kEditorID}}}},
        {"no_identifier_matches_by_name_with_the_path_as_owner",
         [](const ScratchHome &h) {
             // With an empty identifier, the bundle path serves as owner. It is written with
             // %HOME% so the test can substitute the scratch home.
             h.folder("Library/Caches/Example Editor");
             h.folder("Library/Containers/Example Editor");
             return Scenario{{h.bundle(QStringLiteral("Applications/Example Editor.app"), {}, QStringLiteral("Example Editor"))}, {}};
         },
         {{"Library/Caches/Example Editor", Kind::caches, {QStringLiteral("%HOME%/Applications/Example Editor.app")}}}},
        {"decomposed_name_found_under_its_own_spelling",
         [](const ScratchHome &h) {
             // The folder on disk and the display name are spelled with different bytes. The
             // expected path keeps the spelling found on disk.
             h.folder("Library/Caches/Cafe\xcc\x81");
             return Scenario{{h.bundle(QStringLiteral("Applications/Cafe.app"), QStringLiteral("com.example.cafe"),
                                       QString::fromUtf8("Caf\xc3\xa9"))},
                             {}};
         },
         {{QString::fromUtf8("Library/Caches/Cafe\xcc\x81"), Kind::caches, {QStringLiteral("com.example.cafe")}}}},
        {"names_from_the_bundle_info",
         [](const ScratchHome &h) {
             // CFBundleName supplies a matching name. A CFBundleDisplayName that is a number
             // rather than a string yields no name, so Logs/42 stays.
             h.folder("Library/Logs/Editrix");
             h.folder("Library/Logs/42");
             return Scenario{{editor(h, {{QStringLiteral("CFBundleName"), QStringLiteral("Editrix")},
                                         {QStringLiteral("CFBundleDisplayName"), 42}})},
                             {}};
         },
         {{"Library/Logs/Editrix", Kind::logs, {kEditorID}}}},
        {"a_folder_holding_another_apps_data_is_never_taken_whole",
         [](const ScratchHome &h) {
             // Acme Notes stays installed and has a folder inside Acme, so that vendor folder is
             // not taken whole: only the chosen app's plist inside it is expected. Caches/Acme
             // holds nothing of the other app and is taken whole.
             h.file("Library/Application Support/Acme/Acme Notes/notes.db");
             h.file("Library/Application Support/Acme/shared.db");
             h.file("Library/Application Support/Acme/com.acme.app.plist");
             h.file("Library/Caches/Acme/cache.db");
             const AppItem acme = h.bundle(QStringLiteral("Applications/Acme.app"), QStringLiteral("com.acme.app"), QStringLiteral("Acme"));
             const AppItem notes = h.bundle(QStringLiteral("Applications/Acme Notes.app"), QStringLiteral("com.acme.notes"),
                                            QStringLiteral("Acme Notes"));
             return Scenario{{acme}, {acme, notes}};
         },
         {{"Library/Application Support/Acme/com.acme.app.plist", Kind::applicationSupport, {"com.acme.app"}},
          {"Library/Caches/Acme", Kind::caches, {"com.acme.app"}}}},
        {"a_vendor_named_like_the_app_keeps_its_other_products",
         [](const ScratchHome &h) {
             // The chosen app's name matches the vendor folder, but that folder holds data of
             // another installed app whose name begins with it. Nothing is expected, not even the
             // loose settings file.
             h.file("Library/Application Support/Google/Chrome/Default/History");
             h.file("Library/Application Support/Google/settings.json");
             const AppItem google = h.bundle(QStringLiteral("Applications/Google.app"), QStringLiteral("com.google.search"),
                                             QStringLiteral("Google"));
             const AppItem chrome = h.bundle(QStringLiteral("Applications/Google Chrome.app"), QStringLiteral("com.google.Chrome"),
                                             QStringLiteral("Google Chrome"));
             return Scenario{{google}, {google, chrome}};
         },
         {}},
        {"identifiers_too_short_claim_nothing",
         [](const ScratchHome &h) {
             // Each identifier is degenerate, yet files named after it are laid out under
             // Preferences, Caches and Containers. None of them may be claimed.
             QList<AppItem> apps;
             int serial = 0;
             for (const char *id : {"com", "a", "*", "-", " ", ".", "com.", ".com", "a..b"}) {
                 const QByteArray name(id);
                 h.file("Library/Preferences/" + name + ".plist");
                 // A folder named "." or ".." would point at Caches itself or at its parent, so no
                 // Caches entry is made for those names.
                 if (name != "." && name != "..")
                     h.file("Library/Caches/" + name + "/data");
                 h.file("Library/Containers/" + name + "/data");
                 ++serial;
                 // The serial keeps bundle paths and names distinct, so only the identifier is
                 // under test.
                 apps.append(h.bundle(QStringLiteral("Applications/Qx%1.app").arg(serial), QString::fromLatin1(id),
                                      QStringLiteral("Qx Tool %1").arg(serial)));
             }
             return Scenario{apps, {}};
         },
         {}},
        {"system_applications_are_never_candidates",
         [](const ScratchHome &h) {
             // Neither app is expected to yield anything. The second is flagged by AppItem's
             // fourth argument; the first carries no flag, so only its identifier sets it apart.
             h.file("Library/Preferences/com.apple.TextEdit.plist");
             h.file("Library/Preferences/org.example.bundled.plist");
             return Scenario{{AppItem(QStringLiteral("com.apple.TextEdit"), QStringLiteral("TextEdit"), h.path(QStringLiteral("a.app"))),
                              AppItem(QStringLiteral("org.example.bundled"), QStringLiteral("Bundled"), h.path(QStringLiteral("b.app")), true)},
                             {}};
         },
         {}},
    };
}

class ResidueScanFinds : public testing::TestWithParam<FindRow>
{
};

TEST_P(ResidueScanFinds, ExactlyTheLeftoversOfTheChosenApplications)
{
    // A fresh scratch home for each row, so every row sees only its own files.
    ScratchHome home;
    const Scenario scenario = GetParam().setup(home);
    LocalFileSystemAccess fs;
    const QList<UninstallResidue> found = AppResidueScanner(home.home(), fs).scan(scenario.apps, scenario.installed);

    QList<UninstallResidue> expected;
    for (const Expected &row : GetParam().expected) {
        QStringList owners;
        for (const QString &owner : row.owners)
            owners.append(QString(owner).replace(QStringLiteral("%HOME%"), home.home()));
        expected.append(UninstallResidue(home.path(row.relativePath), row.kind, owners));
    }
    // Comparing whole lists checks order as well as content.
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Examples, ResidueScanFinds, testing::ValuesIn(findRows()),
                         [](const testing::TestParamInfo<FindRow> &info) { return std::string(info.param.label); });

TEST(ResidueScan, ReadsNothingWithoutCandidates)
{
    // Counts only directory listings and entry-type queries, and forwards both to the real access.
    class CountingAccess : public LocalFileSystemAccess
    {
    public:
        mutable int calls = 0;
        QList<Entry> entries(const QString &directory) const override
        {
            ++calls;
            return LocalFileSystemAccess::entries(directory);
        }
        EntryType entryType(const QString &path) const override
        {
            ++calls;
            return LocalFileSystemAccess::entryType(path);
        }
    };
    ScratchHome home;
    home.file("Library/Preferences/com.apple.finder.plist");
    CountingAccess fs;
    // The fourth argument is true, as in the system-application row, so no candidate remains.
    const AppItem system(QStringLiteral("com.example.sys"), QStringLiteral("Sys"), home.path(QStringLiteral("s.app")), true);
    EXPECT_TRUE(AppResidueScanner(home.home(), fs).scan({system}).isEmpty());
    // Zero calls shows the scan returned before reading the disk at all, not merely that it found
    // nothing in a home that does hold a file.
    EXPECT_EQ(fs.calls, 0);
}

// Shows the scratch home's Library folder as "/Library", so that a scan or a
// check that took "/" for a home would find its entries there; keeps every
// path it is asked about.
class RootLibraryAccess : public LocalFileSystemAccess
{
public:
    explicit RootLibraryAccess(QString root) : m_root(std::move(root)) {}
    QList<Entry> entries(const QString &directory) const override
    {
        asked(directory);
        return LocalFileSystemAccess::entries(mapped(directory));
    }
    EntryType entryType(const QString &path) const override
    {
        asked(path);
        return LocalFileSystemAccess::entryType(mapped(path));
    }
    std::optional<QString> resolvedPath(const QString &path) const override
    {
        asked(path);
        std::optional<QString> resolved = LocalFileSystemAccess::resolvedPath(mapped(path));
        // Resolved paths inside the scratch Library are mapped back, so root R plus
        // "/Library/Caches" resolves to "/Library/Caches", consistent with what entries and
        // entryType show.
        if (resolved && resolved->startsWith(m_root + QStringLiteral("/Library")))
            resolved = resolved->mid(m_root.size());
        return resolved;
    }
    std::optional<QVariantMap> infoPlist(const QString &bundlePath) const override
    {
        asked(bundlePath);
        // Bundle paths are read unmapped; only /Library is redirected.
        return LocalFileSystemAccess::infoPlist(bundlePath);
    }
    QStringList mountPoints() const override
    {
        // The mount table has no path, so a placeholder records the query.
        asked(QStringLiteral("<mount table>"));
        return LocalFileSystemAccess::mountPoints();
    }

    // Each test clears this before the call under check.
    mutable QStringList askedPaths;

private:
    void asked(const QString &path) const { askedPaths.append(path); }
    QString mapped(const QString &path) const
    {
        // Only "/Library" itself, or a path followed by a slash after it, is redirected;
        // "/Libraryx" is not.
        return path == QLatin1String("/Library") || path.startsWith(QLatin1String("/Library/")) ? m_root + path : path;
    }
    QString m_root;
};

// The root folder's ".." is the root folder: "/.." is no home either.
const QList<QString> kNoHomes{
    QStringLiteral("/"),
    QStringLiteral("//"),
    QStringLiteral("/.."),
    QStringLiteral("/../.."),
    QString(),
    QStringLiteral("relative/home"),
};

// Without a home, "Library" is the system's: with the root folder, an empty
// or a relative path as the home, the scan looks for nothing and reads
// nothing, before any check of a path could be asked.
TEST(ResidueScan, TheRootFolderIsNoHome)
{
    ScratchHome home;
    home.file("Library/Preferences/com.example.editor.plist");
    home.file("Library/Caches/com.example.editor/cache.db");
    const RootLibraryAccess fs(home.home());
    // Confirms the redirect works, so an empty record below means the scan never looked, not that
    // it looked and missed. This query is itself recorded, hence the clear inside the loop.
    ASSERT_EQ(fs.entryType(QStringLiteral("/Library/Preferences/com.example.editor.plist")),
              FileSystemAccess::EntryType::file);
    for (const QString &notAHome : kNoHomes) {
        fs.askedPaths.clear();
        EXPECT_TRUE(AppResidueScanner(notAHome, fs).scan({editor(home)}).isEmpty()) << notAHome.toStdString();
        // The joined record must be empty: not a listing, a resolve, a bundle read or the mount
        // table.
        EXPECT_EQ(fs.askedPaths.join(QLatin1Char('|')).toStdString(), "") << notAHome.toStdString();
    }
}

// The check made again right before each move refuses on its own, whatever
// the scan found: without a home nothing may be taken, and the disk is not
// asked.
TEST(ResidueScan, WithoutAHomeNothingMayBeTaken)
{
    ScratchHome home;
    home.file("Library/Preferences/com.example.editor.plist");
    home.folder("Library/Caches/com.example.editor");
    const RootLibraryAccess fs(home.home());
    for (const QString &notAHome : kNoHomes) {
        // Built with no applications and no other paths, so the refusal rests on the home alone.
        const ResidueSafety safety(notAHome, {}, {}, fs);
        EXPECT_TRUE(safety.libraryPath().isEmpty()) << notAHome.toStdString();
        fs.askedPaths.clear();
        for (const QString &path : {QStringLiteral("/Library/Preferences/com.example.editor.plist"),
                                    QStringLiteral("/Library/Caches/com.example.editor")}) {
            // Each path is refused with the same message whether or not it exists under the
            // redirected Library.
            EXPECT_EQ(safety.refusal(path).value_or(QString()).toStdString(), "no home folder to take leftovers from")
                << notAHome.toStdString() << " " << path.toStdString();
        }
        // The refusal is decided without a single file system query.
        EXPECT_EQ(fs.askedPaths.join(QLatin1Char('|')).toStdString(), "") << notAHome.toStdString();
    }
}

} // namespace

// Printed by GoogleTest when a row fails.
void PrintTo(const UninstallResidue &residue, std::ostream *out)
{
    *out << residue.path.toStdString() << " [" << UninstallResidue::rawValue(residue.kind).toStdString() << "] "
         << residue.owners.join(QLatin1Char(',')).toStdString();
}
