/*
 * Fills the home tab of the help centre: it asks the site for its models, theme, user roles and
 * service desks, and turns the answers into table rows, a header, announcements and the stored
 * user record. loadPortalList sends the four requests together; handlePortalListResults then
 * chooses between the plain portal list, a theme's structure and a theme's layout, and endLoad
 * closes each of these paths. The rows, the list of sites, the announcements and the branding map
 * are members shared by the builders, so the order of the calls in the handler matters. The chosen
 * site's key steers each load and outlives the screen in the user defaults. A link, a scanned QR
 * code, the site switch and the companion plugin check lead from here to other screens, alerts or
 * a new load.
 */
#include "portals/Portals.h"

#include "platform/core/Clock.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"
#include "platform/core/UpdateChecker.h"
#include "platform/core/UrlBuilder.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/Device.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/QrScannerScreen.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TopLayerPresenter.h"
#include "platform/ui/TableView.h"
#include "portals/CategoryRowBuilder.h"
#include "portals/PortalSearchController.h"
#include "portals/PortalsLog.h"
#include "portals/AddonCompatibility.h"
#include "portals/PushRegistrationSync.h"
#include "portals/QrScanner.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "session/CommonErrors.h"
#include "session/SiteOrigin.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/JsonFields.h"
#include "site/ShellRoutes.h"
#include "portals/AnnouncementViewController.h"
#include "portals/HelpCenterPageScript.h"
#include "portals/LayoutGroupAccess.h"
#include "site/GlobalVariables.h"
#include "ui/CustomImageView.h"
#include "ui/ExpandableLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Json;

namespace {

// These two are keys in the user defaults: siteChosen writes them, the constructor and viewDidLoad
// read them back.
const QString kSiteKey = QStringLiteral("refinedThemeSiteSelected");
const QString kSiteName = QStringLiteral("refinedThemeSiteSelectedName");
// A key of the helpCenterBranding map, not of the user defaults; the text held under it is the
// header's title.
const QString kSharedPortalName = QStringLiteral("sharedPortalName");

QString portalsLocalized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

// An object with members or an array with elements; anything else has none.
bool portalsHasElements(const Json &value) { return (value.isObject() || value.isArray()) && value.size() > 0; }

// Numbers, booleans and null give nullopt rather than a converted text, so an id sent as the
// number 12 does not equal the text "12". JsonFields::text is used where a looser reading is
// wanted.
std::optional<QString> portalsStrictText(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

// May be null when no defaults service is set up; the callers test it and carry on without stored
// values.
platform::UserDefaults *portalsDefaults() { return platform::Services::current().defaults; }

} // namespace

Portals::Portals(QObject *parent) : PortalRowsScreen(parent)
{
    entityDetails = CoreDataStack().fetchOrCreate<UserDetails>();
    // "global" is the key used until the user picks a site. A stored key replaces it here, before
    // viewDidLoad asks for the first load with it; an empty stored key counts as none.
    refinedThemeSiteSelected = QStringLiteral("global");
    if (platform::UserDefaults *d = portalsDefaults())
        if (const std::optional<QString> key = d->string(kSiteKey); key && !key->isEmpty())
            refinedThemeSiteSelected = *key;
    setTitle(portalsLocalized("portals"));
}

Portals::~Portals() = default;

QStringList Portals::modelNames(bool cloud)
{
    // The two kinds of site deliver their portals under different names, so the readers of the
    // answer (buildPortalRows and portalListOf) look for both.
    return {cloud ? QStringLiteral("featuredAndSortedPortals") : QStringLiteral("portals"), QStringLiteral("user"),
            QStringLiteral("announcement"), QStringLiteral("helpCenterBranding")};
}

Json Portals::modelsBody(bool cloud)
{
    Json body = Json::object();
    body.set("models", Json::fromStringList(modelNames(cloud)));
    return body;
}

// ---- View ------------------------------------------------------------------------------

QWidget *Portals::loadView()
{
    QWidget *view = listPage(QStringLiteral("portals"), tableViewList, QStringLiteral("tableViewList"));
    // Read out as the list of portals, in the interface language.
    tableViewList->setAccessibleName(Bundle::localized(QStringLiteral("portals")));
    tableViewList->setSeparatorStyle(platform::TableView::SeparatorStyle::None);

    // The header is built here but not yet given to the table: updateHeader attaches it once a
    // title, a description or a site switch is there to show.
    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("helpCenterHeader"));
    auto *headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(16, 12, 16, 4);
    headerColumn->setSpacing(6);
    helpCenterTitleLabel = new QLabel(header_);
    helpCenterTitleLabel->setObjectName(QStringLiteral("helpCenterTitleLabel"));
    helpCenterTitleLabel->setWordWrap(true);
    helpCenterTitleLabel->setTextFormat(Qt::PlainText);
    helpCenterTitleLabel->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 20));
    helpCenterTitleLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(platform::NamedColors::color(QStringLiteral("HeaderTextColor")).name()));
    headerColumn->addWidget(helpCenterTitleLabel);
    helpCenterDescriptionLabel = new ExpandableLabel(header_);
    helpCenterDescriptionLabel->setObjectName(QStringLiteral("helpCenterDescriptionLabel"));
    helpCenterDescriptionLabel->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 14));
    {
        QPalette palette = helpCenterDescriptionLabel->palette();
        palette.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
        helpCenterDescriptionLabel->setPalette(palette);
    }
    helpCenterDescriptionLabel->setDelegate(this);
    // The label cuts its text at its width: a new width needs the text set again.
    helpCenterDescriptionLabel->installEventFilter(this);
    // Hidden until updateHeader finds a description; the button below starts hidden for the same
    // reason and appears when there are two sites or more.
    helpCenterDescriptionLabel->hide();
    headerColumn->addWidget(helpCenterDescriptionLabel);
    helpCenterButton = new QPushButton(header_);
    helpCenterButton->setObjectName(QStringLiteral("helpCenterButton"));
    helpCenterButton->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14));
    helpCenterButton->setCursor(Qt::PointingHandCursor);
    helpCenterButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; border-radius: 8px;"
                       " padding: 4px 12px; min-height: 28px; font-size: 14px; font-weight: 500; text-align: left; }")
            .arg(platform::NamedColors::color(QStringLiteral("MainColor")).name()));
    helpCenterButton->hide();
    connect(helpCenterButton, &QPushButton::clicked, this, [this] { showAvailableSites(); });
    headerColumn->addWidget(helpCenterButton, 0, Qt::AlignLeft);
    return view;
}

void Portals::viewDidLoad()
{
    // The stored name goes into the branding map before the first load, because
    // applyHelpCenterBranding lets a name already held win over the branding's own on a themed
    // site.
    if (platform::UserDefaults *d = portalsDefaults()) {
        if (const std::optional<QString> name = d->string(kSiteName))
            helpCenterBranding.insert(kSharedPortalName, *name);
        else
            helpCenterBranding.remove(kSharedPortalName);
    }
    tableViewList->setDataSource(this);
    tableViewList->setDelegate(this);

    auto *qr = new platform::BarButtonItem(
        QIcon(platform::IconGlyphs::pixmap(QStringLiteral("qr-code"), QSize(22, 22),
                                           platform::NamedColors::color(QStringLiteral("HeaderTextColor")))),
        [this] { openQrScanner(); }, this);
    qr->setAccessibleName(portalsLocalized("scanQrCode"));
    setUpAnnouncementItem();
    // Hidden until showAnnouncementButton finds announcements. The item must exist before
    // setUpSearch and the first load, since both can lead to that method.
    announcementItem->setHidden(true);
    navigationItem()->setRightBarButtonItems({qr, announcementItem});
    setUpSearch();
    setUpRefresh();

    // Despite its name this does not load the portals: it asks for the companion plugin's
    // information. The portal list is loaded further down.
    startLoading();
    setUpDescriptionLabel();
    // No title, description or sites are known yet, so this leaves the table without a header
    // until the first answer arrives.
    updateHeader();
    // With a clock the first load waits firstLoadDelayMs and is bound to this screen; without one
    // it starts at once, so the tab still fills.
    if (platform::Clock *clock = platform::Services::current().clock)
        clock->singleShot(firstLoadDelayMs, this, [this] { loadPortalList(true, true, refinedThemeSiteSelected); });
    else
        loadPortalList(true, true, refinedThemeSiteSelected);

    // The link's request opens once: a home tab rebuilt later (another language, the next
    // sign-in) must not open it again. It opens only on the site its link named: a sign-in
    // to another site after the link's was declined or left asks nothing of that key.
    const ShellRoutes::LinkValues link = ShellRoutes::lastLink();
    // Stays empty when no site is stored; a link that names a site is then compared with an empty
    // address.
    const QString signedInSite = entityInfo && entityInfo->url ? *entityInfo->url : QString();
    if (!link.issueKey.isEmpty()) {
        // Forgotten before the site is compared, so a link for another site is used up as well and
        // does not come back with the next home tab.
        ShellRoutes::forgetLink(ShellRoutes::LinkPart::Request);
        // A link that names no site skips the comparison and is opened on the site the user is
        // signed in to.
        if (!link.requestSite.isEmpty() && !SiteOrigin::sameSite(link.requestSite, signedInSite)) {
            qCInfo(lcPortals) << "a link's request for another site was not opened";
            return;
        }
        // Queued, so the details screen is created and presented after viewDidLoad has returned.
        // The link is captured by value because the stored one has just been cleared.
        QMetaObject::invokeMethod(
            this,
            [this, link] {
                platform::ViewController *details = ShellRoutes::detailsScreen(link.issueKey, link.issueId, link.portalId);
                if (!details)
                    return;
                // The new screen has no owner until it is presented; without a navigation
                // controller it is deleted here.
                if (platform::NavigationController *navigation = navigationController())
                    navigation->present(details, true);
                else
                    delete details;
            },
            Qt::QueuedConnection);
    }
}

void Portals::viewDidAppear(bool animated)
{
    Q_UNUSED(animated)
    if (platform::NavigationController *navigation = navigationController())
        navigation->tabBarItem()->setTitle(portalsLocalized("portals"));
}

void Portals::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated)
    CoreDataStack().saveContext();
}

// Brings the header in line with the title label's text, the list of sites and
// helpCenterDescription_. It changes none of these, so whoever changes one has to call it
// afterwards. When none of the three has anything to show, the table loses its header altogether
// rather than keeping an empty band above the rows.
void Portals::updateHeader()
{
    const QString title = helpCenterTitleLabel->text();
    helpCenterTitleLabel->setVisible(!title.isEmpty());
    // One site is no choice: with 0 or 1 entries the button stays hidden, with 2 it appears.
    const bool switchable = refinedThemeSitesArray.size() >= 2;
    if (switchable) {
        helpCenterButton->setText(portalsLocalized("switchSite") + QStringLiteral(" "));
        helpCenterButton->setAccessibleName(portalsLocalized("selectSite"));
    }
    helpCenterButton->setVisible(switchable);
    helpCenterDescriptionLabel->setVisible(!helpCenterDescription_.isEmpty());
    // Worked out from the data, not from isVisible(), which is false for a child widget as long as
    // its parent is not on screen.
    const bool shown = !title.isEmpty() || switchable || !helpCenterDescription_.isEmpty();
    if (!shown) {
        tableViewList->setTableHeaderView(nullptr);
        return;
    }
    // A header that is already in place has to be taken out and set again to be measured anew; one
    // that is not is simply set.
    if (tableViewList->tableHeaderView() == header_)
        relayoutHeader();
    else
        tableViewList->setTableHeaderView(header_);
}

// Does nothing while the header is not in the table, so a late call, such as the queued one from
// eventFilter, cannot bring back a header that updateHeader has removed.
void Portals::relayoutHeader()
{
    // The table measures its header when it is set: setting it again takes the new height.
    if (tableViewList->tableHeaderView() != header_)
        return;
    tableViewList->setTableHeaderView(nullptr);
    tableViewList->setTableHeaderView(header_);
}

// Watches the description label for a change of width. Setting the text can change the label's
// height and so cause another resize; comparing the width with descriptionWidth_ keeps that from
// going round in a loop.
bool Portals::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == helpCenterDescriptionLabel && event->type() == QEvent::Resize
        && helpCenterDescriptionLabel->width() != descriptionWidth_) {
        descriptionWidth_ = helpCenterDescriptionLabel->width();
        // Queued, so the text is not replaced in the middle of the resize being delivered. The
        // lambda reads helpCenterDescription_ when it runs, so a description that arrives in
        // between is the one set. An empty description needs no new cut.
        if (!helpCenterDescription_.isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    setHelpCenterDescription(helpCenterDescription_);
                    relayoutHeader();
                },
                Qt::QueuedConnection);
    }
    // The event is passed on after being looked at, so the label still handles its own resize.
    return platform::ViewController::eventFilter(watched, event);
}

// Keeps the whole text in helpCenterDescription_, because the label may show a shortened form and
// eventFilter needs the full one to cut it again. Visibility is left to updateHeader, which tests
// the same member.
void Portals::setHelpCenterDescription(const QString &text)
{
    helpCenterDescription_ = text;
    // Read out whole, whatever part of it is shown.
    helpCenterDescriptionLabel->setAccessibleName(text);
    if (text.isEmpty())
        helpCenterDescriptionLabel->setAttributedText(std::nullopt);
    else
        helpCenterDescriptionLabel->setAttributedText(platform::AttributedString(text));
}

// Runs in viewDidLoad before the first load is started, so the three-line limit and the two links
// are in place when the first description is set.
void Portals::setUpDescriptionLabel()
{
    QTextCharFormat link;
    link.setForeground(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    link.setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 16), QTextCharFormat::FontPropertiesAll);
    helpCenterDescriptionLabel->setNumberOfLines(3);
    helpCenterDescriptionLabel->setCollapsedAttributedLink(platform::AttributedString(portalsLocalized("readMore"), link));
    helpCenterDescriptionLabel->setExpandedAttributedLink(platform::AttributedString(portalsLocalized("readLess"), link));
    helpCenterDescriptionLabel->setShouldCollapse(true);
    helpCenterDescriptionLabel->setTextReplacementType(ExpandableLabel::TextReplacementType::character);
    helpCenterDescriptionLabel->setCollapsed(true);
}

void Portals::willExpandLabel(ExpandableLabel *label) { Q_UNUSED(label) }
// The label's height is different once it has opened or closed, and the table keeps the height it
// measured earlier, so both "did" callbacks lay the header out again. The "will" callbacks come
// too early for that and do nothing.
void Portals::didExpandLabel(ExpandableLabel *label)
{
    Q_UNUSED(label)
    relayoutHeader();
}
void Portals::willCollapseLabel(ExpandableLabel *label) { Q_UNUSED(label) }
void Portals::didCollapseLabel(ExpandableLabel *label)
{
    Q_UNUSED(label)
    relayoutHeader();
}
void Portals::didSelectCellAtIndexPath(ExpandableLabel *label) { Q_UNUSED(label) }

// ---- Loading ---------------------------------------------------------------------------

void Portals::startLoading()
{
    // Both outcomes lead to the same check: a failure is passed along with an empty array as the
    // information, and AddonCompatibility decides what the pair means. The portal list does not
    // wait for this request.
    addonInfo.getAddonInfo(this)
        .done(this, [this](const Json &info) { scheduleCompatibilityCheck(info, std::nullopt); })
        .catchError(this, [this](const HttpErrorHandler &failure) { scheduleCompatibilityCheck(Json::array(), failure); });
}

// Reads the service desks page by page. buildPortalRows takes the order of the rows from them, so
// the answer is useful even when incomplete. The isLastPage field tells it whether the list was
// cut short.
RestPromise Portals::getServiceDesks()
{
    // Taken once and captured, so each page is asked of the same site even if the stored address
    // changes while pages are still being read.
    const QString site = siteAddress();
    const QString path = QStringLiteral("/rest/servicedeskapi/servicedesk");
    const RestApi::PageCall callAt = [this, site, path](int start) {
        platform::UrlBuilder address(site);
        address.encodedPath(path);
        // The first page is asked for without a start parameter; a later one at, say, 50 adds
        // start=50 to the query.
        if (start > 0)
            address.query(QStringLiteral("start"), start);
        RestCall call(this, "GET", address.build());
        call.log(QStringLiteral("Model Rest API Portals screen: "), LogValue(site + path));
        call.successMessage = QStringLiteral("======> Model Rest API Response Success Portal screen: ");
        return call;
    };
    // The desks of the pages read still give their portals' order.
    return RestApi::allPages(callAt, RestApi::PagesCut::KeepRead).then(this, [](const Json &desks) {
        // An answer without the field counts as complete.
        if (!desks["isLastPage"].boolValue(true))
            qCInfo(lcPortals) << "service desks: not every page could be read; the pages read are kept";
        return RestPromise::resolved(desks);
    });
}

// Sends the four requests at once and hands them to startLoad. The order of the list passed there
// (models, theme, roles, desks) is the order in which handlePortalListResults reads its results by
// index, so the two must be changed together. showIndicator decides on the spinner, and resyncPush
// is carried through to endLoad.
void Portals::loadPortalList(bool showIndicator, bool resyncPush, const QString &siteKey)
{
    const QString site = siteAddress();
    // The user's own roles: the site's list of every role is for administrators only, and
    // says nothing of who the user is.
    const RestPromise roles = myselfApi.getMyself(this);
    // The cloud test picks which portal list the models are asked for, using the same address the
    // other requests are sent to.
    const RestPromise models =
        modelApiFunc.postModels(this, std::nullopt, QStringLiteral("portals"), modelsBody(Common::isCloudSite(site)));
    const RestPromise theme = refinedThemeRestApiClass.getSite(this, siteKey);
    const RestPromise desks = getServiceDesks();
    // A pull or a site switch may start a load while another is out: an answer older than
    // the one shown would put the previous site's title and rows back, and its user back
    // into the store.
    startLoad(showIndicator, QStringLiteral("home tab"), {models, theme, roles, desks},
              [this, siteKey, resyncPush](const Common::ResolvedPairs &pairs) {
                  handlePortalListResults(pairs, siteKey, resyncPush);
              });
}

// Called for an answer that is older than the one shown. With loads 1, 2 and 3 started and 2
// shown, a late answer to 1 finds 2 and 3 unequal and leaves the spinner to load 3; once 3 is
// shown the numbers match and the spinner may stop.
void Portals::staleLoadAnswered(bool showIndicator)
{
    // Its spinner is its own to stop once no load is out any more.
    if (shownGeneration() == loadGeneration())
        stopLoadIndicator(showIndicator);
    emit staleLoadDropped();
}

// Turns the four answers into what the tab shows. Failed or empty models end the load early with a
// notice; a missing theme leads to the plain help centre; otherwise the theme decides. Each way
// out calls endLoad, which settles the agent flag and saves, so a new early return has to do the
// same.
void Portals::handlePortalListResults(const Common::ResolvedPairs &results, const QString &siteKey, bool resyncPush)
{
    // Cleared before anything can fail, so no rows, sites or announcements of the previous load
    // outlive a failed one. The builders append and rely on starting from empty lists.
    refinedThemeSitesArray.clear();
    portalArrayDataHolder.clear();
    announcementArray.clear();
    const Json &models = results[0].json;
    const Json &theme = results[1].json;
    const Json &roles = results[2].json;
    const Json &desks = results[3].json;
    // readUserInfo below sets agentForPortal to false, so the old value is put aside when the
    // roles give no answer. isAgent returns an optional: the test is for "unknown", not for "no
    // agent". If the flag was true and the roles request failed, rolesBefore_ holds true and
    // endLoad puts it back.
    rolesBefore_.reset();
    if ((results[2].error || !MyselfApi::isAgent(roles)) && entityDetails)
        rolesBefore_ = entityDetails->agentForPortal;

    if (results[0].error) {
        showLoadFailure(results[0].error);
        endLoad(roles, resyncPush);
        return;
    }
    if (!portalsHasElements(models)) {
        showEmptyPage(EmptyStateApp::noPortals, QStringLiteral("noPortals"));
        endLoad(roles, resyncPush);
        return;
    }

    readUserInfo(models["user"]);

    // Only the first structure is used; it stands for the site whose key was asked for.
    std::optional<Json> structure;
    if (theme["structures"].isArray())
        structure = theme["structures"][0];

    const Json menuLinks = models["user"]["customMenuLinks"];
    // Remembers in the user defaults that the site offers this plugin's change-language link. A
    // link whose key is missing or not a text matches nothing, and one match is enough to end the
    // search.
    if (menuLinks.isArray())
        for (const Json &link : menuLinks.elements())
            if (portalsStrictText(link["key"])
                == QStringLiteral("com.intenso.jira.plugins.translation.jsd-translation:change-language-link")) {
                if (platform::UserDefaults *d = portalsDefaults())
                    d->setBool(QStringLiteral("translationForeJiraExists"), true);
                break;
            }

    // A failed or empty answer becomes nullopt, which makes buildPortalRows fall back to the order
    // of the models.
    const std::optional<Json> serviceDesks =
        !results[3].error && portalsHasElements(desks) ? std::optional<Json>(desks) : std::nullopt;

    // Without a usable theme the site is shown as a plain help centre. The list of sites stays
    // empty on this path, so the switch button is hidden, and the branding's own name is used for
    // the title.
    if (!portalsHasElements(theme) || !structure) {
        buildPortalRows(models, serviceDesks);
        applyHelpCenterBranding(models, false);
        readAnnouncements(models, false);
        updateHeader();
        endLoad(roles, resyncPush);
        return;
    }

    // The sites have to be read before any rows are built: the builders end in openSinglePortal,
    // which does not open a lone portal when there is more than one site to choose from.
    const Json sites = theme["sites"];
    if (sites.isArray() && sites.size() >= 2)
        for (const Json &one : sites.elements()) {
            const std::optional<QString> name = portalsStrictText(one["name"]);
            const std::optional<QString> key = portalsStrictText(one["key"]);
            // A site the switch could not name or ask for is no choice.
            if (name && key)
                refinedThemeSitesArray.append({*name, *key});
        }

    // True for a user who is not a theme administrator, on the global site, while theming is not
    // switched on globally; missing flags count as false. With the key "global", no activation
    // flag and isAdmin false, the portals come from the models in the desks' order. If isAdmin is
    // true, or another site's key was asked for, the rows come from the theme's structure instead.
    const bool plainGlobal = siteKey == u"global" && !theme["globalJsdThemingActivated"].boolValue(false)
                             && !theme["isAdmin"].boolValue(false);
    if (plainGlobal) {
        buildPortalRows(models, serviceDesks);
        readAnnouncements(models, false);
        applyHelpCenterBranding(models, true);
    } else {
        // The groups must be in place before buildLayoutRows, which passes them on to decide which
        // parts of the layout this user gets.
        const Json groups = theme["user"]["userGroups"];
        if (groups.isArray() && groups.size() > 0) {
            userGroupsPermissionRefinedTheme.clear();
            for (const Json &group : groups.elements())
                if (group.isString())
                    userGroupsPermissionRefinedTheme.append(group.stringValue());
        }
        // A layout, where there is one, decides what is listed; otherwise the structure's children
        // are listed as they are.
        if ((*structure)["layout"].isObject())
            buildLayoutRows(models, *structure);
        else
            buildStructureRows(models, (*structure)["children"]);
        readAnnouncements(theme["announcementBanners"], true);
        applyHelpCenterBranding(models, true);
    }
    // The theme's name has the last word. applyHelpCenterBranding wrote the title from the name
    // held before this point, so the label is set once more after the change, and updateHeader
    // follows because it reads the label's text.
    if (const std::optional<QString> name = portalsStrictText((*structure)["name"]))
        helpCenterBranding.insert(kSharedPortalName, *name);
    else
        helpCenterBranding.remove(kSharedPortalName);
    helpCenterTitleLabel->setText(helpCenterBranding.value(kSharedPortalName, portalsLocalized("helpCenter")));
    updateHeader();
    endLoad(roles, resyncPush);
}

// The common end of a load. The agent flag is settled first, so that the save at the end stores
// the final value and not the false that readUserInfo put there in the meantime.
void Portals::endLoad(const Json &roles, bool resyncPush)
{
    // A roles request that failed, or a record without roles, says nothing of the user: an
    // agent stays one until the site answers otherwise; the roles decide either way.
    if (rolesBefore_ && entityDetails)
        entityDetails->agentForPortal = *rolesBefore_;
    else if (const std::optional<bool> agent = MyselfApi::isAgent(roles); agent && entityDetails)
        entityDetails->agentForPortal = *agent;
    // Belongs to one load only; a value left over would override the roles answered to the next
    // one.
    rolesBefore_.reset();
    if (resyncPush)
        PushRegistrationSync::resync(entityDetails && entityDetails->switchIsOn);
    // What the load learnt of the user is kept at once, not only when the tab is left.
    CoreDataStack().saveContext();
}

void Portals::loadEnded()
{
    // A load that ended early (a failure, no portals) leaves no announcements behind the icon.
    showAnnouncementButton();
}

// The two ways to load again differ in their flags: reload shows the spinner and leaves the push
// registration alone, while a pull has the refresh control as its sign of progress and does sync
// the registration.
void Portals::reload() { loadPortalList(true, false, refinedThemeSiteSelected); }

void Portals::pulledRefreshControl() { loadPortalList(false, true, refinedThemeSiteSelected); }

// ---- Builders --------------------------------------------------------------------------

void Portals::readUserInfo(const Json &user)
{
    // Copies the user part of the models into the stored record. A text that is missing clears its
    // field, so nothing of a previous user remains there; the profile image is the exception and
    // keeps its value when no avatar is sent.
    if (!entityDetails)
        return;
    UserDetails &record = *entityDetails;
    record.userInfokey = portalsStrictText(user["key"]).value_or(QString());
    record.userInfouserNames = portalsStrictText(user["userName"]);
    record.userInfodisplayName = portalsStrictText(user["displayName"]);
    record.userInfoemail = portalsStrictText(user["email"]);
    // The models do not settle the role. This is a starting value until endLoad, which sets the
    // flag from the roles answer or restores the one put aside in rolesBefore_.
    record.agentForPortal = false;
    // Only a real boolean true counts; the text "true" does not make the user an administrator.
    record.canAdministerJIRA = user["canAdministerJIRA"].isBool() && user["canAdministerJIRA"].boolValue();
    record.accountId = portalsStrictText(user["accountId"]);
    if (const std::optional<QString> avatar = portalsStrictText(user["avatars"]["xlarge"]))
        record.profileImage = avatar;
}

void Portals::buildPortalRows(const Json &models, const std::optional<Json> &serviceDesks)
{
    // Lists the portals in the order of the service desks. Take desks 3, 1 and portals 1, 2, 3: a
    // complete desk list gives the rows 3, 1 and leaves out portal 2, which no desk names. If the
    // desk list was cut short, portal 2 follows at the end. If no desk matches, all three appear
    // in the models' order.
    QList<Json> portals;
    if (models["portals"].isArray())
        portals = models["portals"].elements();
    else if (models["featuredAndSortedPortals"]["portals"].isArray())
        portals = models["featuredAndSortedPortals"]["portals"].elements();

    // Only this case shows the empty page and reloads the table here; with portals present the
    // method goes on to build rows.
    if (portals.isEmpty()) {
        showEmptyPage(EmptyStateApp::noPortals, QStringLiteral("noPortals"));
        tableViewList->reloadData();
        return;
    }

    const QString site = siteAddress();
    // The id is passed in rather than read from the portal, because the callers differ: a match by
    // desk uses the strict text, while the fallbacks accept what JsonFields::text makes of the id.
    auto rowOf = [&site](const Json &portal, const std::optional<QString> &id) {
        PortalDataHolder row;
        row.portalId = id;
        row.projectName = portalsStrictText(portal["name"]);
        row.projectKey = portalsStrictText(portal["key"]);
        // The logo is sent as a path, so the site's address goes in front of it. Without one,
        // logoUrl stays unset instead of pointing at the bare site.
        if (const std::optional<QString> logo = portalsStrictText(portal["logoUrl"]))
            row.logoUrl = site + *logo;
        row.type = QStringLiteral("JSD");
        return row;
    };

    // Ids that are absent or not texts match nothing: two unknown ids are no evidence of
    // one portal.
    if (serviceDesks)
        for (const Json &desk : (*serviceDesks)["values"].elements()) {
            // The desks form the outer loop because their order is the one wanted; the inner loop
            // just finds the portal with the same id.
            const std::optional<QString> deskId = portalsStrictText(desk["id"]);
            if (!deskId)
                continue;
            for (const Json &portal : portals)
                if (portalsStrictText(portal["id"]) == deskId)
                    portalArrayDataHolder.append(rowOf(portal, deskId));
        }

    // A desk list cut short by a failed later page orders the portals it names; the others
    // follow in the models' order rather than losing their rows.
    if (!portalArrayDataHolder.isEmpty() && serviceDesks && !(*serviceDesks)["isLastPage"].boolValue(true)) {
        QStringList placed;
        for (const PortalDataHolder &row : std::as_const(portalArrayDataHolder))
            placed.append(row.portalId.value_or(QString()));
        // A portal without a text id cannot have been placed by the desk loop, so it is added
        // without looking it up.
        for (const Json &portal : portals)
            if (const std::optional<QString> id = portalsStrictText(portal["id"]); !id || !placed.contains(*id))
                portalArrayDataHolder.append(rowOf(portal, JsonFields::text(portal["id"])));
    }

    // Without the desks' order (their request failed, or it named none of these portals)
    // the portals keep the models' order rather than leaving the tab blank.
    if (portalArrayDataHolder.isEmpty()) {
        qCInfo(lcPortals) << "service desks give no order; portals listed in the models' order";
        for (const Json &portal : portals)
            portalArrayDataHolder.append(rowOf(portal, JsonFields::text(portal["id"])));
    }
    // Called last, since it judges by the number of finished rows.
    openSinglePortal();
}

namespace {

// The portal list of the models: "portals" on server sites, the featured list on cloud sites.
QList<Json> portalListOf(const Json &models)
{
    if (models["portals"].isArray())
        return models["portals"].elements();
    if (models["featuredAndSortedPortals"]["portals"].isArray())
        return models["featuredAndSortedPortals"]["portals"].elements();
    return {};
}

} // namespace

// Builds the rows from a theme's layout instead of a flat list. The callback's result tells
// forEachModule whether to go on within the section: a section with navhighlight and then portals
// gives a card followed by the structure's children, while one that begins with navcontent gives
// the children and stops there.
void Portals::buildLayoutRows(const Json &models, const Json &structure)
{
    portalArrayDataHolder.clear();
    const QString site = siteAddress();
    // Both navcontent and navcards list the same children of the structure, so a second such
    // section would repeat the rows; the flag lets the first one through.
    bool listedByNavigation = false;
    // The first module of a section decides what it lists; only highlight cards and portal
    // lists let the next one add to it.
    LayoutGroupAccess::forEachModule(
        structure["layout"]["groups"], userGroupsPermissionRefinedTheme,
        [&](const std::optional<QString> &type, const Json &module) {
            if (!type)
                return false;
            if (*type == u"navhighlight") {
                const Json parameters = module["parameters"];
                portalArrayDataHolder.append(
                    CategoryRowBuilder::highlightRow(parameters.isObject() ? parameters : Json::object(), site));
                return true;
            }
            if (*type == u"portals") {
                buildStructureRows(models, structure["children"]);
                return true;
            }
            if (*type == u"requesttypes") {
                const Json parameters = module["parameters"];
                // This module opens a screen and adds no row. A missing or non-text id is passed
                // on as an empty string.
                openLayoutRequestTypes(
                    parameters.isObject() ? portalsStrictText(parameters["service-desk-id"]).value_or(QString()) : QString());
                return false;
            }
            if ((*type == u"navcontent" || *type == u"navcards") && !listedByNavigation) {
                buildStructureRows(models, structure["children"]);
                listedByNavigation = true;
            }
            return false;
        });
}

// Opens the request types of a desk directly, because the layout asks for them in place of a list.
// On a phone they are presented over the tab, on a tablet they go to the detail side of the split
// view. The new controller is deleted on the paths where nobody takes it.
void Portals::openLayoutRequestTypes(const QString &serviceDeskId)
{
    auto *navigation = new RequestTypesNavigationController;
    if (RequestList *list = navigation->requestList())
        list->portalId = serviceDeskId;
    platform::NavigationController *tab = navigationController();
    // The screen that holds the layout gives way to the request types; the tab's root stays.
    auto giveWay = [this, tab] {
        // Pops this screen only while it is on top and is not the root, so a screen pushed in the
        // meantime is not closed by mistake.
        if (tab && tab->topViewController() == this && tab->viewControllers().value(0) != this)
            tab->popViewController(false);
    };
    if (platform::Device::isPhone()) {
        // A load that runs again (a refresh) does not stack a second copy over the first.
        if (!tab || tab->presentedViewController()) {
            delete navigation;
            return;
        }
        navigation->setModalPresentationStyle(ModalPresentationStyle::SlideIn);
        tab->present(navigation, false);
        // The pop comes after the request types have been presented, so the list below is not seen
        // changing first. Both variants are bound to this screen and are dropped if it is
        // destroyed before they run.
        if (platform::Clock *clock = platform::Services::current().clock)
            clock->singleShot(100, this, giveWay);
        else
            QMetaObject::invokeMethod(this, giveWay, Qt::QueuedConnection);
        return;
    }
    giveWay();
    if (platform::SplitViewController *split = splitViewController())
        split->showDetailViewController(navigation);
    else
        delete navigation;
}

// Appends one row per child of a theme's structure, without clearing first, so that highlight
// cards already added stay. Models without portals, or children that are not an array, add
// nothing; an empty array shows the empty page.
void Portals::buildStructureRows(const Json &models, const Json &children)
{
    const QList<Json> portals = portalListOf(models);
    if (portals.isEmpty() || !children.isArray())
        return;
    if (children.size() == 0) {
        showEmptyPage(EmptyStateApp::noPortals, QStringLiteral("noPortals"));
        tableViewList->reloadData();
        return;
    }
    const QString site = siteAddress();
    for (const Json &item : children.elements()) {
        // The child names its portal by number while the portals carry text ids, so 7 becomes "7"
        // to find the logo. A child without a whole number looks for "0".
        const std::optional<qint64> dataId = item["dataId"].isInteger() ? item["dataId"].integer() : std::nullopt;
        const QString dataIdText = QString::number(dataId.value_or(0));
        std::optional<QString> logo;
        for (const Json &portal : portals)
            if (portalsStrictText(portal["id"]) == dataIdText) {
                logo = portalsStrictText(portal["logoUrl"]);
                break;
            }
        const std::optional<QString> itemType = portalsStrictText(item["itemType"]);
        const std::optional<QString> key = portalsStrictText(item["key"]);
        const std::optional<QString> url = portalsStrictText(item["url"]);

        PortalDataHolder row;
        // The key comes first, then the number, then "0". A child with the key "HR" and the dataId
        // 7 gets the portalId "HR" but the logo of portal 7.
        row.portalId = key ? *key : dataId ? QString::number(*dataId) : QStringLiteral("0");
        row.projectName = portalsStrictText(item["name"]);
        row.projectKey = key;
        if (logo)
            row.logoUrl = site + *logo;
        if (itemType == u"JSD") {
            row.type = QStringLiteral("JSD");
        } else if (itemType == u"JIRA") {
            // JIRA items become links as well, but their url is a path on the site and the row
            // carries a script for the page. A LINK item brings its full address and gets neither.
            row.type = QStringLiteral("LINK");
            row.link = site + url.value_or(QString());
            row.jsString = HelpCenterPageScript::hideThemeChrome();
        } else if (itemType == u"LINK") {
            row.type = QStringLiteral("LINK");
            row.link = url.value_or(QString());
        } else if (portalsStrictText(item["type"]) == u"SECTION") {
            // Sections are recognised by the field type, not by itemType, which is why this test
            // comes after the three others.
            row.type = QStringLiteral("SECTION");
            row.link = site + url.value_or(QString());
        } else {
            // A child of an unknown kind gets no row, as there would be no way to open it.
            continue;
        }
        portalArrayDataHolder.append(row);
    }
    openSinglePortal();
}

// Settles the name and the title of the help centre in the branding map, then writes the header
// from them. themed tells whether a name already held, from the theme or the site switch, wins
// over the branding's own. The field names mislead a little: sharedPortalName is shown as the
// title and helpCenterTitle as the description below it.
void Portals::applyHelpCenterBranding(const Json &models, bool themed)
{
    const Json branding = models["helpCenterBranding"];
    const std::optional<QString> name = portalsStrictText(branding["sharedPortalName"]);
    if (name && name->isEmpty()) {
        // An empty name says nothing: what is held stays.
    } else if (themed && helpCenterBranding.contains(kSharedPortalName)) {
        // The theming site's own name wins.
    } else if (!name) {
        helpCenterBranding.remove(kSharedPortalName);
    } else {
        helpCenterBranding.insert(kSharedPortalName, *name);
    }

    const QString kTitle = QStringLiteral("helpCenterTitle");
    const std::optional<QString> title = portalsStrictText(branding["helpCenterTitle"]);
    if (!title || title->isEmpty()) {
        helpCenterBranding.remove(kTitle);
    } else {
        // With the branding's name "Help" and "HR" held, the names differ, so the title is dropped
        // and the description becomes the welcome text for "HR". If neither name is there the two
        // are equal and the title is kept.
        const std::optional<QString> held = helpCenterBranding.contains(kSharedPortalName)
                                                ? std::optional<QString>(helpCenterBranding.value(kSharedPortalName))
                                                : std::nullopt;
        // The branding's title belongs to the branding's name: a theming site of another
        // name does not borrow it.
        if (name == held)
            helpCenterBranding.insert(kTitle, *title);
        else
            helpCenterBranding.remove(kTitle);
    }

    helpCenterTitleLabel->setText(helpCenterBranding.value(kSharedPortalName, portalsLocalized("helpCenter")));
    // The title is preferred, then a welcome with the name, then one without, so the description
    // has a text to fall back on in each case.
    QString description;
    if (helpCenterBranding.contains(kTitle))
        description = helpCenterBranding.value(kTitle);
    else if (helpCenterBranding.contains(kSharedPortalName))
        description = portalsLocalized("welcomeMessage").arg(helpCenterBranding.value(kSharedPortalName));
    else
        description = portalsLocalized("welcomeMessageNoName");
    // Has to come before updateHeader, which shows or hides the label by the text stored here.
    setHelpCenterDescription(description);
    updateHeader();
}

void Portals::readAnnouncements(const Json &source, bool themed)
{
    // source depends on the flag: the theme's banners when themed, the whole models otherwise. The
    // models hold at most one announcement, in different fields on cloud and server sites.
    if (themed) {
        readThemeBanners(source);
    } else {
        // The same cloud test as every other call of the app.
        const bool cloud = Common::isCloudSite(siteAddress());
        const Json header = cloud ? source["helpCenterBranding"]["userInitialAnnouncementHeader"] : source["announcement"]["header"];
        const Json message =
            cloud ? source["helpCenterBranding"]["userInitialAnnouncementMessageWiki"] : source["announcement"]["message"];
        const std::optional<platform::AttributedString> title = siteHtml(header);
        const std::optional<platform::AttributedString> description = siteHtml(message);
        // Either part is enough for an announcement; with neither, nothing is added and the icon
        // stays hidden.
        if (title || description) {
            AnnouncementObject record;
            record.title = title;
            record.description = description;
            record.closeable = false;
            announcementArray.append(record);
        }
    }
    showAnnouncementButton();
}

// Works the icon's state out afresh from the announcements and the search, so it can be called
// whenever either changes, in any order.
void Portals::showAnnouncementButton()
{
    // The icon steps aside while a search is shown.
    if (announcementItem)
        announcementItem->setHidden(announcementArray.isEmpty() || (searchController && searchController->isActive()));
}

void Portals::setUpSearch()
{
    // The base call comes first because the connection below needs searchController to exist.
    PortalRowsScreen::setUpSearch();
    connect(searchController, &PortalSearchController::activeChanged, this, [this] { showAnnouncementButton(); });
}

void Portals::openSinglePortal()
{
    // Only a lone portal opens by itself, once per screen: a customer coming back to the
    // tab is not thrown into it again.
    if (singlePortalOpened_ || portalArrayDataHolder.size() != 1 || refinedThemeSitesArray.size() > 1
        || portalArrayDataHolder.first().type != QStringLiteral("JSD"))
        return;
    singlePortalOpened_ = true;
    if (platform::Device::isPhone()) {
        // The queued call counts the rows again, because another load may have changed them before
        // it runs, and row 0 might then be missing or be one of several.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (portalArrayDataHolder.size() == 1)
                    presentRequestTypes(requestTypesController(0));
            },
            Qt::QueuedConnection);
        return;
    }
    // On a tablet the row is marked too, so the list shows which portal the detail side belongs
    // to.
    tableViewList->selectRow(platform::IndexPath{0, 0}, true);
    if (platform::SplitViewController *split = splitViewController())
        split->showDetailViewController(requestTypesController(0));
}

void Portals::presentRequestTypes(platform::ViewController *controller)
{
    // Takes over the controller it is given: it is either presented or deleted. Null is accepted,
    // so the result of requestTypesController can be passed straight in.
    if (!controller)
        return;
    platform::NavigationController *navigation = navigationController();
    if (!navigation) {
        delete controller;
        return;
    }
    controller->setModalPresentationStyle(ModalPresentationStyle::SlideIn);
    navigation->present(controller, true);
}

// ---- Companion plugin ------------------------------------------------------------------

void Portals::scheduleCompatibilityCheck(const Json &info, const std::optional<HttpErrorHandler> &failure)
{
    // Registers the check to run after the daily check, and runs it at once as well if
    // lastAccessDate already lies on today's date. Without defaults or a clock only the registered
    // one remains.
    ShellRoutes::setDailyCheckCompletion(this, [this, info, failure](bool) { checkCompatibility(info, failure); });
    platform::UserDefaults *d = portalsDefaults();
    platform::Clock *clock = platform::Services::current().clock;
    if (!d || !clock)
        return;
    const std::optional<QDateTime> last = d->date(QStringLiteral("lastAccessDate"));
    // The days are compared in local time: 23:50 yesterday and 00:10 today are twenty minutes
    // apart but count as different days, so the check then waits for the daily one.
    if (last && last->isValid() && last->toLocalTime().date() == clock->now().toLocalTime().date())
        checkCompatibility(info, failure);
}

void Portals::checkCompatibility(const Json &info, const std::optional<HttpErrorHandler> &failure)
{
    switch (AddonCompatibility::decide(info, failure)) {
    case AddonCompatibility::Outcome::None:
        if (failure)
            qCInfo(lcPortals) << "companion plugin information unknown; nothing to say";
        return;
    case AddonCompatibility::Outcome::UpdateAddon: {
        auto *alert = new platform::AlertController(portalsLocalized("updateAddon"), QString());
        alert->addAction(portalsLocalized("ok"), platform::AlertAction::Style::Default);
        presentCompatibilityAlert(alert);
        return;
    }
    // Unlike the alert above, this one is given no action.
    case AddonCompatibility::Outcome::Blocking:
        presentCompatibilityAlert(new platform::AlertController(portalsLocalized("urgentAddOnUpdate"), QString()));
        return;
    case AddonCompatibility::Outcome::AppUpdate:
        runAppUpdateCheck();
        return;
    }
}

// Takes over the alert: it is shown, or deleted if an earlier one is still on screen. An alert
// that has been closed no longer has a presenting controller, so a later check can show a new one.
// The app update notice passes through here too and so does not stack on the others.
void Portals::presentCompatibilityAlert(platform::AlertController *alert)
{
    // The check may run twice for one load (now and after the daily prompt): one alert is
    // enough.
    if (compatibilityAlert_ && compatibilityAlert_->presentingViewController()) {
        delete alert;
        return;
    }
    compatibilityAlert_ = alert;
    present(alert, true);
}

void Portals::runAppUpdateCheck()
{
    const platform::Services &services = platform::Services::current();
    if (!services.http)
        return;
    // Made once and kept in a member, because the answer and the alert's button both read the
    // product name and store page from it later.
    if (!updates_)
        updates_ = std::make_unique<platform::UpdateChecker>(
            *services.http, services.settings ? services.settings->updateCheckURL() : QString(),
            QCoreApplication::applicationVersion());
    updates_->checkForUpdates(this, [this](const platform::UpdateChecker::Result &result) {
        if (!result.updateAvailable)
            return;
        const std::optional<QString> product = updates_->productName();
        // With a product name "Desk" and version 2.1 the title reads "Desk v2.1 Available";
        // without a name it is "Version 2.1 Available".
        const QString title = product ? *product + QStringLiteral(" v") + result.version + QStringLiteral(" Available")
                                      : QStringLiteral("Version ") + result.version + QStringLiteral(" Available");
        auto *alert = new platform::AlertController(title, result.releaseNotes.value_or(QString()));
        alert->addAction(QStringLiteral("Update"), platform::AlertAction::Style::Default,
                         [this](platform::AlertAction *) {
                             // Read when the button is pressed, not when the alert is made; an
                             // invalid or empty address opens nothing.
                             const QUrl page = updates_ ? updates_->storePageURL() : QUrl();
                             if (page.isValid() && !page.isEmpty())
                                 platform::DesktopHandoff::openOnDesktop(page);
                         });
        presentCompatibilityAlert(alert);
    });
}

// ---- Site switch -----------------------------------------------------------------------

void Portals::showAvailableSites()
{
    auto *sheet = new platform::AlertController(QString(), portalsLocalized("selectSite"), platform::AlertController::Style::ActionSheet);
    for (const auto &[name, key] : std::as_const(refinedThemeSitesArray)) {
        // Copied out of the list for the button's lambda: a load that finishes while the sheet is
        // open clears refinedThemeSitesArray, and the choice must still carry its own name and
        // key.
        const QString label = name;
        const QString value = key;
        sheet->addAction(label, platform::AlertAction::Style::Default,
                         [this, label, value](platform::AlertAction *) { siteChosen(label, value); });
    }
    sheet->addAction(portalsLocalized("cancel"), platform::AlertAction::Style::Cancel);
    platform::TopLayerPresenter::presentFromRootAfterTap(this, sheet);
}

void Portals::siteChosen(const std::optional<QString> &label, const std::optional<QString> &value)
{
    // The name is changed before the load starts, as a themed load keeps the name it finds in the
    // map. Name and key are also stored, so that the next home tab starts on the same site with
    // the same title.
    if (label)
        helpCenterBranding.insert(kSharedPortalName, *label);
    else
        helpCenterBranding.remove(kSharedPortalName);
    refinedThemeSiteSelected = value.value_or(QStringLiteral("global"));
    if (platform::UserDefaults *d = portalsDefaults()) {
        d->setString(kSiteKey, refinedThemeSiteSelected);
        if (label)
            d->setString(kSiteName, *label);
        else
            d->remove(kSiteName);
    }
    loadPortalList(true, true, refinedThemeSiteSelected);
}

// ---- QR code ---------------------------------------------------------------------------

void Portals::openQrScanner()
{
    // The texts are matched to the fields of Texts by position, so their order has to follow that
    // type's declaration.
    platform::QrScannerScreen::Texts texts{portalsLocalized("scanQrCode"), portalsLocalized("choosePicture"), portalsLocalized("useCamera"), portalsLocalized("close"),
                                           portalsLocalized("noQrCodeFound"), portalsLocalized("qrScannerUnavailable"), portalsLocalized("pictureFiles")};
    auto *scanner = new platform::QrScannerScreen(texts);
    // A code that is read goes to openScannedRequest, which closes the scanner itself; an error is
    // only logged and leaves the scanner open.
    scanner->onCode = [this](platform::QrScannerScreen *s, const QString &code) { openScannedRequest(code, s); };
    scanner->onDismiss = [](platform::QrScannerScreen *s) { s->dismiss(true); };
    scanner->onError = [](platform::QrScannerScreen *, const QString &why) {
        qCInfo(lcPortals) << "QR scanner:" << why;
    };
    scanner_ = scanner;
    present(scanner, ModalPresentationStyle::FullScreen, true);
}

void Portals::openScannedRequest(const QString &code, platform::QrScannerScreen *scanner)
{
    // Closed first, so that neither the alert nor the request screen ends up behind the scanner.
    // The pointer may be null.
    if (scanner)
        scanner->dismiss(true);
    bool ok = false;
    const Json link = Json::parse(code.toUtf8(), &ok);
    const std::optional<QString> base = ok ? portalsStrictText(link["baseURL"]) : std::nullopt;
    const std::optional<QString> site = entityInfo ? entityInfo->url : std::nullopt;
    // The code must be JSON with a text baseURL that names the site the user is signed in to.
    // Anything else, including having no stored site, ends in the alert, and no field of the code
    // is used.
    if (!ok || !base || !site || !SiteOrigin::sameSite(*base, *site)) {
        auto *alert = new platform::AlertController(portalsLocalized("invalidBarcode"), QString());
        alert->addAction(portalsLocalized("ok"), platform::AlertAction::Style::Default);
        present(alert, true);
        return;
    }
    QrScanner *screen = nullptr;
    if (platform::Application *app = platform::Application::instance())
        if (app->screens().containsScreen(QStringLiteral("qrScanner")))
            screen = app->screens().instantiateAs<QrScanner>(QStringLiteral("qrScanner"));
    // The registry's screen is used when one is registered; otherwise a plain QrScanner is made,
    // so a code can be opened either way.
    if (!screen)
        screen = new QrScanner;
    const std::optional<QString> portal = portalsStrictText(link["portalId"]);
    const std::optional<QString> project = portalsStrictText(link["projectId"]);
    const std::optional<QString> requestType = portalsStrictText(link["requestTypeId"]);
    // The three ids are set together or not at all: a code with portalId and projectId but no
    // requestTypeId sets none of them, and an id sent as a number counts as missing.
    if (portal && project && requestType) {
        screen->portalId = *portal;
        screen->projectId = *project;
        screen->requestTypeId = *requestType;
    }
    screen->qrCodeURL = link["requestFieldValues"];
    // The pushed screen belongs to the navigation stack; with no stack to take it, it is deleted
    // here.
    if (platform::NavigationController *navigation = navigationController())
        navigation->pushViewController(screen, true);
    else
        delete screen;
}
