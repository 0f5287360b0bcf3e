// The log's redactor: whatever text surrounds a secret, the secret never reaches the log.
// Input: the secret, a NUL, text to put around it.
#include "FuzzSupport.h"

#include "platform/core/Json.h"
#include "site/LogRedactor.h"

using platform::Json;

namespace {

// The shapes a secret takes in what the app logs, each a line of its own.
const QStringList &shapes()
{
    static const QStringList all{
        QStringLiteral("Cookie: JSESSIONID=%1"),
        QStringLiteral("Set-Cookie: cloud.session.token=%1; Path=/; HttpOnly"),
        QStringLiteral("Authorization: Bearer %1"),
        QStringLiteral("{\"password\": \"%1\", \"user\": \"jane\"}"),
        QStringLiteral("{\"FCMToken\":\"%1\"}"),
        QStringLiteral("os_username=jane&os_password=%1&login=Log+in"),
        QStringLiteral("<input type=\"hidden\" name=\"atl_token\" value=\"%1\">"),
        QStringLiteral("https://jane:%1@desk.example.com/"),
    };
    return all;
}

// around: the text the secret was put in, which may hold the same letters by chance (a
// "secret" of "password" beside the key "password"); so may the mask.
void mustHide(const QString &secret, const QString &logged, const QString &around)
{
    if (logged.contains(secret) && !around.contains(secret) && !LogRedactor::mask().contains(secret))
        fuzz::broken("a secret reached the log", logged.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzz::pieces(fuzz::bytes(data, size), 2);
    const QString text = QString::fromUtf8(parts[1]);
    (void)LogRedactor::redactText(text);

    // Secrets are tokens and passwords without blanks or quotes, long enough to be one.
    QString secret;
    for (QChar c : QString::fromUtf8(parts[0]))
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            secret.append(c);
    if (secret.size() < 8)
        return 0;

    const QStringList lines = text.split(u'\n');
    const QString before = lines.first();
    const QString after = lines.size() > 1 ? lines.last() : QString();
    // Large texts are read once above: eight more passes would only time the harness.
    for (const QString &shape : text.size() <= 65536 ? shapes() : QStringList()) {
        const QString logged = LogRedactor::redactText(before + u'\n' + shape.arg(secret) + u'\n' + after);
        mustHide(secret, logged, before + after + shape);
    }

    bool ok = false;
    const Json body = Json::parse(parts[1], &ok);
    const Json sent = Json::object().set("password", Json(secret)).set("body", body);
    const Json framing = Json::object().set("password", Json()).set("body", Json());
    mustHide(secret, QString::fromUtf8(LogRedactor::redactJson(sent).dump()),
             QString::fromUtf8(body.dump() + framing.dump()));
    const platform::HttpHeaders headers{{"Cookie", "JSESSIONID=" + secret.toUtf8()}, {"X-Note", parts[1]}};
    for (const auto &[name, value] : LogRedactor::redactHeaders(headers))
        mustHide(secret, QString::fromUtf8(value), text + QStringLiteral("JSESSIONID"));
    return 0;
}
