#pragma once

#include "platform/core/HttpTypes.h"
#include "platform/core/Json.h"

#include <QString>
#include <QVariant>

// Takes secrets out of whatever is about to be written to the log file, which customers
// mail to support: cookie values, Authorization headers and bearer tokens, JWTs, passwords,
// the XSRF token and push tokens. Structured values (maps, JSON, headers, form bodies) are
// cleaned by field name; text is cleaned by the shapes these secrets take in headers, JSON,
// form and query strings, the single-use values of a sign-on in an address, HTML attributes
// and "name: value" lines. A secret is replaced by mask(), never shortened or hashed, so
// nothing of it reaches the file.
class LogRedactor {
public:
    LogRedactor() = delete;

    static QString mask() { return QStringLiteral("<redacted>"); }

    // True for names whose values are secret: cookies and session ids, Authorization,
    // anything holding "password", "secret", "token", "jwt" or "credential".
    static bool isSecretName(QStringView name);
    // True, beside the secret names, for the single-use values of a sign-on that travel in
    // an address's query or fragment: "code", "state", "ticket", "SAMLResponse", "id_token",
    // "access_token". Harmless under other names, so only masked in addresses.
    static bool isSecretQueryName(QStringView name);

    static QString redactText(const QString &text);
    static QVariant redactVariant(const QVariant &value);
    static platform::Json redactJson(const platform::Json &value);
    static platform::HttpHeaders redactHeaders(const platform::HttpHeaders &headers);
    static QList<QPair<QString, QString>> redactForm(const QList<QPair<QString, QString>> &form);
};
