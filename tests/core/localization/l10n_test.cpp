/*
 * Tests the process-wide translation lookup. L returns a key's text in the current language, or
 * the key itself for Simplified Chinese, for system and for keys the catalog lacks, and it fills
 * %d and %@ only when arguments are given. configure sets the language, resolving system from the
 * locale variables, and announces through L10n::announcer() only on a real change; setForTesting
 * changes the language silently. The fixture pins Simplified Chinese around every test, and
 * ChangeObserver counts the announcements.
 */
#include "localization/l10n.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <QList>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// No catalog row holds this key, so every language returns it unchanged, and an argument still
// fills its %d.
const QString kMissingKey = QStringLiteral("目录里没有的键 %d 项");

// Every test changes the process-wide language; leave it as the process starts.
class L10nTest : public ::testing::Test
{
protected:
    // Setting it in both places keeps each test from depending on the order tests run in.
    void SetUp() override { L10n::setForTesting(AppLanguage::zhHans); }
    void TearDown() override { L10n::setForTesting(AppLanguage::zhHans); }
};

// Counts language-change announcements and remembers the language each one
// let the observer see. Connected without a context object, it runs on the
// configuring thread, before configure() returns.
class ChangeObserver
{
public:
    ChangeObserver()
    {
        // The lambda captures this, so the destructor disconnects it before the observer's storage
        // goes away.
        m_connection = QObject::connect(&L10n::announcer(), &LanguageAnnouncer::languageChanged, [this] {
            // Reading the language here also proves the lock is released before announcing.
            seen.append(L10n::current());
            // Atomic because the concurrent test configures from eight threads, and the lambda
            // runs on whichever thread posts.
            posts.fetch_add(1);
        });
    }
    ~ChangeObserver() { QObject::disconnect(m_connection); }

    std::atomic<int> posts{0};
    QList<AppLanguage> seen;

private:
    QMetaObject::Connection m_connection;
};

TEST_F(L10nTest, LooksUpTheCurrentLanguage)
{
    EXPECT_EQ(L("取消"), QStringLiteral("取消"));
    L10n::setForTesting(AppLanguage::en);
    EXPECT_EQ(L("取消"), QStringLiteral("Cancel"));
    L10n::setForTesting(AppLanguage::fr);
    EXPECT_EQ(L("取消"), QStringLiteral("Annuler"));
}

TEST_F(L10nTest, SimplifiedChineseReturnsKeysWithoutConsultingTables)
{
    for (const QString &key : L10n::allKeys())
        EXPECT_EQ(L(key), key);
    EXPECT_EQ(L10n::templateFor(QStringLiteral("取消"), AppLanguage::zhHans), QStringLiteral("取消"));
}

TEST_F(L10nTest, TemplateForTakesTheGivenLanguageNotTheCurrentOne)
{
    L10n::setForTesting(AppLanguage::de);
    EXPECT_EQ(L10n::templateFor(QStringLiteral("取消"), AppLanguage::ja), QStringLiteral("キャンセル"));
    // Without a language argument templateFor uses the current one, here German. With system it
    // gives the key back.
    EXPECT_EQ(L10n::templateFor(QStringLiteral("取消")), QStringLiteral("Abbrechen"));
    EXPECT_EQ(L10n::templateFor(QStringLiteral("取消"), AppLanguage::system), QStringLiteral("取消"));
}

TEST_F(L10nTest, MissingKeyComesBackInEveryLanguageAndIsStillFormatted)
{
    for (AppLanguage language : AppLanguage::allCases()) {
        SCOPED_TRACE(language.rawValue().toStdString());
        L10n::setForTesting(language);
        // With the argument 3, only the key's %d is replaced, giving the key's own text with 3 in
        // it.
        EXPECT_EQ(L(kMissingKey), kMissingKey);
        EXPECT_EQ(L(kMissingKey, 3), QStringLiteral("目录里没有的键 3 项"));
    }
}

TEST_F(L10nTest, FormatsOnlyWhenArgumentsAreGiven)
{
    const QString rescanned = QStringLiteral("已重新扫描，共 %d 个应用。");
    EXPECT_EQ(L(rescanned, 12), QStringLiteral("已重新扫描，共 12 个应用。"));
    L10n::setForTesting(AppLanguage::en);
    EXPECT_EQ(L(rescanned, 12), QStringLiteral("Rescan complete. Apps found:\u00a012."));

    // Without arguments the template is not interpreted at all.
    EXPECT_EQ(L(QStringLiteral("分组 %d")), QStringLiteral("Group %d"));
    // Without arguments the template is not parsed, so its lone percent and its doubled %% both
    // stay as written.
    EXPECT_EQ(L(QStringLiteral("100% 完成 %%")), QStringLiteral("100% 完成 %%"));

    // Mixed kinds in the key's order; arguments are data, never templates.
    EXPECT_EQ(L(QStringLiteral("%d 个应用 · %d 个分组（%@%@）"), 40, 3, QStringLiteral("A, B%d"), L(" 等")),
              QStringLiteral("Apps:\u00a040 · Groups:\u00a03 (A, B%d \u2026)"));
    // The counts and texts fill %d %d %@ %@ in the key's order, and the argument "A, B%d" keeps
    // its own %d. L(" 等") is looked up in the language current when it is evaluated, so it gives "
    // …" in English and " и др." in Russian.
    L10n::setForTesting(AppLanguage::ru);
    EXPECT_EQ(L(QStringLiteral("%d 个应用 · %d 个分组（%@%@）"), 40, 3, QStringLiteral("A, B"), L(" 等")),
              QStringLiteral("Приложений:\u00a040 · групп:\u00a03 (A, B и др.)"));
}

TEST_F(L10nTest, SystemHasNoTableSoKeysComeBackUnchanged)
{
    ChangeObserver observer;
    L10n::setForTesting(AppLanguage::system);
    EXPECT_EQ(L10n::current(), AppLanguage::system);
    EXPECT_EQ(L("取消"), QStringLiteral("取消"));
    // System returns the key but still formats it: 2 fills 分组 %d.
    EXPECT_EQ(L(QStringLiteral("分组 %d"), 2), QStringLiteral("分组 2"));
    EXPECT_EQ(observer.posts.load(), 0);
}

TEST_F(L10nTest, ConfigurePostsOncePerRealChange)
{
    ChangeObserver observer;
    L10n::configure(AppLanguage::zhHans);
    EXPECT_EQ(observer.posts.load(), 0) << "same language as before";

    L10n::configure(AppLanguage::en);
    EXPECT_EQ(observer.posts.load(), 1);
    L10n::configure(AppLanguage::en);
    EXPECT_EQ(observer.posts.load(), 1);
    EXPECT_EQ(L10n::current(), AppLanguage::en);

    L10n::configure(AppLanguage::ja);
    EXPECT_EQ(observer.posts.load(), 2);
    // Observers run synchronously and already see the new language.
    EXPECT_EQ(observer.seen, (QList<AppLanguage>{AppLanguage::en, AppLanguage::ja}));

    // setForTesting to French posts nothing, so the configure to French that follows finds no
    // change and posts nothing either.
    L10n::setForTesting(AppLanguage::fr);
    EXPECT_EQ(observer.posts.load(), 2) << "setForTesting never posts";
    L10n::configure(AppLanguage::fr);
    EXPECT_EQ(observer.posts.load(), 2);
}

TEST_F(L10nTest, ConfigureSystemResolvesTheProcessLocale)
{
    ScopedEnv env;
    env.unset("LC_ALL");
    env.unset("LC_MESSAGES");
    // LANGUAGE is a priority list that outranks LANG. pt_BR has no translation, so de_AT gives
    // German.
    env.set("LANGUAGE", QStringLiteral("pt_BR:de_AT"));
    env.set("LANG", QStringLiteral("en_US.UTF-8"));
    EXPECT_EQ(AppLanguage::systemLanguage(), AppLanguage::de);

    ChangeObserver observer;
    L10n::configure(AppLanguage::system);
    EXPECT_EQ(L10n::current(), AppLanguage::de);
    EXPECT_EQ(observer.posts.load(), 1);

    // Resolved anew at every configuration; the same result posts nothing.
    L10n::configure(AppLanguage::system);
    EXPECT_EQ(observer.posts.load(), 1);

    env.unset("LANGUAGE");
    env.set("LANG", QStringLiteral("zh_HK.UTF-8"));
    L10n::configure(AppLanguage::system);
    EXPECT_EQ(L10n::current(), AppLanguage::zhHans);
    EXPECT_EQ(observer.posts.load(), 2);

    // An untranslated C locale falls back to English, never to `system`.
    env.set("LANGUAGE", QStringLiteral("ja"));
    // With LANG set to C, the LANGUAGE list naming ja is not used, and the result is English.
    env.set("LANG", QStringLiteral("C"));
    L10n::configure(AppLanguage::system);
    EXPECT_EQ(L10n::current(), AppLanguage::en);
    EXPECT_EQ(observer.posts.load(), 3);
}

TEST_F(L10nTest, ConcurrentConfigurationsToOneLanguagePostOnce)
{
    ChangeObserver observer;
    std::vector<std::thread> threads;
    // Eight threads configure the same language at once, and only one of them finds a change to
    // announce.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { L10n::configure(AppLanguage::es); });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(observer.posts.load(), 1);
    EXPECT_EQ(L10n::current(), AppLanguage::es);
}

TEST_F(L10nTest, OnlyTheSystemEntryFollowsTheInterfaceLanguage)
{
    const QStringList ownNames = {"简体中文", "English", "Français", "Deutsch", "日本語", "Русский", "Español"};
    const QStringList followSystem = {"跟随系统", "Follow system", "Suivre le système", "Systemeinstellung",
                                      "システム設定に従う", "Как в системе", "Según el sistema"};
    const QList<AppLanguage> cases = AppLanguage::allCases();
    // Index 0 of allCases is system, so the loop starts at 1 and both name lists are offset by
    // one. Only system's entry is translated into the shown language; each other entry keeps its
    // own name.
    for (qsizetype shown = 1; shown < cases.size(); ++shown) {
        SCOPED_TRACE(cases[shown].rawValue().toStdString());
        L10n::setForTesting(cases[shown]);
        EXPECT_EQ(AppLanguage(AppLanguage::system).displayName(), followSystem[shown - 1]);
        for (qsizetype i = 1; i < cases.size(); ++i)
            EXPECT_EQ(cases[i].displayName(), ownNames[i - 1]);
    }
}

} // namespace
