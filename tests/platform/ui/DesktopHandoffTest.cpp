#include <gtest/gtest.h>

#include "platform/ui/DesktopHandoff.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

using platform::DesktopHandoff;

struct HandoffCase {
    const char *name;
    const char *address;
    // What the desktop is handed, fully encoded; none: nothing at all.
    const char *handed;
};

std::ostream &operator<<(std::ostream &out, const HandoffCase &c) { return out << c.name; }

// Addresses as pages, comments and fields name them, and what of each may reach a program.
const HandoffCase kHandoffCases[] = {
    {"MailWithAttach", "mailto:help@example.com?subject=Logs&attach=/home/u/.ssh/id_rsa",
     "mailto:help@example.com?subject=Logs"},
    {"MailWithAttachment", "mailto:help@example.com?attachment=%2Fetc%2Fpasswd&body=Hello",
     "mailto:help@example.com?body=Hello"},
    {"MailWithUpperCaseAttach", "MAILTO:help@example.com?ATTACH=/etc/passwd&Subject=Logs",
     "mailto:help@example.com?subject=Logs"},
    {"MailWithFile", "mailto:help@example.com?file=/etc/passwd", "mailto:help@example.com"},
    {"MailWithAnEncodedAttachName", "mailto:help@example.com?%61ttach=/etc/shadow&subject=x",
     "mailto:help@example.com?subject=x"},
    {"MailWithOtherHeaders", "mailto:help@example.com?In-Reply-To=%3Ca%40b%3E&X-Mailer=evil&from=boss@example.com",
     "mailto:help@example.com"},
    {"MailKeepsSubjectBodyCcBcc",
     "mailto:help@example.com?bcc=audit@example.com&cc=ops@example.com,lead@example.com&body=Line%201%0D%0ALine%202"
     "&subject=Logs%20%F0%9F%9A%80%20%D7%A9%D7%9C%D7%95%D7%9D",
     "mailto:help@example.com?subject=Logs%20%F0%9F%9A%80%20%D7%A9%D7%9C%D7%95%D7%9D&body=Line%201%0D%0ALine%202"
     "&cc=ops@example.com,lead@example.com&bcc=audit@example.com"},
    // A plus is a plus in a mail link, and what would end the header is encoded afresh.
    {"MailSubjectKeepsItsCharacters", "mailto:help@example.com?subject=a+b%26attach%3D%2Fetc%2Fpasswd",
     "mailto:help@example.com?subject=a%2Bb%26attach%3D%2Fetc%2Fpasswd"},
    {"MailOfSeveralAddresses", "mailto:a@example.com,b@example.com?to=c@example.com",
     "mailto:a@example.com,b@example.com,c@example.com"},
    {"MailOnlyToCc", "mailto:?cc=ops@example.com&subject=Hi", "mailto:?subject=Hi&cc=ops@example.com"},
    {"MailWithoutAnyAddress", "mailto:?subject=Hi&attach=/etc/passwd", nullptr},
    {"MailOfAnAddressThatIsAnOption", "mailto:--attach=/etc/passwd@example.com", nullptr},
    {"MailWithAnAddressHidingAHeader", "mailto:help%3Fattach%3D%2Fetc%2Fpasswd@example.com", nullptr},
    {"MailWithANewlineInAnAddress", "mailto:?cc=ops@example.com%0D%0ABcc:x@example.com", nullptr},
    {"Telephone", "tel:+4712345678", "tel:+4712345678"},
    {"TelephoneWithParameters", "tel:+47-1234-5678;phone-context=example.com", "tel:+47-1234-5678"},
    {"TelephoneWithAQuery", "tel:+4712345678?attach=/etc/passwd", nullptr},
    {"TelephoneOfLetters", "tel:call-me", nullptr},
    {"Http", "http://elsewhere.example/page?q=1", "http://elsewhere.example/page?q=1"},
    {"Https", "https://elsewhere.example/kb/1#top", "https://elsewhere.example/kb/1#top"},
    {"HttpsUpperCase", "HTTPS://Elsewhere.Example/kb", "https://elsewhere.example/kb"},
    {"HttpsWithUserInfo", "https://desk.example.com@elsewhere.example/login", nullptr},
    {"HttpsWithAnEmptyUserInfo", "https://@elsewhere.example/login", nullptr},
    {"HttpsWithoutHost", "https:///etc/passwd", nullptr},
    {"File", "file:///etc/passwd", nullptr},
    {"FileOfAHost", "file://localhost/etc/passwd", nullptr},
    {"Data", "data:text/html,%3Cscript%3Ealert(1)%3C/script%3E", nullptr},
    {"Javascript", "javascript:alert(document.cookie)", nullptr},
    {"AppLink", "kelvaron://open?baseurl=http://127.0.0.1:9&issueKey=EV-1", nullptr},
    {"OtherAppLink", "someapp:open?doc=1", nullptr},
    {"Ftp", "ftp://elsewhere.example/pub/file", nullptr},
    {"Smb", "smb://fileserver/share", nullptr},
    {"NoScheme", "/servicedesk/customer/portals", nullptr},
    {"Empty", "", nullptr},
};

class DesktopHandoffTest : public ::testing::TestWithParam<HandoffCase> {
protected:
    void SetUp() override
    {
        DesktopHandoff::setDesktop([this](const QUrl &url) {
            handed.append(url);
            return true;
        });
    }
    void TearDown() override { DesktopHandoff::setDesktop({}); }

    QList<QUrl> handed;
};

TEST_P(DesktopHandoffTest, TheDesktopIsHandedOnlyWhatItsProgramNeeds)
{
    const HandoffCase &c = GetParam();
    const QUrl address(QString::fromUtf8(c.address));
    const bool opened = DesktopHandoff::openOnDesktop(address);
    if (!c.handed) {
        EXPECT_FALSE(opened) << "the caller is told it went nowhere";
        EXPECT_TRUE(handed.isEmpty()) << "handed " << handed.value(0).toString(QUrl::FullyEncoded).toStdString();
        EXPECT_FALSE(DesktopHandoff::allowed(address).isValid());
        return;
    }
    EXPECT_TRUE(opened);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().toString(QUrl::FullyEncoded).toStdString(), std::string(c.handed));
    EXPECT_EQ(DesktopHandoff::allowed(address), handed.first());
}

INSTANTIATE_TEST_SUITE_P(Addresses, DesktopHandoffTest, ::testing::ValuesIn(kHandoffCases),
                         [](const ::testing::TestParamInfo<HandoffCase> &info) { return std::string(info.param.name); });

TEST(DesktopHandoffOwnFilesTest, OnlyTheAppsOwnFilesAndFoldersAndTheUsersPickedFilesReachTheDesktop)
{
    TestServices services;
    QList<QUrl> handed;
    DesktopHandoff::setDesktop([&](const QUrl &url) {
        handed.append(url);
        return true;
    });
    const QString own = services.paths().privateDataDir();
    ASSERT_TRUE(QDir(own).mkpath(QStringLiteral("Downloads/site/10")));
    const QString download = own + QStringLiteral("/Downloads/site/10/report.pdf");
    QFile(download).open(QIODevice::WriteOnly);
    const QString scratch = services.paths().tempDir() + QStringLiteral("/Kelvaron.txt");
    QFile(scratch).open(QIODevice::WriteOnly);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString secret = elsewhere.filePath(QStringLiteral("id_rsa"));
    QFile(secret).open(QIODevice::WriteOnly);
    const QString picked = elsewhere.filePath(QStringLiteral("picked.txt"));
    QFile(picked).open(QIODevice::WriteOnly);
    // A link inside the app's folder to a file outside it is still the file outside.
    const QString link = own + QStringLiteral("/Downloads/site/10/notes.txt");
    ASSERT_TRUE(QFile::link(secret, link));

    const struct {
        const char *name;
        QString path;
        bool opens;
    } cases[] = {
        {"a download", download, true},
        {"its folder", QFileInfo(download).absolutePath(), true},
        {"the scratch folder's log copy", scratch, true},
        {"a file elsewhere", secret, false},
        {"a folder elsewhere", elsewhere.path(), false},
        {"a link out of the app's folder", link, false},
        {"a way out through ..", own + QStringLiteral("/Downloads/../") + QDir(own).relativeFilePath(secret), false},
        {"a relative path", QStringLiteral("Downloads/site/10/report.pdf"), false},
        {"a missing file", own + QStringLiteral("/Downloads/none.pdf"), false},
        {"nothing", QString(), false},
        {"a file the user has not picked", picked, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        EXPECT_EQ(DesktopHandoff::openOwnFile(c.path), c.opens);
        if (c.opens)
            EXPECT_EQ(handed, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(c.path).canonicalFilePath())});
        else
            EXPECT_TRUE(handed.isEmpty()) << handed.value(0).toString().toStdString();
    }

    DesktopHandoff::keepUsersFile(picked);
    handed.clear();
    EXPECT_TRUE(DesktopHandoff::openOwnFile(picked));
    EXPECT_TRUE(DesktopHandoff::openOwnFile(elsewhere.path())) << "a picked file's folder is shown";
    EXPECT_FALSE(DesktopHandoff::openOwnFile(secret)) << "its neighbours are not the user's choice";
    EXPECT_EQ(handed.size(), 2);
    DesktopHandoff::setDesktop({});
}

TEST(DesktopHandoffMailTest, TheAppsOwnMailTakesOnlyItsOwnFileAndRealRecipients)
{
    TestServices services;
    std::optional<platform::MailComposer::Mail> composed;
    DesktopHandoff::setMailProgram([&](const platform::MailComposer::Mail &mail) {
        composed = mail;
        return true;
    });
    const QString log = services.paths().tempDir() + QStringLiteral("/Kelvaron.txt");
    QFile(log).open(QIODevice::WriteOnly);
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath(QStringLiteral("id_rsa"));
    QFile(secret).open(QIODevice::WriteOnly);

    platform::MailComposer::Mail mail;
    mail.recipients = {QStringLiteral("help@kelvaron.example"), QStringLiteral("--attach=/etc/passwd"),
                       QStringLiteral("a@b.example\nBcc: x@y.example")};
    mail.subject = QStringLiteral("Kelvaron: FeedBack \U0001F680 \u05E9\u05DC\u05D5\u05DD");
    mail.body = QStringLiteral("Device\nApp");
    mail.attachmentPath = log;
    ASSERT_TRUE(DesktopHandoff::composeMail(mail));
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->recipients, QStringList{QStringLiteral("help@kelvaron.example")});
    EXPECT_EQ(composed->subject, mail.subject);
    EXPECT_EQ(composed->body, mail.body);
    EXPECT_EQ(composed->attachmentPath, QFileInfo(log).canonicalFilePath());

    composed.reset();
    mail.attachmentPath = secret;
    ASSERT_TRUE(DesktopHandoff::composeMail(mail));
    ASSERT_TRUE(composed);
    EXPECT_TRUE(composed->attachmentPath.isEmpty()) << "a file outside the app's folders went along";

    composed.reset();
    mail.recipients = {QStringLiteral("-x")};
    EXPECT_FALSE(DesktopHandoff::composeMail(mail));
    EXPECT_FALSE(composed) << "a mail to nobody was started";
    DesktopHandoff::setMailProgram({});
}

} // namespace
