#include "session/SsoLoginFunction.h"

#include "platform/ui/WebProfile.h"

void SsoLoginFunction::clearWebData() { platform::WebProfile::clearAllWebData(); }
