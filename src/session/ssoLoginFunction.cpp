/*
 * Hands the clearing of all web data to platform::WebProfile.
 */
#include "session/ssoLoginFunction.h"

#include "platform/ui/WebProfile.h"

void ssoLoginFunction::clearWebData() { platform::WebProfile::clearAllWebData(); }
