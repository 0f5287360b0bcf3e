#pragma once

#include "platform/core/Json.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "portals/RefinedThemeRestApi.h"
#include "session/CommonRestApi.h"
#include "site/AnnouncementObject.h"
#include "site/Common.h"
#include "site/PortalDataHolder.h"
#include "site/UserInfo.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class CommonErrors;
class PortalSearchController;

namespace platform {
class ActivityIndicator;
class BarButtonItem;
class NavigationController;
class RefreshControl;
class TableView;
} // namespace platform

// The screen of one help-centre category, opened from a category row of the home tab or
// of another category. It is given the category's link and asks the site for two things
// together: the portal models (the site's portals, for their logos) and the theming
// add-on's description of the category (its layout, the tree of structures, its banners).
// Its rows are portals, links, sub-categories and highlight cards; a tap opens a portal's
// request types, a create form, a sub-category or a page of the site in the in-app browser.
// Closing such a page with its back button also leaves the category.
//
// Loads may overlap (a pull while the first is still out); an answer older than the one on
// screen is not shown.
class CategoryPortalsView : public platform::ViewController,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
    Q_OBJECT
    Q_PROPERTY(QString categoryLink MEMBER categoryLink)
public:
    explicit CategoryPortalsView(QObject *parent = nullptr);
    ~CategoryPortalsView() override;

    platform::TableView *tableViewList = nullptr;
    QList<PortalDataHolder> portalArrayDataHolder;
    // The browser of the web item opened last.
    QPointer<platform::NavigationController> navigationControllerview;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    CommonRestApi modelApiFunc;
    RefinedThemeRestApi refinedThemeRestApiClass;
    CommonErrors *errorsInCommon = nullptr;
    platform::RefreshControl *refreshController = nullptr;
    std::shared_ptr<UserInfo> entityInfo;
    // Set by the opener before the view loads: "/plugins/servlet/desk/category/<key>".
    QString categoryLink;
    QList<AnnouncementObject> announcementArray;
    platform::BarButtonItem *announcementItem = nullptr;
    PortalSearchController *searchController = nullptr;

    static platform::Json modelsBody();
    // The category key of a link: the text after its last category marker; empty without one.
    static QString categoryKey(const QString &link);

    void loadCategory(bool showIndicator);
    void setUpSearch();
    void pulledRefreshControl();
    void readAnnouncements(const platform::Json &banners);
    void showAnnouncements();

    void openRow(int row);
    void openRowOnPhone(int row);
    void clearRowHighlight(int row);
    platform::ViewController *requestTypesController(int row);
    // Opens urlString in a new browser with script run in its pages; with presentNow the
    // screen presents it at once, otherwise the caller shows navigationControllerview. A
    // page off the site opens in the desktop's browser instead (and nothing is returned).
    platform::NavigationController *openWebItem(const QString &urlString, const QString &script, bool presentNow);
    // Closes the web item and leaves the category with it.
    void goBack();

    // How many loads have been started, and the one whose answer is shown.
    int loadGeneration() const { return loadGeneration_; }
    int shownGeneration() const { return shownGeneration_; }

    // Table.
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

signals:
    // The end of each load, once its table has been reloaded.
    void loadFinished();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void handleCategoryResults(const Common::ResolvedPairs &results);
    void handleLoadFailure(const std::optional<HttpErrorHandler> &failure);
    void finishLoading(bool showIndicator);
    void retry(bool again);
    void showNoPortalsPage();
    void leaveCategory();
    QWidget *configuredCell(const platform::IndexPath &indexPath);
    QString siteAddress() const;
    platform::ViewController *createForm(const QString &link) const;
    platform::ViewController *subCategory(const PortalDataHolder &row, bool capitals) const;

    QPointer<platform::TableView> table_;
    int loadGeneration_ = 0;
    int shownGeneration_ = 0;
};
