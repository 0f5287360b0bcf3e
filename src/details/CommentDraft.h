#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "session/RequestWrites.h"

#include <memory>

class AttachmentField;
class AttachmentUploader;
class RequestWrite;

// What a comment box writes and sends, apart from the box: the text, the attachment field's
// record with its files, and the uploader that takes them to the request. The box shows a
// draft; a box that goes while its draft is on its way or holds something leaves the draft
// with the session's writes, where the request's next box takes it again, so that neither
// the send nor the text dies with a screen.
class CommentDraft : public QObject {
    Q_OBJECT
public:
    explicit CommentDraft(QObject *parent = nullptr);
    ~CommentDraft() override;

    // The key of the request the comment goes to: the session's writes know the draft by it.
    QString requestKey;
    QString text;
    std::shared_ptr<AttachmentField> field;
    AttachmentUploader *uploader = nullptr;

    bool isSending() const;
    // Whether there is anything a user would miss: text or files.
    bool holdsSomething() const;
    bool lastSendFailed() const { return lastSendFailed_; }
    // How the last send ended, and the site's words when it refused the comment (none when a
    // file failed to go up: the field shows which).
    RequestWrites::Outcome lastOutcome() const { return lastOutcome_; }
    QString lastSiteWords() const { return lastSiteWords_; }
    // The session's write of the send on its way; null between sends.
    RequestWrite *write() const;
    // Whether the session the draft was written in is still the signed-in one: after a
    // sign-out nothing of it is kept or sent.
    bool ofCurrentSession() const;

    // Sends the text and the files as they are now, through the uploader (whose request,
    // service desk and screen are set); nothing while a send is on its way. The field's retry
    // button sends the same way, so a retried comment goes with the text the box shows.
    void send();

signals:
    // A send has started, from the box's submit button or the field's retry button.
    void sendBegan();
    // For the box that shows the draft now.
    void sendFinished(bool succeeded);

private:
    // The send is the session's from here to sendEnded.
    void sendStarted();
    // Says sendFinished, then tells the session's writes.
    void sendEnded(bool succeeded);

    QPointer<RequestWrite> write_;
    bool lastSendFailed_ = false;
    RequestWrites::Outcome lastOutcome_ = RequestWrites::Outcome::Done;
    QString lastSiteWords_;
    quint64 signOuts_ = 0;
};
