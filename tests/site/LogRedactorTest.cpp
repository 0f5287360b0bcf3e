#include "site/LogRedactor.h"
#include "site/LogValue.h"
#include "support/QtPrinters.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString M = LogRedactor::mask();

TEST(LogRedactorTest, MasksSecretsInTheShapesTheyTakeInText)
{
    struct Case {
        const char *what;
        QString in;
        QString out;
    };
    const QString fcm = QStringLiteral("dGVzdHRva2VuMQ:APA91bHPRgkF3JUikC4ENAHEeMrd41Zxv3hVZjC9KtT8OvPVGJ-hQMRKRrZuJAE");
    const Case cases[] = {
        {"cookie header", QStringLiteral("Cookie: JSESSIONID=ab12; atlassian.xsrf.token=x1"), u"Cookie: "_s + M},
        {"set-cookie header", QStringLiteral("Set-Cookie: JSESSIONID=ab12; Path=/; HttpOnly\nnext line"),
         u"Set-Cookie: "_s + M + u"\nnext line"_s},
        {"authorization header", QStringLiteral("  authorization: Bearer abc"), u"  authorization: "_s + M},
        {"bearer anywhere", QStringLiteral("sent Bearer x then"), u"sent Bearer "_s + M + u" then"_s},
        {"basic credentials", QStringLiteral("with Basic YW5uOnB3=="), u"with Basic "_s + M},
        {"JWT", QStringLiteral("JWT eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln_-x end"), u"JWT "_s + M + u" end"_s},
        {"JSON password", QStringLiteral(R"({"username":"ann","password":"p\"w","os_password": "x"})"),
         u"{\"username\":\"ann\",\"password\":\""_s + M + u"\",\"os_password\": \""_s + M + u"\"}"_s},
        {"JSON after an unclosed value", QStringLiteral("{\"atl_token\":\"j\n{\"password\": \"Pa55w0rd\"}"),
         u"{\"atl_token\":\"j\n{\"password\": \""_s + M + u"\"}"_s},
        {"JSON token that is not a text", QStringLiteral(R"({"token": 12345, "tokens": ["a", "b"]})"),
         u"{\"token\": \""_s + M + u"\", \"tokens\": \""_s + M + u"\"}"_s},
        {"JSON inside a JSON text", QStringLiteral(R"("{\"password\":\"pw1\",\"u\":\"ann\"}")"),
         u"\"{\\\"password\\\":\\\""_s + M + u"\\\",\\\"u\\\":\\\"ann\\\"}\""_s},
        {"form body", QStringLiteral("os_username=ann&os_password=s3cr%26t&atl_token=tok1"),
         u"os_username=ann&os_password="_s + M + u"&atl_token="_s + M},
        {"query", QStringLiteral("https://site/login?atl_token=abc&id=5"), u"https://site/login?atl_token="_s + M + u"&id=5"_s},
        {"name: value text", QStringLiteral("FCMToken: ") + fcm, u"FCMToken: "_s + M},
        {"bare push token", QStringLiteral("registered ") + fcm, u"registered "_s + M},
        {"html input", QStringLiteral(R"(<input type="hidden" name="atl_token" value="B3WY-1x">)"),
         u"<input type=\"hidden\" name=\"atl_token\" value=\""_s + M + u"\">"_s},
        {"html meta, content first", QStringLiteral(R"(<meta content="a1b2" name="ajs-xsrf-token">)"),
         u"<meta content=\""_s + M + u"\" name=\"ajs-xsrf-token\">"_s},
        {"password in an address", QStringLiteral("https://ann:pw@site/x"), u"https://ann:"_s + M + u"@site/x"_s},
        {"address after an authorization scheme", QStringLiteral("sent Bearer https://ann:Ra55w0rd@site/x"),
         u"sent Bearer "_s + M + u"://ann:"_s + M + u"@site/x"_s},
        {"address on the line after an authorization scheme",
         QStringLiteral("{\"usAuthorization: Bearer \nhttps://ann:Ra55w0rd@site/x"),
         u"{\"usAuthorization: Bearer \nhttps://ann:"_s + M + u"@site/x"_s},
        {"request line", QStringLiteral("Login Rest API : https://site/rest/tsv/1.0/authenticate?os_authType=none"),
         QStringLiteral("Login Rest API : https://site/rest/tsv/1.0/authenticate?os_authType=none")},
        {"message naming a token", QStringLiteral("Get nFeed Token Cloud Exception"),
         QStringLiteral("Get nFeed Token Cloud Exception")},
        {"entry", QStringLiteral("[INFO Jan 1, 2026, 12:00:00 PM] : Created Log File 2026-01-01"),
         QStringLiteral("[INFO Jan 1, 2026, 12:00:00 PM] : Created Log File 2026-01-01")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LogRedactor::redactText(c.in), c.out);
        EXPECT_EQ(LogRedactor::redactText(c.out), c.out) << "masking twice changes nothing";
    }
}

// A sign-on hands back single-use values in the address of its last page: whoever reads the
// log could finish the sign-on with them. The same names elsewhere are no secret.
TEST(LogRedactorTest, MasksTheSingleUseValuesOfASignOnInAddresses)
{
    struct Case {
        const char *what;
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"code and state in a query", QStringLiteral("WebView didStart Url : https://desk.example/cb?code=AbC-123_x&state=s%2F1"),
         u"WebView didStart Url : https://desk.example/cb?code="_s + M + u"&state="_s + M},
        {"tokens in a fragment",
         QStringLiteral("https://desk.example/sso#id_token=abc.def&access_token=ya29.A0&expires_in=3599&state=s1"),
         u"https://desk.example/sso#id_token="_s + M + u"&access_token="_s + M + u"&expires_in=3599&state="_s + M},
        {"an assertion", QStringLiteral("https://desk.example/saml?SAMLResponse=PHNhbWw%2BPC9zYW1sPg%3D%3D&RelayState=r1"),
         u"https://desk.example/saml?SAMLResponse="_s + M + u"&RelayState=r1"_s},
        {"a ticket", QStringLiteral("https://desk.example/login?ticket=ST-1234-abcd"),
         u"https://desk.example/login?ticket="_s + M},
        {"names that only begin the same", QStringLiteral("https://desk.example/x?codeName=a&states=open&ticketTypeId=5"),
         QStringLiteral("https://desk.example/x?codeName=a&states=open&ticketTypeId=5")},
        {"the same names in JSON", QStringLiteral(R"({"code":401,"state":"open","ticket":"DESK-1"})"),
         QStringLiteral(R"({"code":401,"state":"open","ticket":"DESK-1"})")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LogRedactor::redactText(c.in), c.out);
        EXPECT_EQ(LogRedactor::redactText(c.out), c.out) << "masking twice changes nothing";
    }

    // An address as a log value: an encoded space or "&" inside a value hides none of it.
    const QUrl page(QStringLiteral("https://desk.example/cb?code=a%20b%26c&x=1#access_token=t%20u&state=s"), QUrl::StrictMode);
    const QString text = LogValue(page).text();
    EXPECT_EQ(text, u"https://desk.example/cb?code="_s + M + u"&x=1#access_token="_s + M + u"&state="_s + M);
    EXPECT_TRUE(LogRedactor::isSecretQueryName(u"SAMLResponse"_s));
    EXPECT_FALSE(LogRedactor::isSecretQueryName(u"RelayState"_s));
    EXPECT_FALSE(LogRedactor::isSecretName(u"code"_s)) << "a code is secret only in an address";
}

TEST(LogRedactorTest, MasksSecretFieldsOfStructuredValues)
{
    const QVariantMap map{
        {QStringLiteral("os_username"), QStringLiteral("ann")},
        {QStringLiteral("os_password"), QStringLiteral("pw")},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("FCMToken"), QStringLiteral("t1")},
                                               {QStringLiteral("note"), QStringLiteral("Bearer abc")}}},
        {QStringLiteral("list"), QVariantList{QVariantMap{{QStringLiteral("atl_token"), 7}}}},
    };
    const QVariantMap out = LogRedactor::redactVariant(map).toMap();
    EXPECT_EQ(out[QStringLiteral("os_username")], QStringLiteral("ann"));
    EXPECT_EQ(out[QStringLiteral("os_password")], M);
    EXPECT_EQ(out[QStringLiteral("nested")].toMap()[QStringLiteral("FCMToken")], M);
    EXPECT_EQ(out[QStringLiteral("nested")].toMap()[QStringLiteral("note")], QString(u"Bearer "_s + M));
    EXPECT_EQ(out[QStringLiteral("list")].toList()[0].toMap()[QStringLiteral("atl_token")], M);

    platform::Json json = platform::Json::object();
    json.set("username", QStringLiteral("ann")).set("password", QStringLiteral("pw"));
    json.set("session", platform::Json::object().set("cloud.session.token", QStringLiteral("s")));
    EXPECT_EQ(LogRedactor::redactJson(json).toText(),
              u"{\"username\":\"ann\",\"password\":\""_s + M + u"\",\"session\":{\"cloud.session.token\":\""_s + M + u"\"}}"_s);

    // Web-form values copied into JSON name themselves: the value of a secret one is masked.
    const platform::Json fields = platform::Json::parse(
        R"([{"fieldId":"atl_token","value":"T1"},{"fieldId":"summary","value":"Printer"},)"
        R"({"fieldId":7,"value":"v"},{"fieldId":"os_password","value":{"a":"pw"}}])");
    EXPECT_EQ(LogRedactor::redactJson(fields).toText(),
              u"[{\"fieldId\":\"atl_token\",\"value\":\""_s + M
                  + u"\"},{\"fieldId\":\"summary\",\"value\":\"Printer\"},{\"fieldId\":7,\"value\":\"v\"},"
                    u"{\"fieldId\":\"os_password\",\"value\":\""_s
                  + M + u"\"}]"_s);

    const platform::HttpHeaders headers{{"Set-Cookie", "JSESSIONID=1"}, {"X-Authorization", "x"},
                                        {"Content-Type", "text/html"}};
    const platform::HttpHeaders cleaned = LogRedactor::redactHeaders(headers);
    EXPECT_EQ(cleaned[0].second, M.toUtf8());
    EXPECT_EQ(cleaned[1].second, M.toUtf8());
    EXPECT_EQ(cleaned[2].second, QByteArray("text/html"));

    EXPECT_TRUE(LogRedactor::isSecretName(u"atl_token"_s));
    EXPECT_TRUE(LogRedactor::isSecretName(u"JSESSIONID"_s));
    EXPECT_TRUE(LogRedactor::isSecretName(u"passwordLoggedIn"_s));
    EXPECT_TRUE(LogRedactor::isSecretName(u"api_key"_s));
    EXPECT_FALSE(LogRedactor::isSecretName(u"os_username"_s));
    EXPECT_FALSE(LogRedactor::isSecretName(u"Content-Type"_s));
}

} // namespace

namespace {

TEST(LogValueUrlTest, ASecretQueryValueIsMaskedWholeWhateverItHolds)
{
    // The value as a query value carries it: a space, "+", "#" and "&" all inside one value.
    const QUrl url(QStringLiteral("https://desk.example.com/plugins/servlet/tulmec/Customer?userKey=jdoe&token=t%3D1%2B2%233%204&deviceType=ios"),
                   QUrl::StrictMode);
    const QString text = LogValue(url).text();
    EXPECT_TRUE(text.contains(QStringLiteral("userKey=jdoe"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("token=") + LogRedactor::mask() + QStringLiteral("&deviceType=ios")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("4"))) << text.toStdString();
}

} // namespace
