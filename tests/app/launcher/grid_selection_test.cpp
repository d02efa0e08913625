/*
 * Runs each row's write on a GridSelection holding {a, b}, then checks the set it holds and how
 * often its changed signal fired: once for a write that alters the set, and never for one that
 * leaves it as it was.
 */
#include "launcher/grid_selection.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One write to a selection holding {a, b}: what it holds after, and whether
// its listeners heard of it (a write that changes nothing must not redraw).
struct SelectionWriteCase
{
    // Printed by PrintTo in failure output and used as the test's name.
    const char *name;
    std::function<void(GridSelection &)> write;
    QSet<QString> after;
    bool announced;
};

void PrintTo(const SelectionWriteCase &row, std::ostream *out)
{
    *out << row.name;
}

class GridSelectionWriteTest : public testing::TestWithParam<SelectionWriteCase>
{
};

TEST_P(GridSelectionWriteTest, ChangesAndAnnouncesOnlyWhatChanged)
{
    GridSelection selection;
    selection.set({"a", "b"});
    // The spy is attached after the setup's set, so that change is not counted.
    QSignalSpy changed(&selection, &GridSelection::changed);

    GetParam().write(selection);

    EXPECT_EQ(selection.ids(), GetParam().after);
    // ClearTwice expects one signal, because the second clear finds the set already empty.
    EXPECT_EQ(changed.count(), GetParam().announced ? 1 : 0);
}

// SetSame gives the same ids in another order, so order is not a change; keepOnly with a superset
// of what is held removes nothing and stays silent.
INSTANTIATE_TEST_SUITE_P(
    Writes, GridSelectionWriteTest,
    testing::Values(
        SelectionWriteCase{"SetSame", [](GridSelection &s) { s.set({"b", "a"}); }, {"a", "b"}, false},
        SelectionWriteCase{"SetOther", [](GridSelection &s) { s.set({"c"}); }, {"c"}, true},
        SelectionWriteCase{"ToggleOff", [](GridSelection &s) { s.toggle("a"); }, {"b"}, true},
        SelectionWriteCase{"ToggleOn", [](GridSelection &s) { s.toggle("c"); }, {"a", "b", "c"}, true},
        SelectionWriteCase{"Clear", [](GridSelection &s) { s.clear(); }, {}, true},
        SelectionWriteCase{"ClearTwice", [](GridSelection &s) { s.clear(); s.clear(); }, {}, true},
        SelectionWriteCase{"KeepAllPresent", [](GridSelection &s) { s.keepOnly({"a", "b", "c"}); }, {"a", "b"},
                           false},
        SelectionWriteCase{"KeepWhatIsLeft", [](GridSelection &s) { s.keepOnly({"b", "c"}); }, {"b"}, true},
        SelectionWriteCase{"KeepNothing", [](GridSelection &s) { s.keepOnly({}); }, {}, true}),
    [](const testing::TestParamInfo<SelectionWriteCase> &info) { return std::string(info.param.name); });

} // namespace
