/*
 * Runs the requests tab: it keeps the chosen filters, asks the site for pages of requests with
 * them, and shows the rows in a table with swipe actions. Filter choices, searches, pulls and
 * retries lead to loadRequests, which sends the body made by listRequestBody; the answer goes
 * through handleListReply and showPage, is read into records on a worker thread, and reaches the
 * table in applyFirstPage or appendNextPage. Each new list takes a ticket, and an answer whose
 * ticket is no longer the newest leaves the rows alone. Counters of running loads steer the
 * spinner, the refresh control and the filter buttons.
 */
#include "requests/Requests.h"

#include "details/CommonRequestActions.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Style.h"
#include "platform/ui/Device.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TopLayerPresenter.h"
#include "portals/PushRegistrationSync.h"
#include "requests/RequestFilterMenus.h"
#include "requests/RequestRecords.h"
#include "requests/RequestsCells.h"
#include "details/DetailsNavigationController.h"
#include "session/RequestWrite.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/RequestActionList.h"
#include "site/ShellRoutes.h"
#include "site/UserDetails.h"
#include "ui/AlertControllerExtension.h"
#include "ui/CustomImageView.h"
#include "ui/RequestFilterPopUp.h"
#include "ui/SearchView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QLabel>
#include <QLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <map>

namespace {
Q_LOGGING_CATEGORY(lcRequests, "kelvaron.requests")

// The lane of the list's pages among the screen's tickets.
constexpr const char *kRequestsListLane = "list";

// An absent filter value is sent as an explicit JSON null, so its key stays in the body; a present
// but empty string is sent as a string.
platform::Json orNull(const std::optional<QString> &value) { return value ? platform::Json(*value) : platform::Json(nullptr); }

// The end is not included: from 20 to 23 gives rows 20, 21 and 22, all in section 0. With both
// ends equal the list is empty.
QList<platform::IndexPath> requestsRowsBetween(int from, int to)
{
    QList<platform::IndexPath> rows;
    rows.reserve(to - from);
    for (int row = from; row < to; ++row)
        rows.append(platform::IndexPath{0, row});
    return rows;
}

} // namespace

Requests::Requests(QObject *parent) : platform::ViewController(parent)
{
    CoreDataStack store;
    entityInfo = store.fetchOrCreate<UserInfo>();
    common.entityInfo = entityInfo;
    // The first load sends this status, so it has to agree with the title setDefaultFilterTitles
    // puts on the status button.
    selectedRequestStatus = {openStatusRow()};
}

Requests::~Requests()
{
    // A list menu that was built but is not on screen is deleted here; one that is shown is only
    // let go.
    dropUnshownListTypeMenu();
    // The table asks its data source while it goes: it goes first.
    delete tableGuard_.data();
}

// The status filter a fresh list starts from. The label ends in a space like the button titles,
// while value is the word sent to the site.
RquestListPickerData Requests::openStatusRow()
{
    RquestListPickerData row;
    row.label = Bundle::localizedString(QStringLiteral("openRequests")) + QStringLiteral(" ");
    row.value = QStringLiteral("open");
    return row;
}

// Without stored user data or an address the site counts as a server site. The answer decides the
// shape of the request body, where the request types are found in the reply, and how the choice
// titles are put together.
bool Requests::isCloudSite() const
{
    return entityInfo && entityInfo->url && Common::isCloudSite(*entityInfo->url);
}

QWidget *Requests::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("requests"));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, platform::NamedColors::color(QStringLiteral("ScreenBackgroundColor")));
    view->setPalette(palette);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeFilterBar(view));
    // The search view keeps its callback, so the callback holds a QPointer and does nothing once
    // the controller is gone.
    QPointer<Requests> self(this);
    searchView = new SearchView(
        false,
        [self](const std::optional<QString> &text) {
            if (self)
                self->searchReported(text);
        },
        Bundle::localizedString(QStringLiteral("whatDoYouNeedHelpWith")), view);
    searchView->searchBar()->setAccessibleName(Bundle::localizedString(QStringLiteral("searchRequests")));
    layout->addWidget(searchView);
    tableView = new platform::TableView(view);
    // The guard turns null when the table is destroyed together with its view, so the destructor
    // can delete through it whether or not the table still exists.
    tableGuard_ = tableView;
    tableView->setObjectName(QStringLiteral("requestsTable"));
    tableView->setAccessibleName(Bundle::localizedString(QStringLiteral("requests")));
    tableView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    // The same height heightForRow returns, so the estimate is exact for each row.
    tableView->setEstimatedRowHeight(RequestsCells::rowHeight);
    // The palette is used a second time, now with Base set as well, because the viewport paints
    // its own background apart from the view's.
    palette.setColor(QPalette::Base, platform::NamedColors::color(QStringLiteral("ScreenBackgroundColor")));
    tableView->viewport()->setAutoFillBackground(true);
    tableView->viewport()->setPalette(palette);
    tableView->setFrameShape(QFrame::NoFrame);
    // Hidden while an approvals list loads, it keeps its room so the filters stay put.
    QSizePolicy policy = tableView->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    tableView->setSizePolicy(policy);
    layout->addWidget(tableView, 1);
    return view;
}

void Requests::viewDidLoad()
{
    setTitle(Bundle::localizedString(QStringLiteral("requests")));
    setDefaultFilterTitles();
    buttonRequestStatus->setVisible(true);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    refreshController = new platform::RefreshControl(tableView);
    connect(refreshController, &platform::RefreshControl::valueChanged, this, &Requests::pulledRefreshControl);
    // A pull during any load is ignored: runningLoads_ counts first loads, refreshes and next
    // pages alike.
    refreshController->ignorePullsWhile([this] { return runningLoads_ > 0; });
    loadMoreFooter = new platform::LoadMoreFooter(tableView);
    connect(loadMoreFooter, &platform::LoadMoreFooter::loadMoreRequested, this, &Requests::nextPageRequested);
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    // Without a session the writes are not followed at all. Both started and ended lead to
    // showStatusWaits, which asks the session for the present state instead of relying on which of
    // the two signals came.
    if (RequestWrites *writes = RequestWrites::session())
    {
        connect(writes, &RequestWrites::ended, this, &Requests::requestWriteEnded);
        connect(writes, &RequestWrites::started, this, &Requests::showStatusWaits);
        connect(writes, &RequestWrites::ended, this, &Requests::showStatusWaits);
        connect(writes, &RequestWrites::settledUnsaid, this, &Requests::requestWriteUnsaid);
    }
    // Comes last, because loadRequests and the handling of its answer use the table, the footer,
    // the refresh control and the spinner set up above.
    loadRequests(true, false, LoadReason::Initial);
}

void Requests::viewWillLayoutSubviews()
{
    // The spinner is a child of the view like the bar and the table, so it is raised at each
    // layout to stay above them.
    if (activityIndicatorView)
        activityIndicatorView->raise();
}

bool Requests::eventFilter(QObject *watched, QEvent *event)
{
    // The bar's own width, once its layout has set it, decides how much of each title fits.
    if (watched == filterBar_ && event->type() == QEvent::Resize)
        for (QPushButton *button : {buttonRequestListTitle, buttonRequestStatus, buttonCreatedWith, buttonRequestType})
            fitButtonTitle(button);
    // The event is passed on in every case, so the bar still handles its own resize.
    return platform::ViewController::eventFilter(watched, event);
}

// Builds the question from the filters and selectedPage as they stand at the call, so callers must
// set them first. There are three shapes: the approvals list, a cloud site with lists of statuses
// and types, and a server site with one of each. "user" and "organisations" are asked for in all
// three, since handleListReply rebuilds the menus from them.
platform::Json Requests::listRequestBody() const
{
    using platform::Json;
    const bool cloud = isCloudSite();
    // The approvals and server shapes carry a single portal and type, so they use just the first
    // chosen row; with none chosen both go as null.
    const std::optional<QString> firstPortal =
        selectedRequestType.isEmpty() ? std::nullopt : selectedRequestType.first().parentId;
    const std::optional<QString> firstType =
        selectedRequestType.isEmpty() ? std::nullopt : selectedRequestType.first().childId;
    Json models = Json::array();
    Json options = Json::object();
    models.append(Json("user"));
    models.append(Json("organisations"));
    if (isApprovalAvailable) {
        models.append(Json("approvalListFilter"));
        Json filter = Json::object();
        filter.set("approvalQueryType", orNull(approvalStatus));
        filter.set("filter", orNull(searchItemString));
        filter.set("portalId", orNull(firstPortal));
        filter.set("requestTypeId", orNull(firstType));
        filter.set("selectedPage", Json(selectedPage));
        options.set("approvalListFilter", filter);
        options.set("portalWebFragments", Json::object().set("portalPage", Json("APPROVALS")));
    } else if (cloud) {
        models.append(Json("allReqFilter"));
        Json statuses = Json::array();
        for (const RquestListPickerData &row : selectedRequestStatus)
            statuses.append(orNull(row.value));
        // One entry per portal, its chosen types in the order they were chosen.
        std::map<QString, Json> byPortal;
        // The map sorts by portal id, so this list keeps the order of choice. Choosing portal 3
        // type 12, portal 5 type 7 and portal 3 type 9 gives two entries: portal 3 with 12 and 9,
        // then portal 5 with 7.
        QStringList portalOrder;
        for (const RquestListPickerData &row : selectedRequestType) {
            const QString portal = row.parentId.value_or(QString());
            if (!byPortal.count(portal)) {
                byPortal[portal] = Json::array();
                portalOrder.append(portal);
            }
            byPortal[portal].append(Json::object().set("requestTypeId", orNull(row.childId)));
        }
        Json typeFilters = Json::array();
        for (const QString &portal : portalOrder)
            typeFilters.append(Json::object().set("portalId", Json(portal)).set("requestTypeInfo", byPortal[portal]));
        Json filter = Json::object();
        filter.set("reporter", orNull(requestCreated));
        filter.set("status", Json(QString()));
        filter.set("filter", orNull(searchItemString));
        filter.set("selectedPage", Json(selectedPage));
        filter.set("statuses", statuses);
        filter.set("requestTypeFilters", typeFilters);
        options.set("allReqFilter", filter);
    } else {
        models.append(Json("allReqFilter"));
        Json filter = Json::object();
        filter.set("reporter", orNull(requestCreated));
        // With no status row the server shape falls back to "open", whereas the cloud shape sends
        // an empty list.
        filter.set("status", selectedRequestStatus.isEmpty() ? Json("open") : orNull(selectedRequestStatus.first().value));
        filter.set("portalId", orNull(firstPortal));
        filter.set("requestTypeId", orNull(firstType));
        filter.set("filter", orNull(searchItemString));
        filter.set("selectedPage", Json(selectedPage));
        options.set("allReqFilter", filter);
    }
    // A cloud answer carries the request types as a part of its own, which has to be asked for, in
    // the approvals list too. On a server site handleListReply finds them inside the list's filter
    // object.
    if (cloud)
        models.append(Json("portalsAndRequestTypes"));
    return Json::object().set("models", models).set("options", options);
}

// Starts one load and books it in the counters that endIndicator later takes back. A first load
// shows the full spinner, a next page turns the footer, and anything else counts as a refresh; if
// firstLoad and loadMore are both set, firstLoad wins. The reason travels with the load, so that
// applyFirstPage can tell whether a request may be opened beside or over the list.
void Requests::loadRequests(bool firstLoad, bool loadMore, LoadReason reason)
{
    Load load;
    load.firstLoad = firstLoad;
    load.loadMore = loadMore && !firstLoad;
    load.reason = reason;
    platform::LoadTickets &tickets = platform::LoadTickets::of(this);
    if (!load.loadMore) {
        // The new ticket makes the answers of all earlier list loads stale, next pages included.
        load.ticket = tickets.take(QString::fromLatin1(kRequestsListLane));
        // Whatever asks for the list anew (a retry, an empty page's button, a reload) asks
        // for its first page: the page an answer named next belongs to the list it replaces.
        selectedPage = 1;
        ifLastPage = false;
        // A next page still on its way belongs to the list this load replaces.
        finishedLoadMore = true;
        if (loadMoreFooter)
            loadMoreFooter->endLoading();
    } else {
        // A next page shares the ticket of the list it extends, so it goes stale as soon as a
        // first load or a refresh takes a new one.
        load.ticket = tickets.newest(QString::fromLatin1(kRequestsListLane));
    }
    if (load.firstLoad) {
        // The spinner, not the last load's empty or failure page, says that rows are coming.
        if (requestArrayDataHolder.isEmpty() && tableView)
            platform::EmptyStatePage::detach(tableView);
        // Counted, not flagged, because loads overlap: if a search starts while the initial load
        // runs the count is 2, the first answer to come in brings it to 1, and the spinner stops
        // only with the other one.
        ++fullScreenLoads_;
        if (activityIndicatorView)
            activityIndicatorView->startAnimating();
    } else if (load.loadMore) {
        if (loadMoreFooter && !loadMoreFooter->isLoading())
            loadMoreFooter->beginLoading();
    } else {
        ++refreshLoads_;
    }
    ++runningLoads_;
    setFilterButtonsEnabled(false);
    qCDebug(lcRequests) << "list load" << load.ticket.number() << "page" << selectedPage << "first" << load.firstLoad
                        << "more" << load.loadMore;
    // Reply and failure each get their own copy of load, whose ticket and kind tell them later
    // what they may still touch.
    modelApiFunc.postModels(this, std::nullopt, QStringLiteral("requests"), listRequestBody())
        .done(this, [this, load](const platform::Json &reply) { handleListReply(reply, load); })
        .catchError(this, [this, load](const HttpErrorHandler &failure) { handleListFailure(failure, load); });
}

// A pull goes out as neither first load nor next page, so the refresh control shows the wait and
// the full spinner stays off.
void Requests::pulledRefreshControl()
{
    selectedPage = 1;
    ifLastPage = false;
    loadRequests(false, false, LoadReason::Refresh);
}

// Called by the menus and the search after they have stored their new value, since the body is
// built within this call. The reason UserChoice lets applyFirstPage open a single result by itself
// on a phone.
void Requests::reloadForChoice()
{
    selectedPage = 1;
    ifLastPage = false;
    loadRequests(true, false, LoadReason::UserChoice);
}

void Requests::reloadAfterTransition()
{
    selectedPage = 1;
    ifLastPage = false;
    // The request beside the list stays: the user may be reading the very one that moved.
    loadRequests(true, false, LoadReason::DetailsReload);
}

void Requests::searchReported(const std::optional<QString> &text)
{
    if (text && !text->isEmpty()) {
        // Spaces are sent as plus signs: "printer jam" becomes "printer+jam". The copy is needed
        // because replace changes the string in place and text is const.
        QString sent = *text;
        searchItemString = sent.replace(u' ', u'+');
        reloadForChoice();
        return;
    }
    // An emptied field lists without the search again, if one was sent.
    const bool searched = searchItemString.has_value();
    searchItemString.reset();
    if (searched)
        reloadForChoice();
}

// Takes in one answer. A stale one only gives back its counters. A current one that is empty, or
// neither object nor array, keeps the rows already there and installs the no-requests page when
// there are none. A usable one renews the menus and the request types first and then hands its
// list to showPage.
void Requests::handleListReply(const platform::Json &reply, const Load &load)
{
    const bool current = load.ticket.isCurrent();
    if (!current || !(reply.isObject() || reply.isArray()) || reply.size() == 0) {
        // Paging is reopened here because no rows will come to do it; endIndicator then sees
        // finishedLoadMore and stops the footer.
        if (current && load.loadMore)
            finishedLoadMore = true;
        // applyListType hides the table while an approvals list loads, so a current answer has to
        // show it again even when it brings nothing.
        if (current && !load.loadMore)
            tableView->setVisible(true);
        if (current && !load.loadMore && requestArrayDataHolder.isEmpty()) {
            installNoRequestsPage();
            tableView->reloadData();
        }
        endIndicator(load);
        return;
    }
    // A missing or non-integer count becomes 0, and with 0 the list menu has no approvals row.
    approvalsCount = int(reply["user"]["approvalsCount"].integer().value_or(0));
    organisations = reply.contains("organisations") ? std::optional<platform::Json>(reply["organisations"]) : std::nullopt;
    buildListTypeMenu(approvalsCount, organisations);
    const bool cloud = isCloudSite();
    platform::Json filter;
    platform::Json list = platform::Json::array();
    if (isApprovalAvailable) {
        filter = reply["approvalListFilter"];
        if (filter["requests"].isArray())
            list = filter["requests"];
    } else {
        // Outside approvals the rows may stand under "requests" or "requestList". With neither as
        // an array the list stays empty, and showPage treats the page as an empty one.
        filter = reply["allReqFilter"];
        if (filter["requests"].isArray())
            list = filter["requests"];
        else if (filter["requestList"].isArray())
            list = filter["requestList"];
    }
    loadRequestTypeFilters(cloud ? reply["portalsAndRequestTypes"] : filter["portalRequestTypes"]);
    // For a list with entries showPage only starts the reading, so endIndicator runs before the
    // rows are in. During that gap converting_ keeps nextPageRequested from asking for more.
    showPage(list, filter, load);
    endIndicator(load);
}

void Requests::showPage(const platform::Json &list, const platform::Json &filter, const Load &load)
{
    const std::optional<qint64> total = filter["totalPages"].integer();
    const std::optional<qint64> shown = filter["selectedPage"].integer();
    // With 5 pages in all, an answer for page 2 leaves 5 - 2 = 3, so more follow and selectedPage
    // becomes 3. The answer for page 5 leaves 0, which is below 1: ifLastPage is set and
    // selectedPage goes back to 1. If either number is missing, both fields keep their present
    // values.
    if (total && shown) {
        ifLastPage = *total - *shown < 1;
        selectedPage = *total == *shown ? 1 : int(*shown + 1);
    }
    if (load.loadMore) {
        if (list.size() == 0) {
            // An empty next page is the end of the list, not a failure.
            ifLastPage = true;
            finishedLoadMore = true;
            loadMoreFooter->endLoading();
            loadMoreFooter->setHasMore(false);
            emit pageApplied();
            return;
        }
        // finishedLoadMore stays false while the rows are read, so endIndicator leaves the footer
        // turning until appendNextPage stops it.
        convertOffThread(list, [this, load](const QList<RequestDataHolder> &rows) { appendNextPage(rows, load); });
        return;
    }
    loadMoreFooter->setHasMore(!ifLastPage);
    if (list.size() == 0) {
        requestArrayDataHolder.clear();
        installNoRequestsPage();
        tableView->reloadData();
        tableView->setVisible(true);
        emit pageApplied();
        return;
    }
    convertOffThread(list, [this, load](const QList<RequestDataHolder> &rows) { applyFirstPage(rows, load); });
}

// Reads the records on a worker thread and calls done with them on this object's thread. The
// watcher is a child of this object and the connection has it as context, so done is not called
// once the controller is destroyed.
template <typename Done>
void Requests::convertOffThread(const platform::Json &list, Done done)
{
    auto *watcher = new QFutureWatcher<QList<RequestDataHolder>>(this);
    ++converting_;
    connect(watcher, &QFutureWatcher<QList<RequestDataHolder>>::finished, this, [this, watcher, done] {
        // deleteLater waits for the event loop, so result() can still be read further down.
        watcher->deleteLater();
        // Taken back before done runs: inserting rows in appendNextPage can ask for the next page
        // at once, and nextPageRequested refuses while converting_ is above 0.
        --converting_;
        done(watcher->result());
    });
    // The worker only reads the answer's tree, which nothing changes any more.
    const QList<platform::Json> elements = list.elements();
    // The lambda holds its own copy of the elements and nothing of this object, so the worker may
    // finish after the controller has gone.
    watcher->setFuture(QtConcurrent::run([elements] { return RequestRecords::records(elements); }));
}

// Puts in the first page of a list. The ticket is checked again because a newer list may have been
// asked for while the worker read these rows. There is at least one row, as showPage deals with an
// empty list itself; first() and the scroll to row 0 rely on that.
void Requests::applyFirstPage(const QList<RequestDataHolder> &rows, const Load &load)
{
    if (!load.ticket.isCurrent())
        return;
    requestArrayDataHolder = rows;
    installNoRequestsPage();
    tableView->reloadData();
    tableView->setVisible(true);
    tableView->scrollToRow(platform::IndexPath{0, 0}, platform::TableView::ScrollPosition::None, true);
    // Just the initial load or the user's own choice opens a single result by itself on a phone;
    // after a pull, a retry or a details reload the list stays as it is.
    const bool byItself = load.reason == LoadReason::Initial || load.reason == LoadReason::UserChoice;
    if (!platform::Device::isPhone()) {
        // With both columns open the first request is shown beside the list, however many rows
        // there are. Without a split view, or with a collapsed one, nothing opens by itself here.
        platform::SplitViewController *split = splitViewController();
        // The details callback's reload keeps the request the user is looking at, and no
        // reload takes away what the user typed beside the list or a write on its way.
        if (split && !split->isCollapsed() && load.reason != LoadReason::DetailsReload
            && !DetailsNavigationController::holdsUnsentWork(split->secondaryViewController()))
            showInDetailColumn(rows.first());
    } else if (rows.size() == 1 && byItself) {
        platform::ViewController *presenter = navigationController() ? static_cast<platform::ViewController *>(navigationController()) : this;
        // Never over a request the user has open already.
        if (!presenter->presentedViewController())
            openDetails(rows.first(), false);
    }
    emit pageApplied();
}

void Requests::appendNextPage(const QList<RequestDataHolder> &rows, const Load &load)
{
    if (!load.ticket.isCurrent())
        return;
    // The old count is taken before the append: with 25 rows held and 10 new ones, rows 25 to 34
    // are inserted. The records go into the array first, since numberOfRows and cellForRow answer
    // the table from it.
    const int from = int(requestArrayDataHolder.size());
    requestArrayDataHolder.append(rows);
    // Paging is open again before the rows go in: a new last row that shows at once asks
    // for its next page.
    finishedLoadMore = true;
    loadMoreFooter->endLoading();
    loadMoreFooter->setHasMore(!ifLastPage);
    tableView->insertRows(requestsRowsBetween(from, int(requestArrayDataHolder.size())));
    emit pageApplied();
}

// A stale failure is not reported and only gives back its counters. A current one goes to
// errorsInCommon together with a callback for a retry, which asks for a next page again as a next
// page and for anything else as a first load.
void Requests::handleListFailure(const HttpErrorHandler &failure, const Load &load)
{
    if (!load.ticket.isCurrent()) {
        endIndicator(load);
        return;
    }
    // A failed approvals list says so on the list, which was hidden while it loaded.
    tableView->setVisible(true);
    QPointer<Requests> self(this);
    errorsInCommon.handleError(this, !requestArrayDataHolder.isEmpty(), tableView, failure,
                               load.firstLoad ? activityIndicatorView : nullptr, [self, load](bool retry) {
                                   if (!retry || !self)
                                       return;
                                   // A refused next page is asked again as the next page: as a
                                   // first load it would replace the list with that page.
                                   if (load.loadMore)
                                       self->retryNextPage(load);
                                   else
                                       self->loadRequests(true, false, LoadReason::Retry);
                               });
    if (load.loadMore) {
        // The page is still to come: the next time the last row shows it is asked for again.
        finishedLoadMore = true;
        loadMoreFooter->endLoading();
    }
    endIndicator(load);
    // A failed next page leaves the rows as they were. Laid out anew, the last row on screen
    // would show again at once and ask for the page by itself: without end while the site
    // keeps failing, and over the ended session while the silent sign-in is on its way.
    if (!load.loadMore)
        tableView->reloadData();
    emit pageApplied();
}

void Requests::retryNextPage(const Load &failed)
{
    // The list the page belonged to was replaced meanwhile, or its next page is already on
    // its way: the new list asks for its own next page when its last row shows.
    if (!failed.ticket.isCurrent() || !finishedLoadMore || ifLastPage)
        return;
    // The failure left selectedPage as it was, so the same page is asked for again. Setting
    // finishedLoadMore to false first closes paging against a second request for it.
    finishedLoadMore = false;
    loadRequests(false, true, LoadReason::Retry);
}

void Requests::installNoRequestsPage()
{
    // The page's button asks for the first page anew with the filters as they are then. As the
    // reason is Retry, a single row is not opened by itself on a phone afterwards.
    QPointer<Requests> self(this);
    errorsInCommon.installPage(EmptyStateApp::noRequests, QStringLiteral("noRequests"), this, tableView, [self](bool retry) {
        if (retry && self)
            self->loadRequests(true, false, LoadReason::Retry);
    });
}

// Gives back what loadRequests counted. Each load must come here exactly once, stale or not, and
// each path through handleListReply and handleListFailure does so: a missed call would leave the
// spinner turning or the filter buttons disabled, and a doubled one would end the wait of another
// load too early.
void Requests::endIndicator(const Load &load)
{
    if (load.firstLoad) {
        if (--fullScreenLoads_ <= 0) {
            fullScreenLoads_ = 0;
            if (activityIndicatorView)
                activityIndicatorView->stopAnimating();
        }
    } else if (!load.loadMore) {
        if (--refreshLoads_ <= 0) {
            refreshLoads_ = 0;
            if (refreshController)
                refreshController->endRefreshing();
        }
        // A refresh moves the table to its top only while it is still the newest list; an older
        // one that ends late must not disturb the scroll position.
        if (load.ticket.isCurrent())
            tableView->setContentOffset(0, true);
    } else if (load.ticket.isCurrent() && finishedLoadMore) {
        // A next page of an older list leaves the footer to the current one.
        loadMoreFooter->endLoading();
    }
    runningLoads_ = qMax(0, runningLoads_ - 1);
    setFilterButtonsEnabled(runningLoads_ == 0);
}

// The button for the list itself is not among these, so another list can be chosen during a load;
// the tickets then keep the older answer out. The null check covers a call before makeFilterBar
// has made the buttons.
void Requests::setFilterButtonsEnabled(bool enabled)
{
    for (QPushButton *button : {buttonRequestStatus, buttonCreatedWith, buttonRequestType})
        if (button)
            button->setEnabled(enabled);
}

void Requests::nextPageRequested()
{
    // A first page still being read decides what comes next.
    if (ifLastPage || !finishedLoadMore || requestArrayDataHolder.isEmpty() || fullScreenLoads_ > 0
        || refreshLoads_ > 0 || converting_ > 0) {
        loadMoreFooter->endLoading();
        return;
    }
    // Closed until appendNextPage, an empty answer, a failure or a new list opens it again, so a
    // list has at most one next page on its way.
    finishedLoadMore = false;
    loadRequests(false, true, LoadReason::Other);
}

// ---- Filter menus ----------------------------------------------------------------------

QWidget *Requests::makeFilterBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("requestFilters"));
    filterBar_ = bar;
    // The bar's resizes come to this object's eventFilter, where each title is fitted to the new
    // width.
    bar->installEventFilter(this);
    auto *flow = new platform::FlowLayout(bar, 8, 8);
    flow->setContentsMargins(16, 10, 16, 4);
    auto make = [bar, flow](const char *name, platform::Style::Role role, const QColor &chevron) {
        auto *button = new QPushButton(bar);
        button->setObjectName(QString::fromLatin1(name));
        platform::Style::setRole(button, role);
        button->setCursor(Qt::PointingHandCursor);
        // The chevron after the text says that a list opens.
        button->setLayoutDirection(Qt::RightToLeft);
        button->setIcon(platform::IconGlyphs::icon(QStringLiteral("open-list"), QSize(12, 12), chevron));
        button->setIconSize(QSize(12, 12));
        flow->addWidget(button);
        return button;
    };
    const QColor main = platform::NamedColors::color(QStringLiteral("MainColor"));
    buttonRequestListTitle = make("buttonRequestListTitle", platform::Style::Role::Link, main);
    buttonRequestStatus = make("buttonRequestStatus", platform::Style::Role::Filter, Qt::white);
    buttonCreatedWith = make("buttonCreatedWith", platform::Style::Role::Filter, Qt::white);
    buttonRequestType = make("buttonRequestType", platform::Style::Role::Filter, Qt::white);
    connect(buttonRequestListTitle, &QPushButton::clicked, this, &Requests::requestListTypeTitlePressed);
    connect(buttonRequestStatus, &QPushButton::clicked, this, &Requests::showStatusMenu);
    connect(buttonCreatedWith, &QPushButton::clicked, this, &Requests::showCreatedByMenu);
    connect(buttonRequestType, &QPushButton::clicked, this, &Requests::showRequestTypeMenu);
    return bar;
}

// fullTitle keeps the whole text, since the text on the button may be shortened and could not
// serve as the source for a later, wider fit. The accessible name is the full title too, without
// its trailing space.
void Requests::setButtonTitle(QPushButton *button, const QString &title)
{
    if (!button)
        return;
    button->setProperty("fullTitle", title);
    button->setAccessibleName(title.trimmed());
    fitButtonTitle(button);
}

// Shows the full title, or a shortened one if it is wider than the bar allows. Take a bar 320 wide
// with margins of 16 and 16 and a chrome of 40: the room is 320 - 32 - 40 = 248. A title 300 wide
// is then cut with an ellipsis to 248 less the width of one space, and that space is put back at
// the end.
void Requests::fitButtonTitle(QPushButton *button)
{
    if (!button)
        return;
    const QString title = button->property("fullTitle").toString();
    // The full text goes in first because sizeHint further down measures the button with it. With
    // a shortened text still in place the chrome would come out too small.
    button->setText(title);
    const QWidget *bar = button->parentWidget();
    const int barWidth = bar ? bar->contentsRect().width() : 0;
    // Before the first layout the bar has no width; the full title stays until the resize event
    // calls this again.
    if (barWidth <= 0)
        return;
    const int margins = bar->layout() ? bar->layout()->contentsMargins().left() + bar->layout()->contentsMargins().right() : 0;
    const QFontMetrics metrics(button->font());
    // What the button needs beside its text: padding, the chevron and its gap.
    const int chrome = button->sizeHint().width() - metrics.horizontalAdvance(title);
    const int room = barWidth - margins - chrome;
    if (metrics.horizontalAdvance(title) > room)
        button->setText(metrics.elidedText(title.trimmed(), Qt::ElideRight, qMax(0, room - metrics.horizontalAdvance(u' '))) + u' ');
}

// One name serves as the screen's title and, with a trailing space, as the text of the button that
// opens the list menu.
void Requests::setListTitle(const QString &title)
{
    setTitle(title);
    setButtonTitle(buttonRequestListTitle, title + u' ');
}

// Changes titles and text colours but no filter value, so it suits only the state before the first
// choice. Later switches of the list go through the reset methods, which change a title together
// with the filter behind it.
void Requests::setDefaultFilterTitles()
{
    setListTitle(Bundle::localizedString(QStringLiteral("myRequests")));
    setButtonTitle(buttonRequestStatus, Bundle::localizedString(QStringLiteral("openRequests")) + u' ');
    setButtonTitle(buttonCreatedWith, Bundle::localizedString(QStringLiteral("createdByMe")) + u' ');
    setButtonTitle(buttonRequestType, Bundle::localizedString(QStringLiteral("anyRequestType")) + u' ');
    for (QPushButton *button : {buttonRequestStatus, buttonCreatedWith, buttonRequestType}) {
        if (!button)
            continue;
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Qt::white);
        button->setPalette(palette);
    }
}

platform::AlertController *Requests::menuFrame(const QString &message)
{
    // On a tablet the sheet is a popover at the window's centre, without an arrow.
    return new platform::AlertController(QString(), message, platform::AlertController::Style::ActionSheet);
}

void Requests::showMenu(platform::AlertController *menu)
{
    platform::TopLayerPresenter::presentFromRootAfterTap(this, menu);
}

// Deletes the list menu unless it is on screen or on its way off, and forgets it either way. A
// sheet the user is looking at must not be destroyed under them, so in that case just the pointer
// is cleared.
void Requests::dropUnshownListTypeMenu()
{
    if (actionSheetAlert && !actionSheetAlert->presentingViewController() && !actionSheetAlert->isBeingDismissed())
        delete actionSheetAlert.data();
    actionSheetAlert = nullptr;
}

// Runs for each usable answer. The created-by rows depend on isApprovalAvailable, so that their
// values fit the field applyCreatedByChoice writes to: approvalStatus in the approvals list,
// requestCreated in the others.
void Requests::buildListTypeMenu(int approvals, const std::optional<platform::Json> &organisationsValue)
{
    reporteritems = RequestFilterMenus::createdByRows(isApprovalAvailable, organisationsValue);
    prepareListTypeMenu(approvals, organisationsValue);
}

// Builds the list menu ahead of the tap without showing it, replacing the one from the previous
// answer. requestListTypeTitlePressed also calls it alone, when the last sheet has gone but the
// created-by rows still stand.
void Requests::prepareListTypeMenu(int approvals, const std::optional<platform::Json> &organisationsValue)
{
    dropUnshownListTypeMenu();
    platform::AlertController *menu = menuFrame(Bundle::localizedString(QStringLiteral("selectOption")));
    QPointer<Requests> self(this);
    AlertControllerExtension::setRequestFilterPopUp(menu, RequestFilterMenus::listTypeRows(approvals, organisationsValue),
                                                    {}, false, [self](const QList<RquestListPickerData> &rows) {
                                                        if (self)
                                                            self->applyListType(rows);
                                                    });
    menu->addAction(Bundle::localizedString(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    actionSheetAlert = menu;
    listTypeMenuReady_ = true;
}

void Requests::requestListTypeTitlePressed()
{
    // Before the first answer there is nothing to choose from.
    if (!listTypeMenuReady_)
        return;
    // A menu that was shown is gone with its sheet: the same one again, from the last answer.
    if (!actionSheetAlert)
        prepareListTypeMenu(approvalsCount, organisations);
    // A further tap while the sheet is up or still closing does nothing.
    if (!actionSheetAlert->presentingViewController() && !actionSheetAlert->isBeingDismissed())
        showMenu(actionSheetAlert);
}

void Requests::loadRequestTypeFilters(const platform::Json &catalogue)
{
    // The catalogue is replaced, not merged, so the request-type menu offers what the newest
    // usable answer named.
    requestFilterArray = RequestFilterMenus::catalogue(catalogue);
}

// Switches to another list: resets the filters for it, sets the titles and loads the first page.
// The three constant rows are recognised by their value being the localized text of their key. Any
// other value is read as an organisation's id, so "42" ends up as the filter "org-42".
void Requests::applyListType(const QList<RquestListPickerData> &rows)
{
    if (rows.isEmpty())
        return;
    const RquestListPickerData row = rows.first();
    const QString value = row.value.value_or(QString());
    QString key;
    if (value == Bundle::localizedString(QStringLiteral("myRequests"))) {
        key = QStringLiteral("myRequests");
        resetFiltersForMyRequests();
    } else if (value == Bundle::localizedString(QStringLiteral("allRequests"))) {
        key = QStringLiteral("allRequests");
        resetFiltersForAllRequests();
    } else if (value == Bundle::localizedString(QStringLiteral("approvals"))) {
        key = QStringLiteral("approvals");
        resetFiltersForApprovals();
        // The requests of the last list are no approvals: nothing shows until the answer.
        tableView->setVisible(false);
        // Must follow the reset, because resetFiltersForApprovals runs resetFiltersForMyRequests,
        // which clears approvalStatus.
        approvalStatus = QStringLiteral("myPending");
    }
    if (!key.isEmpty()) {
        setListTitle(Bundle::localizedString(key));
    } else {
        bool ok = false;
        const qint64 id = value.toLongLong(&ok);
        resetFiltersForOrganisation(row.label.value_or(QString()), ok ? id : 0);
    }
    QPointer<platform::AlertController> menu = actionSheetAlert;
    reloadForChoice();
    if (menu && menu->presentingViewController() && !menu->isBeingDismissed())
        menu->dismiss(true);
}

// The base of all the resets: the other three call it first and then change what differs, so a
// filter added here is reset for every list. It sets filters and titles together but loads
// nothing; applyListType does that afterwards.
void Requests::resetFiltersForMyRequests()
{
    isApprovalAvailable = false;
    setButtonTitle(buttonRequestStatus, Bundle::localizedString(QStringLiteral("openRequests")) + u' ');
    buttonRequestStatus->setVisible(true);
    setButtonTitle(buttonCreatedWith, Bundle::localizedString(QStringLiteral("createdByMe")) + u' ');
    setButtonTitle(buttonRequestType, Bundle::localizedString(QStringLiteral("anyRequestType")) + u' ');
    approvalStatus.reset();
    selectedRequestStatus = {openStatusRow()};
    // Present but empty, so the body carries an empty string as reporter and not null. The resets
    // for all requests and for an organisation put their own value in its place.
    requestCreated = QString();
    selectedRequestType.clear();
    // Until the next usable answer fills the catalogue there are no types to choose from; if that
    // load fails, showRequestTypeMenu offers just cancel.
    requestFilterArray.clear();
}

void Requests::resetFiltersForAllRequests()
{
    resetFiltersForMyRequests();
    setButtonTitle(buttonCreatedWith, Bundle::localizedString(QStringLiteral("createdByAnyOne")) + u' ');
    requestCreated = QStringLiteral("all");
}

void Requests::resetFiltersForApprovals()
{
    resetFiltersForMyRequests();
    // Has to follow the reset, which sets the flag to false. From here on listRequestBody,
    // handleListReply and the created-by choice work on approvals.
    isApprovalAvailable = true;
    // The approvals body carries no status, so its button goes; resetFiltersForMyRequests shows it
    // again for the other lists.
    buttonRequestStatus->setVisible(false);
    setButtonTitle(buttonCreatedWith, Bundle::localizedString(QStringLiteral("waintingForMyApproval")) + u' ');
    selectedRequestStatus.clear();
    requestCreated.reset();
}

void Requests::resetFiltersForOrganisation(const QString &name, qint64 id)
{
    resetFiltersForMyRequests();
    setButtonTitle(buttonCreatedWith, name + u' ');
    requestCreated = QStringLiteral("org-") + QString::number(id);
    // Set here because applyListType leaves key empty for an organisation and so sets no title for
    // it: the name comes from the chosen row, not from a string key.
    setListTitle(name);
}

namespace {
// A menu without a title is read by the filter it sets.
void nameMenu(RequestFilterPopUp *pickList, const QString &name)
{
    if (pickList)
        pickList->setTitle(name);
}
} // namespace

void Requests::showStatusMenu()
{
    const bool multi = isMultiChoice();
    platform::AlertController *menu = menuFrame(QString());
    // Held so that the choice closes this very sheet; if the sheet is destroyed first the pointer
    // is null, which closeMenu accepts.
    QPointer<platform::AlertController> held(menu);
    QPointer<Requests> self(this);
    RequestFilterPopUp *pickList = AlertControllerExtension::setRequestFilterPopUp(menu, RequestFilterMenus::statusRows(multi), selectedRequestStatus, multi,
                                                    [self, held](const QList<RquestListPickerData> &rows) {
                                                        if (self)
                                                            self->applyStatusChoice(rows, held);
                                                    });
    nameMenu(pickList, Bundle::localizedString(QStringLiteral("status")));
    menu->addAction(Bundle::localizedString(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    showMenu(menu);
}

namespace {
void closeMenu(platform::AlertController *menu)
{
    // Null, not presented or already closing: in each case there is nothing left to dismiss.
    if (menu && menu->presentingViewController() && !menu->isBeingDismissed())
        menu->dismiss(true);
}
} // namespace

void Requests::applyStatusChoice(const QList<RquestListPickerData> &rows, platform::AlertController *alert)
{
    // The rows replace the earlier selection as a whole, so in multi-choice they have to be the
    // complete new one. They are stored before reloadForChoice, which builds the request body from
    // them.
    selectedRequestStatus = rows;
    setButtonTitle(buttonRequestStatus, RequestFilterMenus::choiceTitle(rows, isCloudSite(), QStringLiteral("status"),
                                                                        QStringLiteral("anyStatus")));
    closeMenu(alert);
    reloadForChoice();
}

void Requests::showCreatedByMenu()
{
    platform::AlertController *menu = menuFrame(QString());
    QPointer<platform::AlertController> held(menu);
    QPointer<Requests> self(this);
    RequestFilterPopUp *pickList = AlertControllerExtension::setRequestFilterPopUp(menu, reporteritems, {}, false,
                                                    [self, held](const QList<RquestListPickerData> &rows) {
                                                        if (self)
                                                            self->applyCreatedByChoice(rows, held);
                                                    });
    // No row was passed to the menu as selected, so its name, taken from the button, is what tells
    // the current choice.
    nameMenu(pickList, buttonCreatedWith->text().trimmed());
    menu->addAction(Bundle::localizedString(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    showMenu(menu);
}

void Requests::applyCreatedByChoice(const QList<RquestListPickerData> &rows, platform::AlertController *alert)
{
    if (rows.isEmpty())
        return;
    const RquestListPickerData row = rows.first();
    setButtonTitle(buttonCreatedWith, row.label.value_or(QString()) + u' ');
    // Both kinds of list share this button, but the choice ends in different body fields:
    // approvalQueryType for approvals, reporter for the rest. The rows were built for the same
    // mode in buildListTypeMenu.
    if (isApprovalAvailable)
        approvalStatus = row.value;
    else
        requestCreated = row.value;
    closeMenu(alert);
    reloadForChoice();
}

void Requests::showRequestTypeMenu()
{
    const bool multi = isMultiChoice();
    const QList<RquestListPickerData> rows = RequestFilterMenus::requestTypeRows(requestFilterArray, multi);
    platform::AlertController *menu = menuFrame(QString());
    // With an empty catalogue the sheet has just its cancel action, so the tap still opens
    // something.
    if (!rows.isEmpty()) {
        QPointer<platform::AlertController> held(menu);
        QPointer<Requests> self(this);
        RequestFilterPopUp *pickList = AlertControllerExtension::setRequestFilterPopUp(menu, rows, selectedRequestType, multi,
                                                        [self, held](const QList<RquestListPickerData> &chosen) {
                                                            if (self)
                                                                self->applyRequestTypeChoice(chosen, held);
                                                        });
        nameMenu(pickList, Bundle::localizedString(QStringLiteral("requestType")));
    }
    menu->addAction(Bundle::localizedString(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    showMenu(menu);
}

void Requests::applyRequestTypeChoice(const QList<RquestListPickerData> &rows, platform::AlertController *alert)
{
    // Each row brings its portal in parentId and its type in childId; listRequestBody groups the
    // rows by portal on a cloud site and takes the first one elsewhere.
    selectedRequestType = rows;
    setButtonTitle(buttonRequestType, RequestFilterMenus::choiceTitle(rows, isCloudSite(), QStringLiteral("requestType"),
                                                                      QStringLiteral("anyRequestType")));
    closeMenu(alert);
    reloadForChoice();
}

// The first half of a row's "more" action: it announces the tap, asks the site for the request's
// details and opens a sheet with the actions found in them. The list's own records hold no
// actions, so each tap needs this extra question.
void Requests::loadRequestActions(const RequestDataHolder &record)
{
    using platform::Json;
    const QString key = record.issueKey.value_or(QString());
    const QString portal = RequestRecords::portalIdOf(record);
    emit requestActionsRequested(key, portal);
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    // Emptied at once, so no actions of another row remain if this load fails or its answer is
    // empty. The ticket taken next belongs to a lane of its own, so a reload of the list does not
    // make this answer stale.
    modelArray.clear();
    // Only the newest tap of a row's actions is the user's, "more" or the status: an older
    // answer would open a sheet of another row.
    const platform::LoadTickets::Ticket ticket = platform::LoadTickets::of(this).take(CommonRequestActions::actionLane());
    const Json body = Json::object()
                          .set("models", Json::fromStringList({QStringLiteral("reqDetails")}))
                          .set("options", Json::object()
                                              .set("portalId", Json(portal))
                                              .set("portal", Json::object().set("id", Json(portal)))
                                              .set("reqDetails", Json::object().set("key", Json(key)))
                                              .set("portalWebFragments",
                                                   Json::object().set("portalPage", Json("VIEW_REQUEST"))));
    QPointer<platform::ActivityIndicator> spinner(activityIndicatorView);
    modelApiFunc.postModels(this, std::nullopt, QStringLiteral("details"), body)
        .done(this,
              [this, spinner, key, ticket](const Json &reply) {
                  // The newer load runs the indicator on and shows its own row's sheet.
                  if (!ticket.isCurrent())
                      return;
                  if (spinner)
                      spinner->stopAnimating();
                  if (reply.isEmpty())
                      return;
                  const Json details = reply["reqDetails"];
                  // Built from nothing: the list is this request's actions and no other's.
                  modelArray = RequestActionList::parseRequestActions(details, {}, false);
                  // The issue part goes along because a later choice of subscribe or unsubscribe
                  // hands it to changeSubscription.
                  showRequestActionsPopUp(modelArray, key, details["issue"]);
              })
        // A failed load is said like any other, so an ended session signs in again.
        .catchError(this, [this, spinner, ticket](const HttpErrorHandler &error) {
            if (!ticket.isCurrent())
                return;
            if (spinner)
                spinner->stopAnimating();
            handleActionResult(false, error);
        });
}

void Requests::showRequestActionsPopUp(const QList<DefaultDataHolder> &actions, const QString &issueKey,
                                       const platform::Json &issue)
{
    // The choice comes after this method has returned, so the callback holds a guard for the
    // screen and its own copies of the key and the issue.
    QPointer<Requests> self(this);
    // A write of the request started on any screen of it waits in the row's sheet too.
    const QList<DefaultDataHolder> offered = CommonRequestActions::withWritesOnTheirWay(actions, issueKey);
    CommonRequestActions::showRequestActionsPopUp(this, offered, [self, issueKey, issue](const DefaultDataHolder &choice) {
        if (self)
            self->handleActionSheetChoice(choice, issueKey, issue);
    });
}

// The second half of the "more" action: it sends the chosen entry on by its key. A transition
// opens the comment screen, share opens a further sheet, and the two subscription keys change the
// subscription. A choice without a key, or with another one, does nothing.
void Requests::handleActionSheetChoice(const DefaultDataHolder &choice, const QString &issueKey,
                                       const platform::Json &issue)
{
    if (!choice.key)
        return;
    const QString &key = *choice.key;
    if (key == RequestActionList::transitionKey()) {
        // The comment screen opens at once: a site without the push companion could never
        // transition if it waited for the registration.
        const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>();
        // Without a user record the switch counts as off.
        PushRegistrationSync::resync(user && user->switchIsOn);
        openCommentForTransition(choice, issueKey);
        return;
    }
    QPointer<Requests> self(this);
    // Share and subscription tell their end through this one report, which handleActionResult
    // turns into a message only when there is an error.
    const CommonRequestActions::Report report = [self](bool done, const std::optional<HttpErrorHandler> &error) {
        if (self)
            self->handleActionResult(done, error);
    };
    if (key == RequestActionList::shareRequestKey()) {
        CommonRequestActions::showActionSheet(issueKey, activityIndicatorView, this, report);
        return;
    }
    if (key == RequestActionList::subscribeKey() || key == RequestActionList::unsubscribeKey())
        CommonRequestActions::changeSubscription(key, issue, activityIndicatorView, this, report);
}

void Requests::openCommentForTransition(const DefaultDataHolder &choice, const QString &issueKey)
{
    CommonRequestActions::openTransitionComment(choice, nullptr, issueKey, this);
}

void Requests::handleActionResult(bool done, const std::optional<HttpErrorHandler> &error)
{
    if (done || !error)
        return;
    // The retry callback is empty: after a failed action nothing is sent again from here, and the
    // user has to choose the action anew.
    errorsInCommon.handleError(this, true, tableView, error, activityIndicatorView, [](bool) {});
}

void Requests::shareRequest(const RequestDataHolder &record)
{
    const QString key = record.issueKey.value_or(QString());
    const QString portal = RequestRecords::portalIdOf(record);
    emit shareRequested(key, portal);
    CommonRequestActions::shareRequestLink(key, portal, this);
}

void Requests::openTransition(const RequestDataHolder &record)
{
    const QString key = record.issueKey.value_or(QString());
    emit transitionRequested(key, RequestRecords::portalIdOf(record));
    CommonRequestActions::loadTransitions(this, activityIndicatorView, key);
}

// Reloads the list after writes that can change it: a creation always, a transition only if its
// request is among the loaded rows, other kinds not at all. A row without a key never matches,
// since an absent optional is unequal to any string.
void Requests::requestWriteEnded(const QString &requestKey, RequestWrites::Kind kind, bool succeeded)
{
    if (!succeeded)
        return;
    // A new request belongs at the top of the list, wherever its form went meanwhile.
    if (kind == RequestWrites::Kind::Creation) {
        reloadAfterTransition();
        return;
    }
    if (kind != RequestWrites::Kind::Transition)
        return;
    const bool listed = std::any_of(requestArrayDataHolder.cbegin(), requestArrayDataHolder.cend(),
                                    [&](const RequestDataHolder &row) { return row.issueKey == requestKey; });
    if (listed)
        reloadAfterTransition();
}

// Speaks only when the list is what the user sees: the view is loaded and visible, nothing is
// presented over it, and the request is among the loaded rows. Each early return leaves the write
// without markSaid, so it is not taken as told when no alert was shown.
void Requests::requestWriteUnsaid(RequestWrite *write)
{
    // A row's transition whose screen has gone: the list that shows the row says how it ended.
    if (write->kind() != RequestWrites::Kind::Transition || write->outcome() == RequestWrites::Outcome::Done
        || !isViewLoaded() || !view()->isVisible() || presentedViewController())
        return;
    const bool listed = std::any_of(requestArrayDataHolder.cbegin(), requestArrayDataHolder.cend(),
                                    [&](const RequestDataHolder &row) { return row.issueKey == write->requestKey(); });
    if (!listed)
        return;
    // A write without an answer has no words from the site to show, so it gets texts of the app's
    // own; for any other failure the site's words stand under the title.
    const bool unanswered = write->outcome() == RequestWrites::Outcome::NoAnswer;
    CommonErrors::presentAlert(this, Bundle::localized(unanswered ? QStringLiteral("writeNoAnswer") : QStringLiteral("errorInTransition")),
                               unanswered ? Bundle::localized(QStringLiteral("writeNoAnswerLook")) : write->siteWords());
    write->markSaid();
}

// Changes only the cells on screen; the others get the same state from cellForRow when they are
// built.
void Requests::showStatusWaits(const QString &requestKey, RequestWrites::Kind kind)
{
    const RequestWrites *writes = RequestWrites::session();
    if (kind != RequestWrites::Kind::Transition || !writes || !tableView)
        return;
    const bool waits = writes->isRunning(requestKey, RequestWrites::Kind::Transition);
    for (QWidget *shown : tableView->visibleCells()) {
        auto *cell = qobject_cast<RequestsCells *>(shown);
        const std::optional<platform::IndexPath> at = cell ? tableView->indexPathForCell(cell) : std::nullopt;
        // The row is held against the list's size because a visible cell may still belong to a
        // longer list that has just been replaced.
        if (at && at->row < requestArrayDataHolder.size() && requestArrayDataHolder.at(at->row).issueKey == requestKey)
            cell->setStatusWaits(waits);
    }
}

int Requests::numberOfRows(platform::TableView *, int) { return int(requestArrayDataHolder.size()); }

int Requests::heightForRow(platform::TableView *, const platform::IndexPath &) { return RequestsCells::rowHeight; }

// A reused cell still has another row's callbacks, actions, colour and waiting state, so all of
// them are set on each call. The callbacks keep a copy of the record and not its row number, so
// they act on the request the cell shows even after the list has been replaced.
QWidget *Requests::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<RequestsCells *>(table->dequeueReusableCell(RequestsCells::reuseIdentifier()));
    if (!cell)
        cell = new RequestsCells;
    const RequestDataHolder record = requestArrayDataHolder.at(indexPath.row);
    cell->show(record, isCloudSite());
    cell->setDelegate(this);
    QPointer<Requests> self(this);
    cell->onTransitionTapped = [self, record] {
        if (self)
            self->openTransition(record);
    };
    cell->setActions(swipeActions(cell, record));
    // A transition begun before this row was built, from any screen of the request.
    const RequestWrites *writes = RequestWrites::session();
    cell->setStatusWaits(writes && writes->isRunning(record.issueKey.value_or(QString()), RequestWrites::Kind::Transition));
    cell->onCommentTapped = [self, record] {
        if (self)
            self->openDetails(record, true);
    };
    // Two absent optionals compare equal, so shownDetailKey_ is tested by itself first: without
    // that, rows lacking a key would be marked while no request is shown.
    const bool shown = !platform::Device::isPhone() && shownDetailKey_ && record.issueKey == shownDetailKey_;
    cell->setTopLayerColor(shown ? platform::NamedColors::color(QStringLiteral("TableCellsSelectionColor"))
                                 : QColor(Qt::transparent));
    return cell;
}

std::vector<SwipeableCellAction> Requests::swipeActions(RequestsCells *cell, const RequestDataHolder &record)
{
    // Cell and controller are guarded separately, as either may be gone when an action runs. The
    // action closes the swipe first and then works from its copy of the record, so it does not
    // depend on the cell any more.
    QPointer<Requests> self(this);
    QPointer<RequestsCells> row(cell);
    auto make = [](const QString &titleKey, const QString &image, const QString &text, const QString &back,
                   std::function<void()> action) {
        SwipeableCellAction a;
        a.title = platform::AttributedString(
            Bundle::localizedString(titleKey),
            platform::AttributedString::attributes(platform::Fonts::systemFont(11), platform::NamedColors::color(text)));
        a.image = platform::Images::pixmap(image, QSize(24, 24));
        a.backgroundColor = platform::NamedColors::color(back);
        a.action = std::move(action);
        a.width = 70;
        a.height = 113;
        a.verticalSpace = 2;
        return a;
    };
    return {make(QStringLiteral("more"), QStringLiteral("moreIcon"), QStringLiteral("MoreActionTextColor"),
                 QStringLiteral("MoreActionBackColor"),
                 [self, row, record] {
                     if (row)
                         row->hideSwipeActions();
                     if (self)
                         self->loadRequestActions(record);
                 }),
            make(QStringLiteral("share"), QStringLiteral("shareIcon"), QStringLiteral("ShareLinkTextColor"),
                 QStringLiteral("ShareLinkBackColor"), [self, row, record] {
                     if (row)
                         row->hideSwipeActions();
                     if (self)
                         self->shareRequest(record);
                 })};
}

platform::ViewController *Requests::makeDetailsController(const RequestDataHolder &record, bool isComment)
{
    ShellRoutes::DetailsOpening opening;
    opening.issueKey = record.issueKey.value_or(QString());
    // RequestRecords reads no separate id for a row, so the key serves as both.
    opening.issueId = opening.issueKey;
    opening.portalId = RequestRecords::portalIdOf(record);
    opening.isComment = isComment;
    QPointer<Requests> self(this);
    // A change made in the details reloads the list from its first page. The reason DetailsReload
    // keeps applyFirstPage from putting the first row in the place of the request the user is
    // reading.
    opening.callback = [self](bool changed) {
        if (!changed || !self)
            return;
        self->selectedPage = 1;
        self->ifLastPage = false;
        self->loadRequests(true, false, LoadReason::DetailsReload);
    };
    return ShellRoutes::detailsScreen(opening);
}

// On a tablet the request opens at once, in the split view or, where there is none, over this
// screen. On a phone it is presented on a later turn of the event loop, which is why the record is
// copied into the timer's callback. The tablet path alone marks the row.
void Requests::openDetails(const RequestDataHolder &record, bool isComment)
{
    if (!platform::Device::isPhone()) {
        platform::ViewController *details = makeDetailsController(record, isComment);
        if (!details)
            return;
        // Set once it is certain that there is a screen to show, and before repaintTopLayers,
        // which marks the row with this key and clears the others.
        shownDetailKey_ = record.issueKey;
        repaintTopLayers();
        if (platform::SplitViewController *split = splitViewController())
            split->showDetailViewController(details);
        else
            present(details, true);
        return;
    }
    // After the tap that asked for it has been handled.
    QPointer<Requests> self(this);
    QTimer::singleShot(0, this, [self, record, isComment] {
        if (!self)
            return;
        if (platform::ViewController *details = self->makeDetailsController(record, isComment))
            self->presentDetails(details);
    });
}

void Requests::showInDetailColumn(const RequestDataHolder &record) { openDetails(record, false); }

void Requests::presentDetails(platform::ViewController *details)
{
    details->setModalPresentationStyle(ModalPresentationStyle::SlideIn);
    animator = details;
    // applyFirstPage asks the same presenter whether a request is already open, so the two places
    // must choose it alike.
    platform::ViewController *presenter = navigationController() ? static_cast<platform::ViewController *>(navigationController()) : this;
    presenter->present(details, true);
}

// Moves the mark to the row of shownDetailKey_ without reloading the table. It colours the cells
// on screen, and cellForRow gives the others their colour when they are built.
void Requests::repaintTopLayers()
{
    const QColor marked = platform::NamedColors::color(QStringLiteral("TableCellsSelectionColor"));
    for (QWidget *widget : tableView->visibleCells()) {
        auto *cell = qobject_cast<RequestsCells *>(widget);
        const std::optional<platform::IndexPath> path = cell ? tableView->indexPathForCell(cell) : std::nullopt;
        // Passes over cells of another type, cells the table gives no place, and rows beyond the
        // end of the present list.
        if (!path || path->row >= requestArrayDataHolder.size())
            continue;
        const bool shown = shownDetailKey_ && requestArrayDataHolder.at(path->row).issueKey == shownDetailKey_;
        cell->setTopLayerColor(shown ? marked : QColor(Qt::transparent));
    }
}

void Requests::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    // The selection goes at once, since the mark of the opened request is drawn by the cell's top
    // layer. The bounds check after it covers a tap on a row the present list no longer has.
    table->deselectRow(indexPath, false);
    if (indexPath.row < 0 || indexPath.row >= requestArrayDataHolder.size())
        return;
    openDetails(requestArrayDataHolder.at(indexPath.row), false);
}
