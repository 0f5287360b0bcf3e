#pragma once

#include "platform/core/Json.h"
#include "platform/core/MailComposer.h"
#include "site/DefaultDataHolder.h"
#include "site/HttpErrorHandler.h"
#include "site/RestPromise.h"
#include "site/UserPickerDataHolder.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace platform {
class ActivityIndicator;
class AlertController;
class ViewController;
} // namespace platform

// The actions on one request that the request screen and the request list share: its
// transitions (the list, then the comment screen that performs one), sharing it with people
// and organisations, and sharing its portal link. Each flow ends in one report to the
// calling screen; nothing is kept between two uses.
class CommonRequestActions {
public:
    CommonRequestActions() = delete;

    using Completion = std::function<void(bool shown)>;
    // A share or subscription change: done, and the failure when the site gave one.
    using Report = std::function<void(bool done, const std::optional<HttpErrorHandler> &error)>;
    // What opens a composed mail: true when it did. Replaceable so tests can record instead;
    // an empty opener restores the desktop's mail program.
    using MailOpener = std::function<bool(const platform::MailComposer::Mail &mail)>;

    // The lane of a screen's tickets that its taps on a request's actions share (the status,
    // "more"): only the newest tap of the lane opens its list or sheet.
    static QString actionLane();
    // The transitions the customer may take now, with the experimental API's opt-in.
    static RestPromise getTransitions(QObject *context, const QString &issueKey);
    // The whole transition entry of a screen: the indicator runs while the list loads, then
    // the list (or "noTransition") or the failure is shown over presenter, unless a newer tap
    // of presenter's action lane came meanwhile: that tap's answer is the one shown.
    static void loadTransitions(platform::ViewController *presenter, platform::ActivityIndicator *indicator,
                                const QString &issueKey);
    // One row per element of "values", in order; an id or name that is not a text stays absent.
    static QList<DefaultDataHolder> transitionRows(const platform::Json &transitions);
    static void showTransitionPicker(const platform::Json &transitions, const QString &issueKey,
                                     platform::ViewController *presenter, Completion completion);
    // Closes the list and pushes the comment screen for the row on presenter's navigation.
    static void openTransitionComment(const DefaultDataHolder &row, platform::AlertController *alert,
                                      const QString &issueKey, platform::ViewController *presenter);
    // The failure of a transition list: the texts of a JSON body under "error", else a
    // title for the status ("unableToConnect" for a body that is not JSON, too).
    static void showErrorAlert(const std::optional<HttpErrorHandler> &error, platform::ViewController *presenter,
                               Completion completion);

    // "<shareIssue> <key> " and <site>/servicedesk/customer/portal/<portal>/<key>.
    static QString shareText(const QString &issueKey);
    static QString shareLink(const QString &issueKey, const QString &portalId);
    static void setMailOpener(MailOpener opener);
    // A sheet with the link: copy it, or mail it when there is a mail program.
    static void shareRequestLink(const QString &issueKey, const QString &portalId, platform::ViewController *presenter);

    // The actions of a request in a sheet under "selectOption", with "cancel"; a choice
    // closes the sheet, then goes to choice.
    static platform::AlertController *showRequestActionsPopUp(platform::ViewController *presenter,
                                                              const QList<DefaultDataHolder> &actions,
                                                              std::function<void(const DefaultDataHolder &)> choice);
    // The request's actions as a sheet offers them now: a row whose write is on its way on
    // the request (the session's writes say, whoever started it) waits until it ends, as the
    // site's answer decides what the row offers next.
    static QList<DefaultDataHolder> withWritesOnTheirWay(const QList<DefaultDataHolder> &actions, const QString &issueKey);
    // Subscribes to (subscribeKey) or unsubscribes from the notifications of the request
    // whose "issue" object is given, by its numeric id, and reports. Without an id nothing
    // is sent and the user is told the site could not be reached.
    static void changeSubscription(const QString &actionKey, const platform::Json &issue,
                                   platform::ActivityIndicator *indicator, platform::ViewController *presenter,
                                   Report completion);
    // The same by the request's numeric id as text; an empty one sends nothing. The write is
    // the request's (by its key): one change at a time, a second one while the first is on
    // its way sends nothing and reports nothing, and every screen of the request hears the
    // end (the write's action says which way it went).
    static void changeSubscription(const QString &actionKey, const QString &issueId, const QString &issueKey,
                                   platform::ActivityIndicator *indicator, platform::ViewController *presenter,
                                   Report completion);

    // The share-with picker in a sheet; its submit shares the request and reports.
    static void showActionSheet(const QString &issueKey, platform::ActivityIndicator *indicator,
                                platform::ViewController *presenter, Report completion);
    // Organisations ("ORGANISATION") and people split in the order chosen; entries without
    // an id are skipped. A failure is said on presenter while the user sees it, else where
    // the write's end is said.
    static void submitSharedWith(const QList<UserPickerDataHolder> &chosen, const QString &issueKey,
                                 platform::ActivityIndicator *indicator, platform::ViewController *presenter,
                                 Report completion);

private:
    static void finish(platform::ActivityIndicator *indicator, const Report &completion, bool done,
                       const std::optional<HttpErrorHandler> &error);
    static void presentAlert(platform::ViewController *presenter, const QString &title, const QString &message);
};
