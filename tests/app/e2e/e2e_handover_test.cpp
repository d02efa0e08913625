// A later start of the real program against the running launcher when the
// hand-over cannot be the usual one: a command line too long for it, and a
// launcher that is ending. Never two launchers on one state, never a start
// that says it handed over to a launcher that is gone.
#include "app/e2e/e2e_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ostream>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace e2e;

class HandOverEndToEndTest : public e2e::ThreeAppTest
{
};

// A start whose command line is longer than the running launcher takes is
// refused: it says so in one line and ends with status 1, and the running
// launcher keeps its socket (the next start still reaches it).
TEST_F(HandOverEndToEndTest, ACommandLineTooLongIsRefusedAndNoSecondLauncherStarts)
{
    Launcher first(environment());
    ASSERT_TRUE(first.start(arguments({QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(first.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << first.output().toStdString();

    const QString text(100000, QLatin1Char('a'));
    Launcher later(environment());
    ASSERT_TRUE(later.start(arguments({QStringLiteral("--show"), QStringLiteral("--search"), text,
                                       QStringLiteral("--search"), text, QStringLiteral("--search"), text})));
    EXPECT_EQ(later.waitForExit(kStartTimeoutMs), 1) << later.output().left(2000).toStdString();
    const QStringList lines = later.lines();
    ASSERT_EQ(lines.size(), 1) << later.output().left(2000).toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[instance] refused by the running launcher socket=")))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" reason=too-long limit=65536"))) << lines.first().toStdString();
    EXPECT_TRUE(first.waitFor(QStringLiteral("[instance] refused message bytes="))) << first.output().toStdString();

    Launcher next(environment());
    ASSERT_TRUE(next.start(arguments({QStringLiteral("--show")})));
    EXPECT_EQ(next.waitForExit(), 0) << next.output().toStdString();
    EXPECT_TRUE(next.output().contains(QStringLiteral("[instance] handed over"))) << next.output().toStdString();
    EXPECT_TRUE(first.waitFor(QStringLiteral("[instance] reopen"))) << first.output().toStdString();
    EXPECT_EQ(first.terminate(), 0) << first.output().toStdString();
}

// A start that comes while the launcher ends either reaches it (the launcher
// takes its line before it goes) or becomes the next launcher. The ending
// launcher is held (SIGSTOP) once it has heard SIGTERM, so that the start
// surely comes during its shutdown.
TEST_F(HandOverEndToEndTest, AStartDuringShutdownReachesTheLauncherOrBecomesTheNextOne)
{
    Launcher first(environment());
    ASSERT_TRUE(first.start(arguments({QStringLiteral("--dump-windows")})));
    ASSERT_TRUE(first.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << first.output().toStdString();

    const pid_t firstProcess = pid_t(first.processId());
    ASSERT_EQ(::kill(firstProcess, SIGTERM), 0);
    ASSERT_TRUE(first.waitFor(QStringLiteral("[signals] received signal=15"))) << first.output().toStdString();
    ASSERT_EQ(::kill(firstProcess, SIGSTOP), 0);

    Launcher later(environment());
    ASSERT_TRUE(later.start(arguments({QStringLiteral("--show")})));
    const bool settled =
        eventually([&] { return !later.isRunning() || later.count(QStringLiteral("[ready] ")) > 0; }, kStartTimeoutMs);
    ::kill(firstProcess, SIGCONT);
    ASSERT_TRUE(settled) << later.output().toStdString();

    if (later.isRunning()) {
        // The next launcher: the ending one had let its socket go.
        EXPECT_EQ(first.waitForExit(), 0) << first.output().toStdString();
        EXPECT_EQ(first.count(QStringLiteral("[instance] reopen")), 0) << first.output().toStdString();
        EXPECT_EQ(later.terminate(), 0) << later.output().toStdString();
    } else {
        // Handed over: the ending launcher took the line before it went.
        EXPECT_EQ(later.waitForExit(), 0) << later.output().toStdString();
        EXPECT_TRUE(later.output().contains(QStringLiteral("[instance] handed over"))) << later.output().toStdString();
        EXPECT_EQ(first.waitForExit(), 0) << first.output().toStdString();
        EXPECT_EQ(first.count(QStringLiteral("[instance] reopen")), 1) << first.output().toStdString();
    }
}

// A state folder and an import file whose names hold the byte 0xff, which is
// not UTF-8: the launcher keeps its layout in that very folder and reads that
// very file, whether it is started with them or a later start hands them over
// to it; never a sibling with U+FFFD in the byte's place.
class NativeNameEndToEndTest : public e2e::ThreeAppTest
{
protected:
    void SetUp() override
    {
        ThreeAppTest::SetUp();
        if (HasFatalFailure())
            return;
        m_root = QFile::encodeName(m_home.path());
        // A file system that takes only UTF-8 names cannot hold them.
        QString error;
        if (!takesNamesThatAreNotUtf8(m_root, &error)) {
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            GTEST_SKIP() << "this file system takes only UTF-8 names";
        }
        const QByteArray plist = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<plist version=\"1.0\"><dict><key>apps</key><array>"
                                                "<string>%1</string><string>%2</string><string>%3</string>"
                                                "</array></dict></plist>\n")
                                     .arg(id("canvas"), id("beacon"), id("atlas"))
                                     .toUtf8();
        const int fd = ::open(importFile().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const bool written = ::write(fd, plist.constData(), size_t(plist.size())) == plist.size();
        ::close(fd);
        ASSERT_TRUE(written);
    }

    void TearDown() override
    {
        if (!m_root.isEmpty()) {
            removeTree(state());
            removeTree(importFile());
        }
    }

    QByteArray state() const { return m_root + "/state\xff"; }
    QByteArray importFile() const { return m_root + "/import\xff.plist"; }

    // The names in the home, as bytes.
    QList<QByteArray> homeEntries() const
    {
        QList<QByteArray> names;
        if (DIR *listing = ::opendir(m_root.constData())) {
            while (const dirent *entry = ::readdir(listing))
                names.append(QByteArray(entry->d_name));
            ::closedir(listing);
        }
        return names;
    }

    // The application identifiers of each page of the layout saved in the
    // state folder; nothing when there is no such file.
    QList<QStringList> savedPages() const
    {
        const std::optional<QByteArray> bytes = readBytes(state() + "/layout.json");
        if (!bytes)
            return {};
        QList<QStringList> pages;
        for (const QJsonValue &page :
             QJsonDocument::fromJson(*bytes).object().value(QLatin1String("pages")).toArray()) {
            QStringList entries;
            for (const QJsonValue &entry : page.toArray())
                entries.append(entry.toObject().value(QLatin1String("appID")).toString());
            pages.append(entries);
        }
        return pages;
    }

    void expectNoSibling() const
    {
        const QList<QByteArray> names = homeEntries();
        EXPECT_TRUE(names.contains("state\xff"));
        for (const QByteArray &name : names)
            EXPECT_FALSE(name.contains("\xef\xbf\xbd")) << name.toStdString();
    }

    const QString kImported = QStringLiteral("[import] pages=1 folders=0 apps=3 names= source=buhoLaunchpad "
                                             "schema=plist grid=none");
    const QList<QStringList> kImportedPages{{id("canvas"), id("beacon"), id("atlas")}};

private:
    QByteArray m_root;
};

TEST_F(NativeNameEndToEndTest, AStartWithThemUsesThatFolderAndReadsThatFile)
{
    Launcher launcher(environment());
    ASSERT_TRUE(launcher.startWithBytes(
        {"--dump-windows", "--no-event-tap", "--state-dir", state(), "--import-path", importFile()}));
    ASSERT_TRUE(launcher.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << launcher.output().toStdString();
    EXPECT_EQ(launcher.linesStartingWith(QStringLiteral("[import] ")), QStringList{kImported})
        << launcher.output().toStdString();
    EXPECT_EQ(savedPages(), kImportedPages) << "saved as soon as it is applied";
    EXPECT_EQ(launcher.terminate(), 0) << launcher.output().toStdString();
    EXPECT_EQ(savedPages(), kImportedPages);
    expectNoSibling();
}

TEST_F(NativeNameEndToEndTest, AHandOverOfThemImportsThatFileIntoThatFolder)
{
    Launcher first(environment());
    ASSERT_TRUE(first.startWithBytes({"--dump-windows", "--no-event-tap", "--state-dir", state()}));
    ASSERT_TRUE(first.waitFor(QStringLiteral("[ready] "), 1, kStartTimeoutMs)) << first.output().toStdString();

    Launcher later(environment());
    ASSERT_TRUE(later.startWithBytes({"--state-dir", state(), "--import-path", importFile()}));
    EXPECT_EQ(later.waitForExit(kStartTimeoutMs), 0) << later.output().toStdString();
    EXPECT_TRUE(later.output().contains(QStringLiteral("[instance] handed over"))) << later.output().toStdString();
    ASSERT_TRUE(first.waitFor(QStringLiteral("[import] "))) << first.output().toStdString();
    EXPECT_EQ(first.linesStartingWith(QStringLiteral("[import] ")), QStringList{kImported})
        << first.output().toStdString();
    EXPECT_TRUE(eventually([&] { return savedPages() == kImportedPages; })) << first.output().toStdString();
    EXPECT_EQ(first.terminate(), 0) << first.output().toStdString();
    EXPECT_EQ(savedPages(), kImportedPages);
    expectNoSibling();
}

} // namespace
