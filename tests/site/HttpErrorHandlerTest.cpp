#include "site/HttpErrorHandler.h"
#include "site/RestPromise.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using platform::HttpFailure;

static_assert(std::is_same_v<RestPromise::Error, HttpErrorHandler>, "REST calls fail with an HttpErrorHandler");

HttpFailure failure(HttpFailure::Kind kind, QNetworkReply::NetworkError error, const QString &message, int status,
                    platform::HttpHeaders headers = {}, QByteArray body = {})
{
    HttpFailure f;
    f.kind = kind;
    f.networkError = error;
    f.message = message;
    f.response.status = status;
    f.response.headers = std::move(headers);
    f.response.body = std::move(body);
    f.method = "GET";
    f.requestUrl = QUrl(QStringLiteral("https://desk.example.com/rest/servicedeskapi/request"));
    return f;
}

QString german(const QString &key)
{
    if (key == u"httpErrorNoConnection")
        return QStringLiteral("Keine Verbindung zum Server");
    if (key == u"httpErrorStatus")
        return QStringLiteral("Der Server antwortete mit %1");
    return key;
}

TEST(HttpErrorHandlerTest, StandardFillFromAFailedCall)
{
    const QByteArray jsonBody = R"({"errorMessage":"You are not logged in.","reasonCode":"401"})";
    const QByteArray htmlBody = "<html><body><h1>Not Found</h1></body></html>";
    struct Case {
        const char *what;
        HttpFailure failure;
        std::optional<int> status;
        QString message;
        std::optional<QVariantMap> headers;
        std::optional<QByteArray> body;
        bool bodyIsJson;
    };
    const std::vector<Case> cases = {
        {"no answer at all",
         failure(HttpFailure::Kind::Network, QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"), 0),
         std::nullopt, QStringLiteral("Keine Verbindung zum Server"), std::nullopt, std::nullopt, false},
        {"401 with a JSON body",
         failure(HttpFailure::Kind::Status, QNetworkReply::AuthenticationRequiredError, QStringLiteral("HTTP status 401"), 401,
                 {{"Content-Type", "application/json"}, {"X-Authentication-Denied-Reason", "CAPTCHA_CHALLENGE"}}, jsonBody),
         401, QStringLiteral("Der Server antwortete mit 401"),
         QVariantMap{{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                     {QStringLiteral("X-Authentication-Denied-Reason"), QStringLiteral("CAPTCHA_CHALLENGE")}},
         jsonBody, true},
        {"404 with an HTML page",
         failure(HttpFailure::Kind::Status, QNetworkReply::ContentNotFoundError, QStringLiteral("HTTP status 404"), 404,
                 {{"content-type", "text/html"}}, htmlBody),
         404, QStringLiteral("Der Server antwortete mit 404"),
         QVariantMap{{QStringLiteral("content-type"), QStringLiteral("text/html")}}, htmlBody, false},
        {"500 without a body",
         failure(HttpFailure::Kind::Status, QNetworkReply::InternalServerError, QStringLiteral("HTTP status 500"), 500,
                 {{"Content-Length", "0"}}),
         500, QStringLiteral("Der Server antwortete mit 500"),
         QVariantMap{{QStringLiteral("Content-Length"), QStringLiteral("0")}}, std::nullopt, false},
        {"time-out, no translation: the client's own words",
         failure(HttpFailure::Kind::TimedOut, QNetworkReply::OperationCanceledError,
                 QStringLiteral("Timed out after 60000 ms without transfer"), 0),
         std::nullopt, QStringLiteral("Timed out after 60000 ms without transfer"), std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const HttpErrorHandler error = HttpErrorHandler::fromFailure(c.failure, &german);
        EXPECT_EQ(error.statusCode, c.status);
        EXPECT_EQ(error.httpErrorMassage, c.message);
        const auto underlying = error.httpFailure();
        ASSERT_TRUE(underlying);
        EXPECT_EQ(underlying->kind, c.failure.kind);
        EXPECT_EQ(underlying->networkError, c.failure.networkError);
        EXPECT_EQ(underlying->requestUrl, c.failure.requestUrl);
        EXPECT_EQ(error.responseHeader, c.headers);
        EXPECT_EQ(error.json, c.body);
        bool ok = false;
        const platform::Json body = error.bodyJson(&ok);
        EXPECT_EQ(ok, c.bodyIsJson);
        if (c.bodyIsJson) {
            EXPECT_EQ(body["errorMessage"].stringValue(), u"You are not logged in.");
        }
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(HttpErrorHandlerTest, WithoutALocalizerTheClientsDescriptionIsUsed)
{
    const auto error = HttpErrorHandler::fromFailure(
        failure(HttpFailure::Kind::Network, QNetworkReply::HostNotFoundError, QStringLiteral("Host desk.example.com not found"), 0));
    EXPECT_EQ(error.httpErrorMassage, QStringLiteral("Host desk.example.com not found"));
    EXPECT_EQ(HttpErrorHandler::messageKey(*error.httpFailure()), u"httpErrorNoConnection");
    EXPECT_TRUE(HttpErrorHandler().isEmpty()) << "the empty value has every field absent";
}

} // namespace
