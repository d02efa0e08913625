#include "launcher_session_test_support.h"
#include "session/scan_refresh.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <memory>

using session_test::FakeFolderWatch;

namespace {

AppItem app(const char *name)
{
    return AppItem(QStringLiteral("com.t.") + QString::fromLatin1(name).toLower(), QString::fromLatin1(name),
                   QStringLiteral("/Apps/") + QString::fromLatin1(name) + QStringLiteral(".app"));
}

FolderScan scanOf(QList<AppItem> apps)
{
    return FolderScan{std::move(apps), {QStringLiteral("/Apps")}, nullptr, {}};
}

class ScanRefreshTest : public ::testing::Test
{
protected:
    ScanRefreshTest()
    {
        auto fake = std::make_unique<FakeFolderWatch>();
        watch = fake.get();
        refresh = std::make_unique<ScanRefresh>(std::move(fake));
        QObject::connect(refresh.get(), &ScanRefresh::found, [this](const FolderScan &scan) { found.append(scan.apps); });
        refresh->scanned(scanOf({app("Alpha")}));
    }

    TempHome home;
    FakeFolderWatch *watch = nullptr;
    std::unique_ptr<ScanRefresh> refresh;
    QList<QList<AppItem>> found;
};

// A change in a watched folder marks the scan stale (one line however many
// changes come); the refresh reads once and reports other applications.
TEST_F(ScanRefreshTest, AChangeMakesTheScanStaleAndTheRefreshReportsWhatItFound)
{
    EXPECT_EQ(watch->folders, QStringList{QStringLiteral("/Apps")});
    EXPECT_FALSE(refresh->refreshIfStale([] { return scanOf({}); })) << "nothing changed, nothing read";

    LogCapture log;
    watch->change(QStringLiteral("/Apps"));
    watch->change(QStringLiteral("/Apps"));
    EXPECT_TRUE(refresh->isStale());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[scan] stale folder=/Apps")});

    ASSERT_TRUE(refresh->refreshIfStale([] { return scanOf({app("Alpha"), app("Beta")}); }));
    EXPECT_FALSE(refresh->isStale());
    EXPECT_FALSE(refresh->refreshIfStale([] { return scanOf({}); })) << "one reading at a time";
    ASSERT_TRUE(waitFor([&] { return !found.isEmpty(); }));
    EXPECT_EQ(found, (QList<QList<AppItem>>{{app("Alpha"), app("Beta")}}));
    EXPECT_EQ(log.lines().filter(QStringLiteral("[scan] refresh reason=folders-changed")).size(), 1);
}

// A refresh that finds the applications of the last scan reports nothing and
// renews the watch.
TEST_F(ScanRefreshTest, TheSameApplicationsOnlyRenewTheWatch)
{
    const int watches = watch->watches;
    watch->change(QStringLiteral("/Apps"));
    ASSERT_TRUE(refresh->refreshIfStale([] { return scanOf({app("Alpha")}); }));
    ASSERT_TRUE(waitFor([&] { return watch->watches > watches; }));
    EXPECT_TRUE(found.isEmpty());
}

// A scan that begins while a refresh is reading makes that reading's result
// worthless: it is dropped, and the next refresh may start.
TEST_F(ScanRefreshTest, AScanSupersedesARefreshStillReading)
{
    watch->change(QStringLiteral("/Apps"));
    ASSERT_TRUE(refresh->refreshIfStale([] { return scanOf({app("Beta")}); }));
    refresh->scanBegins();
    refresh->scanned(scanOf({app("Alpha"), app("Gamma")}));
    const int watches = watch->watches;
    ASSERT_TRUE(waitFor([&] {
        watch->change(QStringLiteral("/Apps"));
        return refresh->refreshIfStale([] { return scanOf({app("Alpha"), app("Gamma")}); });
    }));
    ASSERT_TRUE(waitFor([&] { return watch->watches > watches; }));
    EXPECT_TRUE(found.isEmpty());
}

// Without a watch nothing goes stale.
TEST(ScanRefreshUnwatchedTest, NothingIsWatchedAndNothingGoesStale)
{
    ScanRefresh refresh(nullptr);
    refresh.scanned(scanOf({app("Alpha")}));
    EXPECT_EQ(refresh.lastScanned(), QList<AppItem>{app("Alpha")});
    EXPECT_FALSE(refresh.isStale());
    EXPECT_FALSE(refresh.refreshIfStale([] { return scanOf({}); }));
}

} // namespace
