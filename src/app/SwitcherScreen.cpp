#include "app/SwitcherScreen.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "app/SwitchScreen.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

SwitcherScreen::SwitcherScreen(QObject *parent) : platform::ViewController(parent)
{
    CoreDataStack store;
    newUser = store.fetchOrCreate<UserInfo>();
}

QWidget *SwitcherScreen::loadView()
{
    auto *view = new QWidget;
    // Shown by nothing yet; kept as the place a log-mail action would go.
    sendLogFileButton = new QPushButton(view);
    sendLogFileButton->hide();
    return view;
}

void SwitcherScreen::viewDidLoad()
{
    activityIndicatorView = new platform::ActivityIndicator(view());
    // Replacing the window's root while the window is still installing this screen would
    // pull the screen out from under it: decide on the next turn instead.
    QMetaObject::invokeMethod(this, [this] { decide(); }, Qt::QueuedConnection);
}

void SwitcherScreen::decide()
{
    if (decided_)
        return;
    decided_ = true;
    platform::Application *app = platform::Application::instance();
    platform::Window *window = app ? app->window() : nullptr;
    // A link or a sign-in may already have replaced this screen; then it has nothing to do.
    if (window && window->rootViewController() != this)
        return;
    if (!newUser || !newUser->isLoggedIn) {
        SwitchScreen::switchRootViewController();
        return;
    }
    if (newUser->header) {
        SwitchScreen::signOutOldLogin();
        return;
    }
    if (!window)
        return;
    if (platform::ViewController *tabs = app->screens().instantiate(QStringLiteral("mainViewController")))
        window->setRootViewController(tabs);
}
