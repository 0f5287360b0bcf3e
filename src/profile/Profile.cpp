/*
 * Builds the signed-in user's page in code and acts on its rows. loadView creates the widgets,
 * viewDidLoad makes this object the table's data source and delegate, and each appearance runs
 * loadProfile, which rereads the stored user, refills the header, reloads the table and starts a
 * quiet update check. The table callbacks turn a row index into a look, a height and an action,
 * with the Row enum as their common key. The switch and the update mark are drawn from
 * switchShownOn_ and updateAvailable_, so a rebuilt cell shows the current state. Sign-out runs in
 * a fixed order, because its later steps end the session its first ones read.
 */
#include "profile/Profile.h"

#include "notifications/NotificationSettings.h"
#include "notifications/PendingWithdrawal.h"
#include "platform/core/AppSettings.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "platform/core/UpdateChecker.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Style.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "profile/LanguagesSuggestionViewController.h"
#include "profile/ProfileCell.h"
#include "profile/SupportMail.h"
#include "session/CancelAllSessionTasks.h"
#include "session/CommonLogout.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"
#include "ui/CustomImageView.h"
#include "ui/ImageCache.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcProfile, "kelvaron.profile")

QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

// title is a key for Bundle::localized, not the text shown; objectName is set on the row's cell so
// that it can be found by name.
struct RowLook {
    const char *icon;
    const char *title;
    const char *objectName;
};

// Indexed by Profile::Row, so the entries must stand in the order of the enum: index 7 is
// VersionRow and has to hold the version look. A new row needs its entry at the same place here;
// an entry left out at the end would still compile and leave null pointers.
const RowLook kProfileRows[Profile::RowCount] = {
    {"notificationIcon", "notification", "notificationRow"},
    {"translationIcon", "changeLanguage", "languageRow"},
    {"contactSupportIcon", "contactSupport", "contactSupportRow"},
    {"serviceIcon", "serviceLegalAgreement", "legalAgreementRow"},
    {"contactSupportIcon", "generateQRCode", "qrCodeRow"},
    {"producticon", "productPolicies", "productPoliciesRow"},
    {"deleteicon", "deleteCachedImages", "deleteCachedImagesRow"},
    {"versionicon", "version", "versionRow"},
    {"signouticon", "signout", "signOutRow"},
};

} // namespace

// The registration taken here belongs to the sign-in stored at this moment. That can change while
// the page lives, so switchValueChanged and signOut ask isOfStoredSignIn before they use it.
Profile::Profile(QObject *parent) : platform::ViewController(parent), pushRegistration(NotificationSettings::forSignIn())
{
    setTitle(text("profile"));
    CoreDataStack store;
    entityDetails = store.fetchOrCreate<UserDetails>();
    entityInfo = store.fetchOrCreate<UserInfo>();
}

Profile::~Profile() = default;

void Profile::setPageOpener(PageOpener opener) { platform::DesktopHandoff::setDesktop(std::move(opener)); }

QString Profile::avatarDownloadAddress(const QString &profileImage)
{
    // Only the size is swapped: "pic?size=small" becomes "pic?size=xxxlarge&format=png", and "pic"
    // without a query becomes "pic?format=png". An address that already says "size=xxxlarge"
    // matches neither test, since "size=xlarge" does not occur in it, and keeps its size.
    QString address = profileImage;
    if (address.contains(QLatin1StringView("size=xlarge")))
        address.replace(QLatin1StringView("size=xlarge"), QLatin1StringView("size=xxxlarge"));
    else if (address.contains(QLatin1StringView("size=small")))
        address.replace(QLatin1StringView("size=small"), QLatin1StringView("size=xxxlarge"));
    // The address is kept as the site wrote it: escapes it holds ("%20") are already right,
    // and escaping them again would name another picture.
    address += address.contains(u'?') ? QStringLiteral("&format=png") : QStringLiteral("?format=png");
    return address;
}

QWidget *Profile::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("profile"));
    platform::Style::setRole(root, platform::Style::Role::Screen);
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(root);
    // The rows and switches inside take the focus, and the page scrolls to each in turn.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so the wrapping labels break their lines
    // there and no horizontal bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    platform::Style::setRole(content, platform::Style::Role::Screen);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(4);

    imageView = new CustomImageView(content);
    imageView->setObjectName(QStringLiteral("avatar"));
    imageView->setFixedSize(88, 88);
    // There is no address yet at this point; loadProfile asks for the real picture once the stored
    // user has one.
    imageView->loadImage(QString(), QStringLiteral("default_User"));
    column->addWidget(imageView, 0, Qt::AlignHCenter);

    labeluserName = new platform::SRCopyableLabel(content);
    labeluserName->setObjectName(QStringLiteral("labeluserName"));
    labeluserName->setAlignment(Qt::AlignCenter);
    labeluserName->setWordWrap(true);
    labeluserName->setFont(platform::Fonts::named(QStringLiteral("Montserrat-SemiBold"), 18));
    platform::Style::setRole(labeluserName, platform::Style::Role::Title);
    column->addWidget(labeluserName);

    labeluserEmail = new platform::SRCopyableLabel(content);
    labeluserEmail->setObjectName(QStringLiteral("labeluserEmail"));
    labeluserEmail->setAlignment(Qt::AlignCenter);
    labeluserEmail->setWordWrap(true);
    platform::Style::setRole(labeluserEmail, platform::Style::Role::Subtitle);
    column->addWidget(labeluserEmail);
    column->addSpacing(16);

    tableView = new platform::TableView(content);
    tableView->setObjectName(QStringLiteral("profileTable"));
    tableView->setAccessibleName(text("profile"));
    // The height is fixed so that the page scrolls as a whole and not the table inside it.
    // tableHeight is a constant that must match the rows: nine rows less the one of zero height, 8
    // x 68 = 544. Adding or showing a row means changing it too.
    tableView->setFixedHeight(tableHeight);
    column->addWidget(tableView);
    // The stretch takes the spare height of a tall window, which keeps the header and the table
    // together at the top.
    column->addStretch(1);
    // content was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(content);
    return root;
}

void Profile::viewDidLoad()
{
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setFixedSize(60, 60);
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    activityIndicatorView->setCentred(true);
    // The table asks this object for its rows from here on. loadProfile, which runs on each
    // appearance, reloads it with the stored state.
    tableView->setDataSource(this);
    tableView->setDelegate(this);
}

// Reading again on each appearance picks up what other screens stored while this one was hidden.
void Profile::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    loadProfile();
}

void Profile::viewDidDisappear(bool animated)
{
    Q_UNUSED(animated)
    CoreDataStack().saveContext();
}

// The stored objects are fetched even when there is no view, because signOut takes the site
// address from entityInfo. The rest only fills widgets.
void Profile::loadProfile()
{
    CoreDataStack store;
    entityDetails = store.fetchOrCreate<UserDetails>();
    entityInfo = store.fetchOrCreate<UserInfo>();
    // The labels, the picture and the table are null until loadView has run, so nothing below this
    // line may run without a view.
    if (!isViewLoaded())
        return;
    labeluserName->setText(entityDetails && entityDetails->userInfodisplayName ? *entityDetails->userInfodisplayName : QString());
    labeluserEmail->setText(entityDetails && entityDetails->userInfoemail ? *entityDetails->userInfoemail : QString());
    if (entityDetails && entityDetails->profileImage && !entityDetails->profileImage->isEmpty())
        imageView->loadImage(avatarDownloadAddress(*entityDetails->profileImage), QStringLiteral("default_User"));
    // The switch shows what the companion last confirmed; the user's wish stays as it is,
    // so one failed re-registration elsewhere does not turn it off for good.
    switchShownOn_ = entityDetails && entityDetails->isNotificationEnabled;
    // The notification cell may not have been built yet, or may be gone along with its switch; the
    // QPointer is null then, and the cell takes switchShownOn_ when it is built.
    if (uiSwitch)
        uiSwitch->setOn(switchShownOn_, false);
    // This must follow the change of switchShownOn_, since cellForRow reads it for the new switch.
    tableView->reloadData();
    // false keeps this check quiet: it can change the mark on the version row but opens no alert.
    checkForUpdates(false);
}

int Profile::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return RowCount;
}

// A dequeued cell may have served another row before, so whatever differs between rows is set
// again on each call: texts, font, visibility, detail and accessory. A new per-row property has to
// be reset here as well, or it would show up on the wrong row after reuse.
QWidget *Profile::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<ProfileCell *>(table->dequeueReusableCell(ProfileCell::reuseIdentifierName()));
    if (!cell)
        cell = new ProfileCell;
    const int row = indexPath.row;
    // An index outside the table is clamped to its nearest end instead of reading past the array:
    // 12 gives the look of row 8.
    const RowLook &look = kProfileRows[qBound(0, row, RowCount - 1)];
    cell->setObjectName(QString::fromLatin1(look.objectName));
    cell->notificationImageView->setPixmap(platform::Images::findPixmap(QString::fromLatin1(look.icon), QSize(24, 24)));
    cell->notificationLabel->setText(Bundle::localized(QString::fromLatin1(look.title)));
    cell->notificationLabel->setFont(row == SignOutRow ? platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 16)
                                                       : platform::Fonts::systemFont(15));
    cell->setAccessibleName(cell->notificationLabel->text());
    // Hidden for each row first; the version row shows it again below.
    cell->labelTextDetail->hide();
    // The table gives each row its height; the placeholder row has none, so nothing of it shows.
    cell->setVisible(row != QrCodeRow);
    // Drops the switch or the update mark that a reused cell may still carry from its former row.
    cell->setAccessoryView(nullptr);
    switch (row) {
    case NotificationRow: {
        // A new switch is made each time the row is built, and uiSwitch then follows the newest
        // one.
        auto *toggle = new platform::Switch;
        toggle->setObjectName(QStringLiteral("uiSwitch"));
        toggle->setAccessibleName(cell->notificationLabel->text());
        toggle->setOn(switchShownOn_, false);
        // Connected only after setOn, so that giving the switch its starting state cannot run
        // switchValueChanged and store a wish the user never made.
        connect(toggle, &platform::Switch::valueChanged, this, &Profile::switchValueChanged);
        cell->setAccessoryType(platform::TableViewCell::Accessory::None);
        cell->setAccessoryView(toggle);
        uiSwitch = toggle;
        break;
    }
    case VersionRow:
        cell->labelTextDetail->setText(QCoreApplication::applicationVersion());
        cell->labelTextDetail->show();
        cell->setAccessoryType(platform::TableViewCell::Accessory::None);
        configureVersionAccessory(cell);
        break;
    default:
        cell->setAccessoryType(platform::TableViewCell::Accessory::DisclosureIndicator);
        break;
    }
    return cell;
}

int Profile::heightForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    return indexPath.row == QrCodeRow ? 0 : rowHeight;
}

// The notification and placeholder rows fall to the default and do nothing here; the notification
// row acts through its switch instead.
void Profile::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    switch (indexPath.row) {
    case LanguageRow:
        openLanguages();
        break;
    case ContactSupportRow:
        SupportMail::send(this, QStringLiteral("FeedBack"));
        break;
    case LegalAgreementRow:
        // Without settings the address is empty, and openPage drops it without a message.
        openPage(settings ? settings->legalAgreementURL() : QString());
        break;
    case ProductPoliciesRow:
        openPage(settings ? settings->productPoliciesURL() : QString());
        break;
    case DeleteCachedImagesRow:
        deleteCachedImages();
        break;
    case VersionRow:
        checkForUpdates(true);
        break;
    case SignOutRow:
        showSignOutConfirmation();
        break;
    default:
        break;
    }
    // Done after the action for each row, so that none stays highlighted.
    table->deselectRow(indexPath, false);
}

// Stores the wish first and then asks for the registration to be brought in line with it. The
// indicator runs until registrationResynced receives the answer.
void Profile::switchValueChanged(bool on)
{
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>();
    if (user) {
        user->switchIsOn = on;
        // Kept at once: the wish must survive the app ending before the tab is left.
        CoreDataStack().saveContext();
    }
    // The new state counts as shown before the answer is in, so a table reload in the meantime
    // does not flip the switch back. registrationResynced takes it back on failure.
    switchShownOn_ = on;
    // A registration made for an earlier sign-in would act for the wrong one, so it is replaced
    // before use.
    if (!pushRegistration || !pushRegistration->isOfStoredSignIn())
        pushRegistration = NotificationSettings::forSignIn();
    pushRegistration->syncPushRegistration(this, [this](const std::optional<QString> &, bool succeeded,
                                                        const std::optional<HttpErrorHandler> &) {
        registrationResynced(succeeded);
    });
}

// Success only stops the indicator, as the state was already set. A failure ends in "off" in all
// three places, the stored wish, switchShownOn_ and the visible switch, whichever way the user had
// turned it; they have to change together, or the next reload would show something else.
void Profile::registrationResynced(bool succeeded)
{
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
    if (succeeded)
        return;
    if (const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>()) {
        user->switchIsOn = false;
        CoreDataStack().saveContext();
    }
    switchShownOn_ = false;
    if (uiSwitch)
        uiSwitch->setOn(false, true);
    auto *alert = new platform::AlertController(text("addOnIsNotInstalled"), QString());
    alert->addAction(text("ok"), platform::AlertAction::Style::Default);
    present(alert, true);
}

void Profile::openLanguages()
{
    platform::Application *app = platform::Application::instance();
    // A screen registered under "languages" takes precedence; the controller is built directly
    // only when there is no application object or the registry returns none.
    platform::ViewController *screen = app ? app->screens().instantiate(QStringLiteral("languages")) : nullptr;
    if (!screen)
        screen = new LanguagesSuggestionViewController;
    auto *navigation = new platform::NavigationController(screen);
    navigation->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    present(navigation, false);
}

void Profile::openPage(const QString &address)
{
    // Strict parsing makes a malformed address invalid instead of repairing it. The host test then
    // drops what parses but names no site: "docs/page" is a valid relative address without a host
    // and is not opened.
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty())
        return;
    if (!platform::DesktopHandoff::openOnDesktop(url))
        qCWarning(lcProfile) << "The page could not be opened outside the app";
}

void Profile::deleteCachedImages()
{
    // The cache is emptied without a question; the alert only reports it afterwards.
    sharedImageCache().removeAllObjects();
    auto *alert = new platform::AlertController(text("deleteCachedImages"), text("imageCachesDeleted"));
    alert->addAction(text("ok"), platform::AlertAction::Style::Cancel);
    present(alert, true);
}

// Makes the checker on first use and keeps it for later calls. updates_ owns it, so the returned
// pointer is good only until a call that finds a changed address and replaces the checker. Without
// an HTTP service there is none, and checks are skipped.
platform::UpdateChecker *Profile::updateChecker()
{
    const platform::Services &services = platform::Services::current();
    if (!services.http)
        return nullptr;
    // A changed setting names another offer document: the next check reads that one.
    const QString address = services.settings ? services.settings->updateCheckURL() : QString();
    // The test for a missing checker is needed beside the comparison: with no address set, the
    // empty address equals the initial updatesAddress_, and no checker would ever be made.
    if (!updates_ || address != updatesAddress_) {
        updates_ = std::make_unique<platform::UpdateChecker>(*services.http, address, QCoreApplication::applicationVersion());
        updatesAddress_ = address;
    }
    return updates_.get();
}

void Profile::checkForUpdates(bool prompt)
{
    platform::UpdateChecker *checker = updateChecker();
    if (!checker)
        return;
    checker->checkForUpdates(this, [this, prompt](const platform::UpdateChecker::Result &result) {
        updateResult_ = result;
        // Compared before updateAvailable_ is overwritten, so the version row is rebuilt only when
        // the mark has to appear or vanish.
        const bool changed = updateAvailable_ != result.updateAvailable;
        updateAvailable_ = result.updateAvailable;
        if (changed && tableView)
            tableView->reloadRows({platform::IndexPath{0, VersionRow}});
        // The prompt reads updateResult_, so it has to come after the result is stored above.
        if (prompt)
            showUpdatePrompt();
    });
}

// Called by cellForRow while it builds the version row; a change of updateAvailable_ becomes
// visible only when that row is reloaded.
void Profile::configureVersionAccessory(ProfileCell *cell) const
{
    if (!updateAvailable_) {
        cell->setAccessoryView(nullptr);
        return;
    }
    auto *markLabel = new QLabel;
    markLabel->setObjectName(QStringLiteral("updateMark"));
    markLabel->setFixedSize(20, 20);
    markLabel->setAttribute(Qt::WA_TranslucentBackground);
    markLabel->setPixmap(platform::IconGlyphs::pixmap(QStringLiteral("update-available"), QSize(20, 20),
                                                      platform::Color::fromHexString(QStringLiteral("#35C659"), 1.0)));
    // The mark is a picture without text, so its meaning is given to screen readers here.
    markLabel->setAccessibleName(text("update"));
    cell->setAccessoryView(markLabel);
}

void Profile::showUpdatePrompt()
{
    // Nothing is shown when there is no newer version, even if the user tapped the row.
    if (!updateResult_.updateAvailable || !updates_)
        return;
    const std::optional<QString> product = updates_->productName();
    const QString available = text("available");
    // With a product name "App" and version 2.1 the title reads "App v2.1" and the localised word
    // for "available"; without a name the localised word for "version" takes its place.
    const QString title = product ? *product + QStringLiteral(" v") + updateResult_.version + u' ' + available
                                  : text("version") + u' ' + updateResult_.version + u' ' + available;
    auto *alert = new platform::AlertController(title, updateResult_.releaseNotes.value_or(QString()));
    alert->addAction(text("update"), platform::AlertAction::Style::Default, [this](platform::AlertAction *) {
        // The button is pressed some time after the alert was built, so the checker is tested
        // again. The address is passed percent-encoded because openPage parses strictly and would
        // refuse, for example, a bare space.
        if (updates_)
            openPage(QString::fromUtf8(updates_->storePageURL().toEncoded()));
    });
    alert->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
    present(alert, true);
}

void Profile::showSignOutConfirmation()
{
    // Sign-out drops what is still on its way to the site: the question says so then.
    const RequestWrites *writes = RequestWrites::session();
    // No RequestWrites object counts as nothing being sent.
    const bool sending = writes && writes->running() > 0;
    auto *alert = new platform::AlertController(QString(), text(sending ? "signOutWhileSending" : "signoutMessage"),
                                                platform::AlertController::Style::Alert);
    // The alert's action may run after this page is gone; the guarded pointer is null then and the
    // press does nothing.
    QPointer<Profile> self(this);
    alert->addAction(text("signout"), platform::AlertAction::Style::Default, [self](platform::AlertAction *) {
        if (self)
            self->signOut();
    });
    alert->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
    present(alert, true);
}

void Profile::signOut()
{
    // signingOut_ is set once and not cleared again, so a second call on the same page, such as
    // from another confirmation, does nothing.
    if (signingOut_)
        return;
    signingOut_ = true;
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    // Copied now because logout needs the address as the last step, after the session's tasks are
    // gone.
    const QString site = entityInfo && entityInfo->url ? *entityInfo->url : QString();
    // The withdrawal is kept before the session goes, so that it can still be delivered
    // when the companion cannot be reached now: it is sent again at the next start and
    // before any registration until the companion takes it. The user need not wait.
    if (!pushRegistration || !pushRegistration->isOfStoredSignIn())
        pushRegistration = NotificationSettings::forSignIn();
    const bool kept = pushRegistration->keepWithdrawal();
    // Cancelling comes between keeping and sending: the withdrawal request starts only afterwards,
    // so this step cannot cancel it with the session's other tasks.
    CancelAllSessionTasks::run();
    // The application object stands as context instead of this page, which may be destroyed during
    // logout while the request is still running.
    if (kept)
        PendingWithdrawal::sendAll(QCoreApplication::instance());
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
    CommonLogout::logout(site);
}
