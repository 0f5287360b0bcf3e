#include "platform/core/MessagingLog.h"

Q_LOGGING_CATEGORY(lcPlatformMessaging, "kelvaron.platform.messaging")
