// The comment entry of the details screen: the activities tab with the comment box, and
// what a sent or failed comment leaves behind.

#include "details/Details.h"

#include "details/CommentCreateView.h"
#include "details/CommentDraft.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/FloatingActionButton.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StackView.h"
#include "session/CommonErrors.h"
#include "site/Bundle.h"
#include "ui/ScrollableSegmentedControl.h"

#include <utility>

void Details::showCommentBox(CommentDraft *draft)
{
    if (!commentBoxOpen_)
        segmentBeforeComment_ = segmentController->selectedSegmentIndex();
    commentBoxOpen_ = true;
    segmentController->setSelectedSegmentIndex(1);
    detailStackView->hide();
    approvedStatus->hide();
    actionButton->hide();
    commentView->show();
    navigationItem()->setTitle(Bundle::localized(QStringLiteral("addComment")));
    if (!viewComment && sendingComment_) {
        // The comment left on its way: the same box, never a second send of it.
        viewComment = std::exchange(sendingComment_, nullptr);
        commentView->addArrangedSubview(viewComment);
        viewComment->show();
    } else if (!viewComment) {
        viewComment = new CommentCreateView(this, issueId, portalId, activityIndicatorView);
        viewComment->setRequestKey(issueKey);
        // What an earlier box of the request left with the session comes back in this one.
        if (CommentDraft *kept = draft ? draft : takeKeptCommentDraft())
            viewComment->takeDraft(kept);
        // The end of its send comes through the session's writes (observeRequestWrites).
        commentView->addArrangedSubview(viewComment);
    }
    btnLeftMenu->setHidden(false);
    removeStatus();
}

bool Details::holdsUnsentWork() const
{
    return sendingComment_ || (viewComment && (viewComment->isSending() || viewComment->draft()->holdsSomething()));
}

void Details::closeCommentBox(int segment)
{
    commentBoxOpen_ = false;
    if (viewComment) {
        commentView->removeArrangedSubview(viewComment);
        // Closed by the user or sent: nothing of it is kept.
        viewComment->dropDraft();
        viewComment->deleteLater();
    }
    viewComment = nullptr;
    segmentController->setSelectedSegmentIndex(segment);
    // A file that failed to go up keeps the bar's button off for the box's retry; without
    // the box the request's actions are the screen's again.
    if (platform::BarButtonItem *actions = navigationItem()->rightBarButtonItem())
        actions->setEnabled(true);
    showSegment(segmentController);
}

void Details::commentSent(RequestWrites::Outcome outcome, const QString &siteWords)
{
    const bool left = sendingComment_ != nullptr;
    // The box keeps the text and the files, and comes back if the user had left it.
    if (outcome != RequestWrites::Outcome::Done) {
        if (left)
            showCommentBox();
        // Hidden behind another tab, the screen would say it over a screen the user sees.
        if (!isShown())
            return;
        if (outcome == RequestWrites::Outcome::NoAnswer)
            sayNoAnswer();
        else if (!siteWords.isEmpty())
            CommonErrors::presentAlert(this, siteWords);
        return;
    }
    if (left) {
        CommentCreateView *sent = std::exchange(sendingComment_, nullptr);
        sent->dropDraft();
        sent->deleteLater();
    }
    // The stream the comment went to shows it once the request has been read again.
    closeCommentBox(1);
    loadDetails(true);
}
