#include "app/MainViewController.h"

#include "site/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarItem.h"

MainViewController::MainViewController(const QList<platform::ViewController *> &tabs, QObject *parent)
    : platform::TabBarController(parent)
{
    setViewControllers(tabs);
    platform::NotificationCenter::defaultCenter().addObserver(QStringLiteral("ReceiveData"), this,
                                                              [this](const QVariantMap &) { onReceiveData(); });
    if (platform::Application *app = platform::Application::instance())
        connect(app, &platform::Application::iconBadgeNumberChanged, this, [this] { scheduleBadgeRefresh(); });
}

QStringList MainViewController::tabIdentifiers()
{
    return {QStringLiteral("homeTab"), QStringLiteral("requestsTab"), QStringLiteral("notificationsTab"),
            QStringLiteral("profileTab")};
}

MainViewController *MainViewController::fromRegistry()
{
    platform::Application *app = platform::Application::instance();
    QList<platform::ViewController *> tabs;
    if (app)
        for (const QString &identifier : tabIdentifiers())
            if (platform::ViewController *tab = app->screens().instantiate(identifier))
                tabs.append(tab);
    return new MainViewController(tabs);
}

void MainViewController::viewDidLoad()
{
    setDefinesPresentationContext(true);
    scheduleBadgeRefresh();
    const QList<platform::ViewController *> tabs = viewControllers();
    const QStringList keys = {QString(), QStringLiteral("requests"), QStringLiteral("notification"),
                              QStringLiteral("profile")};
    for (int i = 1; i < tabs.size() && i < keys.size(); ++i)
        tabs.at(i)->tabBarItem()->setTitle(Bundle::localizedString(keys.at(i)));
    setSelectedIndex(homeTab);
}

void MainViewController::onReceiveData() { scheduleBadgeRefresh(); }

void MainViewController::scheduleBadgeRefresh()
{
    QMetaObject::invokeMethod(this, [this] { updateNotificationBadge(); }, Qt::QueuedConnection);
}

void MainViewController::updateNotificationBadge()
{
    const QList<platform::ViewController *> tabs = viewControllers();
    if (tabs.size() <= notificationsTab)
        return;
    platform::Application *app = platform::Application::instance();
    const int badge = app ? app->iconBadgeNumber() : 0;
    tabs.at(notificationsTab)->tabBarItem()->setBadgeValue(badge == 0 ? QString() : QString::number(badge));
}
