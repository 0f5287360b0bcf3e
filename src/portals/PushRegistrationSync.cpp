#include "portals/PushRegistrationSync.h"

#include "portals/PortalsLog.h"

namespace {
PushRegistrationSync::Observer &observer()
{
    static PushRegistrationSync::Observer value;
    return value;
}
PushRegistrationSync::Observer &handler()
{
    static PushRegistrationSync::Observer value;
    return value;
}
} // namespace

void PushRegistrationSync::resync(bool switchIsOn)
{
    qCInfo(lcPortals) << (switchIsOn ? "push registration: register the device"
                                      : "push registration: unregister the device");
    if (observer())
        observer()(switchIsOn);
    else if (handler())
        handler()(switchIsOn);
}

void PushRegistrationSync::setObserver(Observer value) { observer() = std::move(value); }

void PushRegistrationSync::setHandler(Observer value) { handler() = std::move(value); }
