#include "attachments/AttachmentUploader.h"

#include "attachments/AttachmentField.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "session/CommonErrors.h"

namespace {

bool attachmentUploaderUploaded(const CreateAttachmentObject &item) { return item.tempId && !item.tempId->isEmpty(); }

} // namespace

AttachmentUploader::AttachmentUploader(QObject *parent) : UploadAttachment(parent) {}

AttachmentUploader::~AttachmentUploader()
{
    // Nobody is left to hear the answer or to send the rest: the file in flight stops.
    if (inFlight_ != 0)
        current_.cancel();
}

void AttachmentUploader::install()
{
    UploadAttachment::setFactory([](QObject *parent) -> UploadAttachment * { return new AttachmentUploader(parent); });
}

AttachmentField *AttachmentUploader::field() const { return qobject_cast<AttachmentField *>(attachmentType.get()); }

int AttachmentUploader::itemCount() const
{
    const auto *record = qobject_cast<const AttachmentFieldRecord *>(attachmentType.get());
    return record ? int(record->collectionViewContentArray.size()) : 0;
}

int AttachmentUploader::pendingCount() const
{
    const auto *record = qobject_cast<const AttachmentFieldRecord *>(attachmentType.get());
    if (!record)
        return 0;
    int pending = 0;
    for (const CreateAttachmentObject &item : record->collectionViewContentArray)
        if (!attachmentUploaderUploaded(item))
            ++pending;
    return pending;
}

void AttachmentUploader::retryUploadAttachments(int startIndex, Completion done)
{
    start(Flow::PreSubmission, startIndex, std::move(done));
}

void AttachmentUploader::uploadAttachments(int startIndex, Completion done)
{
    start(Flow::Attach, startIndex, std::move(done));
}

void AttachmentUploader::start(Flow flow, int startIndex, Completion done)
{
    // One run at a time: a second press while one runs changes nothing.
    if (running_)
        return;
    AttachmentField *record = field();
    if (!record) {
        // Not a field this uploader can send from; the least uploader's answer.
        UploadAttachment::uploadAttachments(startIndex, std::move(done));
        return;
    }
    flow_ = flow;
    done_ = std::move(done);
    running_ = true;
    attachFailure.reset();
    failedThisRun_ = false;
    stopRequested_ = false;
    tried_.clear();
    inFlight_ = 0;
    if (retrySource_ != record) {
        if (retrySource_)
            disconnect(retrySource_, nullptr, this, nullptr);
        retrySource_ = record;
        connect(record, &AttachmentField::retryRequested, this, &AttachmentUploader::retryRequested);
        connect(record, &AttachmentField::cancelRequested, this, &AttachmentUploader::cancelRequested);
    }
    // The items before the start are not this walk's.
    for (int index = 0; index < qMin<qsizetype>(startIndex, record->collectionViewContentArray.size()); ++index)
        tried_.insert(record->itemTokenAt(index));
    lock();
    walkWhenPicksSettled();
}

void AttachmentUploader::walkWhenPicksSettled()
{
    AttachmentField *record = field();
    if (!record) {
        end(false);
        return;
    }
    const bool waiting = std::any_of(record->collectionViewContentArray.cbegin(), record->collectionViewContentArray.cend(),
                                     [](const CreateAttachmentObject &item) { return AttachmentField::isPending(item); });
    if (!waiting) {
        uploadNextAttachment();
        return;
    }
    // A photo still being read has nothing to send yet: the walk starts once every pick is in.
    auto *once = new QObject(this);
    connect(record, &AttachmentField::picksSettled, once, [this, once] {
        once->deleteLater();
        walkWhenPicksSettled();
    });
}

void AttachmentUploader::uploadNextAttachment()
{
    AttachmentField *record = field();
    if (!record) {
        end(false);
        return;
    }
    if (stopRequested_) {
        stopped();
        return;
    }
    // The first item in list order that has no id and has not had its turn in this walk;
    // each item is found by its token, so whatever the list does meanwhile no item goes
    // twice and none is left out.
    int index = 0;
    for (; index < record->collectionViewContentArray.size(); ++index) {
        const CreateAttachmentObject &item = record->collectionViewContentArray.at(index);
        if (!attachmentUploaderUploaded(item) && !tried_.contains(record->itemTokenAt(index)))
            break;
    }
    if (index >= record->collectionViewContentArray.size()) {
        finish(int(record->collectionViewContentArray.size()));
        return;
    }
    const quint64 token = record->itemTokenAt(index);
    tried_.insert(token);
    inFlight_ = token;
    current_ = SentRequest();
    // Leaving the create screen cuts exactly its own uploads.
    if (auto *screen = qobject_cast<CreateFields *>(currentViewController.data()))
        screen->tracked(current_);
    const quint64 walk = walk_;
    uploadAttachmentApi.uploadTemporaryFile(record, index, portalId, current_)
        .catchError(this,
                    [this, token, walk](const HttpErrorHandler &) {
                        // A walk a Cancel ended already has its outcome.
                        if (walk != walk_)
                            return;
                        AttachmentField *f = field();
                        if (stopRequested_) {
                            // Stopped by the user: no failure to tell, the item waits for a retry.
                            if (f)
                                f->setItemUploadResult(token, std::nullopt, std::nullopt);
                            return;
                        }
                        failedThisRun_ = true;
                        if (f)
                            f->setUploadControls({false, true, false});
                    })
        .finally(this, [this, walk] {
            if (walk != walk_)
                return;
            inFlight_ = 0;
            uploadNextAttachment();
        });
}

void AttachmentUploader::cancelRequested(quint64 itemToken)
{
    if (!running_ || itemToken == 0 || itemToken != inFlight_)
        return;
    stopRequested_ = true;
    // A request in flight rejects at once and ends the walk from there.
    if (current_.cancel())
        return;
    // A file still being made ready (a photo encoded, a video converted) may take minutes:
    // the run ends now, and what it is made into is dropped, never sent.
    if (AttachmentField *record = field())
        record->setItemUploadResult(itemToken, std::nullopt, std::nullopt);
    ++walk_;
    inFlight_ = 0;
    stopped();
}

void AttachmentUploader::stopped()
{
    // As after a failure: the list is the user's again and the retry button walks once more.
    failedThisRun_ = true;
    showUploadFailed();
    end(false);
}

void AttachmentUploader::finish(int index)
{
    getAttachmentFuncIndex = index;
    if (failedThisRun_) {
        showUploadFailed();
        end(false);
        return;
    }
    if (flow_ == Flow::PreSubmission) {
        unlock(false);
        end(true);
        return;
    }
    AttachmentField *record = field();
    const QStringList ids = record ? record->temporaryIds() : QStringList();
    attachUploadedFiles(ids.isEmpty() ? std::nullopt : std::optional<QStringList>(ids));
}

void AttachmentUploader::attachUploadedFiles(const std::optional<QStringList> &ids)
{
    // The attach call refuses a body without files: a comment alone has a call of its own,
    // and with neither there is nothing to send.
    if (!ids && !textView) {
        unlock(false);
        end(true);
        return;
    }
    const RestPromise sent = ids ? uploadAttachmentApi.attachTemporaryFiles(this, ids, issueId, textView)
                                 : commentApi.postComment(this, issueId, *textView);
    sent.done(this,
              [this](const platform::Json &) {
                  filesWentWithRequest = true;
                  unlock(false);
                  end(true);
              })
        .catchError(this, [this](const HttpErrorHandler &error) { attachFailed(error); });
}

void AttachmentUploader::attachFailed(const HttpErrorHandler &error)
{
    attachFailure = error;
    unlock(false);
    // The create screen says itself that its request was made without the files; an owner
    // that sends more than the files says how its send ended.
    if (currentViewController && !retryByOwner_ && !qobject_cast<CreateFields *>(currentViewController.data()))
        CommonErrors::presentAlert(currentViewController, error.httpErrorMassage.value_or(QString()));
    end(false);
}

void AttachmentUploader::showUploadFailed()
{
    if (AttachmentField *record = field()) {
        record->isUploading = false;
        record->setUploadControls({true, true, true});
    }
    // Nothing goes with the failed files until a later run has them all.
    setRightButtonEnabled(false);
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
}

void AttachmentUploader::retryRequested()
{
    if (running_)
        return;
    if (retryByOwner_) {
        emit retryWanted();
        return;
    }
    if (flow_ == Flow::PreSubmission) {
        // The create screen's own retry runs its whole create action again.
        if (auto *screen = qobject_cast<CreateFields *>(currentViewController.data())) {
            screen->retryUploadingAttachment();
            return;
        }
    }
    start(flow_, 0, done_);
}

void AttachmentUploader::lock()
{
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    setRightButtonEnabled(false);
    if (AttachmentField *record = field()) {
        record->isUploading = true;
        // Add and retry wait for the end of this run.
        record->setUploadControls({false, false, false});
    }
}

void AttachmentUploader::unlock(bool retryShown)
{
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
    setRightButtonEnabled(true);
    if (AttachmentField *record = field()) {
        record->isUploading = false;
        record->setUploadControls({true, retryShown, retryShown});
    }
}

void AttachmentUploader::setRightButtonEnabled(bool enabled)
{
    if (!currentViewController)
        return;
    if (platform::BarButtonItem *button = currentViewController->navigationItem()->rightBarButtonItem())
        button->setEnabled(enabled);
}

void AttachmentUploader::end(bool success)
{
    running_ = false;
    if (!success && field())
        field()->isUploading = false;
    const Completion done = done_;
    if (done)
        done(success);
    // The screen may have enabled its button on hearing the failure: nothing goes with a
    // failed file until a later run has them all.
    if (!success && failedThisRun_)
        setRightButtonEnabled(false);
}

void AttachmentUploader::resetFormFields()
{
    AttachmentField *record = field();
    const bool sent = filesWentWithRequest;
    filesWentWithRequest = false;
    UploadAttachment::resetFormFields();
    setRightButtonEnabled(true);
    // Only files that went with the request go; a hidden field's and unsent ones stay.
    if (!sent || !record || record->isHidden())
        return;
    for (int index = int(record->collectionViewContentArray.size()) - 1; index >= 0; --index)
        if (attachmentUploaderUploaded(record->collectionViewContentArray.at(index)))
            record->removeAttachment(index);
    record->setUploadControls({});
}
