#pragma once

#include "details/TransitionCommentOpener.h"
#include "platform/core/Json.h"
#include "platform/core/LoadTickets.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "session/CommonErrors.h"
#include "session/CommonRestApi.h"
#include "session/RequestWrites.h"
#include "site/Common.h"
#include "site/DefaultDataHolder.h"
#include "site/HttpErrorHandler.h"
#include "site/RequestDataHolder.h"
#include "site/RequestFilterDataHolder.h"
#include "site/RquestListPickerData.h"
#include "site/UserInfo.h"
#include "ui/SwipeableCellAction.h"
#include "ui/SwipeableTableViewCellDelegate.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class RequestWrite;

class QPushButton;
class RequestsCells;
class SearchView;

namespace platform {
class ActivityIndicator;
class AlertController;
class LoadMoreFooter;
class RefreshControl;
class TableView;
} // namespace platform

// The requests tab's list: the customer's requests, or the approvals waiting for them, one
// page at a time through the portal's models call, with pull to refresh, the site's search
// and the next page when the last row comes into view. A row opens its request over the
// list on a phone and in the detail column on a tablet.
//
// Loads carry a generation. A first load (or a refresh) starts a new one: an answer of an
// older generation is dropped and ends only its own indicator, so a slow search answer never
// replaces the rows of a newer filter, and a next page never lands on a list it was not
// asked for. Pages are read into rows on a worker thread and applied here.
class Requests : public platform::ViewController,
                 public platform::TableViewDataSource,
                 public platform::TableViewDelegate,
                 public SwipeableTableViewCellDelegate,
                 public TransitionCommentOpener {
    Q_OBJECT
public:
    // Why a first load runs; only the tab's own first load and a user's choice open a
    // lone request by themselves.
    enum class LoadReason { Initial, UserChoice, DetailsReload, Refresh, Retry, Other };
    struct Load {
        // The list's ticket: a next page carries the ticket of the list it extends.
        platform::LoadTickets::Ticket ticket;
        bool firstLoad = false;
        bool loadMore = false;
        LoadReason reason = LoadReason::Other;
    };

    explicit Requests(QObject *parent = nullptr);
    ~Requests() override;

    // The four filters above the list: which list, status, who created it, request type.
    QPushButton *buttonRequestStatus = nullptr;
    QPushButton *buttonCreatedWith = nullptr;
    QPushButton *buttonRequestType = nullptr;
    QPushButton *buttonRequestListTitle = nullptr;
    platform::TableView *tableView = nullptr;
    SearchView *searchView = nullptr;
    platform::LoadMoreFooter *loadMoreFooter = nullptr;
    int selectedPage = 1;
    bool ifLastPage = false;
    std::optional<QString> searchItemString;
    std::optional<QString> requestCreated = QString();
    std::optional<QString> approvalStatus;
    QList<RquestListPickerData> selectedRequestStatus;
    QList<RquestListPickerData> selectedRequestType;
    QList<RequestFilterDataHolder> requestFilterArray;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    QList<RequestDataHolder> requestArrayDataHolder;
    bool finishedLoadMore = true;
    Common common;
    bool isApprovalAvailable = false;
    std::shared_ptr<UserInfo> entityInfo;
    CommonErrors errorsInCommon;
    CommonRestApi modelApiFunc;
    QList<RquestListPickerData> reporteritems;
    // The list-type menu, prepared from the last answer and shown on a touch.
    QPointer<platform::AlertController> actionSheetAlert;
    QList<DefaultDataHolder> modelArray;
    int approvalsCount = 0;
    std::optional<platform::Json> organisations;
    platform::RefreshControl *refreshController = nullptr;

    // The open status row the list starts with.
    static RquestListPickerData openStatusRow();
    bool isCloudSite() const;

    // The body of the list request for the current filters and page.
    platform::Json listRequestBody() const;

    void loadRequests(bool firstLoad, bool loadMore, LoadReason reason = LoadReason::Other);
    void pulledRefreshControl();
    // What a filter choice, the search and its cancel do: page 1, then a first load.
    void reloadForChoice();
    // After a transition of a listed request.
    void reloadAfterTransition();
    // The list hears every transition through the session's writes (requestWriteEnded),
    // whether its own comment screen is still there or not.
    void transitionPerformed() override {}
    // A write of the session has ended: a transition of a listed request lists from page 1
    // again, keeping the request shown beside the list.
    void requestWriteEnded(const QString &requestKey, RequestWrites::Kind kind, bool succeeded);
    // The lozenges of the request's rows wait while a transition of it is on its way.
    void showStatusWaits(const QString &requestKey, RequestWrites::Kind kind);
    void requestWriteUnsaid(RequestWrite *write);

    // The search field's report after the typing paused: none for an emptied field.
    void searchReported(const std::optional<QString> &text);

    // Filter menus. Several statuses and request types at once on a cloud site, outside
    // the approvals list.
    bool isMultiChoice() const { return isCloudSite() && !isApprovalAvailable; }
    virtual void setDefaultFilterTitles();
    virtual void buildListTypeMenu(int approvals, const std::optional<platform::Json> &organisationsValue);
    virtual void loadRequestTypeFilters(const platform::Json &catalogue);
    void requestListTypeTitlePressed();
    void showStatusMenu();
    void showCreatedByMenu();
    void showRequestTypeMenu();
    void applyListType(const QList<RquestListPickerData> &rows);
    void applyStatusChoice(const QList<RquestListPickerData> &rows, platform::AlertController *alert);
    void applyCreatedByChoice(const QList<RquestListPickerData> &rows, platform::AlertController *alert);
    void applyRequestTypeChoice(const QList<RquestListPickerData> &rows, platform::AlertController *alert);
    void resetFiltersForMyRequests();
    void resetFiltersForAllRequests();
    void resetFiltersForApprovals();
    void resetFiltersForOrganisation(const QString &name, qint64 id);
    // Row actions: the request actions behind "more" (loaded from the site, then shown in a
    // sheet), the share sheet and the transition lozenge (announced, then shown).
    virtual void loadRequestActions(const RequestDataHolder &record);
    void showRequestActionsPopUp(const QList<DefaultDataHolder> &actions, const QString &issueKey,
                                 const platform::Json &issue);
    // A chosen action of the request issueKey, whose "issue" object the site sent with it.
    void handleActionSheetChoice(const DefaultDataHolder &choice, const QString &issueKey, const platform::Json &issue);
    void openCommentForTransition(const DefaultDataHolder &choice, const QString &issueKey);
    // A share or subscription change ended: only a failure the site explained is shown.
    void handleActionResult(bool done, const std::optional<HttpErrorHandler> &error);
    virtual void shareRequest(const RequestDataHolder &record);
    virtual void openTransition(const RequestDataHolder &record);

    // Opening a request: the details screen for a record, and its presentation.
    platform::ViewController *makeDetailsController(const RequestDataHolder &record, bool isComment);
    void openDetails(const RequestDataHolder &record, bool isComment);
    void presentDetails(platform::ViewController *details);
    std::vector<SwipeableCellAction> swipeActions(RequestsCells *cell, const RequestDataHolder &record);
    // The key whose details the tablet's detail column shows (its row wears the top layer).
    std::optional<QString> shownDetailKey() const { return shownDetailKey_; }

    // Table.
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    int heightForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

    // A load waits for the site or its page is still being read.
    bool isLoading() const { return runningLoads_ > 0 || converting_ > 0; }

signals:
    // After every applied first page and appended next page, and after a failure is shown.
    void pageApplied();
    void requestActionsRequested(const QString &issueKey, const QString &portalId);
    void shareRequested(const QString &issueKey, const QString &portalId);
    void transitionRequested(const QString &issueKey, const QString &portalId);

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleListReply(const platform::Json &reply, const Load &load);
    void handleListFailure(const HttpErrorHandler &failure, const Load &load);
    // Asks again for the next page that failed, as the next page of the same list.
    void retryNextPage(const Load &failed);
    void showPage(const platform::Json &list, const platform::Json &filter, const Load &load);
    void applyFirstPage(const QList<RequestDataHolder> &rows, const Load &load);
    void appendNextPage(const QList<RequestDataHolder> &rows, const Load &load);
    void installNoRequestsPage();
    void endIndicator(const Load &load);
    void setFilterButtonsEnabled(bool enabled);
    QWidget *makeFilterBar(QWidget *parent);
    platform::AlertController *menuFrame(const QString &message);
    void showMenu(platform::AlertController *menu);
    void setButtonTitle(QPushButton *button, const QString &title);
    // Shows as much of the button's title as the filter bar's width leaves, ending in "…".
    void fitButtonTitle(QPushButton *button);
    void setListTitle(const QString &title);
    void dropUnshownListTypeMenu();
    void prepareListTypeMenu(int approvals, const std::optional<platform::Json> &organisationsValue);
    void nextPageRequested();
    void showInDetailColumn(const RequestDataHolder &record);
    void repaintTopLayers();
    template <typename Done>
    void convertOffThread(const platform::Json &list, Done done);

    QWidget *filterBar_ = nullptr;
    int runningLoads_ = 0;
    int converting_ = 0;
    int fullScreenLoads_ = 0;
    int refreshLoads_ = 0;
    std::optional<QString> shownDetailKey_;
    // A list-type menu can be prepared again from the last answer once a shown one is gone.
    bool listTypeMenuReady_ = false;
    QPointer<platform::TableView> tableGuard_;
    QPointer<platform::ViewController> animator;
};
