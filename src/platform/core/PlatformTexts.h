#pragma once

#include <QString>

namespace platform {

// The few texts the platform layer shows of itself (a label's Copy, the back button's
// name), by their key in the app's string tables. The tables belong to a layer above, which
// installs its lookup; each text is looked up as it is shown, so it follows the language
// chosen since. Without a lookup a key stands for its text, as a key missing from the
// tables does.
class PlatformTexts {
public:
    using Lookup = QString (*)(const QString &key);

    PlatformTexts() = delete;

    static void setLookup(Lookup lookup);
    static QString text(const QString &key);
};

} // namespace platform
