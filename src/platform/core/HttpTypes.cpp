#include "platform/core/HttpTypes.h"

#include <QStringDecoder>

namespace platform {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Header values are bytes on the wire; sites send UTF-8 (a file name, a reason), and only
// bytes that are no UTF-8 are read as Latin-1.
QString HttpResponse::headerText(const QByteArray &value)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(value);
    return utf8.hasError() ? QString::fromLatin1(value) : text;
}

QVariantMap HttpResponse::headerMap() const
{
    QVariantMap out;
    for (const auto &[key, value] : headers) {
        const QString name = QString::fromLatin1(key);
        const QString text = headerText(value);
        if (out.contains(name)) {
            const QString sep = key.compare("set-cookie", Qt::CaseInsensitive) == 0 ? QStringLiteral("\n")
                                                                                   : QStringLiteral(", ");
            out[name] = out[name].toString() + sep + text;
        } else {
            out.insert(name, text);
        }
    }
    return out;
}

} // namespace platform
