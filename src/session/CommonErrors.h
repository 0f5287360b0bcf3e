#pragma once

#include "site/Common.h"
#include "site/UserInfo.h"
#include "session/ConfigurationEmptyState.h"
#include "session/EmptyStateApp.h"
#include "site/HttpErrorHandler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ActivityIndicator;
class AlertController;
struct KeychainError;
class EmptyStatePage;
class TableView;
class ViewController;
} // namespace platform

class SearchFailureLine;

// The one road from a failed REST call to what the user sees: an alert, a page in place of
// the screen's list, a silent re-login with the stored credentials followed by the caller's
// retry, or the offer to sign out when those credentials are gone (a keyring that does not
// answer offers a retry instead, and the session stays). Each screen keeps one (errorsInCommon); its pages hold it
// weakly, so it lives as long as its screen.
//
// Page mode is a list given with isAlert false; everything else ends in an alert. A readable
// body always ends in an alert built from it, whatever the mode.
class CommonErrors : public QObject {
    Q_OBJECT
public:
    using Retry = std::function<void(bool)>;

    // What a failure leads to, before anything is shown.
    struct Decision {
        enum class Kind { Alert, Page, Relogin };
        Kind kind = Kind::Alert;
        // Alert: the title's string-table key, and the message as it stands (server text,
        // never localised).
        QString titleKey;
        QString message;
        // Page: which one and its image.
        EmptyStateApp page = EmptyStateApp::noInternet;
        QString imageName;
        // Relogin: the status that asked for it (401, or 403 with a body), and the kept
        // session the refused call went out with.
        int status = 0;
        std::optional<quint64> sessionGeneration;
    };

    // One re-login runs at a time for the whole run, whichever screens' calls were refused;
    // a call refused with a session older than the kept one is asked again without one. A
    // session a re-login made that is refused again within this time is shown as refused
    // (an ended session after a 401, a missing permission after a 403), so a site that
    // keeps refusing the new session is no loop.
    static constexpr int reloginRetryWindowSeconds = 120;

    explicit CommonErrors(QObject *parent = nullptr);
    ~CommonErrors() override;

    std::optional<ConfigurationEmptyState> config;
    Common common;
    std::shared_ptr<UserInfo> entityInfo;

    // The entry point for every failed REST call: decides by the response header and body,
    // and hands the rest to handleStatusCode.
    virtual void handleError(platform::ViewController *viewController, bool isAlert, platform::TableView *listView,
                             const std::optional<HttpErrorHandler> &error,
                             platform::ActivityIndicator *activityIndicator, Retry completion);
    // Decides by the HTTP status alone.
    virtual void handleStatusCode(platform::ViewController *viewController, bool isAlert,
                                  platform::TableView *listView, const HttpErrorHandler &error,
                                  platform::ActivityIndicator *activityIndicator, Retry completion);

    // The pure decisions of the two operations above.
    static Decision decideError(const std::optional<HttpErrorHandler> &error, bool pageMode);
    static Decision decideStatusCode(const HttpErrorHandler &error, bool pageMode);

    // The page callback a list keeps: draws the current config (read anew each time) with
    // completion behind its button; does nothing once this object is gone.
    std::function<void(platform::EmptyStatePage *)> emptyStateClosure(Retry completion);
    static void configureEmptyStateView(platform::EmptyStatePage *page, const ConfigurationEmptyState &config,
                                        const Retry &completion, QObject *context);

    // Shows a page on listView (config replaced whole); the list's own rows decide when.
    void installPage(EmptyStateApp app, const QString &imageName, platform::ViewController *viewController,
                     platform::TableView *listView, Retry completion, const QString &otherIssues = {});

    // The bounded silent re-login alone, for a screen that draws its own page when it fails:
    // done(true) once signed in again; done(false) when the sign-in failed with a failure
    // record, or when a re-login has just succeeded and the site still refuses (no second
    // sign-in then), also beside the sign-in's own alert or the sign-out offer. Without stored
    // credentials the sign-out offer is shown instead. refused is the refusal that asked for
    // it: sent with a session that has been renewed since, it is asked again at once
    // (done(true)) without signing in.
    void signInAgain(platform::ViewController *viewController, platform::ActivityIndicator *activityIndicator,
                     const HttpErrorHandler &refused, std::function<void(bool signedIn)> done);

    // What a screen shows in place of its content (a request's details, a form): the text and
    // picture of the page a list shows for the same failure, or the site's own message.
    struct ScreenPage {
        QString text;
        QString imageName;
    };
    static ScreenPage screenPage(const Decision &decision);
    // The one road from a screen's failed load to its page, decided by the same rows as a
    // list's page: where a row asks for the silent re-login, retry runs once signed in again
    // (at once for a refusal of a session renewed since); a re-login that did not lift the
    // refusal, or that the user was told of, leaves the ended session's page.
    void handleScreenFailure(platform::ViewController *viewController, const std::optional<HttpErrorHandler> &error,
                             platform::ActivityIndicator *activityIndicator,
                             std::function<void(const ScreenPage &page)> show, std::function<void()> retry);

    // For a list that tells its failure in a line of its own (a picker's search): the silent
    // re-login where the failure asks for it, then retry(true); otherwise show gets what the
    // alert would say (the site's own message when it has one). A re-login that does not
    // sign in again (refused, no credentials, the keyring locked or its prompt cancelled)
    // ends in show too, with the words a screen's page has for it: no alert waits behind
    // the list's sheet for it.
    void handleErrorInLine(platform::ViewController *viewController, const HttpErrorHandler &error,
                           platform::ActivityIndicator *activityIndicator,
                           const std::function<void(const QString &text)> &show, Retry retry);
    // handleErrorInLine for a list with a failure line of its own: the line says why and its
    // button asks again, and a re-login that signs in again asks again by itself. shown runs
    // once the line says it (a list lays its rows out again); while current says no (a newer
    // search owns the list), a late end says nothing and asks nothing.
    void handleErrorInList(platform::ViewController *list, const HttpErrorHandler &error,
                           platform::ActivityIndicator *activityIndicator, SearchFailureLine *line,
                           std::function<void()> askAgain, std::function<void()> shown = {},
                           std::function<bool()> current = {});
    // The text an alert decision shows: its message, or its localised title without one.
    static QString lineText(const Decision &decision);

    // The standard alert: localised title, message as given, one "ok" without handler.
    static void presentAlert(platform::ViewController *viewController, const QString &title,
                             const QString &message = {});

private:
    struct Pending;
    struct Shared;
    void apply(const Decision &decision, platform::ViewController *viewController, bool isAlert,
               platform::TableView *listView, platform::ActivityIndicator *activityIndicator, Retry completion);
    void silentRelogin(const Decision &decision, platform::ViewController *viewController, bool isAlert,
                       platform::TableView *listView, platform::ActivityIndicator *activityIndicator,
                       Retry completion);
    // sentWith: the kept session the refused call went out with (none: the kept one).
    void silentRelogin(int status, const std::optional<quint64> &sentWith, Pending pending);
    // The first waiter whose failure handling still lives speaks for the run's re-login
    // (its alerts, its site record) once the one that asked first has gone.
    static CommonErrors *speakerOf(const QList<Pending> &waiting);
    static platform::ViewController *presenterOf(const QList<Pending> &waiting);
    // Reads the stored credentials and signs in with them; answers every waiting failure.
    void startRelogin(const std::shared_ptr<QList<Pending>> &waiting);
    // The keyring did not give the credentials: gone (the sign-out offer), absent from
    // the system (said once, with the offer to sign in again), or locked, cancelled or
    // slow (the session stays; a page or an alert lets the user try again).
    void keychainFailed(const platform::KeychainError &error, const std::shared_ptr<QList<Pending>> &waiting);
    void presentKeychainAlert(const std::shared_ptr<QList<Pending>> &waiting);
    void presentNoKeyringAlert(platform::ViewController *viewController);
    static void presentWhenFree(platform::ViewController *viewController, platform::AlertController *alert);
    // A list or screen still waiting gets the page of a session that was not renewed,
    // whatever alert tells the user why.
    static void leaveWaitersTheirPage(const QList<Pending> &waiting);
    void reloginFailed(platform::ViewController *viewController, bool pageMode, platform::TableView *listView,
                       Retry completion);
    // The re-login failed: every waiting call that is still owned hears it.
    static void tellReloginFailed(const QList<Pending> &waiting);
    void presentSignOutAlert(platform::ViewController *viewController);
    // Whether the kept session is the one a re-login has just made and the call went out with it.
    bool reloginJustSucceeded(const std::optional<quint64> &sentWith) const;
};
