#include "test_environment.h"

#include "localization/app_language.h"
#include "localization/l10n.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

extern char **environ;

void fixTestEnvironment()
{
    // Texts, sorting and number formats are checked in the C locale with no
    // preferred-language list, whatever the shell running the tests uses;
    // tests of other languages set their own.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANGUAGE", "");
}

namespace {

std::map<std::string, std::string> currentEnvironment()
{
    std::map<std::string, std::string> variables;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

class CleanProcessState final : public ::testing::EmptyTestEventListener
{
public:
    explicit CleanProcessState(std::function<void()> more)
        : m_environment(currentEnvironment()), m_directory(QDir::currentPath()), m_more(std::move(more))
    {
    }

    void OnTestStart(const ::testing::TestInfo &) override { restore(); }
    // Also after the last case, so that what runs at exit sees the start's state.
    void OnTestProgramEnd(const ::testing::UnitTest &) override { restore(); }

private:
    void restore()
    {
        // Objects a case let go by deleteLater() go now, before the next case,
        // rather than in the middle of it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const std::map<std::string, std::string> now = currentEnvironment();
        for (const auto &[name, value] : now) {
            if (!m_environment.contains(name))
                unsetenv(name.c_str());
        }
        for (const auto &[name, value] : m_environment) {
            const auto it = now.find(name);
            if (it == now.end() || it->second != value)
                setenv(name.c_str(), value.c_str(), 1);
        }
        if (QDir::currentPath() != m_directory)
            QDir::setCurrent(m_directory);

        // The language a process starts with, without announcing it: an
        // observer of a change belongs to the case that added it.
        L10n::setForTesting(AppLanguage::zhHans);
        if (m_more)
            m_more();
    }

    const std::map<std::string, std::string> m_environment;
    const QString m_directory;
    const std::function<void()> m_more;
};

} // namespace

void keepEachCaseInACleanProcessState(std::function<void()> more)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanProcessState(std::move(more)));
}

// Every test binary links this check: it fails when a test could see the
// locale of the shell that started it.
TEST(TestEnvironmentTest, RunsInTheCLocaleWithNoLanguageList)
{
    EXPECT_EQ(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));
    EXPECT_TRUE(qgetenv("LANGUAGE").isEmpty()) << qgetenv("LANGUAGE").constData();
    EXPECT_EQ(QLocale::system().language(), QLocale::C) << QLocale::system().name().toStdString();
}
