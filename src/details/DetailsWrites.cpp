// The request screen and the session's writes on its request: whichever screen started a
// write, the screen that shows the request when it ends shows its outcome, and a comment
// box left by an earlier screen of the request comes back in this one's.

#include "details/Details.h"

#include "details/CommentCreateView.h"
#include "details/CommentDraft.h"
#include "platform/ui/AlertController.h"
#include "site/Bundle.h"

namespace {

QString detailsWritesText(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

} // namespace

void Details::observeRequestWrites()
{
    RequestWrites *writes = RequestWrites::session();
    if (!writes)
        return;
    connect(writes, &RequestWrites::ended, this, [this](const QString &key, RequestWrites::Kind kind, bool succeeded) {
        if (key == issueKey)
            requestWriteEnded(kind, succeeded);
    });
}

bool Details::isShown() const { return isViewLoaded() && const_cast<Details *>(this)->view()->isVisible(); }

void Details::reloadWhenShown()
{
    if (isShown())
        loadDetails(true);
    else
        reloadView = true;
}

void Details::requestWriteEnded(RequestWrites::Kind kind, bool succeeded)
{
    switch (kind) {
    case RequestWrites::Kind::Comment:
        if (viewComment || sendingComment_) {
            commentSent(succeeded);
        } else if (succeeded) {
            // Sent from a screen of this request that has gone: the stream shows it after a read.
            reloadWhenShown();
        } else if (keptCommentDraft()) {
            // Its screen has gone: the text and files come back in this screen's box.
            showCommentBox();
            sayCommentNotSent();
        }
        break;
    case RequestWrites::Kind::Transition:
        if (succeeded) {
            reloadWhenShown();
        } else if (isShown()) {
            // The transition's own screen has gone, or it would be the one shown.
            auto *alert = new platform::AlertController(detailsWritesText("errorInTransition"), QString());
            alert->addAction(detailsWritesText("ok"), platform::AlertAction::Style::Default);
            present(alert, true);
        }
        break;
    case RequestWrites::Kind::Approval:
        // The new answers decide whether the buttons are still offered.
        if (succeeded)
            reloadWhenShown();
        break;
    default:
        // A share and a subscription are their own screen's to show; a later screen reads
        // the request as the site has it.
        break;
    }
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

void Details::sayCommentNotSent()
{
    auto *alert = new platform::AlertController(detailsWritesText("commentNotSent"), QString());
    alert->addAction(detailsWritesText("ok"), platform::AlertAction::Style::Default);
    present(alert, true);
}
