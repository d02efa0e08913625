#include "launcher_session_test_support.h"
#include "session/layout_search.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <ostream>

using session_test::describe;

namespace {

// Studio, Stocks (hidden, though its page lists it), Sticky Notes, Beta,
// Café, a folder "Sound Tools" of Mixer and Tuner.
QList<AppItem> apps()
{
    QList<AppItem> apps;
    for (const auto &[name, id] : {std::pair{"Mixer", "mixer"}, {"Tuner", "tuner"}, {"Studio", "studio"},
                                   {"Stocks", "stocks"}, {"Sticky Notes", "sticky"}, {"Beta", "beta"},
                                   {"Caf\u00e9", "cafe"}})
        apps.append(AppItem(QStringLiteral("com.t.") + QLatin1String(id), QString::fromUtf8(name),
                            QStringLiteral("/Apps/") + QString::fromUtf8(name) + QStringLiteral(".app")));
    return apps;
}

LauncherLayout layout()
{
    QList<LayoutEntry> page{LayoutEntry::makeFolder(LayoutFolder(
        QStringLiteral("f1"), QStringLiteral("Sound Tools"), {QStringLiteral("com.t.mixer"), QStringLiteral("com.t.tuner")}))};
    for (const char *id : {"studio", "stocks", "sticky", "beta", "cafe"})
        page.append(LayoutEntry::app(QStringLiteral("com.t.") + QLatin1String(id)));
    return LauncherLayout({page}, {QStringLiteral("com.t.stocks")});
}

// One step of a person's typing: a query typed, or a change of the layout
// between two keys.
struct Step
{
    QString query;
    std::function<void(LauncherLayout &)> change = {};
};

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
    return Step{QString(), std::move(change)};
}

// What a search kept from the keys before answers each key as a search that
// never ran before does, read whole or a page at a time in any order.
TEST_P(LayoutSearchTypingTest, MatchesAFreshSearchAfterEveryKey)
{
    LauncherLayout model = layout();
    LayoutSearch search(model);
    search.setApps(apps());
    for (const Step &step : GetParam().steps) {
        if (step.change) {
            step.change(model);
            continue;
        }
        const Search::Text query = Search::query(step.query);
        LayoutSearch fresh(model);
        fresh.setApps(apps());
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
                    typed(u"st")}}),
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

} // namespace
