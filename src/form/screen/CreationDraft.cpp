#include "form/screen/CreationDraft.h"

#include "platform/ui/Application.h"
#include "platform/ui/Banner.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"

namespace {

// The navigation stack the user looks at now: over the window's root, down through what is
// presented, the tab shown and a split view's detail column.
platform::NavigationController *creationDraftShownStack()
{
    platform::Window *window = platform::Window::keyWindow();
    platform::ViewController *screen = window ? window->rootViewController() : nullptr;
    platform::NavigationController *stack = nullptr;
    while (screen) {
        if (auto *navigation = qobject_cast<platform::NavigationController *>(screen))
            stack = navigation;
        if (platform::ViewController *presented = screen->presentedViewController())
            screen = presented;
        else if (auto *tabs = qobject_cast<platform::TabBarController *>(screen))
            screen = tabs->selectedViewController();
        else if (auto *split = qobject_cast<platform::SplitViewController *>(screen))
            screen = split->viewControllers().isEmpty() ? nullptr : split->viewControllers().last();
        else if (auto *navigation = qobject_cast<platform::NavigationController *>(screen))
            screen = navigation->topViewController();
        else
            screen = nullptr;
    }
    return stack;
}

} // namespace

CreationDraft::CreationDraft(RequestWrite *write, QObject *parent) : QObject(parent), write_(write)
{
    // Told before the app's banner would be: the banner that says it offers the form again.
    if (RequestWrites *writes = RequestWrites::session())
        connect(writes, &RequestWrites::settledUnsaid, this, &CreationDraft::writeSettled);
}

QString CreationDraft::keyOf(const QString &portalId, const QString &requestTypeId)
{
    return QStringLiteral("create/") + portalId + u'/' + requestTypeId;
}

QString CreationDraft::keyOfEdit(const QString &issueKey) { return QStringLiteral("edit/") + issueKey; }

CreationDraft *CreationDraft::takeFor(const QString &portalId, const QString &requestTypeId)
{
    return takeKept(keyOf(portalId, requestTypeId), RequestWrites::Kind::Creation);
}

CreationDraft *CreationDraft::takeForEdit(const QString &issueKey)
{
    return takeKept(keyOfEdit(issueKey), RequestWrites::Kind::Edit);
}

CreationDraft *CreationDraft::takeKept(const QString &key, RequestWrites::Kind kind)
{
    RequestWrites *writes = RequestWrites::session();
    if (!writes)
        return nullptr;
    // The newest first: the form left last, or the one its banner asked for.
    const QList<QObject *> kept = writes->keptAll(key, kind);
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        auto *draft = qobject_cast<CreationDraft *>(*it);
        if (draft && (!draft->write_ || draft->write_->hasEnded()))
            return qobject_cast<CreationDraft *>(writes->take(draft));
    }
    return nullptr;
}

void CreationDraft::writeSettled(RequestWrite *write)
{
    // No screen of the request said it: the banner does, with the form again.
    if (!write || write != write_ || write->outcome() == RequestWrites::Outcome::Done || write->wasSaid())
        return;
    offerFormOn(RequestWrites::sayInBanner(write));
    write->markSaid();
}

void CreationDraft::sayNotSent()
{
    offerFormOn(RequestWrites::sayNotSentInBanner(issueKey, Bundle::localized(QStringLiteral("createNotSent"))));
}

void CreationDraft::offerFormOn(platform::Banner *banner)
{
    if (banner)
        banner->addAction(Bundle::localized(QStringLiteral("openFormAgain")), this, [this] { reopen(); });
}

void CreationDraft::reopen()
{
    platform::Application *app = platform::Application::instance();
    platform::NavigationController *stack = creationDraftShownStack();
    if (!app || !stack)
        return;
    platform::ViewController *form = app->screens().instantiate(QStringLiteral("createFields"));
    if (!form)
        return;
    form->setProperty("portalId", portalId);
    form->setProperty("serviceDeskId", serviceDeskId);
    form->setProperty("requestTypeId", requestTypeId);
    const bool edit = !issueKey.isEmpty();
    if (edit) {
        form->setProperty("isEdit", true);
        form->setProperty("issueKey", issueKey);
        form->setProperty("reporterKey", reporterKey);
        // Titled as the request's screen titles its edit form.
        form->navigationItem()->setTitle(Bundle::localized(QStringLiteral("editRequest")));
    } else {
        form->setTitle(title);
    }
    // This draft, not another left on the same request type or request, is the one the form
    // takes.
    if (RequestWrites *writes = RequestWrites::session())
        writes->keep(edit ? keyOfEdit(issueKey) : keyOf(portalId, requestTypeId),
                     edit ? RequestWrites::Kind::Edit : RequestWrites::Kind::Creation, this);
    stack->pushViewController(form, true);
}
