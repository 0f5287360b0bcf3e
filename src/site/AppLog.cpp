#include "site/AppLog.h"

Q_LOGGING_CATEGORY(lcAppStore, "kelvaron.app.store")
