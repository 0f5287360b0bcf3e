#include "details/DetailApi.h"

void DetailApi::handleJSONResponse(const platform::HttpRequest &request, const Outcome &outcome,
                                   const JsonResolver &resolver)
{
    RestApi::handleJSONResponse(request, outcome, resolver, QStringLiteral("======> Response Success Details Rest API:"));
}
