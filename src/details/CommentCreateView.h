#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace platform {
class ActivityIndicator;
class ViewController;
}

// The comment box of the request screen. For now it only takes the text; sending it with
// its attachments comes with the upload queue.
class CommentCreateView : public QWidget {
    Q_OBJECT
public:
    CommentCreateView(platform::ViewController *currentVC, const QString &issueId, const QString &portalId,
                      platform::ActivityIndicator *activityIndicatorView, QWidget *parent = nullptr);

    QPointer<platform::ViewController> currentVC;
    QString issueId;
    QString portalId;
    QPointer<platform::ActivityIndicator> activityIndicatorView;

    QPlainTextEdit *commentTextView() const { return text_; }

private:
    QPlainTextEdit *text_ = nullptr;
};
