/*
 * Checks that PinnedApps, built on a LayoutStore over a temporary directory, reads nothing until
 * load(), and that each toggle updates ids(), rewrites the pinned list on disk and then emits
 * changed. Each PinCase gives the list saved beforehand, the ids toggled in order and the list
 * expected afterwards.
 */
#include "session/pinned_apps.h"

#include "model/layout_store.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <ostream>

namespace {

struct PinCase
{
    const char *name;
    QStringList before;
    QStringList toggles;
    QStringList after;
};

void PrintTo(const PinCase &c, std::ostream *os)
{
    *os << c.name;
}

class PinnedAppsTest : public ::testing::TestWithParam<PinCase>
{
protected:
    TempHome home;
    QTemporaryDir dir;
};

// Each toggle is written at once, the layout's file untouched, and announced.
TEST_P(PinnedAppsTest, TogglesWritesAndNotifies)
{
    const PinCase &c = GetParam();
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(LayoutStore(dir.path()).savePinned(c.before));
    LayoutStore store(dir.path());
    PinnedApps pinned(store);
    EXPECT_TRUE(pinned.ids().isEmpty()) << "nothing is read before load()";
    pinned.load();
    EXPECT_EQ(pinned.ids(), c.before);

    // Each announcement comes once its toggle is on disk.
    QStringList announced;
    // The slot reads the file anew, so each entry is the list on disk when changed fired; matching
    // expected, built from ids() after each toggle, shows the write comes before the signal.
    QObject::connect(&pinned, &PinnedApps::changed,
                     [&] { announced << LayoutStore(dir.path()).loadPinned().join(QLatin1Char(' ')); });
    QStringList expected;
    for (const QString &toggled : c.toggles) {
        pinned.toggle(toggled);
        expected << pinned.ids().join(QLatin1Char(' '));
    }
    EXPECT_EQ(pinned.ids(), c.after);
    EXPECT_EQ(LayoutStore(dir.path()).loadPinned(), c.after);
    EXPECT_EQ(announced, expected);
    EXPECT_FALSE(QFile::exists(store.fileURL())); // the layout is not saved
}

// Toggling a pinned id unpins it and toggling an absent one appends it: in TwiceMovesToTheEnd, a
// is removed from a b c, then appended again, giving b c a.
INSTANTIATE_TEST_SUITE_P(
    Pins, PinnedAppsTest,
    ::testing::Values(PinCase{"PinAppends", {"a", "b"}, {"c"}, {"a", "b", "c"}},
                      PinCase{"UnpinRemoves", {"a", "b", "c"}, {"b"}, {"a", "c"}},
                      PinCase{"PinThenUnpin", {"a"}, {"x", "x"}, {"a"}},
                      PinCase{"TwiceMovesToTheEnd", {"a", "b", "c"}, {"a", "a"}, {"b", "c", "a"}},
                      PinCase{"DuplicatesAllRemoved", {"a", "b", "a"}, {"a"}, {"b"}},
                      PinCase{"PathIdentifier", {}, {"/Apps/No Id.app"}, {"/Apps/No Id.app"}}),
    [](const ::testing::TestParamInfo<PinCase> &info) { return std::string(info.param.name); });

} // namespace
