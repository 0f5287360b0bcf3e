/*
 * Cancels the requests of a given or the current HTTP client and returns the count, 0 without one.
 */
#include "session/CancelAllSessionTasks.h"

#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"

int CancelAllSessionTasks::run(platform::HttpClient *client) { return client ? client->cancelAll() : 0; }

int CancelAllSessionTasks::run() { return run(platform::Services::current().http); }
