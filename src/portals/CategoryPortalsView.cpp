#include "portals/CategoryPortalsView.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TableView.h"
#include "portals/AnnouncementViewController.h"
#include "portals/CategoryRowBuilder.h"
#include "portals/HelpCenterPageScript.h"
#include "portals/LayoutGroupAccess.h"
#include "portals/PortalSearchController.h"
#include "portals/PortalTableCell.h"
#include "portals/Portals.h"
#include "portals/PortalWebItem.h"
#include "portals/PortalsLog.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "session/CommonErrors.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/GlobalVariables.h"
#include "ui/CustomImageView.h"

#include <QVBoxLayout>

using platform::Json;

namespace {

QString localized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

std::optional<QString> strictText(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

// An object with members or an array with elements; anything else has none.
bool hasElements(const Json &value) { return (value.isObject() || value.isArray()) && value.size() > 0; }

} // namespace

CategoryPortalsView::CategoryPortalsView(QObject *parent) : platform::ViewController(parent)
{
    errorsInCommon = new CommonErrors(this);
    entityInfo = CoreDataStack().fetchOrCreate<UserInfo>();
}

CategoryPortalsView::~CategoryPortalsView()
{
    // The table goes first, while this screen can still answer it.
    delete table_.data();
}

Json CategoryPortalsView::modelsBody()
{
    Json body = Json::object();
    body.set("models", Json::fromStringList({QStringLiteral("portals"), QStringLiteral("user"),
                                             QStringLiteral("announcement"), QStringLiteral("helpCenterBranding")}));
    return body;
}

QString CategoryPortalsView::categoryKey(const QString &link)
{
    const qsizetype at = link.lastIndexOf(PortalTableCell::categoryPath());
    return at < 0 ? QString() : link.mid(at + PortalTableCell::categoryPath().size());
}

QString CategoryPortalsView::siteAddress() const { return entityInfo && entityInfo->url ? *entityInfo->url : QString(); }

// ---- View ------------------------------------------------------------------------------

QWidget *CategoryPortalsView::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("categoryPortalsView"));
    view->setAttribute(Qt::WA_StyledBackground, true);
    view->setStyleSheet(QStringLiteral("#categoryPortalsView { background: white; }"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);

    tableViewList = new platform::TableView(view);
    table_ = tableViewList;
    tableViewList->setObjectName(QStringLiteral("tableViewList"));
    tableViewList->setAccessibleName(title().isEmpty() ? localized("portals") : title());
    tableViewList->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    tableViewList->setEstimatedRowHeight(72);
    tableViewList->setFrameShape(QFrame::NoFrame);
    column->addWidget(tableViewList);

    activityIndicatorView = new platform::ActivityIndicator(view);
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setIndicatorSize(60);
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    return view;
}

void CategoryPortalsView::viewDidLoad()
{
    tableViewList->setDataSource(this);
    tableViewList->setDelegate(this);

    announcementItem = new platform::BarButtonItem(platform::Images::icon(QStringLiteral("announcement")),
                                                   [this] { showAnnouncements(); }, this);
    announcementItem->setAccessibleName(localized("announcement"));

    refreshController = new platform::RefreshControl(tableViewList);
    connect(refreshController, &platform::RefreshControl::valueChanged, this, &CategoryPortalsView::pulledRefreshControl);
    // A pull while the spinner shows the screen's load would only ask the same again.
    refreshController->ignorePullsWhile([this] { return activityIndicatorView->isAnimating(); });

    setUpSearch();
    loadCategory(true);
}

void CategoryPortalsView::setUpSearch()
{
    searchController = new PortalSearchController(this, qobject_cast<QBoxLayout *>(view()->layout()), tableViewList);
}

// ---- Loading ---------------------------------------------------------------------------

void CategoryPortalsView::loadCategory(bool showIndicator)
{
    if (showIndicator)
        activityIndicatorView->startAnimating();
    const int generation = ++loadGeneration_;
    const QString key = categoryKey(categoryLink);
    qCInfo(lcPortals) << "help-centre category load" << generation;
    const RestPromise models = modelApiFunc.postModels(this, std::nullopt, QStringLiteral("portals"), modelsBody());
    const RestPromise theme = refinedThemeRestApiClass.getCategoryOrItem(this, key);
    RestPromise::allSettled({models, theme})
        .done(this,
              [this, generation, showIndicator](const QList<platform::Settled<Json, HttpErrorHandler>> &all) {
                  // An answer older than the one on screen would put back what a newer load
                  // has already replaced.
                  if (generation > shownGeneration_) {
                      shownGeneration_ = generation;
                      Common::splitResolvedResults(
                          all, [&](const Common::ResolvedPairs &pairs) { handleCategoryResults(pairs); });
                  } else {
                      qCInfo(lcPortals) << "category load" << generation << "answered after a newer one; not shown";
                  }
                  finishLoading(showIndicator);
              })
        .catchError(this, [this, showIndicator](const HttpErrorHandler &failure) {
            handleLoadFailure(failure);
            finishLoading(showIndicator);
        });
}

void CategoryPortalsView::pulledRefreshControl() { loadCategory(false); }

void CategoryPortalsView::retry(bool again)
{
    if (again)
        loadCategory(true);
}

void CategoryPortalsView::handleCategoryResults(const Common::ResolvedPairs &results)
{
    navigationItem()->setRightBarButtonItem(nullptr);
    // Without both documents the rows cannot be built as the site means them: the failure
    // is the user's to see (a page, an alert over rows already shown, or a silent sign-in
    // again followed by a new load).
    for (int i : {0, 1})
        if (results[i].error) {
            handleLoadFailure(results[i].error);
            return;
        }
    const Json &models = results[0].json;
    const Json &theme = results[1].json;
    portalArrayDataHolder.clear();
    announcementArray.clear();
    platform::EmptyStatePage::detach(tableViewList);

    if (!hasElements(theme)) {
        showNoPortalsPage();
        return;
    }
    const Json category = theme["category"];
    const qint64 categoryId = category["id"].isInteger() ? category["id"].intValue() : 0;
    const Json structures = theme["structures"];
    CategoryRowBuilder builder(siteAddress(), LayoutGroupAccess::userGroupsOf(theme));
    if (category["layout"].isObject())
        builder.buildRowsFromLayout(models, category, structures, theme);
    else
        builder.appendCategoryRows(models, categoryId, structures, false, std::nullopt);
    portalArrayDataHolder = builder.rows;
    if (builder.categoryMissing)
        showNoPortalsPage();
    if (builder.webFallback)
        openWebItem(*builder.webFallback, HelpCenterPageScript::hideThemeChrome(), true);
    readAnnouncements(theme["announcementBanners"]);
}

void CategoryPortalsView::showNoPortalsPage()
{
    errorsInCommon->installPage(EmptyStateApp::noPortals, QStringLiteral("noPortals"), this, tableViewList,
                                [this](bool again) { retry(again); });
}

void CategoryPortalsView::handleLoadFailure(const std::optional<HttpErrorHandler> &failure)
{
    errorsInCommon->handleError(this, !portalArrayDataHolder.isEmpty(), tableViewList, failure, activityIndicatorView,
                                [this](bool again) { retry(again); });
}

void CategoryPortalsView::finishLoading(bool showIndicator)
{
    if (showIndicator)
        activityIndicatorView->stopAnimating();
    else
        refreshController->endRefreshing();
    // Every load redraws: the table must never be asked for a row the list no longer has.
    tableViewList->reloadData();
    emit loadFinished();
}

// ---- Announcements ---------------------------------------------------------------------

void CategoryPortalsView::readAnnouncements(const Json &banners)
{
    const QList<Json> list = banners.isArray() ? banners.elements() : QList<Json>();
    for (const Json &banner : list) {
        if (!banner["published"].isBool() || !banner["published"].boolValue())
            continue;
        AnnouncementObject record;
        if (banner["id"].isInteger())
            record.id = banner["id"].integer();
        record.type = strictText(banner["type"]);
        if (const std::optional<QString> content = strictText(banner["content"]))
            record.description = GlobalVariables::htmlToAttributedString(*content);
        if (banner["closeable"].isBool())
            record.closeable = banner["closeable"].boolValue();
        announcementArray.append(record);
    }
    if (!announcementArray.isEmpty())
        navigationItem()->setRightBarButtonItem(announcementItem);
}

void CategoryPortalsView::showAnnouncements()
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    AnnouncementViewController *list = nullptr;
    if (platform::Application *app = platform::Application::instance())
        if (app->screens().containsScreen(QStringLiteral("announcementViewController")))
            list = app->screens().instantiateAs<AnnouncementViewController>(QStringLiteral("announcementViewController"));
    if (!list)
        list = new AnnouncementViewController;
    list->announcementArray = announcementArray;
    list->setTitle(localized("announcement"));
    navigation->pushViewController(list, true);
}

// ---- Rows ------------------------------------------------------------------------------

int CategoryPortalsView::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(portalArrayDataHolder.size());
}

QWidget *CategoryPortalsView::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    return configuredCell(indexPath);
}

QWidget *CategoryPortalsView::configuredCell(const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<PortalTableCell *>(tableViewList->dequeueReusableCell(PortalTableCell::identifier()));
    if (!cell)
        cell = new PortalTableCell;
    const PortalDataHolder &row = portalArrayDataHolder.at(indexPath.row);
    cell->setAccessibleName(row.projectName.value_or(QString()));
    // Every row starts from the headset, so a reused cell never shows another row's logo.
    cell->portalImage->setImage(platform::Images::pixmap(QStringLiteral("headset"), QSize(36, 36)).toImage());
    cell->showRow(row);
    return cell;
}

void CategoryPortalsView::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    openRow(indexPath.row);
}

void CategoryPortalsView::didDeselectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    Q_UNUSED(table)
    clearRowHighlight(indexPath.row);
}

platform::ViewController *CategoryPortalsView::createForm(const QString &link) const
{
    platform::Application *app = platform::Application::instance();
    platform::ViewController *create = app ? app->screens().instantiate(QStringLiteral("createFields")) : nullptr;
    if (!create)
        return nullptr;
    const auto [portalId, requestTypeId] = Portals::createLinkIds(link);
    create->setProperty("portalId", portalId);
    create->setProperty("requestTypeId", requestTypeId);
    create->setTitle(QString());
    return create;
}

platform::ViewController *CategoryPortalsView::subCategory(const PortalDataHolder &row, bool capitals) const
{
    platform::Application *app = platform::Application::instance();
    platform::ViewController *category = app ? app->screens().instantiate(QStringLiteral("categoryPortalsView")) : nullptr;
    if (!category)
        return nullptr;
    category->setProperty("categoryLink", row.link.value_or(QString()));
    const QString name = row.projectName.value_or(QString());
    category->setTitle(capitals ? name.toUpper() : name);
    return category;
}

void CategoryPortalsView::openRow(int row)
{
    if (row < 0 || row >= portalArrayDataHolder.size())
        return;
    if (platform::Device::isPhone()) {
        // After the table has finished its own handling of the tap.
        QMetaObject::invokeMethod(this, [this, row] { openRowOnPhone(row); }, Qt::QueuedConnection);
        return;
    }
    const PortalDataHolder data = portalArrayDataHolder.at(row);
    const QString link = data.link.value_or(QString());
    platform::SplitViewController *split = splitViewController();
    auto mark = [this, row] {
        if (auto *cell = qobject_cast<PortalTableCell *>(tableViewList->cellForRow(platform::IndexPath{0, row})))
            cell->setTopLayerColor(platform::NamedColors::color(QStringLiteral("TableCellsSelectionColor")));
    };
    if (link.contains(QStringLiteral("/create/"))) {
        if (!split)
            return;
        if (platform::ViewController *create = createForm(link))
            split->showDetailViewController(new platform::NavigationController(create));
    } else if (link.contains(PortalTableCell::categoryPath())) {
        mark();
        if (platform::NavigationController *navigation = navigationController())
            if (platform::ViewController *category = subCategory(data, true))
                navigation->pushViewController(category, true);
    } else if (!link.isEmpty()) {
        // The detail pane shows the page as it is: no script on a tablet.
        platform::NavigationController *web = openWebItem(link, QString(), false);
        if (web && split)
            split->showDetailViewController(web);
    } else if (data.type == QStringLiteral("JSD")) {
        mark();
        if (split)
            split->showDetailViewController(requestTypesController(row));
    }
}

void CategoryPortalsView::openRowOnPhone(int row)
{
    if (row < 0 || row >= portalArrayDataHolder.size())
        return;
    const PortalDataHolder data = portalArrayDataHolder.at(row);
    const QString link = data.link.value_or(QString());
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    if (link.contains(QStringLiteral("/create/"))) {
        if (platform::ViewController *create = createForm(link))
            navigation->pushViewController(create, true);
    } else if (link.contains(PortalTableCell::categoryPath())) {
        if (platform::ViewController *category = subCategory(data, false))
            navigation->pushViewController(category, true);
    } else if (!link.isEmpty()) {
        if (platform::NavigationController *web = openWebItem(link, data.jsString.value_or(QString()), false)) {
            web->setModalPresentationStyle(ModalPresentationStyle::SlideIn);
            navigation->present(web, true);
        }
    } else if (data.type == QStringLiteral("JSD")) {
        if (platform::ViewController *types = requestTypesController(row)) {
            types->setModalPresentationStyle(ModalPresentationStyle::SlideIn);
            navigation->present(types, true);
        }
    }
}

void CategoryPortalsView::clearRowHighlight(int row)
{
    if (!platform::Device::isTablet())
        return;
    if (auto *cell = qobject_cast<PortalTableCell *>(tableViewList->cellForRow(platform::IndexPath{0, row})))
        cell->setTopLayerColor(Qt::transparent);
}

platform::ViewController *CategoryPortalsView::requestTypesController(int row)
{
    if (row < 0 || row >= portalArrayDataHolder.size())
        return nullptr;
    const PortalDataHolder &portal = portalArrayDataHolder.at(row);
    auto *navigation = new RequestTypesNavigationController;
    if (RequestList *list = navigation->requestList()) {
        list->portalId = portal.portalId.value_or(QString());
        list->setTitle(portal.projectName.value_or(QString()).toUpper());
    }
    return navigation;
}

// ---- Web items -------------------------------------------------------------------------

platform::NavigationController *CategoryPortalsView::openWebItem(const QString &urlString, const QString &script,
                                                                bool presentNow)
{
    QUrl url(urlString, QUrl::StrictMode);
    // The help centre names its own pages by path.
    if (url.isValid() && url.isRelative() && !urlString.isEmpty())
        url = QUrl(siteAddress(), QUrl::StrictMode).resolved(url);
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"https" || scheme == u"http") && !PortalWebItem::isOnSite(url)) {
        // Pages elsewhere are not the site's to show signed in: the desktop's browser has them.
        PortalWebItem::openOnDesktop(url);
        navigationControllerview = nullptr;
        return nullptr;
    }
    auto *page = new PortalWebItem(url, script);
    auto *navigation = new platform::NavigationController(page);
    navigationControllerview = navigation;
    // A desktop window cannot be swiped away: on a phone-sized window every web item has a
    // back button, and it leaves the category too.
    if (platform::Device::isPhone() || presentNow) {
        auto *back = new platform::BarButtonItem(QStringLiteral(" ") + localized("back"), [this] { goBack(); }, page);
        back->setIcon(platform::Images::icon(QStringLiteral("arrowForBackButtonColored")));
        back->setAccessibleName(localized("back"));
        page->navigationItem()->setLeftBarButtonItem(back);
    }
    if (!presentNow) {
        navigation->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        return navigation;
    }
    navigation->setModalPresentationStyle(ModalPresentationStyle::Automatic);
    QPointer<platform::NavigationController> held(navigation);
    QMetaObject::invokeMethod(
        this,
        [this, held] {
            if (held && !held->presentingViewController())
                present(held, true);
        },
        Qt::QueuedConnection);
    return navigation;
}

void CategoryPortalsView::goBack()
{
    platform::NavigationController *web = navigationControllerview;
    if (!web)
        return;
    QPointer<CategoryPortalsView> self(this);
    web->dismiss(true, [self] {
        if (self)
            self->leaveCategory();
    });
}

void CategoryPortalsView::leaveCategory()
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation) {
        dismiss(false);
        return;
    }
    if (navigation->topViewController() == this)
        navigation->popViewController(false);
}
