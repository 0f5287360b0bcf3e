#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class AttachmentField;
class AttachmentUploader;
class CommentDraft;
class HeightAnimation;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class ActivityIndicator;
class ViewController;
}

// The comment box of the request screen: a text area, a button that shows an attachment
// field and opens its add menu, and a submit button. The box sends nothing itself: the
// uploader takes the text and the field's files to the request. Its placeholder is the
// text area's own, so it can never be sent as a comment.
class CommentCreateView : public QWidget {
    Q_OBJECT
public:
    CommentCreateView(platform::ViewController *currentVC, const QString &issueId, const QString &portalId,
                      platform::ActivityIndicator *activityIndicatorView, QWidget *parent = nullptr);
    ~CommentCreateView() override;

    QPointer<platform::ViewController> currentVC;
    // The request the comment goes to (its numeric id once the request has been read).
    QString issueId;
    // The service desk the files go up to.
    QString portalId;
    QPointer<platform::ActivityIndicator> activityIndicatorView;
    std::shared_ptr<AttachmentField> addAttachmentView;
    AttachmentUploader *atachementupload = nullptr;

    QPlainTextEdit *commentTextView() const { return text_; }
    QWidget *attachmentView() const { return attachmentView_; }
    QPushButton *buttonAttachment() const { return attach_; }
    QPushButton *submitButton() const { return submit_; }

    // The attachment button: the field shows (the box grows over half a second) and its
    // add menu opens, every time.
    void showAttachmentView();
    // The submit button: "enterValue" with neither text nor files, else the uploader runs.
    void createRequest();
    // Whether the text and files are on their way (from the submit to the uploader's end).
    bool isSending() const;

    // The key of the request the comment goes to, by which the session's writes know its send.
    void setRequestKey(const QString &key);
    // What the box writes and sends. A box that goes while its draft is on its way or holds
    // text or files leaves the draft with the session's writes, unless the draft was dropped.
    CommentDraft *draft() const { return draft_; }
    // The box shows a draft an earlier box of the request left, sending or not, in place of
    // its own.
    void takeDraft(CommentDraft *kept);
    // The user closed the box: what it holds goes with it.
    void dropDraft() { dropDraft_ = true; }
    // The box goes on another screen of its request (null: none, while the session keeps its
    // draft): its menus, alerts and indicator are that screen's from now on.
    void moveToScreen(platform::ViewController *screen, platform::ActivityIndicator *indicator);

signals:
    // A send has ended; success means the site holds the comment and its files.
    void sendingEnded(bool success);

private:
    void uploadEnded(bool success);
    void showSending(bool sending);
    void followUploadControls();

    QPlainTextEdit *text_ = nullptr;
    QWidget *attachmentView_ = nullptr;
    QPushButton *attach_ = nullptr;
    QPushButton *submit_ = nullptr;
    HeightAnimation *grow_ = nullptr;
    // Not a child of the box, so that it can outlive it.
    CommentDraft *draft_ = nullptr;
    QWidget *fieldWidget_ = nullptr;
    bool dropDraft_ = false;
};
