#include "portals/PortalsLog.h"

Q_LOGGING_CATEGORY(lcPortals, "kelvaron.portals")
