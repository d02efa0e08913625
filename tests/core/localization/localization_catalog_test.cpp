#include "localization/l10n.h"
#include "localization/localization_catalog.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <cstdio>
#include <string>

namespace {

const char *const kColumnNames[7] = {"zh-Hans", "en", "fr", "de", "ja", "ru", "es"};

// The conversions (%@, %d) of a text in order. Anything after a percent
// sign other than @ or d is reported as "%<char>" so a stray conversion in a
// translation (or an escaped %%) shows up as a mismatch.
QStringList conversions(const QString &text)
{
    QStringList found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        if (i + 1 >= text.size()) {
            found.append(QStringLiteral("%<end>"));
            break;
        }
        found.append(QStringLiteral("%") + text[i + 1]);
        ++i;
    }
    return found;
}

QString cell(size_t row, size_t column)
{
    return QString::fromUtf8(LocalizationCatalog::rows().at(row)[column]);
}

// The row of `key`; the rows' count when there is none, which fails at().
size_t rowOf(const QString &key)
{
    const auto &rows = LocalizationCatalog::rows();
    for (size_t row = 0; row < rows.size(); ++row) {
        if (cell(row, 0) == key)
            return row;
    }
    ADD_FAILURE() << "no row for " << key.toStdString();
    return rows.size();
}

QString text(const QString &key, size_t column)
{
    const size_t row = rowOf(key);
    return row < LocalizationCatalog::rows().size() ? cell(row, column) : QString();
}

const QString kRunningNoteKey = QStringLiteral("\n\n注意：%@ 正在运行，部分文件可能被占用而无法清理，建议先退出。");

// Rows whose blanks or line feeds at either end belong to the text.
bool mayHaveOuterWhitespace(size_t row)
{
    const QString key = cell(row, 0);
    return key == QStringLiteral(" 等") || key == QStringLiteral("、") || key == kRunningNoteKey;
}

class CatalogRowTest : public ::testing::TestWithParam<int>
{
};

TEST_P(CatalogRowTest, EveryCellIsFilledAndCarriesTheKeysConversionsInOrder)
{
    const size_t row = size_t(GetParam());
    const QString key = cell(row, 0);
    const QStringList expected = conversions(key);
    for (const QString &conversion : expected)
        EXPECT_TRUE(conversion == QStringLiteral("%@") || conversion == QStringLiteral("%d")) << "key " << key.toStdString();

    for (size_t column = 0; column < 7; ++column) {
        const QString text = cell(row, column);
        SCOPED_TRACE(std::string(kColumnNames[column]) + ": " + text.toStdString());
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(conversions(text), expected);
        if (!mayHaveOuterWhitespace(row)) {
            EXPECT_EQ(text, text.trimmed()) << "stray blank or line feed at an end";
        }
        EXPECT_FALSE(text.contains(QLatin1String("\\n"))) << "escaped line feed left in the text";
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    }
}

INSTANTIATE_TEST_SUITE_P(AllRows, CatalogRowTest, ::testing::Range(0, 191),
                         [](const ::testing::TestParamInfo<int> &info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Row%03d", info.param + 1);
                             return std::string(name);
                         });

// Texts that once read wrong to a native speaker: counts that disagreed with
// their noun, French spacing before a colon, Japanese half-width blanks between
// Japanese and Latin text, Spanish tenses of Latin America, a genitive without
// its ending, a verb that disagreed with its subject.
struct PinnedText
{
    const char *name;
    const char16_t *key;
    size_t column;
    const char16_t *text;
};

void PrintTo(const PinnedText &row, std::ostream *out)
{
    *out << row.name;
}

class CatalogPinnedTextTest : public ::testing::TestWithParam<PinnedText>
{
};

TEST_P(CatalogPinnedTextTest, ReadsAsReviewed)
{
    const PinnedText &pinned = GetParam();
    EXPECT_EQ(text(QString::fromUtf16(pinned.key), pinned.column), QString::fromUtf16(pinned.text));
}

INSTANTIATE_TEST_SUITE_P(
    Corrected, CatalogPinnedTextTest,
    ::testing::Values(
        // A no-break space before ":", the count after its label.
        PinnedText{"FrenchLeftoversRemovedCount", u"已清理 %d/%d 项残留文件。", 2, u"Résidus supprimés\u00a0:\u00a0%d/%d."},
        // A narrow no-break space before ";" and the typographic apostrophe.
        PinnedText{"FrenchEventTapsStatus", u"已再次向 X 服务器申请输入通道：%@。", 2,
                   u"Canaux d’entrée redemandés au serveur X\u00a0: %@."},
        PinnedText{"FrenchRunningNote", u"\n\n注意：%@ 正在运行，部分文件可能被占用而无法清理，建议先退出。", 2,
                   u"\n\nAttention\u00a0: %@ est en cours d’exécution. Certains fichiers peuvent être occupés et ne pas "
                   u"être supprimés\u202f; quittez l’app d’abord."},
        // French names the key as its keyboards print it.
        PinnedText{"FrenchEscapeKey", u"Esc 退出　·　拖动排序　·　右键更多", 2,
                   u"Échap pour fermer　·　Glisser pour réorganiser　·　Clic droit pour plus d’options"},
        PinnedText{"JapaneseOpenItemsWithoutBlanks", u"打开 %d 个项目", 4, u"%d個の項目を開く"},
        PinnedText{"JapaneseShowInFileManagerWithoutBlanks", u"在文件管理器中显示 %d 个项目", 4,
                   u"%d個の項目をファイルマネージャーで表示"},
        // A symbol argument stands in corner brackets; a sentence ends with its stop.
        PinnedText{"JapaneseHotCornerBracketsItsArgument", u"触发角已设为“%@”。", 4, u"ホットコーナーを「%@」に設定しました。"},
        PinnedText{"JapaneseLanguageBracketsItsArgument", u"界面语言已设为 %@", 4, u"表示言語を「%@」に設定しました"},
        // One text for every count: the number follows its label.
        PinnedText{"RussianAppsMovedCount", u"已将 %d/%d 个应用移到回收站。", 5, u"Приложений перемещено в Корзину:\u00a0%d/%d."},
        PinnedText{"RussianRescanCount", u"已重新扫描，共 %d 个应用。", 5,
                   u"Повторное сканирование завершено. Найдено приложений:\u00a0%d."},
        PinnedText{"EnglishRescanCount", u"已重新扫描，共 %d 个应用。", 1, u"Rescan complete. Apps found:\u00a0%d."},
        PinnedText{"EnglishAppsAndGroupsCount", u"%d 个应用 · %d 个分组", 1, u"Apps:\u00a0%d · Groups:\u00a0%d"},
        PinnedText{"RussianLeftoversCheckboxCount", u"纯净卸载：同时清理 %d 项配置、缓存与容器等残留", 5,
                   u"Чистое удаление: также удалить остатки (%d) — настройки, кэши, контейнеры…"},
        // Short enough for the uninstall report's narrow lines.
        PinnedText{"GermanAppsMovedCount", u"已将 %d/%d 个应用移到回收站。", 3, u"Apps im Papierkorb:\u00a0%d/%d."},
        PinnedText{"GermanAppsAndGroupsCount", u"%d 个应用 · %d 个分组", 3, u"Apps:\u00a0%d · Gruppen:\u00a0%d"},
        // A present-tense verb agrees with one or several running apps alike.
        PinnedText{"RussianRunningNote", u"\n\n注意：%@ 正在运行，部分文件可能被占用而无法清理，建议先退出。", 5,
                   u"\n\nВнимание: сейчас работает %@. Некоторые файлы могут быть заняты и не удалятся; сначала "
                   u"завершите приложение."},
        // The subject is the input channels: plural.
        PinnedText{"RussianChannelsRefused", u"X 服务器未提供输入", 5, u"отклонены X-сервером"},
        PinnedText{"GermanGenitive", u"未找到系统启动器的布局数据库（或数据库为空）。", 3,
                   u"Layout-Datenbank des System-Launchers nicht gefunden (oder leer)."},
        // One German word for following the system, in every pop-up.
        PinnedText{"GermanFollowSystemPinch", u"跟随系统设置", 3, u"Systemeinstellung"},
        PinnedText{"GermanFollowSystemLanguage", u"跟随系统", 3, u"Systemeinstellung"},
        PinnedText{"SpanishInputThroughXServer", u"X 服务器输入权限", 6, u"Entrada mediante el servidor X"},
        PinnedText{"SpanishPresentPerfect", u"未在本机发现其他启动器的布局数据。", 6,
                   u"No se han encontrado datos de disposición de otros lanzadores en este equipo."},
        PinnedText{"EnglishAboutCountsAfterLabels", u"全屏应用启动器：分页浏览、文件夹、搜索与布局导入。\n\n%d 个应用 · %d 页", 1,
                   u"A full-screen app launcher with pages, folders, search and layout import.\n\nApps:\u00a0%d · Pages:\u00a0%d"},
        // The uninstall preview's heading speaks the interface language.
        PinnedText{"EnglishUninstallPreview", u"【取证预览】本次不会删除任何文件，也不会写入设置。", 1,
                   u"Preview only: no file will be deleted and no setting will be written."}),
    [](const ::testing::TestParamInfo<PinnedText> &info) { return std::string(info.param.name); });

// French puts a no-break space before ":" and inside guillemets, a narrow one
// before ";", "?" and "!", and writes the typographic apostrophe, in every
// row.
TEST(LocalizationCatalog, FrenchTextsUseNoBreakSpacesAndTypographicApostrophes)
{
    for (size_t row = 0; row < LocalizationCatalog::rows().size(); ++row) {
        const QString text = cell(row, 2);
        for (const char *mark : {" :", " ;", " ?", " !", "\u00ab ", " \u00bb", "'"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(mark)))
                << "row " << row + 1 << ": " << text.toStdString();
    }
}

// A count that follows its label ("Apps: 1/1.") is glued to it by a no-break
// space, so that a narrow dialog never wraps the number alone onto a line
// of its own.
TEST(LocalizationCatalog, ACountStaysOnItsLabelsLine)
{
    for (size_t row = 0; row < LocalizationCatalog::rows().size(); ++row) {
        for (size_t column = 1; column < 7; ++column)
            EXPECT_FALSE(cell(row, column).contains(QLatin1String(": %d")))
                << "row " << row + 1 << " " << kColumnNames[column] << ": " << cell(row, column).toStdString();
    }
}

// Texts speak of this desktop: a computer, not a Mac; the F4 key, not a
// Launchpad key no PC keyboard has; a retry of the X server's input, not a
// permission to grant.
TEST(LocalizationCatalog, TextsNameWhatThisDesktopHas)
{
    const QRegularExpression mac(QStringLiteral("\\bMac\\b|このMac"));
    for (size_t row = 0; row < LocalizationCatalog::rows().size(); ++row) {
        for (size_t column = 0; column < 7; ++column) {
            const QString text = cell(row, column);
            EXPECT_FALSE(text.contains(mac)) << "row " << row + 1 << " " << kColumnNames[column] << ": " << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("F4 / "))) << "row " << row + 1 << " " << kColumnNames[column];
        }
    }
    EXPECT_EQ(L10n::templateFor(QStringLiteral("重试"), AppLanguage::en), QStringLiteral("Retry"));
    EXPECT_EQ(L10n::templateFor(QStringLiteral("输入"), AppLanguage::en), QStringLiteral("Input"));
    EXPECT_EQ(L10n::templateFor(QStringLiteral("F4 键"), AppLanguage::de), QStringLiteral("F4-Taste"));
    EXPECT_FALSE(L10n::allKeys().contains(QStringLiteral("授权…")));
}

// The hot key is an X11 key grab here; no language may name the macOS
// interface that other desktops use for it.
TEST(LocalizationCatalog, NoTextNamesTheMacHotKeyInterface)
{
    for (size_t row = 0; row < LocalizationCatalog::rows().size(); ++row) {
        for (size_t column = 0; column < 7; ++column)
            EXPECT_FALSE(cell(row, column).contains(QLatin1String("Carbon")))
                << "row " << row + 1 << " " << kColumnNames[column] << ": " << cell(row, column).toStdString();
    }
}

TEST(LocalizationCatalog, HasAllRowsWithDistinctKeys)
{
    const auto &rows = LocalizationCatalog::rows();
    ASSERT_EQ(rows.size(), 191u);
    QSet<QString> keys;
    for (size_t i = 0; i < rows.size(); ++i)
        keys.insert(cell(i, 0));
    EXPECT_EQ(keys.size(), 191);

    const QStringList allKeys = L10n::allKeys();
    ASSERT_EQ(allKeys.size(), 191);
    EXPECT_EQ(allKeys.first(), QStringLiteral(" 等"));
    EXPECT_EQ(allKeys.last(), QStringLiteral("没有可用的主目录（HOME 未设置、不是绝对路径、是根目录或不属于你），不查找残留，本次只卸载应用本体。"));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(allKeys.at(qsizetype(i)), cell(i, 0));
}

TEST(LocalizationCatalog, ConversionCountsOverAllKeys)
{
    int keysWithText = 0, textOccurrences = 0, keysWithInteger = 0, integerOccurrences = 0;
    for (const QString &key : L10n::allKeys()) {
        const QStringList found = conversions(key);
        const int texts = int(found.count(QStringLiteral("%@")));
        const int integers = int(found.count(QStringLiteral("%d")));
        EXPECT_EQ(texts + integers, found.size()) << key.toStdString();
        keysWithText += texts > 0;
        textOccurrences += texts;
        keysWithInteger += integers > 0;
        integerOccurrences += integers;
    }
    EXPECT_EQ(keysWithText, 20);
    EXPECT_EQ(textOccurrences, 22);
    EXPECT_EQ(keysWithInteger, 13);
    EXPECT_EQ(integerOccurrences, 18);

    EXPECT_EQ(conversions(text(QStringLiteral("%d 个应用 · %d 个分组（%@%@）"), 0)), (QStringList{"%d", "%d", "%@", "%@"}));
}

TEST(LocalizationCatalog, SystemNameStandsUnchangedInItsRows)
{
    for (const char16_t *key : {u"Tessellon 设置", u"关于 Tessellon", u"退出 Tessellon", u"显示 Tessellon",
                                u"锁屏、休眠、显示桌面时会自动收起 Tessellon。", u"系统事件不再自动收起 Tessellon。",
                                u"Tessellon · %@ 唤起启动器"}) {
        for (size_t column = 0; column < 7; ++column)
            EXPECT_TRUE(text(QString::fromUtf16(key), column).contains(QLatin1String("Tessellon")))
                << QString::fromUtf16(key).toStdString() << " " << kColumnNames[column];
    }
}

TEST(LocalizationCatalog, RunningNoteStartsWithTwoLineFeedsEverywhere)
{
    for (size_t column = 0; column < 7; ++column) {
        const QString text = ::text(kRunningNoteKey, column);
        EXPECT_TRUE(text.startsWith(QLatin1String("\n\n"))) << kColumnNames[column];
        EXPECT_EQ(text.mid(2), text.mid(2).trimmed()) << kColumnNames[column];
    }
}

TEST(LocalizationCatalog, ListFragmentsKeepTheirBlanks)
{
    // The cut-off marker and the joiner are glued to names without any other
    // separator, so their blanks are part of the text.
    EXPECT_EQ(cell(0, 1), QStringLiteral(" \u2026"));
    EXPECT_EQ(cell(0, 4), QStringLiteral(" など"));
    EXPECT_EQ(cell(0, 5), QStringLiteral(" и др."));
    for (size_t column : {1, 2, 3, 5, 6})
        EXPECT_EQ(cell(1, column), QStringLiteral(", ")) << kColumnNames[column];
    EXPECT_EQ(cell(1, 4), QStringLiteral("、"));
    // "OK" in Russian is written in Cyrillic letters.
    EXPECT_EQ(cell(2, 5), QString::fromUtf16(u"\u041E\u041A"));
    // The hint bar separates its parts by ideographic spaces around a middle
    // dot; the part with the hot key comes before these.
    EXPECT_EQ(cell(9, 0).count(QStringLiteral("\u3000·\u3000")), 2);
    EXPECT_EQ(cell(9, 1).count(QStringLiteral("\u3000·\u3000")), 2);
}

// This desktop has a file manager, not a Finder, and the hint line offers no
// drag to a Dock, in any language.
TEST(LocalizationCatalog, TextsNameTheDesktopsFileManagerAndTheHintNoDock)
{
    for (size_t row = 0; row < LocalizationCatalog::rows().size(); ++row) {
        for (size_t column = 0; column < 7; ++column)
            EXPECT_FALSE(cell(row, column).contains(QLatin1String("Finder")))
                << "row " << row + 1 << " " << kColumnNames[column];
    }
    for (size_t column = 0; column < 7; ++column)
        EXPECT_FALSE(cell(9, column).contains(QLatin1String("Dock"))) << kColumnNames[column];
}

TEST(LocalizationCatalog, TablesHoldEveryRowForTranslatedLanguagesOnly)
{
    for (AppLanguage language : {AppLanguage::en, AppLanguage::fr, AppLanguage::de, AppLanguage::ja,
                                 AppLanguage::ru, AppLanguage::es})
        EXPECT_EQ(L10n::table(language).size(), 191) << language.rawValue().toStdString();
    EXPECT_TRUE(L10n::table(AppLanguage::zhHans).isEmpty());
    EXPECT_TRUE(L10n::table(AppLanguage::system).isEmpty());

    // Column p + 1 feeds the table of the p-th translated language.
    EXPECT_EQ(L10n::table(AppLanguage::es).value(QStringLiteral("取消")), QStringLiteral("Cancelar"));
    EXPECT_EQ(L10n::table(AppLanguage::ja).value(QStringLiteral("、")), QStringLiteral("、"));
    EXPECT_EQ(L10n::table(AppLanguage::de).value(QStringLiteral("跟随系统")), QStringLiteral("Systemeinstellung"));
    EXPECT_EQ(L10n::table(AppLanguage::ru).value(QStringLiteral("确定")), QString::fromUtf16(u"\u041E\u041A"));
}

// What a person reads names this desktop's things: the launcher by its name,
// the system's launcher, the tray menu; never the product names of another
// platform's launcher and dock. Only the rows that list the sources an import
// reads name that product, as a source's own name.
TEST(LocalizationCatalog, TextsNameNoOtherPlatformsLauncherOrDock)
{
    const QRegularExpression otherPlatform(QStringLiteral("\\bLaunchpad\\b|\\bDock\\b|启动台|程序坞"));
    const QSet<QString> sourceNames = {
        QStringLiteral("系统启动台（旧版 Launchpad）"),
        QStringLiteral("只读解析分页、分组与应用顺序；先探测 sqlite_master / PRAGMA table_info，再按语义列映射。支持系统 "
                       "Launchpad、BuhoLaunchpad、LaunchNext、AppGrid、Launchie、LaunchMe。")};
    for (const QString &name : sourceNames)
        EXPECT_LT(rowOf(name), LocalizationCatalog::rows().size());
    for (size_t row = 0; row < LocalizationCatalog::rows().size(); ++row) {
        if (sourceNames.contains(cell(row, 0)))
            continue;
        for (size_t column = 0; column < 7; ++column)
            EXPECT_FALSE(cell(row, column).contains(otherPlatform))
                << "row " << row + 1 << " " << kColumnNames[column] << ": " << cell(row, column).toStdString();
    }
}

// A number given straight before its noun reads "1 apps" in English and
// needs three forms in Russian. A count that may be any number follows a
// label ("Apps: 1") in the languages that inflect; only texts for several
// selected items (two or more, where English, French, German and Spanish
// take their plural) may name the noun after the number, and Russian never.
TEST(LocalizationCatalog, ACountOfAnyNumberFollowsItsLabel)
{
    const QSet<QString> twoOrMore = {
        QStringLiteral("打开 %d 个项目"),       QStringLiteral("在文件管理器中显示 %d 个项目"),
        QStringLiteral("隐藏 %d 个应用"),       QStringLiteral("卸载 %d 个应用…"),
        QStringLiteral("卸载 %d 个应用？"),     QStringLiteral("纯净卸载：同时清理 %d 项配置、缓存与容器等残留")};
    for (const QString &key : twoOrMore)
        EXPECT_LT(rowOf(key), LocalizationCatalog::rows().size());
    const QRegularExpression numberThenNoun(QStringLiteral("%d(/%d)?[ \u00a0]\\p{L}"));
    for (size_t row = 0; row < LocalizationCatalog::rows().size(); ++row) {
        for (size_t column : {1, 2, 3, 5, 6}) {
            if (column != 5 && twoOrMore.contains(cell(row, 0)))
                continue;
            EXPECT_FALSE(cell(row, column).contains(numberThenNoun))
                << "row " << row + 1 << " " << kColumnNames[column] << ": " << cell(row, column).toStdString();
        }
    }
}

// Japanese sets no half-width blank between Japanese and Latin words,
// numbers or arguments, and writes the long vowel of katakana loan words.
TEST(LocalizationCatalog, JapaneseTextsSetNoBlanksAgainstLatinAndKeepTheLongVowel)
{
    const QString japanese = QStringLiteral("[\u3040-\u30ff\u4e00-\u9fff]");
    const QRegularExpression blank(japanese + QStringLiteral(" [A-Za-z0-9%/~]|[A-Za-z0-9@] ") + japanese);
    const QRegularExpression shortVowel(QStringLiteral("フォルダ(?!ー)|コンピュータ(?!ー)|マネージャ(?!ー)"));
    for (size_t row = 0; row < LocalizationCatalog::rows().size(); ++row) {
        const QString text = cell(row, 4);
        EXPECT_FALSE(text.contains(blank)) << "row " << row + 1 << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(shortVowel)) << "row " << row + 1 << ": " << text.toStdString();
    }
}

// The Chinese texts (the keys) use the words of Chinese Linux desktops: 确定,
// 回收站, 复制; one spelling of 其他.
TEST(LocalizationCatalog, ChineseTextsUseTheDesktopsWords)
{
    for (const QString &key : L10n::allKeys()) {
        for (const char16_t *word : {u"废纸篓", u"拷贝", u"其它"})
            EXPECT_FALSE(key.contains(QString::fromUtf16(word))) << key.toStdString();
    }
    EXPECT_FALSE(L10n::allKeys().contains(QStringLiteral("好")));
    EXPECT_EQ(L10n::templateFor(QStringLiteral("确定"), AppLanguage::fr), QStringLiteral("OK"));
}

// A setting's new value is the pop-up's own label: it is quoted, so that its
// capital and its words read as the label's, and the sentence ends with its
// stop, as every status of a setting does.
TEST(LocalizationCatalog, ASettingsValueIsQuotedAndItsSentenceEnds)
{
    const QRegularExpression quoted(QStringLiteral("(“%@”|«\u00a0%@\u00a0»|«%@»|„%@“|「%@」)"));
    for (const char16_t *key : {u"全局快捷键已设为“%@”。", u"触发角已设为“%@”。", u"捏合手势已设为“%@”。"}) {
        for (size_t column = 0; column < 7; ++column) {
            const QString text = ::text(QString::fromUtf16(key), column);
            EXPECT_TRUE(text.contains(quoted)) << kColumnNames[column] << ": " << text.toStdString();
            EXPECT_TRUE(text.endsWith(u'.') || text.endsWith(u'。')) << kColumnNames[column] << ": " << text.toStdString();
        }
    }
}

// Every language writes the typographic apostrophe, as the catalog's English
// did in some rows and not in others.
TEST(LocalizationCatalog, EveryLanguageWritesTheTypographicApostrophe)
{
    for (size_t row = 0; row < LocalizationCatalog::rows().size(); ++row) {
        for (size_t column = 0; column < 7; ++column)
            EXPECT_FALSE(cell(row, column).contains(u'\''))
                << "row " << row + 1 << " " << kColumnNames[column] << ": " << cell(row, column).toStdString();
    }
}

} // namespace
