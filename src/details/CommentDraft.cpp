#include "details/CommentDraft.h"

#include "attachments/AttachmentField.h"
#include "attachments/AttachmentUploader.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "site/CookieStore.h"

#include <utility>

CommentDraft::CommentDraft(QObject *parent) : QObject(parent), signOuts_(CookieStore::signOutCount())
{
    AttachmentField::Settings settings;
    settings.fieldId = QStringLiteral("attachment");
    field = std::make_shared<AttachmentField>(settings);
    field->requiredField(false);
    uploader = new AttachmentUploader(this);
    uploader->setRetryByOwner(true);
    connect(uploader, &AttachmentUploader::retryWanted, this, &CommentDraft::send);
}

CommentDraft::~CommentDraft() = default;

bool CommentDraft::isSending() const { return uploader && uploader->isRunning(); }

bool CommentDraft::ofCurrentSession() const { return CookieStore::signOutCount() == signOuts_; }

bool CommentDraft::holdsSomething() const
{
    return !text.isEmpty() || (field && !field->collectionViewContentArray.isEmpty());
}

void CommentDraft::send()
{
    if (isSending())
        return;
    uploader->attachmentType = field;
    uploader->textView = text;
    sendStarted();
    emit sendBegan();
    QPointer<CommentDraft> self(this);
    uploader->uploadAttachments(0, [self](bool success) {
        if (self)
            self->sendEnded(success);
    });
}

RequestWrite *CommentDraft::write() const { return write_; }

void CommentDraft::sendStarted()
{
    lastSendFailed_ = false;
    if (RequestWrites *writes = RequestWrites::session(); writes && !write_) {
        write_ = writes->begin(requestKey, RequestWrites::Kind::Comment, this);
        write_->setDraft(this);
    }
}

void CommentDraft::sendEnded(bool succeeded)
{
    lastSendFailed_ = !succeeded;
    const std::optional<HttpErrorHandler> failure = uploader ? uploader->attachFailure : std::nullopt;
    // A file that failed to go up sent nothing; a cut answer to the attaching says nothing
    // about whether the site took the comment.
    lastOutcome_ = succeeded ? RequestWrites::Outcome::Done
                   : failure ? RequestWrites::outcomeOf(*failure)
                             : RequestWrites::Outcome::Refused;
    lastSiteWords_ = failure && lastOutcome_ == RequestWrites::Outcome::Refused ? RequestWrites::siteWordsOf(*failure)
                                                                                : QString();
    emit sendFinished(succeeded);
    // Whatever screen shows the request now hears the end through the session's writes.
    if (RequestWrites *writes = RequestWrites::session(); writes && write_)
        writes->end(std::exchange(write_, nullptr), lastOutcome_, lastSiteWords_);
}
