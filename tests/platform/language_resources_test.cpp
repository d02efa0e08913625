// The fonts and Qt's own translations that go with the interface language:
// Han characters take the shapes of the language shown, and Qt's dialogs
// speak it, both switched with it and given back at the end.
#include "language_resources.h"

#include "localization/l10n.h"
#include "support/font_faces.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

QString qtFileTypeLabel()
{
    return QCoreApplication::translate("QFileDialog", "Files of type:");
}

class LanguageResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = L10n::current();
        L10n::setForTesting(AppLanguage::en);
        desktopFont = QApplication::font();
    }

    void TearDown() override { L10n::setForTesting(previous); }

    AppLanguage previous = AppLanguage::en;
    QFont desktopFont;
};

TEST(LanguageResourcesFamilies, TheHanFaceOfTheLanguageComesFirst)
{
    const QStringList desktop{QStringLiteral("DejaVu Sans")};
    EXPECT_EQ(LanguageResources::fontFamilies(AppLanguage::zhHans, desktop),
              (QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")}));
    EXPECT_EQ(LanguageResources::fontFamilies(AppLanguage::ja, desktop),
              (QStringList{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans")}));
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::fr, AppLanguage::de, AppLanguage::ru, AppLanguage::es})
        EXPECT_EQ(LanguageResources::fontFamilies(language, desktop), desktop) << language.rawValue().toStdString();
    // A desktop set up for Japanese shapes does not draw the Chinese interface.
    EXPECT_EQ(LanguageResources::fontFamilies(AppLanguage::zhHans,
                                              {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans")}),
              (QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")}));
}

TEST_F(LanguageResourcesTest, HanCharactersTakeTheShapesOfTheLanguageShown)
{
    const QString settings = QStringLiteral(u"设置 · 表示言語");
    const QStringList latinFaces = facesDrawing(QStringLiteral("Einstellungen"));
    {
        const LanguageResources resources;
        L10n::configure(AppLanguage::zhHans);
        EXPECT_TRUE(facesDrawing(settings).contains(QStringLiteral("Noto Sans CJK SC")))
            << facesDrawing(settings).join(u',').toStdString();
        EXPECT_FALSE(facesDrawing(settings).contains(QStringLiteral("Noto Sans CJK JP")));

        L10n::configure(AppLanguage::ja);
        EXPECT_TRUE(facesDrawing(settings).contains(QStringLiteral("Noto Sans CJK JP")))
            << facesDrawing(settings).join(u',').toStdString();
        EXPECT_FALSE(facesDrawing(settings).contains(QStringLiteral("Noto Sans CJK SC")));

        L10n::configure(AppLanguage::de);
        EXPECT_EQ(QApplication::font(), desktopFont);
        EXPECT_EQ(facesDrawing(QStringLiteral("Einstellungen")), latinFaces);
        // Back to Chinese after Japanese: the Chinese shapes again.
        L10n::configure(AppLanguage::zhHans);
        EXPECT_TRUE(facesDrawing(settings).contains(QStringLiteral("Noto Sans CJK SC")))
            << facesDrawing(settings).join(u',').toStdString();
    }
    // Made in Chinese, it applies Chinese at once; gone, it gives the font back.
    L10n::setForTesting(AppLanguage::zhHans);
    {
        const LanguageResources resources;
        EXPECT_TRUE(facesDrawing(settings).contains(QStringLiteral("Noto Sans CJK SC")));
    }
    EXPECT_EQ(QApplication::font(), desktopFont);
}

// The language is settled after the launcher's window is made and before
// the event loop runs: that window, what it holds and what is built in it
// later draw the settled language's faces, not the start-up language's.
TEST_F(LanguageResourcesTest, WidgetsMadeBeforeTheEventLoopFollowTheLanguage)
{
    const QString latin = QStringLiteral("Search");
    const QStringList latinFaces = facesDrawing(latin);
    L10n::setForTesting(AppLanguage::zhHans);
    const LanguageResources resources;
    QWidget window;
    auto *field = new QLineEdit(&window);
    ASSERT_TRUE(field->font().families().contains(QStringLiteral("Noto Sans CJK SC")));

    L10n::configure(AppLanguage::en);
    auto *later = new QLineEdit(&window);
    for (const QWidget *widget : {static_cast<const QWidget *>(&window), static_cast<const QWidget *>(field),
                                  static_cast<const QWidget *>(later)}) {
        EXPECT_EQ(widget->font().families(), desktopFont.families()) << widget->metaObject()->className();
        EXPECT_EQ(facesDrawing(latin, widget->font()), latinFaces) << widget->metaObject()->className();
    }

    L10n::configure(AppLanguage::ja);
    EXPECT_TRUE(facesDrawing(QStringLiteral(u"表示言語"), field->font()).contains(QStringLiteral("Noto Sans CJK JP")))
        << facesDrawing(QStringLiteral(u"表示言語"), field->font()).join(u',').toStdString();
}

TEST_F(LanguageResourcesTest, QtsOwnDialogsSpeakTheInterfaceLanguage)
{
    const QString english = qtFileTypeLabel();
    ASSERT_EQ(english, QStringLiteral("Files of type:"));
    {
        const LanguageResources resources;
        EXPECT_EQ(qtFileTypeLabel(), english);
        struct Row
        {
            AppLanguage language;
            const char16_t *label;
        };
        for (const Row &row : {Row{AppLanguage::de, u"Dateien des Typs:"}, Row{AppLanguage::fr, u"Fichiers de type :"},
                               Row{AppLanguage::zhHans, u"文件类型："}, Row{AppLanguage::en, u"Files of type:"}}) {
            L10n::configure(row.language);
            EXPECT_EQ(qtFileTypeLabel(), QString::fromUtf16(row.label)) << row.language.rawValue().toStdString();
        }
        for (const AppLanguage language : {AppLanguage::ja, AppLanguage::ru, AppLanguage::es}) {
            L10n::configure(language);
            EXPECT_NE(qtFileTypeLabel(), english) << language.rawValue().toStdString();
        }
        // A folder chooser made now has its own labels in the language.
        L10n::configure(AppLanguage::de);
        QFileDialog panel;
        panel.setOption(QFileDialog::DontUseNativeDialog, true);
        const QLabel *fileType = panel.findChild<QLabel *>(QStringLiteral("fileTypeLabel"));
        ASSERT_NE(fileType, nullptr);
        EXPECT_EQ(fileType->text(), QStringLiteral("Dateien des Typs:"));
    }
    EXPECT_EQ(qtFileTypeLabel(), english);
}

// Qt's widgets write dates and numbers in the default locale: it follows the
// interface language, switched with it, and is given back at the end.
TEST_F(LanguageResourcesTest, QtsDefaultLocaleFollowsTheInterfaceLanguage)
{
    const QLocale before;
    {
        const LanguageResources resources;
        struct Row
        {
            AppLanguage language;
            QLocale::Language expected;
        };
        for (const Row &row : {Row{AppLanguage::de, QLocale::German}, Row{AppLanguage::ja, QLocale::Japanese},
                               Row{AppLanguage::fr, QLocale::French}, Row{AppLanguage::zhHans, QLocale::Chinese},
                               Row{AppLanguage::ru, QLocale::Russian}, Row{AppLanguage::es, QLocale::Spanish},
                               Row{AppLanguage::en, QLocale::English}}) {
            L10n::configure(row.language);
            EXPECT_EQ(QLocale().language(), row.expected) << row.language.rawValue().toStdString();
        }
        L10n::configure(AppLanguage::fr);
        EXPECT_EQ(QLocale().monthName(12, QLocale::LongFormat), QStringLiteral("décembre"));
    }
    EXPECT_EQ(QLocale(), before);
}

// The system's own locale is kept where it speaks the language shown (its
// region writes the dates its reader knows); otherwise the language's main one.
TEST(LanguageResourcesLocale, TheSystemsRegionWhereItSpeaksTheLanguage)
{
    struct Row
    {
        AppLanguage language;
        const char *system;
        const char *expected;
    };
    for (const Row &row : {Row{AppLanguage::fr, "C", "fr_FR"}, Row{AppLanguage::en, "en_GB", "en_GB"},
                           Row{AppLanguage::en, "de_DE", "en_US"}, Row{AppLanguage::de, "de_AT", "de_AT"},
                           Row{AppLanguage::zhHans, "zh_TW", "zh_CN"}, Row{AppLanguage::zhHans, "zh_SG", "zh_SG"},
                           Row{AppLanguage::ja, "en_US", "ja_JP"}, Row{AppLanguage::es, "es_MX", "es_MX"},
                           Row{AppLanguage::ru, "uk_UA", "ru_RU"}})
        EXPECT_EQ(LanguageResources::locale(row.language, QLocale(QString::fromLatin1(row.system))).name(),
                  QString::fromLatin1(row.expected))
            << row.language.rawValue().toStdString() << " on " << row.system;
}

} // namespace
