#include "form/engine/FormEngineLog.h"

Q_LOGGING_CATEGORY(lcFormEngine, "kelvaron.form.engine")
