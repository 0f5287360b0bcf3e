// The add-on panels of a cloud request: the extender's request-detail panel (its SLAs and
// its fields, from the extender's cloud service) and the data-feed panel (its values, from
// the page the panel names). Each panel taken starts a chain of its own, whose rows arrive
// when its answers come: an add-on service that is slow to answer never holds the screen,
// whose indicator has ended with its own sections.

#include "details/Details.h"

using platform::Json;

namespace {

const QString kExtenderPanelKey = QStringLiteral(
    "com.atlassian.plugins.atlassian-connect-plugin:com.intenso.jira.plugins.zav-izizavur__"
    "customer-portal-request-view-detail-panel");
const QString kDataFeedPanelKey =
    QStringLiteral("com.atlassian.plugins.atlassian-connect-plugin:com.valiantys.jira.plugins.SQLFeed__connect-request-view-panel");

QString decimalOrZero(const Json &value) { return QString::number(value.integer().value_or(0)); }

} // namespace

std::optional<QString> Details::quotedValueAfter(const std::optional<QString> &html, const QString &marker)
{
    if (!html)
        return std::nullopt;
    const qsizetype start = html->indexOf(marker);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + marker.size();
    const qsizetype end = html->indexOf(u'"', from);
    if (end < 0)
        return std::nullopt;
    return html->mid(from, end - from);
}

void Details::loadExtenderPanels(const LoadTicket &load, const Json &models, const Json &issue, bool approvalRowShown)
{
    const QList<Json> panels = models["portalWebFragments"]["detailsPanels"].elements();
    if (!isCloud() || panels.isEmpty())
        return;
    const QString requestTypeId = decimalOrZero(issue["requestTypeId"]);
    const QString projectId = decimalOrZero(models["portal"]["projectId"]);
    const QString issueTypeId = models["reqDetails"]["issueType"].stringValue();
    // The walk counts as a chain itself, so one that ends at once cannot end the count early.
    startPanelChain(load);
    for (const Json &panel : panels) {
        const std::optional<QString> key = panel["key"].string();
        if (!key)
            continue;
        const std::optional<QString> html = panel["html"].string();
        if (*key == kExtenderPanelKey) {
            const std::optional<QString> token = quotedValueAfter(html, QStringLiteral("\"contextJwt\": \""));
            if (!token)
                continue;
            startPanelChain(load);
            const QList<RestPromise> calls = {
                addonApi.getRequestDetailsPanelData(this, issueId, requestTypeId, projectId, *token),
                addonApi.getRequestDetailsFormsConfig(this, projectId, requestTypeId, *token)};
            RestPromise::allSettled(calls).done(
                this, [this, load, approvalRowShown, jwt = *token, projectId,
                       issueTypeId](const QList<platform::Settled<Json, HttpErrorHandler>> &results) {
                    // A newer load has rebuilt the tab: these answers belong to a page that is gone.
                    if (isCurrentLoad(load))
                        handleExtenderPanelData(load, results, approvalRowShown, jwt, projectId, issueTypeId);
                    endPanelChain(load);
                });
        } else if (key->contains(kDataFeedPanelKey)) {
            const std::optional<QString> pageURL = quotedValueAfter(html, QStringLiteral("\"url\":\""));
            if (!pageURL)
                continue;
            startPanelChain(load);
            loadDataFeedValues(load, *pageURL);
        }
    }
    endPanelChain(load);
}

void Details::startPanelChain(const LoadTicket &load)
{
    if (!load)
        return;
    ++load->openPanelChains;
    ++openPanelChains_;
}

void Details::endPanelChain(const LoadTicket &load)
{
    if (!load || load->openPanelChains <= 0)
        return;
    --load->openPanelChains;
    if (--openPanelChains_ < 0)
        openPanelChains_ = 0;
}

void Details::handleExtenderPanelData(const LoadTicket &load,
                                      const QList<platform::Settled<Json, HttpErrorHandler>> &results,
                                      bool approvalRowShown, const QString &token, const QString &projectId,
                                      const QString &issueTypeId)
{
    Common::splitResolvedResults(results, [&](const Common::ResolvedPairs &pairs) {
        const Common::ResolvedPair &panelData = pairs[0];
        const Common::ResolvedPair &configuration = pairs[1];
        if (!panelData.error)
            addSlaSection(panelData.json.isArray() ? panelData.json.elements() : QList<Json>(), approvalRowShown);
        if (!configuration.error)
            loadExtenderFields(load, configuration.json, token, projectId, issueTypeId);
    });
}
