#include "RestSiteTest.h"

#include "site/JSONStringRequest.h"
#include "session/LoginApi.h"
#include "support/KeptSession.h"
#include "site/Bundle.h"

#include <functional>
#include <optional>

#include <QVariantMap>

namespace {

using platform::Json;
using testsite::Reply;

class LoginApiIntegrationTest : public RestSiteTest {
protected:
    QVariantList saved() const { return KeptSession::inKeyring(services->keychain()).value_or(QVariantList()); }
    bool hasSaved() const { return KeptSession::inKeyring(services->keychain()).has_value(); }

    static QStringList savedNames(const QVariantList &list)
    {
        QStringList names;
        for (const QVariant &v : list)
            names << v.toMap().value(QStringLiteral("name")).toString();
        return names;
    }
};

TEST_F(LoginApiIntegrationTest, ProbesSendPlainGetsAndResolveWithTheAnswer)
{
    struct Case {
        const char *what;
        RestPromise (LoginApi::*probe)(QObject *, const QString &);
        std::string path;
        const char *versionKey;
        QString expectedVersion;
    };
    const std::vector<Case> cases = {
        {"info", &LoginApi::validateSite, "/rest/servicedeskapi/info", "version", QStringLiteral("4.22.0")},
        {"server info", &LoginApi::getServerInfo, "/rest/api/2/serverInfo", "version", QStringLiteral("8.22.0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        LoginApi api;
        const RestPromise answer = (api.*c.probe)(&context, serverUrl());
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isFulfilled());
        EXPECT_EQ((*answer.value())[c.versionKey].stringValue(), c.expectedVersion);

        const auto received = site.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, "GET");
        EXPECT_EQ(received[0].target, c.path);
        EXPECT_TRUE(received[0].body.empty());
        EXPECT_TRUE(received[0].header("Cookie").empty());
        const QString address = serverUrl() + toQString(c.path);
        EXPECT_TRUE(logText().contains(QStringLiteral("] : Validate Url Rest API : ") + address));
        EXPECT_TRUE(logText().contains(QStringLiteral("] : ======> Response Success : GET ") + address));
    }
}

TEST_F(LoginApiIntegrationTest, ASpaceInTheAddressIsEncodedOnTheWireAndPlainInTheLog)
{
    site.script("GET", "/my desk/rest/servicedeskapi/info", Reply::json(R"({"version":"5.0.0"})"));
    LoginApi api;
    const RestPromise answer = api.validateSite(&context, serverUrl() + QStringLiteral("/my desk"));
    ASSERT_TRUE(settled(answer));
    ASSERT_TRUE(answer.isFulfilled());
    ASSERT_EQ(site.requests().size(), 1u);
    EXPECT_EQ(site.requests()[0].target, "/my%20desk/rest/servicedeskapi/info");
    EXPECT_TRUE(logText().contains(QStringLiteral("Validate Url Rest API : ") + serverUrl()
                                   + QStringLiteral("/my desk/rest/servicedeskapi/info")));
}

TEST_F(LoginApiIntegrationTest, ValidateSiteRejectsWhatIsNoJsonSuccess)
{
    struct Case {
        const char *what;
        Reply reply;
        std::optional<int> status;
        bool hasBody;
    };
    const std::vector<Case> cases = {
        {"empty 200", Reply::empty(200), 200, false},
        {"404 with a JSON body", Reply::json(R"({"errorMessage":"No such page"})", 404), 404, true},
        {"HTML 200", Reply::html("<html><body>Welcome</body></html>"), 200, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.script("GET", "/rest/servicedeskapi/info", c.reply);
        LoginApi api;
        const RestPromise answer = api.validateSite(&context, serverUrl());
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isRejected());
        const HttpErrorHandler &error = *answer.error();
        EXPECT_EQ(error.statusCode, c.status);
        EXPECT_EQ(error.json.has_value(), c.hasBody);
        ASSERT_TRUE(error.responseHeader.has_value());
        EXPECT_TRUE(error.responseHeader->contains(QStringLiteral("Keep-Alive")));
    }
    EXPECT_EQ(logText().count(QStringLiteral("] : ======> Response Error : GET ")), 3);
    EXPECT_TRUE(logText().contains(QStringLiteral("] : ======> Response Error StatusCode : 404")));
    EXPECT_TRUE(logText().contains(QStringLiteral("] : ======> Response Error Message : {\"errorMessage\":\"No such page\"}")));
}

TEST_F(LoginApiIntegrationTest, FormLoginPostsTheFormAndSavesCookiesOnlyOnABooleanSuccess)
{
    site.addUser("anna", "s3cret+pass word");
    struct Case {
        const char *what;
        QString password;
        std::optional<Reply> scripted;
        bool saved;
        bool fulfilled;
    };
    const std::vector<Case> cases = {
        {"right password", QStringLiteral("s3cret+pass word"), std::nullopt, true, true},
        {"wrong password", QStringLiteral("nope"), std::nullopt, false, true},
        {"success as a text", QStringLiteral("x"),
         Reply::json(R"({"loginSucceeded":"true"})").withHeader("Set-Cookie", "JSESSIONID=zzz; Path=/"), false, true},
        {"401 with JSON", QStringLiteral("x"), Reply::json(R"({"loginSucceeded":false})", 401), false, true},
        {"HTML 200", QStringLiteral("x"), Reply::html("<html>login</html>"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.clearRequests();
        SavedSession::removeSaved();
        if (c.scripted)
            site.script("POST", "/servicedesk/customer/user/login", *c.scripted);
        storeSite(serverUrl());
        LoginApi api;
        const RestPromise answer =
            api.login(&context, serverUrl() + QStringLiteral("/servicedesk/customer/user/login"),
                      {{QStringLiteral("os_username"), QStringLiteral("anna")}, {QStringLiteral("os_password"), c.password}},
                      {{"X-Atlassian-Token", "no-check"}});
        ASSERT_TRUE(settled(answer));
        EXPECT_EQ(answer.isFulfilled(), c.fulfilled);
        EXPECT_EQ(hasSaved(), c.saved);

        const auto received = site.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, "POST");
        EXPECT_EQ(received[0].target, "/servicedesk/customer/user/login");
        EXPECT_EQ(received[0].header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(received[0].header("X-Atlassian-Token"), "no-check");
        const QByteArray encoded = QStringLiteral("os_username=anna&os_password=").toUtf8()
                                   + (c.password == u"s3cret+pass word" ? QByteArray("s3cret%2Bpass+word") : c.password.toUtf8());
        EXPECT_EQ(received[0].body, encoded.toStdString());
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("] : Login Rest API : ") + serverUrl()));
    EXPECT_FALSE(logText().contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(logText().contains(QStringLiteral("zzz")));
}

TEST_F(LoginApiIntegrationTest, JsonLoginSendsTheTextAndAlwaysSavesTheAnswersCookies)
{
    site.addUser("anna", "pw\"1");
    storeSite(serverUrl());
    const QString address = serverUrl() + QStringLiteral("/rest/tsv/1.0/authenticate?os_authType=none");
    LoginApi api;
    const RestPromise good = api.login(&context, address,
                                       {{QStringLiteral("username"), QStringLiteral("anna")},
                                        {QStringLiteral("password"), QStringLiteral("pw\"1")}},
                                       {}, QStringLiteral("/rest/tsv/1.0/authenticate"));
    ASSERT_TRUE(settled(good));
    ASSERT_TRUE(good.isFulfilled());
    const auto received = site.requestsTo("/rest/tsv/1.0/authenticate");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].target, "/rest/tsv/1.0/authenticate?os_authType=none");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].body, R"({"username":"anna","password":"pw\"1"})");
    ASSERT_EQ(savedNames(saved()), QStringList{QStringLiteral("JSESSIONID")});
    const QString session = saved()[0].toMap().value(QStringLiteral("value")).toString();
    EXPECT_FALSE(session.isEmpty());

    // A failed JSON login still answers JSON; its (absent) cookies replace the saved ones.
    site.script("POST", "/rest/tsv/1.0/authenticate",
                Reply::json(R"({"loginSucceeded":false})", 401).withHeader("Set-Cookie", "atlassian.xsrf.token=abc; Path=/"));
    const RestPromise bad = api.login(&context, address, {{QStringLiteral("username"), QStringLiteral("anna")}}, {},
                                      QStringLiteral("/rest/tsv/1.0/authenticate"));
    ASSERT_TRUE(settled(bad));
    ASSERT_TRUE(bad.isFulfilled());
    EXPECT_EQ((*bad.value())["loginSucceeded"].boolean(), false);
    EXPECT_EQ(savedNames(saved()), QStringList{QStringLiteral("atlassian.xsrf.token")});

    EXPECT_FALSE(logText().contains(QStringLiteral("pw\\\"1")));
    EXPECT_FALSE(logText().contains(session));
}

TEST_F(LoginApiIntegrationTest, JsonStringRequestsKeepTheCallersContentTypeAndRefuseNoAddress)
{
    JSONStringRequest own{QStringLiteral("https://desk.example.com/login"), QStringLiteral("{}"),
                          platform::HttpHeaders{{"content-type", "application/vnd.desk+json"}, {"X-A", "1"}}};
    const auto made = own.asURLRequest();
    ASSERT_TRUE(std::holds_alternative<platform::HttpRequest>(made));
    const auto &request = std::get<platform::HttpRequest>(made);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.timeoutMs, 60000);
    EXPECT_EQ(request.raw, "{}");
    ASSERT_EQ(request.headers.size(), 2);
    EXPECT_EQ(request.headers[0].second, "application/vnd.desk+json");

    LoginApi api;
    const RestPromise none = api.login(&context, QString(), {{QStringLiteral("a"), QStringLiteral("b")}}, {},
                                       QStringLiteral("/x"));
    ASSERT_TRUE(settled(none));
    ASSERT_TRUE(none.isRejected());
    EXPECT_FALSE(none.error()->statusCode.has_value());
    EXPECT_TRUE(site.requests().empty());
    EXPECT_TRUE(logText().contains(QStringLiteral("] : ======> Response Error errorRecieved : Invalid URL"))) << logText().toStdString();
}

// The cloud authentication's answer is JSON or a failure; the session it set comes back to
// the caller to judge, and nothing is saved before that.
TEST_F(LoginApiIntegrationTest, PostJsonTakesOnlyJsonAndHandsBackTheSessionUnsaved)
{
    storeSite(serverUrl());
    const QString address = serverUrl() + QStringLiteral("/jsd-login/v1/authentication/authenticate");
    Json body = Json::object();
    body.set("email", Json(QStringLiteral("anna@example.com")));

    site.script("POST", "/jsd-login/v1/authentication/authenticate",
                Reply::json(R"({"redirectUrl":"/"})").withHeader("Set-Cookie", "cloud.session.token=tok1; Path=/; HttpOnly"),
                1);
    LoginApi api;
    const auto answered = api.postJSON(&context, address, body, {}, nullptr);
    ASSERT_TRUE(settled(answered));
    ASSERT_TRUE(answered.isFulfilled());
    EXPECT_EQ(answered.value()->status, 200);
    ASSERT_EQ(answered.value()->cookies.size(), 1);
    EXPECT_EQ(answered.value()->cookies[0].name(), QByteArray("cloud.session.token"));
    EXPECT_TRUE(savedNames(saved()).isEmpty()) << "the caller judges the session";
    auto received = site.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].body, R"({"email":"anna@example.com"})");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");

    for (const Reply &notJson : {Reply::html("<html>sign in</html>"), Reply::empty(200)}) {
        site.script("POST", "/jsd-login/v1/authentication/authenticate", notJson, 1);
        const auto page = api.postJSON(&context, address, body, {{"Accept", "application/json"}}, nullptr);
        ASSERT_TRUE(settled(page));
        ASSERT_TRUE(page.isRejected());
        EXPECT_EQ(page.error()->statusCode, 200);
        EXPECT_EQ(page.error()->sentTo, HttpErrorHandler::SentTo::SiteWithoutSession) << "a sign-in carries no session";
    }
    EXPECT_EQ(site.requests().back().header("Accept"), "application/json");
    EXPECT_FALSE(logText().contains(QStringLiteral("tok1")));
}

TEST_F(LoginApiIntegrationTest, PostJsonAcceptingJsonSendsAnyAcceptAsStar)
{
    storeSite(serverUrl());
    const QString address = serverUrl() + QStringLiteral("/jsd-login/v1/authentication/authenticate");
    site.script("POST", "/jsd-login/v1/authentication/authenticate",
                Reply::json("{}").withHeader("Set-Cookie", "cloud.session.token=tok2; Path=/"));
    LoginApi api;
    const auto withAccept = api.postJSONAcceptingJSON(&context, address, Json::object(), {{"Accept", "application/json"}}, nullptr);
    ASSERT_TRUE(settled(withAccept));
    ASSERT_TRUE(withAccept.isFulfilled());
    EXPECT_EQ(site.requests().back().header("Accept"), "*/*");
    EXPECT_EQ(withAccept.value()->cookies.size(), 1);

    const auto without = api.postJSONAcceptingJSON(&context, address, Json::object(), {}, nullptr);
    ASSERT_TRUE(settled(without));
    EXPECT_TRUE(without.isFulfilled());
    EXPECT_NE(site.requests().back().header("Accept"), "*/*");
    EXPECT_FALSE(logText().contains(QStringLiteral("Response Success")));

    site.clearScripts();
    site.script("POST", "/jsd-login/v1/authentication/authenticate", Reply::json(R"({"error":"locked"})", 403));
    const auto refused = api.postJSONAcceptingJSON(&context, address, Json::object(), {}, nullptr);
    ASSERT_TRUE(settled(refused));
    ASSERT_TRUE(refused.isRejected());
    EXPECT_EQ(refused.error()->statusCode, 403);
    EXPECT_TRUE(logText().contains(QStringLiteral("] : ======> Response Error StatusCode : 403")));
}

// A password goes to the address it was posted to and nowhere else: no redirect of a sign-in
// is taken, to another site or on the same one, and the user is told why it failed.
TEST_F(LoginApiIntegrationTest, ASignInFollowsNoRedirect)
{
    testsite::FakeSite other;
    ASSERT_GT(other.start(0), 0);
    other.routePrefix("POST", "/", [](const testsite::RecordedRequest &) { return Reply::json(R"({"loginSucceeded":true})"); });
    storeSite(serverUrl());
    const std::string path = "/rest/sign-in";
    const QString address = serverUrl() + toQString(path);
    const Json body = Json::object().set("password", Json(QStringLiteral("s3cret")));
    LoginApi api;
    const auto failureOf = [](const auto &promise) -> std::optional<HttpErrorHandler> {
        if (!settled(promise) || !promise.isRejected())
            return std::nullopt;
        return *promise.error();
    };
    struct Case {
        const char *what;
        std::function<std::optional<HttpErrorHandler>()> send;
    };
    const std::vector<Case> calls = {
        {"form login",
         [&] { return failureOf(api.login(&context, address, {{QStringLiteral("os_password"), QStringLiteral("s3cret")}}, {})); }},
        {"JSON login",
         [&] {
             return failureOf(api.login(&context, address, {{QStringLiteral("password"), QStringLiteral("s3cret")}}, {},
                                        toQString(path)));
         }},
        {"judged JSON login",
         [&] { return failureOf(api.jsonLogin(&context, address, {{QStringLiteral("password"), QStringLiteral("s3cret")}}, {})); }},
        {"identity post", [&] { return failureOf(api.postJSON(&context, address, body, {}, nullptr)); }},
        {"identity post taking any answer", [&] { return failureOf(api.postJSONAcceptingJSON(&context, address, body, {}, nullptr)); }},
    };
    const std::vector<std::pair<int, std::string>> redirects = {
        {307, other.url() + "/landed"}, {308, other.url() + "/landed"}, {302, other.url() + "/landed"}, {307, "/landed"}};
    for (const Case &call : calls) {
        for (const auto &[status, location] : redirects) {
            SCOPED_TRACE(std::string(call.what) + " " + std::to_string(status) + " " + location);
            site.clearRequests();
            other.clearRequests();
            site.script("POST", path, Reply::json(R"({"moved":true})", status).withHeader("Location", location), 1);
            const std::optional<HttpErrorHandler> failure = call.send();
            ASSERT_TRUE(failure) << "the redirect was taken";
            EXPECT_EQ(failure->httpErrorMassage, Bundle::localized(QStringLiteral("httpErrorRedirectRefused")));
            EXPECT_EQ(failure->statusCode, std::optional<int>(status));
            EXPECT_TRUE(other.requests().empty()) << "the password went to another site";
            EXPECT_EQ(site.requests().size(), 1u) << "the password was sent again";
        }
    }
    EXPECT_NE(Bundle::localized(QStringLiteral("httpErrorRedirectRefused")), QStringLiteral("httpErrorRedirectRefused"));
}

TEST_F(LoginApiIntegrationTest, TwoStepLoginAsksTheStoredCloudSiteWithTheEmailOnly)
{
    cloudSite().addUser("anna@example.com", "pw");
    storeSite(cloudUrl());
    LoginApi api;
    const RestPromise known = api.checkTwoStepLogin(&context, QStringLiteral("anna@example.com"));
    ASSERT_TRUE(settled(known));
    ASSERT_TRUE(known.isFulfilled());
    EXPECT_EQ((*known.value())["action"].stringValue(), QStringLiteral("customer.account.password"));
    const auto received = cloudSite().requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/rest/servicedesk/customer-management/1/twosteplogin/action");
    EXPECT_EQ(received[0].body, R"({"email":"anna@example.com"})");
    EXPECT_TRUE(logText().contains(QStringLiteral("] : Check : ") + cloudUrl()
                                   + QStringLiteral("/rest/servicedesk/customer-management/1/twosteplogin/action")));

    // A refusal is a failure, with the site's message in its body.
    const RestPromise empty = api.checkTwoStepLogin(&context, QString());
    ASSERT_TRUE(settled(empty));
    ASSERT_TRUE(empty.isRejected());
    EXPECT_EQ(empty.error()->statusCode, 400);
    EXPECT_EQ(empty.error()->sentTo, HttpErrorHandler::SentTo::SiteWithoutSession);
    EXPECT_EQ(empty.error()->bodyJson()["errorMessage"].stringValue(), QStringLiteral("An email address is required."));
    EXPECT_TRUE(site.requests().empty());
}

} // namespace
