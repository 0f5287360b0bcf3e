// The request screen's readers of the activity stream and the approvals: each item as the
// activities tab builds it, and an approvals answer as the details tab reads it.
// Input: the JSON of an answer (a list of items, {"values": [...]}, or one item).
#include "FuzzSupport.h"

#include "details/ActivityStreamEntry.h"
#include "details/Details.h"
#include "platform/core/Json.h"

#include <QWidget>

using platform::Json;

namespace {

// The approval builders, reachable from here; the screen is otherwise the app's own.
class ApprovalsDetails : public Details {
public:
    using Details::renderApprovalActions;
    using Details::renderPendingApprovals;
};

void readItem(const Json &item)
{
    (void)ActivityStreamEntry::kindOf(item);
    (void)ActivityStreamEntry::decisionTitle(item);
    (void)ActivityStreamEntry::decisionLine(item);
    (void)ActivityStreamEntry::statusLine(item);
    (void)ActivityStreamEntry::commentTitle(item);
    (void)ActivityStreamEntry::approvalRequestedLine(item);
    (void)ActivityStreamEntry::resolutionLine(item);
    (void)ActivityStreamEntry::avatarLink(item);
    const CommentDetailView::Media media{QList<Json>{item["media"]}, QStringLiteral("client"),
                                         QStringLiteral("https://media.example.com"), QStringLiteral("token")};
    delete ActivityStreamEntry::build(item, media, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    const Json answer = Json::parse(fuzz::bytes(data, size), &ok);
    if (!ok)
        return 0;
    QList<Json> items = answer.isArray() ? answer.elements() : answer["values"].elements();
    if (items.isEmpty())
        items.append(answer);
    for (const Json &item : items.mid(0, 32))
        readItem(item);

    ApprovalsDetails details;
    (void)details.view();
    details.renderPendingApprovals(answer);
    details.renderApprovalActions(answer);
    return 0;
}
