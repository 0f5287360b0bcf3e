#include "ReferenceRules.h"

#include "UrlText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;
using Type = ReferenceRule::Type;
using Key = ReferenceRule::BodyKey;

const std::string kServiceDeskApi = "/rest/servicedeskapi";

std::vector<ReferenceRule> referenceRulesTable()
{
    const std::string sd = kServiceDeskApi;
    const std::string json = "application/json";
    std::vector<ReferenceRule> rules = {
        {"GET", sd + "/info"},
        {"GET", sd + "/servicedesk"},
        {"GET", sd + "/servicedesk/{serviceDeskId}/requesttype/{requestTypeId:int}/field"},
        // The request must name its desk and request type; the other keys are the type's own.
        {"POST", sd + "/request", {}, {}, json,
         {{"serviceDeskId", Type::String},
          {"requestTypeId", Type::String},
          {"requestFieldValues", Type::Object, false},
          {"raiseOnBehalfOf", Type::String, false},
          {"requestParticipants", Type::StringArray, false}}},
        {"GET", sd + "/request/{issueIdOrKey}"},
        {"GET", sd + "/request/{issueIdOrKey}/approval"},
        {"POST", sd + "/request/{issueIdOrKey}/approval/{approvalId:int}", {}, {}, json,
         {{"decision", Type::String, true, {"approve", "decline"}}}},
        {"GET", sd + "/request/{issueIdOrKey}/transition"},
        {"POST", sd + "/request/{issueIdOrKey}/transition", {}, {}, json,
         {{"id", Type::String}, {"additionalComment", Type::Object, false}, {"additionalComment.body", Type::String, false}}},
        {"GET", sd + "/request/{issueIdOrKey}/attachment"},
        // Files without their temporary ids, or without their visibility, are refused.
        {"POST", sd + "/request/{issueIdOrKey}/attachment", {}, {}, json,
         {{"temporaryAttachmentIds", Type::StringArray},
          {"public", Type::Boolean},
          {"additionalComment", Type::Object, false},
          {"additionalComment.body", Type::String, false}}},
        {"POST", sd + "/request/{issueIdOrKey}/comment", {}, {}, json, {{"body", Type::String}, {"public", Type::Boolean}}},
        // A multipart body is open to cross-site forgery: the site blocks it without the token header.
        {"POST", sd + "/servicedesk/{serviceDeskId}/attachTemporaryFile", {}, {{"X-Atlassian-Token", "no-check"}},
         "multipart/form-data", {}, "file"},
        {"GET", sd + "/knowledgebase/article", {"query"}},
    };
    // The platform's calls: the site's version and the user's own roles, self-hosted sites
    // having no third version; every role of the site is the administrators' to see.
    rules.push_back({"GET", "/rest/api/2/serverInfo"});
    rules.push_back({"GET", "/rest/api/2/myself"});
    rules.push_back({"GET", "/rest/api/3/myself"});
    rules.push_back({"GET", "/rest/api/3/applicationrole", {}, {}, "", {}, "", ReferenceRule::Access::Administrators});
    return rules;
}

std::vector<std::string> referenceRulesSplit(const std::string &path)
{
    std::vector<std::string> segments;
    size_t start = path.empty() || path[0] != '/' ? 0 : 1;
    while (true) {
        const size_t slash = path.find('/', start);
        segments.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return segments;
}

enum class ReferenceRulesFit { None, Fits, NotAnInteger };

ReferenceRulesFit referenceRulesFit(const ReferenceRule &rule, const RecordedRequest &request)
{
    if (rule.method != request.method)
        return ReferenceRulesFit::None;
    const std::vector<std::string> pattern = referenceRulesSplit(rule.path);
    std::vector<std::string> raw = referenceRulesSplit(request.path);
    if (raw.size() == pattern.size() + 1 && raw.back().empty())
        raw.pop_back();
    if (raw.size() != pattern.size())
        return ReferenceRulesFit::None;
    bool integers = true;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const std::string segment = UrlText::percentDecode(raw[i], false);
        const std::string &expected = pattern[i];
        if (expected.empty() || expected.front() != '{') {
            if (segment != expected)
                return ReferenceRulesFit::None;
            continue;
        }
        if (segment.empty())
            return ReferenceRulesFit::None;
        if (expected.size() > 5 && expected.compare(expected.size() - 5, 5, ":int}") == 0)
            integers = integers && std::all_of(segment.begin(), segment.end(), [](unsigned char c) { return std::isdigit(c); });
    }
    return integers ? ReferenceRulesFit::Fits : ReferenceRulesFit::NotAnInteger;
}

std::string referenceRulesLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string referenceRulesMediaType(const std::string &contentType)
{
    std::string type = contentType.substr(0, contentType.find(';'));
    const auto blank = [](unsigned char c) { return std::isspace(c); };
    type.erase(type.begin(), std::find_if_not(type.begin(), type.end(), blank));
    type.erase(std::find_if_not(type.rbegin(), type.rend(), blank).base(), type.end());
    return referenceRulesLower(type);
}

bool referenceRulesHasQuery(const RecordedRequest &request, const std::string &name)
{
    for (const auto &[key, value] : UrlText::formFields(request.query)) {
        if (key == name)
            return true;
    }
    return false;
}

bool referenceRulesIsType(const Json &value, Type type)
{
    switch (type) {
    case Type::String: return value.is_string();
    case Type::Boolean: return value.is_boolean();
    case Type::Object: return value.is_object();
    case Type::StringArray:
        return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json &item) { return item.is_string(); });
    }
    return false;
}

const char *referenceRulesTypeName(Type type)
{
    switch (type) {
    case Type::String: return "a string";
    case Type::Boolean: return "a boolean";
    case Type::Object: return "an object";
    case Type::StringArray: return "a list of strings";
    }
    return "";
}

// The service-desk interface answers with one message and its translation key; the platform's
// with a list of messages and the fields' own.
Reply referenceRulesError(const RecordedRequest &request, int status, const std::string &message, const std::string &key)
{
    if (request.decodedPath().compare(0, kServiceDeskApi.size(), kServiceDeskApi) == 0) {
        const Json body = {{"errorMessage", message},
                           {"i18nErrorMessage", {{"i18nKey", key}, {"parameters", Json::array()}}}};
        return Reply::json(body.dump(-1, ' ', false, Json::error_handler_t::replace), status);
    }
    const Json body = {{"errorMessages", Json::array({message})}, {"errors", Json::object()}};
    return Reply::json(body.dump(-1, ' ', false, Json::error_handler_t::replace), status);
}

std::optional<std::string> referenceRulesBodyFault(const ReferenceRule &rule, const Json &body)
{
    if (!body.is_object())
        return "the body is no JSON object";
    for (const Key &key : rule.body) {
        const Json *value = &body;
        const size_t dot = key.name.find('.');
        if (dot != std::string::npos) {
            const auto outer = body.find(key.name.substr(0, dot));
            // An inner key of an object that is not there is checked with its object.
            if (outer == body.end() || !outer->is_object())
                continue;
            value = &*outer;
        }
        const std::string name = dot == std::string::npos ? key.name : key.name.substr(dot + 1);
        const auto found = value->find(name);
        if (found == value->end() || found->is_null()) {
            if (key.required)
                return "\"" + key.name + "\" is missing";
            continue;
        }
        if (!referenceRulesIsType(*found, key.type))
            return "\"" + key.name + "\" is not " + referenceRulesTypeName(key.type);
        if (!key.allowed.empty() && std::find(key.allowed.begin(), key.allowed.end(), found->get<std::string>()) == key.allowed.end())
            return "\"" + key.name + "\" is none of the values it may take";
    }
    return std::nullopt;
}

bool referenceRulesHasPart(const std::string &body, const std::string &part)
{
    const std::string lower = referenceRulesLower(body);
    return lower.find("name=\"" + referenceRulesLower(part) + "\"") != std::string::npos;
}

}  // namespace

const std::vector<ReferenceRule> &ReferenceRules::all()
{
    static const std::vector<ReferenceRule> rules = referenceRulesTable();
    return rules;
}

const ReferenceRule *ReferenceRules::ruleFor(const RecordedRequest &request)
{
    for (const ReferenceRule &rule : all()) {
        if (referenceRulesFit(rule, request) != ReferenceRulesFit::None)
            return &rule;
    }
    return nullptr;
}

std::optional<ReferenceRules::Refusal> ReferenceRules::check(const RecordedRequest &request, const Asker &asker)
{
    const std::string path = request.decodedPath();
    if (!asker.cloud && path.compare(0, 12, "/rest/api/3/") == 0)
        return Refusal{"a self-hosted site has no /rest/api/3", unknownResource(request)};
    const ReferenceRule *rule = ruleFor(request);
    if (!rule)
        return std::nullopt;
    if (referenceRulesFit(*rule, request) == ReferenceRulesFit::NotAnInteger)
        return Refusal{"a path parameter is no number", unknownResource(request)};
    if (rule->access == ReferenceRule::Access::Administrators && !asker.signedIn)
        return Refusal{"nobody signed in", Reply::empty(401)};
    if (rule->access == ReferenceRule::Access::Administrators && !asker.administrator)
        return Refusal{"only administrators may ask",
                       referenceRulesError(request, 403, "You are not authorized to perform this operation.", "")};
    for (const auto &[name, value] : rule->headers) {
        if (request.header(name) != value) {
            Reply blocked = Reply::json("XSRF check failed", 403);
            blocked.contentType = "text/plain;charset=UTF-8";
            return Refusal{"the header " + name + " is not \"" + value + "\"", blocked};
        }
    }
    if (!rule->contentType.empty() && referenceRulesMediaType(request.header("Content-Type")) != rule->contentType)
        return Refusal{"the body is not " + rule->contentType, Reply::empty(415)};
    if (!rule->filePart.empty() && !referenceRulesHasPart(request.body, rule->filePart))
        return Refusal{"no part is named \"" + rule->filePart + "\"",
                       referenceRulesError(request, 400, "No attachments were found in the request.",
                                           "sd.attachment.temporary.none")};
    if (rule->contentType == "application/json") {
        const Json body = Json::parse(request.body, nullptr, false);
        const std::optional<std::string> fault = body.is_discarded() ? std::optional<std::string>("the body is no JSON")
                                                                     : referenceRulesBodyFault(*rule, body);
        if (fault)
            return Refusal{*fault, referenceRulesError(request, 400, "The request is not valid: " + *fault + ".",
                                                       "sd.request.body.invalid")};
    }
    for (const std::string &name : rule->query) {
        if (!referenceRulesHasQuery(request, name))
            return Refusal{"the query parameter \"" + name + "\" is missing",
                           referenceRulesError(request, 400, "The query parameter '" + name + "' is required.",
                                               "sd.request.query.missing")};
    }
    return std::nullopt;
}

Reply ReferenceRules::unknownResource(const RecordedRequest &request)
{
    const Json body = {{"message", "null for uri: http://" + request.header("Host") + request.target}, {"status-code", 404}};
    return Reply::json(body.dump(-1, ' ', false, Json::error_handler_t::replace), 404);
}

}  // namespace testsite
