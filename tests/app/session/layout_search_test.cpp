#include "launcher_session_test_support.h"
#include "session/layout_search.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <ostream>

using session_test::describe;

namespace {

AppItem app(const char *name, const char *id)
{
    return AppItem(QStringLiteral("com.t.") + QLatin1String(id), QString::fromUtf8(name),
                   QStringLiteral("/Apps/") + QString::fromUtf8(name) + QStringLiteral(".app"));
}

// Studio, Stocks (hidden, though its page lists it), Sticky Notes, Beta,
// Café, a folder "Sound Tools" of Mixer and Tuner.
QList<AppItem> apps()
{
    QList<AppItem> apps;
    for (const auto &[name, id] : {std::pair{"Mixer", "mixer"}, {"Tuner", "tuner"}, {"Studio", "studio"},
                                   {"Stocks", "stocks"}, {"Sticky Notes", "sticky"}, {"Beta", "beta"},
                                   {"Caf\u00e9", "cafe"}})
        apps.append(app(name, id));
    return apps;
}

// Three pages: the folder, Studio and Stocks; Sticky Notes and Beta; Café.
LauncherLayout layout()
{
    const auto entry = [](const char *id) { return LayoutEntry::app(QStringLiteral("com.t.") + QLatin1String(id)); };
    const QList<LayoutEntry> first{LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("f1"), QStringLiteral("Sound Tools"),
                                                                        {QStringLiteral("com.t.mixer"), QStringLiteral("com.t.tuner")})),
                                   entry("studio"), entry("stocks")};
    return LauncherLayout({first, {entry("sticky"), entry("beta")}, {entry("cafe")}}, {QStringLiteral("com.t.stocks")});
}

// One step of a person's typing: a query typed, or a change of the layout
// (and of the applications known) between two keys.
struct Step
{
    QString query;
    std::function<void(LauncherLayout &, QList<AppItem> &)> change = {};
};

// Runs `change` on the layout and applications a search reads, and gives the
// search applications that changed.
void apply(const Step &step, LauncherLayout &model, QList<AppItem> &known, LayoutSearch &search)
{
    const QList<AppItem> before = known;
    step.change(model, known);
    if (known != before)
        search.setApps(known);
}

// The layout's pages rebuilt by `edit`: the pages it leaves are the very
// lists the layout held.
void editPages(LauncherLayout &layout, const std::function<void(QList<LauncherLayout::Page> &)> &edit)
{
    QList<LauncherLayout::Page> pages = layout.pages();
    edit(pages);
    layout = LauncherLayout(pages, layout.hiddenIDs, layout.nameOverrides, layout.customSources);
}

struct TypingCase
{
    const char *name;
    QList<Step> steps;
};

void PrintTo(const TypingCase &c, std::ostream *os)
{
    *os << c.name;
}

class LayoutSearchTypingTest : public ::testing::TestWithParam<TypingCase>
{
};

Step typed(const char16_t *query)
{
    return Step{QString::fromUtf16(query)};
}

Step changed(std::function<void(LauncherLayout &)> change)
{
    return Step{QString(), [change = std::move(change)](LauncherLayout &layout, QList<AppItem> &) { change(layout); }};
}

Step appsChanged(std::function<void(QList<AppItem> &)> change)
{
    return Step{QString(), [change = std::move(change)](LauncherLayout &, QList<AppItem> &known) { change(known); }};
}

// What a search kept from the keys before answers each key as a search that
// never ran before does, read whole or a page at a time in any order.
TEST_P(LayoutSearchTypingTest, MatchesAFreshSearchAfterEveryKey)
{
    LauncherLayout model = layout();
    QList<AppItem> known = apps();
    LayoutSearch search(model);
    search.setApps(known);
    for (const Step &step : GetParam().steps) {
        if (step.change) {
            apply(step, model, known, search);
            continue;
        }
        const Search::Text query = Search::query(step.query);
        LayoutSearch fresh(model);
        fresh.setApps(known);
        const QString expected = describe(fresh.entries(query, 0, 100));
        QList<LayoutEntry> pages = search.entries(query, 0, 0);
        const QList<LayoutEntry> second = search.entries(query, 2, 2);
        pages += search.entries(query, 0, 2) + second + search.entries(query, 4, 100);
        EXPECT_EQ(describe(pages), expected) << "typed: " << step.query.toStdString() << ", read in pages";
        EXPECT_EQ(search.count(query), fresh.count(query)) << "typed: " << step.query.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, LayoutSearchTypingTest,
    ::testing::Values(
        TypingCase{"TypingOn", {typed(u"s"), typed(u"st"), typed(u"stu"), typed(u"stud"), typed(u"studio")}},
        TypingCase{"Backspace", {typed(u"studio"), typed(u"stu"), typed(u"st"), typed(u"s"), typed(u"sti")}},
        TypingCase{"MarkAfterALetter", {typed(u"caf"), typed(u"cafe"), typed(u"cafe\u0301"), typed(u"caf\u00e9")}},
        TypingCase{"FoldersByNameAndByMember", {typed(u"t"), typed(u"tu"), typed(u"tun"), typed(u"so")}},
        TypingCase{"AppRenamedBetweenKeys",
                   {typed(u"st"), changed([](LauncherLayout &l) { l.renameApp(QStringLiteral("com.t.beta"), QStringLiteral("Stump")); }),
                    typed(u"stu")}},
        TypingCase{"HiddenBetweenKeys",
                   {typed(u"s"), changed([](LauncherLayout &l) { l.hide({QStringLiteral("com.t.studio")}); }),
                    typed(u"st"), changed([](LauncherLayout &l) { l.hiddenIDs.clear(); }), typed(u"sto")}},
        TypingCase{"MovedBetweenKeys",
                   {typed(u"s"), changed([](LauncherLayout &l) { l.move(QStringLiteral("app:com.t.sticky"), 0, 0); }),
                    typed(u"st")}},
        TypingCase{"MovedToAnotherPageBetweenKeys",
                   {typed(u"s"), changed([](LauncherLayout &l) { l.move(QStringLiteral("app:com.t.studio"), 2, 1); }),
                    typed(u"st"), typed(u"s")}},
        TypingCase{"FirstPageGoneBetweenKeys",
                   {typed(u"s"), changed([](LauncherLayout &l) { editPages(l, [](auto &pages) { pages.removeFirst(); }); }),
                    typed(u"s"), typed(u"st")}},
        TypingCase{"PageAddedInFrontBetweenKeys",
                   {typed(u"s"), changed([](LauncherLayout &l) {
                        editPages(l, [](auto &pages) {
                            pages.prepend({LayoutEntry::makeFolder(LayoutFolder(QStringLiteral("f2"), QStringLiteral("Stuff"),
                                                                                {QStringLiteral("com.t.ghost")}))});
                        });
                    }),
                    typed(u"s"), typed(u"st")}},
        TypingCase{"FolderRenamedBetweenKeys",
                   {typed(u"s"), changed([](LauncherLayout &l) { l.rename(QStringLiteral("folder:f1"), QStringLiteral("Stage Tools")); }),
                    typed(u"st")}},
        TypingCase{"ApplicationsChangedBetweenKeys",
                   {typed(u"s"), appsChanged([](QList<AppItem> &known) {
                        known.removeIf([](const AppItem &a) { return a.bundleID == QStringLiteral("com.t.sticky"); });
                        known.prepend(app("Stamps", "stamps"));
                    }),
                    typed(u"s"), typed(u"st"), typed(u"sta")}}),
    [](const ::testing::TestParamInfo<TypingCase> &info) { return std::string(info.param.name); });

// The keys made beside a reading serve only for the very applications they
// were made of: keys of other applications are made again.
TEST(LayoutSearchKeysTest, KeysMadeBesideAReadingServeOnlyItsApplications)
{
    const LauncherLayout model = layout();
    const auto made = std::make_shared<const SearchIndex>(QList<AppItem>{apps().first()}, QHash<QString, QString>());
    LayoutSearch search(model);
    search.setApps(apps(), made);
    EXPECT_EQ(describe(search.entries(Search::query(QStringLiteral("sti")), 0, 100)), "com.t.sticky");

    LayoutSearch matching(model);
    matching.setApps(QList<AppItem>{apps().first()}, made);
    EXPECT_EQ(describe(matching.entries(Search::query(QStringLiteral("mix")), 0, 100)),
              "[Sound Tools: com.t.mixer com.t.tuner]");
}

// A query that extends the last one scores only what that one matched; one
// typed before is answered without scoring anything.
TEST(LayoutSearchTypingTest, TypingOnScoresOnlyTheLastMatches)
{
    const LauncherLayout model = layout();
    LayoutSearch search(model);
    search.setApps(apps());
    const qsizetype matched = search.count(Search::query(QStringLiteral("s")));
    // The folder and the four known applications not hidden.
    EXPECT_EQ(search.lastScored(), 5);
    ASSERT_LT(matched, 5);
    search.count(Search::query(QStringLiteral("st")));
    EXPECT_EQ(search.lastScored(), matched);
    search.count(Search::query(QStringLiteral("s")));
    EXPECT_EQ(search.lastScored(), 0);
}

// Runs the event loop until the search has every page looked up ahead of a
// query (on its worker), or a generous ceiling ends a hung test.
bool preparedAhead(const LayoutSearch &search)
{
    QElapsedTimer clock;
    clock.start();
    while (!search.isPrepared() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return search.isPrepared();
}

struct AheadCase
{
    const char *name;
    // Between the lookup made ahead and the first key.
    Step change;
};

void PrintTo(const AheadCase &c, std::ostream *os)
{
    *os << c.name;
}

class LayoutSearchAheadTest : public ::testing::TestWithParam<AheadCase>
{
};

// New applications are looked up ahead of the first query; what changes
// before it comes is looked up again, and every key answers as a search
// that never ran before does.
TEST_P(LayoutSearchAheadTest, FirstKeysAfterTheLookupAnswerAsAFreshSearch)
{
    LauncherLayout model = layout();
    QList<AppItem> known = apps();
    LayoutSearch search(model);
    EXPECT_FALSE(search.isPrepared());
    search.setApps(known);
    ASSERT_TRUE(preparedAhead(search));
    if (GetParam().change.change)
        apply(GetParam().change, model, known, search);
    for (const char16_t *typed : {u"s", u"st", u"s", u"t"}) {
        const Search::Text query = Search::query(QString::fromUtf16(typed));
        LayoutSearch fresh(model);
        fresh.setApps(known);
        EXPECT_EQ(describe(search.entries(query, 0, 100)), describe(fresh.entries(query, 0, 100)))
            << "typed: " << QString::fromUtf16(typed).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LayoutSearchAheadTest,
    ::testing::Values(
        AheadCase{"Nothing", {}},
        AheadCase{"Moved", changed([](LauncherLayout &l) { l.move(QStringLiteral("app:com.t.beta"), 0, 0); })},
        AheadCase{"Hidden", changed([](LauncherLayout &l) { l.hide({QStringLiteral("com.t.studio")}); })},
        AheadCase{"HiddenWhileItsPageListsIt", changed([](LauncherLayout &l) { l.hiddenIDs.insert(QStringLiteral("com.t.sticky")); })},
        AheadCase{"Renamed", changed([](LauncherLayout &l) { l.renameApp(QStringLiteral("com.t.beta"), QStringLiteral("Stump")); })},
        AheadCase{"ApplicationGone", appsChanged([](QList<AppItem> &known) {
                      known.removeIf([](const AppItem &a) { return a.bundleID == QStringLiteral("com.t.studio"); });
                  })}),
    [](const ::testing::TestParamInfo<AheadCase> &info) { return std::string(info.param.name); });

} // namespace
