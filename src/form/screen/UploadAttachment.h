#pragma once

#include "form/engine/FieldRecordList.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class ActivityIndicator;
class ViewController;
} // namespace platform

// The create screen's attachment uploader, as the screen drives it: the attachment field's
// items go up as temporary files of the site before the request is sent, and after a REST
// creation on an older server they are attached to the new request. The uploading itself
// belongs to the attachments feature, which installs its own uploader through
// setFactory(); this one knows no way to send a file, so an item without a temporary id
// counts as failed and nothing is sent.
class UploadAttachment : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<UploadAttachment *(QObject *parent)>;
    // What the screen hears when the uploads have ended: true when every item has its id.
    using Completion = std::function<void(bool success)>;

    explicit UploadAttachment(QObject *parent = nullptr);
    ~UploadAttachment() override;

    // A new uploader: the installed factory's, else this least one.
    static UploadAttachment *make(QObject *parent);
    static void setFactory(Factory factory);

    // The service desk of the temporary files and the request to attach them to.
    QString portalId;
    QString issueId;
    // The form's attachment field.
    FieldRecordList::Record attachmentType;
    // The comment that goes with the attached files; none on the create screen.
    std::optional<QString> textView;
    // Set by the screen once the request it made carried the files (the web form's ids, or
    // the REST body's on a cloud site or a server newer than 4.0.0):
    // the next reset empties the field too, so the next request cannot send them again.
    bool filesWentWithRequest = false;
    QPointer<platform::ViewController> currentViewController;
    QPointer<platform::ActivityIndicator> activityIndicatorView;
    QPointer<FieldRecordList> detailScreenStackView;

    // The items the attachment field holds (its value's elements), and those of them that
    // still have no temporary id.
    virtual int itemCount() const;
    virtual int pendingCount() const;
    // Uploads, from startIndex, every item without a temporary id; done hears the outcome.
    virtual void retryUploadAttachments(int startIndex, Completion done);
    // The same, then attaches every temporary id to issueId; done(true) once attached.
    virtual void uploadAttachments(int startIndex, Completion done);
    // Every record of the form is sent resetView: the form is empty for the next request.
    virtual void resetFormFields();
};
