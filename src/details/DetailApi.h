#pragma once

#include "site/RestApi.h"

// The REST client of the request details screen.
class DetailApi : public RestApi {
public:
    // The answer rule of the details client, shared by every plain JSON request: a 2xx
    // answer with a JSON body fulfils the promise and is logged as a success of the details
    // calls; anything else is filled, logged and rejects it.
    static void handleJSONResponse(const platform::HttpRequest &request, const Outcome &outcome,
                                   const JsonResolver &resolver);
};
