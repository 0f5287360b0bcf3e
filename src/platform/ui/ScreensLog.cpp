/*
 * Defines the logging category that the screen registry writes its messages to.
 */
#include "platform/ui/ScreensLog.h"

Q_LOGGING_CATEGORY(lcPlatformScreens, "kelvaron.platform.screens")
