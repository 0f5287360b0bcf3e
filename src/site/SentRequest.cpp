#include "site/SentRequest.h"

#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "site/RestCall.h"

SentRequest::SentRequest() : id_(std::make_shared<quint64>(0)), cancelled_(std::make_shared<bool>(false)) {}

void SentRequest::attach(RestCall &call) const
{
    *id_ = 0;
    call.sentRequestId = id_;
}

bool SentRequest::cancel() const
{
    *cancelled_ = true;
    const quint64 id = *id_;
    platform::HttpClient *http = platform::Services::current().http;
    if (id == 0 || !http)
        return false;
    return http->cancelWhere([id](const platform::HttpClient::InFlight &request) { return request.id == id; }) > 0;
}
