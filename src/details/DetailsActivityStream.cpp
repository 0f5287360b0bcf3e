// The activities tab: the request's activity stream, built a page at a time as the user
// scrolls, because every comment block lays out a whole styled document.

#include "details/Details.h"

#include "details/ActivityStreamEntry.h"
#include "platform/ui/StackView.h"

using platform::Json;

void Details::renderActivityStream()
{
    showSegment(segmentController);
    if (!activityStream || activityStream->isEmpty())
        return;
    const int count = int(activityStream->size());
    if (numberOfCommentsShown >= count)
        return;

    // The page ends once as many items were built since the load as the index the page
    // started at plus a page: items skipped earlier lengthen a later page by as many.
    const int pageEnd = numberOfCommentsShown + showMoreNumber;
    const CommentDetailView::Media media{mediaFiles, clientId, endpointUrl, token};
    for (int i = numberOfCommentsShown; i < count; ++i) {
        if (i == count - 1) {
            // The last item comes with the page that reaches it, full or not.
            numberOfCommentsShown = count;
        } else if (itemsShown >= pageEnd) {
            numberOfCommentsShown = i;
            return;
        }
        QWidget *entry = ActivityStreamEntry::build(activityStream->at(i), media, this);
        if (!entry)
            continue;
        ++itemsShown;
        // The note of an empty tab goes with the first item shown, and only then: a stream
        // of kinds this screen does not show keeps it.
        removeStatus();
        approvedStatus->addArrangedSubview(entry);
    }
}
