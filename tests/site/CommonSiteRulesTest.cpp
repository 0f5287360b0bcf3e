#include "support/TestServices.h"

#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class CommonSiteRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services = std::make_unique<TestServices>();
        services->settings().set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".atlassian.net"));
    }
    void TearDown() override
    {
        CoreDataStack::closeAll();
        services.reset();
    }

    static Common signedInTo(const std::optional<QString> &url, const std::optional<QString> &version)
    {
        Common common;
        common.entityInfo->url = url;
        common.entityInfo->jira_version = version;
        return common;
    }

    static QStringList logEntries()
    {
        QFile file(LogFile::shared().currentLogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\n\n\n"), Qt::SkipEmptyParts);
    }

    std::unique_ptr<TestServices> services;
};

TEST_F(CommonSiteRulesTest, VersionsCompareByTheirNumbers)
{
    struct Case {
        const char *a;
        const char *b;
        int order;
    };
    const std::vector<Case> cases = {
        {"3.5.3", "3.5.3", 0},     {"3.5.10", "3.5.3", 1},   {"10.0.0", "4.0.0", 1}, {"4.0", "4.0.0", -1},
        {"4.0.0.1", "4.0.0", 1},   {"4.0.1", "4.0.0", 1},    {"3.6", "3.5.3", 1},    {"3.5.2", "3.5.3", -1},
        {"004.0.0", "4.0.0", 0},   {"99999999999999999999.1", "99999999999999999998.9", 1},
        {"4.0.0a", "4.0.0", 1},    {"4.A", "4.a", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Common::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order);
        EXPECT_EQ(Common::compareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order);
    }
}

TEST_F(CommonSiteRulesTest, TheVersionDecidesTheUserSearchPathAndTheNewerThan400Test)
{
    const QString server = QStringLiteral("https://desk.example.com");
    const QString oldPath = QStringLiteral("/servicedesk/customershim/rest/servicedesk/1/user-search");
    const QString newPath = QStringLiteral("/rest/servicedesk/1/customer/user-search");
    struct Case {
        std::optional<QString> version;
        std::optional<QString> key;
        QString path;
        bool newerThan400;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("3.5.3"), QStringLiteral("3.5.3"), oldPath, false},
        {QStringLiteral("3.5.3-SNAPSHOT"), QStringLiteral("3.5.3"), oldPath, false},
        {QStringLiteral("3.4.10"), QStringLiteral("3.4.10"), oldPath, false},
        {QStringLiteral("3.5.4"), QStringLiteral("3.5.4"), newPath, false},
        {QStringLiteral("3.6"), QStringLiteral("3.6"), newPath, false},
        {QStringLiteral("4.0.0"), QStringLiteral("4.0.0"), newPath, false},
        {QStringLiteral("4.0.0-x"), QStringLiteral("4.0.0"), newPath, false},
        {QStringLiteral("4.0"), QStringLiteral("4.0"), newPath, false},
        {QStringLiteral("4.0.1"), QStringLiteral("4.0.1"), newPath, true},
        {QStringLiteral("-4.1.0"), QStringLiteral("4.1.0"), newPath, true},
        {QStringLiteral("4.20.3-SNAPSHOT"), QStringLiteral("4.20.3"), newPath, true},
        {QString(), std::nullopt, newPath, false},
        {QStringLiteral("--"), std::nullopt, newPath, false},
        {std::nullopt, std::nullopt, newPath, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(Common::versionKey(c.version), c.key);
        const Common common = signedInTo(server, c.version);
        EXPECT_EQ(common.userSearchPath(server, QStringLiteral("2")), c.path);
        EXPECT_EQ(common.isCloudOrNewerThan400(), c.newerThan400);
    }
}

TEST_F(CommonSiteRulesTest, CloudSitesAreKnownByTheirSuffixAlone)
{
    const QString cloud = QStringLiteral("https://acme.atlassian.net");
    const Common old = signedInTo(cloud, QStringLiteral("3.0.0"));
    EXPECT_TRUE(old.isCloudOrNewerThan400());
    EXPECT_EQ(old.userSearchPath(cloud, QStringLiteral("R&D 2")),
              QStringLiteral("/rest/servicedesk/1/customer/portal/R%26D%202/user-search"));

    EXPECT_FALSE(Common::isCloudSite(QStringLiteral("https://ACME.ATLASSIAN.NET")));
    EXPECT_FALSE(signedInTo(QStringLiteral("https://ACME.ATLASSIAN.NET"), std::nullopt).isCloudOrNewerThan400());
    EXPECT_TRUE(Common::isCloudSite(QStringLiteral("https://desk.example.com/.atlassian.net")));

    // With no suffix configured nothing is a cloud site (every text contains the empty one).
    services->settings().set(QStringLiteral("cloudDomainSuffix"), QString());
    EXPECT_FALSE(Common::isCloudSite(cloud));
}

TEST_F(CommonSiteRulesTest, PushTokensAreStoredUnlessTheRequestFailed)
{
    Common::savePushToken(QStringLiteral("tok-1"), std::nullopt);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("token")), QStringLiteral("tok-1"));
    Common::savePushToken(QStringLiteral("tok-2"), QStringLiteral("no network"));
    Common::savePushToken(std::nullopt, std::nullopt);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("token")), QStringLiteral("tok-1"));
    Common::savePushToken(QStringLiteral("tok-3"), std::nullopt);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("token")), QStringLiteral("tok-3"));
}

TEST_F(CommonSiteRulesTest, AFailureIsLoggedAsAGroupOfUpToEightEntries)
{
    Common::logResponseError(LogValue(QStringLiteral("GET https://desk.example.com/x")), HttpErrorHandler());
    QStringList entries = logEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].endsWith(QStringLiteral("] : ======> Response Error : GET https://desk.example.com/x")));
    EXPECT_TRUE(entries[1].endsWith(QStringLiteral("] : Request Rest API : GET https://desk.example.com/x")));
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("[Error ")));

    platform::HttpFailure failure;
    failure.kind = platform::HttpFailure::Kind::Status;
    failure.message = QStringLiteral("HTTP status 401");
    failure.method = "GET";
    failure.requestUrl = QUrl(QStringLiteral("https://desk.example.com/x"));
    failure.response.status = 401;
    failure.response.headers = {{"Set-Cookie", "JSESSIONID=s3ss10n; Path=/"}, {"Content-Type", "application/json"}};
    failure.response.body = R"({"errorMessage":"Log in","password":"hunter2"})";
    HttpErrorHandler error = HttpErrorHandler::fromFailure(failure);
    QFile::remove(LogFile::shared().currentLogPath());
    Common::logResponseError(LogValue(QStringLiteral("the request")), error, LogValue(QStringLiteral("ignored")),
                             LogValue(QVariantMap{{QStringLiteral("os_password"), QStringLiteral("hunter2")}}));
    entries = logEntries();
    ASSERT_EQ(entries.size(), 8);
    const QStringList messages = {
        QStringLiteral("======> Response Error : the request"),
        QStringLiteral("======> Response Error StatusCode : 401"),
        QStringLiteral("======> Response Error httpErrorMassage : HTTP status 401"),
        QStringLiteral("======> Response Error errorRecieved : HTTP status 401"),
        QStringLiteral("======> Response Error Header : Optional("),
        QStringLiteral("======> Response Error Parameters : "),
        QStringLiteral("======> Response Error Message : {\"errorMessage\":\"Log in\""),
        QStringLiteral("Request Rest API : the request"),
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(entries[i].contains(QStringLiteral("] : ") + messages[i])) << entries[i].toStdString();
    const QString all = entries.join(u'\n');
    EXPECT_FALSE(all.contains(QStringLiteral("ignored")));
    EXPECT_FALSE(all.contains(QStringLiteral("s3ss10n")));
    EXPECT_FALSE(all.contains(QStringLiteral("hunter2")));

    // A body that is not UTF-8 is left out.
    error.json = QByteArray("\xff\xfe\x00", 3);
    QFile::remove(LogFile::shared().currentLogPath());
    Common::logResponseError(LogValue(QStringLiteral("r")), error);
    EXPECT_EQ(logEntries().size(), 5);
}

} // namespace
