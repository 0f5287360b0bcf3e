#pragma once

#include "platform/core/Json.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "portals/RefinedThemeRestApi.h"
#include "session/CommonRestApi.h"
#include "session/EmptyStateApp.h"
#include "site/AnnouncementObject.h"
#include "site/Common.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class CommonErrors;
class PortalSearchController;

namespace platform {
class ActivityIndicator;
class BarButtonItem;
class RefreshControl;
class TableView;
} // namespace platform

// What the help centre's list screens (the home tab, a category, a portal's request types)
// have in common around their own rows and requests: a white page the list fills with the
// search above it and a spinner over it, pull to refresh, numbered loads whose stale answers
// are not shown, failure and empty pages through CommonErrors with a retry that loads again,
// and the announcements behind a bar button.
class PortalListScreen : public platform::ViewController,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate {
    Q_OBJECT
public:
    ~PortalListScreen() override;

    QList<AnnouncementObject> announcementArray;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    Common common;
    CommonErrors *errorsInCommon = nullptr;
    CommonRestApi modelApiFunc;
    RefinedThemeRestApi refinedThemeRestApiClass;
    platform::RefreshControl *refreshController = nullptr;
    PortalSearchController *searchController = nullptr;
    // The announcement icon of the navigation bar; the screen shows it while there are any.
    platform::BarButtonItem *announcementItem = nullptr;

    // The number of the newest load's ticket, and of the one whose answer is shown (0 for none).
    int loadGeneration() const;
    int shownGeneration() const { return shownGeneration_; }

    // The load a pull on the list starts.
    virtual void pulledRefreshControl() = 0;
    virtual void setUpSearch();
    // Pushes the list of announcements on the screen's navigation stack.
    void showAnnouncements();

signals:
    // The end of each load that was shown, once its table has been reloaded.
    void loadFinished();

protected:
    explicit PortalListScreen(QObject *parent);

    // The screen's view, named pageName, with table (named tableName) filling it and the
    // spinner over it.
    QWidget *listPage(const QString &pageName, platform::TableView *&table, const QString &tableName);
    void setUpRefresh();
    void setUpAnnouncementItem();

    using Answer = std::function<void(const Common::ResolvedPairs &)>;
    // Starts the next numbered load: answer gets the settled requests unless a newer load has
    // been shown by then; the table is reloaded after it.
    void startLoad(bool showIndicator, const QString &what, const QList<RestPromise> &requests, Answer answer);
    void finishLoad(bool showIndicator);
    void stopLoadIndicator(bool showIndicator);
    // A load answered after a newer one was shown: by default the load still ends as usual.
    virtual void staleLoadAnswered(bool showIndicator);
    // After the table of a shown load has been reloaded.
    virtual void loadEnded() {}
    // The screen's load with its spinner, as a retry asks for it.
    virtual void reload() = 0;
    // Whether the list shows rows a failure alert can stand over.
    virtual bool hasRows() const = 0;

    void retry(bool again);
    void showLoadFailure(const std::optional<HttpErrorHandler> &failure);
    void showEmptyPage(EmptyStateApp page, const QString &imageName);

    // The theming add-on's published banners appended to announcementArray.
    void readThemeBanners(const platform::Json &banners);
    // A text of the site that is there and not empty, as styled text.
    static std::optional<platform::AttributedString> siteHtml(const platform::Json &value);

    QPointer<platform::TableView> table_;

private:
    int shownGeneration_ = 0;
};
