/*
 * Runs the flows a screen opens on one request: picking a transition, sharing the request or its
 * link, and changing its subscription. Sheets and alerts gather a choice, DetailApi sends it, and
 * the answer comes back through a promise's done or catchError. Transitions only load and hand
 * over to the comment screen here, while shares and subscription changes are writes begun in the
 * session's RequestWrites, so that they can finish without the screen. For these the order is
 * fixed: decide who says a failure, stop the indicator and report to the screen, then end the
 * write. The one state kept here is the replaceable mail opener.
 */
#include "details/CommonRequestActions.h"

#include "details/Comment.h"
#include "details/DetailApi.h"
#include "details/SharedWithActionSheet.h"
#include "details/TransitionDraft.h"
#include "platform/core/LoadTickets.h"
#include "platform/core/UrlBuilder.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenRegistry.h"
#include "session/CommonErrors.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"
#include "site/RequestActionList.h"
#include "ui/AlertControllerExtension.h"
#include "ui/DefaultPopUp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

using platform::AlertController;
using platform::Json;

const QString kTransitionKey = RequestActionList::transitionKey();
// Compared exactly, case included, with a picked entry's anyObject in submitSharedWith; an entry
// with another value there is sent as a person.
const QString kCommonRequestActionsOrganisation = QStringLiteral("ORGANISATION");

QString commonRequestActionsText(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

// Returned by reference, so that setMailOpener assigns the very object canMail and openMail read.
// It starts empty, which means the desktop's mail program.
CommonRequestActions::MailOpener &mailOpener()
{
    static CommonRequestActions::MailOpener current;
    return current;
}

// An installed opener counts as able to mail without asking the desktop, so the sheet offers its
// mail row even where no mail program is set up.
bool canMail()
{
    return mailOpener() || platform::MailComposer().canSendMail();
}

bool openMail(const platform::MailComposer::Mail &mail)
{
    if (mailOpener())
        return mailOpener()(mail);
    return platform::MailComposer().send(mail);
}

// Whether the screen that asked says the failure itself (see RequestWrites::askerSays); with
// no session's writes to say it, it always does.
bool commonRequestActionsAskerSays(const RequestWrites *writes, platform::ViewController *asker,
                                   const std::optional<HttpErrorHandler> &error)
{
    // Without an error the result is false, so a success never counts as said. With an error and
    // no writes it is true at once, and askerSays is consulted only when there are writes whose
    // end could say the failure instead.
    return error && (!writes || RequestWrites::askerSays(asker, *error));
}

// Ends the request's write with the answer; a failure the screen that asked has said is said.
void commonRequestActionsEndWrite(RequestWrites *writes, QObject *context, bool askerSaid,
                                  const std::optional<HttpErrorHandler> &error)
{
    // The context is a RequestWrite only when one was begun. The presenter or the application
    // object may stand in its place, and the cast then gives null and there is nothing to end.
    auto *write = qobject_cast<RequestWrite *>(context);
    if (!writes || !write)
        return;
    // Marked before the write ends, since the end is where a failure that nobody has said yet gets
    // said; marked later, the user could be told twice.
    if (askerSaid && error)
        write->markSaid();
    if (error)
        writes->endWithError(write, *error);
    else
        writes->end(write, RequestWrites::Outcome::Done);
}

// Does not return null: without an application, without a registered "comment" screen, or when
// instantiating it gives nothing, a plain Comment is made.
Comment *newCommentScreen()
{
    platform::Application *app = platform::Application::instance();
    Comment *screen = app && app->screens().containsScreen(QStringLiteral("comment"))
                          ? app->screens().instantiateAs<Comment>(QStringLiteral("comment"))
                          : nullptr;
    return screen ? screen : new Comment;
}

// The write an actions sheet's row starts, if any: a row is chosen again only once its write
// has ended, as the site's answer decides what it offers next.
std::optional<RequestWrites::Kind> commonRequestActionsKindOfRow(const DefaultDataHolder &row)
{
    // A row without a key is looked up as an empty text. A row that matches none of the keys below
    // gets no kind, and withWritesOnTheirWay then never makes it wait.
    const QString key = row.key.value_or(QString());
    if (key == RequestActionList::subscribeKey() || key == RequestActionList::unsubscribeKey())
        return RequestWrites::Kind::Subscription;
    if (key == RequestActionList::transitionKey())
        return RequestWrites::Kind::Transition;
    if (key == RequestActionList::shareRequestKey())
        return RequestWrites::Kind::Share;
    if (key == QStringLiteral("edit"))
        return RequestWrites::Kind::Edit;
    return std::nullopt;
}

} // namespace

QString CommonRequestActions::actionLane() { return QStringLiteral("requestAction"); }

RestPromise CommonRequestActions::getTransitions(QObject *context, const QString &issueKey)
{
    return DetailApi().getTransitions(context, issueKey);
}

void CommonRequestActions::loadTransitions(platform::ViewController *presenter, platform::ActivityIndicator *indicator,
                                           const QString &issueKey)
{
    if (!presenter)
        return;
    // Taken before the request goes out, so that tickets follow the order of the taps and not of
    // the answers. If request A is tapped and then B, A's late answer finds its ticket outdated
    // and neither opens a list nor stops the indicator; B's answer does both.
    const platform::LoadTickets::Ticket ticket = platform::LoadTickets::of(presenter).take(actionLane());
    if (indicator)
        indicator->startAnimating();
    // The indicator belongs to the screen and may be deleted before the answer comes, so it is
    // held weakly.
    QPointer<platform::ActivityIndicator> spinner(indicator);
    // Ignores whether a list was shown: the picker and the error alert both call it on each of
    // their paths, so the indicator stops for a list, an empty list and a failure alike.
    const Completion stop = [spinner](bool) {
        if (spinner)
            spinner->stopAnimating();
    };
    // An older answer would show another request's list, whose choice moves that request;
    // the newer tap keeps the indicator running and shows its own.
    getTransitions(presenter, issueKey)
        .done(presenter, [presenter, issueKey, stop, ticket](const Json &transitions) {
            if (ticket.isCurrent())
                showTransitionPicker(transitions, issueKey, presenter, stop);
        })
        .catchError(presenter, [presenter, stop, ticket](const HttpErrorHandler &error) {
            if (ticket.isCurrent())
                showErrorAlert(error, presenter, stop);
        });
}

QList<DefaultDataHolder> CommonRequestActions::transitionRows(const Json &transitions)
{
    QList<DefaultDataHolder> rows;
    const Json values = transitions["values"];
    // An answer without an array here gives no rows, which showTransitionPicker turns into the
    // "noTransition" alert rather than an error.
    if (!values.isArray())
        return rows;
    for (const Json &value : values.elements()) {
        DefaultDataHolder row;
        // The key is the same for each row; it is the id that tells transitions apart and that
        // openTransitionComment compares with a kept draft.
        row.key = kTransitionKey;
        row.id = value["id"].string();
        row.name = value["name"].string();
        rows.append(row);
    }
    return rows;
}

void CommonRequestActions::showTransitionPicker(const Json &transitions, const QString &issueKey,
                                                platform::ViewController *presenter, Completion completion)
{
    const QList<DefaultDataHolder> rows = transitionRows(transitions);
    if (rows.isEmpty()) {
        presentAlert(presenter, commonRequestActionsText("noTransition"), QString());
        // False although an alert was shown: the flag speaks of the transition list, not of
        // alerts.
        if (completion)
            completion(false);
        return;
    }
    auto *alert = new AlertController(QString(), QString(),
                                      platform::Device::isPhone() ? AlertController::Style::ActionSheet
                                                                  : AlertController::Style::Alert);
    // The choice comes later, when the alert or the screen under it may be gone, so both are held
    // weakly. Without the screen a choice does nothing; without the alert only the dismissal is
    // skipped.
    QPointer<AlertController> shown(alert);
    QPointer<platform::ViewController> opener(presenter);
    // Opened from the status row, and read by a screen reader by the same name.
    auto *picker = new DefaultPopUp(rows, [shown, opener, issueKey](const std::optional<DefaultDataHolder> &row) {
        if (row && opener)
            openTransitionComment(*row, shown, issueKey, opener);
    });
    picker->setTitle(commonRequestActionsText("status"));
    alert->setContentViewController(picker);
    alert->addAction(commonRequestActionsText("cancel"), platform::AlertAction::Style::Cancel);
    if (presenter)
        presenter->present(alert, true);
    if (completion)
        completion(true);
}

void CommonRequestActions::openTransitionComment(const DefaultDataHolder &row, AlertController *alert,
                                                 const QString &issueKey, platform::ViewController *presenter)
{
    // The list closes first, and it does so even when there is no navigation to push the comment
    // screen on.
    if (alert)
        alert->dismiss(true);
    platform::NavigationController *navigation = presenter ? presenter->navigationController() : nullptr;
    if (!navigation)
        return;
    Comment *comment = newCommentScreen();
    // The field takes the request's key, not its numeric id; the same key finds the kept drafts
    // below.
    comment->issueId = issueKey;
    comment->transitionName = row;
    // A refused try of this transition whose screen had gone comes back with its comment.
    if (RequestWrites *writes = RequestWrites::session()) {
        for (QObject *kept : writes->keptAll(issueKey, RequestWrites::Kind::Transition)) {
            auto *draft = qobject_cast<TransitionDraft *>(kept);
            // Only a draft of the chosen transition is used. With drafts kept for "11" and "21"
            // and a row with id "21", the second one's text fills the screen and the first stays
            // kept for a later choice.
            if (draft && draft->transitionId == row.id.value_or(QString())) {
                comment->startText = draft->text;
                // Taking the draft out of the session's keeping makes it ours to delete, so the
                // same text is not offered again. Its text has to be copied before this line, and
                // the draft must not be touched after it.
                delete writes->take(draft);
                break;
            }
        }
    }
    comment->navigationItem()->setTitle(row.name.value_or(QString()));
    // Pushed last, so that the screen already has its request, transition, start text and title
    // when it appears.
    navigation->pushViewController(comment, true);
}

void CommonRequestActions::showErrorAlert(const std::optional<HttpErrorHandler> &error,
                                          platform::ViewController *presenter, Completion completion)
{
    // Stays false when there is no failure, no body or an empty one, as bodyJson is not called
    // then; those cases take the same way as a body that cannot be parsed.
    bool parsed = false;
    const Json body = error && error->json && !error->json->isEmpty() ? error->bodyJson(&parsed) : Json();
    if (parsed) {
        QString message;
        // Only texts directly in the array or object are gathered, each after a line break;
        // numbers and nested values are skipped. The body {"a": "No access", "b": 5} gives a line
        // break and "No access".
        const auto append = [&message](const Json &value) {
            if (value.isString())
                message += u'\n' + value.stringValue();
        };
        if (body.isArray()) {
            for (const Json &element : body.elements())
                append(element);
        } else if (body.isObject()) {
            for (const auto &member : body.members())
                append(member.second);
        }
        presentAlert(presenter, commonRequestActionsText("error"), message);
    } else {
        // A body that is no JSON (a proxy's HTML page) says nothing the user could read: the
        // failure's row says what it can, as it does for every screen.
        const CommonErrors::Decision decision = CommonErrors::decideError(error, false);
        // Only a decision of the Alert kind brings its own title and message, the title as a key
        // still to be localized. For the other kinds the alert has a fixed title and no message.
        if (decision.kind == CommonErrors::Decision::Kind::Alert)
            presentAlert(presenter, Bundle::localized(decision.titleKey), decision.message);
        else
            presentAlert(presenter, commonRequestActionsText("unAuthorizedError"), QString());
    }
    // Called whichever alert was chosen, and always with false, since no list was shown.
    if (completion)
        completion(false);
}

// Ends in a space so that shareRequestLink can append the link directly for the mail's body; where
// the text stands alone, as sheet title or mail subject, it is trimmed.
QString CommonRequestActions::shareText(const QString &issueKey)
{
    return commonRequestActionsText("shareIssue") + u' ' + issueKey + u' ';
}

QString CommonRequestActions::shareLink(const QString &issueKey, const QString &portalId)
{
    const QString site = DetailApi().siteAddress();
    // Without a site address the result is empty rather than a bare path that would lead nowhere.
    if (site.trimmed().isEmpty())
        return {};
    // The encoded form is plain ASCII, with a space as %20 for instance, so the link stays in one
    // piece when pasted or mailed.
    return QString::fromUtf8(platform::UrlBuilder(site)
                                 .segments({QStringLiteral("servicedesk"), QStringLiteral("customer"),
                                            QStringLiteral("portal"), portalId, issueKey})
                                 .build()
                                 .toEncoded());
}

void CommonRequestActions::setMailOpener(MailOpener opener) { mailOpener() = std::move(opener); }

void CommonRequestActions::shareRequestLink(const QString &issueKey, const QString &portalId,
                                            platform::ViewController *presenter)
{
    if (!presenter)
        return;
    const QString link = shareLink(issueKey, portalId);
    const QString intro = shareText(issueKey);
    auto *sheet = new AlertController(intro.trimmed(), link, AlertController::Style::ActionSheet);
    sheet->addAction(commonRequestActionsText("copyLink"), platform::AlertAction::Style::Default, [link](platform::AlertAction *) {
        // Qt can return no clipboard, and the choice then does nothing.
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(link);
    });
    // Asked when the sheet is built, so the mail row is left out when nothing could open a mail.
    // Opening may still fail once the row is chosen, which is why openMail's result is checked
    // there.
    if (canMail()) {
        QPointer<platform::ViewController> opener(presenter);
        sheet->addAction(commonRequestActionsText("email"), platform::AlertAction::Style::Default,
                         [intro, link, opener](platform::AlertAction *) {
            platform::MailComposer::Mail mail;
            mail.subject = intro.trimmed();
            mail.body = intro + link;
            if (!openMail(mail) && opener)
                presentAlert(opener, commonRequestActionsText("nomailservice"), QString());
        });
    }
    sheet->addAction(commonRequestActionsText("cancel"), platform::AlertAction::Style::Cancel);
    presenter->present(sheet, true);
}

AlertController *CommonRequestActions::showRequestActionsPopUp(platform::ViewController *presenter,
                                                               const QList<DefaultDataHolder> &actions,
                                                               std::function<void(const DefaultDataHolder &)> choice)
{
    return AlertControllerExtension::presentChoiceList(presenter, actions, commonRequestActionsText("selectOption"), std::move(choice));
}

QList<DefaultDataHolder> CommonRequestActions::withWritesOnTheirWay(const QList<DefaultDataHolder> &actions,
                                                                    const QString &issueKey)
{
    const RequestWrites *writes = RequestWrites::session();
    QList<DefaultDataHolder> rows = actions;
    for (DefaultDataHolder &row : rows) {
        // Subscribe and unsubscribe rows map to the same kind, so either change on its way makes
        // both wait, while a share row of the same request stays free.
        const std::optional<RequestWrites::Kind> kind = commonRequestActionsKindOfRow(row);
        // Assigned for each row, not only set: a row that came in waiting is freed once its write
        // has ended. Without a session, a kind or a request key, no row waits.
        row.waiting = writes && kind && !issueKey.isEmpty() && writes->isRunning(issueKey, *kind);
    }
    return rows;
}

void CommonRequestActions::changeSubscription(const QString &actionKey, const Json &issue,
                                              platform::ActivityIndicator *indicator,
                                              platform::ViewController *presenter, Report completion)
{
    const std::optional<qint64> id = issue["id"].integer();
    // A missing or non-integer id is passed on as an empty text, so that the overload below is the
    // one place that refuses it and tells the user.
    changeSubscription(actionKey, id ? QString::number(*id) : QString(), issue["key"].string().value_or(QString()), indicator,
                       presenter, std::move(completion));
}

void CommonRequestActions::changeSubscription(const QString &actionKey, const QString &issueId, const QString &issueKey,
                                              platform::ActivityIndicator *indicator,
                                              platform::ViewController *presenter, Report completion)
{
    QPointer<RequestWrites> writes = RequestWrites::session();
    // The answer decides which change the rows offer next: none goes before it.
    if (writes && !issueKey.isEmpty() && writes->isRunning(issueKey, RequestWrites::Kind::Subscription))
        return;
    if (issueId.isEmpty()) {
        // An address without the request would name no request at all.
        showErrorAlert(std::nullopt, presenter, {});
        // The report carries no error because the alert above has already told the user; passing
        // one would invite the screen to say it again.
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    // Started only after both early returns, as neither of them would stop it again.
    if (indicator)
        indicator->startAnimating();
    QPointer<platform::ActivityIndicator> spinner(indicator);
    // The change is the session's: its answer is heard after the screen has gone.
    RequestWrite *write = writes ? writes->begin(issueKey.isEmpty() ? issueId : issueKey, RequestWrites::Kind::Subscription, presenter)
                                 : nullptr;
    if (write)
        write->setAction(actionKey);
    // Answers are bound to this object. A begun write lets them arrive after the screen has gone;
    // without one the presenter takes its place.
    QObject *context = write ? static_cast<QObject *>(write) : presenter;
    QPointer<platform::ViewController> starter(presenter);
    // The screen that asked says a failure itself while the user sees it; else the write's end does.
    const auto settle = [spinner, completion, writes, context, starter](const std::optional<HttpErrorHandler> &error) {
        // Decided once, before the report, because the report may close or change the screen the
        // answer depends on. If the screen no longer says failures, it gets done = false without
        // an error, and the write ends unmarked so that its end says it. If it does, it gets the
        // error and the write is marked as said.
        const bool says = commonRequestActionsAskerSays(writes, starter, error);
        finish(spinner, completion, !error, says ? error : std::nullopt);
        commonRequestActionsEndWrite(writes, context, says, error);
    };
    DetailApi()
        .setNotificationSubscription(context, actionKey, issueId)
        .done(context, [settle](const Json &) { settle(std::nullopt); })
        .catchError(context, [settle](const HttpErrorHandler &error) { settle(error); });
}

void CommonRequestActions::showActionSheet(const QString &issueKey, platform::ActivityIndicator *indicator,
                                           platform::ViewController *presenter, Report completion)
{
    if (!presenter)
        return;
    auto *sheet = new AlertController(QString(), QString(), AlertController::Style::ActionSheet);
    // The picker submits at some later time, so the indicator and the screen are held weakly;
    // submitSharedWith copes with either being gone.
    QPointer<platform::ActivityIndicator> spinner(indicator);
    QPointer<platform::ViewController> asker(presenter);
    SharedWithActionSheet::setSharedWithActionSheet(
        sheet, issueKey, [issueKey, spinner, asker, completion](const QList<UserPickerDataHolder> &chosen) {
            submitSharedWith(chosen, issueKey, spinner, asker, completion);
        });
    sheet->addAction(commonRequestActionsText("cancel"), platform::AlertAction::Style::Cancel);
    presenter->present(sheet, true);
}

void CommonRequestActions::submitSharedWith(const QList<UserPickerDataHolder> &chosen, const QString &issueKey,
                                            platform::ActivityIndicator *indicator, platform::ViewController *presenter,
                                            Report completion)
{
    QStringList people;
    QStringList organisations;
    // For a person "u1", an organisation "7" and a person "u2", chosen in that order, people
    // becomes u1, u2 and organisations 7.
    for (const UserPickerDataHolder &entry : chosen) {
        if (!entry.Id)
            continue;
        (entry.anyObject == kCommonRequestActionsOrganisation ? organisations : people).append(*entry.Id);
    }
    if (indicator)
        indicator->startAnimating();
    QPointer<platform::ActivityIndicator> spinner(indicator);
    QPointer<platform::ViewController> asker(presenter);
    // The answer outlives the sheet, which closes at once, and the screen: the session carries it.
    QPointer<RequestWrites> writes = RequestWrites::session();
    // Without a session the application object carries the answer: the report still comes after
    // the screen has gone, but there is no write to end.
    QObject *context = writes ? static_cast<QObject *>(writes->begin(issueKey, RequestWrites::Kind::Share)) : QCoreApplication::instance();
    DetailApi()
        .shareRequest(context, people, organisations, issueKey)
        // Any success is done: the site answers an accepted share with an empty 204.
        .done(context, [spinner, completion, writes, context](const Json &) {
            finish(spinner, completion, true, std::nullopt);
            commonRequestActionsEndWrite(writes, context, !spinner.isNull(), std::nullopt);
        })
        .catchError(context, [spinner, asker, completion, writes, context](const HttpErrorHandler &error) {
            // The screen that asked says it while the user sees it; else the write's end does.
            const bool says = commonRequestActionsAskerSays(writes, asker, error);
            // As with a subscription change, the error goes to the screen only if the screen is
            // the one to say it; otherwise the report has just done = false.
            finish(spinner, completion, false, says ? std::optional(error) : std::nullopt);
            commonRequestActionsEndWrite(writes, context, says, error);
        });
}

void CommonRequestActions::finish(platform::ActivityIndicator *indicator, const Report &completion, bool done,
                                  const std::optional<HttpErrorHandler> &error)
{
    // Stopped before the report: a screen that answers the report by starting a new load with the
    // same indicator would otherwise see it stopped straight away.
    if (indicator)
        indicator->stopAnimating();
    if (completion)
        completion(done, error);
}

void CommonRequestActions::presentAlert(platform::ViewController *presenter, const QString &title,
                                        const QString &message)
{
    // Callers may pass a screen that is missing or already gone. Nothing is shown then, and
    // nothing is created that no screen would present.
    if (!presenter)
        return;
    auto *alert = new AlertController(title, message);
    alert->addAction(commonRequestActionsText("ok"), platform::AlertAction::Style::Default);
    presenter->present(alert, true);
}
