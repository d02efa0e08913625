#include "launcher_session_test_support.h"

#include <functional>
#include <optional>
#include <utility>

using session_test::describe;
using session_test::SessionTest;

namespace {

// A session over a fixed set of scanned applications.
class SessionChangesTest : public SessionTest
{
protected:
    void startWith(const QStringList &names, const QStringList &options = {})
    {
        for (const QString &name : names)
            makeApp(name);
        session = makeSession(options);
        session->start();
    }

    QStringList ids(std::initializer_list<const char *> names)
    {
        QStringList result;
        for (const char *name : names)
            result << id(QString::fromLatin1(name));
        return result;
    }

    std::unique_ptr<LauncherSession> session;
};

// ---------------------------------------------------------------- settings

// Change in memory, defaults, layout file, both settings receivers, changed:
// each step sees the ones before it done.
TEST_F(SessionChangesTest, UpdateSettingsRunsItsStepsInOrder)
{
    startWith({"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "B1", "B2", "B3", "B4"});
    QStringList events;
    const auto layoutOnDisk = [&] { return QString::number(storedLayout().pages().size()); };
    defaults.onWrite = [&] {
        if (events.isEmpty() || events.last() != "defaults")
            events << "defaults";
    };
    QObject::connect(session.get(), &LauncherSession::settingsChanged,
                     [&] { events << "view pages=" + layoutOnDisk(); });
    QObject::connect(session.get(), &LauncherSession::settingsChanged, [&] { events << "delegate"; });
    QObject::connect(session.get(), &LauncherSession::changed,
                     [&] { events << "change columns=" + QString::number(session->settings().columns); });

    session->updateSettings([&](Settings &s) {
        events << "closure";
        s.columns = 4;
        s.rows = 3; // 12 per page: the 13 applications take two pages
    });
    EXPECT_EQ(events, (QStringList{"closure", "defaults", "view pages=2", "delegate", "change columns=4"}));
    EXPECT_EQ(stored("columns"), QVariant(4));

    events.clear();
    defaults.writes = 0;
    session->updateSettings([](Settings &s) { s.columns = 10; }, false);
    EXPECT_EQ(events, (QStringList{"view pages=2", "delegate", "change columns=10"}));
    EXPECT_EQ(defaults.writes, 0);
}

// Every receiver hears a change, in the order it connected, for as long as it lives.
TEST_F(SessionChangesTest, ReceiversOfTwoOwnersBothRunWhileTheyLive)
{
    startWith({"A"});
    QStringList calls;
    auto view = std::make_unique<QObject>();
    QObject delegate;
    QObject::connect(session.get(), &LauncherSession::settingsChanged, view.get(), [&] { calls << "view"; });
    QObject::connect(session.get(), &LauncherSession::settingsChanged, &delegate, [&] { calls << "delegate"; });
    QObject::connect(session.get(), &LauncherSession::changed, view.get(), [&] { calls << "view change"; });
    session->updateSettings([](Settings &) {});
    EXPECT_EQ(calls, (QStringList{"view", "delegate", "view change"}));

    calls.clear();
    view.reset();
    session->updateSettings([](Settings &) {});
    EXPECT_EQ(calls, QStringList{"delegate"});
}

TEST_F(SessionChangesTest, UpdateSettingsRepagesAndStoresUnclamped)
{
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
    startWith(names);
    ASSERT_EQ(session->layout().pages().size(), 1);

    session->updateSettings([](Settings &s) {
        s.columns = 3; // below the range: stands as set for the run
        s.rows = 3;
    });
    EXPECT_EQ(session->settings().pageSize(), 9);
    EXPECT_EQ(session->layout().pages().size(), 2);
    EXPECT_EQ(storedLayout().pages().size(), 2);
    EXPECT_EQ(storedLayout().pages().at(0).size(), 9);
    EXPECT_EQ(stored("columns"), QVariant(3));
}

TEST_F(SessionChangesTest, LanguageOverrideHoldsUntilAnAutomationSwitch)
{
    defaults.setObject(Settings::key(u"language"), "fr");
    startWith({"A"}, {"--language", "en"});
    EXPECT_EQ(L10n::current(), AppLanguage::en);

    session->updateSettings([](Settings &s) { s.language = AppLanguage::de; });
    EXPECT_EQ(L10n::current(), AppLanguage::en);
    EXPECT_EQ(stored("language"), QVariant("de"));

    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    session->switchLanguageForAutomation(AppLanguage::system);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(L10n::current(), AppLanguage::en);

    defaults.writes = 0;
    session->switchLanguageForAutomation(AppLanguage::ja);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(L10n::current(), AppLanguage::ja);
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_EQ(stored("language"), QVariant("de"));
    // The override is gone: the settings decide from now on.
    session->updateSettings([](Settings &s) { s.language = AppLanguage::ru; }, false);
    EXPECT_EQ(L10n::current(), AppLanguage::ru);
}

// ---------------------------------------------------------------- layout changes

TEST_F(SessionChangesTest, CommitChangesSavesThenNotifies)
{
    startWith({"Alpha", "Beta"});
    QStringList seen;
    QObject::connect(session.get(), &LauncherSession::changed, [&] {
        // The callback may read the session back: the change is already on disk.
        seen << storedPages() << describe(session->displayPages());
    });
    session->commit([](LauncherLayout &l) { l.move(QStringLiteral("app:com.t.beta"), 0, 0); });
    EXPECT_EQ(seen, (QStringList{"com.t.beta com.t.alpha", "com.t.beta com.t.alpha"}));
}

TEST_F(SessionChangesTest, ReorganizeSortsByNameThroughCommit)
{
    startWith({"Cedar", "alpha", "Beta"});
    session->commit([](LauncherLayout &l) { l.move(QStringLiteral("app:com.t.cedar"), 0, 0); });
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });
    session->reorganize();
    EXPECT_EQ(describe(session->layout().pages()), "com.t.alpha com.t.beta com.t.cedar");
    EXPECT_EQ(storedPages(), "com.t.alpha com.t.beta com.t.cedar");
    EXPECT_EQ(changes, 1);
}

TEST_F(SessionChangesTest, CustomSourcesRescanOnlyWhenTheListChanges)
{
    startWith({"Alpha"});
    const QString extra = path("Extra");
    makeApp(extra, QStringLiteral("Zeta"), id("Zeta"));
    int changes = 0;
    QObject::connect(session.get(), &LauncherSession::changed, [&] { ++changes; });

    session->addSource(extra);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(session->app(id("Zeta")));
    EXPECT_EQ(storedLayout().customSources, QStringList{extra});

    session->addSource(extra);
    EXPECT_EQ(changes, 2);

    session->removeSource(path("never-listed"));
    EXPECT_EQ(changes, 4);

    session->removeSource(extra);
    EXPECT_EQ(changes, 6);
    EXPECT_FALSE(session->app(id("Zeta")));
    EXPECT_EQ(describe(session->layout().pages()), "com.t.alpha");
}

// ---------------------------------------------------------------- pins

// The pinned list is the session's too: a pin is a change of the session,
// which the menus of applications follow, and its file is the session's.
TEST_F(SessionChangesTest, APinIsAChangeOfTheSession)
{
    ASSERT_TRUE(LayoutStore(stateDir()).savePinned({id("Beta")}));
    startWith({"Alpha"});
    EXPECT_EQ(session->pinnedApps().ids(), QStringList{id("Beta")});
    QStringList seen;
    QObject::connect(session.get(), &LauncherSession::changed,
                     [&] { seen << LayoutStore(stateDir()).loadPinned().join(' '); });
    session->pinnedApps().toggle(id("Alpha"));
    EXPECT_EQ(seen, QStringList{id("Beta") + ' ' + id("Alpha")});
}

// ---------------------------------------------------------------- queries

TEST_F(SessionChangesTest, DisplayPagesShowHiddenApplicationsLastByName)
{
    startWith({"Delta", "charlie", "Bravo", "alpha", "Echo"});
    session->commit([&](LauncherLayout &l) { l.hide(ids({"Echo", "charlie", "alpha"})); });
    EXPECT_EQ(describe(session->displayPages()), "com.t.bravo com.t.delta");

    session->updateSettings([](Settings &s) {
        s.showHidden = true;
        s.columns = 4;
        s.rows = 1; // unclamped: four per page
    }, false);
    EXPECT_EQ(describe(session->displayPages()), "com.t.bravo com.t.delta com.t.alpha com.t.charlie | com.t.echo");
    // Hidden applications are shown, never searched.
    EXPECT_EQ(describe(session->searchEntries(QStringLiteral("a"))), "com.t.bravo com.t.delta");
    EXPECT_TRUE(session->isHidden(LayoutEntry::app(id("Echo"))));
    EXPECT_FALSE(session->isHidden(LayoutEntry::app(id("Delta"))));
}

TEST_F(SessionChangesTest, DisplayPagesShowHiddenApplicationsByTheNamesGiven)
{
    startWith({"Alpha", "Bravo", "Charlie"});
    session->commit([&](LauncherLayout &l) {
        l.renameApp(id("Charlie"), QStringLiteral("Aardvark"));
        l.hide(ids({"Alpha", "Bravo", "Charlie"}));
    });
    session->updateSettings([](Settings &s) { s.showHidden = true; }, false);
    // The tiles read "Aardvark", "Alpha", "Bravo".
    EXPECT_EQ(describe(session->displayPages()), "com.t.charlie com.t.alpha com.t.bravo");
}

TEST_F(SessionChangesTest, TitlesAndLookups)
{
    startWith({"Alpha", "Beta"});
    session->commit([&](LauncherLayout &l) {
        l.renameApp(id("Beta"), QStringLiteral("  My Beta "));
        l.merge(QStringLiteral("app:com.t.alpha"), QStringLiteral("app:com.t.beta"));
    });
    const LayoutEntry folder = session->layout().allEntries().first();
    ASSERT_TRUE(folder.isFolder());
    session->commit([&](LauncherLayout &l) { l.rename(folder.id, QStringLiteral("Tools")); });

    EXPECT_EQ(session->titleFor(session->layout().allEntries().first()), QStringLiteral("Tools"));
    EXPECT_EQ(session->titleFor(LayoutEntry::app(id("Beta"))), QStringLiteral("My Beta"));
    EXPECT_EQ(session->titleFor(LayoutEntry::app(id("Alpha"))), QStringLiteral("Alpha"));
    EXPECT_EQ(session->titleFor(LayoutEntry::app(QStringLiteral("com.gone"))), QStringLiteral("com.gone"));
    EXPECT_EQ(session->titleFor(LayoutEntry(QStringLiteral("odd"))), QString());
    EXPECT_EQ(session->appFor(LayoutEntry::app(id("Alpha")))->path, appsDir() + QStringLiteral("/Alpha.app"));
    EXPECT_FALSE(session->appFor(folder));
    EXPECT_FALSE(session->appFor(LayoutEntry::app(QStringLiteral("com.gone"))));
    EXPECT_FALSE(session->isHidden(folder));
}

struct SearchCase
{
    const char *name;
    QString query;
    QString expected;
};

void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}

class SessionSearchTest : public SessionTest, public ::testing::WithParamInterface<SearchCase>
{
};

// Layout: [Utilities: com.t.terminal com.t.console] com.t.notepad com.t.notes
//         com.t.mailbox com.t.toolbox
TEST_P(SessionSearchTest, RanksEntriesBestFirst)
{
    for (const char *name : {"Terminal", "Console", "Notepad", "Notes", "Mailbox", "Toolbox"})
        makeApp(QString::fromLatin1(name));
    auto session = makeSession({"--no-launchpad-names"});
    session->start();
    session->commit([](LauncherLayout &l) {
        l = LauncherLayout({{LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("f1"), QStringLiteral("Utilities"),
                                                                {QStringLiteral("com.t.terminal"), QStringLiteral("com.t.console")})),
                             LayoutEntry::app(QStringLiteral("com.t.notepad")), LayoutEntry::app(QStringLiteral("com.t.notes")),
                             LayoutEntry::app(QStringLiteral("com.t.mailbox")), LayoutEntry::app(QStringLiteral("com.t.toolbox"))}},
                           l.hiddenIDs, l.nameOverrides, l.customSources);
    });
    EXPECT_EQ(describe(session->searchEntries(GetParam().query)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, SessionSearchTest,
    ::testing::Values(
        SearchCase{"EmptyIsEverythingDisplayed", "",
                   "[Utilities: com.t.terminal com.t.console] com.t.notepad com.t.notes com.t.mailbox com.t.toolbox"},
        SearchCase{"SpacesOnlyAsEmpty", "   ",
                   "[Utilities: com.t.terminal com.t.console] com.t.notepad com.t.notes com.t.mailbox com.t.toolbox"},
        SearchCase{"FolderNameInTheMiddleScores700", "ilit", "[Utilities: com.t.terminal com.t.console]"},
        // A member match gives its folder 200; the member itself is no result.
        SearchCase{"MemberMatchScores200", "termi", "[Utilities: com.t.terminal com.t.console]"},
        // Equal scores keep layout order; a shorter prefix match ranks higher.
        SearchCase{"EqualScoresInLayoutOrder", "box", "com.t.mailbox com.t.toolbox"},
        SearchCase{"ShorterPrefixFirst", "note", "com.t.notes com.t.notepad"},
        SearchCase{"ExactName", "Notes", "com.t.notes"},
        SearchCase{"FolderScoreRankedWithApplicationScores", "o",
                   "com.t.notes com.t.notepad com.t.mailbox com.t.toolbox [Utilities: com.t.terminal com.t.console]"},
        SearchCase{"FolderOutranksIdentifierMatches", "com.t.",
                   "[Utilities: com.t.terminal com.t.console] com.t.notepad com.t.notes com.t.mailbox com.t.toolbox"},
        SearchCase{"NoMatch", "zzz", ""}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

// A folder's name is compared as an application's is: a name spelled with a
// combining accent matches the accented letter typed, and a match never ends
// inside a character.
TEST_F(SessionSearchTest, FolderNamesMatchWholeCharactersInAnySpelling)
{
    makeApp(QStringLiteral("Terminal"));
    makeApp(QStringLiteral("Console"));
    auto session = makeSession({"--no-launchpad-names"});
    session->start();
    session->commit([](LauncherLayout &l) {
        l = LauncherLayout({{LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("f1"), QStringLiteral("Cafe\u0301 Tools"),
                                                                {QStringLiteral("com.t.terminal"), QStringLiteral("com.t.console")}))}},
                           l.hiddenIDs, l.nameOverrides, l.customSources);
    });
    EXPECT_EQ(describe(session->searchEntries(QStringLiteral("caf\u00e9"))), "[Cafe\u0301 Tools: com.t.terminal com.t.console]");
    EXPECT_EQ(describe(session->searchEntries(QStringLiteral("cafe"))), "");
}

// A search's results read a page at a time, the pages in any order, come
// out as the whole list does, equal scores in layout order across the pages'
// edges.
struct PagingCase
{
    const char *name;
    QString query;
    QString expected;
};

void PrintTo(const PagingCase &c, std::ostream *os)
{
    *os << c.name;
}

class SessionSearchPagingTest : public SessionTest, public ::testing::WithParamInterface<PagingCase>
{
protected:
    // The results read page by page: the last page first when `backwards`.
    static QList<LayoutEntry> readInPages(const LauncherSession &session, const QString &query, qsizetype pageSize,
                                          bool backwards)
    {
        const qsizetype pageCount = (session.searchCount(query) + pageSize - 1) / pageSize;
        QList<QList<LayoutEntry>> pages(pageCount);
        for (qsizetype i = 0; i < pageCount; ++i) {
            const qsizetype page = backwards ? pageCount - 1 - i : i;
            pages[page] = session.searchEntries(query, page * pageSize, pageSize);
        }
        QList<LayoutEntry> all;
        for (const QList<LayoutEntry> &page : std::as_const(pages))
            all += page;
        return all;
    }
};

// Layout: moat oboe tuba boat orca goat axe atom opal coat; every name but
// Axe's has four letters, so the scores of one tier are equal.
TEST_P(SessionSearchPagingTest, PagesInAnyOrderGiveTheWholeList)
{
    QStringList names;
    for (const char *name : {"Moat", "Oboe", "Tuba", "Boat", "Orca", "Goat", "Axe", "Atom", "Opal", "Coat"}) {
        names << QString::fromLatin1(name);
        makeApp(names.last());
    }
    const QStringList options{QStringLiteral("--no-launchpad-names")};
    {
        auto session = makeSession(options);
        session->start();
        session->commit([&](LauncherLayout &l) {
            QList<LayoutEntry> page;
            for (const QString &name : names)
                page.append(LayoutEntry::app(id(name)));
            l = LauncherLayout({page}, l.hiddenIDs, l.nameOverrides, l.customSources);
        });
    }
    const QString query = GetParam().query;
    const QString expected = GetParam().expected;
    for (const qsizetype pageSize : {1, 2, 3, 4, 20}) {
        for (const bool backwards : {false, true}) {
            auto session = makeSession(options);
            session->start();
            EXPECT_EQ(describe(readInPages(*session, query, pageSize, backwards)), expected)
                << "pages of " << pageSize << (backwards ? ", last first" : "");
            EXPECT_EQ(describe(session->searchEntries(query)), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Queries, SessionSearchPagingTest,
    ::testing::Values(
        // Prefixes, then names that contain it, then identifiers that do.
        PagingCase{"ThreeTiers", "o",
                   "com.t.oboe com.t.orca com.t.opal com.t.moat com.t.boat com.t.goat com.t.atom com.t.coat "
                   "com.t.tuba com.t.axe"},
        PagingCase{"OneTier", "oa", "com.t.moat com.t.boat com.t.goat com.t.coat"},
        PagingCase{"OneMatchAboveTheTies", "t",
                   "com.t.tuba com.t.moat com.t.boat com.t.goat com.t.atom com.t.coat com.t.oboe com.t.orca "
                   "com.t.axe com.t.opal"},
        PagingCase{"NoMatch", "zzz", ""}),
    [](const ::testing::TestParamInfo<PagingCase> &info) { return std::string(info.param.name); });

// A search typed key by key gives what the same query gives a session that
// never searched before, whatever changed between the keys.
struct TypingStep
{
    QString query;                                        // typed, when there is no change
    std::function<void(LauncherLayout &)> change = {};    // committed to the layout
    // A bundle renamed on disk (the same identifier under a new name), then a rescan.
    std::optional<std::pair<QString, QString>> bundleRenamed = {};
};

struct TypingCase
{
    const char *name;
    QList<TypingStep> steps;
};

void PrintTo(const TypingCase &c, std::ostream *os)
{
    *os << c.name;
}

class SessionTypingTest : public SessionTest, public ::testing::WithParamInterface<TypingCase>
{
protected:
    static const inline QStringList kOptions{QStringLiteral("--no-launchpad-names")};
};

TypingStep typed(const char16_t *query)
{
    return TypingStep{QString::fromUtf16(query)};
}

TypingStep changed(std::function<void(LauncherLayout &)> change)
{
    return TypingStep{QString(), std::move(change)};
}

QString folderID(const LauncherLayout &layout)
{
    for (const LayoutEntry &entry : layout.allEntries()) {
        if (entry.folder)
            return entry.id;
    }
    return QString();
}

// Layout: [Sound Tools: mixer tuner] studio stocks sticky beta cafe accent
// musicstudio, with stocks hidden though its page still lists it.
TEST_P(SessionTypingTest, MatchesAFreshSearchAfterEveryKey)
{
    const QList<std::pair<QString, QString>> apps{
        {QStringLiteral("Mixer"), QStringLiteral("com.t.mixer")},
        {QStringLiteral("Tuner"), QStringLiteral("com.t.tuner")},
        {QStringLiteral("Studio"), QStringLiteral("com.t.studio")},
        {QStringLiteral("Stocks"), QStringLiteral("com.t.stocks")},
        {QStringLiteral("Sticky Notes"), QStringLiteral("com.t.sticky")},
        {QStringLiteral("Beta"), QStringLiteral("com.t.beta")},
        {QStringLiteral("Caf\u00e9"), QStringLiteral("com.t.cafe")},
        // A letter with a mark that has no composed form.
        {QStringLiteral("Q\u0301 Tools"), QStringLiteral("com.t.accent")},
        {QStringLiteral("Music Studio"), QStringLiteral("com.t.musicstudio")}};
    for (const auto &[name, bundleID] : apps)
        makeApp(appsDir(), name, bundleID);
    auto session = makeSession(kOptions);
    session->start();
    session->commit([](LauncherLayout &l) {
        QList<LayoutEntry> page{LayoutEntry::makeFolder(LayoutFolder(
            QStringLiteral("f1"), QStringLiteral("Sound Tools"), {QStringLiteral("com.t.mixer"), QStringLiteral("com.t.tuner")}))};
        for (const char *id : {"studio", "stocks", "sticky", "beta", "cafe", "accent", "musicstudio"})
            page.append(LayoutEntry::app(QStringLiteral("com.t.") + QLatin1String(id)));
        l = LauncherLayout({page}, {QStringLiteral("com.t.stocks")}, l.nameOverrides, l.customSources);
    });

    for (const TypingStep &step : GetParam().steps) {
        if (step.change) {
            session->commit(step.change);
            continue;
        }
        if (step.bundleRenamed) {
            const auto &[from, to] = *step.bundleRenamed;
            ASSERT_TRUE(QDir(appsDir() + QLatin1Char('/') + from + QStringLiteral(".app")).removeRecursively());
            makeApp(appsDir(), to, QStringLiteral("com.t.") + from.toLower());
            session->rescan();
            continue;
        }
        auto fresh = makeSession(kOptions);
        fresh->start();
        const QString expected = describe(fresh->searchEntries(step.query));
        // The grid reads the page it shows: the second page first, then the first.
        QList<LayoutEntry> pages = session->searchEntries(step.query, 0, 0);
        const QList<LayoutEntry> second = session->searchEntries(step.query, 2, 2);
        pages += session->searchEntries(step.query, 0, 2) + second + session->searchEntries(step.query, 4, 100);
        EXPECT_EQ(describe(pages), expected) << "typed: " << step.query.toStdString() << ", read in pages";
        EXPECT_EQ(describe(session->searchEntries(step.query)), expected) << "typed: " << step.query.toStdString();
        EXPECT_EQ(session->searchCount(step.query), fresh->searchCount(step.query));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SessionTypingTest,
    ::testing::Values(
        TypingCase{"TypingOn", {typed(u"s"), typed(u"st"), typed(u"stu"), typed(u"stud"), typed(u"studio")}},
        TypingCase{"Backspace", {typed(u"studio"), typed(u"stu"), typed(u"st"), typed(u"s"), typed(u"sti")}},
        TypingCase{"BackAndForth", {typed(u"s"), typed(u"st"), typed(u"stu"), typed(u"st"), typed(u"s"),
                                   typed(u"st"), typed(u"sti"), typed(u"st"), typed(u"stu"), typed(u"t")}},
        // "q" matches no name (it is half of a character); "q\u0301" does.
        TypingCase{"MarkAfterALetter", {typed(u"q"), typed(u"q\u0301"), typed(u"q\u0301t"), typed(u"caf"),
                                       typed(u"cafe"), typed(u"cafe\u0301"), typed(u"cafe\u0301")}},
        TypingCase{"Spaces", {typed(u"music"), typed(u"music "), typed(u"music s"), typed(u"musics"), typed(u" m")}},
        TypingCase{"FoldersByNameAndByMember",
                   {typed(u"t"), typed(u"tu"), typed(u"tun"), typed(u"s"), typed(u"so"), typed(u"sou")}},
        TypingCase{"AppRenamedBetweenKeys",
                   {typed(u"st"), changed([](LauncherLayout &l) { l.renameApp(QStringLiteral("com.t.beta"), QStringLiteral("Stump")); }),
                    typed(u"stu"), changed([](LauncherLayout &l) { l.renameApp(QStringLiteral("com.t.studio"), QStringLiteral("Editor")); }),
                    typed(u"stud")}},
        TypingCase{"FolderRenamedBetweenKeys",
                   {typed(u"s"), changed([](LauncherLayout &l) { l.rename(folderID(l), QStringLiteral("Audio")); }),
                    typed(u"so"), changed([](LauncherLayout &l) { l.rename(folderID(l), QStringLiteral("Sound")); }),
                    typed(u"sou")}},
        TypingCase{"RenamedBeforeABackspace",
                   {typed(u"s"), typed(u"st"), typed(u"stu"),
                    changed([](LauncherLayout &l) { l.renameApp(QStringLiteral("com.t.studio"), QStringLiteral("Editor")); }),
                    typed(u"st"), typed(u"s")}},
        TypingCase{"HiddenBeforeABackspace",
                   {typed(u"s"), typed(u"st"), changed([](LauncherLayout &l) { l.hide({QStringLiteral("com.t.sticky")}); }),
                    typed(u"s"), typed(u"st")}},
        TypingCase{"HiddenBetweenKeys",
                   {typed(u"s"), changed([](LauncherLayout &l) { l.hide({QStringLiteral("com.t.studio")}); }),
                    typed(u"st"), changed([](LauncherLayout &l) { l.hiddenIDs.clear(); }), typed(u"sto")}},
        // Equal scores follow the layout's order, which changed: "Studio" and
        // "Q\u0301 Tools" are both six characters long, so "o" scores them the same.
        TypingCase{"MovedBetweenKeys",
                   {typed(u"o"), changed([](LauncherLayout &l) { l.move(QStringLiteral("app:com.t.accent"), 0, 0); }),
                    typed(u"o"), typed(u"oo")}},
        TypingCase{"MergedBetweenKeys",
                   {typed(u"s"),
                    changed([](LauncherLayout &l) { l.merge(QStringLiteral("app:com.t.beta"), QStringLiteral("app:com.t.studio")); }),
                    typed(u"st"), typed(u"stu")}},
        TypingCase{"ApplicationRenamedOnDiskBetweenKeys",
                   {typed(u"st"),
                    TypingStep{QString(), {}, std::pair{QStringLiteral("Beta"), QStringLiteral("Stamp")}},
                    typed(u"sta")}}),
    [](const ::testing::TestParamInfo<TypingCase> &info) { return std::string(info.param.name); });

} // namespace
