/*
 * Turns a failed call into a Decision (an alert, an empty-state page or a new sign-in) and carries
 * it out. The decide functions only judge; the handle functions pass the decision to apply() or to
 * the screen's own callbacks. Refusals that need a new sign-in become Pending entries in one list
 * held by Shared, so failures arriving together wait for a single keyring read and sign-in. When
 * that run ends, its list is detached from Shared first; then the entries whose owners still live
 * are answered by a retry, their own callback, a page or a shared alert.
 */
#include "session/CommonLogout.h"
#include "session/CommonLogin.h"
#include "session/CommonErrors.h"

#include "ui/SearchFailureLine.h"

#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/Images.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "session/CancelAllSessionTasks.h"
#include "session/ReloginCredentials.h"
#include "session/RefusalTable.h"
#include "site/CookieStore.h"

#include <QStringDecoder>

namespace {

using Decision = CommonErrors::Decision;

// titleKey is a key that apply() and lineText() look up in Bundle later, while message is shown as
// it stands and so must already be localized or come from the site.
Decision alert(const QString &titleKey, const QString &message = {})
{
    Decision d;
    d.kind = Decision::Kind::Alert;
    d.titleKey = titleKey;
    d.message = message;
    return d;
}

Decision page(EmptyStateApp app, const QString &image)
{
    Decision d;
    d.kind = Decision::Kind::Page;
    d.page = app;
    d.imageName = image;
    return d;
}

// Keeps the session generation the refused call was sent with: silentRelogin() compares it with
// the kept one to tell a stale refusal from an ended session. A missing status counts as 401.
Decision relogin(const HttpErrorHandler &error)
{
    Decision d;
    d.kind = Decision::Kind::Relogin;
    d.status = error.statusCode.value_or(401);
    d.sessionGeneration = error.sessionGeneration;
    return d;
}

// Compares key by key, because a lookup in the map itself would be case-sensitive. Absent headers
// count as the header not being there.
bool commonErrorsHasHeader(const std::optional<QVariantMap> &headers, const QString &name)
{
    if (!headers)
        return false;
    // Header names are case-insensitive on the wire (HTTP/2 sends them in lower case).
    for (auto it = headers->cbegin(); it != headers->cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The alert message a readable JSON body makes, or nothing when the body is no JSON object
// or array (a bare value at top level counts as unreadable).
std::optional<QString> messageOfBody(const QByteArray &body)
{
    bool ok = false;
    const platform::Json json = platform::Json::parse(body, &ok);
    if (!ok || !(json.isObject() || json.isArray()))
        return std::nullopt;

    // A non-empty "errors" array wins over the other forms.
    // {"errors":[{"field":"name","errorMessage":"too short"}]} gives "name : too short" and a line
    // break; an element lacking either string is passed over.
    const platform::Json errors = json["errors"];
    if (errors.isArray() && errors.size() > 0) {
        QString text;
        for (const platform::Json &element : errors.elements()) {
            const std::optional<QString> field = element["field"].string();
            const std::optional<QString> message = element["errorMessage"].string();
            if (field && message)
                text += *field + QStringLiteral(" : ") + *message + u'\n';
        }
        return text;
    }
    if (const std::optional<QString> message = json["errorMessage"].string())
        return *message;

    // Otherwise the strings at top level are joined, one to a line: ["a", 5, "b"] gives "a" and
    // "b", and {"reasonCode":"x","detail":"No"} gives "No". Nested values and numbers are dropped.
    QString text;
    if (json.isArray()) {
        for (const platform::Json &element : json.elements())
            if (const std::optional<QString> value = element.string())
                text += *value + u'\n';
    } else {
        for (const auto &[name, value] : json.members()) {
            if (name == QStringLiteral("reasonCode"))
                continue;
            if (const std::optional<QString> member = value.string())
                text += *member + u'\n';
        }
    }
    // The text may be empty, as for {}, yet it is still a value and not nullopt: the caller counts
    // such a body as a message, and lineText() falls back to the title.
    return text;
}

// Asks the clock of the current services first, so that the re-login window follows a replaced
// clock; the system time serves when there is none.
QDateTime commonErrorsNow()
{
    const platform::Clock *clock = platform::Services::current().clock;
    return clock ? clock->now() : QDateTime::currentDateTimeUtc();
}

} // namespace

// One failure waiting for the re-login, with what is needed to answer it. The objects are held
// weakly, since a screen may close while the keyring or the sign-in is still at work. Entries are
// built with positional braces, so the order of the first six members must stay as the callers
// give them.
struct CommonErrors::Pending {
    // The screen's CommonErrors that handed the failure over; the run's re-login answers it.
    QPointer<CommonErrors> owner;
    QPointer<platform::ViewController> viewController;
    bool isAlert = true;
    QPointer<platform::TableView> listView;
    QPointer<platform::ActivityIndicator> activityIndicator;
    // Asks for the screen's work again, after a re-login or from the button of an installed page.
    Retry completion;
    // Set by signInAgain(): the caller shows the failure itself.
    std::function<void()> failed;
    // Set by a screen that draws its own page, or a list that tells its failure in its own
    // line: the keyring is locked, cancelled or slow, and it says so itself (the session
    // stays) as a list's page does.
    std::function<void()> keyringLocked;

    // Evaluated anew at each use: once the list is destroyed this turns false, and the failure is
    // treated as one of a screen that alerts.
    bool pageMode() const { return !isAlert && listView; }
};

// common is what startRelogin() hands to CommonLogin; entityInfo supplies the site address for the
// alerts that sign out.
CommonErrors::CommonErrors(QObject *parent) : QObject(parent)
{
    CoreDataStack store;
    common.entityInfo = store.fetchOrCreate<UserInfo>();
    entityInfo = store.fetchOrCreate<UserInfo>();
}

CommonErrors::~CommonErrors() = default;

namespace {

// A refusal without a message of the site's: a missing right on a list's page; in an alert,
// the sign-in's own words for a refused sign-in, the missing right otherwise.
Decision refused(const HttpErrorHandler &error, bool pageMode)
{
    // The status is not looked at in page mode: a refused sign-in and a missing right give the
    // same page there.
    if (pageMode)
        return page(EmptyStateApp::customerRequestsError, QStringLiteral("customerRequestsError"));
    if (error.statusCode == 401 && error.sentTo == HttpErrorHandler::SentTo::SiteWithoutSession)
        return alert(QStringLiteral("unAuthorized"));
    return alert(QStringLiteral("noPermission"));
}

Decision commonErrorsServerFault(bool pageMode)
{
    return pageMode ? page(EmptyStateApp::internalServerError, QStringLiteral("noInternet"))
                    : alert(QStringLiteral("internalServerError"));
}

Decision commonErrorsNoAnswer(bool pageMode)
{
    return pageMode ? page(EmptyStateApp::timeOut, QStringLiteral("noInternet")) : alert(QStringLiteral("unableToConnect"));
}

// The body as UTF-8 bytes; empty when absent, empty or no UTF-8 text.
QByteArray readableBody(const HttpErrorHandler &error)
{
    if (!error.json)
        return {};
    // The decoding takes place when the result is converted to QString, so hasError() has to be
    // asked after that line. One invalid byte discards the whole body, which then counts as none.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*error.json);
    return decoder.hasError() ? QByteArray() : text.toUtf8();
}

} // namespace

// The first matching check wins, and the order matters: what the answer as a whole says comes
// before its body, and the body before the bare status. An Alert can come back even in page mode,
// so callers must be ready for each kind.
Decision CommonErrors::decideError(const std::optional<HttpErrorHandler> &error, bool pageMode)
{
    if (!error)
        return pageMode ? page(EmptyStateApp::noInternet, QStringLiteral("noInternet"))
                        : alert(QStringLiteral("unableToConnect"));
    // Asked ahead of the status, since a 401 or 403 carrying this header would otherwise go to
    // RefusalTable and could start a re-login.
    if (commonErrorsHasHeader(error->responseHeader, QStringLiteral("X-Authentication-Denied-Reason")))
        return alert(QStringLiteral("captchaHelp"));
    // The site sent the call on elsewhere and it was not followed: said as that, whatever
    // the status.
    if (error->redirectRefused())
        return alert(QStringLiteral("error"), Bundle::localized(QStringLiteral("httpErrorRedirectRefused")));
    // A status without its whole body says nothing of what the site did: a 401 cut short is
    // no ended session, a 500 cut short no server fault.
    if (error->outcomeUnknown())
        return commonErrorsNoAnswer(pageMode);

    const QByteArray body = readableBody(*error);
    // For a refusal, three cases follow from this: no body or one that is no UTF-8 is None, a JSON
    // object or array is Message even when its text is empty, and anything else, such as an HTML
    // page, is Other.
    const std::optional<QString> message = body.isEmpty() ? std::nullopt : messageOfBody(body);
    const int status = error->statusCode.value_or(0);
    if (status == 401 || status == 403) {
        const RefusalTable::Body kind = body.isEmpty() ? RefusalTable::Body::None
                                        : message      ? RefusalTable::Body::Message
                                                       : RefusalTable::Body::Other;
        switch (RefusalTable::lead(status, error->sentTo, kind)) {
        case RefusalTable::Leads::SignInAgain:
            return relogin(*error);
        case RefusalTable::Leads::SiteMessage:
            // message holds a value only when kind is Body::Message, so the table has to answer
            // SiteMessage for that kind alone.
            return alert(QStringLiteral("error"), *message);
        case RefusalTable::Leads::Refused:
            return refused(*error, pageMode);
        case RefusalTable::Leads::ServiceFailed:
            return commonErrorsServerFault(pageMode);
        }
    }
    // Without a message the status alone decides. With one, the site's words win over the status:
    // a 500 with {"errorMessage":"Down"} becomes an alert saying "Down", in page mode too, and not
    // the server fault page.
    if (!message)
        return decideStatusCode(*error, pageMode);
    return alert(QStringLiteral("error"), *message);
}

// Judges by status without reading the body. The first two checks repeat those of decideError()
// because handleStatusCode() comes here directly.
Decision CommonErrors::decideStatusCode(const HttpErrorHandler &error, bool pageMode)
{
    if (error.redirectRefused())
        return alert(QStringLiteral("error"), Bundle::localized(QStringLiteral("httpErrorRedirectRefused")));
    if (error.outcomeUnknown())
        return commonErrorsNoAnswer(pageMode);
    switch (error.statusCode.value_or(0)) {
    case 401:
    case 403:
        // The matched case proves that statusCode has a value. The table is asked with Body::None,
        // so there is no site text to show, and SiteMessage is treated like Refused.
        switch (RefusalTable::lead(*error.statusCode, error.sentTo, RefusalTable::Body::None)) {
        case RefusalTable::Leads::SignInAgain:
            return relogin(error);
        case RefusalTable::Leads::ServiceFailed:
            return commonErrorsServerFault(pageMode);
        case RefusalTable::Leads::SiteMessage:
        case RefusalTable::Leads::Refused:
            return refused(error, pageMode);
        }
        // Reached only if the lookup gives none of the values listed above; without this return,
        // control would run on into the 404 case.
        return refused(error, pageMode);
    case 404:
        return pageMode ? page(EmptyStateApp::customerRequestsError, QStringLiteral("customerRequestsError"))
                        : alert(QStringLiteral("customerRequestsError"));
    case 500:
    case 501:
        return commonErrorsServerFault(pageMode);
    // Takes in a missing status, which was turned into 0, as well as codes such as 400 or 502: all
    // of them are told as no answer.
    default:
        return commonErrorsNoAnswer(pageMode);
    }
}

// A page needs both isAlert unset and a list to stand on; if either is missing, the failure is
// decided as an alert.
void CommonErrors::handleError(platform::ViewController *viewController, bool isAlert, platform::TableView *listView,
                               const std::optional<HttpErrorHandler> &error,
                               platform::ActivityIndicator *activityIndicator, Retry completion)
{
    apply(decideError(error, !isAlert && listView), viewController, isAlert, listView, activityIndicator,
          std::move(completion));
}

// For failures to be judged by status alone: a message in the body is not shown, unlike in
// handleError().
void CommonErrors::handleStatusCode(platform::ViewController *viewController, bool isAlert,
                                    platform::TableView *listView, const HttpErrorHandler &error,
                                    platform::ActivityIndicator *activityIndicator, Retry completion)
{
    apply(decideStatusCode(error, !isAlert && listView), viewController, isAlert, listView, activityIndicator,
          std::move(completion));
}

void CommonErrors::handleErrorInLine(platform::ViewController *viewController, const HttpErrorHandler &error,
                                     platform::ActivityIndicator *activityIndicator,
                                     const std::function<void(const QString &)> &show, Retry retry)
{
    // With page mode off, the decision is either an Alert or a Relogin, so what is not a Relogin
    // has a title key or message that lineText() can use.
    const Decision decision = decideError(error, false);
    if (decision.kind != Decision::Kind::Relogin) {
        if (show)
            show(lineText(decision));
        return;
    }
    // The list waits for the run's re-login, and hears how it ended in its own line: a list
    // left without rows and without a word would read as "no matches", and a question of
    // the keyring's would wait behind the sheet the list stands on.
    if (activityIndicator)
        activityIndicator->startAnimating();
    // Marked as alerting and given no list, so pageMode() is false and no page is installed; the
    // two callbacks set below speak in the line instead.
    Pending pending{this, viewController, true, nullptr, activityIndicator, std::move(retry)};
    // The decision kept here is a Relogin, for which screenPage() gives the "unAuthorizedError"
    // text; its picture is not used in a line.
    pending.failed = [show, decision] {
        if (show)
            show(screenPage(decision).text);
    };
    pending.keyringLocked = [show] {
        if (show)
            show(Bundle::localized(QStringLiteral("keychainUnavailable")));
    };
    silentRelogin(decision.status, decision.sessionGeneration, std::move(pending));
}

void CommonErrors::handleErrorInList(platform::ViewController *list, const HttpErrorHandler &error,
                                     platform::ActivityIndicator *activityIndicator, SearchFailureLine *line,
                                     std::function<void()> askAgain, std::function<void()> shown,
                                     std::function<bool()> current)
{
    QPointer<platform::ViewController> alive(list);
    QPointer<SearchFailureLine> where(line);
    // Checked when an answer comes and not on entry: during a re-login the list may be closed, or
    // may have moved on to another question. An empty current counts as still current.
    const auto wanted = [alive, current] { return alive && (!current || current()); };
    const auto again = [wanted, askAgain] {
        if (wanted() && askAgain)
            askAgain();
    };
    // The same again serves as the line's retry and as what follows a successful re-login, so both
    // routes pass the wanted() check before asking.
    handleErrorInLine(
        list, error, activityIndicator,
        [wanted, where, again, shown](const QString &text) {
            if (!wanted() || !where)
                return;
            where->say(text, again);
            if (shown)
                shown();
        },
        [again](bool) { again(); });
}

// Turns a decision into text and picture for a screen that draws its own page, whichever kind it
// is. A Page without a detail key gives an empty text.
CommonErrors::ScreenPage CommonErrors::screenPage(const Decision &decision)
{
    switch (decision.kind) {
    case Decision::Kind::Page: {
        const std::optional<QString> detail = decision.page.detailKey();
        return {detail ? Bundle::localized(*detail) : QString(), decision.imageName};
    }
    // Shown when the re-login has not helped; while it is still running, callers do not come here.
    case Decision::Kind::Relogin:
        return {Bundle::localized(QStringLiteral("unAuthorizedError")), QStringLiteral("Authorization")};
    case Decision::Kind::Alert:
        break;
    }
    return {lineText(decision), QStringLiteral("customerRequestsError")};
}

// Decides in page mode to get page texts and pictures, but hands them to show instead of
// installing a page. If a new sign-in is needed, show is called only when that fails or the
// keyring cannot be read for now; on success retry runs.
void CommonErrors::handleScreenFailure(platform::ViewController *viewController,
                                       const std::optional<HttpErrorHandler> &error,
                                       platform::ActivityIndicator *activityIndicator,
                                       std::function<void(const ScreenPage &)> show, std::function<void()> retry)
{
    const Decision decision = decideError(error, true);
    if (decision.kind != Decision::Kind::Relogin) {
        if (show)
            show(screenPage(decision));
        return;
    }
    // No list is given although the screen shows a page: with one, and isAlert false, the re-login
    // would install a page of its own instead of calling the screen's callbacks.
    Pending pending{this, viewController, true, nullptr, activityIndicator, [retry](bool) {
                        if (retry)
                            retry();
                    }};
    pending.failed = [show, decision] {
        if (show)
            show(screenPage(decision));
    };
    pending.keyringLocked = [show] {
        if (show)
            show({Bundle::localized(QStringLiteral("keychainUnavailable")), QStringLiteral("noInternet")});
    };
    silentRelogin(decision.status, decision.sessionGeneration, std::move(pending));
}

// Trimming removes the line break that messageOfBody() leaves at the end: "name : too short" plus
// a break becomes "name : too short". A message of blanks alone gives way to the localized title.
QString CommonErrors::lineText(const Decision &decision)
{
    const QString message = decision.message.trimmed();
    return message.isEmpty() ? Bundle::localized(decision.titleKey) : message;
}

// An alert drops completion, as its only button just closes it; the work can be asked for again
// from a page's button or after a re-login.
void CommonErrors::apply(const Decision &decision, platform::ViewController *viewController, bool isAlert,
                         platform::TableView *listView, platform::ActivityIndicator *activityIndicator,
                         Retry completion)
{
    switch (decision.kind) {
    case Decision::Kind::Alert:
        presentAlert(viewController, Bundle::localized(decision.titleKey), decision.message);
        return;
    case Decision::Kind::Page:
        installPage(decision.page, decision.imageName, viewController, listView, std::move(completion));
        return;
    case Decision::Kind::Relogin:
        silentRelogin(decision, viewController, isAlert, listView, activityIndicator, std::move(completion));
        return;
    }
}

void CommonErrors::presentAlert(platform::ViewController *viewController, const QString &title, const QString &message)
{
    auto *alert = new platform::AlertController(title, message, platform::AlertController::Style::Alert);
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
    presentWhenFree(viewController, alert);
}

// The run's one re-login, shared by every screen's CommonErrors: the failures waiting for the
// one in flight, and which kept session the last successful one made and when. It lives
// with the HTTP client, so a new set of services (a test) starts with none.
struct CommonErrors::Shared : QObject {
    // Set from startRelogin() until endRun(); a non-null pointer means that a keyring read or
    // sign-in is under way and that its list takes further failures.
    std::shared_ptr<QList<Pending>> waiting;
    // Keeps the notice about the missing keyring to one showing for the lifetime of this object.
    bool toldNoKeyring = false;
    // Written together with madeAt, so a value here means that the time is valid as well.
    std::optional<quint64> madeSession;
    QDateTime madeAt;

    // Finds the state by object name among the client's direct children, or creates it there; as a
    // child it is deleted with the client. Without a client, one static object serves the process.
    static Shared *of()
    {
        static const QString name = QStringLiteral("kelvaron-run-relogin");
        QObject *owner = platform::Services::current().http;
        if (!owner) {
            static Shared fallback;
            return &fallback;
        }
        // Shared has no Q_OBJECT macro, so it is searched for as a plain QObject; the cast relies
        // on no other child of the client bearing this name.
        if (auto *found = owner->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return static_cast<Shared *>(found);
        auto *made = new Shared;
        made->setObjectName(name);
        made->setParent(owner);
        return made;
    }
};

// True when the refused call used the very session that the last re-login made, and that was less
// than reloginRetryWindowSeconds ago. With 7 made and 7 still kept, a call sent with 7 or with no
// known generation matches; one sent with 6 does not. This is what stops an endless round of
// sign-in and refusal.
bool CommonErrors::reloginJustSucceeded(const std::optional<quint64> &sentWith) const
{
    const Shared *shared = Shared::of();
    const quint64 kept = CookieStore::sessionGeneration();
    return shared->madeSession == kept && sentWith.value_or(kept) == kept
           && shared->madeAt.secsTo(commonErrorsNow()) < reloginRetryWindowSeconds;
}

// Ends in done(true) when the call can be sent again and done(false) when the re-login failed or
// the keyring alert was cancelled. done is not called if this object is gone by then, or if the
// user signs out while the keyring is being read and it then yields the credentials.
void CommonErrors::signInAgain(platform::ViewController *viewController, platform::ActivityIndicator *activityIndicator,
                               const HttpErrorHandler &refused, std::function<void(bool)> done)
{
    Pending pending{this, viewController, true, nullptr, activityIndicator, [done](bool) {
                        if (done)
                            done(true);
                    }};
    pending.failed = [done] {
        if (done)
            done(false);
    };
    silentRelogin(refused.statusCode.value_or(401), refused.sessionGeneration, std::move(pending));
}

// Leaves failed and keyringLocked unset, so the outcome is shown by this class itself, as the
// list's page or as an alert.
void CommonErrors::silentRelogin(const Decision &decision, platform::ViewController *viewController, bool isAlert,
                                 platform::TableView *listView, platform::ActivityIndicator *activityIndicator,
                                 Retry completion)
{
    silentRelogin(decision.status, decision.sessionGeneration,
                  Pending{this, viewController, isAlert, listView, activityIndicator, std::move(completion)});
}

// Takes the first way that fits: retry with a newer session, report a fresh session as refused,
// join the re-login under way, or start one. The first two answer within this call; the others
// keep the entry until the run ends.
void CommonErrors::silentRelogin(int status, const std::optional<quint64> &sentWith, Pending pending)
{
    platform::ViewController *viewController = pending.viewController;
    const bool isAlert = pending.isAlert;
    platform::TableView *listView = pending.listView;
    platform::ActivityIndicator *activityIndicator = pending.activityIndicator;
    Shared *shared = Shared::of();
    // For example, a call sent with generation 4 and refused while 5 is kept is simply repeated. A
    // call without a known generation cannot be judged this way and goes on to the next checks.
    if (sentWith && *sentWith < CookieStore::sessionGeneration()) {
        // Sent with a session that has been renewed since (its answer came after the
        // re-login ended): asked again with the kept one, without signing in again.
        if (activityIndicator)
            activityIndicator->stopAnimating();
        if (pending.completion)
            pending.completion(true);
        return;
    }
    if (reloginJustSucceeded(sentWith)) {
        // The session a re-login has just made is refused too: tell the user rather than
        // signing in again. Once the window has passed, an ended session may sign in anew.
        if (activityIndicator)
            activityIndicator->stopAnimating();
        if (pending.failed) {
            pending.failed();
            return;
        }
        if (status == 403) {
            // Only the status is carried over, so the decision rests on 403 and the defaults of
            // the other fields; body, headers and session generation of the first refusal play no
            // part.
            HttpErrorHandler refusedAgain;
            refusedAgain.statusCode = 403;
            apply(decideStatusCode(refusedAgain, pending.pageMode()), viewController, isAlert, listView, nullptr,
                  pending.completion);
            return;
        }
        reloginFailed(viewController, pending.pageMode(), listView, pending.completion);
        return;
    }
    if (shared->waiting) {
        // One re-login answers every failure that arrives while it runs.
        if (activityIndicator)
            activityIndicator->startAnimating();
        shared->waiting->append(std::move(pending));
        return;
    }
    // Shared ownership keeps the entries alive for the callbacks of the keyring and the sign-in
    // after endRun() has let go of the list.
    auto waiting = std::make_shared<QList<Pending>>();
    waiting->append(std::move(pending));
    startRelogin(waiting);
}

// The first entry whose owner still exists lends its CommonErrors for work done on behalf of all.
// Null means that nobody is left to be answered.
CommonErrors *CommonErrors::speakerOf(const QList<Pending> &waiting)
{
    for (const Pending &p : waiting)
        if (p.owner)
            return p.owner;
    return nullptr;
}

// May be null although speakerOf() finds someone, when the owner lives but its view controller
// does not; presentWhenFree() then uses the root view controller.
platform::ViewController *CommonErrors::presenterOf(const QList<Pending> &waiting)
{
    for (const Pending &p : waiting)
        if (p.owner && p.viewController)
            return p.viewController;
    return nullptr;
}

// Called for a first failure and again from the keyring alert's "tapAgain". Callers must have
// checked that Shared::waiting is null, or the list of the run under way would be replaced.
void CommonErrors::startRelogin(const std::shared_ptr<QList<Pending>> &waiting)
{
    // The re-login belongs to the run's session object, not to the screen that asked first:
    // the keyring's answer and the sign-in answer every screen still waiting when they come.
    Shared *shared = Shared::of();
    shared->waiting = waiting;
    QPointer<Shared> run(shared);
    // Clears the list only if it is still this run's own, so that a late ending cannot detach the
    // entries of a newer run.
    auto endRun = [run, waiting] {
        if (run && run->waiting == waiting)
            run->waiting.reset();
    };
    // Taken before the read starts, so that a sign-out during the read shows as a changed count.
    const quint64 signOuts = CookieStore::signOutCount();
    ReloginCredentials::read()
        .done(shared,
              [run, waiting, signOuts, endRun](const ReloginCredentials::Stored &stored) {
                  CommonErrors *speaker = speakerOf(*waiting);
                  if (CookieStore::signOutCount() != signOuts || !speaker) {
                      // Signed out while the keyring answered, or nobody waits any more:
                      // nothing is sent.
                      endRun();
                      return;
                  }
                  // Covers the entries present when the credentials arrive; those that join later
                  // start their indicator in silentRelogin().
                  for (const Pending &p : *waiting)
                      if (p.activityIndicator)
                          p.activityIndicator->startAnimating();
                  CommonLogin login(speaker->common);
                  login.answersTo = run.data();
                  login.login(
                      presenterOf(*waiting), stored.userName, stored.password, std::nullopt,
                      [run, waiting, endRun](bool succeeded, const std::optional<HttpErrorHandler> &failure) {
                          // Must come before the waiters are answered: a retry or callback that
                          // leads to silentRelogin() again would otherwise be added to the list
                          // being walked below, and would find a finished run to wait for.
                          endRun();
                          for (const Pending &p : *waiting)
                              if (p.activityIndicator)
                                  p.activityIndicator->stopAnimating();
                          if (succeeded) {
                              if (run) {
                                  // Recorded before the retries go out, so that
                                  // reloginJustSucceeded() recognises the new session if a
                                  // repeated call is refused as well.
                                  run->madeSession = CookieStore::sessionGeneration();
                                  run->madeAt = commonErrorsNow();
                              }
                              for (const Pending &p : *waiting)
                                  if (p.owner && p.completion)
                                      p.completion(true);
                              return;
                          }
                          if (!failure) {
                              // The sign-in has told the user already; a list is left its page.
                              leaveWaitersTheirPage(*waiting);
                              return;
                          }
                          tellReloginFailed(*waiting);
                      });
              })
        .catchError(shared, [waiting, endRun](const platform::KeychainError &error) {
            // The run is closed first, because the alert shown next may start another one with
            // "tapAgain".
            endRun();
            if (CommonErrors *speaker = speakerOf(*waiting))
                speaker->keychainFailed(error, waiting);
        });
}

// Runs on one waiter's CommonErrors but answers for all of them. The error code chooses between
// signing out, a notice about the missing keyring, and keeping the session for another try.
void CommonErrors::keychainFailed(const platform::KeychainError &error, const std::shared_ptr<QList<Pending>> &waiting)
{
    // Some indicators are already turning before the keyring answers: handleErrorInLine() starts
    // its own at once, and so do entries that joined a running re-login.
    for (const Pending &p : *waiting)
        if (p.activityIndicator)
            p.activityIndicator->stopAnimating();
    // Only a missing item means the credentials are gone.
    if (error.code == platform::KeychainError::Code::NotFound) {
        leaveWaitersTheirPage(*waiting);
        presentSignOutAlert(presenterOf(*waiting));
        return;
    }
    if (error.code == platform::KeychainError::Code::NoBackend) {
        // No keyring will ever answer in this run: trying again cannot help. Said once;
        // after that the ended session is shown as any other.
        Shared *shared = Shared::of();
        if (!shared->toldNoKeyring) {
            shared->toldNoKeyring = true;
            leaveWaitersTheirPage(*waiting);
            presentNoKeyringAlert(presenterOf(*waiting));
            return;
        }
        tellReloginFailed(*waiting);
        return;
    }
    // Locked, cancelled or slow: the session stays. A list shows a page whose button asks
    // for the screen's own work again; the others share one alert that tries the keyring again.
    auto alerting = std::make_shared<QList<Pending>>();
    // The order of the tests decides who speaks: a list in page mode gets its page, then a
    // screen's own keyringLocked is used. Entries from signInAgain() have only failed, so they go
    // into the shared alert and hear of the failure if it is cancelled.
    for (const Pending &p : *waiting) {
        if (!p.owner)
            continue;
        if (p.pageMode())
            p.owner->installPage(EmptyStateApp::otherIssue, QStringLiteral("noInternet"), p.viewController,
                                 p.listView, p.completion, Bundle::localized(QStringLiteral("keychainUnavailable")));
        else if (p.keyringLocked)
            p.keyringLocked();
        else
            alerting->append(p);
    }
    if (!alerting->isEmpty())
        presentKeychainAlert(alerting);
}

// The list holds only the entries left for the shared alert, and the run they came from has
// already ended. Both buttons work on that list, so it lives as long as the alert's actions do.
void CommonErrors::presentKeychainAlert(const std::shared_ptr<QList<Pending>> &waiting)
{
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("keychainUnavailable")), QString(),
                                                platform::AlertController::Style::Alert);
    // Cancelled, the failures are shown as what they are to the screen: a list left empty
    // gets its page, so the work can be asked for again once the keyring is open.
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel,
                     [waiting](platform::AlertAction *) {
                         for (const Pending &p : *waiting) {
                             if (!p.owner)
                                 continue;
                             // Lists in page mode were served in keychainFailed(), so a list met
                             // here came with isAlert set. An entry with neither callback nor list
                             // gets nothing more than the alert it has seen.
                             if (p.failed)
                                 p.failed();
                             else if (p.listView)
                                 p.owner->installPage(EmptyStateApp::otherIssue, QStringLiteral("noInternet"),
                                                      p.viewController, p.listView, p.completion,
                                                      Bundle::localized(QStringLiteral("keychainUnavailable")));
                         }
                     });
    alert->addAction(Bundle::localized(QStringLiteral("tapAgain")), platform::AlertAction::Style::Default,
                     [waiting](platform::AlertAction *) {
                         CommonErrors *speaker = speakerOf(*waiting);
                         if (!speaker)
                             return;
                         // Another failure may have begun a re-login while the alert was up; the
                         // entries then join that run, so that two sign-ins do not go on side by
                         // side.
                         Shared *shared = Shared::of();
                         if (shared->waiting) {
                             shared->waiting->append(*waiting);
                             return;
                         }
                         speaker->startRelogin(waiting);
                     });
    presentWhenFree(presenterOf(*waiting), alert);
}

// "cancel" leaves the session as it is; "login" drops the running requests and logs out.
void CommonErrors::presentNoKeyringAlert(platform::ViewController *viewController)
{
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("keychainMissing")), QString(),
                                                platform::AlertController::Style::Alert);
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    // Copied as text into the action, so that the button still works after this CommonErrors has
    // been destroyed.
    const QString site = entityInfo && entityInfo->url ? *entityInfo->url : QString();
    alert->addAction(Bundle::localized(QStringLiteral("login")), platform::AlertAction::Style::Default,
                     [site](platform::AlertAction *) {
                         CancelAllSessionTasks::run();
                         CommonLogout::logout(site);
                     });
    presentWhenFree(viewController, alert);
}

// Shows the alert now or once the one on top is destroyed, checking again at that moment: with A
// showing and B and C waiting, B follows A, and C waits anew if it then finds B on top.
void CommonErrors::presentWhenFree(platform::ViewController *viewController, platform::AlertController *alert)
{
    // An alert already up (the keyring's own notice at start) would swallow this one: it
    // follows once that one is gone.
    if (platform::AlertController *shown = platform::AlertController::topAlert()) {
        QPointer<platform::ViewController> presenter(viewController);
        // The waiting alert is the connection's context, so nothing is called if it is destroyed
        // first. The presenter is held weakly, and if it has gone the root view controller takes
        // its place.
        connect(shown, &QObject::destroyed, alert, [presenter, alert] { presentWhenFree(presenter, alert); });
        return;
    }
    if (viewController)
        viewController->present(alert, true);
    else
        platform::ViewController::presentOnRootViewController(alert, true, {}, false);
}

// Used when the user is told by other means, such as a sign-out alert. Entries that would only
// alert are left out on purpose, as they would add a second alert on the same matter.
void CommonErrors::leaveWaitersTheirPage(const QList<Pending> &waiting)
{
    for (const Pending &p : waiting) {
        if (!p.owner)
            continue;
        if (p.failed)
            p.failed();
        else if (p.pageMode())
            p.owner->reloginFailed(p.viewController, true, p.listView, p.completion);
    }
}

// For two lists in page mode and three alerting screens, this makes two pages and one alert.
// Entries with a failed callback are told through it and do not use up the shared alert.
void CommonErrors::tellReloginFailed(const QList<Pending> &waiting)
{
    // Each list gets its page; the screens that would alert share one alert.
    bool alerted = false;
    for (const Pending &p : waiting) {
        if (!p.owner)
            continue;
        if (p.failed) {
            p.failed();
            continue;
        }
        // The first living entry that alerts presents for the rest; entries without an owner are
        // skipped earlier and cannot take that place.
        if (!p.pageMode()) {
            if (alerted)
                continue;
            alerted = true;
        }
        p.owner->reloginFailed(p.viewController, p.pageMode(), p.listView, p.completion);
    }
}

// completion matters only in page mode, where the page's button calls it; the alert offers no
// retry.
void CommonErrors::reloginFailed(platform::ViewController *viewController, bool pageMode,
                                 platform::TableView *listView, Retry completion)
{
    if (pageMode)
        installPage(EmptyStateApp::Authorization, QStringLiteral("Authorization"), viewController, listView,
                    std::move(completion));
    else
        presentAlert(viewController, Bundle::localized(QStringLiteral("unAuthorizedError")));
}

// Its one action logs out, since without stored credentials the session cannot be renewed. The
// site address is copied, so the action does not depend on this object.
void CommonErrors::presentSignOutAlert(platform::ViewController *viewController)
{
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("unAuthorizedError")), QString(),
                                                platform::AlertController::Style::Alert);
    const QString site = entityInfo && entityInfo->url ? *entityInfo->url : QString();
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Cancel,
                     [site](platform::AlertAction *) {
                         // Requests are cancelled ahead of the logout so that their answers do not
                         // arrive after it.
                         CancelAllSessionTasks::run();
                         CommonLogout::logout(site);
                     });
    presentWhenFree(viewController, alert);
}

// Without a list the configuration is stored but nothing is attached.
void CommonErrors::installPage(EmptyStateApp app, const QString &imageName, platform::ViewController *viewController,
                               platform::TableView *listView, Retry completion, const QString &otherIssues)
{
    ConfigurationEmptyState page;
    page.app = app;
    page.isLoading = true;
    page.imageStringName = imageName;
    page.controller = viewController;
    page.otherIssues = otherIssues;
    // Stored before attaching, because the closure reads config when it runs. There is one config
    // to a CommonErrors: a later page replaces it, and a list attached earlier shows the new one
    // if its closure runs again.
    config = page;
    if (listView)
        platform::EmptyStatePage::attach(listView, this, emptyStateClosure(std::move(completion)));
}

// The page may outlive the screen, so the closure holds this object weakly and draws nothing once
// it is gone. completion is kept by value and does not depend on the caller's copy.
std::function<void(platform::EmptyStatePage *)> CommonErrors::emptyStateClosure(Retry completion)
{
    QPointer<CommonErrors> self(this);
    return [self, completion = std::move(completion)](platform::EmptyStatePage *pageView) {
        if (!self || !self->config || !pageView)
            return;
        configureEmptyStateView(pageView, *self->config, completion, self);
    };
}

// Copies the configuration onto the page. An absent title or detail becomes an empty text with
// default font and colour, and a missing picture name an empty pixmap, so nothing of an earlier
// configuration stays behind.
void CommonErrors::configureEmptyStateView(platform::EmptyStatePage *page, const ConfigurationEmptyState &config,
                                           const Retry &completion, QObject *context)
{
    using State = platform::StatefulButton::State;
    using Control = ConfigurationEmptyState::ControlState;
    const auto title = config.titleLabelString();
    page->setTitle(title ? title->text : QString(), title ? title->font : QFont(), title ? title->color : QColor());
    const auto detail = config.detailLabelString();
    page->setDetail(detail ? detail->text : QString(), detail ? detail->font : QFont(),
                    detail ? detail->color : QColor());
    page->setImage(config.imageStringName ? platform::Images::findPixmap(*config.imageStringName) : QPixmap());
    const auto button = config.buttonTitle();
    // Title, font and colour are the same in both states; only the background image set below may
    // differ when the button is pressed.
    page->setButtonTitle(button.text, State::Normal, button.font, button.color);
    page->setButtonTitle(button.text, State::Highlighted, button.font, button.color);
    page->setButtonBackgroundImage(config.buttonBackgroundImage(Control::Normal), State::Normal);
    page->setButtonBackgroundImage(config.buttonBackgroundImage(Control::Highlighted), State::Highlighted);
    page->setBackgroundColor(QColor());
    page->setShouldDisplay(true);
    page->setFadeIn(true);
    page->setAllowsTouch(true);
    page->setAllowsScroll(true);
    // Takes a copy of completion, since the parameter is a reference that need not last until the
    // tap.
    page->onButtonTap(context, [completion] {
        if (completion)
            completion(true);
    });
    // A tap beside the button gets an empty handler, so the button alone asks for the work again.
    page->onContentTap(context, {});
}
