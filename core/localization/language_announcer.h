#pragma once

#include <QObject>

// Announces that the interface language changed. There is one, reached
// through L10n::announcer(); L10n::configure() emits languageChanged only
// when the language in force really changed, after its lock is released, on
// the thread that configured it. A connection made without a context object,
// or to an object of the emitting thread, has run before configure()
// returns; the views connect to themselves, so a change made on another
// thread reaches them queued, on their own thread.
class LanguageAnnouncer : public QObject
{
    Q_OBJECT

public:
    // Its object name is the change's name, as the logs and a debugger list it.
    static inline const char *const kLanguageDidChange = "Tessellon.languageDidChange";

    LanguageAnnouncer();

signals:
    // Read the new language with L10n::current().
    void languageChanged();
};
