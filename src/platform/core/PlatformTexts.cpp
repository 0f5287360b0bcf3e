#include "platform/core/PlatformTexts.h"

#include <atomic>

namespace platform {

namespace {
// Constant-initialised: a table installed while the program starts finds it ready.
constinit std::atomic<PlatformTexts::Lookup> platformTextsInstalled{nullptr};
} // namespace

void PlatformTexts::setLookup(Lookup lookup) { platformTextsInstalled.store(lookup); }

QString PlatformTexts::text(const QString &key)
{
    const Lookup lookup = platformTextsInstalled.load();
    return lookup ? lookup(key) : key;
}

} // namespace platform
