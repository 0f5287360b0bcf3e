#pragma once

#include <QLoggingCategory>

// Screens, navigation, presentation and the screen registry.
Q_DECLARE_LOGGING_CATEGORY(lcPlatformScreens)
