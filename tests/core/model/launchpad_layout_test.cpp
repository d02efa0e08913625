/*
 * Checks LaunchpadLayout's derived queries, equality and JSON round trip, and ImportSummary's
 * localized status text. Layouts are built inline as pages of entries, where an entry may hold an
 * app identifier, a folder, both or neither. Decoding runs text through QJsonDocument and then
 * LaunchpadLayout::fromJson, and a table of malformed inputs must each yield no value. Status text
 * is checked twice per case: first in the default language, then under a ScopedLanguage set to
 * English.
 */
#include "model/import_summary.h"
#include "model/launchpad_layout.h"
#include "layout_test_util.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace layout_test;

namespace {

// Builds a folder from its id, name and members in that order, keeping member order, which matters
// because folder equality depends on it.
LaunchpadFolder folder(const QString &id, const QString &name, const QStringList &members)
{
    return LaunchpadFolder{id, name, members};
}

// ---------------------------------------------------------------------------
// Derived members

TEST(LaunchpadLayoutTest, EmptinessOfPagesAndEntries)
{
    EXPECT_TRUE(LaunchpadLayout::empty().isEmpty());
    EXPECT_TRUE(LaunchpadLayout::empty().pages.isEmpty());
    // A layout whose pages all lack entries counts as empty even with two pages; one entry, even a
    // default one holding nothing, makes it non-empty.
    EXPECT_TRUE((LaunchpadLayout{{LaunchpadPage{}, LaunchpadPage{}}}).isEmpty());
    EXPECT_FALSE((LaunchpadLayout{{LaunchpadPage{}, LaunchpadPage{{LaunchpadEntry{}}}}}).isEmpty());
    EXPECT_TRUE(LaunchpadPage{}.entries.isEmpty());
}

TEST(LaunchpadLayoutTest, CountsAndIdentifiersInLayoutOrder)
{
    const LaunchpadLayout layout{{
        LaunchpadPage{{LaunchpadEntry::app("a"), LaunchpadEntry::makeFolder(folder("native-1", "F", {"b", "a"}))}},
        LaunchpadPage{{LaunchpadEntry::app("b")}},
    }};
    // Identifiers are deduplicated in first-seen order: a, then folder members b and a, then b
    // again give {a, b}.
    EXPECT_EQ(layout.allBundleIDs(), (QStringList{"a", "b"}));
    // appCount counts every occurrence instead: two top-level apps plus two folder members make 4.
    EXPECT_EQ(layout.appCount(), 4);
    EXPECT_EQ(layout.folderCount(), 1);
    EXPECT_EQ(layout.folderNames(), QStringList{"F"});
}

TEST(LaunchpadLayoutTest, EntryWithBothApplicationAndFolder)
{
    const LaunchpadEntry both{QString("x"), folder("f", "", {"y"})};
    EXPECT_TRUE(both.isFolder());
    const LaunchpadLayout layout{{LaunchpadPage{{both, LaunchpadEntry::makeFolder(folder("g", "", {}))}}}};
    // The expected values show allBundleIDs taking only x from the mixed entry, while appCount
    // takes 2 from it, since the memberless folder g adds a folder but no apps.
    EXPECT_EQ(layout.allBundleIDs(), QStringList{"x"});
    EXPECT_EQ(layout.appCount(), 2);
    EXPECT_EQ(layout.folderCount(), 2);
    EXPECT_EQ(layout.folderNames(), (QStringList{"", ""})); // empty names kept
}

TEST(LaunchpadLayoutTest, EmptyIdentifierIsAnIdentifier)
{
    const LaunchpadLayout layout{{LaunchpadPage{{LaunchpadEntry::app(""), LaunchpadEntry::app(""),
                                                 LaunchpadEntry::makeFolder(folder("f", "F", {"", "z"}))}}}};
    // The empty string is deduplicated like any identifier: two top-level empties and one member
    // empty collapse to one, while appCount still sees all four.
    EXPECT_EQ(layout.allBundleIDs(), (QStringList{"", "z"}));
    EXPECT_EQ(layout.appCount(), 4);
}

TEST(LaunchpadLayoutTest, Equality)
{
    EXPECT_EQ(LaunchpadEntry::app("a"), (LaunchpadEntry{QString("a"), std::nullopt}));
    EXPECT_NE(LaunchpadEntry::app("a"), LaunchpadEntry{});
    // Member order is part of folder equality, so the same members reversed compare unequal.
    EXPECT_NE(folder("f", "F", {"a", "b"}), folder("f", "F", {"b", "a"}));
}

// ---------------------------------------------------------------------------
// JSON form

std::optional<LaunchpadLayout> decode(const char *json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    // Parse failures become nullopt here so malformed text reads as a decode failure; a valid
    // non-object document reaches fromJson as an empty object.
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return LaunchpadLayout::fromJson(document.object());
}

TEST(LaunchpadLayoutJson, DecodesAndEncodesOnlyPresentKeys)
{
    const std::optional<LaunchpadLayout> layout = decode(R"({"pages":[{"entries":[
        {"bundleID":"com.a"},
        {"folder":{"id":"native-7","name":"Games","bundleIDs":["com.b","com.c"]}, "extra":1}
    ]}], "other": true})");
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->pages.size(), 1);
    ASSERT_EQ(layout->pages[0].entries.size(), 2);
    // Unknown keys, such as "extra" on an entry and "other" at the top level, are ignored rather
    // than rejected.
    EXPECT_EQ(layout->pages[0].entries[0], LaunchpadEntry::app("com.a"));
    EXPECT_EQ(layout->pages[0].entries[1],
              LaunchpadEntry::makeFolder(folder("native-7", "Games", {"com.b", "com.c"})));

    const QJsonObject encoded = layout->toJson();
    const QJsonArray entries = encoded["pages"].toArray()[0].toObject()["entries"].toArray();
    // QJsonObject::keys() returns sorted keys, so these lists show that absent parts are not
    // written, e.g. no null folder on the app entry.
    EXPECT_EQ(entries[0].toObject().keys(), QStringList{"bundleID"});
    EXPECT_EQ(entries[1].toObject().keys(), QStringList{"folder"});
    EXPECT_EQ(entries[1].toObject()["folder"].toObject().keys(), (QStringList{"bundleIDs", "id", "name"}));
    // Re-decoding the encoded form must give back the same layout, so the round trip loses
    // nothing.
    EXPECT_EQ(LaunchpadLayout::fromJson(encoded), layout);
}

TEST(LaunchpadLayoutJson, EmptyLayoutWritesPages)
{
    EXPECT_EQ(QJsonDocument(LaunchpadLayout::empty().toJson()).toJson(QJsonDocument::Compact), QByteArray(R"({"pages":[]})"));
    EXPECT_EQ(QJsonDocument(LaunchpadPage{}.toJson()).toJson(QJsonDocument::Compact), QByteArray(R"({"entries":[]})"));
    // Containers write their array even when it is empty, while an entry with neither part writes
    // no keys.
    EXPECT_EQ(QJsonDocument(LaunchpadEntry{}.toJson()).toJson(QJsonDocument::Compact), QByteArray("{}"));
}

// One row of the malformed-input table: name labels the generated test, and decodes says whether
// fromJson must return a value.
struct DecodeCase
{
    const char *name;
    const char *json;
    bool decodes;
};

// Lets gtest print a row by its name when a case fails.
void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}


class LaunchpadDecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(LaunchpadDecodeTest, Decodes)
{
    EXPECT_EQ(decode(GetParam().json).has_value(), GetParam().decodes);
}

// The lambda turns each row's name into the test name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchpadDecodeTest,
    ::testing::Values(
        DecodeCase{"NoPages", R"({})", false},
        DecodeCase{"PagesNotArray", R"({"pages":{}})", false},
        DecodeCase{"EmptyPages", R"({"pages":[]})", true},
        DecodeCase{"PageWithoutEntries", R"({"pages":[{"entries":[]},{}]})", false},
        DecodeCase{"PageNotObject", R"({"pages":[[]]})", false},
        DecodeCase{"EntryWithNeither", R"({"pages":[{"entries":[{}]}]})", true},
        DecodeCase{"NullsAreAbsent", R"({"pages":[{"entries":[{"bundleID":null,"folder":null}]}]})", true},
        DecodeCase{"BundleIDNumber", R"({"pages":[{"entries":[{"bundleID":5}]}]})", false},
        DecodeCase{"FolderWithoutName", R"({"pages":[{"entries":[{"folder":{"id":"f","bundleIDs":[]}}]}]})", false},
        DecodeCase{"FolderWithoutID", R"({"pages":[{"entries":[{"folder":{"name":"f","bundleIDs":[]}}]}]})", false},
        DecodeCase{"FolderWithoutMembers", R"({"pages":[{"entries":[{"folder":{"id":"f","name":"f"}}]}]})", false},
        DecodeCase{"MemberNotString", R"({"pages":[{"entries":[{"folder":{"id":"f","name":"f","bundleIDs":[1]}}]}]})",
                   false},
        DecodeCase{"FolderNotObject", R"({"pages":[{"entries":[{"folder":"f"}]}]})", false},
        DecodeCase{"EntryNotObject", R"({"pages":[{"entries":["com.a"]}]})", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LaunchpadLayoutJson, NotAnObject)
{
    // Non-object values, including a null QJsonValue, decode to no layout.
    EXPECT_FALSE(LaunchpadLayout::fromJson(QJsonValue(3)));
    EXPECT_FALSE(LaunchpadLayout::fromJson(QJsonValue()));
}

// ---------------------------------------------------------------------------
// ImportSummary

TEST(ImportSummaryTest, DefaultsAndEquality)
{
    const ImportSummary summary;
    // The default summary equals all zeros with no names, and names take part in equality.
    EXPECT_EQ(summary, (ImportSummary{0, 0, {}, 0}));
    EXPECT_NE(summary, (ImportSummary{0, 0, {"A"}, 0}));
}

// Pairs a summary with its expected text in both languages; the texts show that a summary's second
// field is the group count and its fourth the app count.
struct StatusCase
{
    const char *name;
    ImportSummary summary;
    QString english;
    QString chinese;
};

void PrintTo(const StatusCase &c, std::ostream *os)
{
    *os << c.name;
}


class StatusTextTest : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(StatusTextTest, ReadsInTheCurrentLanguage)
{
    const StatusCase &c = GetParam();
    // This runs before the ScopedLanguage exists, so it checks the default language; the scope
    // then switches to English until the test returns.
    EXPECT_EQ(str(c.summary.statusText()), str(c.chinese)); // the default language
    const ScopedLanguage english(AppLanguage::en);
    EXPECT_EQ(str(c.summary.statusText()), str(c.english));
}

// At most three names are listed. An ellipsis follows when more names exist (four names) or when
// the group count exceeds the names given (2 groups, 1 name). With no names the parenthesis is
// dropped, and names that look like format codes print literally.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTextTest,
    ::testing::Values(
        StatusCase{"FourNamesSuffix", ImportSummary{2, 4, {"A", "B", "C", "D"}, 10},
                   "Apps:\u00a010 · Groups:\u00a04 (A, B, C \u2026)", "10 个应用 · 4 个分组（A、B、C 等）"},
        StatusCase{"ThreeNames", ImportSummary{2, 3, {"A", "B", "C"}, 10}, "Apps:\u00a010 · Groups:\u00a03 (A, B, C)",
                   "10 个应用 · 3 个分组（A、B、C）"},
        StatusCase{"CountBeyondNames", ImportSummary{1, 2, {"A"}, 3}, "Apps:\u00a03 · Groups:\u00a02 (A \u2026)",
                   "3 个应用 · 2 个分组（A 等）"},
        StatusCase{"NoNames", ImportSummary{1, 2, {}, 10}, "Apps:\u00a010 · Groups:\u00a02", "10 个应用 · 2 个分组"},
        StatusCase{"Default", ImportSummary{}, "Apps:\u00a00 · Groups:\u00a00", "0 个应用 · 0 个分组"},
        StatusCase{"NamesAreData", ImportSummary{1, 1, {"%d %@"}, 1}, "Apps:\u00a01 · Groups:\u00a01 (%d %@)",
                   "1 个应用 · 1 个分组（%d %@）"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
