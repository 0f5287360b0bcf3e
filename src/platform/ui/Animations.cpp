/*
 * Resolves whether transitions animate: a value set in the process wins over the environment, and
 * durations follow from it.
 */
#include "platform/ui/Animations.h"

#include <QtGlobal>

#include <optional>

namespace platform {

namespace {
std::optional<bool> &animationsOverride()
{
    static std::optional<bool> value;
    return value;
}
} // namespace

bool Animations::enabled()
{
    if (animationsOverride())
        return *animationsOverride();
    // An unset variable differs from "0", so animations default to on.
    return qEnvironmentVariable("KELVARON_ANIMATIONS") != QStringLiteral("0");
}

void Animations::setEnabled(bool on) { animationsOverride() = on; }

int Animations::duration(bool animated) { return animated && enabled() ? standardDuration : 0; }

} // namespace platform
