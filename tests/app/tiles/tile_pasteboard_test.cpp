/*
 * Checks the mime data TilePasteboard builds for a tile, and how it is read back. The data always
 * carries the entry identifier under the application's own format. It carries exactly one file URL
 * only for an application entry with an absolute path, encoded so that another process finds the
 * same file. entryID and fileURL read these back, and entryID gives nothing for null data, for
 * data without the own format, or for an empty payload. The overload that takes a LayoutEntry and
 * an optional AppItem follows the same rules: a folder entry, or an application with no known
 * item, gets no URL.
 */
#include "model/app_item.h"
#include "model/layout_entry.h"
#include "model/layout_folder.h"
#include "tiles/tile_pasteboard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMimeData>

#include <string>

namespace {

struct RoundTripCase
{
    const char *name;
    QString entryID;
    QString appPath;
    QString expectedURL; // empty: none
};

class TilePasteboardRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(TilePasteboardRoundTrip, CarriesIdentifierAndFileURL)
{
    const RoundTripCase &c = GetParam();
    const auto data = TilePasteboard::makeMimeData(c.entryID, c.appPath);
    EXPECT_TRUE(data->formats().contains("app.tessellon.tile"));
    // The identifier comes back unchanged whatever it holds, including a path with non-ASCII
    // letters.
    EXPECT_EQ(TilePasteboard::entryID(data.get()), std::optional<QString>(c.entryID));
    if (c.expectedURL.isEmpty()) {
        EXPECT_FALSE(data->hasUrls());
        EXPECT_FALSE(TilePasteboard::fileURL(data.get()));
    } else {
        ASSERT_EQ(data->urls().size(), 1);
        // Compared in fully encoded form, so a space must appear as %20 and "#" as %23, which
        // would otherwise start a fragment, and each UTF-8 byte of a non-ASCII name must be
        // percent-encoded.
        EXPECT_EQ(data->urls().first().toString(QUrl::FullyEncoded), c.expectedURL);
        // Decoding the URL must give back the exact path that was passed in.
        EXPECT_EQ(TilePasteboard::fileURL(data.get())->toLocalFile(), c.appPath);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TilePasteboardRoundTrip,
    ::testing::Values(
        RoundTripCase{"Application", "app:com.apple.Safari", "/Applications/Safari.app",
                      "file:///Applications/Safari.app"},
        RoundTripCase{"SpacesAndHash", "app:x", "/Applications/My App #2.app",
                      "file:///Applications/My%20App%20%232.app"},
        RoundTripCase{"NonAscii", "app:/Applications/微信.app", "/Applications/微信.app",
                      "file:///Applications/%E5%BE%AE%E4%BF%A1.app"},
        RoundTripCase{"NoPath", "app:com.example.a", "", ""},
        // A relative path means nothing to another process.
        RoundTripCase{"RelativePath", "app:com.example.a", "Applications/A.app", ""},
        RoundTripCase{"Folder", "folder:F00D", "", ""}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

// Linux reads a path that starts with "//" as one that starts with "/", but a
// file URL reads what follows "//" as a host name: another application would
// be handed a file on another machine, or no path at all.
TEST(TilePasteboard, PathWithDoubledLeadingSlashNamesNoHost)
{
    // A third leading slash must not name a host either.
    for (const QString &path : {QStringLiteral("//srv/apps/A.app"), QStringLiteral("///srv/A.app")}) {
        const auto data = TilePasteboard::makeMimeData(QStringLiteral("app:x"), path);
        ASSERT_EQ(data->urls().size(), 1) << path.toStdString();
        const QUrl url = data->urls().first();
        EXPECT_TRUE(url.host().isEmpty()) << url.toString().toStdString();
        // cleanPath folds any extra leading slashes, so only the file the path names is compared,
        // not how it was spelled.
        EXPECT_EQ(QDir::cleanPath(url.toLocalFile()), QDir::cleanPath(path)) << url.toString().toStdString();
        EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), "file://" + QDir::cleanPath(path).toUtf8() + "\r\n");
    }
}

TEST(TilePasteboard, TypeIsTheApplicationsOwn)
{
    EXPECT_EQ(TilePasteboard::tessellonTile(), "app.tessellon.tile");
}

TEST(TilePasteboard, FolderEntryNeverCarriesAFileURL)
{
    LayoutFolder folder;
    folder.id = "F1";
    folder.name = "Tools";
    const AppItem app("com.example.a", "A", "/Applications/A.app");
    // The folder entry's data carries no file URL, even though an application with a path is
    // passed along.
    const auto folderData = TilePasteboard::makeMimeData(LayoutEntry::makeFolder(folder), app);
    EXPECT_EQ(TilePasteboard::entryID(folderData.get()), LayoutEntry::makeFolder(folder).id);
    EXPECT_FALSE(folderData->hasUrls());

    const auto appData = TilePasteboard::makeMimeData(LayoutEntry::app(app.stableID()), app);
    EXPECT_EQ(TilePasteboard::entryID(appData.get()), std::optional<QString>("app:com.example.a"));
    ASSERT_TRUE(TilePasteboard::fileURL(appData.get()));
    EXPECT_EQ(TilePasteboard::fileURL(appData.get())->toLocalFile(), "/Applications/A.app");

    // With no application known there is no path, so no URL is added.
    const auto unknown = TilePasteboard::makeMimeData(LayoutEntry::app("com.example.b"), std::nullopt);
    EXPECT_FALSE(unknown->hasUrls());
}

TEST(TilePasteboard, ForeignDataIsNotATile)
{
    EXPECT_FALSE(TilePasteboard::entryID(nullptr));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x")});
    files.setText("app:com.example.a");
    // Plain text that looks like an identifier is ignored; only the application's own format
    // counts.
    EXPECT_FALSE(TilePasteboard::entryID(&files)) << "plain text is not our type";
    QMimeData empty;
    // The format is present but empty, which is still no entry.
    empty.setData("app.tessellon.tile", QByteArray());
    EXPECT_FALSE(TilePasteboard::entryID(&empty));
}

} // namespace
