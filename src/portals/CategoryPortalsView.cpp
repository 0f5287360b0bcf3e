/*
 * Loads one help-centre category and shows it as rows. Each load sends two requests, and once both
 * are answered the old rows are cleared and a CategoryRowBuilder makes the new ones; its flags
 * then decide whether an empty page or a web page is shown as well. Web items go through
 * openWebItem, which remembers the latest browser so that goBack can close that one and then leave
 * the category.
 */
#include "portals/CategoryPortalsView.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "portals/CategoryRowBuilder.h"
#include "portals/HelpCenterPageScript.h"
#include "portals/LayoutGroupAccess.h"
#include "portals/PortalTableCell.h"
#include "portals/PortalWebItem.h"
#include "site/Bundle.h"
#include "ui/CustomImageView.h"

using platform::Json;

namespace {

QString categoryPortalsViewLocalized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

// An object with members or an array with elements; anything else has none.
bool categoryPortalsViewHasElements(const Json &value) { return (value.isObject() || value.isArray()) && value.size() > 0; }

} // namespace

CategoryPortalsView::CategoryPortalsView(QObject *parent) : PortalRowsScreen(parent) {}

CategoryPortalsView::~CategoryPortalsView() = default;

Json CategoryPortalsView::modelsBody()
{
    Json body = Json::object();
    body.set("models", Json::fromStringList({QStringLiteral("portals"), QStringLiteral("user"),
                                             QStringLiteral("announcement"), QStringLiteral("helpCenterBranding")}));
    return body;
}

QString CategoryPortalsView::categoryKey(const QString &link)
{
    // The key runs to the end of the link, so a query after it would count as part of the key.
    const qsizetype at = link.lastIndexOf(PortalTableCell::categoryPath());
    return at < 0 ? QString() : link.mid(at + PortalTableCell::categoryPath().size());
}

// ---- View ------------------------------------------------------------------------------

QWidget *CategoryPortalsView::loadView()
{
    QWidget *view = listPage(QStringLiteral("categoryPortalsView"), tableViewList, QStringLiteral("tableViewList"));
    // A screen opened without a title is read out under the general name for portals.
    tableViewList->setAccessibleName(title().isEmpty() ? categoryPortalsViewLocalized("portals") : title());
    tableViewList->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    activityIndicatorView->setIndicatorSize(60);
    return view;
}

void CategoryPortalsView::viewDidLoad()
{
    tableViewList->setDataSource(this);
    tableViewList->setDelegate(this);

    setUpAnnouncementItem();
    setUpRefresh();
    setUpSearch();
    // The load starts last, when the table has its data source and delegate and the refresh and
    // search are set up.
    loadCategory(true);
}

// ---- Loading ---------------------------------------------------------------------------

void CategoryPortalsView::loadCategory(bool showIndicator)
{
    const QString key = categoryKey(categoryLink);
    const RestPromise models = modelApiFunc.postModels(this, std::nullopt, QStringLiteral("portals"), modelsBody());
    const RestPromise theme = refinedThemeRestApiClass.getCategoryOrItem(this, key);
    // The order of this list fixes the indexes that handleCategoryResults reads: models at 0,
    // theme at 1.
    startLoad(showIndicator, QStringLiteral("help-centre category"), {models, theme},
              [this](const Common::ResolvedPairs &pairs) { handleCategoryResults(pairs); });
}

void CategoryPortalsView::pulledRefreshControl() { loadCategory(false); }

void CategoryPortalsView::reload() { loadCategory(true); }

void CategoryPortalsView::handleCategoryResults(const Common::ResolvedPairs &results)
{
    // The announcement button goes first and comes back only when this load brings banners, so a
    // failed load or one without banners leaves no stale button.
    navigationItem()->setRightBarButtonItem(nullptr);
    // Without both documents the rows cannot be built as the site means them: the failure
    // is the user's to see (a page, an alert over rows already shown, or a silent sign-in
    // again followed by a new load).
    for (int i : {0, 1})
        if (results[i].error) {
            // Only the first failure found is reported, models before theme. The return comes
            // before the clearing below, so rows from an earlier load stay in place.
            showLoadFailure(results[i].error);
            return;
        }
    const Json &models = results[0].json;
    const Json &theme = results[1].json;
    portalArrayDataHolder.clear();
    announcementArray.clear();
    // Removes an empty page left by an earlier load; the checks below put one back where it is
    // needed.
    platform::EmptyStatePage::detach(tableViewList);

    if (!categoryPortalsViewHasElements(theme)) {
        showNoPortalsPage();
        return;
    }
    const Json category = theme["category"];
    const qint64 categoryId = category["id"].isInteger() ? category["id"].intValue() : 0;
    const Json structures = theme["structures"];
    CategoryRowBuilder builder(siteAddress(), LayoutGroupAccess::userGroupsOf(theme));
    // A layout chooses which modules add rows. Without one the category's children are listed
    // once, and the false argument means an empty category opens no web page.
    if (category["layout"].isObject())
        builder.buildRowsFromLayout(models, category, structures, theme);
    else
        builder.appendCategoryRows(models, categoryId, structures, false, std::nullopt);
    portalArrayDataHolder = builder.rows;
    // Set when the category is not in the structure tree. A category that is there but has no
    // children does not bring up this page.
    if (builder.categoryMissing)
        showNoPortalsPage();
    // Set when a request types module finds the category without children; the site's own page for
    // it is then presented at once.
    if (builder.webFallback)
        openWebItem(*builder.webFallback, HelpCenterPageScript::hideThemeChrome(), true);
    readAnnouncements(theme["announcementBanners"]);
}

void CategoryPortalsView::showNoPortalsPage() { showEmptyPage(EmptyStateApp::noPortals, QStringLiteral("noPortals")); }

// ---- Announcements ---------------------------------------------------------------------

void CategoryPortalsView::readAnnouncements(const Json &banners)
{
    readThemeBanners(banners);
    if (!announcementArray.isEmpty())
        navigationItem()->setRightBarButtonItem(announcementItem);
}

// ---- Rows ------------------------------------------------------------------------------

void CategoryPortalsView::showRow(PortalTableCell *cell, const PortalDataHolder &row)
{
    cell->setAccessibleName(row.projectName.value_or(QString()));
    // Every row starts from the headset, so a reused cell never shows another row's logo.
    cell->portalImage->setImage(platform::Images::pixmap(QStringLiteral("headset"), QSize(36, 36)).toImage());
    cell->showRow(row);
}

QString CategoryPortalsView::categoryTitle(const PortalDataHolder &row, bool onPhone) const
{
    const QString name = row.projectName.value_or(QString());
    return onPhone ? name : name.toUpper();
}

platform::ViewController *CategoryPortalsView::webItemFor(const PortalDataHolder &row, bool onPhone)
{
    return openWebItem(row.link.value_or(QString()), onPhone ? row.jsString.value_or(QString()) : QString(), false);
}

// ---- Web items -------------------------------------------------------------------------

platform::NavigationController *CategoryPortalsView::openWebItem(const QString &urlString, const QString &script,
                                                                bool presentNow)
{
    QUrl url(urlString, QUrl::StrictMode);
    // The help centre names its own pages by path.
    if (url.isValid() && url.isRelative() && !urlString.isEmpty())
        url = QUrl(siteAddress(), QUrl::StrictMode).resolved(url);
    // A path such as /a/b has been resolved against the site's address by now, so the test below
    // sees a scheme and host for it too.
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"https" || scheme == u"http") && !PortalWebItem::isOnSite(url)) {
        // Pages elsewhere are not the site's to show signed in: the desktop's browser has them.
        PortalWebItem::openOnDesktop(url);
        // Forgets any earlier browser, so goBack does nothing rather than close a page opened
        // before this one.
        navigationControllerview = nullptr;
        return nullptr;
    }
    auto *page = new PortalWebItem(url, script);
    auto *navigation = new platform::NavigationController(page);
    // Held through a QPointer, so it turns null by itself once the browser is deleted.
    navigationControllerview = navigation;
    // A desktop window cannot be swiped away: on a phone-sized window every web item has a
    // back button, and it leaves the category too.
    if (platform::Device::isPhone() || presentNow) {
        auto *back = new platform::BarButtonItem(QStringLiteral(" ") + categoryPortalsViewLocalized("back"), [this] { goBack(); }, page);
        back->setIcon(platform::Images::icon(QStringLiteral("arrowForBackButtonColored")));
        back->setAccessibleName(categoryPortalsViewLocalized("back"));
        page->navigationItem()->setLeftBarButtonItem(back);
    }
    if (!presentNow) {
        navigation->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        return navigation;
    }
    navigation->setModalPresentationStyle(ModalPresentationStyle::Automatic);
    // The browser may be gone or already on screen when the queued call runs: the QPointer covers
    // the first case, the check for a presenting controller the second.
    QPointer<platform::NavigationController> held(navigation);
    // handleCategoryResults calls this while it is still working, so presenting waits for the
    // event loop and the banners are read first. With this as the context object, Qt drops the
    // call if the screen is destroyed before then.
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
    // No browser was opened, or the last one is already gone, so there is nothing to leave from.
    if (!web)
        return;
    // The screen may be destroyed before the dismissal completes; the guarded pointer then makes
    // the callback do nothing.
    QPointer<CategoryPortalsView> self(this);
    web->dismiss(true, [self] {
        if (self)
            self->leaveCategory();
    });
}

void CategoryPortalsView::leaveCategory()
{
    platform::NavigationController *navigation = navigationController();
    // Without a navigation controller there is no stack to pop, so the screen dismisses itself.
    if (!navigation) {
        dismiss(false);
        return;
    }
    // Pops only while this screen is on top; otherwise the pop would take away whichever screen
    // lies above it.
    if (navigation->topViewController() == this)
        navigation->popViewController(false);
}
