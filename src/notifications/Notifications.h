#pragma once

#include "notifications/NotificationApi.h"
#include "notifications/NotificationPage.h"
#include "notifications/NotificationSettings.h"
#include "platform/core/LoadTickets.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "session/CommonErrors.h"
#include "session/ConfigurationEmptyState.h"
#include "site/HttpErrorHandler.h"
#include "site/NotificationDataHolder.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include "platform/ui/TableView.h"

#include <functional>
#include <memory>
#include <optional>

class DetailsNavigationController;

namespace platform {
class ActivityIndicator;
class EmptyStatePage;
class RefreshControl;
class TableView;
} // namespace platform

// The notifications list: the user's past notifications twenty at a time, the ones that
// arrived since the last load tinted, each opening its request.
//
// Every load brings the push registration in line with the user's switch. A first page asks
// for the history beside it, as the history does not depend on the registration's answer,
// and is shown once both are in: one round trip, not two. Loads
// carry a ticket: a first page drops every answer of an older load, so a next page
// never appends to a list it was not asked for. Answers are read into rows on a worker
// thread and applied here.
class Notifications : public platform::ViewController,
                      public platform::TableViewDataSource,
                      public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit Notifications(QObject *parent = nullptr);
    ~Notifications() override;

    // What a failed load shows.
    enum class FailureOutcome { Relogin, NoInternet, InternalServerError, AddOnIsNotInstalled };
    static FailureOutcome outcomeOf(const std::optional<HttpErrorHandler> &failure);

    platform::TableView *tableView = nullptr;
    QHash<platform::IndexPath, float> heightAtIndexPath;
    bool noNotifications = true;
    NotificationApi requestApi;
    std::shared_ptr<NotificationSettings> pushRegistration;
    QList<NotificationDataHolder> notificationArrayDataHolder;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    bool finishedLoadMore = true;
    int badgeNumber = 0;
    platform::RefreshControl *refreshController = nullptr;
    CommonErrors errorsInCommon;
    // Set by the shell: empties the desktop's list of delivered notifications.
    std::function<void()> removeDeliveredNotifications;

    void pulledRefreshControl();
    void onReceiveData();

    virtual void reloadNotifications();
    virtual void loadMoreNotifications();
    virtual void configureEmptyState(platform::EmptyStatePage *page, const ConfigurationEmptyState &config);

    void loadFirstPage(bool withIndicator);
    void applyFirstPage(const platform::LoadTickets::Ticket &ticket);
    // Null for a row without a request key: nothing to open.
    DetailsNavigationController *makeDetailsController(const platform::IndexPath &indexPath);

    // Table.
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void willDisplayCell(platform::TableView *table, QWidget *cell, const platform::IndexPath &indexPath) override;
    std::optional<platform::IndexPath> willSelectRow(platform::TableView *table,
                                                     const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

    // Whether a first page load runs now.
    bool isLoadingFirstPage() const { return firstPageRunning_; }

signals:
    // After each applied first page and each appended next page (tests, the screen tour).
    void pageApplied();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    // The two answers of one first page, each in when its flag is set.
    struct FirstPageAnswers {
        bool synced = false;
        bool syncSucceeded = false;
        std::optional<HttpErrorHandler> syncFailure;
        bool historyIn = false;
        platform::Json history;
        std::optional<HttpErrorHandler> historyFailure;
    };

    void resetPaging();
    void firstPageAnswered(const std::shared_ptr<FirstPageAnswers> &answers, const platform::LoadTickets::Ticket &ticket);
    void firstPageParsed(const platform::LoadTickets::Ticket &ticket, const NotificationPage &page);
    void firstPageFailed(const platform::LoadTickets::Ticket &ticket, const std::optional<HttpErrorHandler> &failure);
    // Ends the indicator of the first page load of that ticket, once, whether its answer was
    // shown or dropped as stale; each indicator stops when no load that shows it is left.
    void endFirstPageIndicator(const platform::LoadTickets::Ticket &ticket);
    void finishFirstPage();
    void nextPageParsed(const platform::LoadTickets::Ticket &ticket, const NotificationPage &page);
    void nextPageFailed(const platform::LoadTickets::Ticket &ticket, const std::optional<HttpErrorHandler> &failure);
    void endNextPage();
    void installPage(EmptyStateApp app, const QString &imageName);
    void showDetail(const platform::IndexPath &indexPath);
    void clearBadges();
    template <typename Done>
    void parseOffThread(const platform::Json &answer, bool lookAtError, Done done);

    QPointer<platform::TableView> tableGuard_;
    // The first page loads whose indicator still shows, by ticket number: true for the full-screen
    // spinner, false for the pull's.
    QHash<quint64, bool> indicatorLoads_;
    bool firstPageRunning_ = false;
    bool reloadAfterLoad_ = false;
    std::optional<ConfigurationEmptyState> pageConfig_;
    platform::ActivityIndicator *footerIndicator_ = nullptr;
    QPointer<platform::ViewController> animator;
};
