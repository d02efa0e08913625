#include "foundation/property_list.h"

#include "support/test_files.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QVariantMap sample()
{
    return QVariantMap{
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Notes")},
        {QStringLiteral("count"), qint64(-3)},
        {QStringLiteral("ratio"), 0.5},
        {QStringLiteral("flag"), true},
        {QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("list"), QVariantList{QStringLiteral("é"), qint64(7)}},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}},
    };
}

} // namespace

TEST(PropertyList, RoundTripsXmlAndBinary)
{
    for (const QByteArray &bytes : {PropertyList::toXml(sample()), PropertyList::toBinary(sample())}) {
        const std::optional<QVariant> parsed = PropertyList::parse(bytes);
        ASSERT_TRUE(parsed.has_value());
        const QVariantMap map = parsed->toMap();
        EXPECT_EQ(map.value("CFBundleIdentifier").toString(), QStringLiteral("com.example.Notes"));
        EXPECT_EQ(map.value("count").toLongLong(), -3);
        EXPECT_DOUBLE_EQ(map.value("ratio").toDouble(), 0.5);
        EXPECT_TRUE(map.value("flag").toBool());
        EXPECT_EQ(map.value("blob").toByteArray(), QByteArray("\x00\x01\xff", 3));
        EXPECT_EQ(map.value("list").toList().value(0).toString(), QStringLiteral("é"));
        EXPECT_EQ(map.value("nested").toMap().value("k").toString(), QStringLiteral("v"));
    }
}

TEST(PropertyList, RejectsMalformedInput)
{
    EXPECT_FALSE(PropertyList::parse(QByteArray()).has_value());
    EXPECT_FALSE(PropertyList::parse("<?xml version=\"1.0\"?><plist><dict><key>a</key>").has_value());
    EXPECT_FALSE(PropertyList::parse(QByteArray("bplist00\x01\x02", 10)).has_value());
    EXPECT_FALSE(PropertyList::parseFile(QStringLiteral("/nonexistent/Info.plist")).has_value());
}

namespace {

// A binary list of `count` objects, each built by `object` from its index;
// 4-byte offsets and references, object 0 at the top.
QByteArray binaryList(int count, const std::function<QByteArray(int index)> &object)
{
    QByteArray bytes("bplist00");
    QList<quint32> offsets;
    for (int i = 0; i < count; ++i) {
        offsets.append(quint32(bytes.size()));
        bytes += object(i);
    }
    const quint64 table = quint64(bytes.size());
    const auto bigEndian = [](quint64 value, int size) {
        QByteArray out;
        for (int i = size - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xFF));
        return out;
    };
    for (quint32 offset : offsets)
        bytes += bigEndian(offset, 4);
    bytes += QByteArray(6, '\0');
    bytes += char(4);
    bytes += char(4);
    bytes += bigEndian(quint64(count), 8) + bigEndian(0, 8) + bigEndian(table, 8);
    return bytes;
}

QByteArray ref(int index)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((index >> shift) & 0xFF));
    return out;
}

// Containers `depth` deep, each holding the next; the last is empty.
QByteArray nestedBinary(int depth, char marker)
{
    return binaryList(depth, [depth, marker](int i) {
        if (i == depth - 1)
            return QByteArray(1, char(marker & 0xF0));
        if ((marker & 0xF0) == char(0xD0)) // one key (the string object below) and one value
            return QByteArray(1, char(0xD1)) + ref(depth - 1) + ref(i + 1);
        return QByteArray(1, char(0xA1)) + ref(i + 1);
    });
}

QByteArray nestedXml(int depth)
{
    QByteArray bytes("<?xml version=\"1.0\"?>\n<!-- <array> in a comment -->\n<plist version=\"1.0\">");
    for (int i = 0; i < depth; ++i)
        bytes += "<array>";
    bytes += "<string>com.deep</string>";
    for (int i = 0; i < depth; ++i)
        bytes += "</array>";
    return bytes + "</plist>";
}

// Arrays `count` deep, each opened by `unit`: an array and then markup the
// parser skips whole, holding an "</array>" that is no closing tag.
QByteArray hiddenNestingXml(const char *unit, int count)
{
    QByteArray bytes("<?xml version=\"1.0\"?>\n<plist version=\"1.0\">");
    bytes += QByteArray(unit).repeated(count);
    bytes += QByteArray("</array>").repeated(count);
    return bytes + "</plist>";
}

constexpr const char *kHidingUnits[] = {
    "<array><?x > </array> ?>",
    "<array><?x \"?>\" </array> ?>",
    "<array><!DOCTYPE x [ > </array> ]>",
    "<array><!DOCTYPE x [ \"]>\" </array> ]>",
    "<array><true x=\"></array>\"/>",
};

struct HostileCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    const char *reason;
};

class PropertyListHostileTest : public ::testing::TestWithParam<HostileCase>
{
};

} // namespace

// Before the parser sees them: no stack overflow, no exponential copying.
TEST_P(PropertyListHostileTest, IsRefusedWithItsReason)
{
    const QByteArray bytes = GetParam().bytes();
    QString error;
    EXPECT_FALSE(PropertyList::parse(bytes, &error).has_value());
    EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().reason))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyListHostileTest,
    ::testing::Values(
        HostileCase{"BinaryArrays100000Deep", [] { return nestedBinary(100000, char(0xA0)); }, "nested deeper"},
        HostileCase{"BinaryArrays75000Deep", [] { return nestedBinary(75000, char(0xA0)); }, "nested deeper"},
        HostileCase{"BinaryArraysJustTooDeep",
                    [] { return nestedBinary(PropertyList::kMaxDepth + 2, char(0xA0)); }, "nested deeper"},
        HostileCase{"BinaryDictionaries100000Deep", [] { return nestedBinary(100000, char(0xD0)); }, "nested deeper"},
        HostileCase{"XmlArrays100000Deep", [] { return nestedXml(100000); }, "nested deeper"},
        HostileCase{"XmlArraysBehindProcessingInstructions",
                    [] { return hiddenNestingXml(kHidingUnits[0], 5000); }, "nested deeper"},
        HostileCase{"XmlArraysBehindQuotedProcessingInstructionEnds",
                    [] { return hiddenNestingXml(kHidingUnits[1], 5000); }, "nested deeper"},
        HostileCase{"XmlArraysBehindDoctypeSubsets", [] { return hiddenNestingXml(kHidingUnits[2], 5000); },
                    "nested deeper"},
        HostileCase{"XmlArraysBehindQuotedDoctypeSubsetEnds",
                    [] { return hiddenNestingXml(kHidingUnits[3], 5000); }, "nested deeper"},
        HostileCase{"XmlArraysBehindQuotedAttributes", [] { return hiddenNestingXml(kHidingUnits[4], 5000); },
                    "nested deeper"},
        // "<?>" is a whole processing instruction: the arrays after it count.
        HostileCase{"XmlArraysAfterAnEmptyProcessingInstruction",
                    [] {
                        return "<plist version=\"1.0\"><?>" + QByteArray("<array>").repeated(5000) + "<?x?>"
                            + QByteArray("</array>").repeated(5000) + "</plist>";
                    },
                    "nested deeper"},
        HostileCase{"BinaryArrayHoldingItself",
                    [] { return binaryList(1, [](int) { return QByteArray(1, char(0xA1)) + ref(0); }); },
                    "nested deeper"},
        // Each array holds the next one twice: 2^80 copies once unfolded.
        HostileCase{"BinarySharedArraysUnfoldingExponentially",
                    [] {
                        return binaryList(80, [](int i) {
                            return i == 79 ? QByteArray(1, char(0xA0)) : QByteArray(1, char(0xA2)) + ref(i + 1) + ref(i + 1);
                        });
                    },
                    "references"},
        HostileCase{"BinaryReferenceOutOfRange",
                    [] { return binaryList(1, [](int) { return QByteArray(1, char(0xA1)) + ref(7); }); },
                    "malformed"}),
    [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

namespace {

// A string object: ASCII, one byte a character, or UTF-16 (big-endian), two.
QByteArray stringObject(const QByteArray &latin1, bool wide)
{
    QByteArray out(1, char((wide ? 0x60 : 0x50) | latin1.size()));
    for (char c : latin1) {
        if (wide)
            out += '\0';
        out += c;
    }
    return out;
}

// A dictionary of one key and its string value, in binary.
QByteArray binaryDictionary(const QByteArray &key, const QByteArray &value, bool wide)
{
    return binaryList(3, [&](int i) {
        if (i == 0)
            return QByteArray(1, char(0xD1)) + ref(1) + ref(2);
        return stringObject(i == 1 ? key : value, wide);
    });
}

QByteArray xmlDictionary(const QByteArray &key, const QByteArray &value)
{
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
           "<string>org.example</string><key>"
        + key + "</key><string>" + value + "</string></dict></plist>";
}

const QByteArray kNul(1, '\0');

struct NulCase
{
    const char *name;
    QByteArray bytes;
};

// Failure messages name the row instead of dumping its bytes.
void PrintTo(const NulCase &row, std::ostream *os)
{
    *os << row.name;
}

class PropertyListNulTest : public ::testing::TestWithParam<NulCase>
{
};

} // namespace

// The library's getters of strings and keys assert that they hold no NUL, and
// its assertions are kept: such a list is refused as malformed, in a process
// of its own here so that a regression shows as this case's failure.
TEST_P(PropertyListNulTest, IsRefusedAsMalformed)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QString error;
            const std::optional<QVariant> parsed = PropertyList::parse(GetParam().bytes, &error);
            std::_Exit(!parsed && error.contains(QStringLiteral("malformed")) && error.contains(QStringLiteral("NUL"))
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyListNulTest,
    ::testing::Values(NulCase{"XmlString", xmlDictionary("CFBundleName", "Ev" + kNul + "il")},
                      NulCase{"XmlKey", xmlDictionary("CFBundle" + kNul + "Name", "Evil")},
                      NulCase{"XmlComment", "<!--" + kNul + "-->" + xmlDictionary("CFBundleName", "Evil")},
                      NulCase{"BinaryAsciiString", binaryDictionary("CFBundleName", "Ev" + kNul + "il", false)},
                      NulCase{"BinaryAsciiKey", binaryDictionary("CFBundle" + kNul + "Name", "Evil", false)},
                      NulCase{"BinaryUtf16String", binaryDictionary("CFBundleName", "Ev" + kNul + "il", true)},
                      NulCase{"BinaryUtf16Key", binaryDictionary("CFBundle" + kNul + "Name", "Evil", true)}),
    [](const ::testing::TestParamInfo<NulCase> &info) { return std::string(info.param.name); });

// Zero bytes where they are no NUL character: a binary list's data, and the
// high bytes of UTF-16 characters below U+0100.
TEST(PropertyList, ZeroBytesThatAreNoNulCharacterAreRead)
{
    const std::optional<QVariant> wide = PropertyList::parse(binaryDictionary("CFBundleName", "Evil", true));
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->toMap(), (QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Evil")}}));
    const std::optional<QVariant> data = PropertyList::parse(binaryList(1, [](int) {
        return QByteArray(1, char(0x43)) + kNul + "a" + kNul;
    }));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->toByteArray(), kNul + "a" + kNul);
}

TEST(PropertyList, NestingWithinTheLimitStillParses)
{
    const std::optional<QVariant> xml = PropertyList::parse(nestedXml(200));
    ASSERT_TRUE(xml.has_value());
    EXPECT_EQ(xml->typeId(), QMetaType::QVariantList);
    for (const char *unit : kHidingUnits) {
        const std::optional<QVariant> hidden = PropertyList::parse(hiddenNestingXml(unit, 200));
        ASSERT_TRUE(hidden.has_value()) << unit;
        EXPECT_EQ(hidden->typeId(), QMetaType::QVariantList) << unit;
    }

    // Built by the writer itself, as a bundle's Info.plist would be.
    QVariant value = QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.deep")}};
    for (int i = 0; i < 200; ++i)
        value = QVariantList{value};
    const std::optional<QVariant> binary = PropertyList::parse(PropertyList::toBinary(value));
    ASSERT_TRUE(binary.has_value());
    QVariant inner = *binary;
    for (int i = 0; i < 200; ++i)
        inner = inner.toList().value(0);
    EXPECT_EQ(inner.toMap().value(QStringLiteral("CFBundleIdentifier")), QStringLiteral("com.deep"));
}

namespace {

// An ASCII string object of `length` bytes.
QByteArray asciiString(int length, char fill)
{
    QByteArray out(1, char(0x5F));
    out += char(0x12);
    out += ref(length);
    return out + QByteArray(length, fill);
}

// An array object holding `count` references, each to object `target`.
QByteArray arrayOf(int count, int target)
{
    QByteArray out(1, char(0xAF));
    out += char(0x12);
    out += ref(count);
    const QByteArray one = ref(target);
    out.reserve(out.size() + qsizetype(count) * one.size());
    for (int i = 0; i < count; ++i)
        out += one;
    return out;
}

// A list whose top array references one string of `length` bytes `count` times.
QByteArray fanOut(int count, int length)
{
    return binaryList(2, [=](int i) { return i == 0 ? arrayOf(count, 1) : asciiString(length, 'x'); });
}

struct FanOutCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    const char *refusedFor; // nullptr when the list is within its budgets
};

class PropertyListFanOutTest : public ::testing::TestWithParam<FanOutCase>
{
};

struct Parsed
{
    std::optional<QVariant> value;
    QString error;
};

// Parses on a thread of its own and gives up at a deadline: a bound that is
// gone shows as a parse still running then, not as a test that grinds on for
// minutes. The thread is left to itself when it overruns.
std::optional<Parsed> parseBefore(const QByteArray &bytes, int timeoutMs)
{
    auto promise = std::make_shared<std::promise<Parsed>>();
    std::future<Parsed> result = promise->get_future();
    std::thread parser([bytes, promise] {
        Parsed parsed;
        parsed.value = PropertyList::parse(bytes, &parsed.error);
        promise->set_value(std::move(parsed));
    });
    if (result.wait_for(std::chrono::milliseconds(testCeilingMs(timeoutMs))) != std::future_status::ready) {
        parser.detach();
        return std::nullopt;
    }
    parser.join();
    return result.get();
}

} // namespace

// What a binary list unfolds to is bounded by a few times its size, whatever
// the count of references, and so is the time it takes.
TEST_P(PropertyListFanOutTest, IsBoundedByTheFilesSize)
{
    const QByteArray bytes = GetParam().bytes();
    const std::optional<Parsed> outcome = parseBefore(bytes, 20000);
    ASSERT_TRUE(outcome.has_value()) << "still parsing at the deadline";
    const std::optional<QVariant> &parsed = outcome->value;
    const QString &error = outcome->error;
    if (GetParam().refusedFor) {
        EXPECT_FALSE(parsed.has_value());
        EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().refusedFor))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("references are unfolded"))) << error.toStdString();
    } else {
        ASSERT_TRUE(parsed.has_value()) << error.toStdString();
        EXPECT_FALSE(parsed->toList().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyListFanOutTest,
    ::testing::Values(
        // One 1 MB string, 50 times: 50 MB from a 1 MB file.
        FanOutCase{"OneLargeStringFiftyTimes", [] { return fanOut(50, 1024 * 1024); }, "bytes"},
        // A million references to one short string: 64 MB from 4 MB.
        FanOutCase{"AMillionReferencesToAShortString", [] { return fanOut(1000 * 1000, 64); }, "bytes"},
        // An array of a thousand references to an array of a thousand: a
        // million elements from 8 kB.
        FanOutCase{"SharedArraysAThousandByAThousand",
                   [] {
                       return binaryList(3, [](int i) {
                           return i == 2 ? QByteArray(1, char(0x09)) : arrayOf(1000, i + 1);
                       });
                   },
                   "elements"},
        FanOutCase{"JustOverFourTimesItsSize", [] { return fanOut(5, 256 * 1024); }, "bytes"},
        FanOutCase{"ThreeTimesItsSize", [] { return fanOut(3, 256 * 1024); }, nullptr},
        // Small lists of repeated values are common and stay readable.
        FanOutCase{"ManySmallRepeats", [] { return fanOut(2000, 16); }, nullptr},
        // A long array within its budgets is read in time linear in its length.
        FanOutCase{"ThreeHundredThousandShortRepeats", [] { return fanOut(300000, 8); }, nullptr}),
    [](const ::testing::TestParamInfo<FanOutCase> &info) { return std::string(info.param.name); });

TEST(PropertyList, BudgetsFollowTheFileSizeUpToACeiling)
{
    EXPECT_EQ(PropertyList::byteBudget(1000), 4000 + PropertyList::kExpansionAllowance);
    EXPECT_EQ(PropertyList::elementBudget(1000), 4000 + PropertyList::kExpansionAllowance);
    EXPECT_EQ(PropertyList::byteBudget(PropertyList::kMaxFileBytes), PropertyList::kMaxExpandedBytes);
    EXPECT_EQ(PropertyList::elementBudget(PropertyList::kMaxFileBytes), PropertyList::kMaxElements);
}

// An XML element takes at least six bytes, so that four times the file's size
// is never reached: the ceiling is what bounds an XML list.
TEST(PropertyList, XmlElementsAreBoundedLikeBinaryOnes)
{
    const auto arrayOfTrue = [](qint64 count) {
        return "<plist version=\"1.0\"><array>" + QByteArray("<true/>").repeated(count) + "</array></plist>";
    };
    // The array and its Booleans.
    EXPECT_TRUE(PropertyList::withinLimits(arrayOfTrue(PropertyList::kMaxElements - 1)));
    const QByteArray over = arrayOfTrue(PropertyList::kMaxElements);
    ASSERT_EQ(PropertyList::elementBudget(over.size()), PropertyList::kMaxElements);
    QString error;
    EXPECT_FALSE(PropertyList::withinLimits(over, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("more than %1 elements").arg(PropertyList::kMaxElements)))
        << error.toStdString();
}

namespace {

// An XML dictionary of `count` keys, each true. Colliding, every key is made
// of blocks "az" and "bY", which add the same to a djb2 hash: all share one.
QByteArray dictionaryXml(int count, bool colliding)
{
    QByteArray out = "<plist version=\"1.0\"><dict>";
    for (int i = 0; i < count; ++i) {
        QByteArray key;
        if (colliding) {
            for (int bit = 0; bit < 16; ++bit)
                key += (i >> bit) & 1 ? "bY" : "az";
        } else {
            key = "key" + QByteArray::number(i);
        }
        out += "<key>" + key + "</key><true/>";
    }
    return out + "</dict></plist>";
}

} // namespace

// The parser's look-up of a key compares it with the keys of the same hash:
// many keys of one hash would take the square of their number.
TEST(PropertyList, XmlKeysOfOneHashAreRefused)
{
    QString error;
    EXPECT_FALSE(PropertyList::parse(dictionaryXml(4096, true), &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("keys of one hash"))) << error.toStdString();

    const std::optional<QVariant> spread = PropertyList::parse(dictionaryXml(20000, false), &error);
    ASSERT_TRUE(spread.has_value()) << error.toStdString();
    EXPECT_EQ(spread->toMap().size(), 20000);
    // A few keys of one hash, as any list may have, are read.
    EXPECT_EQ(PropertyList::parse(dictionaryXml(100, true))->toMap().size(), 100);
}

// Only the asked keys are converted; a list whose top is no dictionary gives
// nothing.
TEST(PropertyList, ParseFileKeysReadsOnlyTheKeysAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Info.plist"));
    for (const QByteArray &bytes : {PropertyList::toXml(sample()), PropertyList::toBinary(sample())}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const std::optional<QVariantMap> values =
            PropertyList::parseFileKeys(path, {QStringLiteral("CFBundleIdentifier"), QStringLiteral("flag"),
                                               QStringLiteral("absent")});
        ASSERT_TRUE(values.has_value());
        EXPECT_EQ(*values, (QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Notes")},
                                        {QStringLiteral("flag"), true}}));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(PropertyList::toBinary(QVariantList{QStringLiteral("a")}));
    file.close();
    EXPECT_FALSE(PropertyList::parseFileKeys(path, {QStringLiteral("a")}).has_value());
    EXPECT_FALSE(PropertyList::parseFileKeys(dir.filePath("missing"), {QStringLiteral("a")}).has_value());
}

namespace {

struct FileReaderCase
{
    const char *name;
    std::function<bool(const QString &path, QString *error)> read;
};

void PrintTo(const FileReaderCase &row, std::ostream *os)
{
    *os << row.name;
}

class PropertyListFileReaderTest : public ::testing::TestWithParam<FileReaderCase>
{
};

} // namespace

// What is no regular file is not opened at all: even without waiting, opening
// a FIFO lets a writer waiting on it in, and opening a device (an Info.plist
// made a link to one) may act on it. The kernel reports every opening of the
// watched FIFO, as it happens.
TEST_P(PropertyListFileReaderTest, AFifoIsRefusedWithoutBeingOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("Info.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(fifo).constData(), IN_OPEN), 0);

    QString error;
    EXPECT_FALSE(GetParam().read(fifo, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("not a regular file"))) << error.toStdString();
    alignas(inotify_event) char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the FIFO was opened";
    ::close(watch);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, PropertyListFileReaderTest,
    ::testing::Values(
        FileReaderCase{"ParseFile", [](const QString &path,
                                       QString *error) { return PropertyList::parseFile(path, error).has_value(); }},
        FileReaderCase{
            "ParseFileKeys",
            [](const QString &path, QString *error) {
                return PropertyList::parseFileKeys(path, {QStringLiteral("CFBundleIdentifier")}, error).has_value();
            }}),
    [](const ::testing::TestParamInfo<FileReaderCase> &info) { return std::string(info.param.name); });
