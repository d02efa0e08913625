// A state folder named with bytes that are not UTF-8 (made on another system,
// or by hand in another encoding): its files are read and written in that
// very folder, never in a sibling whose name has U+FFFD in its place.
#include "foundation/native_path.h"
#include "model/layout_backup.h"
#include "model/layout_store.h"
#include "support/temp_env.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <string>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


bool writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// The names in `folder`, as bytes, sorted.
QList<QByteArray> entriesOf(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

struct FolderName
{
    const char *name;
    // Below the test's folder: the state folder and, when not empty, the
    // folder made for it first (else the store makes the whole path).
    QByteArray state;
    QByteArray madeFirst;
};

void PrintTo(const FolderName &row, std::ostream *os)
{
    *os << row.name;
}

class NativeStateFolderTest : public testing::TestWithParam<FolderName>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_rootBytes = QFile::encodeName(m_root.path());
        // A file system that takes only UTF-8 names cannot hold such a folder.
        QString error;
        if (!takesNamesThatAreNotUtf8(m_rootBytes, &error)) {
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            GTEST_SKIP() << "this file system takes only UTF-8 names";
        }
        const FolderName &row = GetParam();
        if (!row.madeFirst.isEmpty())
            ASSERT_EQ(::mkdir((m_rootBytes + '/' + row.madeFirst).constData(), 0700), 0) << std::strerror(errno);
    }

    void TearDown() override
    {
        if (!m_rootBytes.isEmpty())
            removeTree(m_rootBytes + '/' + top());
    }

    QByteArray state() const { return m_rootBytes + '/' + GetParam().state; }
    QString stateText() const { return NativePath::decode(state()); }
    // The first name below the test's folder, as given.
    QByteArray top() const { return GetParam().state.split('/').first(); }

    QTemporaryDir m_root;
    QByteArray m_rootBytes;
};

LauncherLayout sampleLayout()
{
    return LauncherLayout({{LayoutEntry::app(QStringLiteral("org.example.one")), LayoutEntry::app(QStringLiteral("org.example.two"))}});
}

TEST_P(NativeStateFolderTest, SavesAndLoadsInThatVeryFolder)
{
    LayoutStore store(stateText());
    ASSERT_TRUE(store.save(sampleLayout()));
    EXPECT_EQ(entriesOf(m_rootBytes), QList<QByteArray>{top()}) << "no sibling folder";
    EXPECT_EQ(readBytes(state() + "/layout.json"), LayoutStore::encodeLayout(sampleLayout()));
    EXPECT_EQ(store.load(), sampleLayout());
    ASSERT_TRUE(store.savePinned({QStringLiteral("org.example.two")}));
    EXPECT_EQ(readBytes(state() + "/pinned.json"), LayoutStore::encodePinned({QStringLiteral("org.example.two")}));
    EXPECT_EQ(store.loadPinned(), QStringList{QStringLiteral("org.example.two")});

    // The backup of the arrangement goes beside it.
    ASSERT_TRUE(LayoutBackup::keep(store.fileURL()));
    EXPECT_EQ(readBytes(state() + "/layout.previous.json"), LayoutStore::encodeLayout(sampleLayout()));
    EXPECT_EQ(entriesOf(m_rootBytes), QList<QByteArray>{top()});
}

// A file it cannot read is set aside beside itself, in that folder; the line
// that says so names the folder with its byte escaped.
TEST_P(NativeStateFolderTest, SetsACorruptFileAsideInThatFolder)
{
    LayoutStore store(stateText());
    ASSERT_TRUE(store.savePinned({}));
    ASSERT_TRUE(writeBytes(state() + "/layout.json", "not a layout"));
    LogCapture capture;
    EXPECT_EQ(store.load(), LauncherLayout());
    const QList<QByteArray> names = entriesOf(state());
    ASSERT_EQ(names.size(), 2) << names.join(' ').toStdString();
    EXPECT_TRUE(names.at(0).startsWith("layout.json.corrupt-")) << names.at(0).toStdString();
    EXPECT_EQ(names.at(1), "pinned.json");
    EXPECT_EQ(readBytes(state() + '/' + names.at(0)), "not a layout");
    EXPECT_EQ(entriesOf(m_rootBytes), QList<QByteArray>{top()});
    const QString escaped = QString::fromLatin1(GetParam().state).replace(QChar(0xff), QStringLiteral("\\xff"));
    EXPECT_TRUE(capture.contains(QString::fromUtf8(m_rootBytes) + QLatin1Char('/') + escaped + QStringLiteral("/layout.json")))
        << capture.lines().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NativeStateFolderTest,
    testing::Values(FolderName{"ThereAlready", "state\xff", "state\xff"},
                    // Made by the store, each folder on the way by its own bytes.
                    FolderName{"MadeByTheStore", "new\xff/state\xff", ""}),
    [](const testing::TestParamInfo<FolderName> &info) { return std::string(info.param.name); });

} // namespace
