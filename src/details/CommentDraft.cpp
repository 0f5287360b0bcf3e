#include "details/CommentDraft.h"

#include "attachments/AttachmentField.h"
#include "attachments/AttachmentUploader.h"
#include "session/RequestWrites.h"

#include <utility>

CommentDraft::CommentDraft(QObject *parent) : QObject(parent)
{
    AttachmentField::Settings settings;
    settings.fieldId = QStringLiteral("attachment");
    field = std::make_shared<AttachmentField>(settings);
    field->requiredField(false);
    uploader = new AttachmentUploader(this);
}

CommentDraft::~CommentDraft() = default;

bool CommentDraft::isSending() const { return uploader && uploader->isRunning(); }

bool CommentDraft::holdsSomething() const
{
    return !text.isEmpty() || (field && !field->collectionViewContentArray.isEmpty());
}

void CommentDraft::sendStarted()
{
    lastSendFailed_ = false;
    if (RequestWrites *writes = RequestWrites::session(); writes && !write_)
        write_ = writes->begin(requestKey, RequestWrites::Kind::Comment);
}

void CommentDraft::sendEnded(bool succeeded)
{
    lastSendFailed_ = !succeeded;
    emit sendFinished(succeeded);
    // Whatever screen shows the request now hears the end through the session's writes.
    if (RequestWrites *writes = RequestWrites::session(); writes && write_)
        writes->end(std::exchange(write_, nullptr), succeeded);
}
