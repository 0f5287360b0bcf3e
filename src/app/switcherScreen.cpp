#include "app/switcherScreen.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/CoreDataStack.h"
#include "app/UserInfo.h"
#include "app/switchScreen.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

switcherScreen::switcherScreen(QObject *parent) : platform::ViewController(parent)
{
    CoreDataStack store;
    newUser = store.fetchOrCreate<UserInfo>();
}

QWidget *switcherScreen::loadView()
{
    auto *view = new QWidget;
    // Shown by nothing yet; kept as the place a log-mail action would go.
    sendLogFileButton = new QPushButton(view);
    sendLogFileButton->hide();
    return view;
}

void switcherScreen::viewDidLoad()
{
    activityIndicatorView = new platform::ActivityIndicator(view());
    // Replacing the window's root while the window is still installing this screen would
    // pull the screen out from under it: decide on the next turn instead.
    QMetaObject::invokeMethod(this, [this] { decide(); }, Qt::QueuedConnection);
}

void switcherScreen::decide()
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
        switchScreen::switchRootViewController();
        return;
    }
    if (newUser->header) {
        switchScreen::signOutOldLogin();
        return;
    }
    if (!window)
        return;
    if (platform::ViewController *tabs = app->screens().instantiate(QStringLiteral("mainViewController")))
        window->setRootViewController(tabs);
}
