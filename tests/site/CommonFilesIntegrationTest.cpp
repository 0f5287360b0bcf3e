/*
 * Runs CommonFiles downloads against a local fake site and checks what ends up on disk, which
 * callback fires and how many requests the site received. SetUp routes attachment addresses to
 * replies that state a version and their own path, so a file's contents show which request it came
 * from. The tests start a download through download(), which waits for success or failure, and
 * then look at the Outcome. Together they pin down when a copy is reused, when an answer is
 * refused, and how file names and folders are formed.
 */
#include "support/SiteTest.h"

#include "platform/core/CookieJar.h"
#include "site/Bundle.h"
#include "site/CommonFiles.h"
#include "site/CoreDataStack.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QTest>

#include <atomic>

namespace {

using testsite::RecordedRequest;
using testsite::Reply;

// Holds what the downloads of a test share: the site's UserInfo, the version served and the
// context object passed with the callbacks.
class CommonFilesIntegrationTest : public SiteTest {
protected:
    void SetUp() override
    {
        // The base goes first because serverUrl() and the site's routes are used right after it.
        SiteTest::SetUp();
        // The stored site, as a signed-in session has it: only its origin gets the session.
        entityInfo = CoreDataStack().fetchOrCreate<UserInfo>();
        entityInfo->url = serverUrl();
        // Attachments answer with their own path, and a version that the test can change;
        // "missing" ones are not there.
        site.routePrefix("GET", "/secure/attachment/", [this](const RecordedRequest &request) {
            // The decoded path is compared, so the handler sees names as written in the tests,
            // with spaces rather than percent codes.
            if (request.decodedPath().find("missing") != std::string::npos)
                return Reply::html("<html><body>Not found</body></html>", 404);
            Reply reply;
            reply.contentType = "application/octet-stream";
            // For version 1 and attachment 20/report.pdf the body is "v1
            // /secure/attachment/20/report.pdf", which the tests compare with the saved file.
            reply.body = "v" + std::to_string(version.load()) + " " + request.decodedPath();
            // A name with "large" in it gets 262144 more bytes, so its contents are checked by
            // their beginning and not as a whole.
            if (request.decodedPath().find("large") != std::string::npos)
                reply.body += std::string(256 * 1024, 'x');
            return reply;
        });
    }
    void TearDown() override
    {
        // The data stack opened in SetUp is closed before the base takes down its part, the
        // reverse of the order in SetUp.
        CoreDataStack::closeAll();
        SiteTest::TearDown();
    }

    QUrl attachment(const QString &path) const { return QUrl(serverUrl() + QStringLiteral("/secure/attachment/") + path); }

    // What one download reported. Until one of file and failure is set, the download is still
    // running; progress keeps the fractions in the order they came.
    struct Outcome {
        std::optional<QUrl> file;
        std::optional<QString> failure;
        QList<double> progress;
        bool settled() const { return file || failure; }
    };
    // Starts a download and runs the event loop until it settles, for at most ten seconds. The
    // callbacks write into the local outcome, so the wait has to come before the return. The
    // CommonFiles object is a temporary that is gone before the wait begins, so a download must be
    // able to finish without it.
    Outcome download(const QUrl &remote, const QString &attachmentId = {})
    {
        Outcome outcome;
        CommonFiles(entityInfo).downloadFileIfNeeded(
            &context, remote, [&](double fraction) { outcome.progress.append(fraction); },
            [&](const QString &message) { outcome.failure = message; },
            [&](const QUrl &file) { outcome.file = file; }, attachmentId);
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.settled(); }, 10000));
        return outcome;
    }
    // Gives an empty text for a file that can't be opened as well as for an empty one, so callers
    // compare with expected contents.
    static QString contents(const QUrl &file)
    {
        QFile f(file.toLocalFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QStringList filesUnder(const QString &folder)
    {
        QStringList files;
        // Hidden files are listed too, so a leftover under a dotted name would also make the
        // "nothing kept" checks fail.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    std::shared_ptr<UserInfo> entityInfo;
    // Written by the test and read in the route handler; being atomic, it may be used from two
    // threads without a lock.
    std::atomic<int> version{1};
    QObject context;
};

TEST_F(CommonFilesIntegrationTest, AFileIsDownloadedOnceAndThenServedFromTheCopy)
{
    const QUrl remote = attachment(QStringLiteral("10/large report.pdf"));
    const Outcome first = download(remote);
    // A failed download prints its failure message here instead of going on to dereference an
    // empty file.
    ASSERT_TRUE(first.file.has_value()) << first.failure.value_or(QString()).toStdString();
    EXPECT_TRUE(contents(*first.file).startsWith(QStringLiteral("v1 /secure/attachment/10/large report.pdf")));
    EXPECT_EQ(first.file->fileName(), QStringLiteral("large report.pdf")) << "the copy keeps the file's own name";
    EXPECT_TRUE(first.file->toLocalFile().startsWith(CommonFiles::downloadsFolder() + u'/'));
    ASSERT_FALSE(first.progress.isEmpty());
    EXPECT_DOUBLE_EQ(first.progress.last(), 1.0);
    EXPECT_EQ(site.requestsTo("/secure/attachment/10/large report.pdf").size(), 1u);

    // From here the site would answer "v2", so contents that still begin with "v1" prove that the
    // old copy was used.
    version = 2;
    int completions = 0;
    CommonFiles(entityInfo).downloadFileIfNeeded(
        &context, remote, [](double) { ADD_FAILURE() << "no progress for a kept copy"; },
        [](const QString &) { ADD_FAILURE() << "no failure for a kept copy"; },
        [&](const QUrl &file) {
            ++completions;
            EXPECT_EQ(file, *first.file);
        });
    // Checked before the event loop runs again, so the completion has to be called from within
    // downloadFileIfNeeded() itself.
    EXPECT_EQ(completions, 1) << "a kept copy is handed over at once";
    // Gives the event loop time to send a request that was merely queued, which the count on the
    // next line would then reveal.
    QTest::qWait(50);
    EXPECT_EQ(site.requestsTo("/secure/attachment/10/large report.pdf").size(), 1u) << "and nothing is asked of the site";
    EXPECT_TRUE(contents(*first.file).startsWith(QStringLiteral("v1 ")));
}

TEST_F(CommonFilesIntegrationTest, AnErrorAnswerFailsAndLeavesNothingBehind)
{
    const Outcome outcome = download(attachment(QStringLiteral("11/missing.pdf")));
    EXPECT_FALSE(outcome.file.has_value());
    ASSERT_TRUE(outcome.failure.has_value());
    EXPECT_FALSE(outcome.failure->isEmpty());
    // The whole downloads folder is searched, not just the expected path, so an error page or
    // partial file under another name would be found as well.
    EXPECT_TRUE(filesUnder(CommonFiles::downloadsFolder()).isEmpty()) << filesUnder(CommonFiles::downloadsFolder()).join(u' ').toStdString();

    // Asked again, it is asked of the site again: a failure is never kept as a copy.
    const Outcome again = download(attachment(QStringLiteral("11/missing.pdf")));
    EXPECT_TRUE(again.failure.has_value());
    EXPECT_EQ(site.requestsTo("/secure/attachment/11/missing.pdf").size(), 2u);
}

// With the session ended on the server the site sends a file's asker on to its sign-in form,
// which answers 200: that page, or any page where a file was asked, is no copy of the file.
// It fails (as an ended session where it is one), nothing is kept, and once signed in again
// the file comes from the site.
TEST_F(CommonFilesIntegrationTest, APageAnsweredForAFileFailsAndKeepsNothing)
{
    // Both prefixes lie below the one SetUp already serves, and these more specific routes have to
    // win: the general one would answer with a plain file and the failures expected below would
    // not happen.
    site.signInPageWithoutSession("/secure/attachment/ended/");
    site.routePrefix("GET", "/secure/attachment/page/", [](const RecordedRequest &request) {
        Reply reply = Reply::html("<!DOCTYPE html><html><body>Log in</body></html>");
        // The header alone separates the two page cases: with it the page counts as an ended
        // session, without it as an answer of the wrong content type.
        if (request.decodedPath().find("seraph") != std::string::npos)
            reply.withHeader("X-Seraph-LoginReason", "AUTHENTICATED_FAILED");
        return reply;
    });
    struct Case {
        const char *path;
        const char *failure;  // the key of the failure shown; none when the file is kept
    };
    // The last case has the same kind of answer as the one before it, but its name ends in .html,
    // so a page is what was asked for and is kept.
    const Case cases[] = {
        {"ended/10/report.pdf", "unAuthorizedError"},
        {"page/seraph/11/report.pdf", "unAuthorizedError"},
        {"page/12/report.pdf", "httpErrorContentType"},
        {"page/13/saved.html", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QUrl remote = attachment(QString::fromLatin1(c.path));
        const Outcome outcome = download(remote);
        if (!c.failure) {
            ASSERT_TRUE(outcome.file.has_value()) << outcome.failure.value_or(QString()).toStdString();
            EXPECT_TRUE(contents(*outcome.file).contains(QStringLiteral("Log in"))) << "a page asked for is the file";
            // The one copy that is rightly kept is removed, so that the check after the loop
            // speaks for the failed downloads alone.
            QFile::remove(outcome.file->toLocalFile());
            continue;
        }
        EXPECT_FALSE(outcome.file.has_value());
        EXPECT_EQ(outcome.failure, Bundle::localizedString(QString::fromLatin1(c.failure)));
        // localPath() gives the place where a copy would lie without downloading it, so the
        // expected absence can be checked there.
        EXPECT_FALSE(QFileInfo::exists(CommonFiles(entityInfo).localPath(remote)));
    }
    EXPECT_TRUE(filesUnder(CommonFiles::downloadsFolder()).isEmpty())
        << filesUnder(CommonFiles::downloadsFolder()).join(u' ').toStdString();

    // A copy kept before answers were judged, the sign-in page under the file's name, is
    // asked again.
    const QUrl kept = attachment(QStringLiteral("14/old.pdf"));
    // The page is planted at the path the download will look at first; the folder has to be made
    // by hand, as nothing has been downloaded for this attachment yet.
    const QString keptPath = CommonFiles(entityInfo).localPath(kept);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keptPath).absolutePath()));
    QFile page(keptPath);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The line break before the doctype matters: the page must be recognised even when it doesn't
    // start at the first byte.
    page.write("\n<!DOCTYPE html>\n<html><body><form id=\"login-form\"></form></body></html>");
    page.close();
    const Outcome refreshed = download(kept);
    ASSERT_TRUE(refreshed.file.has_value()) << refreshed.failure.value_or(QString()).toStdString();
    EXPECT_EQ(contents(*refreshed.file), QStringLiteral("v1 /secure/attachment/14/old.pdf"));
    // One request shows that the planted page was not handed over as a kept copy.
    EXPECT_EQ(site.requestsTo("/secure/attachment/14/old.pdf").size(), 1u);

    // The cookie's domain and path must match the address of the local site, or it would not be
    // sent and the download would end at the sign-in form again.
    QNetworkCookie session(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(site.createSession("anna")));
    session.setDomain(QStringLiteral("127.0.0.1"));
    session.setPath(QStringLiteral("/"));
    services->http().cookieJar()->insertCookie(session);
    const Outcome signedIn = download(attachment(QStringLiteral("ended/10/report.pdf")));
    ASSERT_TRUE(signedIn.file.has_value()) << signedIn.failure.value_or(QString()).toStdString();
    EXPECT_EQ(contents(*signedIn.file), QStringLiteral("v1 /secure/attachment/ended/10/report.pdf"));
    // The first request was the refused one in the loop above, the second is the one made with the
    // session.
    EXPECT_EQ(site.requestsTo("/secure/attachment/ended/10/report.pdf").size(), 2u) << "asked of the site again";
}

TEST_F(CommonFilesIntegrationTest, NamesThatClimbOutStayInsideTheDownloadsFolder)
{
    const QString outside = QFileInfo(CommonFiles::downloadsFolder()).absolutePath();
    // The first name decodes to "../../../evil.txt", the second to a name with a backslash and a
    // null character. The slashes are percent-encoded so that they belong to the last path segment
    // until it is decoded.
    for (const QString &path : {QStringLiteral("12/..%2F..%2F..%2Fevil.txt"), QStringLiteral("14/a%5Cb%00c.txt")}) {
        SCOPED_TRACE(path.toStdString());
        const Outcome outcome = download(QUrl(serverUrl() + QStringLiteral("/secure/attachment/") + path, QUrl::StrictMode));
        ASSERT_TRUE(outcome.file.has_value()) << outcome.failure.value_or(QString()).toStdString();
        // Canonical paths have symbolic links and ".." resolved, so this compares real places. The
        // slash added to the folder keeps a sibling whose name merely begins the same from
        // matching.
        const QString canonical = QFileInfo(outcome.file->toLocalFile()).canonicalFilePath();
        EXPECT_TRUE(canonical.startsWith(QFileInfo(CommonFiles::downloadsFolder()).canonicalFilePath() + u'/'))
            << canonical.toStdString();
        EXPECT_FALSE(outcome.file->fileName().contains(u'/'));
        EXPECT_NE(outcome.file->fileName(), QStringLiteral(".."));
    }
    // Looks one and two levels above the downloads folder, where following some of the ".." steps
    // would have put the file.
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/evil.txt")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(outside).absolutePath() + QStringLiteral("/evil.txt")));

    struct Case {
        const char *address;
        const char *name;
    };
    // Worked names: "../x" becomes "_x", ".hidden" loses its dot, and ".." or an empty path leaves
    // no usable name and gives "download". Percent codes are read as UTF-8, and the query is not
    // part of the name.
    for (const Case &c : {Case{"http://h/a/..%2Fx", "_x"}, Case{"http://h/a/%2E%2E", "download"},
                          Case{"http://h/a/.hidden", "hidden"}, Case{"http://h/", "download"},
                          Case{"http://h/a/r%C3%A9sum%C3%A9.pdf?x=1", "r\u00e9sum\u00e9.pdf"}})
        EXPECT_EQ(CommonFiles::safeFileName(QUrl(QString::fromLatin1(c.address))), QString::fromUtf8(c.name))
            << c.address;
    const QString longName = CommonFiles::safeFileName(QUrl(QStringLiteral("http://h/") + QString(300, u'n') + QStringLiteral(".pdf")));
    // The limit counts UTF-8 bytes, not characters. Here a name of 304 bytes has to be cut to 160
    // or less, and the cut must fall before the extension.
    EXPECT_LE(longName.toUtf8().size(), 160);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".pdf")));
}

TEST_F(CommonFilesIntegrationTest, TwoAttachmentsOfTheSameNameAreBothKept)
{
    const Outcome first = download(attachment(QStringLiteral("20/report.pdf")));
    const Outcome second = download(attachment(QStringLiteral("21/report.pdf")));
    ASSERT_TRUE(first.file && second.file);
    // The full paths differ while the file names are equal, so the distinction lies in the folder
    // and the user still sees the original name.
    EXPECT_NE(*first.file, *second.file);
    EXPECT_EQ(first.file->fileName(), second.file->fileName());
    EXPECT_EQ(contents(*first.file), QStringLiteral("v1 /secure/attachment/20/report.pdf"));
    EXPECT_EQ(contents(*second.file), QStringLiteral("v1 /secure/attachment/21/report.pdf"));

    // By attachment id the copy follows the attachment, not its address.
    const Outcome byId = download(attachment(QStringLiteral("30/notes.txt")), QStringLiteral("30"));
    ASSERT_TRUE(byId.file.has_value());
    // The address is new but the id is again 30, so the first copy is returned and the new address
    // is never requested.
    const Outcome moved = download(attachment(QStringLiteral("moved/30/notes.txt")), QStringLiteral("30"));
    ASSERT_TRUE(moved.file.has_value());
    EXPECT_EQ(*moved.file, *byId.file);
    EXPECT_TRUE(site.requestsTo("/secure/attachment/moved/30/notes.txt").empty());
}

TEST_F(CommonFilesIntegrationTest, EachSiteHasItsOwnCopiesAndClearingRemovesThemAll)
{
    const Outcome server = download(attachment(QStringLiteral("40/a.txt")));
    auto other = std::make_shared<UserInfo>();
    // Same host and port, with a context path added: that alone must be enough to count as another
    // site.
    other->url = serverUrl() + QStringLiteral("/jira");
    const QString otherCopy = CommonFiles(other).localPath(attachment(QStringLiteral("40/a.txt")));
    ASSERT_TRUE(server.file.has_value());
    EXPECT_NE(server.file->toLocalFile(), otherCopy);
    // Going up twice leads from the file to its own folder and then to the folder above it, which
    // is the level that separates the sites.
    EXPECT_NE(QFileInfo(QFileInfo(server.file->toLocalFile()).absolutePath()).absolutePath(),
              QFileInfo(QFileInfo(otherCopy).absolutePath()).absolutePath())
        << "one folder per site";

    // Called without a UserInfo, so the clearing is not bound to one site.
    EXPECT_TRUE(CommonFiles::clearDownloads());
    EXPECT_FALSE(QFileInfo::exists(server.file->toLocalFile()));
    const Outcome again = download(attachment(QStringLiteral("40/a.txt")));
    EXPECT_TRUE(again.file.has_value());
    // One request before the clearing and one after it; without the second, the file would have
    // come from a copy that should be gone.
    EXPECT_EQ(site.requestsTo("/secure/attachment/40/a.txt").size(), 2u);
}

TEST_F(CommonFilesIntegrationTest, WhatIsNoWebAddressFailsWithoutARequest)
{
    // An empty address and a file address are both reported through the failure callback, so a
    // caller waiting for an answer still gets one.
    for (const QUrl &remote : {QUrl(), QUrl(QStringLiteral("file:///etc/passwd"))}) {
        const Outcome outcome = download(remote);
        EXPECT_TRUE(outcome.failure.has_value());
        EXPECT_FALSE(outcome.file.has_value());
    }
    EXPECT_TRUE(site.requests().empty());
}

} // namespace
