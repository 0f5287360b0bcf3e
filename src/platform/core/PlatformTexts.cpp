#include "platform/core/PlatformTexts.h"

#include <atomic>

namespace platform {

namespace {
// Constant-initialised: a table installed while the program starts finds it ready.
constinit std::atomic<PlatformTexts::Lookup> installed{nullptr};
} // namespace

void PlatformTexts::setLookup(Lookup lookup) { installed.store(lookup); }

QString PlatformTexts::text(const QString &key)
{
    const Lookup lookup = installed.load();
    return lookup ? lookup(key) : key;
}

} // namespace platform
