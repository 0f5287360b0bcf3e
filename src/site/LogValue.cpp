#include "site/LogValue.h"

#include "site/LogRedactor.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

namespace {

QString describeVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("nil");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        if (value.canConvert<QString>())
            return value.toString();
        return QString::fromLatin1(value.typeName());
    }
}

QString describeHeaders(const platform::HttpHeaders &headers)
{
    QStringList lines;
    for (const auto &[name, value] : LogRedactor::redactHeaders(headers))
        lines.append(QString::fromUtf8(name) + QStringLiteral(": ") + platform::HttpResponse::headerText(value));
    return u'{' + lines.join(QStringLiteral(", ")) + u'}';
}

QString describeBody(const platform::HttpRequest &request)
{
    using Body = platform::HttpRequest::Body;
    switch (request.body) {
    case Body::None:
        return {};
    case Body::Json:
        return LogRedactor::redactJson(request.json).toText();
    case Body::Form: {
        QStringList pairs;
        for (const auto &[name, value] : LogRedactor::redactForm(request.form))
            pairs.append(name + u'=' + value);
        return pairs.join(u'&');
    }
    case Body::Raw:
        return LogRedactor::redactText(QString::fromUtf8(request.raw));
    case Body::Multipart: {
        QStringList names;
        for (const platform::MultipartPart &part : request.parts)
            names.append(QString::fromUtf8(part.name) + (part.fileName.isEmpty() ? QString() : u':' + part.fileName));
        return QStringLiteral("multipart[") + names.join(QStringLiteral(", ")) + u']';
    }
    }
    return {};
}

// Secret query values are masked while the query is still encoded: once decoded, a value
// with a space or "&" would no longer read as one value and part of it would show.
// A fragment is masked the same way: a sign-on hands its tokens back in one.
QString maskedItems(const QString &encoded)
{
    QStringList items;
    for (const QString &item : encoded.split(u'&')) {
        const qsizetype eq = item.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding(item.left(eq < 0 ? item.size() : eq).toUtf8());
        items.append(eq >= 0 && LogRedactor::isSecretQueryName(name) ? item.left(eq + 1) + LogRedactor::mask() : item);
    }
    return items.join(u'&');
}

QString urlText(const QUrl &url)
{
    QUrl shown(url);
    if (url.hasQuery())
        shown.setQuery(maskedItems(url.query(QUrl::FullyEncoded)), QUrl::TolerantMode);
    if (url.hasFragment())
        shown.setFragment(maskedItems(url.fragment(QUrl::FullyEncoded)), QUrl::TolerantMode);
    return LogRedactor::redactText(shown.toString());
}

} // namespace

LogValue::LogValue(const QString &text) : text_(text), isText_(true) {}
LogValue::LogValue(QStringView text) : text_(text.toString()), isText_(true) {}
LogValue::LogValue(const char *utf8) : text_(QString::fromUtf8(utf8)), isText_(true) {}
LogValue::LogValue(const char16_t *text) : text_(QString::fromUtf16(text)), isText_(true) {}
LogValue::LogValue(const QByteArray &utf8) : text_(QString::fromUtf8(utf8)), isText_(true) {}
LogValue::LogValue(bool value) : text_(value ? QStringLiteral("true") : QStringLiteral("false")) {}
LogValue::LogValue(double value) : text_(QString::number(value, 'g', QLocale::FloatingPointShortest)) {}
LogValue::LogValue(const QUrl &url) : text_(urlText(url)) {}
LogValue::LogValue(const QStringList &list) : LogValue(QVariant(list)) {}

LogValue::LogValue(const QVariant &value)
    : text_(describeVariant(LogRedactor::redactVariant(value))),
      isText_(value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
{
}

LogValue::LogValue(const QVariantMap &map) : LogValue(QVariant(map)) {}
LogValue::LogValue(const QVariantList &list) : LogValue(QVariant(list)) {}

LogValue::LogValue(const platform::Json &json)
    : text_(json.isString() ? LogRedactor::redactText(json.stringValue()) : LogRedactor::redactJson(json).toText()),
      isText_(json.isString())
{
}

LogValue::LogValue(const platform::HttpHeaders &headers) : text_(describeHeaders(headers)) {}

LogValue::LogValue(const platform::HttpRequest &request)
{
    QString text = QString::fromUtf8(request.method) + u' ' + urlText(request.url);
    if (!request.headers.isEmpty())
        text += QStringLiteral(" headers: ") + describeHeaders(request.headers);
    const QString body = describeBody(request);
    if (!body.isEmpty())
        text += QStringLiteral(" body: ") + body;
    text_ = text;
}

LogValue::LogValue(const platform::HttpResponse &response)
{
    QString text = QStringLiteral("status: %1 url: %2").arg(response.status).arg(urlText(response.url));
    if (!response.headers.isEmpty())
        text += QStringLiteral(" headers: ") + describeHeaders(response.headers);
    if (!response.body.isEmpty())
        text += QStringLiteral(" body: ") + bodyExcerpt(response.body);
    text_ = text;
}

QString LogValue::bodyExcerpt(const QByteArray &body)
{
    if (body.size() <= maxBodyBytes)
        return LogRedactor::redactText(QString::fromUtf8(body));
    // Cut on a character boundary: a broken last character would only add noise.
    QString head = QString::fromUtf8(body.left(maxBodyBytes));
    if (!head.isEmpty() && head.back() == QChar::ReplacementCharacter)
        head.chop(1);
    return LogRedactor::redactText(head) + QStringLiteral(" … (cut, %1 bytes in all)").arg(body.size());
}

LogValue::LogValue(const platform::HttpFailure &failure)
{
    QString text = failure.message;
    if (failure.networkError != QNetworkReply::NoError)
        text += QStringLiteral(" (network error %1)").arg(int(failure.networkError));
    text += u' ' + QString::fromUtf8(failure.method) + u' ' + urlText(failure.requestUrl);
    // The body is written once, by the failure group's own entry: here only its size.
    if (failure.response.status != 0) {
        platform::HttpResponse head = failure.response;
        head.body.clear();
        text += QStringLiteral(" response: ") + LogValue(head).text();
        if (!failure.response.body.isEmpty())
            text += QStringLiteral(" (body of %1 bytes)").arg(failure.response.body.size());
    }
    text_ = text.trimmed();
}

QString LogValue::optionalForm() const
{
    return QStringLiteral("Optional(") + (isText_ ? u'"' + text_ + u'"' : text_) + u')';
}
