#include "tiles/bundle_icon_reader.h"

#include "tiles/bundle_icon_file.h"

#include "icons_test_support.h"
#include "support/temp_env.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace icons_test;

namespace {

// Real bundles: Info.plist names the icon, Resources holds it.
class BundleIconTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

TEST_F(BundleIconTest, ReadsTheIcnsEntryClosestAboveTheIconSide)
{
    const QByteArray file = icns({{"ic07", encoded(solid(128, 128, Qt::red))},
                                  {"ic09", encoded(solid(512, 512, Qt::green))},
                                  {"ic08", encoded(solid(256, 256, Qt::blue))}});
    const QString bundle = makeBundle(dir.path(), "Icns", QString("AppIcon"), {{"AppIcon.icns", file}});
    const QImage icon = BundleIconReader::readIcon(bundle);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(icon.pixelColor(128, 128), QColor(Qt::blue));
}

TEST_F(BundleIconTest, ReadsAPngAndScalesItDown)
{
    const QString bundle =
        makeBundle(dir.path(), "Png", QString("Icon.png"), {{"Icon.png", encoded(solid(1024, 1024, Qt::magenta))}});
    const QImage icon = BundleIconReader::readIcon(bundle);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(BundleIconReader::iconPixelSide, BundleIconReader::iconPixelSide));
    EXPECT_EQ(icon.pixelColor(100, 100), QColor(Qt::magenta));
}

TEST_F(BundleIconTest, NameWithoutExtensionFindsAPngWhenThereIsNoIcns)
{
    const QString bundle =
        makeBundle(dir.path(), "Bare", QString("Logo"), {{"Logo.png", encoded(solid(64, 64, Qt::cyan))}});
    const QImage icon = BundleIconReader::readIcon(bundle);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(64, 64));
}

// Cuts the icon file short between its size check and the read of its
// bytes, as a bundle copied over the installed one does.
class CuttingReader : public BundleIconReader
{
protected:
    void iconFileChecked(const QString &file) const override { QFile::resize(file, 4096); }
};

// Copying a bundle over the installed one cuts its icon file short while a
// load may be reading it: that load gives no icon, said in the log, and the
// process goes on.
TEST_F(BundleIconTest, IcnsCutShortDuringTheLoadGivesNoImage)
{
    // The frame lies past the first page, which is all the cut leaves.
    const QByteArray file = icns({{"info", QByteArray(256 * 1024, ' ')}, {"ic08", encoded(solid(256, 256, Qt::red))}});
    const QString bundle = makeBundle(dir.path(), "Copied", QString("AppIcon"), {{"AppIcon.icns", file}});
    const QString icon = bundle + "/Contents/Resources/AppIcon.icns";
    LogCapture log;
    EXPECT_TRUE(CuttingReader().read(bundle).isNull());
    EXPECT_EQ(QFileInfo(icon).size(), 4096);
    EXPECT_TRUE(log.contains("[icons] unreadable icon file=" + icon)) << log.lines().join('\n').toStdString();
}

// Puts a FIFO where the icon file was, between the look-up that found a
// regular file there and the opening of it, as a bundle changed meanwhile
// may, and then says so.
class FifoPlantingReader : public BundleIconReader
{
public:
    explicit FifoPlantingReader(QSemaphore &planted) : m_planted(planted) {}

protected:
    void iconFileFound(const QString &file) const override
    {
        QFile::remove(file);
        ::mkfifo(QFile::encodeName(file).constData(), 0600);
        m_planted.release();
    }

private:
    QSemaphore &m_planted;
};

// Opening a FIFO for reading waits for a writer: the worker, and the
// launcher's exit, which waits for it, would wait for ever. A writer waits
// on it here, so that a reader that opens it as a file gets in and reads an
// end at once, and fails on what it read; the icon file is to be refused as
// no regular file instead. At the end the test opens the FIFO itself to let
// a writer still waiting go, so nothing here waits on time.
TEST_F(BundleIconTest, IconFileBecomingAFifoIsNotWaitedOn)
{
    const QString bundle =
        makeBundle(dir.path(), "Piped", QString("AppIcon.png"), {{"AppIcon.png", encoded(solid(64, 64, Qt::red))}});
    const QString icon = bundle + "/Contents/Resources/AppIcon.png";
    std::atomic<bool> writerGotIn = false;
    std::atomic<bool> readReturned = false;
    QSemaphore planted;
    std::thread writer([&] {
        planted.acquire();
        if (readReturned)
            return;
        const int fd = ::open(QFile::encodeName(icon).constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            writerGotIn = true;
            ::close(fd);
        }
    });
    LogCapture log;
    const QImage image = FifoPlantingReader(planted).read(bundle);
    readReturned = true;
    planted.release(); // lets a writer go that is still waiting for the FIFO
    if (!writerGotIn) {
        const int reader = ::open(QFile::encodeName(icon).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        if (reader >= 0)
            ::close(reader);
    } else {
        writer.join();
    }
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(log.lines().join('\n').toStdString(),
              ("[icons] unreadable icon file=" + icon + " error=not a regular file").toStdString());
}

using Resources = QList<std::pair<QString, QByteArray>>;

struct MissingIconCase
{
    const char *name;
    std::optional<QString> iconFile;
    // Made when the case runs: a 3000 x 3000 picture costs its encoding in
    // every process that merely lists the cases.
    Resources (*resources)();
    bool writePlist;
    const char *logged; // expected log fragment, or empty
};

class MissingBundleIconTest : public ::testing::TestWithParam<MissingIconCase>
{
};

TEST_P(MissingBundleIconTest, GivesNoImage)
{
    const MissingIconCase &c = GetParam();
    QTemporaryDir dir;
    const QString bundle = makeBundle(dir.path(), "Case", c.iconFile, c.resources());
    if (!c.writePlist)
        QFile::remove(bundle + "/Contents/Info.plist");
    LogCapture log;
    EXPECT_TRUE(BundleIconReader::readIcon(bundle).isNull());
    if (*c.logged) {
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingBundleIconTest,
    ::testing::Values(MissingIconCase{"NoInfoPlist", QString("AppIcon"),
                                      [] {
                                          return Resources{{"AppIcon.icns", "x"}};
                                      },
                                      false, ""},
                      MissingIconCase{"NoIconKey", std::nullopt,
                                      [] {
                                          return Resources{{"AppIcon.icns", "x"}};
                                      },
                                      true, ""},
                      MissingIconCase{"MissingFile", QString("AppIcon"), [] { return Resources(); }, true, ""},
                      // Undecodable contents are the decoder's cases; the line names the
                      // file found.
                      MissingIconCase{"CorruptIcns", QString("AppIcon"),
                                      [] {
                                          return Resources{{"AppIcon.icns", QByteArray("icns\0\0\0\x20garbage", 15)}};
                                      },
                                      true, "[icons] unreadable icon file="},
                      MissingIconCase{"NameLeavesTheBundle",
                                      QString("../../../Other.app/Contents/Resources/AppIcon.icns"),
                                      [] { return Resources(); }, true, "[icons] bad icon name"}),
    [](const ::testing::TestParamInfo<MissingIconCase> &info) { return std::string(info.param.name); });

// The icon file may be a link, as the name may be a path, only within the
// bundle: a link out of it (to another bundle's icon, to any picture of the
// user's) names no icon, said in one line.
struct IconLinkCase
{
    const char *name;
    const char *target; // relative to the link in Resources
    bool read;
};

class BundleIconLinkTest : public ::testing::TestWithParam<IconLinkCase>
{
};

TEST_P(BundleIconLinkTest, IsFollowedOnlyWithinTheBundle)
{
    QTemporaryDir dir;
    const QByteArray picture = encoded(solid(32, 32, Qt::red));
    const QString bundle = makeBundle(dir.path(), "Linked", QString("AppIcon.png"), {{"Shared.png", picture}});
    makeBundle(dir.path(), "Other", QString("AppIcon.png"), {{"AppIcon.png", picture}});
    QFile outside(dir.filePath("Outside.png"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(picture);
    outside.close();
    const QString link = bundle + "/Contents/Resources/AppIcon.png";
    ASSERT_TRUE(QFile::link(GetParam().target, link));
    ASSERT_TRUE(QFileInfo(link).isFile()) << "the link leads to the picture";

    LogCapture log;
    const QImage icon = BundleIconReader::readIcon(bundle);
    if (GetParam().read) {
        EXPECT_EQ(icon.size(), QSize(32, 32));
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    } else {
        EXPECT_TRUE(icon.isNull());
        EXPECT_TRUE(log.contains("[icons] icon file leaves its bundle file=" + link))
            << log.lines().join('\n').toStdString();
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, BundleIconLinkTest,
    ::testing::Values(IconLinkCase{"WithinTheBundle", "Shared.png", true},
                      IconLinkCase{"ToAnotherBundle", "../../../Other.app/Contents/Resources/AppIcon.png", false},
                      IconLinkCase{"ToAPictureOutside", "../../../Outside.png", false}),
    [](const ::testing::TestParamInfo<IconLinkCase> &info) { return std::string(info.param.name); });

// The files an icon is read from, as the disk cache stamps them: the
// Info.plist always, the icon file when the bundle names one that is there,
// after the one that would be taken before it were it there.
TEST(BundleIconFileTest, SourcesAreTheInfoPlistAndTheIconFileNamed)
{
    QTemporaryDir dir;
    const QString named =
        makeBundle(dir.path(), "Named", QString("Logo"), {{"Logo.png", encoded(solid(8, 8, Qt::red))}});
    EXPECT_EQ(BundleIconFile::sources(named),
              (QStringList{named + "/Contents/Info.plist", named + "/Contents/Resources/Logo.icns",
                           named + "/Contents/Resources/Logo.png"}));
    const QString icns = makeBundle(dir.path(), "Icns", QString("Logo"), {{"Logo.icns", "x"}, {"Logo.png", "x"}});
    EXPECT_EQ(BundleIconFile::sources(icns),
              (QStringList{icns + "/Contents/Info.plist", icns + "/Contents/Resources/Logo.icns"}));
    const QString png = makeBundle(dir.path(), "Png", QString("Logo.png"), {{"Logo.png", "x"}});
    EXPECT_EQ(BundleIconFile::sources(png),
              (QStringList{png + "/Contents/Info.plist", png + "/Contents/Resources/Logo.png"}));
    const QString bare = makeBundle(dir.path(), "Bare", std::nullopt, {});
    EXPECT_EQ(BundleIconFile::sources(bare), QStringList{bare + "/Contents/Info.plist"});
}

} // namespace
