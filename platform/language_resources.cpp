#include "language_resources.h"

#include "foundation/log.h"
#include "localization/l10n.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>
#include <QWidget>

namespace {

// Debian's fonts-noto-cjk: one collection, a family per language's shapes.
QString hanFaceFor(AppLanguage language)
{
    switch (AppLanguage::Value(language)) {
    case AppLanguage::zhHans: return QStringLiteral("Noto Sans CJK SC");
    case AppLanguage::ja: return QStringLiteral("Noto Sans CJK JP");
    default: return QString();
    }
}

// The families a font asks for, each as the face fontconfig gives for it: a
// generic name such as "Sans Serif" is no family of its own, and a list that
// began with it would have its next family draw the Latin text too.
QStringList resolvedFamiliesOf(const QFont &font)
{
    QStringList families;
    for (const QString &family : font.families().isEmpty() ? QStringList{font.family()} : font.families()) {
        QFont single = font;
        single.setFamilies({});
        single.setFamily(family);
        const QString resolved = QFontInfo(single).family();
        if (!resolved.isEmpty() && !families.contains(resolved))
            families.append(resolved);
    }
    return families;
}

// Qt hands a new application font to the widgets that exist only once its
// event loop runs. The language is settled at start-up, after the launcher's
// window is made and before the loop: without this, that window and every
// view later built in it would keep the start-up language's families (a
// Latin interface drawn by the Han face, which also costs that face's
// megabytes).
void setApplicationFont(const QFont &font)
{
    QApplication::setFont(font);
    if (QThread::currentThread()->loopLevel() > 0)
        return;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        QEvent change(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}

} // namespace

LanguageResources::LanguageResources() : m_desktopFont(QApplication::font()), m_desktopLocale(QLocale())
{
    apply(L10n::current());
    m_languageChange =
        QObject::connect(&L10n::announcer(), &LanguageAnnouncer::languageChanged, [this] { apply(L10n::current()); });
}

LanguageResources::~LanguageResources()
{
    QObject::disconnect(m_languageChange);
    for (const std::unique_ptr<QTranslator> &translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
    m_translators.clear();
    setApplicationFont(m_desktopFont);
    QLocale::setDefault(m_desktopLocale);
}

QStringList LanguageResources::fontFamilies(AppLanguage language, const QStringList &desktopFamilies)
{
    const QString hanFace = hanFaceFor(language);
    if (hanFace.isEmpty())
        return desktopFamilies;
    // The language's face first, for its Latin letters too, as a desktop in
    // that language draws them. After the desktop's face it would be asked
    // only for what that face lacks, but Qt keeps the font it made for the
    // first family with the fallbacks of the first list it was given, so a
    // later language's Han face would never be asked.
    QStringList families{hanFace};
    for (const QString &family : desktopFamilies) {
        // A face made for another language's Han shapes is left out.
        if (!family.contains(QLatin1String("CJK"), Qt::CaseInsensitive))
            families.append(family);
    }
    return families;
}

QString LanguageResources::qtTranslationLocale(AppLanguage language)
{
    switch (AppLanguage::Value(language)) {
    case AppLanguage::zhHans: return QStringLiteral("zh_CN");
    case AppLanguage::fr: return QStringLiteral("fr");
    case AppLanguage::de: return QStringLiteral("de");
    case AppLanguage::ja: return QStringLiteral("ja");
    case AppLanguage::ru: return QStringLiteral("ru");
    case AppLanguage::es: return QStringLiteral("es");
    case AppLanguage::en:
    case AppLanguage::system: return QString();
    }
    return QString();
}

QLocale LanguageResources::locale(AppLanguage language, const QLocale &system)
{
    QLocale chosen;
    switch (AppLanguage::Value(language)) {
    case AppLanguage::zhHans: chosen = QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China); break;
    case AppLanguage::en: chosen = QLocale(QLocale::English, QLocale::UnitedStates); break;
    case AppLanguage::fr: chosen = QLocale(QLocale::French, QLocale::France); break;
    case AppLanguage::de: chosen = QLocale(QLocale::German, QLocale::Germany); break;
    case AppLanguage::ja: chosen = QLocale(QLocale::Japanese, QLocale::Japan); break;
    case AppLanguage::ru: chosen = QLocale(QLocale::Russian, QLocale::Russia); break;
    case AppLanguage::es: chosen = QLocale(QLocale::Spanish, QLocale::Spain); break;
    case AppLanguage::system: return system;
    }
    // A Chinese system written in traditional characters is another language
    // than the one shown.
    if (system.language() == chosen.language() && system.script() == chosen.script())
        return system;
    return chosen;
}

void LanguageResources::apply(AppLanguage language)
{
    if (language == m_applied)
        return;
    m_applied = language;

    QFont font = m_desktopFont;
    if (!hanFaceFor(language).isEmpty())
        font.setFamilies(fontFamilies(language, resolvedFamiliesOf(m_desktopFont)));
    setApplicationFont(font);
    // Qt's widgets (and ours) write dates and numbers in the default locale,
    // which otherwise stays the process's (often "C", English months).
    QLocale::setDefault(locale(language));

    for (const std::unique_ptr<QTranslator> &translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
    m_translators.clear();
    const QString locale = qtTranslationLocale(language);
    if (locale.isEmpty())
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + locale, folder)) {
        Log::write("[l10n] no Qt translations for %@ in %@; Qt's dialogs stay in English", locale, folder);
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translators.push_back(std::move(translator));
}
