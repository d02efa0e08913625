/*
 * Turns language identifiers and a process environment into AppLanguage values. preferredLanguages
 * builds a gettext-style list from the environment, match reads each entry leniently, and resolve
 * keeps the first concrete match, falling back to English. systemLanguage chains these on the live
 * environment, and parse is the entry point for a single command-line or automation value.
 */
#include "app_language.h"

std::optional<AppLanguage> AppLanguage::match(const QString &identifier)
{
    // Lowercased, with underscores made hyphens, so "EN_us" and "en-US" both become "en-us" before
    // comparison.
    QString id = identifier.toLower();
    id.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (id == QLatin1String("system") || id == QLatin1String("auto"))
        return AppLanguage(system);
    // Any identifier starting with "zh", such as "zh-hant" or "zh_TW", becomes zhHans, the only
    // Chinese case.
    if (id.startsWith(QLatin1String("zh")))
        return AppLanguage(zhHans);
    for (AppLanguage language : {AppLanguage(en), AppLanguage(fr), AppLanguage(de), AppLanguage(ja),
                                 AppLanguage(ru), AppLanguage(es)}) {
        const QString raw = language.rawValue().toLower();
        // The hyphen check keeps "de-at" matching de while "dex" matches nothing.
        if (id == raw || id.startsWith(raw + QLatin1Char('-')))
            return language;
    }
    return std::nullopt;
}

std::optional<AppLanguage> AppLanguage::parse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Trimmed only after the emptiness check; all-space text reaches match as "" and yields no
    // language.
    return match(text->trimmed());
}

AppLanguage AppLanguage::resolve(const QStringList &preferred)
{
    for (const QString &identifier : preferred) {
        const std::optional<AppLanguage> language = match(identifier);
        // A "system" or "auto" entry matches but is not concrete, so the search moves on to the
        // next entry.
        if (language && language->isConcrete())
            return *language;
    }
    return en;
}

AppLanguage AppLanguage::systemLanguage()
{
    return resolve(preferredLanguages(QProcessEnvironment::systemEnvironment()));
}

namespace {

// "de_AT.UTF-8@euro" -> "de_AT"
QString stripCodesetAndModifier(QString locale)
{
    const qsizetype at = locale.indexOf(QLatin1Char('@'));
    if (at >= 0)
        locale.truncate(at);
    const qsizetype dot = locale.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        locale.truncate(dot);
    return locale.trimmed();
}

} // namespace

QStringList AppLanguage::preferredLanguages(const QProcessEnvironment &environment)
{
    QString locale;
    // The first non-empty variable wins: LC_ALL over LC_MESSAGES over LANG.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment.value(QString::fromLatin1(name));
        if (!value.isEmpty()) {
            locale = value;
            break;
        }
    }
    const QString base = stripCodesetAndModifier(locale);
    // As gettext does, the C locale means "untranslated" and LANGUAGE is ignored.
    if (base.isEmpty() || base == QLatin1String("C") || base == QLatin1String("POSIX"))
        return {};

    QStringList result;
    const QStringList languageList = environment.value(QStringLiteral("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &entry : languageList) {
        const QString stripped = stripCodesetAndModifier(entry);
        if (!stripped.isEmpty())
            result.append(stripped);
    }
    // The locale comes after the LANGUAGE entries: with LANGUAGE "fr:de" and LANG "ja_JP.UTF-8",
    // the result is fr, de, ja_JP.
    result.append(base);
    return result;
}
