#pragma once

#include "attachments/RequestCommentApi.h"
#include "attachments/UploadAttachmentsApi.h"
#include "form/screen/UploadAttachment.h"
#include "site/HttpErrorHandler.h"

#include <QPointer>
#include <QSet>

class AttachmentField;

// The uploader the create screen and the comment box drive: the attachment field's items
// go up one at a time in list order, an item that already has its temporary id is skipped,
// a failed one turns red and the walk goes on; at the end either the screen hears whether
// every item has its id, or the ids are attached, in list order and with the comment, to
// the request (a comment without ids is posted as a comment). While a run lasts the field is locked on its record (add buttons off, the
// list frozen, the screen's right button off), so a row rebuilt meanwhile shows the same.
// After a failure the field's retry button walks again, sending only the failed items.
// The cell of the item going up offers Cancel: the walk stops there, the item keeps no id
// and the retry button walks again.
class AttachmentUploader : public UploadAttachment {
    Q_OBJECT
public:
    explicit AttachmentUploader(QObject *parent = nullptr);
    ~AttachmentUploader() override;

    // Makes every screen's uploader one of these.
    static void install();

    UploadAttachmentsApi uploadAttachmentApi;
    // A comment without files goes through its own call.
    RequestCommentApi commentApi;
    // Where the last walk ended normally.
    int getAttachmentFuncIndex = 0;

    int itemCount() const override;
    int pendingCount() const override;
    void retryUploadAttachments(int startIndex, Completion done) override;
    void uploadAttachments(int startIndex, Completion done) override;
    void resetFormFields() override;

    // Whether a run is going on (from its lock to its done).
    bool isRunning() const { return running_; }
    // The field's retry button asks the owner (retryWanted) instead of walking at once: an
    // owner that sends more than the files (a comment's text) sends what it holds then.
    // Such an owner also says how the attaching ended itself, from attachFailure.
    void setRetryByOwner(bool byOwner) { retryByOwner_ = byOwner; }
    // Why the last run's attaching failed; none when it did not fail there (or a file did).
    std::optional<HttpErrorHandler> attachFailure;

signals:
    void retryWanted();

private:
    enum class Flow { PreSubmission, Attach };
    AttachmentField *field() const;
    void start(Flow flow, int startIndex, Completion done);
    void walkWhenPicksSettled();
    void uploadNextAttachment();
    void cancelRequested(quint64 itemToken);
    void stopped();
    void finish(int index);
    void attachUploadedFiles(const std::optional<QStringList> &ids);
    void attachFailed(const HttpErrorHandler &error);
    void showUploadFailed();
    void retryRequested();
    void lock();
    void unlock(bool retryShown);
    void setRightButtonEnabled(bool enabled);
    void end(bool success);

    Flow flow_ = Flow::PreSubmission;
    Completion done_;
    bool running_ = false;
    bool failedThisRun_ = false;
    // The cell's Cancel was pressed: the walk ends once the request in flight has settled,
    // at once while its file is still being made ready.
    bool stopRequested_ = false;
    // The items that have had their turn in this walk, by token.
    QSet<quint64> tried_;
    // The item going up, and its request.
    quint64 inFlight_ = 0;
    // Counts the walks a Cancel ended before their item's outcome came: that outcome is
    // then no business of the walk running now.
    quint64 walk_ = 0;
    SentRequest current_;
    // The files went with the request just made: the next form starts without them.
    bool filesSent_ = false;
    bool retryByOwner_ = false;
    // The field whose retry button this uploader hears; connected once.
    QPointer<AttachmentField> retrySource_;
};
