/*
 * Names the announcer after its change constant for logs and debuggers.
 */
#include "language_announcer.h"

LanguageAnnouncer::LanguageAnnouncer()
{
    setObjectName(QString::fromLatin1(kLanguageDidChange));
}
