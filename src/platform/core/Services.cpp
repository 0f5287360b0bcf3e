/*
 * Keeps one process-wide set of service pointers in a function-local static, which starts with
 * null pointers.
 */
#include "platform/core/Services.h"

namespace platform {

namespace {
Services &slot()
{
    static Services s;
    return s;
}
} // namespace

Services &Services::current() { return slot(); }

Services Services::install(const Services &s)
{
    Services previous = slot();
    slot() = s;
    return previous;
}

} // namespace platform
