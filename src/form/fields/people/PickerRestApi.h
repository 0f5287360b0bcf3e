#pragma once

#include "platform/core/HttpTypes.h"
#include "site/RestApi.h"
#include "site/SentRequest.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class QObject;

// What the searches of the user and asset-object pickers and the labels field's suggestions
// share. Every call needs the stored site and an address that its ids could be built into;
// missing either, it rejects at once and sends nothing. Answers follow RestApi::json: a 2xx
// JSON body (a 204 or 205 without one is null); any other status, or a body that is no
// JSON, rejects. A picker starts a search for every text the user types and cancels the one
// before through its SentRequest.
class PickerRestApi : public RestApi {
protected:
    // A call whose INFO entry names logAddress, the address as the client built it; no
    // entries when the messages are empty.
    static RestCall pickerCall(QObject *context, const QByteArray &method, const QUrl &url, const QString &logMessage,
                               const QString &logAddress, const QString &successMessage);
    // The request as its entries name it: method and address, without the body.
    static LogValue withoutBody(const platform::HttpRequest &request);

    RestPromise send(RestCall call, const SentRequest &sent) const;
};
