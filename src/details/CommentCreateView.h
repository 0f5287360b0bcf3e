#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class AttachmentField;
class AttachmentUploader;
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

signals:
    // A send has ended; success means the site holds the comment and its files.
    void sendingEnded(bool success);

private:
    void uploadEnded(bool success);

    QPlainTextEdit *text_ = nullptr;
    QWidget *attachmentView_ = nullptr;
    QPushButton *attach_ = nullptr;
    QPushButton *submit_ = nullptr;
    HeightAnimation *grow_ = nullptr;
};
