/*
 * Supplies fixed lists of languages and tab entries. Each list is built on the first call and
 * handed out by reference afterwards, so callers share one unchanging object.
 */
#include "site/Branded.h"

const QStringList &Branded::supportedLanguageCodes()
{
    static const QStringList codes{
        QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("fr"),
        QStringLiteral("nl-NL"), QStringLiteral("uk"), QStringLiteral("ru"), QStringLiteral("pl"),
        QStringLiteral("de"), QStringLiteral("zh-Hans"), QStringLiteral("it"),
    };
    return codes;
}

const QStringList &Branded::supportedLocaleIdentifiers()
{
    // Eleven entries, like the codes above: index 4 pairs "nl-NL" with "nl_NL", index 9 pairs
    // "zh-Hans" with itself. Adding a language means adding to both lists at the same index.
    static const QStringList identifiers{
        QStringLiteral("es_ES"), QStringLiteral("en_US"), QStringLiteral("tr_TR"), QStringLiteral("fr_FR"),
        QStringLiteral("nl_NL"), QStringLiteral("uk_UK"), QStringLiteral("ru_RU"), QStringLiteral("pl_PL"),
        QStringLiteral("de_DE"), QStringLiteral("zh-Hans"), QStringLiteral("it"),
    };
    return identifiers;
}

const QStringList &Branded::requestsTabEntries()
{
    static const QStringList none;
    return none;
}
