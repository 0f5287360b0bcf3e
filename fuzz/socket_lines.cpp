// The local socket's reader: what another start or a push bridge writes, one JSON object a
// line ({"open": "<link>"}, {"push": {...}}), arriving in pieces of any size.
// Input: one byte choosing the piece size, then the bytes sent.
#include "FuzzSupport.h"

#include "platform/core/Json.h"
#include "platform/core/SingleInstance.h"

#include <QUrl>

using platform::Json;
using platform::SingleInstance;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 97;
    const QByteArray sent = fuzz::bytes(data + 1, size - 1);

    // As the connection delivers it: piece by piece, the unfinished line kept between reads.
    QList<Json> messages;
    QByteArray buffer;
    for (qsizetype at = 0; at < sent.size(); at += piece) {
        buffer += sent.mid(at, piece);
        if (buffer.size() > SingleInstance::maxConnectionBytes)
            return 0;   // the connection is dropped
        messages += SingleInstance::takeMessages(buffer, false);
    }
    messages += SingleInstance::takeMessages(buffer, true);

    // Where the pieces end must not change what is read.
    QByteArray whole = sent;
    const QList<Json> atOnce = SingleInstance::takeMessages(whole, true);
    if (atOnce != messages)
        fuzz::broken("the pieces changed the messages", sent);

    for (const Json &message : messages) {
        if (message["open"].isString())
            (void)QUrl(message["open"].stringValue(), QUrl::StrictMode).isValid();
        const Json push = message["push"];
        for (const char *key : {"id", "issueKey", "portalId", "title", "body"})
            (void)push[key].asText();
    }
    return 0;
}
