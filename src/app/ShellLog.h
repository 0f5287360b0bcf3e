#pragma once

#include <QLoggingCategory>

// Console diagnostics of the app shell: launch, links, push messages, the daily check.
Q_DECLARE_LOGGING_CATEGORY(lcAppShell)
