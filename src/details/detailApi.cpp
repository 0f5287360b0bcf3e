#include "details/detailApi.h"

void detailApi::handleJSONResponse(const platform::HttpRequest &request, const Outcome &outcome,
                                   const JsonResolver &resolver)
{
    restApi::handleJSONResponse(request, outcome, resolver, QStringLiteral("======> Response Success Details Rest API:"));
}
