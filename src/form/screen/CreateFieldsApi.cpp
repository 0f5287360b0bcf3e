/*
 * Builds and sends the create screen's HTTP calls. Each request method fills a RestCall with the
 * site address and a path, a JSON or form body where it posts, and its log entries, then attaches
 * the caller's SentRequest and returns the promise of RestApi::json. The two creation posts share
 * one time limit, and all three posts log failures with a copy of the parameters that lacks the
 * token. Only the Insight lookup may send two requests in turn.
 */
#include "form/screen/CreateFieldsApi.h"

#include "platform/core/Services.h"
#include "platform/core/UrlBuilder.h"
#include "site/RestCall.h"

#include <QStringList>

using platform::Json;
using platform::UrlBuilder;

namespace {

const QStringList kInsightServiceDeskPath = {QStringLiteral("rest"), QStringLiteral("insight_servicedesk"), QStringLiteral("1.0"), QStringLiteral("servicedesk"), QStringLiteral("portalconfig")};
const QStringList kInsightPath = {QStringLiteral("rest"), QStringLiteral("insight"), QStringLiteral("1.0"), QStringLiteral("servicedesk"), QStringLiteral("portalconfig")};

// Gives one JSON value the text it has in a form field, so true becomes 1 rather than the word.
// formFields drops nulls before calling this; an object, or a list inside a list, takes the
// default branch.
QString formText(const Json &value)
{
    switch (value.type()) {
    case Json::Type::Bool:
        return value.boolValue() ? QStringLiteral("1") : QStringLiteral("0");
    case Json::Type::String:
        return value.stringValue();
    case Json::Type::Integer:
    case Json::Type::Double:
        return value.asText();
    default:
        return value.toText();
    }
}

} // namespace

// Flattens the parameters into pairs, keeping the order of members(). For example {"a": ["x",
// null, true], "b": null} gives a=x and a=1, and no pair for b.
QList<QPair<QString, QString>> CreateFieldsApi::formFields(const Json &parameters)
{
    QList<QPair<QString, QString>> fields;
    for (const auto &[key, value] : parameters.members()) {
        if (value.isNull())
            continue;
        // An empty list, or one holding only nulls, adds no pair, so its key is missing from the
        // body altogether.
        if (value.isArray()) {
            for (const Json &element : value.elements())
                if (!element.isNull())
                    fields.append({key, formText(element)});
            continue;
        }
        fields.append({key, formText(value)});
    }
    return fields;
}

Json CreateFieldsApi::loggedParameters(const Json &parameters)
{
    // The token is removed from a copy, because the caller's parameters are also the body being
    // sent and must keep it.
    Json logged = parameters;
    if (logged.isObject())
        logged.remove(QStringLiteral("atl_token"));
    return logged;
}

void CreateFieldsApi::limitCreation(RestCall &call) const
{
    // Changes the call in place, so it has to run before the call is handed to RestApi::json. Both
    // creation posts use it; the edit and the GET calls keep the RestCall's own limits.
    call.request.timeoutMs = creationTimeoutMs;
    call.request.transferClock = platform::Services::current().clock;
}

RestPromise CreateFieldsApi::createIssueThroughRest(QObject *context, const Json &parameters,
                                                    const SentRequest &sent) const
{
    RestCall call(context, "POST", UrlBuilder(siteAddress()).segments({QStringLiteral("rest"), QStringLiteral("servicedeskapi"), QStringLiteral("request")}).build());
    call.json(parameters);
    limitCreation(call);
    call.log(QStringLiteral("Create Issue Through Rest Api :"), LogValue(call.request.url));
    call.failureParameters = LogValue(loggedParameters(parameters));
    // The owner's handle is attached while the call is still being built, before RestApi::json
    // receives it. Every request method here keeps that order.
    sent.attach(call);
    return RestApi::json(call);
}

RestPromise CreateFieldsApi::editIssueThroughRest(QObject *context, const Json &parameters,
                                                  const SentRequest &sent) const
{
    // No limitCreation for an edit: creationTimeoutMs covers only the posts that make a new
    // request.
    RestCall call(context, "POST",
                  UrlBuilder(siteAddress()).segments({QStringLiteral("rest"), QStringLiteral("jsdutils"), QStringLiteral("1.0"), QStringLiteral("issue"), QStringLiteral("edit")}).build());
    call.json(parameters);
    call.log(QStringLiteral("Edit Issue Through Rest Api :"), LogValue(call.request.url));
    call.failureParameters = LogValue(loggedParameters(parameters));
    // The add-on answers an edit in JSON or with nothing at all; a page (the sign-in page a
    // redirect ends on) is no saved edit.
    call.anyEmptyAnswerIsNull = true;
    call.successLogsAnswer = true;
    sent.attach(call);
    return RestApi::json(call);
}

RestPromise CreateFieldsApi::createIssueThroughWeb(QObject *context, const QString &portalId,
                                                   const QString &requestTypeId, const Json &parameters,
                                                   const SentRequest &sent) const
{
    RestCall call(context, "POST",
                  UrlBuilder(siteAddress())
                      .segments({QStringLiteral("servicedesk"), QStringLiteral("customer"), QStringLiteral("portal"), portalId, QStringLiteral("create"), requestTypeId})
                      .build());
    // The portal takes a form body, so the parameters are flattened here. Null values vanish on
    // this route, whereas the REST route passes the parameters on whole.
    call.form(formFields(parameters));
    limitCreation(call);
    call.log(QStringLiteral("Create Issue Through Web Api :"), LogValue(call.request.url));
    call.failureParameters = LogValue(loggedParameters(parameters));
    sent.attach(call);
    return RestApi::json(call);
}

RestPromise CreateFieldsApi::getCreateScreenFields(QObject *context, const QString &serviceDeskId,
                                                   const QString &requestTypeId, const SentRequest &sent) const
{
    RestCall call(context, "GET",
                  UrlBuilder(siteAddress())
                      .segments({QStringLiteral("rest"), QStringLiteral("servicedeskapi"), QStringLiteral("servicedesk"), serviceDeskId, QStringLiteral("requesttype"), requestTypeId,
                                 QStringLiteral("field")})
                      .build());
    call.log(QStringLiteral("Get Create Screen Fields Through Rest Api :"), LogValue(call.request.url));
    sent.attach(call);
    return RestApi::json(call);
}

RestPromise CreateFieldsApi::getInsightConfig(QObject *context, const QString &requestTypeId,
                                              const SentRequest &sent) const
{
    // A server without the Insight service-desk add-on has the configuration under the
    // older path only.
    const CreateFieldsApi api = *this;
    // The recovery step runs later, when this object may already be gone. It therefore works on
    // the copy made above and on its own copies of the id and the SentRequest, and must not
    // capture this.
    return insightConfigAt(context, kInsightServiceDeskPath, requestTypeId, sent)
        .recover(context, [api, context, requestTypeId, sent](const HttpErrorHandler &error) {
            // A call its owner cancelled stays cancelled.
            const std::optional<platform::HttpFailure> failure = error.httpFailure();
            // Only a cancellation ends the lookup here. An error that carries no HTTP failure,
            // like any other kind of failure, goes on to the older path.
            if (failure && failure->kind == platform::HttpFailure::Kind::Cancelled)
                return RestPromise::rejected(error);
            // The same SentRequest is attached to this second call, so the owner can cancel it
            // too. If it also fails, its error is the one the caller receives.
            return api.insightConfigAt(context, kInsightPath, requestTypeId, sent);
        });
}

RestPromise CreateFieldsApi::insightConfigAt(QObject *context, const QStringList &path, const QString &requestTypeId,
                                             const SentRequest &sent) const
{
    const QString site = siteAddress();
    RestCall call(context, "GET", UrlBuilder(site).segments(path).query(QStringLiteral("requestTypeId"), requestTypeId).build());
    call.log(QStringLiteral("Insight Get In Create Screen :"),
             LogValue(UrlBuilder(site).segments(kInsightPath).query(QStringLiteral("requestTypeId"), requestTypeId).build()));
    sent.attach(call);
    return RestApi::json(call);
}

RestPromise CreateFieldsApi::getNFeedConfiguration(QObject *context, const QString &query,
                                                   const SentRequest &sent) const
{
    // The query is joined on as it stands, right after the "&", so it must start with a name and
    // not with "?" or "&". A query of a=1 ends the address in viewType=EDIT&a=1.
    RestCall call(context, "GET",
                  UrlBuilder(siteAddress())
                      .encodedPath(QStringLiteral("/rest/nfeed/3.0/nFeed/field/input/configuration?viewType=EDIT&") + query)
                      .build());
    call.log(QStringLiteral("Get nFeed Configuration API In Create Screen :"), LogValue(call.request.url));
    sent.attach(call);
    return RestApi::json(call);
}
