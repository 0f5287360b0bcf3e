/*
 * Loads the notification history page by page into a table and opens the request behind a row.
 * Loads begin in viewDidLoad or viewWillAppear, by a pull, by a push or when the last row is
 * displayed. A first page replaces the rows and ends in finishFirstPage, which also starts a
 * reload that a push asked for meanwhile; a next page appends rows and ends in endNextPage.
 * firstPageRunning_, finishedLoadMore and noNotifications decide which load may start, and the
 * ticket decides whether an answer may still touch this state.
 */
#include "notifications/Notifications.h"

#include "details/Details.h"
#include "details/DetailsNavigationController.h"
#include "notifications/NotificationCells.h"
#include "notifications/RelativeDate.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Services.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "site/Bundle.h"
#include "ui/CustomImageView.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// The lane of the list's pages among the screen's tickets.
constexpr const char *kNotificationsListLane = "list";

const QString kNotificationsReceiveData = QStringLiteral("ReceiveData");

int applicationBadge()
{
    const platform::Application *app = platform::Application::instance();
    return app ? app->iconBadgeNumber() : 0;
}

QDateTime notificationsNow()
{
    const platform::Clock *clock = platform::Services::current().clock;
    return clock ? clock->now() : QDateTime::currentDateTimeUtc();
}

// The rows from the first number up to, but without, the second: 20 and 40 give rows 20 to 39, and
// equal numbers give none.
QList<platform::IndexPath> notificationsRowsBetween(int from, int to)
{
    QList<platform::IndexPath> rows;
    for (int row = from; row < to; ++row)
        rows.append(platform::IndexPath{0, row});
    return rows;
}

} // namespace

Notifications::Notifications(QObject *parent)
    : platform::ViewController(parent), pushRegistration(NotificationSettings::forSignIn())
{
    // startLimit is the offset of a page and endLimit its length, not its end: the pages ask for 0
    // and 20, then 20 and 20, then 40 and 20.
    requestApi.startLimit = 0;
    requestApi.endLimit = pageSize;
}

Notifications::~Notifications()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The table asks its data source while it goes: it goes first.
    delete tableGuard_.data();
}

// Sorts a failure by its status: 401 asks for a new login, 503 is a server error, and 404, like a
// missing failure, counts as the add-on not being there. Relogin comes only from a failure that
// has a value, and the callers rely on this when they dereference it.
Notifications::FailureOutcome Notifications::outcomeOf(const std::optional<HttpErrorHandler> &failure)
{
    if (!failure)
        return FailureOutcome::AddOnIsNotInstalled;
    if (failure->statusCode == 401)
        return FailureOutcome::Relogin;
    if (failure->statusCode && *failure->statusCode >= 500 && *failure->statusCode <= 599)
        return FailureOutcome::InternalServerError;
    // No answer at all: the network, not the add-on, is missing.
    if (!failure->statusCode && failure->httpFailure())
        return FailureOutcome::NoInternet;
    return FailureOutcome::AddOnIsNotInstalled;
}

QWidget *Notifications::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("notifications"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    tableView = new platform::TableView(view);
    // The destructor deletes through this guard, which turns null when the table has already gone
    // with its view. The plain tableView pointer would dangle then.
    tableGuard_ = tableView;
    tableView->setObjectName(QStringLiteral("notificationsTable"));
    tableView->setAccessibleName(Bundle::localizedString(QStringLiteral("notification")));
    tableView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    tableView->setEstimatedRowHeight(72);
    layout->addWidget(tableView);
    return view;
}

void Notifications::viewDidLoad()
{
    setTitle(Bundle::localizedString(QStringLiteral("notification")));
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    refreshController = new platform::RefreshControl(tableView);
    connect(refreshController, &platform::RefreshControl::valueChanged, this, &Notifications::pulledRefreshControl);
    // A pull during a first page would only start a second load of the same rows.
    refreshController->ignorePullsWhile([this] { return firstPageRunning_; });
    // With a badge waiting, viewWillAppear starts the load, so the first appearance loads once and
    // not twice.
    if (applicationBadge() == 0)
        reloadNotifications();
}

void Notifications::viewWillLayoutSubviews()
{
    if (activityIndicatorView)
        activityIndicatorView->raise();
}

void Notifications::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    // Coming back to the list reloads it only when the badge says that something new arrived;
    // otherwise the rows stay as they were.
    if (applicationBadge() != 0)
        reloadNotifications();
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // The check keeps one observer when the view appears again without having disappeared, as a
    // second one would handle each push twice.
    if (!center.isObserving(this, kNotificationsReceiveData))
        center.addObserver(kNotificationsReceiveData, this, [this](const QVariantMap &) { onReceiveData(); });
}

void Notifications::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    // While the list is hidden it hears no pushes; the badge number decides at the next
    // appearance.
    platform::NotificationCenter::defaultCenter().removeObserver(this, kNotificationsReceiveData);
}

void Notifications::onReceiveData()
{
    // A push during a first page would race it; its reload waits for the end of the load.
    if (firstPageRunning_) {
        // A flag and not a count: three pushes during one load lead to a single reload, started by
        // finishFirstPage.
        reloadAfterLoad_ = true;
        return;
    }
    reloadNotifications();
}

void Notifications::resetPaging()
{
    requestApi.startLimit = 0;
    requestApi.endLimit = pageSize;
}

void Notifications::reloadNotifications()
{
    resetPaging();
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    loadFirstPage(true);
}

void Notifications::pulledRefreshControl()
{
    resetPaging();
    loadFirstPage(false);
}

// Starts the registration and the history together and gathers their answers in one shared object.
// Each callback reports to firstPageAnswered, and the one that comes second carries the load on.
// withIndicator tells the full-screen spinner from the pull's own indicator.
void Notifications::loadFirstPage(bool withIndicator)
{
    // Taking a new ticket makes those of older loads stale. It has to come before the requests,
    // whose callbacks carry it.
    const platform::LoadTickets::Ticket ticket = platform::LoadTickets::of(this).take(QString::fromLatin1(kNotificationsListLane));
    indicatorLoads_.insert(ticket.number(), withIndicator);
    firstPageRunning_ = true;
    // A next page still running belongs to the list this load replaces.
    finishedLoadMore = true;
    // The dropped next page returns before endNextPage, so nobody else would stop its footer or
    // open the way for another page.
    if (footerIndicator_)
        footerIndicator_->stopAnimating();
    // Shared by the callbacks, as either may come first and the object must last until the second
    // has read it.
    auto answers = std::make_shared<FirstPageAnswers>();
    QPointer<Notifications> self(this);
    pushRegistration->syncPushRegistration(
        this, [self, answers, ticket](const std::optional<QString> &, bool succeeded,
                                                         const std::optional<HttpErrorHandler> &failure) {
            if (!self)
                return;
            answers->synced = true;
            answers->syncSucceeded = succeeded;
            answers->syncFailure = failure;
            self->firstPageAnswered(answers, ticket);
        });
    requestApi.startLimit = 0;
    requestApi.endLimit = pageSize;
    requestApi.getNotificationsHistory(this)
        .done(this,
              [this, answers, ticket](const platform::Json &answer) {
                  answers->historyIn = true;
                  answers->history = answer;
                  firstPageAnswered(answers, ticket);
              })
        .catchError(this, [this, answers, ticket](const HttpErrorHandler &failure) {
            answers->historyIn = true;
            answers->historyFailure = failure;
            firstPageAnswered(answers, ticket);
        });
}

// Runs once for each of the two answers and goes on only at the second. When both failed, the
// failure of the registration is the one shown.
void Notifications::firstPageAnswered(const std::shared_ptr<FirstPageAnswers> &answers, const platform::LoadTickets::Ticket &ticket)
{
    if (!answers->synced || !answers->historyIn)
        return;
    // A stale load ends only its own indicator. firstPageRunning_ stays as it is, because it now
    // speaks for the newer load.
    if (!ticket.isCurrent()) {
        endFirstPageIndicator(ticket);
        return;
    }
    // A registration the companion refused says that it is not there, whatever the
    // history brought.
    if (!answers->syncSucceeded) {
        firstPageFailed(ticket, answers->syncFailure);
        return;
    }
    if (answers->historyFailure) {
        firstPageFailed(ticket, answers->historyFailure);
        return;
    }
    parseOffThread(answers->history, true, [this, ticket](const NotificationPage &page) {
        firstPageParsed(ticket, page);
    });
}

// Parses on a worker and calls done back on the screen's thread. The worker gets copies of the
// answer and the flag, so it touches nothing of the screen. The watcher is a child of the screen:
// if the screen goes first, done is not called.
template <typename Done>
void Notifications::parseOffThread(const platform::Json &answer, bool lookAtError, Done done)
{
    auto *watcher = new QFutureWatcher<NotificationPage>(this);
    // Connected before the future is set, so that a parse which ends at once is not missed.
    // deleteLater waits for the event loop, which leaves the result readable on the next line.
    connect(watcher, &QFutureWatcher<NotificationPage>::finished, this, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([answer, lookAtError] { return NotificationPage::parse(answer, lookAtError); }));
}

void Notifications::firstPageParsed(const platform::LoadTickets::Ticket &ticket, const NotificationPage &page)
{
    // Asked again after the parse, since a newer first page may have begun while the worker ran.
    if (!ticket.isCurrent()) {
        endFirstPageIndicator(ticket);
        return;
    }
    // noNotifications does more than tell an empty list: willDisplayCell asks for a next page only
    // while it is false. Only a page with rows opens the paging again.
    switch (page.kind) {
    case NotificationPage::Kind::Error:
        noNotifications = true;
        CommonErrors::presentAlert(this, page.errorText, QString());
        break;
    case NotificationPage::Kind::Rows:
        noNotifications = false;
        break;
    case NotificationPage::Kind::Empty:
        noNotifications = true;
        installPage(EmptyStateApp::noNotifications, QStringLiteral("noNotifications"));
        break;
    }
    // The old rows are replaced for every kind of page, so an error or an empty answer does not
    // leave the previous list standing.
    notificationArrayDataHolder = page.rows;
    applyFirstPage(ticket);
}

void Notifications::applyFirstPage(const platform::LoadTickets::Ticket &ticket)
{
    // Read before clearBadges sets the number to zero, and before reloadData, because cellForRow
    // tints by it: a badge of 3 tints rows 0, 1 and 2.
    badgeNumber = applicationBadge();
    // A push that came while this page loaded is in the reload that follows, not in this
    // page: its badge stays for the reload to mark it new.
    if (!reloadAfterLoad_)
        clearBadges();
    endFirstPageIndicator(ticket);
    tableView->reloadData();
    if (!notificationArrayDataHolder.isEmpty()) {
        tableView->scrollToRow(platform::IndexPath{0, 0}, platform::TableView::ScrollPosition::None, true);
        platform::SplitViewController *split = splitViewController();
        // A reload never takes away what the user typed beside the list, or a write on its way.
        const bool busy = split && DetailsNavigationController::holdsUnsentWork(split->secondaryViewController());
        // On a tablet the first request opens beside the list without a tap. The row must have a
        // request key, as there is nothing to show without one.
        if (!platform::Device::isPhone() && notificationArrayDataHolder.first().issueKey && !busy) {
            tableView->selectRow(platform::IndexPath{0, 0}, true);
            showDetail(platform::IndexPath{0, 0});
        }
    }
    // Comes last because it may start the waiting reload, which must find this page fully applied.
    // A slot of pageApplied can therefore already see the next first page running.
    finishFirstPage();
    emit pageApplied();
}

void Notifications::clearBadges()
{
    if (removeDeliveredNotifications)
        removeDeliveredNotifications();
    if (platform::Application *app = platform::Application::instance())
        app->setIconBadgeNumber(0);
    // The tab that holds this list, whichever place it has in the bar.
    platform::ViewController *tab = this;
    while (tab->parentViewController() && !qobject_cast<platform::TabBarController *>(tab->parentViewController()))
        tab = tab->parentViewController();
    // Without a tab bar above, the climb stops at the topmost controller, which has no parent, and
    // there is no tab badge to clear.
    if (tab->parentViewController())
        tab->tabBarItem()->setBadgeValue(QString());
}

// Removes the load from indicatorLoads_ and stops its indicator only if no other load shows the
// same kind. With tickets 5 and 6 both under the spinner, the end of 5 leaves it turning and the
// end of 6 stops it. A ticket that is no longer listed has been ended before.
void Notifications::endFirstPageIndicator(const platform::LoadTickets::Ticket &ticket)
{
    const auto load = indicatorLoads_.constFind(ticket.number());
    if (load == indicatorLoads_.cend())
        return;
    // Copied out first, as erase invalidates the iterator.
    const bool withIndicator = *load;
    indicatorLoads_.erase(load);
    const auto stillShowing = [this](bool spinner) {
        return std::any_of(indicatorLoads_.cbegin(), indicatorLoads_.cend(), [spinner](bool s) { return s == spinner; });
    };
    if (stillShowing(withIndicator))
        return;
    if (!withIndicator) {
        if (refreshController)
            refreshController->endRefreshing();
        // The pull moved the content down; the list goes back to its top.
        tableView->setContentOffset(0, true);
    } else if (activityIndicatorView) {
        activityIndicatorView->stopAnimating();
    }
}

void Notifications::finishFirstPage()
{
    firstPageRunning_ = false;
    // The flag is cleared before the reload starts. Left set, it would make the end of every load
    // start another one.
    if (reloadAfterLoad_) {
        reloadAfterLoad_ = false;
        reloadNotifications();
    }
}

// Ends the indicator, then shows the page that fits the failure or logs in again. The rows of an
// earlier load stay in the array, since only firstPageParsed replaces them.
void Notifications::firstPageFailed(const platform::LoadTickets::Ticket &ticket, const std::optional<HttpErrorHandler> &failure)
{
    if (!ticket.isCurrent()) {
        endFirstPageIndicator(ticket);
        return;
    }
    endFirstPageIndicator(ticket);
    switch (outcomeOf(failure)) {
    case FailureOutcome::Relogin: {
        // The bounded re-login; on success the load starts again.
        QPointer<Notifications> self(this);
        // Set here and not through finishFirstPage, which could start a waiting reload in the
        // middle of the login. reloadAfterLoad_ keeps its value until a later first page finishes.
        firstPageRunning_ = false;
        errorsInCommon.handleStatusCode(this, false, tableView, *failure, activityIndicatorView, [self](bool) {
            if (self)
                self->reloadNotifications();
        });
        tableView->reloadData();
        return;
    }
    case FailureOutcome::NoInternet:
        installPage(EmptyStateApp::noInternet, QStringLiteral("noInternet"));
        break;
    case FailureOutcome::InternalServerError:
        installPage(EmptyStateApp::internalServerError, QStringLiteral("noInternet"));
        break;
    case FailureOutcome::AddOnIsNotInstalled:
        installPage(EmptyStateApp::addOnIsNotInstalled, QStringLiteral("addOnIsNotInstalled"));
        break;
    }
    tableView->reloadData();
    finishFirstPage();
}

// Stores the configuration and attaches a callback that reads it when the page is configured, not
// when it is attached. A later installPage thus decides what even an earlier callback shows.
void Notifications::installPage(EmptyStateApp app, const QString &imageName)
{
    ConfigurationEmptyState config;
    config.app = app;
    config.isLoading = true;
    config.imageStringName = imageName;
    config.controller = this;
    config.otherIssues = QString();
    pageConfig_ = config;
    QPointer<Notifications> self(this);
    platform::EmptyStatePage::attach(tableView, this, [self](platform::EmptyStatePage *page) {
        if (self && self->pageConfig_)
            self->configureEmptyState(page, *self->pageConfig_);
    });
}

void Notifications::configureEmptyState(platform::EmptyStatePage *page, const ConfigurationEmptyState &config)
{
    QPointer<Notifications> self(this);
    // The action handed over starts again from the first page. It holds the screen weakly, as the
    // page's callback may outlast it.
    CommonErrors::configureEmptyStateView(page, config, [self](bool) {
        if (self)
            self->reloadNotifications();
    }, this);
}

// Asks for the page after the last one. The caller sets finishedLoadMore to false first, which
// keeps a second next page from starting. Unlike a first page, it checks the registration before
// it asks for the history, so a refused registration costs no history request.
void Notifications::loadMoreNotifications()
{
    // Borrows the newest ticket and takes none of its own: a next page belongs to the list on
    // screen and must not make its load stale.
    const platform::LoadTickets::Ticket ticket = platform::LoadTickets::of(this).newest(QString::fromLatin1(kNotificationsListLane));
    // The offset moves on before the answer is known, from 0 to 20 for the second page;
    // nextPageFailed moves it back.
    requestApi.startLimit += requestApi.endLimit;
    // Created at the first need and then reused, hidden while it is stopped.
    if (!footerIndicator_) {
        footerIndicator_ = new platform::ActivityIndicator;
        footerIndicator_->setObjectName(QStringLiteral("footerIndicator"));
        footerIndicator_->setCentred(false);
        footerIndicator_->setIndicatorSize(24);
        footerIndicator_->setHidesWhenStopped(true);
        footerIndicator_->setFixedHeight(44);
        tableView->setTableFooterView(footerIndicator_);
    }
    footerIndicator_->startAnimating();
    QPointer<Notifications> self(this);
    pushRegistration->syncPushRegistration(
        this, [self, ticket](const std::optional<QString> &, bool succeeded,
                                 const std::optional<HttpErrorHandler> &failure) {
            if (!self)
                return;
            if (!succeeded) {
                self->nextPageFailed(ticket, failure);
                return;
            }
            // The offset of this page, whatever a first page did to the client meanwhile.
            NotificationApi api = self->requestApi;
            api.getNotificationsHistory(self)
                .done(self, [self, ticket](const platform::Json &answer) {
                    if (!ticket.isCurrent())
                        return;
                    self->parseOffThread(answer, false, [self, ticket](const NotificationPage &page) {
                        self->nextPageParsed(ticket, page);
                    });
                })
                .catchError(self, [self, ticket](const HttpErrorHandler &error) {
                    self->nextPageFailed(ticket, error);
                });
        });
}

void Notifications::nextPageParsed(const platform::LoadTickets::Ticket &ticket, const NotificationPage &page)
{
    // Nothing to tidy up for a stale page: the first page that replaced it has already stopped the
    // footer and set finishedLoadMore.
    if (!ticket.isCurrent())
        return;
    if (page.kind == NotificationPage::Kind::Rows) {
        const int from = int(notificationArrayDataHolder.size());
        notificationArrayDataHolder.append(page.rows);
        // The array grows before the table hears of it, because the table counts through
        // numberOfRows. With 20 rows held and 20 more read, rows 20 to 39 are inserted.
        tableView->insertRows(notificationsRowsBetween(from, int(notificationArrayDataHolder.size())));
    } else {
        // Any other kind ends the paging until a first page brings rows again.
        noNotifications = true;
    }
    endNextPage();
    emit pageApplied();
}

// Takes back the step of loadMoreNotifications: a failure at offset 40 returns to 20, so the next
// try asks from 40 again. The failure is told in an alert and not in an empty page, since rows are
// already on screen.
void Notifications::nextPageFailed(const platform::LoadTickets::Ticket &ticket, const std::optional<HttpErrorHandler> &failure)
{
    if (!ticket.isCurrent())
        return;
    // The rows of the failed page are still to come: the next trigger asks for them again.
    requestApi.startLimit = qMax(0, requestApi.startLimit - requestApi.endLimit);
    // Must come before the login, whose callback goes on only if finishedLoadMore is true.
    endNextPage();
    switch (outcomeOf(failure)) {
    case FailureOutcome::Relogin: {
        QPointer<Notifications> self(this);
        errorsInCommon.handleStatusCode(this, true, nullptr, *failure, nullptr, [self](bool) {
            // While the login ran, the last row may have been displayed again and started this
            // page itself, or the list may have come to its end.
            if (self && self->finishedLoadMore && !self->noNotifications) {
                self->finishedLoadMore = false;
                self->loadMoreNotifications();
            }
        });
        return;
    }
    case FailureOutcome::NoInternet:
        CommonErrors::presentAlert(this, Bundle::localizedString(QStringLiteral("unableToConnect")));
        return;
    case FailureOutcome::InternalServerError:
        CommonErrors::presentAlert(this, Bundle::localizedString(QStringLiteral("internalServerError")));
        return;
    case FailureOutcome::AddOnIsNotInstalled:
        CommonErrors::presentAlert(this, Bundle::localizedString(QStringLiteral("addOnIsNotInstalled")));
        return;
    }
}

void Notifications::endNextPage()
{
    if (footerIndicator_)
        footerIndicator_->stopAnimating();
    finishedLoadMore = true;
}

int Notifications::numberOfRows(platform::TableView *, int) { return int(notificationArrayDataHolder.size()); }

QWidget *Notifications::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<NotificationCells *>(table->dequeueReusableCell(NotificationCells::reuseIdentifier()));
    if (!cell)
        cell = new NotificationCells;
    // A reused cell still shows its former record, so picture, texts and tint are all set anew,
    // with empty texts for what the record lacks.
    const NotificationDataHolder &record = notificationArrayDataHolder.at(indexPath.row);
    cell->imageViewNotification->loadImage(record.actionMakerAvatarUrl.value_or(QString()),
                                           QStringLiteral("default_user"));
    const std::optional<QDateTime> moment = RelativeDate::of(record);
    cell->showTexts(record.notificationTitle.value_or(QString()), record.notificationMessage.value_or(QString()),
                    moment ? RelativeDate::format(*moment, notificationsNow(), RelativeDate::interfaceLanguage()) : QString());
    // Tinted for either of two reasons, being new or being selected; both are asked here so that
    // scrolling a row away and back keeps its look.
    cell->setTinted(indexPath.row < badgeNumber || table->isRowSelected(indexPath));
    return cell;
}

void Notifications::willDisplayCell(platform::TableView *, QWidget *cell, const platform::IndexPath &indexPath)
{
    heightAtIndexPath.insert(indexPath, float(cell->height()));
    // The last row coming into view asks for more: with 20 rows that is row 19. The flag goes down
    // before the call, so the same row displayed again does not ask twice.
    if (indexPath.row == int(notificationArrayDataHolder.size()) - 1 && !noNotifications && finishedLoadMore) {
        finishedLoadMore = false;
        loadMoreNotifications();
    }
}

std::optional<platform::IndexPath> Notifications::willSelectRow(platform::TableView *,
                                                                const platform::IndexPath &indexPath)
{
    // A record without a request key opens nothing.
    if (indexPath.row >= notificationArrayDataHolder.size() || !notificationArrayDataHolder.at(indexPath.row).issueKey)
        return std::nullopt;
    return indexPath;
}

// Builds the details screen for a row, with its request already set, and leaves it to the caller
// to show. Null also when the row is out of range or the registry gives no container with a
// Details on top.
DetailsNavigationController *Notifications::makeDetailsController(const platform::IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= notificationArrayDataHolder.size())
        return nullptr;
    const NotificationDataHolder &record = notificationArrayDataHolder.at(indexPath.row);
    if (!record.issueKey)
        return nullptr;
    platform::Application *app = platform::Application::instance();
    auto *container = app ? app->screens().instantiateAs<DetailsNavigationController>(
                                QStringLiteral("detailsNavigationController"))
                          : new DetailsNavigationController;
    if (!container)
        return nullptr;
    auto *details = qobject_cast<Details *>(container->topViewController());
    if (!details) {
        // Nobody has taken the container yet, so it would leak here.
        delete container;
        return nullptr;
    }
    details->issueKey = *record.issueKey;
    // A missing portal becomes an empty text, not a zero.
    details->portalId = record.portalId ? QString::number(*record.portalId) : QString();
    return container;
}

void Notifications::showDetail(const platform::IndexPath &indexPath)
{
    DetailsNavigationController *container = makeDetailsController(indexPath);
    if (!container)
        return;
    // The cell was drawn before it was selected, so its tint is set by hand. A row without a cell
    // on screen needs none, as cellForRow tints it later.
    if (auto *cell = qobject_cast<NotificationCells *>(tableView->cellForRow(indexPath)))
        cell->setTinted(true);
    if (platform::SplitViewController *split = splitViewController())
        split->showDetailViewController(container);
    else
        present(container, true);
}

void Notifications::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    // On a tablet the row stays selected beside its request. On a phone the request covers the
    // list, so the selection is taken away at once, even when nothing can be opened.
    if (!platform::Device::isPhone()) {
        showDetail(indexPath);
        return;
    }
    DetailsNavigationController *container = makeDetailsController(indexPath);
    table->deselectRow(indexPath, false);
    if (!container)
        return;
    container->setModalPresentationStyle(ModalPresentationStyle::SlideIn);
    animator = container;
    // Presented from the navigation controller when there is one, so that the request covers its
    // bar too.
    platform::ViewController *presenter = navigationController() ? static_cast<platform::ViewController *>(navigationController()) : this;
    presenter->present(container, true);
}

void Notifications::didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    if (platform::Device::isPhone())
        return;
    // Only the tint of the selection goes: with badgeNumber 3, row 1 stays tinted as new and row 5
    // loses its tint.
    if (auto *cell = qobject_cast<NotificationCells *>(table->cellForRow(indexPath)))
        cell->setTinted(indexPath.row < badgeNumber);
}
