// The pieces of the confirmation: the minimum loading time, the scan box, the
// running-application probe on a made-up /proc and the residue list.
#include "uninstall/running_app_probe.h"
#include "uninstall/uninstall_accessory.h"
#include "uninstall/uninstall_flow.h"
#include "uninstall/uninstall_scan_box.h"

#include "language_resources.h"
#include "localization/l10n.h"
#include "support/font_faces.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <optional>

namespace {

// One row of the minimum-loading table: the name becomes the test's name, the value is the setting
// handed to minimumLoadingTime (std::nullopt for an unset one), and seconds is the time it must
// return.
struct LoadingCase
{
    const char *name;
    std::optional<QString> value;
    double seconds;
};

class MinimumLoadingTest : public testing::TestWithParam<LoadingCase>
{
};

// The table pins down the rule. A text that reads as a number from 0 to 10 inclusive is used as it
// is, so "0" gives 0, "10" gives 10 and "1.5" gives 1.5. Anything else falls back to 0.3: unset,
// "11", "-1", "abc", "nan" and the empty text.
TEST_P(MinimumLoadingTest, OnlyANumberFromZeroToTenCounts)
{
    EXPECT_DOUBLE_EQ(UninstallFlow::minimumLoadingTime(GetParam().value), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Values, MinimumLoadingTest,
                         testing::Values(LoadingCase{"Unset", std::nullopt, 0.3},
                                         LoadingCase{"Zero", QStringLiteral("0"), 0},
                                         LoadingCase{"Ten", QStringLiteral("10"), 10},
                                         LoadingCase{"Fraction", QStringLiteral("1.5"), 1.5},
                                         LoadingCase{"Eleven", QStringLiteral("11"), 0.3},
                                         LoadingCase{"Negative", QStringLiteral("-1"), 0.3},
                                         LoadingCase{"NotANumber", QStringLiteral("abc"), 0.3},
                                         LoadingCase{"NaN", QStringLiteral("nan"), 0.3},
                                         LoadingCase{"Empty", QStringLiteral(""), 0.3}),
                         [](const testing::TestParamInfo<LoadingCase> &info) { return info.param.name; });

// The box holds a published list until it is consumed, and result() reports only what has been
// consumed. The steps are: consume on an empty box gives nothing; publish leaves result() empty;
// the first consume returns the list; a second consume gives nothing again.
TEST(UninstallScanBox, TakesAResultOnceAndIgnoresOneNeverTaken)
{
    UninstallScanBox box;
    EXPECT_FALSE(box.consume().has_value());
    EXPECT_TRUE(box.result().isEmpty());
    const UninstallResidue residue(QStringLiteral("/h/Library/Caches/x"), UninstallResidue::Kind::caches, {"x"});
    box.publish({residue});
    EXPECT_TRUE(box.result().isEmpty()) << "published but not taken";
    const std::optional<QList<UninstallResidue>> taken = box.consume();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, QList<UninstallResidue>{residue});
    EXPECT_FALSE(box.consume().has_value());
    // A publish after the one taken result does not replace result(). Here an empty list is
    // published, and result() still holds the residue that was consumed.
    box.publish({});
    EXPECT_EQ(box.result(), QList<UninstallResidue>{residue}) << "a later result is not taken";
}

// A bundle runs when a process executes a program inside its Contents/MacOS.
TEST(ProcRunningAppProbe, FindsBundlesThroughTheirProcessesExecutables)
{
    // One temporary folder holds both a made-up proc tree and an Applications folder, so the probe
    // reads no real process.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString proc = dir.filePath(QStringLiteral("proc"));
    const QString apps = dir.filePath(QStringLiteral("Applications"));
    // Alphabet.app shares its first letters with Alpha.app and is itself the first part of
    // Alphabet.appx. A probe that compared paths by plain prefix would count either one wrongly.
    for (const char *bundle : {"Alpha.app", "Beta.app", "Alphabet.app"})
        ASSERT_TRUE(QDir().mkpath(apps + QLatin1Char('/') + QString::fromLatin1(bundle) + QStringLiteral("/Contents/MacOS")));
    // Each made-up process is a folder named by its pid with an exe symlink to the given path.
    // Only the bundles' Contents/MacOS folders are created; the programs the links name never are.
    const auto process = [&](const QString &pid, const QString &exe) {
        ASSERT_TRUE(QDir().mkpath(proc + QLatin1Char('/') + pid));
        ASSERT_TRUE(QFile::link(exe, proc + QLatin1Char('/') + pid + QStringLiteral("/exe")));
    };
    // Only pid 101 should count. 102 runs a program outside every bundle, "self" is skipped
    // because it is no process folder, and 103 runs a program inside Alphabet.appx, which is not
    // Alphabet.app.
    process(QStringLiteral("101"), apps + QStringLiteral("/Alpha.app/Contents/MacOS/alpha"));
    process(QStringLiteral("102"), QStringLiteral("/usr/bin/beta"));
    // Not a process folder.
    process(QStringLiteral("self"), apps + QStringLiteral("/Beta.app/Contents/MacOS/beta"));
    // A program beside the bundle, not inside it.
    process(QStringLiteral("103"), apps + QStringLiteral("/Alphabet.appx/Contents/MacOS/a"));

    // Each item pairs an identifier, a name and the bundle's path.
    const QList<AppItem> items{AppItem("com.a", "Alpha", apps + "/Alpha.app"), AppItem("com.b", "Beta", apps + "/Beta.app"),
                               AppItem("com.ab", "Alphabet", apps + "/Alphabet.app")};
    const ProcRunningAppProbe probe(proc);
    // The map gives "com.a" the name "My Alpha", and that name is what the probe reports in place
    // of the item's own "Alpha".
    EXPECT_EQ(probe.runningAppNames(items, {{QStringLiteral("com.a"), QStringLiteral("My Alpha")}}),
              QStringList{QStringLiteral("My Alpha")});
}

// A bundle whose executable is a script runs under its interpreter: /proc's
// exe names the interpreter, the command line names the script.
TEST(ProcRunningAppProbe, FindsScriptsThroughTheirCommandLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString proc = dir.filePath(QStringLiteral("proc"));
    const QString apps = dir.filePath(QStringLiteral("Applications"));
    for (const char *bundle : {"Shell.app", "Python.app", "Env.app", "Idle.app"})
        ASSERT_TRUE(QDir().mkpath(apps + QLatin1Char('/') + QString::fromLatin1(bundle) + QStringLiteral("/Contents/MacOS")));
    // Besides the exe link, each process gets a cmdline file with the given bytes and, when a
    // folder is given, a cwd link to it. A relative script path can then be resolved against that
    // folder.
    const auto process = [&](const QString &pid, const QString &exe, const QByteArray &cmdline, const QString &cwd = {}) {
        const QString folder = proc + QLatin1Char('/') + pid;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::link(exe, folder + QStringLiteral("/exe")));
        QFile file(folder + QStringLiteral("/cmdline"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cmdline);
        if (!cwd.isEmpty())
            ASSERT_TRUE(QFile::link(cwd, folder + QStringLiteral("/cwd")));
    };
    // The command lines hold bytes, so the Applications path is turned into its file-system bytes
    // before it is put into them.
    const QByteArray bundles = QFile::encodeName(apps);
    // Joins the words the way /proc's cmdline lays them out, each ending in a NUL byte: {"sh",
    // "x"} gives "sh\0x\0".
    const auto words = [](const QList<QByteArray> &list) { return list.join('\0') + '\0'; };
    // The shell's second word is the script's absolute path inside Shell.app, and a flag follows
    // it.
    process(QStringLiteral("201"), QStringLiteral("/bin/sh"),
            words({"/bin/sh", bundles + "/Shell.app/Contents/MacOS/shell", "--flag"}));
    // Started from the bundle's folder with a relative path and options.
    process(QStringLiteral("202"), QStringLiteral("/usr/bin/python3"), words({"python3", "-u", "Contents/MacOS/tool.py"}),
            apps + QStringLiteral("/Python.app"));
    // Under env the script is the third word, after "bash", so the probe must look past the first
    // word after the interpreter.
    process(QStringLiteral("203"), QStringLiteral("/usr/bin/env"),
            words({"/usr/bin/env", "bash", bundles + "/Env.app/Contents/MacOS/run"}));
    // Idle.app is only mentioned far down an unrelated command line.
    process(QStringLiteral("204"), QStringLiteral("/usr/bin/grep"),
            words({"grep", "-r", "x", "/tmp", "/var", bundles + "/Idle.app/Contents/MacOS/idle"}));

    QList<AppItem> items;
    for (const char *name : {"Shell", "Python", "Env", "Idle"})
        items << AppItem(QStringLiteral("com.%1").arg(QLatin1String(name)), QString::fromLatin1(name),
                         apps + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".app"));
    // Shell, Python and Env are found, while Idle, named only as the last argument of grep, is
    // not.
    EXPECT_EQ(ProcRunningAppProbe(proc).runningAppNames(items, {}),
              (QStringList{QStringLiteral("Shell"), QStringLiteral("Python"), QStringLiteral("Env")}));
}

// On the real /proc, a probe built with no folder must list this test program's own executable, as
// /proc/self/exe names it.
TEST(ProcRunningAppProbe, SeesThisVeryProcess)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    ASSERT_FALSE(self.isEmpty());
    EXPECT_TRUE(ProcRunningAppProbe().runningExecutables().contains(self));
}

TEST(UninstallAccessory, ListsEachLeftoverWithItsKindAndHomeRelativePath)
{
    // English is set so the labels below are the English ones.
    L10n::setForTesting(AppLanguage::en);
    const QList<UninstallResidue> residues{
        UninstallResidue(QStringLiteral("/home/u/Library/Preferences/com.a.plist"), UninstallResidue::Kind::preferences, {"com.a"}),
        UninstallResidue(QStringLiteral("/home/u/Library/Caches/com.a"), UninstallResidue::Kind::caches, {"com.a"})};
    // One residue shows as its kind's label, a tab and its path with the home folder "/home/u"
    // written as "~".
    EXPECT_EQ(UninstallAccessory::residueListText(residues.mid(0, 1), QStringLiteral("/home/u")),
              UninstallResidue::label(UninstallResidue::Kind::preferences)
                  + QStringLiteral("\t~/Library/Preferences/com.a.plist"));
    // Two residues give exactly one "\n\n", so entries are set apart by a blank line and there is
    // no separator after the last one.
    EXPECT_EQ(UninstallAccessory::residueListText(residues, QStringLiteral("/home/u")).count(QStringLiteral("\n\n")), 1);

    // A slot filled a second time shows only the new content.
    UninstallAccessory accessory(new QCheckBox, QStringLiteral("/home/u"));
    accessory.updateResidueSlot(residues, false);
    ASSERT_NE(accessory.residueList(), nullptr);
    EXPECT_TRUE(accessory.residueList()->isReadOnly());
    // An empty list with true in place of false leaves no residue list and a panel text saying the
    // scan timed out.
    accessory.updateResidueSlot({}, true);
    EXPECT_EQ(accessory.residueList(), nullptr);
    // Only one direct child is left in the slot, so the earlier list is gone from it rather than
    // kept behind the new content.
    EXPECT_EQ(accessory.slot()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(accessory.panelText(), QStringLiteral("The leftover scan timed out; only the app will be uninstalled."));
}

// A leftover's name comes from the disk and may hold any character but "/":
// one that breaks the line, moves to the tab's column or turns the text's
// direction would show the list with entries it does not hold, or a path
// other than the one that moves. Each shows as a visible escape, so one
// leftover keeps one line, with its label and its own path.
TEST(UninstallAccessory, ALeftoversNameShowsOnItsOwnLineWithItsControlCharactersVisible)
{
    L10n::setForTesting(AppLanguage::en);
    // Each case pairs a file name with how it must appear in the list. The cases are a line feed
    // with a tab, a carriage return, U+2029 (paragraph separator), U+202E (right-to-left
    // override), an ESC sequence, and a name with accents and Han characters that must show
    // unchanged.
    const struct
    {
        QString name;
        QString shown;
    } cases[] = {
        {QStringLiteral("com.a.\n\nPreferences\tcom.b.plist"), QStringLiteral("com.a.\\n\\nPreferences\\tcom.b.plist")},
        {QStringLiteral("com.a\r.plist"), QStringLiteral("com.a\\r.plist")},
        {QStringLiteral("com.a") + QChar(0x2029) + QStringLiteral("x"), QStringLiteral("com.a\\u2029x")},
        {QStringLiteral("com.a") + QChar(0x202E) + QStringLiteral("tsilp."), QStringLiteral("com.a\\u202Etsilp.")},
        {QStringLiteral("com.a\x1b[2J"), QStringLiteral("com.a\\x1b[2J")},
        {QStringLiteral("Acme Café 中文"), QStringLiteral("Acme Café 中文")},
    };
    for (const auto &c : cases) {
        const UninstallResidue residue(QStringLiteral("/home/u/Library/Caches/") + c.name,
                                       UninstallResidue::Kind::caches, {QStringLiteral("com.a")});
        UninstallAccessory accessory(new QCheckBox, QStringLiteral("/home/u"));
        accessory.updateResidueSlot({residue}, false);
        ASSERT_NE(accessory.residueList(), nullptr);
        // One block means no character of the name started a new paragraph in the document.
        EXPECT_EQ(accessory.residueList()->document()->blockCount(), 1) << c.shown.toStdString();
        // The escaped name sits after the label, the tab and "~/Library/Caches/", so the path
        // shown is the residue's own path.
        EXPECT_EQ(accessory.residueList()->toPlainText(), UninstallResidue::label(UninstallResidue::Kind::caches)
                                                              + QStringLiteral("\t~/Library/Caches/") + c.shown);
    }
}

// The list opens at its first entry, and its label column is as wide as the
// longest kind's label in the current language needs.
TEST(UninstallAccessory, OpensAtTheTopWithRoomForTheLongestLabel)
{
    // Thirty residues cycle through every kind, so each kind's label is measured. They also make
    // the list longer than its slot, which gives the scroll bar a range to test.
    QList<UninstallResidue> residues;
    for (int i = 0; i < 30; ++i) {
        const UninstallResidue::Kind kind = UninstallResidue::allKinds().at(i % UninstallResidue::allKinds().size());
        residues << UninstallResidue(QStringLiteral("/home/u/Library/Caches/com.example.app%1").arg(i), kind, {"com.a"});
    }
    for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::en, AppLanguage::fr, AppLanguage::de, AppLanguage::ja,
                                       AppLanguage::ru, AppLanguage::es}) {
        L10n::setForTesting(language);
        UninstallAccessory accessory(new QCheckBox, QStringLiteral("/home/u"));
        // The accessory is shown and events are processed so the list is laid out and its scroll
        // bar gets its real maximum before it is read.
        accessory.show();
        accessory.updateResidueSlot(residues, false);
        QCoreApplication::processEvents();
        QTextEdit *list = accessory.residueList();
        ASSERT_NE(list, nullptr);
        EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the list is longer than its slot";
        EXPECT_EQ(list->verticalScrollBar()->value(), 0) << language.rawValue().toStdString();

        const QFontMetrics metrics(list->font());
        // The first block's first tab stop is the column where paths start.
        const QTextBlockFormat block = list->document()->firstBlock().blockFormat();
        ASSERT_FALSE(block.tabPositions().isEmpty());
        const qreal column = block.tabPositions().constFirst().position;
        // The left margin equals the tab column, so a path that wraps continues under the paths,
        // not under the labels.
        EXPECT_EQ(block.leftMargin(), column) << "wrapped lines continue under the paths";
        EXPECT_GE(column, UninstallAccessory::minimumPathColumn);
        // The column must clear every label's width in the list's own font plus columnGap. For
        // example, a widest label of 90 pixels with a columnGap of 12 needs a column of at least
        // 102.
        for (const UninstallResidue::Kind kind : UninstallResidue::allKinds())
            EXPECT_GE(column, metrics.horizontalAdvance(UninstallResidue::label(kind)) + UninstallAccessory::columnGap)
                << UninstallResidue::label(kind).toStdString() << " in " << language.rawValue().toStdString();
    }
    // Leaves zhHans set, so later tests do not run in the last language of the loop.
    L10n::setForTesting(AppLanguage::zhHans);
}

// The kinds' names are drawn in the Han shapes of the language shown, as
// every other text is: Chinese in the Chinese face, Japanese in the Japanese
// one, also after a switch from one to the other. The paths of a language
// without a Han face of its own keep the desktop's fixed face.
TEST(UninstallAccessory, TheListDrawsHanCharactersInTheShapesOfTheLanguage)
{
    // One row gives the language, the face that must draw the labels' Han characters, and the face
    // that must not. An empty face means the row checks the path against the desktop's fixed face
    // instead.
    struct ShapesCase
    {
        AppLanguage language;
        QString face;
        QString otherFace;
    };
    const QString sc = QStringLiteral("Noto Sans CJK SC");
    const QString jp = QStringLiteral("Noto Sans CJK JP");
    const QList<UninstallResidue> residues{UninstallResidue(QStringLiteral("/home/u/Library/Preferences/com.a.plist"),
                                                            UninstallResidue::Kind::preferences, {"com.a"}),
                                           UninstallResidue(QStringLiteral("/home/u/Library/Containers/com.a"),
                                                            UninstallResidue::Kind::containers, {"com.a"})};
    const QString path = QStringLiteral("~/Library/Preferences/com.a.plist");
    L10n::setForTesting(AppLanguage::en);
    const LanguageResources resources;
    // zhHans comes again after ja, so switching from Japanese back to Chinese is checked as well
    // as the first choice of each.
    for (const ShapesCase &row : {ShapesCase{AppLanguage::zhHans, sc, jp}, ShapesCase{AppLanguage::ja, jp, sc},
                                  ShapesCase{AppLanguage::zhHans, sc, jp}, ShapesCase{AppLanguage::en, {}, {}}}) {
        L10n::configure(row.language);
        UninstallAccessory accessory(new QCheckBox, QStringLiteral("/home/u"));
        accessory.updateResidueSlot(residues, false);
        const QTextEdit *list = accessory.residueList();
        ASSERT_NE(list, nullptr);
        const QString language = row.language.rawValue();
        if (row.face.isEmpty()) {
            // For English, the faces that draw the path must be those of the system fixed font at
            // 11 pixels.
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setPixelSize(11);
            EXPECT_EQ(facesDrawing(path, list->font()), facesDrawing(path, fixed)) << language.toStdString();
            continue;
        }
        for (const UninstallResidue::Kind kind :
             {UninstallResidue::Kind::preferences, UninstallResidue::Kind::containers}) {
            // The labels of preferences and containers are drawn in the list's font and must use
            // the row's face and never the other one.
            const QStringList faces = facesDrawing(UninstallResidue::label(kind), list->font());
            EXPECT_TRUE(faces.contains(row.face) && !faces.contains(row.otherFace))
                << UninstallResidue::label(kind).toStdString() << " in " << language.toStdString() << " drawn by "
                << faces.join(u',').toStdString();
        }
    }
    L10n::setForTesting(AppLanguage::zhHans);
}

// A path too long for its line wraps where one of its names ends, never in
// the middle of a name ("…atlas." then "plist").
TEST(UninstallAccessory, ALongPathWrapsBetweenItsNames)
{
    // German is set for this test's labels.
    L10n::setForTesting(AppLanguage::de);
    // The path holds spaces and hyphens as well as slashes, so a line may break at any of them.
    const QString path = QStringLiteral("/home/u/Library/Application Support/com.example.atlas-helper/Preferences/"
                                        "com.example.atlas.plist");
    UninstallAccessory accessory(new QCheckBox, QStringLiteral("/home/u"));
    accessory.show();
    accessory.updateResidueSlot({UninstallResidue(path, UninstallResidue::Kind::preferences, {"com.example.atlas"})},
                                false);
    // Events are processed so the document is laid out at the slot's real width before its lines
    // are counted.
    QCoreApplication::processEvents();
    QTextEdit *list = accessory.residueList();
    ASSERT_NE(list, nullptr);
    const QTextBlock block = list->document()->firstBlock();
    const QTextLayout *layout = block.layout();
    ASSERT_GT(layout->lineCount(), 1) << "the path is longer than a line";
    const QString text = block.text();
    // Each line after the first must start just after a '/', '-', space or tab. A break between
    // "atlas." and "plist" fails here, because the character before "plist" is '.'.
    for (int i = 1; i < layout->lineCount(); ++i) {
        const int start = layout->lineAt(i).textStart();
        const QChar before = text.at(start - 1);
        EXPECT_TRUE(before == u'/' || before == u'-' || before == u' ' || before == u'\t')
            << "line " << i << " starts at \"" << text.mid(start).toStdString() << "\"";
    }
    // zhHans is restored for the tests that follow.
    L10n::setForTesting(AppLanguage::zhHans);
}

} // namespace
