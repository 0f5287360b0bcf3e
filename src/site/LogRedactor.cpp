#include "site/LogRedactor.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <array>

namespace {

// The parts of names that mark a secret value. "token" covers the XSRF "atl_token", the
// push "token" / "FCMToken", "jwtToken" and session cookies such as "cloud.session.token".
constexpr std::array<QStringView, 10> kSecretParts{
    u"password", u"passwd", u"secret", u"token", u"cookie", u"sessionid", u"authorization", u"jwt", u"credential",
    u"apikey",
};

// A name (JSON key, form field, header, cookie) that contains one of the parts above.
const QString kKey = QStringLiteral(
    R"([\w.\-]*(?:password|passwd|secret|token|cookie|sessionid|authorization|jwt|credential|api_?key)[\w.\-]*)");

// Sign-on values that are secret only as items of an address's query or fragment: a code or
// ticket to exchange for a session, the state tying it to its request, and the tokens and
// assertion themselves.
constexpr std::array<QStringView, 6> kSignOnItems{u"code", u"state", u"ticket", u"samlresponse", u"id_token",
                                                  u"access_token"};

struct Rule {
    QRegularExpression pattern;
    // Replacement with \1.. references; mask() stands in for the secret.
    QString replacement;
};

QRegularExpression re(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

const std::vector<Rule> &rules()
{
    static const std::vector<Rule> all = [] {
        const QString m = LogRedactor::mask();
        std::vector<Rule> r;
        // Passwords in addresses: scheme://user:password@host. First: a rule below that masks
        // the word after another ("Bearer https") would take the scheme and leave the password
        // behind, no longer in an address.
        r.push_back({re(QStringLiteral(R"(\b([a-z][a-z0-9+.\-]*://[^\s/:@]+:)[^\s/@]+@)")),
                     QStringLiteral("\\1") + m + u'@'});
        // Header lines: everything after the name, up to the end of the line (a value that
        // is masked already was cut to size while its structure was known).
        r.push_back({re(QStringLiteral(R"((?<![\w"'\-])((?:set-cookie|cookie|proxy-authorization|authorization)[ \t]*+:[ \t]*+)(?!%1)[^\r\n]*)")
                            .arg(QRegularExpression::escape(m))),
                     QStringLiteral("\\1") + m});
        // JSON: "name": "value", "name": 123, "name": [ ... ]. A JSON text never holds a
        // raw line break: a value left unclosed must not swallow the lines after it, and
        // with them the opening quote of a secret's name.
        r.push_back({re(QStringLiteral(R"(("%1"\s*:\s*")(?:[^"\\\r\n]|\\.)*("))").arg(kKey)),
                     QStringLiteral("\\1") + m + QStringLiteral("\\2")});
        r.push_back({re(QStringLiteral(R"(("%1"\s*:\s*)\[[^\]]*\])").arg(kKey)), QStringLiteral("\\1\"") + m + u'"'});
        r.push_back({re(QStringLiteral(R"(("%1"\s*:\s*)(?!["\[{])[^\s,}\]]+)").arg(kKey)),
                     QStringLiteral("\\1\"") + m + u'"'});
        // JSON quoted inside a JSON text: \"name\":\"value\".
        r.push_back({re(QStringLiteral(R"((\\"%1\\"\s*:\s*\\").*?(\\"))").arg(kKey)),
                     QStringLiteral("\\1") + m + QStringLiteral("\\2")});
        // HTML attributes: name="atl_token" ... value="...", either order.
        r.push_back({re(QStringLiteral(R"((\bname\s*=\s*["']%1["'][^>]*?\b(?:value|content)\s*=\s*["'])[^"']*)").arg(kKey)),
                     QStringLiteral("\\1") + m});
        r.push_back({re(QStringLiteral(R"((\b(?:value|content)\s*=\s*["'])[^"']*(["'][^>]*?\bname\s*=\s*["']%1["']))").arg(kKey)),
                     QStringLiteral("\\1") + m + QStringLiteral("\\2")});
        // Form bodies, queries, cookies and "name: value" text: os_password=..., token: ...
        r.push_back({re(QStringLiteral(R"((?<![\w.\-"'\\])(%1)(\s*[:=]\s*)(?:"[^"]*"|'[^']*'|[^\s&;,"'}\])<>]+))").arg(kKey)),
                     QStringLiteral("\\1\\2") + m});
        // Sign-on values as items of a query or fragment: ?code=..., #access_token=...&state=...
        r.push_back({re(QStringLiteral(R"(([?&#](?:code|state|ticket|samlresponse|id_token|access_token)=)(?!%1)[^&#\s"'<>]+)")
                            .arg(QRegularExpression::escape(m))),
                     QStringLiteral("\\1") + m});
        // Authorization schemes wherever they stand; the credentials follow on the same line.
        r.push_back({re(QStringLiteral(R"(\b(Bearer|Basic|Digest)[ \t]+[A-Za-z0-9\-._~+/]+=*)")),
                     QStringLiteral("\\1 ") + m});
        // JWTs: base64url of '{"' followed by up to two more dotted parts.
        r.push_back({QRegularExpression(QStringLiteral(R"(eyJ[A-Za-z0-9_\-]{4,}(?:\.[A-Za-z0-9_\-]*){0,2})")), m});
        // Push-service registration tokens.
        r.push_back({QRegularExpression(QStringLiteral(R"(\b[A-Za-z0-9_\-]{11,}:APA91[A-Za-z0-9_\-]{20,})")), m});
        return r;
    }();
    return all;
}

// Cleans a copy in place, member by member: rebuilding an object key by key would search its
// members for every key, which takes minutes on an answer of a hundred thousand members.
void redactTree(nlohmann::ordered_json &node)
{
    if (node.is_string()) {
        const std::string &text = node.get_ref<const std::string &>();
        const QByteArray redacted = LogRedactor::redactText(QString::fromUtf8(text.data(), qsizetype(text.size()))).toUtf8();
        node = std::string(redacted.constData(), size_t(redacted.size()));
    } else if (node.is_array()) {
        for (nlohmann::ordered_json &element : node)
            redactTree(element);
    } else if (node.is_object()) {
        const std::string mask = LogRedactor::mask().toStdString();
        // A web-form value copied into JSON travels as {"fieldId": name, "value": v}: the
        // secret stands under a harmless key, so the entry's own name decides.
        const auto fieldId = node.find("fieldId");
        const bool secretEntry = fieldId != node.end() && fieldId->is_string()
            && LogRedactor::isSecretName(QString::fromStdString(fieldId->get<std::string>()));
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (LogRedactor::isSecretName(QString::fromStdString(it.key()))
                || (secretEntry && it.key() == "value"))
                it.value() = mask;
            else
                redactTree(it.value());
        }
    }
}

} // namespace

bool LogRedactor::isSecretName(QStringView name)
{
    const QString lower = name.toString().toLower().remove(u'_');
    for (QStringView part : kSecretParts) {
        if (lower.contains(part))
            return true;
    }
    return false;
}

bool LogRedactor::isSecretQueryName(QStringView name)
{
    const QString lower = name.toString().toLower();
    return isSecretName(name) || std::find(kSignOnItems.begin(), kSignOnItems.end(), lower) != kSignOnItems.end();
}

QString LogRedactor::redactText(const QString &text)
{
    QString out = text;
    for (const Rule &rule : rules())
        out.replace(rule.pattern, rule.replacement);
    return out;
}

QVariant LogRedactor::redactVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return redactText(value.toString());
    case QMetaType::QByteArray:
        return redactText(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QStringList: {
        QStringList list = value.toStringList();
        for (QString &s : list)
            s = redactText(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &v : list)
            v = redactVariant(v);
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = isSecretName(it.key()) ? QVariant(mask()) : redactVariant(it.value());
        return map;
    }
    case QMetaType::QVariantHash: {
        QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            it.value() = isSecretName(it.key()) ? QVariant(mask()) : redactVariant(it.value());
        return hash;
    }
    case QMetaType::QUrl:
        return redactText(value.toUrl().toString());
    default:
        return value;
    }
}

platform::Json LogRedactor::redactJson(const platform::Json &value)
{
    nlohmann::ordered_json tree = value.raw();
    redactTree(tree);
    return platform::Json(std::move(tree));
}

platform::HttpHeaders LogRedactor::redactHeaders(const platform::HttpHeaders &headers)
{
    platform::HttpHeaders out;
    for (const auto &[name, value] : headers) {
        const QString text = QString::fromUtf8(name);
        out.append({name, isSecretName(text) ? mask().toUtf8() : redactText(QString::fromUtf8(value)).toUtf8()});
    }
    return out;
}

QList<QPair<QString, QString>> LogRedactor::redactForm(const QList<QPair<QString, QString>> &form)
{
    QList<QPair<QString, QString>> out;
    for (const auto &[name, value] : form)
        out.append({name, isSecretName(name) ? mask() : redactText(value)});
    return out;
}
