#include "profile/Profile.h"

#include "notifications/NotificationSettings.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "profile/ProfileCell.h"
#include "session/CancelAllSessionTasks.h"
#include "session/CommonLogout.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

Profile::Profile(QObject *parent) : platform::ViewController(parent)
{
    setTitle(Bundle::localized(QStringLiteral("profile")));
    loadProfile();
}

Profile::~Profile() = default;

QWidget *Profile::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("profile"));
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    tableView = new platform::TableView(root);
    tableView->setObjectName(QStringLiteral("profileTable"));
    column->addWidget(tableView);
    return root;
}

void Profile::viewDidLoad()
{
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    tableView->reloadData();
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
}

void Profile::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    loadProfile();
}

void Profile::loadProfile()
{
    CoreDataStack store;
    entityDetails = store.fetchOrCreate<UserDetails>();
    entityInfo = store.fetchOrCreate<UserInfo>();
}

int Profile::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return 1;
}

QWidget *Profile::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(indexPath)
    auto *cell = qobject_cast<ProfileCell *>(table->dequeueReusableCell(ProfileCell::reuseIdentifierName()));
    if (!cell)
        cell = new ProfileCell;
    cell->setObjectName(QStringLiteral("signOutRow"));
    cell->notificationImageView->setPixmap(platform::Images::findPixmap(QStringLiteral("signouticon"), QSize(24, 24)));
    cell->notificationLabel->setText(Bundle::localized(QStringLiteral("signout")));
    cell->notificationLabel->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 16));
    cell->setAccessoryType(platform::TableViewCell::Accessory::DisclosureIndicator);
    return cell;
}

int Profile::heightForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    Q_UNUSED(indexPath)
    return rowHeight;
}

void Profile::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    showSignOutConfirmation();
    table->deselectRow(indexPath, false);
}

void Profile::showSignOutConfirmation()
{
    auto *alert = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("signoutMessage")),
                                                platform::AlertController::Style::Alert);
    QPointer<Profile> self(this);
    alert->addAction(Bundle::localized(QStringLiteral("signout")), platform::AlertAction::Style::Default,
                     [self](platform::AlertAction *) {
                         if (self)
                             self->signOut();
                     });
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    present(alert, true);
}

void Profile::signOut()
{
    if (signingOut_)
        return;
    signingOut_ = true;
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    const QString site = entityInfo && entityInfo->url ? *entityInfo->url : QString();
    const NotificationSettings::Answer promise = NotificationSettings::forSignIn()->unregisterPushToken();
    // Whatever the companion answers (without network it cannot), the user is signed out:
    // the application, not this screen, sees it through.
    QPointer<Profile> self(this);
    promise.finally(QCoreApplication::instance(), [self, site] {
        if (self && self->activityIndicatorView)
            self->activityIndicatorView->stopAnimating();
        CancelAllSessionTasks::run();
        CommonLogout::logout(site);
    });
}
