/*
 * Keeps the process-wide interface language behind a mutex and looks up translated templates.
 * configure resolves a preference, stores it through set, and announces only a real change.
 * templateFor reads the language's table from LocalizationCatalog and falls back to the key, which
 * is itself the Simplified Chinese wording.
 */
#include "l10n.h"

#include "localization_catalog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &languageLock()
{
    // Function-local statics are built on first use, so any thread may call these first.
    static QMutex lock;
    return lock;
}

AppLanguage &storedLanguage()
{
    static AppLanguage stored = AppLanguage::zhHans;
    return stored;
}

} // namespace

LanguageAnnouncer &L10n::announcer()
{
    static LanguageAnnouncer announcer;
    return announcer;
}

AppLanguage L10n::current()
{
    QMutexLocker locker(&languageLock());
    return storedLanguage();
}

bool L10n::set(AppLanguage language)
{
    QMutexLocker locker(&languageLock());
    // The comparison and the write share one lock, so two threads setting the same language see
    // only one change.
    const bool changed = storedLanguage() != language;
    storedLanguage() = language;
    return changed;
}

void L10n::configure(AppLanguage preference)
{
    // Resolving the system language reads the environment: do it outside the lock.
    const AppLanguage chosen = preference.isConcrete() ? preference : AppLanguage::systemLanguage();
    // Emitted after set has returned and its lock is released, so a slot may call current()
    // without deadlocking.
    if (set(chosen))
        emit announcer().languageChanged();
}

void L10n::setForTesting(AppLanguage language)
{
    set(language);
}

QString L10n::templateFor(const QString &key, AppLanguage language)
{
    // Simplified Chinese needs no table: the key is already its text.
    if (language == AppLanguage::zhHans)
        return key;
    const QHash<QString, QString> &entries = table(language);
    const auto it = entries.constFind(key);
    // An empty translation counts as missing, so the key is shown instead of blank text.
    if (it == entries.constEnd() || it->isEmpty())
        return key;
    return *it;
}

const QHash<QString, QString> &L10n::table(AppLanguage language)
{
    // A language without a table gets this empty hash, so every key falls back to itself.
    static const QHash<QString, QString> none;
    const auto &tables = LocalizationCatalog::tables();
    const auto it = tables.constFind(language);
    return it == tables.constEnd() ? none : *it;
}

QStringList L10n::allKeys()
{
    QStringList keys;
    const auto &rows = LocalizationCatalog::rows();
    keys.reserve(qsizetype(rows.size()));
    for (const auto &row : rows)
        keys.append(QString::fromUtf8(row[0]));
    return keys;
}

QString L(const QString &key)
{
    return L10n::templateFor(key);
}

// Defined with the interface language rather than with the enumeration: the
// name of `system` is looked up in it.
QString AppLanguage::displayName() const
{
    switch (m_value) {
    case system: return L("跟随系统");
    case zhHans: return QStringLiteral("简体中文");
    case en: return QStringLiteral("English");
    case fr: return QStringLiteral("Français");
    case de: return QStringLiteral("Deutsch");
    case ja: return QStringLiteral("日本語");
    case ru: return QStringLiteral("Русский");
    case es: return QStringLiteral("Español");
    }
    return QString();
}
