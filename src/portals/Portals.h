#pragma once

#include "platform/core/Json.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/QrScannerScreen.h"
#include "platform/ui/TableView.h"
#include "portals/AddonInfoApiRequest.h"
#include "portals/MyselfApi.h"
#include "portals/PortalRowsScreen.h"
#include "site/UserDetails.h"
#include "ui/ExpandableLabelDelegate.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ExpandableLabel;
class QLabel;
class QPushButton;

namespace platform {
class AlertController;
class QrScannerScreen;
class UpdateChecker;
} // namespace platform

// The home tab of the signed-in user: the site's service-desk portals in the desk's order,
// or the theming add-on's help centre, with a QR-code entry and a switch between theming
// sites. Each load asks the site for four things together (portal models, theming site,
// the user's own record with their application roles, service desks) and builds the tab from what came back; the
// companion plugin's interface version is checked once per screen on the side.
class Portals : public PortalRowsScreen, public ExpandableLabelDelegate {
    Q_OBJECT
public:
    // The delay of the first load after the view has loaded.
    static constexpr int firstLoadDelayMs = 200;

    explicit Portals(QObject *parent = nullptr);
    ~Portals() override;

    QPushButton *helpCenterButton = nullptr;
    QLabel *helpCenterTitleLabel = nullptr;
    ExpandableLabel *helpCenterDescriptionLabel = nullptr;
    QStringList userGroupsPermissionRefinedTheme;
    QMap<QString, QString> helpCenterBranding;
    AddonInfoApiRequest addonInfo;
    std::shared_ptr<UserDetails> entityDetails;
    QString refinedThemeSiteSelected;
    // The theming sites of the site switch, as (display name, key).
    QList<QPair<QString, QString>> refinedThemeSitesArray;
    // The user's own record with their application roles: an agent or a customer.
    MyselfApi myselfApi;

    // The companion chain: the plugin's information, then the daily gate.
    void startLoading();
    void loadPortalList(bool showIndicator, bool resyncPush, const QString &siteKey);
    void handlePortalListResults(const Common::ResolvedPairs &results, const QString &siteKey, bool resyncPush);
    void pulledRefreshControl() override;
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
    void setUpSearch() override;
    void setUpDescriptionLabel();
    void showAnnouncementButton();
    // The request types a layout module sends the customer to, opened over the tab.
    void openLayoutRequestTypes(const QString &serviceDeskId);
    // The help-centre description as set, before it is cut to the label's lines.
    QString helpCenterDescription() const { return helpCenterDescription_; }
    void presentRequestTypes(platform::ViewController *controller);

    void scheduleCompatibilityCheck(const platform::Json &info, const std::optional<HttpErrorHandler> &failure);
    void checkCompatibility(const platform::Json &info, const std::optional<HttpErrorHandler> &failure);

    void showAvailableSites();
    void siteChosen(const std::optional<QString> &label, const std::optional<QString> &value);

    void openQrScanner();
    void openScannedRequest(const QString &code, platform::QrScannerScreen *scanner);
    platform::QrScannerScreen *qrScannerScreen() const { return scanner_; }

    platform::ViewController *openWebItem(const QString &urlString);

    // The description label.
    void willExpandLabel(ExpandableLabel *label) override;
    void didExpandLabel(ExpandableLabel *label) override;
    void willCollapseLabel(ExpandableLabel *label) override;
    void didCollapseLabel(ExpandableLabel *label) override;
    void didSelectCellAtIndexPath(ExpandableLabel *label) override;

signals:
    // A load answered after a newer one was shown; nothing of it was used.
    void staleLoadDropped();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void reload() override;
    void staleLoadAnswered(bool showIndicator) override;
    void loadEnded() override;
    platform::ViewController *webItemFor(const PortalDataHolder &row, bool onPhone) override;

private:
    void endLoad(const platform::Json &roles, bool resyncPush);
    // The user's agent flag as it stood when a load's roles request failed or its answer
    // listed no roles; readUserInfo clears it, and an answer that says nothing must not.
    std::optional<bool> rolesBefore_;
    void updateHeader();
    void setHelpCenterDescription(const QString &text);
    void relayoutHeader();
    void presentCompatibilityAlert(platform::AlertController *alert);
    void runAppUpdateCheck();

    QWidget *header_ = nullptr;
    QPointer<platform::QrScannerScreen> scanner_;
    QPointer<platform::AlertController> compatibilityAlert_;
    std::unique_ptr<platform::UpdateChecker> updates_;
    bool singlePortalOpened_ = false;
    QString helpCenterDescription_;
    int descriptionWidth_ = -1;
};
