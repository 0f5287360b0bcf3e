#include "platform/core/HttpTypes.h"

namespace platform {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QVariantMap HttpResponse::headerMap() const
{
    QVariantMap out;
    for (const auto &[key, value] : headers) {
        const QString name = QString::fromLatin1(key);
        const QString text = QString::fromLatin1(value);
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
