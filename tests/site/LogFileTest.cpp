#include "FreshPrivateFolder.h"

#include "site/CoreDataStack.h"
#include "site/LogFile.h"
#include "site/LogRedactor.h"
#include "site/UserInfo.h"
#include "platform/core/HttpTypes.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <gtest/gtest.h>

Q_LOGGING_CATEGORY(lcLogFileTestCapture, "kelvaron.test.capture")
Q_LOGGING_CATEGORY(lcLogFileTestOther, "other.test.capture")

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto kDate = "Jan 1, 2026, 12:00:00 PM";   // the clock's start, en_US, UTC

class LogFileTest : public ::testing::Test {
protected:
    LogFileTest()
    {
        logger.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        logger.setTimeZone(QTimeZone::utc());
    }

    QString logText() const
    {
        QFile file(logger.currentLogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }
    QString date() const { return QString::fromLatin1(kDate); }

    FreshPrivateFolder folder;
    LogFile logger;
};

TEST_F(LogFileTest, TheFirstEntryMakesThePrivateFolderAndFileWithTheEntryShape)
{
    logger.log("INFO", "Validate Url Rest API :", QUrl(QStringLiteral("https://help.example.com/rest/servicedeskapi/info")));
    logger.log("", "Created Log File", 42);

    const QString dir = folder.paths().documentsDir() + QStringLiteral("/Logs");
    EXPECT_EQ(logger.directory(), dir);
    EXPECT_EQ(logger.currentLogPath(), dir + QStringLiteral("/Kelvaron-0.log"));
    EXPECT_EQ(logText(), u"[INFO "_s + date() + u"] : Validate Url Rest API : https://help.example.com/rest/servicedeskapi/info\n\n\n"_s
                             + u"[ "_s + date() + u"] : Created Log File 42\n\n\n"_s);
    EXPECT_EQ(QFileInfo(dir).permissions() & 0x0077, 0) << "folder is owner-only";
    EXPECT_EQ(QFileInfo(logger.currentLogPath()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(LogFileTest, WritesTextOfAnyLanguageAsUtf8)
{
    const QString level = QStringLiteral("Ошибка");
    const QString message = QStringLiteral("Anfrage für 请求 fehlgeschlagen ✓");
    const QString value = QStringLiteral("ÉÀ 🙂");
    logger.log(level, message, value);
    QFile file(logger.currentLogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), (u'[' + level + u' ' + date() + u"] : "_s + message + u' ' + value + u"\n\n\n"_s).toUtf8());
}

TEST_F(LogFileTest, WritesTheExceptionBlockWithAbsentValuesAsNil)
{
    platform::Json received = platform::Json::object();
    received.set("a", 1);
    logger.logExceptionBlock(QStringLiteral("Details Rest API Exception"), QStringLiteral("detailApi"), std::nullopt,
                             LogValue(received), std::nullopt, std::nullopt, QStringLiteral("no token in page"));
    const QString t = QStringLiteral("Details Rest API Exception");
    EXPECT_EQ(logText(), u'[' + date() + u"]: "_s + t + u"\n"_s
                             u"=====> + "_s + t + u"\n"_s
                             u"=====>FILENAME<=====\nOptional(\"detailApi\")\n=====>FILENAME<===== \n"_s
                             u"=====>POST_DATA<===== \nnil\n=====>POST_DATA<====="_s
                             u"=====>JSON_DATA_RECEIVED<=====Optional({\"a\":1})\n=====>JSON_DATA_RECEIVED<====="_s
                             u"=====>HTTPRESPONSE_RECEIVED<===== \nnil\n"_s
                             u"=====>ERROR_RECEIEVED<===== \nnil\n=====>ERROR_RECEIEVED<===== \n"_s
                             u"=====>EXCEPTION<===== \nOptional(\"no token in page\")\n=====>EXCEPTION<===== \n"_s
                             u"=====> + "_s + t + u"\n\n\n"_s);
}

TEST_F(LogFileTest, AFileLivesForOneDay)
{
    logger.log("INFO", "first", "");
    const QDateTime created = folder.clock().now();
    EXPECT_EQ(logger.creationDate(), created);

    folder.clock().setNow(created.addSecs(86400));
    logger.log("INFO", "second", "");
    EXPECT_TRUE(logText().contains(QStringLiteral("first"))) << "kept at exactly one day";
    EXPECT_TRUE(logText().contains(QStringLiteral("second")));

    folder.clock().setNow(created.addSecs(86401));
    logger.log("INFO", "third", "");
    EXPECT_FALSE(logText().contains(QStringLiteral("first"))) << "older than a day: a new file";
    EXPECT_FALSE(logText().contains(QStringLiteral("second")));
    EXPECT_TRUE(logText().startsWith(QStringLiteral("[INFO "))) << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("third"))) << "the entry that ends the old file opens the new one";
    EXPECT_EQ(logger.creationDate(), created.addSecs(86401));

    folder.clock().setNow(created.addSecs(2 * 86401 + 1));
    logger.cleanupOldLogs();
    EXPECT_FALSE(QFile::exists(logger.currentLogPath()));
    EXPECT_EQ(logger.creationDate(), std::nullopt);
}

TEST_F(LogFileTest, MakesTheFolderAgainWhenItWasRemoved)
{
    logger.log("INFO", "before", "");
    ASSERT_TRUE(QDir(logger.directory()).removeRecursively());
    logger.log("INFO", "after", "");
    EXPECT_TRUE(logText().contains(QStringLiteral("after")));
    EXPECT_FALSE(logText().contains(QStringLiteral("before")));
}

TEST_F(LogFileTest, NamesTheMachineAndDescribesDeviceAndApp)
{
    const std::pair<const char *, const char *> models[] = {
        {"iPhone8,4", "iPhone SE"}, {"iPad6,8", "iPad Pro"}, {"iPhone7,1", "iPhone 6 Plus"},
        {"x86_64", "Simulator"},    {"i386", "Simulator"},   {"aarch64", "aarch64"},
    };
    for (const auto &[machine, name] : models)
        EXPECT_EQ(LogFile::modelName(QString::fromLatin1(machine)), QString::fromLatin1(name)) << machine;

    const QStringList lines = LogFile::deviceAndAppSpecs().split(u'\n');
    ASSERT_EQ(lines.size(), 12) << "eleven lines, each ended by a line feed";
    EXPECT_EQ(lines[0], u"A:Device Specs"_s);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1- OS Name:")));
    EXPECT_EQ(lines[2], u"2- Platform Name:"_s + LogFile::modelName(LogFile::machineIdentifier()));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("3- Platform Version:")));
    EXPECT_EQ(lines[4], u"4- Platform Modal:IOS"_s);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^5- Resolution \(WxH\):\{\d+, \d+\}$)")).match(lines[5]).hasMatch())
        << lines[5].toStdString();
    EXPECT_EQ(lines[6], u""_s);
    EXPECT_EQ(lines[7], u"B:App Specs"_s);
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("1- App Version:")));
    EXPECT_EQ(lines[9], u"2- JIRA-Version: "_s) << "no site stored yet";
    EXPECT_EQ(lines[10], u"3- Add-on Version: Not Checked Yet"_s);
    EXPECT_EQ(lines[11], u""_s);

    const auto info = CoreDataStack().fetchOrCreate<UserInfo>();
    ASSERT_TRUE(info);
    info->jira_version = QStringLiteral("5.4.1");
    info->addonVersion = QString();
    const QStringList stored = LogFile::deviceAndAppSpecs().split(u'\n');
    EXPECT_EQ(stored[9], u"2- JIRA-Version: 5.4.1"_s);
    EXPECT_EQ(stored[10], u"3- Add-on Version: "_s) << "an empty stored version is not 'Not Checked Yet'";
}

// A failed sign-in as the REST clients write it: none of its secrets may reach the file.
TEST_F(LogFileTest, AFailedSignInLeavesNoSecretInTheFile)
{
    const QString password = QStringLiteral("Sup3r-S3cret!");
    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbm4ifQ.k7Qm2_sig");

    platform::HttpRequest form;
    form.method = "POST";
    form.url = QUrl(QStringLiteral("https://help.example.com/servicedesk/customer/user/login?atl_token=XSRF-Q1"));
    form.header("Cookie", "JSESSIONID=SESS-A1; atlassian.xsrf.token=XSRF-Q1")
        .header("Authorization", "Basic YW5uOlN1cDNyLVMzY3JldCE=")
        .header("Content-Type", "application/x-www-form-urlencoded");
    form.body = platform::HttpRequest::Body::Form;
    form.form = {{QStringLiteral("os_username"), QStringLiteral("ann")},
                 {QStringLiteral("os_password"), password},
                 {QStringLiteral("atl_token"), QStringLiteral("XSRF-Q1")}};

    platform::HttpRequest json;
    json.method = "POST";
    json.url = QUrl(QStringLiteral("https://help.example.com/rest/tsv/1.0/authenticate?os_authType=none"));
    json.header("Authorization", (QStringLiteral("Bearer ") + jwt).toUtf8());
    json.body = platform::HttpRequest::Body::Json;
    json.json = platform::Json::object();
    json.json.set("username", QStringLiteral("ann")).set("password", password).set("rememberMe", QStringLiteral("true"));

    platform::HttpResponse response;
    response.status = 401;
    response.url = json.url;
    response.headers = {{"Set-Cookie", "JSESSIONID=SESS-B2; Path=/; HttpOnly"},
                        {"Set-Cookie", "seraph.rememberme.cookie=RM-C3; Path=/"},
                        {"Content-Type", "application/json"}};
    response.body = QStringLiteral(R"({"loginSucceeded":false,"password":"%1","atl_token":"XSRF-Q2","jwt":"%2"})")
                        .arg(password, jwt)
                        .toUtf8();

    platform::HttpFailure failure;
    failure.kind = platform::HttpFailure::Kind::Status;
    failure.message = QStringLiteral("Host requires authentication");
    failure.method = json.method;
    failure.requestUrl = json.url;
    failure.response = response;

    logger.setCapturesQtMessages(true);
    logger.log("INFO", "Login Rest API :", form);
    logger.log("INFO", "Login Rest API :", json);
    logger.log("Error", "======> Response Error :", failure);
    logger.log("Error", "======> Response Error responseHeader :", response.headerMap());
    logger.log("Error", "======> Response Error parameters :",
               QVariantMap{{QStringLiteral("username"), QStringLiteral("ann")},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("FCMToken"), QStringLiteral("push-T9")}});
    logger.log("Error", "======> Response Error body :", response.body);
    logger.log("Error", "posted", QStringLiteral("os_username=ann&os_password=") + password + QStringLiteral("&atl_token=XSRF-Q1"));
    logger.log("INFO", "token :", QStringLiteral("push-T9"));
    logger.logExceptionBlock(QStringLiteral("Login Exception"), QStringLiteral("loginApi"),
                             QStringLiteral("os_username=ann&os_password=") + password, LogValue(response.json()),
                             LogValue(response), LogValue(failure), std::nullopt);
    qCWarning(lcLogFileTestCapture).noquote() << "restoring Cookie: JSESSIONID=SESS-D4";
    qCWarning(lcLogFileTestOther) << "not an app category";
    logger.setCapturesQtMessages(false);
    qCWarning(lcLogFileTestCapture) << "after capture";

    const QString text = logText();
    for (const QString &secret : {password, QStringLiteral("Sup3r"), jwt.left(12), QStringLiteral("k7Qm2"),
                                  QStringLiteral("SESS-"), QStringLiteral("XSRF-"), QStringLiteral("RM-C3"),
                                  QStringLiteral("YW5uOlN1cDNy"), QStringLiteral("push-T9")}) {
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    }
    // What support needs is still there.
    for (const QString &kept : {QStringLiteral("os_username=ann"), QStringLiteral("/servicedesk/customer/user/login"),
                                QStringLiteral("status: 401"), QStringLiteral("\"loginSucceeded\":false"),
                                QStringLiteral("Host requires authentication"),
                                QStringLiteral("[WARNING ") + date() + QStringLiteral("] : kelvaron.test.capture restoring Cookie: ")}) {
        EXPECT_TRUE(text.contains(kept)) << kept.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("not an app category")));
    EXPECT_FALSE(text.contains(QStringLiteral("after capture")));
}

} // namespace
