#include "portals/PortalListScreen.h"

#include "platform/core/LoadTickets.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "portals/AnnouncementViewController.h"
#include "portals/PortalSearchController.h"
#include "portals/PortalsLog.h"
#include "session/CommonErrors.h"
#include "site/Bundle.h"
#include "site/GlobalVariables.h"

#include <QVBoxLayout>

using platform::Json;

namespace {

// The lane of the list's loads among the screen's tickets.
constexpr const char *kPortalListLane = "list";

QString portalListScreenLocalized(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

std::optional<QString> portalListScreenStrictText(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

} // namespace

PortalListScreen::PortalListScreen(QObject *parent) : platform::ViewController(parent)
{
    errorsInCommon = new CommonErrors(this);
}

PortalListScreen::~PortalListScreen()
{
    // The table goes first, while this screen can still answer it; the window may have
    // taken the view down already.
    delete table_.data();
}

// ---- View ------------------------------------------------------------------------------

QWidget *PortalListScreen::listPage(const QString &pageName, platform::TableView *&table, const QString &tableName)
{
    auto *view = new QWidget;
    view->setObjectName(pageName);
    view->setAttribute(Qt::WA_StyledBackground, true);
    view->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(pageName));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);

    table = new platform::TableView(view);
    table_ = table;
    table->setObjectName(tableName);
    table->setFrameShape(QFrame::NoFrame);
    table->setEstimatedRowHeight(72);
    column->addWidget(table);

    activityIndicatorView = new platform::ActivityIndicator(view);
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    return view;
}

void PortalListScreen::setUpRefresh()
{
    refreshController = new platform::RefreshControl(table_);
    connect(refreshController, &platform::RefreshControl::valueChanged, this, &PortalListScreen::pulledRefreshControl);
    // A pull while the spinner shows the screen's load would only ask the same again.
    refreshController->ignorePullsWhile([this] { return activityIndicatorView->isAnimating(); });
}

void PortalListScreen::setUpSearch()
{
    searchController = new PortalSearchController(this, qobject_cast<QBoxLayout *>(view()->layout()), table_);
}

void PortalListScreen::setUpAnnouncementItem()
{
    announcementItem = new platform::BarButtonItem(platform::Images::icon(QStringLiteral("announcement")),
                                                   [this] { showAnnouncements(); }, this);
    announcementItem->setAccessibleName(portalListScreenLocalized("announcement"));
}

// ---- Loading ---------------------------------------------------------------------------

int PortalListScreen::loadGeneration() const
{
    const platform::LoadTickets *tickets = platform::LoadTickets::find(this);
    return tickets ? int(tickets->newest(QString::fromLatin1(kPortalListLane)).number()) : 0;
}

void PortalListScreen::startLoad(bool showIndicator, const QString &what, const QList<RestPromise> &requests,
                                 Answer answer)
{
    if (showIndicator)
        activityIndicatorView->startAnimating();
    // Ticket numbers count up: an answer whose number is below the shown one's is older.
    const int generation = int(platform::LoadTickets::of(this).take(QString::fromLatin1(kPortalListLane)).number());
    qCInfo(lcPortals) << what << "load" << generation;
    RestPromise::allSettled(requests)
        .done(this,
              [this, generation, showIndicator, what,
               answer = std::move(answer)](const QList<platform::Settled<Json, HttpErrorHandler>> &all) {
                  // An answer older than the one on screen would put back what a newer load
                  // has already replaced.
                  if (generation <= shownGeneration_) {
                      qCInfo(lcPortals) << what << "load" << generation << "answered after a newer one; not shown";
                      staleLoadAnswered(showIndicator);
                      return;
                  }
                  shownGeneration_ = generation;
                  Common::splitResolvedResults(all, answer);
                  finishLoad(showIndicator);
              })
        .catchError(this, [this, showIndicator](const HttpErrorHandler &failure) {
            showLoadFailure(failure);
            finishLoad(showIndicator);
        });
}

void PortalListScreen::stopLoadIndicator(bool showIndicator)
{
    if (showIndicator)
        activityIndicatorView->stopAnimating();
    else
        refreshController->endRefreshing();
}

void PortalListScreen::finishLoad(bool showIndicator)
{
    stopLoadIndicator(showIndicator);
    // Every load redraws: the table must never be asked for a row the list no longer has.
    table_->reloadData();
    loadEnded();
    emit loadFinished();
}

void PortalListScreen::staleLoadAnswered(bool showIndicator) { finishLoad(showIndicator); }

void PortalListScreen::retry(bool again)
{
    if (again)
        reload();
}

void PortalListScreen::showLoadFailure(const std::optional<HttpErrorHandler> &failure)
{
    errorsInCommon->handleError(this, hasRows(), table_, failure, activityIndicatorView,
                                [this](bool again) { retry(again); });
}

void PortalListScreen::showEmptyPage(EmptyStateApp page, const QString &imageName)
{
    errorsInCommon->installPage(page, imageName, this, table_, [this](bool again) { retry(again); });
}

// ---- Announcements ---------------------------------------------------------------------

void PortalListScreen::readThemeBanners(const Json &banners)
{
    const QList<Json> list = banners.isArray() ? banners.elements() : QList<Json>();
    for (const Json &banner : list) {
        if (!banner["published"].isBool() || !banner["published"].boolValue())
            continue;
        AnnouncementObject record;
        if (banner["id"].isInteger())
            record.id = banner["id"].integer();
        record.type = portalListScreenStrictText(banner["type"]);
        if (const std::optional<QString> content = portalListScreenStrictText(banner["content"]))
            record.description = GlobalVariables::htmlToAttributedString(*content);
        if (banner["closeable"].isBool())
            record.closeable = banner["closeable"].boolValue();
        announcementArray.append(record);
    }
}

std::optional<platform::AttributedString> PortalListScreen::siteHtml(const Json &value)
{
    const std::optional<QString> text = portalListScreenStrictText(value);
    if (!text || text->isEmpty())
        return std::nullopt;
    return GlobalVariables::htmlToAttributedString(*text);
}

void PortalListScreen::showAnnouncements()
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
    list->setTitle(portalListScreenLocalized("announcement"));
    navigation->pushViewController(list, true);
}
