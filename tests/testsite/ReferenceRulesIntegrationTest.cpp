#include "session/RestSiteTest.h"

#include "ReferenceRules.h"
#include "attachments/AttachmentField.h"
#include "attachments/RequestCommentApi.h"
#include "attachments/UploadAttachmentsApi.h"
#include "details/DetailApi.h"
#include "form/screen/CreateFieldsApi.h"
#include "portals/KbRestApi.h"
#include "portals/MyselfApi.h"
#include "portals/Portals.h"
#include "session/LoginApi.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::RecordedRequest;
using testsite::ReferenceRule;
using testsite::ReferenceRules;
using RawJson = nlohmann::ordered_json;

// A request as it goes over the wire, to be sent again with a part left out.
struct RawRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    static RawRequest of(const RecordedRequest &recorded)
    {
        RawRequest raw{recorded.method, recorded.target, {}, recorded.body};
        for (const auto &[name, value] : recorded.headers) {
            // The sender states these of the body and connection it sends.
            const std::string lower = QString::fromStdString(name).toLower().toStdString();
            if (lower != "host" && lower != "content-length" && lower != "connection")
                raw.headers.emplace_back(name, value);
        }
        return raw;
    }

    void setHeader(const std::string &name, const std::string &value)
    {
        dropHeader(name);
        headers.emplace_back(name, value);
    }

    void dropHeader(const std::string &name)
    {
        const QString wanted = QString::fromStdString(name);
        std::erase_if(headers, [&](const auto &header) {
            return QString::fromStdString(header.first).compare(wanted, Qt::CaseInsensitive) == 0;
        });
    }
};

// The reference's status for each kind of part a request lacks.
constexpr int kMissingQueryStatus = 400;
constexpr int kMissingBodyKeyStatus = 400;
constexpr int kMissingFilePartStatus = 400;
constexpr int kWrongMediaTypeStatus = 415;
constexpr int kMissingTokenHeaderStatus = 403;
constexpr int kNotAnAdministratorStatus = 403;
constexpr int kNotSignedInStatus = 401;
constexpr int kNoSuchResourceStatus = 404;

struct LeftOut {
    std::string part;
    int status;
    bool errorBody;  // answered with the reference's error shape
    RawRequest request;
};

// The target with each segment the rule asks a number of given as a word.
std::string referenceTestNumbersAsWords(const std::string &rulePath, const std::string &target)
{
    const QStringList pattern = QString::fromStdString(rulePath).split(u'/');
    const qsizetype question = QString::fromStdString(target).indexOf(u'?');
    const QString path = QString::fromStdString(target).left(question);
    QStringList segments = path.split(u'/');
    for (qsizetype i = 0; i < pattern.size() && i < segments.size(); ++i) {
        if (pattern[i].endsWith(QStringLiteral(":int}")))
            segments[i] = QStringLiteral("one");
    }
    return (segments.join(u'/') + (question < 0 ? QString() : QString::fromStdString(target).mid(question))).toStdString();
}

std::string referenceTestWithoutQuery(const std::string &target, const std::string &name)
{
    const size_t question = target.find('?');
    if (question == std::string::npos)
        return target;
    std::string kept;
    const std::string query = target.substr(question + 1);
    size_t start = 0;
    while (start <= query.size()) {
        const size_t amp = std::min(query.find('&', start), query.size());
        const std::string field = query.substr(start, amp - start);
        if (field.substr(0, field.find('=')) != name)
            kept += (kept.empty() ? "" : "&") + field;
        start = amp + 1;
    }
    return target.substr(0, question) + (kept.empty() ? "" : "?" + kept);
}

// Every part the rule asks for, each left out of the real request on its own.
std::vector<LeftOut> partsLeftOut(const ReferenceRule &rule, const RawRequest &real, const std::string &customerCookie)
{
    std::vector<LeftOut> out;
    for (const std::string &name : rule.query) {
        RawRequest request = real;
        request.target = referenceTestWithoutQuery(real.target, name);
        out.push_back({"query parameter " + name, kMissingQueryStatus, true, request});
    }
    for (const auto &[name, value] : rule.headers) {
        RawRequest request = real;
        request.dropHeader(name);
        out.push_back({"header " + name, kMissingTokenHeaderStatus, false, request});
        request.setHeader(name, "nocheck");
        out.push_back({"header " + name + " of another value", kMissingTokenHeaderStatus, false, request});
    }
    if (!rule.contentType.empty()) {
        RawRequest request = real;
        request.setHeader("Content-Type", "text/plain");
        out.push_back({"content type", kWrongMediaTypeStatus, false, request});
    }
    for (const ReferenceRule::BodyKey &key : rule.body) {
        if (!key.required)
            continue;
        RawJson body = RawJson::parse(real.body);
        body.erase(key.name);
        RawRequest request = real;
        request.body = body.dump();
        out.push_back({"body key " + key.name, kMissingBodyKeyStatus, true, request});
        RawRequest mistyped = real;
        body[key.name] = RawJson::array({1});
        mistyped.body = body.dump();
        out.push_back({"body key " + key.name + " of another type", kMissingBodyKeyStatus, true, mistyped});
    }
    if (!rule.filePart.empty()) {
        RawRequest request = real;
        const std::string named = "name=\"" + rule.filePart + "\"";
        const size_t at = request.body.find(named);
        if (at != std::string::npos)
            request.body.replace(at, named.size(), "name=\"upload\"");
        out.push_back({"multipart part " + rule.filePart, kMissingFilePartStatus, true, request});
    }
    if (rule.access == ReferenceRule::Access::Administrators) {
        RawRequest request = real;
        request.setHeader("Cookie", customerCookie);
        out.push_back({"administrator's session", kNotAnAdministratorStatus, true, request});
        request.dropHeader("Cookie");
        out.push_back({"session", kNotSignedInStatus, false, request});
    }
    if (rule.path.find(":int}") != std::string::npos) {
        RawRequest request = real;
        request.target = referenceTestNumbersAsWords(rule.path, real.target);
        out.push_back({"number in the path", kNoSuchResourceStatus, false, request});
    }
    return out;
}

class ReferenceRulesIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        for (testsite::FakeSite *each : {&site, &cloudSite()}) {
            each->addUser("admin", "admin");
            each->addAdministrator("admin");
        }
    }

    // Sends the request to the site as it stands; the answer's status and body.
    static std::pair<int, std::string> send(testsite::FakeSite &to, const RawRequest &raw)
    {
        httplib::Client client("127.0.0.1", to.port());
        httplib::Request request;
        request.method = raw.method;
        request.path = raw.target;
        request.body = raw.body;
        for (const auto &[name, value] : raw.headers)
            request.headers.emplace(name, value);
        const httplib::Result result = client.send(request);
        if (!result)
            return {-1, {}};
        return {result->status, result->body};
    }

    // The reference's error shapes: the service-desk interface names one message and its
    // translation key, the platform's a list of messages.
    static bool hasErrorShape(const std::string &path, const std::string &body)
    {
        const RawJson json = RawJson::parse(body, nullptr, false);
        if (!json.is_object())
            return false;
        if (path.rfind("/rest/servicedeskapi/", 0) == 0)
            return json.value("errorMessage", RawJson()).is_string() && json.value("i18nErrorMessage", RawJson()).is_object();
        return json.value("errorMessages", RawJson()).is_array();
    }

    void TearDown() override
    {
        portals.reset();
        field.reset();
        RestSiteTest::TearDown();
    }

    RestPromise uploadOneFile()
    {
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        field = std::make_unique<AttachmentField>(settings);
        CreateAttachmentObject item;
        item.objectType = QStringLiteral("image");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        item.objectAny = QVariant(image);
        field->collectionViewContentArray.append(item);
        return UploadAttachmentsApi().uploadTemporaryFile(field.get(), 0, QStringLiteral("1"), SentRequest());
    }

    std::unique_ptr<AttachmentField> field;
    std::unique_ptr<Portals> portals;
};

TEST_F(ReferenceRulesIntegrationTest, TheAppsCallsKeepTheReferenceAndEachPartLeftOutIsRefusedWithItsStatus)
{
    struct Case {
        const char *call;
        std::string method;
        std::string rulePath;
        bool cloud;
        // The app's call through its REST client.
        std::function<RestPromise(QObject *)> real;
        // A call the app no longer makes, as the reference documents it.
        std::optional<RawRequest> documented = std::nullopt;
    };
    const std::string sd = "/rest/servicedeskapi";
    const QString key = QStringLiteral("DESK-1");
    const std::vector<Case> cases = {
        {"the site's description", "GET", sd + "/info", false,
         [this](QObject *c) { return LoginApi().validateSite(c, serverUrl()); }},
        {"the service desks", "GET", sd + "/servicedesk", false,
         [this](QObject *) {
             portals = std::make_unique<Portals>();
             return portals->getServiceDesks();
         }},
        {"a request type's fields", "GET", sd + "/servicedesk/{serviceDeskId}/requesttype/{requestTypeId:int}/field", false,
         [](QObject *c) { return CreateFieldsApi().getCreateScreenFields(c, QStringLiteral("1"), QStringLiteral("10"), SentRequest()); }},
        {"raising a request", "POST", sd + "/request", false,
         [](QObject *c) {
             // As the form sends it: the desk and type, then the fields' values.
             const Json body = Json::object()
                                   .set("serviceDeskId", Json(QStringLiteral("1")))
                                   .set("requestTypeId", Json(QStringLiteral("10")))
                                   .set("requestFieldValues", Json::object().set("summary", Json(QStringLiteral("Hello"))));
             return CreateFieldsApi().createIssueThroughRest(c, body, SentRequest());
         }},
        {"a request", "GET", sd + "/request/{issueIdOrKey}", false,
         [key](QObject *c) { return DetailApi().getRequest(c, key); }},
        {"its approvals", "GET", sd + "/request/{issueIdOrKey}/approval", false,
         [key](QObject *c) { return DetailApi().getApprovals(c, key); }},
        {"an approval's decision", "POST", sd + "/request/{issueIdOrKey}/approval/{approvalId:int}", false,
         [key](QObject *c) { return DetailApi().answerApproval(c, key, QStringLiteral("7"), QStringLiteral("approve")); }},
        {"its transitions", "GET", sd + "/request/{issueIdOrKey}/transition", false,
         [key](QObject *c) { return DetailApi().getTransitions(c, key); }},
        {"a transition", "POST", sd + "/request/{issueIdOrKey}/transition", false,
         [key](QObject *c) { return DetailApi().performTransition(c, key, QStringLiteral("11"), QStringLiteral("Done")); }},
        {"its attachments", "GET", sd + "/request/{issueIdOrKey}/attachment", false,
         [key](QObject *c) { return DetailApi().getRequestAttachments(c, key); }},
        {"files attached with a comment", "POST", sd + "/request/{issueIdOrKey}/attachment", false,
         [key](QObject *c) {
             return UploadAttachmentsApi().attachTemporaryFiles(c, QStringList{QStringLiteral("t1")}, key, QStringLiteral("See"));
         }},
        {"a comment", "POST", sd + "/request/{issueIdOrKey}/comment", false,
         [key](QObject *c) { return RequestCommentApi().postComment(c, key, QStringLiteral("Hello there")); }},
        {"a temporary file", "POST", sd + "/servicedesk/{serviceDeskId}/attachTemporaryFile", false,
         [this](QObject *) { return uploadOneFile(); }},
        {"the articles", "GET", sd + "/knowledgebase/article", true,
         [](QObject *c) { return KbRestApi().getKBArticles(c, QStringLiteral("0"), QStringLiteral("vpn")); }},
        {"the site's version", "GET", "/rest/api/2/serverInfo", false,
         [this](QObject *c) { return LoginApi().getServerInfo(c, serverUrl()); }},
        {"the user's own roles, self-hosted", "GET", "/rest/api/2/myself", false,
         [](QObject *c) { return MyselfApi().getMyself(c); }},
        {"the user's own roles, cloud", "GET", "/rest/api/3/myself", true,
         [](QObject *c) { return MyselfApi().getMyself(c); }},
        {"every role of the site", "GET", "/rest/api/3/applicationrole", true, nullptr,
         RawRequest{"GET", "/rest/api/3/applicationrole", {}, ""}},
    };

    std::vector<const ReferenceRule *> walked;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        testsite::FakeSite &at = c.cloud ? cloudSite() : site;
        storeSite(c.cloud ? cloudUrl() : serverUrl());
        const std::string admin = std::string(testsite::FakeSite::kSessionCookie) + "=" + at.createSession("admin");
        const std::string customer = std::string(testsite::FakeSite::kSessionCookie) + "=" + at.createSession("demo");
        at.clearRequests();

        if (c.real) {
            const RestPromise answer = c.real(&context);
            ASSERT_TRUE(settled(answer));
        } else {
            RawRequest documented = *c.documented;
            documented.setHeader("Cookie", admin);
            send(at, documented);
        }
        std::optional<RecordedRequest> real;
        const ReferenceRule *rule = nullptr;
        for (const RecordedRequest &request : at.requests()) {
            const ReferenceRule *found = ReferenceRules::ruleFor(request);
            if (found && found->method == c.method && found->path == c.rulePath) {
                real = request;
                rule = found;
            }
        }
        ASSERT_TRUE(real) << "the call never reached the site";
        walked.push_back(rule);
        EXPECT_EQ(real->refusal, "") << real->method << ' ' << real->target;

        RawRequest sent = RawRequest::of(*real);
        sent.setHeader("Cookie", admin);
        for (const LeftOut &left : partsLeftOut(*rule, sent, customer)) {
            SCOPED_TRACE(left.part);
            at.clearRequests();
            const auto [status, body] = send(at, left.request);
            EXPECT_EQ(status, left.status) << body;
            if (left.errorBody) {
                EXPECT_TRUE(hasErrorShape(rule->path, body)) << body;
            }
            EXPECT_EQ(at.refusedRequests().size(), 1u) << left.request.method << ' ' << left.request.target;
        }
    }
    // Every call the rules describe is one of the app's, and walked here.
    for (const ReferenceRule &rule : ReferenceRules::all())
        EXPECT_NE(std::find(walked.begin(), walked.end(), &rule), walked.end()) << rule.method << ' ' << rule.path;
}

}  // namespace
