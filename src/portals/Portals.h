#pragma once

#include "platform/core/Json.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/QrScannerScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "portals/AddonInfoApiRequest.h"
#include "portals/RefinedThemeRestApi.h"
#include "session/CommonRestApi.h"
#include "session/HttpClientAPIs.h"
#include "site/AnnouncementObject.h"
#include "site/Common.h"
#include "site/PortalDataHolder.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"
#include "ui/ExpandableLabelDelegate.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CommonErrors;
class PortalSearchController;
class ExpandableLabel;
class QLabel;
class QPushButton;

namespace platform {
class ActivityIndicator;
class AlertController;
class BarButtonItem;
class QrScannerScreen;
class RefreshControl;
class TableView;
class UpdateChecker;
} // namespace platform

// The home tab of the signed-in user: the site's service-desk portals in the desk's order,
// or the theming add-on's help centre, with a QR-code entry and a switch between theming
// sites. Each load asks the site for four things together (portal models, theming site,
// the user's application roles, service desks) and builds the tab from what came back; the
// companion plugin's interface version is checked once per screen on the side.
class Portals : public platform::ViewController,
                public platform::TableViewDataSource,
                public platform::TableViewDelegate,
                public ExpandableLabelDelegate {
    Q_OBJECT
public:
    // The delay of the first load after the view has loaded.
    static constexpr int firstLoadDelayMs = 200;

    explicit Portals(QObject *parent = nullptr);
    ~Portals() override;

    platform::TableView *tableViewList = nullptr;
    QPushButton *helpCenterButton = nullptr;
    QLabel *helpCenterTitleLabel = nullptr;
    ExpandableLabel *helpCenterDescriptionLabel = nullptr;
    QStringList userGroupsPermissionRefinedTheme;
    CommonRestApi modelApiFunc;
    QList<PortalDataHolder> portalArrayDataHolder;
    QMap<QString, QString> helpCenterBranding;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    Common common;
    AddonInfoApiRequest addonInfo;
    CommonErrors *errorsInCommon = nullptr;
    RefinedThemeRestApi refinedThemeRestApiClass;
    std::shared_ptr<UserDetails> entityDetails;
    std::shared_ptr<UserInfo> entityInfo;
    QList<AnnouncementObject> announcementArray;
    // The announcement icon of the navigation bar, shown while there are announcements.
    platform::BarButtonItem *announcementButton = nullptr;
    QString refinedThemeSiteSelected;
    // The theming sites of the site switch, as (display name, key).
    QList<QPair<QString, QString>> refinedThemeSitesArray;
    platform::RefreshControl *refreshController = nullptr;
    HttpClientAPIs httpAPIs;
    PortalSearchController *searchController = nullptr;

    // The companion chain: the plugin's information, then the daily gate.
    void startLoading();
    void loadPortalList(bool showIndicator, bool resyncPush, const QString &siteKey);
    void handlePortalListResults(const Common::ResolvedPairs &results, const QString &siteKey, bool resyncPush);
    void finishPortalListLoad(bool showIndicator);
    void retryPortalList(bool retry);
    // How many list loads have been started, and the one whose answer is shown.
    int loadGeneration() const { return loadGeneration_; }
    int shownGeneration() const { return shownGeneration_; }
    void pulledRefreshControl();
    // Every page of the site's service desks, as one answer {"values": [...], "isLastPage": b}:
    // "isLastPage" false when a later page failed and only the pages before it are in.
    RestPromise getServiceDesks();

    // The four model names of the home tab's load, for a cloud site or a server site.
    static QStringList modelNames(bool cloud);
    static platform::Json modelsBody(bool cloud);

    void readUserInfo(const platform::Json &user);
    void buildPortalRows(const platform::Json &models, const std::optional<platform::Json> &serviceDesks);
    void buildLayoutRows(const platform::Json &models, const platform::Json &structure);
    void buildStructureRows(const platform::Json &models, const platform::Json &children);
    void applyHelpCenterBranding(const platform::Json &models, bool themed);
    void readAnnouncements(const platform::Json &source, bool themed);
    void openSinglePortal();
    void setUpSearch();
    void setUpDescriptionLabel();
    void showAnnouncementButton();
    void showAnnouncements();
    // The request types a layout module sends the customer to, opened over the tab.
    void openLayoutRequestTypes(const QString &serviceDeskId);
    // The help-centre description as set, before it is cut to the label's lines.
    QString helpCenterDescription() const { return helpCenterDescription_; }
    platform::ViewController *requestTypesController(int row);
    void presentRequestTypes(platform::ViewController *controller);

    void scheduleCompatibilityCheck(const platform::Json &info, const std::optional<HttpErrorHandler> &failure);
    void checkCompatibility(const platform::Json &info, const std::optional<HttpErrorHandler> &failure);

    void showAvailableSites();
    void siteChosen(const std::optional<QString> &label, const std::optional<QString> &value);

    void openQrScanner();
    void openScannedRequest(const QString &code, platform::QrScannerScreen *scanner);
    platform::QrScannerScreen *qrScannerScreen() const { return scanner_; }

    void openRow(int row);
    void openRowOnPhone(int row);
    void clearRowHighlight(int row);
    platform::ViewController *openWebItem(const QString &urlString);

    // The portal and request type of a create link ".../portal/<id>/create/<type>".
    static QPair<QString, QString> createLinkIds(const QString &link);

    // Table.
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

    // The description label.
    void willExpandLabel(ExpandableLabel *label) override;
    void didExpandLabel(ExpandableLabel *label) override;
    void willCollapseLabel(ExpandableLabel *label) override;
    void didCollapseLabel(ExpandableLabel *label) override;
    void didSelectCellAtIndexPath(ExpandableLabel *label) override;

signals:
    // The end of each list load, once its table has been reloaded.
    void listLoadFinished();
    // A load answered after a newer one was shown; nothing of it was used.
    void staleLoadDropped();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *configuredCell(const platform::IndexPath &indexPath);
    void endLoad(const platform::Json &roles, bool resyncPush);
    void updateHeader();
    void setHelpCenterDescription(const QString &text);
    void relayoutHeader();
    QString siteAddress() const;
    void presentCompatibilityAlert(platform::AlertController *alert);
    void runAppUpdateCheck();
    RestPromise serviceDesksFrom(int start, const platform::Json &readSoFar, int pagesRead);

    QWidget *header_ = nullptr;
    QPointer<platform::TableView> table_;
    QPointer<platform::QrScannerScreen> scanner_;
    QPointer<platform::AlertController> compatibilityAlert_;
    std::unique_ptr<platform::UpdateChecker> updates_;
    bool singlePortalOpened_ = false;
    QString helpCenterDescription_;
    int descriptionWidth_ = -1;
    int loadGeneration_ = 0;
    int shownGeneration_ = 0;
};
