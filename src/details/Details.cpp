#include "details/Details.h"

#include "platform/core/HtmlDocument.h"

#include "details/CommentCreateView.h"
#include "details/CommentDraft.h"
#include "details/CommonRequestActions.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/EdgeSwipe.h"
#include "platform/ui/AfterRepaint.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/FloatingActionButton.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StackView.h"
#include "platform/ui/StatusOverlay.h"
#include "platform/ui/Window.h"
#include "session/CancelAllSessionTasks.h"
#include "session/CommonLogout.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "ui/ScrollableSegmentedControl.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using platform::Json;

namespace {

// The lane of the screen's loads of its request among its tickets.
constexpr const char *kDetailsLoadLane = "request";

QString detailsText(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

QString decimalText(const Json &value)
{
    const std::optional<qint64> number = value.integer();
    return number ? QString::number(*number) : QString();
}

} // namespace

platform::LoadTickets::Ticket Details::newestLoad() const
{
    const platform::LoadTickets *tickets = platform::LoadTickets::find(this);
    return tickets ? tickets->newest(QString::fromLatin1(kDetailsLoadLane)) : platform::LoadTickets::Ticket();
}

Details::Details(QObject *parent) : platform::ViewController(parent)
{
    CoreDataStack store;
    entityInfo = store.fetchOrCreate<UserInfo>();
    common.entityInfo = entityInfo;
    errorsInCommon = new CommonErrors(this);
}

Details::~Details() = default;

Json Details::modelsBody(const QString &portalId, const QString &issueKey)
{
    Json options = Json::object();
    options.set("portalId", Json(portalId));
    options.set("portal", Json::object().set("id", Json(portalId)));
    options.set("reqDetails", Json::object().set("key", Json(issueKey)));
    options.set("portalWebFragments", Json::object().set("portalPage", Json("VIEW_REQUEST")));
    Json body = Json::object();
    body.set("models", Json::fromStringList({QStringLiteral("user"), QStringLiteral("organisations"),
                                            QStringLiteral("reqDetails"), QStringLiteral("portalWebFragments"),
                                            QStringLiteral("portal")}));
    body.set("options", options);
    return body;
}

QWidget *Details::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("details"));
    view->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, scrollViewBottomConstraint);
    column->setSpacing(0);

    segmentController = new ScrollableSegmentedControl(view);
    segmentController->setObjectName(QStringLiteral("segmentController"));
    column->addWidget(segmentController);

    scrollView = new QScrollArea(view);
    scrollView->setObjectName(QStringLiteral("scrollView"));
    // The page takes the focus so the keyboard scrolls what it reads; a screen reader
    // meets it as the request's document, named by the screen.
    platform::Accessibility::setRole(scrollView, QAccessible::Document);
    scrollView->setWidgetResizable(true);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    stackView = new platform::StackView(platform::StackView::Axis::Vertical, content);
    stackView->setObjectName(QStringLiteral("stackView"));
    detailStackView = new platform::StackView(platform::StackView::Axis::Vertical);
    detailStackView->setObjectName(QStringLiteral("detailStackView"));
    approvedStatus = new platform::StackView(platform::StackView::Axis::Vertical);
    approvedStatus->setObjectName(QStringLiteral("approvedStatus"));
    commentView = new platform::StackView(platform::StackView::Axis::Vertical);
    commentView->setObjectName(QStringLiteral("commentView"));
    stackView->addArrangedSubview(detailStackView);
    stackView->addArrangedSubview(approvedStatus);
    stackView->addArrangedSubview(commentView);
    approvedStatus->hide();
    commentView->hide();
    contentColumn->addWidget(stackView);
    contentColumn->addStretch(1);
    scrollView->setWidget(content);
    column->addWidget(scrollView, 1);
    return view;
}

void Details::viewDidLoad()
{
    QWidget *root = view();
    // The double tap on the tabs is seen wherever it lands.
    qApp->installEventFilter(this);
    // The screen itself goes by the drag: it is its stack's root, which the stack leaves to it.
    connect(new platform::EdgeSwipe(root, this), &platform::EdgeSwipe::swiped, this, [this] { dismiss(true); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), root);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { goBack(); });

    // Read by the request it shows, also while the bar has no title yet (loading, failing).
    scrollView->setAccessibleName(issueKey.isEmpty() ? detailsText("details") : issueKey);
    refreshController = new platform::RefreshControl(scrollView);
    connect(refreshController, &platform::RefreshControl::valueChanged, this, [this] { loadDetails(false); });
    // While the spinner shows the screen's load the user has asked for nothing newer; a pull
    // during a later load is a load of its own that supersedes it.
    refreshController->ignorePullsWhile([this] { return spinnerLoads_ > 0; });
    connect(scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreActivityIfAtBottom(); });

    activityIndicatorView = new platform::ActivityIndicator(root);
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    setupActionsButton();
    platform::hideKeyboardWhenTappedAround(root);
    setupSegmentedControl();
    setupNavigationBar();
    if (!portalId.isEmpty())
        loadDetails(true);
    setupCommentButton();
    observeRequestWrites();
    const CommentDraft *kept = keptCommentDraft();
    if (kept && kept->lastSendFailed() && !kept->isSending()) {
        // A comment sent from an earlier screen of the request failed after it had gone:
        // its text and files are back in the box.
        segmentController->setSelectedSegmentIndex(1);
        showCommentBox();
        // Said once the screen is there to say it on.
        commentNotSentToSay_ = true;
        commentOutcomeToSay_ = kept->lastOutcome();
        commentWordsToSay_ = kept->lastSiteWords();
    } else if (isComment) {
        // Opened to comment, the box closes onto the stream it adds to.
        segmentController->setSelectedSegmentIndex(1);
        showCommentBox();
    }
}

void Details::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    if (platform::NavigationController *navigation = navigationController()) {
        platform::NavigationBar *bar = navigation->navigationBar();
        if (platform::Device::isPhone()) {
            // The band behind the bar carries the brand colour on a phone.
            bar->setTransparent(false);
            bar->setBarTintColor(platform::NamedColors::color(QStringLiteral("MainColor")));
            bar->setTintColor(Qt::white);
            bar->setTitleTextColor(Qt::white);
        } else {
            bar->setTransparent(true);
            bar->setTintColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
            bar->setTitleTextColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
        }
    }
    if (reloadView) {
        // The list has heard of the transition itself, through the session's writes.
        reloadView = false;
        loadDetails(true);
    }
}

void Details::viewWillLayoutSubviews() {}

void Details::viewDidAppear(bool animated)
{
    Q_UNUSED(animated)
    if (std::exchange(commentNotSentToSay_, false))
        sayCommentNotSent(commentOutcomeToSay_, commentWordsToSay_);
}

void Details::setupNavigationBar()
{
    const bool phone = platform::Device::isPhone();
    const QColor colour = phone ? QColor(Qt::white) : platform::NamedColors::color(QStringLiteral("HeaderTextColor"));
    btnLeftMenu = new platform::BarButtonItem(
        platform::Images::icon(phone ? QStringLiteral("arrowForBackButton") : QStringLiteral("arrowForBackButtonColored")),
        [this] { goBack(); }, this);
    btnLeftMenu->setTitle(u' ' + detailsText("back"));
    btnLeftMenu->setAccessibleName(detailsText("back"));
    Q_UNUSED(colour)
    btnLeftMenu->setHidden(!phone);
    navigationItem()->setLeftBarButtonItem(btnLeftMenu);
}

void Details::setupActionsButton()
{
    const QColor colour = platform::Device::isPhone() ? QColor(Qt::white)
                                                      : platform::NamedColors::color(QStringLiteral("HeaderTextColor"));
    auto *item = new platform::BarButtonItem(platform::IconGlyphs::icon(QStringLiteral("request-actions"), QSize(30, 30), colour),
                                             [this] { openActionSheetWithSender(); }, this);
    // Named for what it opens, not for the sheet's own title.
    item->setAccessibleName(detailsText("requestActions"));
    navigationItem()->setRightBarButtonItem(item);
}

void Details::setupCommentButton()
{
    actionButton = new platform::FloatingActionButton(platform::Images::icon(QStringLiteral("commentImage")));
    actionButton->setObjectName(QStringLiteral("actionButton"));
    actionButton->setAccessibleName(detailsText("addComment"));
    actionButton->setColor(platform::NamedColors::color(QStringLiteral("SecondaryColor")));
    connect(actionButton, &QAbstractButton::clicked, this, [this] { showCommentBox(); });
    actionButton->display(view(), 16, 16, 0);
    actionButton->hide();
}

void Details::setupSegmentedControl()
{
    ScrollableSegmentedControl *control = segmentController;
    control->setSegmentStyle(ScrollableSegmentedControlSegmentStyle::textOnly);
    control->insertSegment(detailsText("details"), 0);
    control->insertSegment(detailsText("activities"), 1);
    control->setUnderlineSelected(true);
    control->setSelectedSegmentIndex(0);
    control->setFixedSegmentWidth(true);
    QColor normal;
    QColor selected;
    if (platform::Device::isPhone()) {
        normal = platform::NamedColors::color(QStringLiteral("SecondaryColor"));
        selected = platform::NamedColors::color(QStringLiteral("DetailSelectedSegmentColor"));
    } else {
        normal = platform::NamedColors::color(QStringLiteral("DescriptionTextColor"));
        selected = platform::NamedColors::color(QStringLiteral("HeaderTextColor"));
        control->setUnderlineUnselectedColor(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    }
    const QFont font = platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 16);
    const std::pair<uint, QColor> states[] = {{ScrollableSegmentedControl::stateNormal, normal},
                                              {ScrollableSegmentedControl::stateHighlighted, selected},
                                              {ScrollableSegmentedControl::stateSelected, selected}};
    for (const auto &[state, colour] : states) {
        QTextCharFormat format;
        format.setFont(font);
        format.setForeground(colour);
        control->setTitleTextAttributes(format, state);
    }
    connect(control, &ScrollableSegmentedControl::valueChanged, this, [this] { showSegment(segmentController); });
}

void Details::applyBottomSpace(int space)
{
    scrollViewBottomConstraint = space;
    if (QLayout *layout = view()->layout())
        layout->setContentsMargins(0, 0, 0, space);
}

void Details::showSegment(ScrollableSegmentedControl *control)
{
    const int index = control ? control->selectedSegmentIndex() : 0;
    if (index != 0)
        buildPendingActivity();
    if (index == 0) {
        applyBottomSpace(10);
        detailStackView->show();
        approvedStatus->hide();
        actionButton->hide();
        commentView->hide();
        removeStatus();
    } else if (!viewComment) {
        applyBottomSpace(80);
        detailStackView->hide();
        approvedStatus->show();
        actionButton->show();
        actionButton->raise();
        commentView->removeAllArrangedSubviews();
        commentView->hide();
        showNoActivityState();
    } else {
        applyBottomSpace(80);
        detailStackView->hide();
        approvedStatus->hide();
        actionButton->hide();
        commentView->show();
        removeStatus();
    }
    navigationItem()->setTitle(commentBoxOpen_ ? detailsText("addComment") : navigationTitle);
}

void Details::buildPendingActivity()
{
    if (!activityPending)
        return;
    activityPending = false;
    renderActivityStream();
}

void Details::showNoActivityState()
{
    if (approvedStatus->arrangedSubviews().isEmpty())
        showStatus(QStringLiteral("noComments"), QString(), QStringLiteral("noActivities"), [] {});
}

void Details::goBack()
{
    if (commentBoxOpen_) {
        if (viewComment && viewComment->isSending()) {
            // The site may already hold the comment: the send runs to its end and the screen
            // hears it, out of sight.
            sendingComment_ = viewComment;
            commentView->removeArrangedSubview(viewComment);
            viewComment->hide();
            viewComment->setParent(view());
            viewComment = nullptr;
        } else {
            activityIndicatorView->stopAnimating();
        }
        closeCommentBox(segmentBeforeComment_);
    } else {
        dismiss(true);
    }
    if (platform::Device::isTablet())
        btnLeftMenu->setHidden(true);
}

void Details::openActionSheetWithSender()
{
    QPointer<Details> self(this);
    CommonRequestActions::showRequestActionsPopUp(this, actionsOffered(), [self](const DefaultDataHolder &item) {
        if (self)
            self->handleActionSheetChoice(item);
    });
}

void Details::loadMoreActivityIfAtBottom()
{
    QScrollBar *bar = scrollView->verticalScrollBar();
    if (bar->value() == bar->maximum() && segmentController->selectedSegmentIndex() == 1) {
        applyBottomSpace(80);
        renderActivityStream();
    }
}

bool Details::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !isViewLoaded() || !view()->isVisible() || !(widget == view() || view()->isAncestorOf(widget)))
        return platform::ViewController::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (segmentController && (widget == segmentController || segmentController->isAncestorOf(widget)))
            scrollView->verticalScrollBar()->setValue(0);
        break;
    default:
        break;
    }
    return platform::ViewController::eventFilter(watched, event);
}

// ---- Loading ----------------------------------------------------------------------------

void Details::loadDetails(bool showSpinner)
{
    detailStackView->hide();
    approvedStatus->hide();
    numberOfCommentsShown = 0;
    activityPending = false;
    waitingApproveView = nullptr;
    itemsShown = 0;

    auto load = std::make_shared<Load>();
    load->ticket = platform::LoadTickets::of(this).take(QString::fromLatin1(kDetailsLoadLane));
    load->showSpinner = showSpinner;
    if (showSpinner)
        ++spinnerLoads_;
    else
        ++refreshLoads_;

    if (portalId.isEmpty() || issueKey.isEmpty()) {
        finishLoading(load);
        showStatus(QStringLiteral("updateAddOn"), QStringLiteral("refresh"), QStringLiteral("noActivities"),
                   [this] { loadDetails(true); });
        return;
    }
    if (showSpinner)
        activityIndicatorView->startAnimating();

    modelArray.clear();
    activityStream = QList<Json>();
    mediaFiles = QList<Json>();
    const Json body = modelsBody(portalId, issueKey);
    modelArray = ownActions();

    const QList<RestPromise> calls = {modelApiFunc.postModels(this, std::nullopt, QStringLiteral("details"), body),
                                      requestApi.getInsightValues(this, issueKey),
                                      requestApi.getApprovals(this, issueKey),
                                      requestApi.getRequest(this, issueKey),
                                      requestApi.getRequestAttachments(this, issueKey)};
    RestPromise::allSettled(calls).done(
        this, [this, load](const QList<platform::Settled<Json, HttpErrorHandler>> &results) {
            if (!handleDetailResponses(load, results))
                finishLoading(load);
        });
    // The sections read HTML (the SLA panel, descriptions, comments): its reader is loaded
    // while the answers are on their way rather than when they are in.
    QTimer::singleShot(0, this, [] { platform::HtmlDocument::prepare(); });
}

void Details::settleJoinedRows()
{
    QWidget *content = scrollView ? scrollView->widget() : nullptr;
    if (!content)
        return;
    auto needed = [content] {
        const int wrapped = content->hasHeightForWidth() ? content->heightForWidth(content->width()) : -1;
        return std::max(wrapped, content->minimumSizeHint().height());
    };
    // A pass shows the new rows (their layouts queue that), gives them their width, and rows
    // whose height follows from it ask for another. Only the page's own queued calls run
    // here; a few passes settle the rows the tab holds.
    int last = -1;
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(scrollView, QEvent::MetaCall);
        for (QWidget *widget : content->findChildren<QWidget *>())
            QCoreApplication::sendPostedEvents(widget, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int now = needed();
        if (now == last && content->height() >= now)
            return;
        last = now;
    }
}

void Details::finishLoading(const LoadTicket &load)
{
    if (!load || load->finished)
        return;
    load->finished = true;
    if (load->showSpinner) {
        if (--spinnerLoads_ <= 0) {
            spinnerLoads_ = 0;
            activityIndicatorView->stopAnimating();
        }
    } else if (--refreshLoads_ <= 0) {
        refreshLoads_ = 0;
        refreshController->endRefreshing();
    }
}

bool Details::handleDetailResponses(const LoadTicket &load,
                                    const QList<platform::Settled<Json, HttpErrorHandler>> &results)
{
    // A newer load owns the screen now.
    if (!isCurrentLoad(load))
        return false;
    bool handedOn = false;
    Common::splitResolvedResults(results, [this, load, &handedOn](const Common::ResolvedPairs &pairs) {
        const Json &models = pairs[0].json;
        const std::optional<HttpErrorHandler> &failure = pairs[0].error;
        const Json &insight = pairs[1].json;
        const Json &approvals = pairs[2].json;
        const Json &request = pairs[3].json;
        const Json &attachments = pairs[4].json;

        detailStackView->removeAllArrangedSubviews();
        approvedStatus->removeAllArrangedSubviews();
        approvalActionView = nullptr;
        removeStatus();

        if (!models.isEmpty()) {
            const Json reqDetails = models["reqDetails"];
            const Json issue = reqDetails["issue"];
            const Json reporter = reqDetails["reporter"];
            const Json portal = models["portal"];
            requestTypeId = decimalText(issue["requestTypeId"]);
            handedOn = true;
            const bool cloud = isCloud();
            // Whether the request may be edited is a second round on a server site; its answer
            // only adds the sheet's edit entry, which nothing on screen shows, so the sections
            // stand on the first round's answers alone and nothing waits for it. It is asked
            // first, so that it is on its way while the sections are built.
            const QString projectId = decimalText(portal["projectId"]);
            // Without both ids there is no configuration to ask for: an empty one would name
            // another resource of the add-on.
            if (!cloud && !projectId.isEmpty() && !requestTypeId.isEmpty())
                common.getRequestEditConfig(this, projectId, requestTypeId,
                                            [this, load, reqDetails](const std::optional<Json> &config) {
                                                if (isCurrentLoad(load) && config && !config->isEmpty())
                                                    addEditAction(reqDetails);
                                            });
            parseRequestActions(reqDetails, false);
            fillSections(load, issue, approvals, models, request, insight, reporter, portal, attachments);
            return;
        }
        if (!failure) {
            showStatus(QStringLiteral("nodetails"), QStringLiteral("refresh"), QStringLiteral("noActivities"),
                       [this] { loadDetails(true); });
            return;
        }
        showErrorState(*failure);
    });
    return handedOn;
}

void Details::fillSections(const LoadTicket &load, const Json &issue, const Json &approvals, const Json &models,
                           const Json &request, const Json &insight, const Json &reporter, const Json &portal,
                           const Json &attachments)
{
    const QString site = entityInfo && entityInfo->url ? *entityInfo->url : QString();
    const bool cloud = Common::isCloudSite(site);
    navigationTitle = issue["key"].string().value_or(QString());
    issueId = decimalText(issue["id"]);
    // A box opened before the request was read sends to what it has read now.
    if (viewComment)
        viewComment->issueId = issueId;
    if (issue["activityStream"].isArray()) {
        QList<Json> stream = issue["activityStream"].elements();
        if (cloud)
            std::reverse(stream.begin(), stream.end());
        activityStream = stream;
    } else {
        activityStream.reset();
    }
    // Each row shown into a page on screen would lay the whole screen out again; built into
    // a hidden page, the rows are laid out once, when it is shown again below.
    stackView->hide();
    if (!approvals.isEmpty())
        renderApprovalActions(approvals);
    // The field and file rows, and the pending approvals after them, wait while the header
    // is built: when the header already covers the first screen they are built right after
    // its frame, below it.
    holdingRowsBelowTop_ = true;
    renderRequest(models, request, insight.isArray() ? insight : Json::array(), issue, reporter, portal, attachments);
    holdingRowsBelowTop_ = false;
    std::function<void()> belowTop = [this, fieldsAndFiles = std::exchange(rowsBelowTop_, {}), approvals] {
        if (fieldsAndFiles)
            fieldsAndFiles();
        if (!approvals.isEmpty())
            renderPendingApprovals(approvals);
    };

    const Json credentials = models["readFileMediaCredentials"];
    if (credentials.isObject() && cloud) {
        clientId = credentials["clientId"].string();
        endpointUrl = credentials["endpointUrl"].string();
        const Json tokens = credentials["tokensWithFiles"];
        if (tokens.isArray() && tokens.size() > 0) {
            const Json first = tokens[0];
            if (first["files"].isArray()) {
                token = first["token"].string();
                mediaFiles = first["files"].elements();
            }
        }
    }
    // The activities tab is hidden: its stream, laid out as styled documents, is built once
    // the details tab's first frame is out (queued below, behind that frame), or when the
    // tab is chosen before that.
    const bool activityHidden = segmentController->selectedSegmentIndex() == 0;
    activityPending = activityHidden;
    if (!activityHidden)
        renderActivityStream();
    const bool approvalRowShown = !approvalActionView.isNull();
    loadExtenderPanels(load, models, issue);
    loadSlaPanel(models, approvalRowShown);
    const QList<QWidget *> top = detailStackView->arrangedSubviews();
    if (top.isEmpty() || !topFillsScreen()) {
        belowTop();
        belowTop = nullptr;
    }
    showSegment(segmentController);
    // The page is known to scroll when rows wait below the first screen: its first frame is
    // laid out at the width it keeps, with the scroll bar the later rows would bring.
    if (belowTop)
        scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    showBuiltPage();
    if (belowTop)
        platform::AfterRepaint::run(this, [this, load, anchor = QPointer<QWidget>(top.last()), belowTop] {
            const bool current = isCurrentLoad(load);
            if (current)
                joinRowsBelow(anchor, belowTop);
            scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            if (current)
                emit detailsFilled();
        });
    if (activityPending)
        platform::AfterRepaint::run(this, [this, load] {
            if (isCurrentLoad(load))
                buildPendingActivity();
        });
    // The screen's own sections stand: the add-on rows come as their services answer, and
    // a pull is taken from now on.
    finishLoading(load);
    if (!belowTop)
        emit detailsFilled();
}

bool Details::topFillsScreen() const
{
    const QSize page = scrollView->viewport()->size();
    const int height = detailStackView->hasHeightForWidth() ? detailStackView->heightForWidth(page.width())
                                                            : detailStackView->sizeHint().height();
    return height >= page.height();
}

void Details::joinRowsBelow(QWidget *anchor, const std::function<void()> &build)
{
    const QList<QWidget *> before = detailStackView->arrangedSubviews();
    // Shown into the page on screen, each row would lay the whole screen out again.
    stackView->hide();
    build();
    int at = anchor ? int(detailStackView->arrangedSubviews().indexOf(anchor)) + 1 : 0;
    for (QWidget *row : detailStackView->arrangedSubviews()) {
        if (before.contains(row))
            continue;
        if (detailStackView->arrangedSubviews().indexOf(row) != at)
            detailStackView->insertArrangedSubview(row, at);
        ++at;
    }
    showBuiltPage();
}

void Details::showBuiltPage()
{
    // What the rows changed in themselves once built (a list's hidden controls) is laid out
    // before they are shown, so that they appear at their own height rather than settle later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    stackView->show();
    // The page takes the height its rows need before its next frame: left to the queue, a
    // frame could show the rows pressed into the page's old height.
    settleJoinedRows();
    // Built afresh, its controls know nothing of what is on its way.
    showWritesOnTheirWay();
}

void Details::showErrorState(const HttpErrorHandler &failure)
{
    errorsInCommon->handleScreenFailure(
        this, failure, activityIndicatorView,
        [this](const CommonErrors::ScreenPage &page) {
            activityIndicatorView->stopAnimating();
            showStatusText(page.text, QStringLiteral("refresh"), page.imageName, [this] { retryFromErrorState(); });
        },
        [this] {
            activityIndicatorView->stopAnimating();
            loadDetails(true);
        });
}

void Details::retryFromErrorState()
{
    loadDetails(true);
    removeStatus();
}

void Details::signOut()
{
    CancelAllSessionTasks::run();
    CommonLogout::logout(entityInfo && entityInfo->url ? *entityInfo->url : QString());
}

void Details::showStatus(const QString &messageKey, const QString &buttonKey, const QString &image,
                         std::function<void()> action)
{
    showStatusText(Bundle::localized(messageKey), buttonKey, image, std::move(action));
}

void Details::showStatusText(const QString &description, const QString &buttonKey, const QString &image,
                             std::function<void()> action)
{
    platform::StatusOverlay::Status status;
    status.isLoading = false;
    status.description = description;
    status.actionTitle = buttonKey.isEmpty() ? QString() : Bundle::localized(buttonKey);
    status.image = platform::Images::findPixmap(image, QSize(120, 120));
    status.action = std::move(action);
    platform::StatusOverlay::show(scrollView, status, this);
    emit statusShown(status.description);
}

void Details::removeStatus() { platform::StatusOverlay::remove(scrollView); }

QString Details::statusMessage() const
{
    platform::StatusOverlay *overlay = scrollView ? platform::StatusOverlay::current(scrollView) : nullptr;
    return overlay ? overlay->status().description : QString();
}
