#pragma once

#include "details/DetailApi.h"
#include "session/RequestWrites.h"
#include "platform/ui/ViewController.h"
#include "site/DefaultDataHolder.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <optional>

class TransitionDraft;

namespace platform {
class ActivityIndicator;
class BarButtonItem;
} // namespace platform

// Moves a request through one of its transitions with an optional comment. Done is off
// while the transition is on its way, so a double click sends it once; on success the
// screen below (a TransitionCommentOpener) is told and this screen pops, on failure the
// typed text stays for another try.
class Comment : public platform::ViewController {
    Q_OBJECT
public:
    explicit Comment(QObject *parent = nullptr);
    ~Comment() override;

    // Set by the opener before the screen is shown.
    QString issueId;
    std::optional<DefaultDataHolder> transitionName;
    // The comment the screen opens on: a refused try's, kept when its screen had gone.
    QString startText;

    QPlainTextEdit *textView() const { return textView_; }
    platform::BarButtonItem *barButton() const { return barButton_; }
    platform::ActivityIndicator *activityIndicatorView() const { return activityIndicatorView_; }

    // Typed text, or the transition on its way.
    bool holdsUnsentWork() const;

    // The Done action.
    void createTransition();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void transitionSucceeded();
    // The typed text stays for another try; said here when say is set.
    void transitionFailed(RequestWrites::Outcome outcome, const QString &siteWords, bool say);

    DetailApi detailRequest_;
    // Its view may go before the screen does.
    QPointer<QPlainTextEdit> textView_;
    platform::BarButtonItem *barButton_ = nullptr;
    platform::ActivityIndicator *activityIndicatorView_ = nullptr;
    bool sending_ = false;
    // The last try was refused or unanswered.
    bool failed_ = false;
    // The try on its way: left with the session's writes when the screen goes first.
    TransitionDraft *draft_ = nullptr;
};
