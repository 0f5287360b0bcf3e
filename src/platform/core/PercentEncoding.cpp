#include "platform/core/PercentEncoding.h"

namespace platform {

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

bool isSubDelimiter(char c)
{
    switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

void appendEscaped(QByteArray &out, unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out.append('%');
    out.append(digits[byte >> 4]);
    out.append(digits[byte & 0xF]);
}

QByteArray joinPairs(const QList<QPair<QString, QString>> &items)
{
    QByteArray out;
    for (const auto &[name, value] : items) {
        if (!out.isEmpty())
            out.append('&');
        out.append(PercentEncoding::component(name));
        out.append('=');
        out.append(PercentEncoding::component(value));
    }
    return out;
}

} // namespace

QByteArray PercentEncoding::component(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c))
            out.append(c);
        else
            appendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}

QByteArray PercentEncoding::query(const QList<QPair<QString, QString>> &items)
{
    return joinPairs(items);
}

QByteArray PercentEncoding::form(const QList<QPair<QString, QString>> &items)
{
    // Safe because a literal '+' or '%' has been encoded already: "%20" only stands for a space.
    QByteArray out = joinPairs(items);
    out.replace("%20", "+");
    return out;
}

QByteArray PercentEncoding::keepEncoded(const QString &text, const QByteArray &allowedToo)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '%') {
            if (i + 2 < utf8.size() && isHex(utf8.at(i + 1)) && isHex(utf8.at(i + 2)))
                out.append(c);
            else
                appendEscaped(out, '%');
        } else if (isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || allowedToo.contains(c)) {
            out.append(c);
        } else {
            appendEscaped(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

} // namespace platform
