/*
 * Cancels the requests of the given HTTP client, or the current services' one; none gives 0.
 */
#include "session/cancelAllSessionTasks.h"

#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"

int cancelAllSessionTasks::run(platform::HttpClient *client) { return client ? client->cancelAll() : 0; }

int cancelAllSessionTasks::run() { return run(platform::Services::current().http); }
