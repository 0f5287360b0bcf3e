#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

// Percent-encoding done by hand, because QUrlQuery leaves '+' (and other reserved
// characters) as they stand and a typed "+" then reaches the server as a space.
class PercentEncoding {
public:
    // UTF-8, every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX.
    static QByteArray component(const QString &text);

    // name=value pairs joined by '&', both sides encoded as components (space as %20).
    static QByteArray query(const QList<QPair<QString, QString>> &items);

    // application/x-www-form-urlencoded: as query(), but a space is sent as '+' the way
    // browsers send forms; a literal '+' is always %2B.
    static QByteArray form(const QList<QPair<QString, QString>> &items);

    // Text that is meant to be encoded already (a path or query a site returned): valid
    // %XX escapes, unreserved characters, sub-delimiters, ':' '@' and the bytes of
    // allowedToo stay; anything else (space, a stray '%', non-ASCII, controls) is encoded.
    static QByteArray keepEncoded(const QString &text, const QByteArray &allowedToo);
};

} // namespace platform
