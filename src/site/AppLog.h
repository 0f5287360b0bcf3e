#pragma once

#include <QLoggingCategory>

// Logging categories of the app's own code (console diagnostics, not log-file entries).
Q_DECLARE_LOGGING_CATEGORY(lcAppStore)
// Attachment files: downloads, conversions.
Q_DECLARE_LOGGING_CATEGORY(lcAppFiles)
