#include "site/Networking.h"

#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "site/RestApi.h"

#include <memory>

void Networking::download(const QUrl &url, QObject *context, Completion completion) const
{
    platform::HttpClient *http = platform::Services::current().http;
    platform::HttpClient::Reply reply = http ? http->send(RestApi::request("GET", url))
                                             : platform::HttpClient::Reply::rejected(platform::HttpFailure{});
    auto shared = std::make_shared<Completion>(std::move(completion));
    reply.done(context, [shared](const platform::HttpResponse &response) {
        if (*shared)
            (*shared)(Result<QByteArray>::success(response.body));
    });
    reply.catchError(context, [shared](const platform::HttpFailure &failure) {
        if (*shared)
            (*shared)(Result<QByteArray>::failure(RestApi::failureValue(failure)));
    });
}
