#include "form/fields/choice/ChoiceFieldMakers.h"
#include "form/fields/text/TextFieldMakers.h"
#include "form/screen/CreateFields.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StatusOverlay.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "session/CommonErrors.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/GlobalVariables.h"
#include "ui/ReadMoreTextView.h"

#include <QResizeEvent>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <QWidget>

using platform::Json;

namespace {

QString text(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

} // namespace

CreateFields::CreateFields(QObject *parent) : platform::ViewController(parent)
{
    CoreDataStack store;
    entityInfo = store.fetchOrCreate<UserInfo>();
    common.entityInfo = entityInfo;
    commonCreateFunc = new CreateFunc(this);
    TextFieldMakers::install(*commonCreateFunc->viewMakers);
    ChoiceFieldMakers::install(*commonCreateFunc->viewMakers);
    errorsInCommon = new CommonErrors(this);
}

CreateFields::~CreateFields()
{
    // The list must not ask the engine's rows for widgets while both go.
    if (scrollView)
        commonCreateFunc->stackView->setTableView(nullptr);
}

QWidget *CreateFields::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("createFields"));
    view->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    scrollView = new platform::TableView(view);
    scrollView->setObjectName(QStringLiteral("scrollView"));
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    scrollView->setAllowsSelection(false);
    scrollView->setEstimatedRowHeight(72);
    column->addWidget(scrollView, 1);

    header_ = new QWidget(view);
    header_->setObjectName(QStringLiteral("createDescriptionHeader"));
    auto *headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(16, 12, 16, 12);
    createDescription = new ReadMoreTextView(header_);
    createDescription->setObjectName(QStringLiteral("createDescription"));
    headerColumn->addWidget(createDescription);
    scrollView->setTableHeaderView(header_);
    commonCreateFunc->stackView->setTableView(scrollView);
    return view;
}

void CreateFields::viewDidLoad()
{
    QWidget *root = view();
    activityIndicatorView = new platform::ActivityIndicator(root);
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    setupCreateButton();
    platform::hideKeyboardWhenTappedAround(root);
    refreshController = new platform::RefreshControl(scrollView);
    refreshController->setObjectName(QStringLiteral("refreshController"));
    connect(refreshController, &platform::RefreshControl::valueChanged, this, &CreateFields::pulledRefreshControl);
    setupDescription();
    loadForm(true);
}

void CreateFields::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    if (platform::TabBarController *tabs = tabBarController()) {
        const QList<platform::ViewController *> screens = tabs->viewControllers();
        if (!screens.isEmpty())
            screens.first()->tabBarItem()->setTitle(text("create"));
    }
    if (createButton)
        createButton->setEnabled(true);
}

void CreateFields::viewWillLayoutSubviews()
{
    // The spinner stays in the middle, above everything (ActivityIndicator centres itself).
    if (activityIndicatorView)
        activityIndicatorView->raise();
}

void CreateFields::setupCreateButton()
{
    createButton = new platform::BarButtonItem(isEdit ? text("edit") : text("create"),
                                               [this] { createDataWithSender(); }, this);
    createButton->setAccessibleName(createButton->title());
    navigationItem()->setRightBarButtonItem(createButton);
}

void CreateFields::setupDescription()
{
    createDescription->setTextContainerInset({});
    createDescription->setLineFragmentPadding(0);
    createDescription->setMaximumNumberOfLines(3);
    createDescription->setTextFont(platform::Fonts::named(QStringLiteral("Montserrat"), 14));
    createDescription->setTextColor(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    QTextCharFormat toggle;
    toggle.setForeground(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    toggle.setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 14), QTextCharFormat::FontPropertiesAll);
    platform::AttributedString more(QStringLiteral("... "));
    more.append(text("readMore"), toggle);
    createDescription->setAttributedReadMoreText(more);
    createDescription->setAttributedReadLessText(platform::AttributedString(u' ' + text("readLess"), toggle));
    createDescription->setShouldTrim(true);
    createDescription->setNeedsUpdateTrim();
    createDescription->setOnSizeChange([this](ReadMoreTextView *) { relayoutHeader(); });
    // The cut is made for the width the text has; a new width cuts the whole text again.
    createDescription->installEventFilter(this);
    scrollView->setTableHeaderView(nullptr);
}

bool CreateFields::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == createDescription && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->oldSize().width() != resize->size().width()) {
            createDescription->setNeedsUpdateTrim();
            createDescription->setNeedsLayout();
        }
    }
    return platform::ViewController::eventFilter(watched, event);
}

void CreateFields::relayoutHeader()
{
    if (!scrollView || !header_)
        return;
    // The list measures its header on every layout pass; setting it again asks for one. A
    // request type without a description shows no header at all.
    const bool described =
        !createDescription->originalAttributedText().value_or(platform::AttributedString()).string().isEmpty();
    scrollView->setTableHeaderView(nullptr);
    if (described)
        scrollView->setTableHeaderView(header_);
}

Json CreateFields::createFormModelsBody() const
{
    const bool cloud = Common::isCloudSite(entityInfo && entityInfo->url ? *entityInfo->url : QString());
    Json options = Json::object();
    options.set("portalId", Json(portalId));
    if (!cloud)
        options.set("portal", Json::object().set("id", Json(portalId)));
    options.set("reqCreate", Json::object().set("id", Json(requestTypeId)));
    Json fragments = Json::object();
    if (cloud) {
        fragments.set("portalId", Json(portalId));
        fragments.set("requestTypeId", Json(requestTypeId));
    }
    fragments.set("portalPage", Json("CREATE_REQUEST"));
    options.set("portalWebFragments", fragments);
    Json body = Json::object();
    body.set("models", cloud ? Json::fromStringList({QStringLiteral("user"), QStringLiteral("portal"), QStringLiteral("reqCreate"), QStringLiteral("portalWebFragments")})
                             : Json::fromStringList({QStringLiteral("portal"), QStringLiteral("reqCreate"), QStringLiteral("portalWebFragments")}));
    body.set("options", options);
    return body;
}

void CreateFields::loadForm(bool firstLoad)
{
    removeStatus();
    if (firstLoad && activityIndicatorView)
        activityIndicatorView->startAnimating();
    const int generation = ++loadGeneration_;
    modelApiFunc.postModels(this, std::nullopt, QStringLiteral("createFields"), createFormModelsBody())
        .done(this,
              [this, generation, firstLoad](const Json &models) {
                  if (generation != loadGeneration_) {
                      stopLoadingIndicator(firstLoad);
                      return;
                  }
                  readModels(models, firstLoad);
              })
        .catchError(this, [this, generation, firstLoad](const HttpErrorHandler &error) {
            stopLoadingIndicator(firstLoad);
            if (generation != loadGeneration_)
                return;
            if (createButton)
                createButton->setEnabled(true);
            if (error.statusCode)
                handleLoadFailure(*error.statusCode);
        });
}

void CreateFields::readModels(const Json &models, bool firstLoad)
{
    commonCreateFunc->stackView->clear();
    if (const std::optional<QString> xsrf = models["xsrfToken"].string())
        token = *xsrf;
    const Json reqCreate = models["reqCreate"];
    if (const Json project = reqCreate["projectId"]; project.isInteger())
        projectId = QString::number(project.intValue());
    const Json form = reqCreate["form"];
    if (form.isObject() && form.size() > 0) {
        const QString html = form["descriptionHtml"].stringValue();
        createDescription->setAttributedText(GlobalVariables::htmlToAttributedString(html));
        createDescription->setShouldTrim(true);
        createDescription->setNeedsUpdateTrim();
        relayoutHeader();
        createDescription->setNeedsUpdateTrim();
        createDescription->layoutIfNeeded();
        relayoutHeader();
    }
    commonCreateFunc->requestTypeId = requestTypeId;
    commonCreateFunc->isEdit = isEdit;
    // The builders place the rows; until a form has any, the load ends here.
    stopLoadingIndicator(firstLoad);
    emit formDefinitionLoaded(models, firstLoad);
}

void CreateFields::stopLoadingIndicator(bool firstLoad)
{
    if (firstLoad) {
        if (activityIndicatorView)
            activityIndicatorView->stopAnimating();
    } else if (refreshController) {
        refreshController->endRefreshing();
    }
}

void CreateFields::handleLoadFailure(int statusCode)
{
    switch (statusCode) {
    case 500:
        showStatus(QStringLiteral("internalServerError"), QStringLiteral("notFound"));
        return;
    case 403:
        showStatus(QStringLiteral("noPermission"), QStringLiteral("customerRequestsError"));
        return;
    case 401:
        // One bounded re-login: a site that takes the password but keeps refusing ends on
        // the page, not in a loop of sign-ins.
        errorsInCommon->signInAgain(this, activityIndicatorView, [this](bool signedIn) {
            if (activityIndicatorView)
                activityIndicatorView->stopAnimating();
            if (signedIn)
                loadForm(true);
            else
                showStatus(QStringLiteral("unAuthorizedError"), QStringLiteral("Authorization"));
        });
        return;
    default:
        showStatus(QStringLiteral("unableToConnect"), QStringLiteral("noInternet"));
        return;
    }
}

void CreateFields::showStatus(const QString &messageKey, const QString &imageName)
{
    platform::StatusOverlay::Status status;
    status.description = Bundle::localized(messageKey);
    status.actionTitle = text("refresh");
    status.image = platform::Images::findPixmap(imageName, QSize(120, 120));
    status.action = [this] {
        loadForm(true);
        removeStatus();
    };
    platform::StatusOverlay::show(scrollView, status, this);
    emit statusShown(status.description);
}

void CreateFields::removeStatus()
{
    if (scrollView)
        platform::StatusOverlay::remove(scrollView);
}

QString CreateFields::statusMessage() const
{
    platform::StatusOverlay *overlay = scrollView ? platform::StatusOverlay::current(scrollView) : nullptr;
    return overlay && overlay->isVisible() ? overlay->status().description : QString();
}

void CreateFields::createDataWithSender() { emit submitRequested(); }

void CreateFields::pulledRefreshControl() { loadForm(false); }
