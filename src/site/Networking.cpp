#include "site/Networking.h"

#include "site/RestApi.h"

#include <memory>

void Networking::download(const QUrl &url, QObject *context, Completion completion) const
{
    RestCall call(context, "GET", url);
    call.successMessage.clear();
    auto shared = std::make_shared<Completion>(std::move(completion));
    RestApi::bytes(call)
        .done(context,
              [shared](const QByteArray &bytes) {
                  if (*shared)
                      (*shared)(Result<QByteArray>::success(bytes));
              })
        .catchError(context, [shared](const HttpErrorHandler &error) {
            if (*shared)
                (*shared)(Result<QByteArray>::failure(error));
        });
}
