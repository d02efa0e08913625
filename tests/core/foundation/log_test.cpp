#include "foundation/log.h"
#include "foundation/native_path.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

TEST(Log, WritesOneTaggedLinePerMessage)
{
    LogCapture capture;
    Log::write("[scan] dir=%@ apps=%d", QStringLiteral("/Apps\nEvil=1"), 7);
    Log::write("[ready]");
    ASSERT_EQ(capture.lines().size(), 2);
    EXPECT_EQ(capture.lines().at(0), QStringLiteral("[scan] dir=/Apps\\nEvil=1 apps=7"));
    EXPECT_EQ(capture.lines().at(1), QStringLiteral("[ready]"));
}

// Names from the file system reach the log: no control character of theirs
// reaches a terminal raw, and none can reorder the line.
TEST(Log, EscapesEveryControlCharacter)
{
    struct Case
    {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("a\x1b[31mred"), QStringLiteral("a\\x1b[31mred")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\\there")},
        {QString(QChar(0)) + "nul", QStringLiteral("\\x00nul")},
        {QStringLiteral("bell\x07 del\x7f"), QStringLiteral("bell\\x07 del\\x7f")},
        {QString("csi") + QChar(0x9B) + "2J", QStringLiteral("csi\\x9b2J")},
        {QString("RTL") + QChar(0x202E) + "gnp.exe", QStringLiteral("RTL\\u202Egnp.exe")},
        {QString(QChar(0x2067)) + "x" + QChar(0x2069), QStringLiteral("\\u2067x\\u2069")},
        {QStringLiteral("line\r\nbreak"), QStringLiteral("line\\r\\nbreak")},
        // Separators a viewer of the log may break the line at.
        {QString("line") + QChar(0x2028) + "para" + QChar(0x2029), QStringLiteral("line\\u2028para\\u2029")},
        {QString::fromUtf8("Café 日本 ✓"), QString::fromUtf8("Café 日本 ✓")},
        // A byte of a file name that is not UTF-8, as that byte; a pair stays a pair.
        {NativePath::decode("state\xff/x\xe9"), QStringLiteral("state\\xff/x\\xe9")},
        {NativePath::decode("\xf0\x90\x82\x80 \xf0\x90"), QString::fromUtf8("\xf0\x90\x82\x80 \\xf0\\x90")},
        {QString(QChar(0xD800)) + "x" + QChar(0xDFFF), QStringLiteral("\\uD800x\\uDFFF")},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        Log::write("[scan] name=%@", c.in);
        ASSERT_EQ(capture.lines().size(), 1);
        EXPECT_EQ(capture.lines().at(0), "[scan] name=" + c.out) << c.out.toStdString();
    }
}
