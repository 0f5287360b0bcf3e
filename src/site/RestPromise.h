#pragma once

#include "platform/core/Json.h"
#include "platform/core/Promise.h"
#include "site/HttpErrorHandler.h"

// What every REST call of the app returns: the parsed JSON answer, or an HttpErrorHandler.
using RestPromise = platform::Promise<platform::Json, HttpErrorHandler>;
