#pragma once

#include <QStringList>

// The languages the app ships texts for. The two language lists run in parallel: the
// language screen pairs a code with the locale identifier at the same position, so their
// order and their exact spellings ("uk_UK", "zh-Hans" and "it" without a region) matter.
class Branded {
public:
    Branded() = delete;

    // Codes naming the folders of string tables ("<code>.lproj").
    static const QStringList &supportedLanguageCodes();
    // Locale identifiers the site understands, position by position with the codes.
    static const QStringList &supportedLocaleIdentifiers();
    // Entries the requests tab adds to its lists; this build adds none.
    static const QStringList &requestsTabEntries();
};
