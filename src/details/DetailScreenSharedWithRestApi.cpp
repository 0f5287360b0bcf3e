/*
 * Sends the call that takes one participant or organisation off a request and passes on how it
 * ended. The kind of entry and the kind of site pick the address, the HTTP verb and the name of
 * the body's one field. A removal that can be sent is entered with the session's writes, and that
 * entry then carries the call and its handlers in place of this object. Refused and failed
 * removals share one error path.
 */
#include "details/DetailScreenSharedWithRestApi.h"

#include "platform/core/UrlBuilder.h"
#include "platform/ui/ViewController.h"
#include "session/CommonErrors.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"

#include <QPointer>

namespace {

using platform::Json;
using platform::UrlBuilder;

// For key ABC-1 and action removeParticipant the path is
// rest/servicedesk/1/customer/participants/ABC-1/removeParticipant.
QStringList participantsSegments(const QString &issueKey, const QString &action)
{
    return {QStringLiteral("rest"), QStringLiteral("servicedesk"), QStringLiteral("1"), QStringLiteral("customer"),
            QStringLiteral("participants"), issueKey, action};
}

} // namespace

DetailScreenSharedWithRestApi::DetailScreenSharedWithRestApi(QObject *parent)
    : QObject(parent), errorsCommon(new CommonErrors(this))
{
}

void DetailScreenSharedWithRestApi::removeSharedWith(platform::ViewController *presenter, const QString &issueKey,
                                                     const DetailDataHolder &item, bool isOrganisation,
                                                     std::function<void(bool)> completion)
{
    const QString site = siteAddress();
    QUrl url;
    QString bodyKey;
    std::optional<QString> value;
    // Organisations are tested first, so they use the same address and id on cloud and server
    // sites alike. Only people depend on the site: accountId on cloud, id sent as userKey
    // elsewhere.
    if (isOrganisation) {
        url = UrlBuilder(site).segments(participantsSegments(issueKey, QStringLiteral("removeOrganisation"))).build();
        bodyKey = QStringLiteral("organisationId");
        value = item.id;
    } else if (Common::isCloudSite(site)) {
        url = UrlBuilder(site).segments(participantsSegments(issueKey, QStringLiteral("removeParticipant"))).build();
        bodyKey = QStringLiteral("accountId");
        value = item.accountId;
    } else {
        // Here the action comes before the issue key, the reverse of participantsSegments, so that
        // helper can't build this path.
        url = UrlBuilder(site)
                  .segments({QStringLiteral("rest"), QStringLiteral("servicedesk"), QStringLiteral("1"),
                             QStringLiteral("servicedesk"), QStringLiteral("customer"), QStringLiteral("participant"),
                             QStringLiteral("removeParticipant"), issueKey})
                  .build();
        bodyKey = QStringLiteral("userKey");
        value = item.id;
    }
    Json body = Json::object();
    // A missing value becomes a JSON null here; the check below refuses the call before such a
    // body is sent.
    body.set(bodyKey, value ? Json(*value) : Json());

    // The removal is the session's: it runs to its end when the screen goes, and the
    // request's screens hear how it ended by its key.
    QPointer<RequestWrites> writes = RequestWrites::session();
    // No write is begun for a removal that names no request or person; write stays null and this
    // object is the context instead.
    const QPointer<RequestWrite> write = writes && !issueKey.isEmpty() && value && !value->isEmpty()
                                             ? writes->begin(issueKey, RequestWrites::Kind::Participant, presenter)
                                             : nullptr;
    QObject *context = write ? static_cast<QObject *>(write.data()) : this;
    RestCall call(context, isOrganisation || Common::isCloudSite(site) ? "PUT" : "POST", url);
    call.log(QStringLiteral("Get Delete Participants Rest Api: "), LogValue(url.toDisplayString()));
    call.successMessage = QStringLiteral("======> Delete Participants Rest Api Response Success: ");
    call.successLogsAnswer = true;
    call.failureParameters = LogValue(body);
    call.json(body);

    // Refusals come back as rejected promises, so they reach catchError below like a failed call:
    // the completion hears false and a begun write is ended.
    const RestPromise answer = [&]() -> RestPromise {
        if (site.trimmed().isEmpty())
            return RestPromise::rejected(refuse(call, QStringLiteral("No site is stored to send the request to")));
        // Without the key or the person the site would be asked about another resource.
        if (issueKey.isEmpty() || !value || value->isEmpty())
            return RestPromise::rejected(refuse(call, QStringLiteral("The removal names no request or participant")));
        return json(call);
    }();

    // Both handlers hold copies of report; the shared pointer makes them share one completion. It
    // is emptied before the call, so a second report does nothing.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(completion));
    auto report = [once](bool success) {
        if (*once) {
            auto callback = std::move(*once);
            *once = nullptr;
            callback(success);
        }
    };
    QPointer<platform::ViewController> shownOn(presenter);
    QPointer<DetailScreenSharedWithRestApi> self(this);
    answer.done(context, [report, writes, write](const Json &) {
        report(true);
        if (writes && write)
            writes->end(write, RequestWrites::Outcome::Done);
    });
    // Under a write these handlers can outlive this object and the screen, hence the guarded
    // pointers.
    answer.catchError(context, [self, report, shownOn, writes, write](const HttpErrorHandler &error) {
        // The screen that asked says it while the user sees it and the site answered; else the
        // request's screens or the banner do.
        if (self && shownOn && (!writes || !write || RequestWrites::askerSays(shownOn, error))) {
            self->errorsCommon->handleError(shownOn.data(), true, nullptr, error, nullptr, [](bool) {});
            // Marked before endWithError below, so the write already carries the mark when it
            // ends.
            if (write)
                write->markSaid();
        }
        report(false);
        if (writes && write)
            writes->endWithError(write, error);
    });
}
