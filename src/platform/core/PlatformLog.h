#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatformHttp)
Q_DECLARE_LOGGING_CATEGORY(lcPlatformKeychain)
Q_DECLARE_LOGGING_CATEGORY(lcPlatformFiles)
