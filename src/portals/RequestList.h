#pragma once

#include "platform/core/Json.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "portals/RefinedThemeRestApi.h"
#include "session/CommonRestApi.h"
#include "site/AnnouncementObject.h"
#include "site/Common.h"
#include "site/RequestListDataHolder.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class CommonErrors;
class PortalSearchController;
class QWidget;
class ReadMoreTextView;

namespace platform {
class ActivityIndicator;
class BarButtonItem;
class RefreshControl;
class TableView;
} // namespace platform

// The request types of one portal, the step between a portal and its create form: the
// portal's description cut to three lines, then one section per request-type group with the
// group's name as header and its request types in the portal's own order. A tap on a row
// opens the create screen of that request type. The portal's announcements wait behind a
// bar button when there are any.
//
// Each load asks the site for the portal's models and for the theming add-on's item of the
// portal together. Loads may overlap (a pull while the first is still out); each carries a
// generation number, and an answer older than the one on screen is not shown.
class RequestList : public platform::ViewController,
                    public platform::TableViewDataSource,
                    public platform::TableViewDelegate {
    Q_OBJECT
    Q_PROPERTY(QString portalId MEMBER portalId)
public:
    // The request types of one request-type group, in display order.
    struct Sections {
        QList<QList<RequestListDataHolder>> rows;
        QStringList names;
    };

    explicit RequestList(QObject *parent = nullptr);
    ~RequestList() override;

    QList<AnnouncementObject> announcementArray;
    ReadMoreTextView *requestDescription = nullptr;
    platform::TableView *tableView = nullptr;
    // Set by the opener before the view loads.
    QString portalId;
    // From the models answer; handed to the create screen.
    QString serviceDeskId;
    QStringList sectionGroupName;
    QList<QList<RequestListDataHolder>> requestListArrayDataHolder;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    Common common;
    CommonErrors *errorsInCommon = nullptr;
    CommonRestApi modelApiFunc;
    platform::BarButtonItem *announcementItem = nullptr;
    PortalSearchController *searchController = nullptr;
    RefinedThemeRestApi refinedThemeRestApiClass;
    platform::RefreshControl *refreshController = nullptr;

    static platform::Json modelsBody(const QString &portalId);
    // The sections of a portal's models answer: groups in the order of reqGroups, each with
    // the request types that name it, ordered by the group's orderMapping list when it has
    // one. A pure function of its arguments.
    static Sections buildSections(const platform::Json &portal, const platform::Json &groups,
                                  const platform::Json &requestTypes);
    // One row of a request type listed in the group groupId.
    static RequestListDataHolder rowOf(const platform::Json &requestType, qint64 groupId);

    void loadRequestTypes(bool showIndicator);
    void setUpSearch();
    void pulledRefreshControl();
    // Themed: the theming banners in first; otherwise the portal's "announcement" and
    // "portalAnnouncement" objects.
    void readAnnouncements(const platform::Json &first, const platform::Json &portalAnnouncement, bool themed);
    void showGroupName(int section);
    void showAnnouncements();
    void openCreateForm(const platform::IndexPath &indexPath);

    // How many loads have been started, and the generation whose answer is shown.
    int loadGeneration() const { return loadGeneration_; }
    int shownGeneration() const { return shownGeneration_; }

    // Table.
    int numberOfSections(platform::TableView *table) override;
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    QWidget *viewForHeader(platform::TableView *table, int section) override;
    void willDisplayCell(platform::TableView *table, QWidget *cell, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

signals:
    // The end of each load, once its table has been reloaded.
    void loadFinished();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpBackButton();
    void setUpDescription();
    void handleRequestTypesResults(const Common::ResolvedPairs &results);
    void handleLoadFailure(const std::optional<HttpErrorHandler> &failure);
    void finishLoading(bool showIndicator);
    void retry(bool again);
    void applySections(const Sections &sections, int generation);
    void configureDescription(ReadMoreTextView *view, const std::optional<platform::AttributedString> &text,
                              bool trimmed);
    void descriptionSizeChanged(ReadMoreTextView *view, const platform::IndexPath &indexPath);
    void updateDescriptionHeader();

    QWidget *descriptionHeader_ = nullptr;
    QPointer<platform::TableView> table_;
    int loadGeneration_ = 0;
    int shownGeneration_ = 0;
};
