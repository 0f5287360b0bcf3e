#include "platform/core/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatformHttp, "kelvaron.platform.http")
Q_LOGGING_CATEGORY(lcPlatformKeychain, "kelvaron.platform.keychain")
Q_LOGGING_CATEGORY(lcPlatformFiles, "kelvaron.platform.files")
