#pragma once

#include <QLoggingCategory>

// Console diagnostics of the app's outside messages: links, push messages, the local socket.
Q_DECLARE_LOGGING_CATEGORY(lcPlatformMessaging)
