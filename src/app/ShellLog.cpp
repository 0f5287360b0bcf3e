#include "app/ShellLog.h"

Q_LOGGING_CATEGORY(lcAppShell, "kelvaron.app.shell")
