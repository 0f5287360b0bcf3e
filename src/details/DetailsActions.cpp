// What the request's actions sheet does on the details screen: the screen's own link and
// comment entries, the edit form, and the site's transitions, sharing and subscription.
// Every choice goes by its key; a title is only what the sheet shows.

#include "details/Details.h"

#include "details/CommonRequestActions.h"
#include "form/screen/CreateFields.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenRegistry.h"
#include "portals/PushRegistrationSync.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/RequestActionList.h"
#include "site/UserDetails.h"

#include <QPointer>

using platform::Json;

namespace {

QString detailsActionsText(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

platform::Clock *screenClock()
{
    if (platform::Clock *clock = platform::Services::current().clock)
        return clock;
    static platform::SystemClock fallback;
    return &fallback;
}

DefaultDataHolder ownAction(const QString &key, const char *titleKey, const char *glyph)
{
    DefaultDataHolder row;
    row.key = key;
    row.id = QString();
    row.imageURL = QString();
    row.name = detailsActionsText(titleKey);
    row.imageFontAwsome = platform::IconGlyphs::text(QString::fromLatin1(glyph));
    return row;
}

CreateFields *newEditScreen()
{
    platform::Application *app = platform::Application::instance();
    CreateFields *screen = app && app->screens().containsScreen(QStringLiteral("createFields"))
                               ? app->screens().instantiateAs<CreateFields>(QStringLiteral("createFields"))
                               : nullptr;
    return screen ? screen : new CreateFields;
}

} // namespace

QList<DefaultDataHolder> Details::ownActions()
{
    return {ownAction(shareLinkKey(), "shareLink", "share"), ownAction(addCommentKey(), "addComment", "add-comment")};
}

void Details::parseRequestActions(const Json &reqDetails, bool canEdit)
{
    modelArray = RequestActionList::parseRequestActions(reqDetails, modelArray, canEdit);
}

void Details::addEditAction(const Json &reqDetails)
{
    modelArray = RequestActionList::withEditAction(reqDetails, modelArray);
}

void Details::handleActionSheetChoice(const DefaultDataHolder &choice)
{
    // The sheet has closed before a choice arrives here.
    if (!choice.key)
        return;
    const QString &key = *choice.key;
    if (key == RequestActionList::transitionKey()) {
        // The comment screen opens at once, as from the list: a site without the push
        // companion could never transition if it waited for the registration.
        const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>();
        PushRegistrationSync::resync(user && user->switchIsOn);
        CommonRequestActions::openTransitionComment(choice, nullptr, issueKey, this);
    } else if (key == shareLinkKey()) {
        CommonRequestActions::shareRequestLink(issueKey, portalId, this);
    } else if (key == addCommentKey()) {
        showCommentBox();
    } else if (key == RequestActionList::shareRequestKey()) {
        QPointer<Details> self(this);
        CommonRequestActions::showActionSheet(
            issueKey, activityIndicatorView, this, [self](bool done, const std::optional<HttpErrorHandler> &error) {
                if (self)
                    self->shareWithCompleted(done, error);
            });
    } else if (key == QStringLiteral("edit")) {
        openEditScreen();
    } else if (key == RequestActionList::subscribeKey() || key == RequestActionList::unsubscribeKey()) {
        setNotificationSubscription(key, issueId);
    }
    // Any other key names nothing this screen knows how to do; it is not taken for a
    // subscription change.
}

void Details::shareWithCompleted(bool success, const std::optional<HttpErrorHandler> &error)
{
    // A share made shows through the session's writes, on every screen of the request.
    if (!success && error)
        errorsInCommon->handleError(this, true, nullptr, error, activityIndicatorView, [](bool) {});
}

void Details::setNotificationSubscription(const QString &key, const QString &id)
{
    QPointer<Details> self(this);
    CommonRequestActions::changeSubscription(key, id, issueKey, activityIndicatorView, this,
                                             [self](bool done, const std::optional<HttpErrorHandler> &error) {
                                                 if (self)
                                                     self->subscriptionChanged(done, error);
                                             });
}

void Details::subscriptionChanged(bool success, const std::optional<HttpErrorHandler> &error)
{
    // A change made shows through the session's writes, on every screen of the request.
    if (!success && error)
        errorsInCommon->handleError(this, true, nullptr, error, activityIndicatorView, [](bool) {});
}

void Details::showSubscribed(bool subscribed)
{
    const QString subscribe = RequestActionList::subscribeKey();
    const QString unsubscribe = RequestActionList::unsubscribeKey();
    for (DefaultDataHolder &row : modelArray) {
        if (row.key != subscribe && row.key != unsubscribe)
            continue;
        row.key = subscribed ? unsubscribe : subscribe;
        row.name = detailsActionsText(subscribed ? "dontNotify" : "getNotifications");
        row.imageFontAwsome = platform::IconGlyphs::text(QString::fromLatin1(subscribed ? "unsubscribe" : "subscribe"));
    }
}

void Details::openEditScreen()
{
    if (!scrollView)
        return;
    CreateFields *editor = newEditScreen();
    editor->isEdit = true;
    editor->portalId = portalId;
    editor->serviceDeskId = serviceDeskId;
    editor->requestTypeId = requestTypeId;
    editor->reporterKey = reporterKey;
    editor->issueKey = issueKey;
    editor->navigationItem()->setTitle(detailsActionsText("editRequest"));
    // A saved edit changes what this screen shows: the session's writes tell it (and any other
    // screen of the request) to read the request again.
    // Until it is pushed the editor goes with this screen.
    editor->setParent(this);
    QPointer<CreateFields> held(editor);
    screenClock()->singleShot(editPushDelayMs, this, [this, held] {
        if (held)
            pushEditScreen(held);
    });
}

void Details::pushEditScreen(CreateFields *editor)
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation || !isViewLoaded() || !view()->isVisible()) {
        editor->deleteLater();
        return;
    }
    editor->setParent(nullptr);
    navigation->pushViewController(editor, true);
}
