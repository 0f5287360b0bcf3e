#include "details/Comment.h"

#include "details/TransitionCommentOpener.h"
#include "details/TransitionDraft.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Style.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString commentText(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

} // namespace

Comment::Comment(QObject *parent) : platform::ViewController(parent) {}

Comment::~Comment()
{
    // Gone before the answer, or after a try that did not go through (a window rebuilt under
    // it): the comment waits with the session for the retry.
    RequestWrites *writes = RequestWrites::session();
    if (!draft_ || !writes)
        return;
    if (failed_ && !sending_) {
        draft_->text = textView_ ? textView_->toPlainText() : draft_->text;
        if (draft_->text.isEmpty())
            return;
    } else if (!sending_) {
        return;
    }
    writes->keep(issueId, RequestWrites::Kind::Transition, draft_);
}

QWidget *Comment::loadView()
{
    auto *view = new QWidget;
    platform::Style::setRole(view, platform::Style::Role::Screen);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    textView_ = new QPlainTextEdit(view);
    textView_->setObjectName(QStringLiteral("transitionComment"));
    platform::Style::setRole(textView_, platform::Style::Role::Field);
    // The placeholder is the field's own: it is never part of the text that is sent.
    textView_->setPlaceholderText(commentText("addCommentTransitionPlaceHolder"));
    textView_->setAccessibleName(commentText("addCommentTransitionPlaceHolder"));
    textView_->setTabChangesFocus(true);
    textView_->setPlainText(startText);
    column->addWidget(textView_);
    activityIndicatorView_ = new platform::ActivityIndicator(view);
    activityIndicatorView_->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    return view;
}

void Comment::viewDidLoad()
{
    platform::hideKeyboardWhenTappedAround(this);
    barButton_ = new platform::BarButtonItem(commentText("done"), [this] { createTransition(); }, this);
    barButton_->setAccessibleName(commentText("done"));
    navigationItem()->setRightBarButtonItem(barButton_);
    if (platform::NavigationController *navigation = navigationController()) {
        const QColor header = platform::NamedColors::color(QStringLiteral("HeaderTextColor"));
        navigation->navigationBar()->setTintColor(header);
        navigation->navigationBar()->setTitleTextColor(header);
    }
}

void Comment::createTransition()
{
    // One transition at a time: a second click while one is on its way sends nothing.
    if (sending_)
        return;
    sending_ = true;
    failed_ = false;
    barButton_->setEnabled(false);
    activityIndicatorView_->startAnimating();
    const QString id = transitionName ? transitionName->id.value_or(QString()) : QString();
    // The transition is the session's: it runs to its end when the screen goes, and whatever
    // shows the request then hears how it ended through the registry.
    QPointer<RequestWrites> writes = RequestWrites::session();
    RequestWrite *write = writes ? writes->begin(issueId, RequestWrites::Kind::Transition, this) : nullptr;
    QObject *context = write ? static_cast<QObject *>(write) : this;
    delete draft_;
    draft_ = new TransitionDraft(this);
    draft_->transitionId = id;
    draft_->text = textView_->toPlainText();
    if (write)
        write->setDraft(draft_);
    QPointer<Comment> self(this);
    const QPointer<RequestWrite> tracked(write);
    const auto settle = [self, writes, tracked](RequestWrites::Outcome outcome, const QString &siteWords) {
        if (self) {
            // Hidden behind another tab, the screen tells nobody: what shows the request, or
            // the app's banner, says it then.
            const bool shown = self->isViewLoaded() && self->view()->isVisible();
            if (outcome == RequestWrites::Outcome::Done)
                self->transitionSucceeded();
            else
                self->transitionFailed(outcome, siteWords, shown);
            if (tracked && shown)
                tracked->markSaid();
        }
        if (writes && tracked)
            writes->end(tracked, outcome, siteWords);
    };
    detailRequest_.performTransition(context, issueId, id, draft_->text)
        .done(context, [settle](const platform::Json &) { settle(RequestWrites::Outcome::Done, QString()); })
        .catchError(context, [settle](const HttpErrorHandler &error) {
            const RequestWrites::Outcome outcome = RequestWrites::outcomeOf(error);
            settle(outcome, outcome == RequestWrites::Outcome::Refused ? RequestWrites::siteWordsOf(error) : QString());
        });
}

bool Comment::holdsUnsentWork() const { return sending_ || (textView_ && !textView_->toPlainText().isEmpty()); }

void Comment::transitionSucceeded()
{
    sending_ = false;
    activityIndicatorView_->stopAnimating();
    barButton_->setEnabled(true);
    platform::NavigationController *navigation = navigationController();
    const QList<platform::ViewController *> stack = navigation ? navigation->viewControllers() : QList<platform::ViewController *>();
    const int below = int(stack.indexOf(this)) - 1;
    auto *opener = below >= 0 ? dynamic_cast<TransitionCommentOpener *>(stack.at(below)) : nullptr;
    // Opened by anything else, the screen stays: nobody below would show the new status.
    if (!opener)
        return;
    opener->transitionPerformed();
    navigation->popViewController(true);
}

void Comment::transitionFailed(RequestWrites::Outcome outcome, const QString &siteWords, bool say)
{
    sending_ = false;
    failed_ = true;
    activityIndicatorView_->stopAnimating();
    barButton_->setEnabled(true);
    if (!say)
        return;
    // Unanswered, the site may have moved the request: the user looks before trying again.
    const bool unanswered = outcome == RequestWrites::Outcome::NoAnswer;
    auto *alert = new platform::AlertController(commentText(unanswered ? "writeNoAnswer" : "errorInTransition"),
                                                unanswered ? commentText("writeNoAnswerLook") : siteWords);
    alert->addAction(commentText("ok"), platform::AlertAction::Style::Default);
    present(alert, true);
}
