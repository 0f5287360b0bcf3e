#pragma once

#include "platform/core/HttpTypes.h"
#include "platform/core/Json.h"

#include <QString>
#include <QVariant>

// Takes secrets out of whatever is about to be written to the log file, which customers
// mail to support: cookie values, Authorization headers and bearer tokens, JWTs, passwords,
// the XSRF token and push tokens. Structured values (maps, JSON, headers, form bodies) are
// cleaned by field name; text is cleaned by the shapes these secrets take in headers, JSON,
// form and query strings, HTML attributes and "name: value" lines. A secret is replaced by
// mask(), never shortened or hashed, so nothing of it reaches the file.
class LogRedactor {
public:
    LogRedactor() = delete;

    static QString mask() { return QStringLiteral("<redacted>"); }

    // True for names whose values are secret: cookies and session ids, Authorization,
    // anything holding "password", "secret", "token", "jwt" or "credential".
    static bool isSecretName(QStringView name);

    static QString redactText(const QString &text);
    static QVariant redactVariant(const QVariant &value);
    static platform::Json redactJson(const platform::Json &value);
    static platform::HttpHeaders redactHeaders(const platform::HttpHeaders &headers);
    static QList<QPair<QString, QString>> redactForm(const QList<QPair<QString, QString>> &form);
};
