#include "session/CommonLogout.h"
#include "app/SwitchScreen.h"

#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "notifications/NotificationSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"

#include <QPointer>

#include <memory>

namespace {

// A write's end as a screen said it.
struct SwitchScreenEnd {
    QString requestKey;
    RequestWrites::Kind kind;
    RequestWrites::Outcome outcome;
    QString siteWords;
};

} // namespace

void SwitchScreen::switchRootViewController(const std::optional<QUrl> &url)
{
    Q_UNUSED(url)
    platform::Application *app = platform::Application::instance();
    if (!app)
        return;
    if (askWhileSending(app->window()))
        return;
    switchNow();
}

bool SwitchScreen::askWhileSending(platform::Window *window)
{
    RequestWrites *writes = RequestWrites::session();
    platform::ViewController *top = window ? window->topLayer() : nullptr;
    if (!writes || writes->running() == 0 || !top || !window->isVisible())
        return false;
    // Asked once at a time: a second switch while the question shows joins it.
    const platform::AlertController *shown = platform::AlertController::topAlert(window);
    if (shown && shown->objectName() == QStringLiteral("switchWhileSending"))
        return true;
    auto *question = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("switchWhileSending")));
    question->setObjectName(QStringLiteral("switchWhileSending"));
    question->addAction(Bundle::localized(QStringLiteral("switchNow")), platform::AlertAction::Style::Destructive,
                        [](platform::AlertAction *) { switchNow(); });
    QPointer<RequestWrites> watched(writes);
    question->addAction(Bundle::localized(QStringLiteral("waitForIt")), platform::AlertAction::Style::Cancel,
                        [watched](platform::AlertAction *) {
                            if (!watched || watched->running() == 0) {
                                switchNow();
                                return;
                            }
                            // The window is rebuilt once the last write on its way has ended.
                            auto *waiting = new QObject(watched);
                            // What a screen said of an end goes with the screen: the app's
                            // banner says it again over the rebuilt window.
                            auto ending = std::make_shared<QPointer<RequestWrite>>();
                            auto toSay = std::make_shared<QList<SwitchScreenEnd>>();
                            QObject::connect(watched, &RequestWrites::settled, waiting,
                                             [ending](RequestWrite *write) { *ending = write; });
                            QObject::connect(watched, &RequestWrites::ended, waiting, [watched, waiting, ending, toSay] {
                                if (const RequestWrite *write = *ending; write && write->wasSaid())
                                    toSay->append({write->requestKey(), write->kind(), write->outcome(), write->siteWords()});
                                if (watched && watched->running() > 0)
                                    return;
                                waiting->deleteLater();
                                switchNow();
                                for (const SwitchScreenEnd &end : std::as_const(*toSay))
                                    RequestWrites::sayInBanner(end.requestKey, end.kind, end.outcome, end.siteWords);
                            });
                        });
    top->present(question, true);
    return true;
}

void SwitchScreen::switchNow()
{
    platform::Application *app = platform::Application::instance();
    if (!app)
        return;
    CoreDataStack store;
    const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
    if (user && user->isLoggedIn && user->header) {
        signOutOldLogin();
        return;
    }
    const QString identifier = user && user->isLoggedIn ? QStringLiteral("mainViewController") : QStringLiteral("loginScreen");
    platform::ViewController *root = app->screens().instantiate(identifier);
    if (!root)
        return;
    if (platform::Window *window = app->window())
        window->setRootViewController(root);
    else
        delete root;
}

platform::ViewController *SwitchScreen::firstRootViewController()
{
    platform::Application *app = platform::Application::instance();
    if (!app)
        return nullptr;
    CoreDataStack store;
    const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
    if (user && user->isLoggedIn && user->header)
        return app->screens().instantiate(QStringLiteral("Main"));
    return app->screens().instantiate(user && user->isLoggedIn ? QStringLiteral("mainViewController")
                                                                : QStringLiteral("loginScreen"));
}

void SwitchScreen::signOutOldLogin()
{
    CoreDataStack store;
    const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
    const QString site = user && user->url ? *user->url : QString();
    // The withdrawal leaves before the sign-out clears the session; its outcome changes
    // nothing here.
    NotificationSettings::forSignIn()->unregisterPushToken();
    CommonLogout::logout(site);
}
