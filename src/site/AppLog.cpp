/*
 * Defines the app's logging categories under the names that logging rules match.
 */
#include "site/AppLog.h"

Q_LOGGING_CATEGORY(lcAppStore, "kelvaron.app.store")
Q_LOGGING_CATEGORY(lcAppFiles, "kelvaron.app.files")
