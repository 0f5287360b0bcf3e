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

namespace {
constexpr const char *kTabIdentifier = "kelvaronTabIdentifier";
}

MainViewController *MainViewController::fromRegistry()
{
    platform::Application *app = platform::Application::instance();
    QList<platform::ViewController *> tabs;
    if (app)
        for (const QString &identifier : tabIdentifiers())
            if (platform::ViewController *tab = app->screens().instantiate(identifier)) {
                tab->setProperty(kTabIdentifier, identifier);
                tabs.append(tab);
            }
    return new MainViewController(tabs);
}

QString MainViewController::identifierOf(const platform::ViewController *tab)
{
    return tab ? tab->property(kTabIdentifier).toString() : QString();
}

platform::ViewController *MainViewController::tab(const QString &identifier) const
{
    const QList<platform::ViewController *> tabs = viewControllers();
    for (platform::ViewController *candidate : tabs)
        if (identifierOf(candidate) == identifier)
            return candidate;
    return nullptr;
}

void MainViewController::viewDidLoad()
{
    setDefinesPresentationContext(true);
    scheduleBadgeRefresh();
    // The home tab keeps the title its screen gives it.
    const QList<std::pair<QString, QString>> titles = {{QStringLiteral("requestsTab"), QStringLiteral("requests")},
                                                       {QStringLiteral("notificationsTab"), QStringLiteral("notification")},
                                                       {QStringLiteral("profileTab"), QStringLiteral("profile")}};
    for (const auto &[identifier, key] : titles)
        if (platform::ViewController *t = tab(identifier))
            t->tabBarItem()->setTitle(Bundle::localizedString(key));
    if (platform::ViewController *home = tab(QStringLiteral("homeTab")))
        setSelectedViewController(home);
    else
        setSelectedIndex(0);
}

void MainViewController::onReceiveData() { scheduleBadgeRefresh(); }

void MainViewController::scheduleBadgeRefresh()
{
    QMetaObject::invokeMethod(this, [this] { updateNotificationBadge(); }, Qt::QueuedConnection);
}

void MainViewController::updateNotificationBadge()
{
    platform::ViewController *notifications = tab(QStringLiteral("notificationsTab"));
    if (!notifications)
        return;
    platform::Application *app = platform::Application::instance();
    const int badge = app ? app->iconBadgeNumber() : 0;
    notifications->tabBarItem()->setBadgeValue(badge == 0 ? QString() : QString::number(badge));
}
