#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/core/UpdateChecker.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CustomImageView;
class NotificationSettings;
class ProfileCell;
class UserDetails;
class UserInfo;

namespace platform {
class ActivityIndicator;
class SRCopyableLabel;
class Switch;
class TableView;
class UpdateChecker;
} // namespace platform

// The profile tab: the signed-in user over a fixed table of settings: the push
// notification switch, the interface language, a mail to support with the log, two
// documentation pages, clearing the picture cache, the app's version with its update
// check, and signing out.
//
// The switch shows whether the companion component last confirmed the registration, and
// changing it asks for the new state; the user's wish (switchIsOn) is written only when the
// user changes the switch or the companion refuses it, never by merely looking.
class Profile : public platform::ViewController,
                public platform::TableViewDataSource,
                public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit Profile(QObject *parent = nullptr);
    ~Profile() override;

    enum Row {
        NotificationRow = 0,
        LanguageRow,
        ContactSupportRow,
        LegalAgreementRow,
        QrCodeRow,   // kept in the table, never shown
        ProductPoliciesRow,
        DeleteCachedImagesRow,
        VersionRow,
        SignOutRow,
        RowCount
    };
    static constexpr int rowHeight = 68;
    static constexpr int tableHeight = 544;   // the eight visible rows

    platform::TableView *tableView = nullptr;
    CustomImageView *imageView = nullptr;
    platform::SRCopyableLabel *labeluserName = nullptr;
    platform::SRCopyableLabel *labeluserEmail = nullptr;
    // The switch of the notification row, in the row's cell while it is built.
    QPointer<platform::Switch> uiSwitch;
    std::shared_ptr<NotificationSettings> pushRegistration;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    std::shared_ptr<UserDetails> entityDetails;
    std::shared_ptr<UserInfo> entityInfo;

    // The avatar address as the header asks for it: the largest rendition, as PNG.
    static QString avatarDownloadAddress(const QString &profileImage);

    // Documentation and download pages open outside the app through the desktop's one door
    // (platform::DesktopHandoff); this replaces the desktop behind it, so tests can record
    // what it was handed; an empty opener restores the desktop's.
    using PageOpener = std::function<bool(const QUrl &url)>;
    static void setPageOpener(PageOpener opener);

    // Whether the version row carries the update mark.
    bool showsUpdateMark() const { return updateAvailable_; }

    // The confirmation: an empty title, "signoutMessage" ("signOutWhileSending" while a
    // change to a request is on its way), "signout" and "cancel".
    void showSignOutConfirmation();
    void signOut();

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    int heightForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void loadProfile();
    void switchValueChanged(bool on);
    void registrationResynced(bool succeeded);
    void openLanguages();
    void openPage(const QString &address);
    void deleteCachedImages();
    void checkForUpdates(bool prompt);
    void showUpdatePrompt();
    void configureVersionAccessory(ProfileCell *cell) const;
    platform::UpdateChecker *updateChecker();

    platform::UpdateChecker::Result updateResult_;
    bool switchShownOn_ = false;
    bool updateAvailable_ = false;
    bool signingOut_ = false;
    std::unique_ptr<platform::UpdateChecker> updates_;
    QString updatesAddress_;
};
