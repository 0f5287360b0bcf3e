#include "session/RestSiteTest.h"

#include "AttachmentUploadRoutes.h"
#include "RequestRoutes.h"
#include "attachments/AttachmentField.h"
#include "attachments/RequestCommentApi.h"
#include "attachments/UploadAttachmentsApi.h"
#include "details/DetailApi.h"
#include "portals/MyselfApi.h"
#include "site/Bundle.h"
#include "site/CookieStore.h"

#include <QFile>
#include <QNetworkCookie>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::RecordedRequest;
using testsite::Reply;

// The calls the site's public reference describes and the app once made otherwise, each
// walked through the ways a site answers: the site must receive the documented request, and
// the caller gets either the site's whole answer or a failure that says what went wrong,
// never a part of a list taken for all of it.
class DocumentedCallsIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        Bundle::setLanguage(QStringLiteral("en"));
        // The user's own record is a signed-in user's.
        const std::string session = site.createSession("agent");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cookie});
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        field = std::make_unique<AttachmentField>(settings);
    }

    void TearDown() override
    {
        field.reset();
        RestSiteTest::TearDown();
    }

public:
    // A fresh document item to upload, the field's only one.
    void freshDocument()
    {
        const QString path = files.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes");
        file.close();
        field->collectionViewContentArray.clear();
        CreateAttachmentObject item;
        item.objectType = QStringLiteral("document");
        item.objectAny = QVariant(QUrl::fromLocalFile(path));
        field->collectionViewContentArray.append(item);
    }

    static nlohmann::json bodyOf(const RecordedRequest &request)
    {
        return nlohmann::json::parse(request.body, nullptr, false);
    }

    QTemporaryDir files;
    std::unique_ptr<AttachmentField> field;
};

struct DocumentedCall {
    const char *name;
    std::string method;
    std::string path;  // decoded, without the query
    // Rows of the site's whole list, for the calls that read one page by page; 0 otherwise.
    int rows;
    std::function<RestPromise(DocumentedCallsIntegrationTest &, QObject *)> send;
    // The request as the reference describes it (the first one, for a list).
    std::function<void(const RecordedRequest &)> documented;
    // The site's whole answer as the caller got it.
    std::function<void(const Json &)> whole;
};

struct SiteAnswer {
    const char *what;
    std::optional<Reply> reply;  // the site's own answer when none
    // The answer comes on a later page, after a first page that is not the last.
    bool onLaterPage;
    std::optional<int> status;  // the failure's status where the site gave one that says no
    // A connection that drops before any answer may be sent again by the network layer: the
    // caller then has the second answer, the site's whole one.
    bool mayGoAgain = false;
};

TEST_F(DocumentedCallsIntegrationTest, EachCallSendsTheDocumentedRequestAndGivesTheWholeAnswerOrAClearFailure)
{
    const auto listRequest = [](const char *expectedHeader, const char *value) {
        return [expectedHeader, value](const RecordedRequest &request) {
            if (expectedHeader)
                EXPECT_EQ(request.header(expectedHeader), value);
        };
    };
    const auto allRows = [](int rows) {
        return [rows](const Json &answer) {
            EXPECT_EQ(answer["values"].size(), rows);
            EXPECT_TRUE(answer["isLastPage"].boolValue());
        };
    };
    const std::vector<DocumentedCall> calls = {
        {"comment", "POST", "/rest/servicedeskapi/request/DESK-1/comment", 0,
         [](DocumentedCallsIntegrationTest &, QObject *c) {
             return RequestCommentApi().postComment(c, QStringLiteral("DESK-1"), QStringLiteral("Printer is back"));
         },
         [](const RecordedRequest &request) {
             EXPECT_EQ(request.method, "POST");
             EXPECT_EQ(bodyOf(request), nlohmann::json::parse(R"({"body":"Printer is back","public":true})"));
             EXPECT_EQ(request.header("Content-Type").rfind("application/json", 0), 0u);
         },
         [](const Json &answer) { EXPECT_EQ(answer["body"].stringValue(), QStringLiteral("Printer is back")); }},
        {"temporary file", "POST", "/rest/servicedeskapi/servicedesk/1/attachTemporaryFile", 0,
         [](DocumentedCallsIntegrationTest &t, QObject *) {
             t.freshDocument();
             return UploadAttachmentsApi().uploadTemporaryFile(t.field.get(), 0, QStringLiteral("1"));
         },
         [](const RecordedRequest &request) {
             EXPECT_EQ(request.method, "POST");
             EXPECT_EQ(request.header("X-Atlassian-Token"), "no-check");
             const auto parts = testsite::AttachmentUploadRoutes::partsOf(request);
             ASSERT_EQ(parts.size(), 1u);
             EXPECT_EQ(parts[0].name, "file");
         },
         [](const Json &answer) {
             EXPECT_FALSE(answer["temporaryAttachments"][0]["temporaryAttachmentId"].stringValue().isEmpty());
         }},
        {"the user's own roles", "GET", "/rest/api/2/myself", 0,
         [](DocumentedCallsIntegrationTest &, QObject *c) { return MyselfApi().getMyself(c); },
         [](const RecordedRequest &request) {
             EXPECT_EQ(request.method, "GET");
             EXPECT_EQ(request.target, "/rest/api/2/myself?expand=applicationRoles");
         },
         [](const Json &answer) { EXPECT_EQ(MyselfApi::isAgent(answer), true); }},
        {"approvals", "GET", "/rest/servicedeskapi/request/DESK-1/approval", 2,
         [](DocumentedCallsIntegrationTest &, QObject *c) { return DetailApi().getApprovals(c, QStringLiteral("DESK-1")); },
         listRequest("X-ExperimentalApi", "opt-in"), allRows(2)},
        {"attachments", "GET", "/rest/servicedeskapi/request/DESK-1/attachment", 2,
         [](DocumentedCallsIntegrationTest &, QObject *c) {
             return DetailApi().getRequestAttachments(c, QStringLiteral("DESK-1"));
         },
         listRequest(nullptr, nullptr), allRows(2)},
        {"transitions", "GET", "/rest/servicedeskapi/request/DESK-1/transition", 2,
         [](DocumentedCallsIntegrationTest &, QObject *c) { return DetailApi().getTransitions(c, QStringLiteral("DESK-1")); },
         listRequest("X-ExperimentalApi", "opt-in"), allRows(2)},
    };
    Reply cut = Reply::json(R"({"values":[{"id":"1"}],"isLastPage":true,"temporaryAttachments":[]})");
    cut.cutBody = true;
    Reply drop;
    drop.drop = true;
    // Another origin that answers as the site would: nothing of a call with the session may
    // follow it there, nor may its answer be taken for the site's.
    testsite::FakeSite other;
    ASSERT_GT(other.start(0), 0);
    for (const char *method : {"GET", "POST"})
        other.route(method, "/elsewhere", [](const RecordedRequest &) {
            return Reply::json(R"({"values":[{"id":"1"}],"isLastPage":true,"body":"Printer is back"})");
        });
    Reply elsewhere = Reply::empty(307);
    elsewhere.withHeader("Location", other.url() + "/elsewhere");
    const std::vector<SiteAnswer> answers = {
        {"success", std::nullopt, false, std::nullopt},
        {"a later page", std::nullopt, true, std::nullopt},
        {"an error status", Reply::json(R"({"errorMessage":"The site says no"})", 500), false, 500},
        {"an error status on a later page", Reply::json(R"({"errorMessage":"The site says no"})", 500), true, 500},
        {"HTML for JSON", Reply::html("<html><body>Sign in</body></html>"), false, std::nullopt},
        {"HTML for JSON on a later page", Reply::html("<html><body>Sign in</body></html>"), true, std::nullopt},
        {"a status line then no body", cut, false, std::nullopt},
        {"a status line then no body on a later page", cut, true, std::nullopt},
        {"a drop", drop, false, std::nullopt, true},
        {"a drop on a later page", drop, true, std::nullopt, true},
        {"a redirect elsewhere", elsewhere, false, std::nullopt},
        {"a redirect elsewhere on a later page", elsewhere, true, std::nullopt},
    };
    // The first page of a list that says more follows; the page the answer is then tried on.
    const Reply firstPage = Reply::json(R"({"size":1,"start":0,"limit":1,"isLastPage":false,"values":[{"id":"0"}]})");
    for (const DocumentedCall &call : calls) {
        for (const SiteAnswer &answer : answers) {
            if (answer.onLaterPage && call.rows == 0)
                continue;
            SCOPED_TRACE(std::string(call.name) + ", " + answer.what);
            site.clearScripts();
            site.clearRequests();
            testsite::RequestRoutes::setPageSize(site, answer.onLaterPage && !answer.reply ? 1 : 50);
            if (answer.reply) {
                if (answer.onLaterPage)
                    site.script("GET", call.path, firstPage, 1);
                site.script(call.method, call.path, *answer.reply, 1);
            }
            QObject context;
            const RestPromise sent = call.send(*this, &context);
            ASSERT_TRUE(settled(sent));
            const auto received = site.requestsTo(call.path);
            ASSERT_FALSE(received.empty()) << "the call reached the site";
            EXPECT_EQ(received[0].method, call.method);
            call.documented(received[0]);
            const bool sentAgain = answer.mayGoAgain && received.size() > (answer.onLaterPage ? 2u : 1u);
            const bool succeeds = !answer.reply || sentAgain;
            ASSERT_EQ(sent.isFulfilled(), succeeds) << "a failure is never taken for an answer";
            if (sentAgain) {
                call.whole(*sent.value());
                continue;
            }
            if (succeeds) {
                call.whole(*sent.value());
                if (answer.onLaterPage) {
                    ASSERT_EQ(received.size(), std::size_t(call.rows)) << "one request a page";
                    EXPECT_EQ(received[1].target, call.path + "?start=1");
                }
                continue;
            }
            EXPECT_TRUE(other.requestsTo("/elsewhere").empty()) << "nothing of the call went to another origin";
            const HttpErrorHandler &error = *sent.error();
            EXPECT_FALSE(error.httpErrorMassage.value_or(QString()).isEmpty()) << "the failure says what went wrong";
            if (answer.status == 500) {
                EXPECT_EQ(error.statusCode, 500);
                ASSERT_TRUE(error.json);
                EXPECT_TRUE(error.json->contains("The site says no")) << "the site's own words reach the user";
            }
            if (answer.onLaterPage)
                EXPECT_EQ(received.size(), 2u);
        }
    }
}

} // namespace
