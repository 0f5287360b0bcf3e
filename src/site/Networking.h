#pragma once

#include "site/Result.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>

// A plain download of bytes outside the REST promises (media of an attachment cell).
class Networking {
public:
    using Completion = std::function<void(const Result<QByteArray> &)>;

    // GET url with no extra headers; completion runs on a later turn of the event loop,
    // while context lives, with the bytes of a 2xx answer or the failure. An error page is
    // a failure: its bytes are no media.
    void download(const QUrl &url, QObject *context, Completion completion) const;
};
