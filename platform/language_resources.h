#pragma once

#include "localization/app_language.h"

#include <QFont>
#include <QLocale>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTranslator;

// What the toolkit needs to show an interface language as its readers
// expect: font families that draw its script in that language's letter
// shapes (Chinese and Japanese share the Han characters but draw many of
// them differently, and fontconfig's first match for both is one face), and
// Qt's own translations for the texts of its dialogs (the folder chooser's
// labels, columns and places), and Qt's default locale, by which Qt's
// widgets and ours write dates and numbers.
//
// Applies the current language when made, then each language L10n's
// announcer announces. Made before the views that rebuild on that
// announcement, it is connected first and runs before them, so they rebuild
// with the new fonts. When it goes it gives back the application font it found and
// removes its translations and gives back the default locale. Main thread
// only; needs a QApplication.
class LanguageResources
{
public:
    LanguageResources();
    ~LanguageResources();

    LanguageResources(const LanguageResources &) = delete;
    LanguageResources &operator=(const LanguageResources &) = delete;

    // The families to draw `language` with: the face made for the language's
    // own Han shapes where it has one, then the desktop's own (without a
    // face made for another language's Han shapes).
    static QStringList fontFamilies(AppLanguage language, const QStringList &desktopFamilies);
    // The locale part of the names of Qt's translation files for
    // `language` ("zh_CN", "de"); empty for English, which Qt speaks.
    static QString qtTranslationLocale(AppLanguage language);
    // The locale that writes dates and numbers for readers of `language`:
    // the system's own where it speaks that language (its region's formats),
    // else the language's main one.
    static QLocale locale(AppLanguage language, const QLocale &system = QLocale::system());

    void apply(AppLanguage language);
    AppLanguage applied() const { return m_applied; }

private:
    QFont m_desktopFont;
    QLocale m_desktopLocale;
    AppLanguage m_applied = AppLanguage::system;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    QMetaObject::Connection m_languageChange;
};
