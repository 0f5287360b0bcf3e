// The request screen and the session's writes on its request: whichever screen started a
// write, the screen that shows the request when it ends shows its outcome, and a comment
// box left by an earlier screen of the request comes back in this one's.

#include "details/Details.h"

#include "details/CommentCreateView.h"
#include "details/CommentDraft.h"
#include "details/CommonRequestActions.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/StackView.h"
#include "session/CommonErrors.h"
#include "session/RequestWrite.h"
#include "site/Bundle.h"
#include "site/RequestActionList.h"
#include "ui/ScrollableSegmentedControl.h"

#include <QToolButton>

namespace {

QString detailsWritesText(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

} // namespace

void Details::observeRequestWrites()
{
    RequestWrites *writes = RequestWrites::session();
    if (!writes)
        return;
    connect(writes, &RequestWrites::settled, this, [this](RequestWrite *write) {
        if (write->requestKey() == issueKey)
            requestWriteEnded(write);
    });
    writesIndicator_ = new platform::ActivityIndicator(view());
    writesIndicator_->setObjectName(QStringLiteral("writesIndicator"));
    connect(writes, &RequestWrites::started, this, [this](const QString &requestKey) {
        if (requestKey == issueKey)
            showWritesOnTheirWay();
    });
    connect(writes, &RequestWrites::ended, this, [this](const QString &requestKey) {
        if (requestKey == issueKey)
            showWritesOnTheirWay();
    });
    // A write started on an earlier screen of the request, or from its row, before this one.
    showWritesOnTheirWay();
}

void Details::showWritesOnTheirWay()
{
    const RequestWrites *writes = RequestWrites::session();
    if (!writes || !writesIndicator_)
        return;
    const auto onItsWay = [&](RequestWrites::Kind kind) { return writes->isRunning(issueKey, kind); };
    if (writes->isRunning(issueKey)) {
        writesIndicator_->startAnimating();
        writesIndicator_->raise();
    } else {
        writesIndicator_->stopAnimating();
    }
    setDecisionButtonsEnabled(!decisionInFlight_ && !onItsWay(RequestWrites::Kind::Approval));
    if (!detailStackView)
        return;
    // The status row opens the transitions; its chips' buttons remove participants.
    if (QWidget *status = detailStackView->findChild<QWidget *>(QStringLiteral("statusRow")))
        status->setEnabled(!onItsWay(RequestWrites::Kind::Transition));
    for (QToolButton *remove : detailStackView->findChildren<QToolButton *>(QStringLiteral("buttonRemove")))
        remove->setEnabled(!onItsWay(RequestWrites::Kind::Participant));
}

QList<DefaultDataHolder> Details::actionsOffered() const
{
    return CommonRequestActions::withWritesOnTheirWay(modelArray, issueKey);
}

bool Details::isShown() const { return isViewLoaded() && const_cast<Details *>(this)->view()->isVisible(); }

void Details::reloadWhenShown()
{
    if (isShown())
        loadDetails(true);
    else
        reloadView = true;
}

void Details::requestWriteEnded(RequestWrite *write)
{
    const RequestWrites::Outcome outcome = write->outcome();
    const bool done = outcome == RequestWrites::Outcome::Done;
    switch (write->kind()) {
    case RequestWrites::Kind::Comment:
        commentWriteEnded(write);
        return;
    case RequestWrites::Kind::Transition:
        if (done) {
            reloadWhenShown();
        } else {
            // The transition's own screen has gone, or it would be the one shown.
            sayWriteFailed(write, "errorInTransition");
        }
        break;
    case RequestWrites::Kind::Approval:
        // The new answers decide whether the buttons are still offered.
        if (done)
            reloadWhenShown();
        else
            sayWriteFailed(write, "error");
        break;
    case RequestWrites::Kind::Subscription:
        // Whichever screen or row asked, every screen of the request offers what the site
        // answered last.
        if (done)
            showSubscribed(write->action() == RequestActionList::subscribeKey());
        else
            sayWriteFailed(write, "error");
        break;
    case RequestWrites::Kind::Edit:
        // Saved from the edit screen, gone or not: the screen shows the request's new values.
        if (done) {
            reloadWhenShown();
        } else {
            sayWriteFailed(write, "error");
        }
        break;
    case RequestWrites::Kind::Share:
        // The new participants show once the request is read again.
        if (done)
            reloadWhenShown();
        else
            sayWriteFailed(write, "error");
        break;
    case RequestWrites::Kind::Participant:
        // The screen whose chip went has taken it off already (its chips present from the top
        // of its stack); any other reads the request again, now or when it shows.
        if (!done)
            sayWriteFailed(write, "error");
        else if (!write->startedBy(this) && !write->startedBy(navigationController()))
            reloadWhenShown();
        break;
    default:
        break;
    }
    if (done && isShown())
        write->markSaid();
}

void Details::commentWriteEnded(RequestWrite *write)
{
    auto *draft = qobject_cast<CommentDraft *>(write->draft());
    const bool own = draft && ((viewComment && viewComment->draft() == draft)
                               || (sendingComment_ && sendingComment_->draft() == draft));
    if (own) {
        // The box that sent it, open or left on its way: only it closes. Hidden behind another
        // tab, the screen tells nobody: the app's banner says it then.
        commentSent(write->outcome(), write->siteWords());
        if (isShown())
            write->markSaid();
        return;
    }
    if (write->outcome() == RequestWrites::Outcome::Done) {
        // Sent from another box of this request: the stream shows it after a read, and what
        // this screen's own box holds stays.
        reloadWhenShown();
        if (isShown())
            write->markSaid();
        return;
    }
    RequestWrites *writes = RequestWrites::session();
    if (!isShown() || !draft || !writes || !writes->isKept(draft))
        return;
    // Its screen has gone: the text and files come back in this screen's box, unless the
    // box holds something of its own (the draft waits for the request's next box then).
    if (!viewComment || !viewComment->draft()->holdsSomething()) {
        if (viewComment)
            closeCommentBox(segmentController->selectedSegmentIndex());
        showCommentBox(qobject_cast<CommentDraft *>(writes->take(draft)));
    }
    sayCommentNotSent(write->outcome(), write->siteWords());
    write->markSaid();
}

CommentDraft *Details::keptCommentDraft() const
{
    RequestWrites *writes = RequestWrites::session();
    return writes ? qobject_cast<CommentDraft *>(writes->kept(issueKey, RequestWrites::Kind::Comment)) : nullptr;
}

CommentDraft *Details::takeKeptCommentDraft()
{
    RequestWrites *writes = RequestWrites::session();
    return writes ? qobject_cast<CommentDraft *>(writes->take(issueKey, RequestWrites::Kind::Comment)) : nullptr;
}

void Details::sayCommentNotSent(RequestWrites::Outcome outcome, const QString &siteWords)
{
    if (outcome == RequestWrites::Outcome::NoAnswer) {
        sayNoAnswer();
        return;
    }
    // The site's own words say why, as the box that sent it would have.
    auto *alert = new platform::AlertController(detailsWritesText("commentNotSent"), siteWords);
    alert->addAction(detailsWritesText("ok"), platform::AlertAction::Style::Default);
    present(alert, true);
}

void Details::sayWriteFailed(RequestWrite *write, const char *refusedTitleKey)
{
    // Said once: by the screen that started it while it is there, else by the one shown.
    if (!isShown() || write->wasSaid())
        return;
    if (write->outcome() == RequestWrites::Outcome::NoAnswer)
        sayNoAnswer();
    else
        CommonErrors::presentAlert(this, detailsWritesText(refusedTitleKey), write->siteWords());
    write->markSaid();
}

void Details::sayNoAnswer()
{
    CommonErrors::presentAlert(this, detailsWritesText("writeNoAnswer"), detailsWritesText("writeNoAnswerLook"));
}
